// Conversion of an older file, CSV and database export, backups with their
// pruning, and import, killed at random moments.

#include "app/StartUp.h"
#include "base/Settings.h"
#include "crash/Checks.h"
#include "crash/KillHarness.h"
#include "exchange/Backups.h"
#include "exchange/Conversion.h"
#include "exchange/CsvExport.h"
#include "exchange/DatabaseExport.h"
#include "exchange/Import.h"
#include "exchange/Zip.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Schema.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A day-record database with one employee, two jobs and `days` records per
// job, as the program's own start-up leaves it.
QString makeDatabase(TestContext& t, const QString& name, int days, const QString& version = QString()) {
    TimeSheetDb store(t, name);
    const int employee =
        AddEmployee(store.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
            .employeeId;
    QList<int> jobs;
    for (const char* jobName : {"Office", "Site"}) {
        TimeSheetDb::Job job;
        job.name = QString::fromLatin1(jobName);
        jobs << store.addJob(job);
    }
    store.exec(QStringLiteral("BEGIN"));
    for (int job : jobs) {
        for (int d = 0; d < days; ++d)
            store.addRecord(job, employee, QDate(2025, 1, 1).addDays(d),
                            {QTime(9, 0), {}, {}, QTime(17, 0), QString(), QStringLiteral("day %1").arg(d)});
        store.exec(
            QStringLiteral("INSERT INTO `t4` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`) "
                           "VALUES (%1, 80, 70, 70, 70, 70, 40, 40, 200, %2)")
                .arg(employee)
                .arg(job));
    }
    store.exec(QStringLiteral("COMMIT"));
    if (!version.isEmpty()) {
        // As a program before the job colours left it.
        for (const Schema::Name column : Schema::Job::kColors)
            store.exec(QStringLiteral("ALTER TABLE `t2` DROP COLUMN `%1`").arg(column));
        DatabaseInfo info = CurrentDatabaseInfo();
        info.version = version;
        QString error;
        EXPECT_TRUE(WriteDatabaseInfo(store.db, info, t.clock, &error)) << error.toStdString();
    }
    store.db.Close(nullptr);
    return t.path(name);
}

QString versionOf(const QString& path) {
    DatabaseInfo info;
    if (!ReadDatabaseFileInfo(path, info, false, nullptr))
        return QStringLiteral("<unreadable>");
    return info.version;
}

// An archive a zip tool accepts whole, holding one database the program reads.
void ExpectCompleteArchive(TestContext& t, const QString& path, const std::string& where) {
    QByteArray said;
    EXPECT_EQ(RunTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}, &said), 0)
        << where << ": " << path.toStdString() << ": " << said.toStdString();
    DatabaseInfo info;
    EXPECT_EQ(ReadImportFileInfo(path, t.ctx.tempFolder, info), InfoSource::Archive)
        << where << ": " << path.toStdString();
    QTemporaryDir out(QDir(t.ctx.tempFolder).filePath(QStringLiteral("check_XXXXXX")));
    QString extracted;
    ASSERT_TRUE(UnzipSingleFile(path, out.path(), &extracted)) << where;
    EXPECT_EQ(IntegrityCheck(extracted), QStringLiteral("ok")) << where << ": " << path.toStdString();
    EXPECT_TRUE(ReadDatabaseFileInfo(extracted, info, true, nullptr)) << where;
}

// Every file of the folder that a backups list or a pruning reads is a whole
// backup, and each of them is counted.
void ExpectOnlyWholeBackups(TestContext& t, const QString& folder, const std::string& where) {
    const QStringList candidates = BackupCandidates(folder);
    for (const QString& name : candidates) {
        const QString path = QDir(folder).filePath(name);
        if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
            ExpectCompleteArchive(t, path, where);
        } else {
            EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok")) << where << ": " << path.toStdString();
            DatabaseInfo info;
            EXPECT_TRUE(ReadDatabaseFileInfo(path, info, true, nullptr))
                << where << ": " << path.toStdString();
        }
    }
    EXPECT_EQ(ReadableBackups(folder, t.ctx.tempFolder).size(), candidates.size()) << where;
}

void clearFolder(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

} // namespace

// Start-up finds a file of an older version: it backs it up and converts it.
// The file is the old one or the converted one, the backups folder holds no
// half backup, and the next start goes on from there.
TEST(KillHarness, Conversion) {
    TestContext t;
    const QString old = makeDatabase(t, QStringLiteral("old.qmkhldb"), 30, QStringLiteral("1.2.1"));
    const long long records = QueryNumber(old, QStringLiteral("SELECT count(*) FROM t3"));
    const QString path = DatabaseFilePath(t.ctx.appDataFolder);
    const QString backups = BackupsFolder(t.ctx);
    auto prepare = [&] {
        clearFolder(backups);
        clearFolder(t.ctx.tempFolder);
        EXPECT_TRUE(CopyFresh(old, path));
    };
    auto work = [&](int fd) {
        Database db(t.ctx.userLocale);
        if (OpenDatabaseChecked(db, t.ctx, path, true, true))
            Tell(fd, QByteArray("A"));
        db.Close(nullptr);
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_EQ(c.said, QByteArray("A\n"));
    ASSERT_EQ(versionOf(path), QStringLiteral("1.2.3"));

    KillRounds rounds("conversion");
    while (rounds.next()) {
        prepare();
        const KillOutcome out = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const bool acknowledged = SaidLines(out).contains(QStringLiteral("A"));
        EXPECT_EQ(IntegrityCheck(path), QStringLiteral("ok")) << where;
        const QString version = versionOf(path);
        if (version == QStringLiteral("1.2.1")) {
            EXPECT_FALSE(acknowledged) << where;
            EXPECT_EQ(QueryNumber(path, QStringLiteral("SELECT count(*) FROM t4")), 2) << where;
            EXPECT_EQ(QueryNumber(path, QStringLiteral("SELECT count(ff) FROM t2")), -1) << where;
        } else {
            EXPECT_EQ(version, QStringLiteral("1.2.3")) << where;
            EXPECT_EQ(QueryNumber(path, QStringLiteral("SELECT count(*) FROM t4")), 0) << where;
            EXPECT_EQ(QueryNumber(path, QStringLiteral("SELECT count(ff) FROM t2")), 2) << where;
        }
        EXPECT_EQ(QueryNumber(path, QStringLiteral("SELECT count(*) FROM t3")), records) << where;
        ExpectOnlyWholeBackups(t, backups, where);

        // The next start, with whatever the kill left around.
        {
            Database db(t.ctx.userLocale);
            EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, path, true, true)) << where;
            db.Close(nullptr);
        }
        EXPECT_EQ(t.prompter.messages(), QStringList()) << where;
        ExpectSoundDatabase(t, path, where);
        EXPECT_EQ(versionOf(path), QStringLiteral("1.2.3")) << where;
        ExpectOnlyWholeBackups(t, backups, where);
        EXPECT_GE(ReadableBackups(backups, t.ctx.tempFolder).size(), 1) << where;
    }
}
