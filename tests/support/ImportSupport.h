#pragma once

#include "exchange/Import.h"
#include "store/Database.h"
#include "support/TestContext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// Files to import: time sheet databases and archives of them, archives
// written by other tools, and inputs that must be refused.
class ImportFiles {
  public:
    explicit ImportFiles(TestContext& t) : m_t(t) {}

    // A database at `relPath` with one job; an invalid `lastBackupUtc` leaves
    // the file never exported.
    QString plainDatabase(const QString& relPath, const QString& jobName, const QDateTime& lastBackupUtc = {},
                          const QString& version = QStringLiteral("1.2.3"),
                          const QString& typeTag = QStringLiteral("QMKHL"));
    // The same database as the one entry of an archive, named as exports name it.
    QString archive(const QString& relPath, const QString& jobName, const QDateTime& lastBackupUtc = {},
                    const QString& version = QStringLiteral("1.2.3"));
    // A zip of a text file: an archive that is no backup.
    QString foreignZip(const QString& relPath);
    QString write(const QString& relPath, const QByteArray& bytes);

    // Inputs that are no database to import, by what they are.
    QList<std::pair<QString, QString>> hostile();

    // The job names of a database file or of the database in an archive.
    static QStringList jobNamesIn(TestContext& t, const QString& path);

  private:
    QString workFolder();
    TestContext& m_t;
    int m_counter = 0;
};

// The program's side of an import: its database in the data folder, a
// backups folder, and services that record what they are asked to do.
class ImportRig {
  public:
    explicit ImportRig(TestContext& t);
    ~ImportRig();

    TestContext& t;
    Database db;
    QString databasePath;
    QString backupFolder;
    ImportServices services;

    // What the services were asked.
    QStringList backups;
    QStringList pagesOpened;
    // What they answer.
    int backUpResult = 0;
    bool pageOpens = true;
    // Reopenings after a replacement that fail before the real one is tried.
    int failReopensAfterReplacement = 0;

    void addJob(const QString& name);
    QStringList jobNames();
    QByteArray databaseBytes() const;
    // Closes the database and spoils its file, as start-up finds it.
    void makeUnusable();
};
