/*
 * Helpers the crash tests use to judge what a killed run left behind. IntegrityCheck and
 * QueryNumber each open their own raw sqlite3 connection to the file. ExpectSoundDatabase combines
 * the engine check, the program's own start-up open, a read of the information record and two
 * queries for bad records. The folder helpers filter FolderFiles by name, and the remaining
 * helpers wrap QFile and QProcess so their results can be compared directly.
 */
#include "crash/Checks.h"

#include "app/StartUp.h"
#include "exchange/Backups.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace R = Schema::Record;

QString IntegrityCheck(const QString& path) {
    sqlite3* db = nullptr;
    // Read-write, so that the engine rolls back a transaction a crash left.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // The message is read before closing, and a handle that open returned is closed even
        // though opening failed.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return QStringLiteral("cannot open: ") + why;
    }
    QStringList said;
    for (const char* sql : {"PRAGMA integrity_check", "PRAGMA foreign_key_check"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            said << QString::fromUtf8(sqlite3_errmsg(db));
            continue;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            said << QString::fromLatin1(sql) + QStringLiteral(": ") + row.join(u' ');
        }
        // A step error stops the loop early, so it is reported rather than letting partial output
        // pass as complete.
        if (rc != SQLITE_DONE)
            said << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    // A sound file gives one "ok" row and no foreign-key rows.
    if (said == QStringList{QStringLiteral("PRAGMA integrity_check: ok")})
        return QStringLiteral("ok");
    return said.join(u'\n');
}

// Reads column 0 of the first row only, and returns -1 if the file won't open, the query won't
// prepare or it yields no row. The read-only mode keeps the check from changing the file.
long long QueryNumber(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

void ExpectSoundDatabase(TestContext& t, const QString& path, const std::string& where) {
    ASSERT_TRUE(QFile::exists(path)) << where << ": no database at " << path.toStdString();
    EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok")) << where;

    // Only prompts raised by this open are inspected, starting from the count taken before it.
    const size_t callsBefore = t.prompter.calls.size();
    {
        // The scope closes the database before the file is read again below.
        Database db(t.ctx.userLocale);
        EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, path, true, false)) << where;
        EXPECT_TRUE(db.Close(nullptr));
    }
    QStringList said;
    for (size_t i = callsBefore; i < t.prompter.calls.size(); ++i)
        said << t.prompter.calls[i].text;
    EXPECT_TRUE(said.isEmpty()) << where << ": start-up said " << said.join(u'|').toStdString();

    DatabaseInfo info;
    QString error;
    EXPECT_TRUE(ReadDatabaseFileInfo(path, info, true, &error)) << where << ": " << error.toStdString();

    // A record counts as empty with no times and with comments and itemized text that are null or
    // whitespace only.
    EXPECT_EQ(
        QueryNumber(path, QStringLiteral("SELECT count(*) FROM `%1` WHERE `%2` IS NULL AND `%3` IS NULL AND "
                                         "`%4` IS NULL AND `%5` IS NULL AND ifnull(trim(`%6`),'')='' AND "
                                         "ifnull(trim(`%7`),'')=''")
                              .arg(R::kTable, R::kTimeIn, R::kTimeOut, R::kLunchIn, R::kLunchOut,
                                   R::kComments, R::kItemized)),
        0)
        << where << ": empty day records";
    // Dates are grouped by whole day: 172800+3600 and 172800+7200 both divide to day 2, so two
    // such records for one job and employee form a group of two.
    EXPECT_EQ(
        QueryNumber(path, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM `%1` GROUP BY `%2`, `%3`, "
                                         "CAST(`%4` / 86400 AS INTEGER) HAVING count(*) > 1)")
                              .arg(R::kTable, R::kJob, R::kEmployee, R::kDate)),
        0)
        << where << ": a day with two records";
}

QStringList FolderFiles(const QString& folder) {
    // Sorted by name, so lists compare in a stable order.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

QStringList LeftOvers(const QString& folder) {
    QStringList out;
    for (const QString& name : FolderFiles(folder))
        if (name.endsWith(QLatin1String(".tmp")) || name.endsWith(QLatin1String(".new")) ||
            name.endsWith(QLatin1String(".new-journal")))
            out << name;
    return out;
}

QStringList BackupCandidates(const QString& folder) {
    QStringList out;
    for (const QString& name : FolderFiles(folder))
        if (IsBackupCandidateName(name))
            out << name;
    return out;
}

QByteArray ReadWholeFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Fails on an open failure or on a short write.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool CopyFresh(const QString& from, const QString& to) {
    // The old target is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(to);
    return QFile::copy(from, to);
}

int RunTool(const QString& program, const QStringList& args, QByteArray* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // Allows 10 s to start and 60 s to finish; a timeout returns -1 just as a failed start does.
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return -1;
    if (output)
        *output = p.readAll();
    // A crashed program returns -1 rather than an exit code.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}
