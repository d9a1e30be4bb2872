/*
 * Tests the conversion of older database files to the current version. Fixtures are built the way
 * an older program would leave them and converted with ConvertDatabase. They are then inspected
 * three ways: through a text dump taken straight from the engine, through Database queries, and
 * through the zip backup written first. The cases cover which versions are converted, only
 * restamped, refused or left alone, how backup archives are named and where they go, and how a
 * failed backup or failed step leaves the file byte for byte as it was. Also covered are the
 * start-up path and a crash test that reruns this binary as a child killed at each checkpoint the
 * conversion reports.
 */
#include "exchange/Conversion.h"
#include "app/StartUp.h"
#include "base/AppInfo.h"
#include "base/Settings.h"
#include "exchange/Zip.h"
#include "grid/ColorScheme.h"
#include "store/DatabaseFile.h"
#include "store/Versions.h"
#include "support/TimeSheetDb.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

namespace {
// The six job colour columns of t2, in scheme slot order. jobColours reads them, and makeOldFile
// drops them for files older than 1.2.2.
const char* const kColourColumns[] = {"ff", "fg", "fh", "fi", "fj", "fk"};

// SHA-256 of the whole file, used to prove a file was not touched. A file that cannot be opened
// hashes to an empty array.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Everything in a database file but the enciphered information record: the
// schema and every row of every table, as text. Opened read-write, so that
// the engine rolls back a transaction that a crash left behind.
QString dumpDatabase(const QString& path) {
    sqlite3* db = nullptr;
    QString out;
    // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed either
    // way. The marker text makes the dump differ from any real one.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("<cannot open>");
    }
    // Runs one statement and feeds each row to the callback. A prepare or step error is written
    // into the dump instead of stopping, so the later comparison of dumps fails.
    auto query = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            out += QStringLiteral("<failed: %1>").arg(sql);
            return;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        if (rc != SQLITE_DONE)
            out += QStringLiteral("<failed: %1>").arg(sql);
        sqlite3_finalize(st);
    };
    QStringList tables;
    // Schema lines are sorted by name so two dumps compare line for line. The engine's own sqlite_
    // objects are excluded.
    query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
          [&](sqlite3_stmt* st) {
              const QString name =
                  QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
              out += name + QLatin1Char(':') +
                     QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) +
                     QLatin1Char('\n');
              // Only objects named with a leading t get their rows dumped, and t0 is skipped to
              // leave out the information record. Objects named otherwise, such as the test
              // trigger, add only their schema line.
              if (name.startsWith(QLatin1Char('t')) && name != QStringLiteral("t0"))
                  tables << name;
          });
    for (const QString& table : tables) {
        // Ordering by rowid fixes the row order, so equal content gives equal dumps.
        query(QStringLiteral("SELECT * FROM `%1` ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
            out += table + QLatin1Char('|');
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                // Every column is read as a blob and hex-encoded, so an integer appears as the hex
                // of its text form and NULL as an empty field.
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
                out += QString::fromLatin1(QByteArray(bytes, sqlite3_column_bytes(st, i)).toHex()) +
                       QLatin1Char('|');
            }
            out += QLatin1Char('\n');
        });
    }
    sqlite3_close(db);
    return out;
}

// Returns the version from the file's information record, or a marker carrying the error so a
// failed comparison shows why.
QString versionOf(const QString& path) {
    DatabaseInfo info;
    QString error;
    if (!ReadDatabaseFileInfo(path, info, false, &error))
        return QStringLiteral("<unreadable: %1>").arg(error);
    return info.version;
}

// The six colours of each job, in job order.
QList<_COLOR_SCHEME> jobColours(const QString& path) {
    QList<_COLOR_SCHEME> out;
    Database db;
    if (!db.Open(path, false))
        return out;
    // Column i of the result fills scheme slot i.
    int r = db.Query(QStringLiteral("SELECT `ff`, `fg`, `fh`, `fi`, `fj`, `fk` FROM `t2`"));
    while (r == Database::Row) {
        _COLOR_SCHEME s;
        for (int i = 0; i < 6; ++i) {
            int v = 0;
            EXPECT_TRUE(db.ColumnInt(i, v));
            s[i] = ColorRef(v);
        }
        out << s;
        r = db.NextRow();
    }
    EXPECT_TRUE(db.Finalize());
    EXPECT_TRUE(db.Close());
    return out;
}

// Returns -1 when the file cannot be opened or the count query yields no row.
int countRows(const QString& path, const char* table) {
    Database db;
    if (!db.Open(path, false))
        return -1;
    int n = -1;
    if (db.Query(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table))) == Database::Row) {
        EXPECT_TRUE(db.ColumnInt(0, n));
    }
    EXPECT_TRUE(db.Finalize());
    EXPECT_TRUE(db.Close());
    return n;
}

// A database file as an older program left it: today's schema less what
// that version lacks. Files before "1.2.2" have no job colour columns; every
// fixture has jobs, an employee with day records and saved grid layouts.
struct OldFile {
    QString path;
    // Ids returned by addJob, in creation order. The first one carries the day record.
    QList<int> jobs;
};

// Builds the fixture with today's schema, strips what the given version lacks, and stamps that
// version into the information record. jobCount sets how many jobs are added, and name places the
// file inside the test context.
OldFile makeOldFile(TestContext& t, const QString& version, int jobCount = 3,
                    const QString& name = QStringLiteral("QMK_time_sheet_db.qmkhldb")) {
    OldFile f;
    TimeSheetDb sheet(t, name);
    f.path = t.path(name);
    const int employee = sheet.addEmployee(QStringLiteral("O'Brien"), QStringLiteral("Ann"));
    for (int i = 0; i < jobCount; ++i) {
        TimeSheetDb::Job job;
        job.name = QStringLiteral("Job %1").arg(i + 1);
        f.jobs << sheet.addJob(job);
    }
    TimeSheetDb::Record record;
    record.timeIn = QTime(9, 0);
    record.timeOut = QTime(17, 0);
    record.comments = QStringLiteral("kept");
    sheet.addRecord(f.jobs.first(), employee, QDate(2026, 11, 2), record);
    // One saved layout row in t4 per job. Converting from before 1.2.2 must delete them, while
    // 1.2.2 keeps them.
    for (const int job : f.jobs)
        sheet.exec(
            QStringLiteral("INSERT INTO `t4` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`) "
                           "VALUES (%1, 80, 70, 70, 70, 70, 40, 40, 200, %2)")
                .arg(employee)
                .arg(job));
    // A negative result means the version is ordered before 1.2.2. So 1.1, 1.2, 1.2.1 and 1.0 lose
    // the colour columns, while 1.2.2 and later keep them.
    if (CompareVersions(version, QStringLiteral("1.2.2")) < 0) {
        for (const char* column : kColourColumns)
            sheet.exec(QStringLiteral("ALTER TABLE `t2` DROP COLUMN `%1`").arg(QLatin1String(column)));
    }
    // The current information record, with only the version replaced, is written through the
    // still-open handle before it is closed.
    DatabaseInfo info = CurrentDatabaseInfo();
    info.version = version;
    QString error;
    EXPECT_TRUE(WriteDatabaseInfo(sheet.db, info, t.clock, &error)) << error.toStdString();
    EXPECT_TRUE(sheet.db.Close());
    return f;
}

// The backups folder used when no backups setting is written.
QString backupsFolder(TestContext& t) {
    return DefaultBackupsFolder(t.ctx.documentsFolder);
}

// The name the test clock and locale give to the day's first backup archive.
const QString kArchive = QStringLiteral("Quillmark_Hourlog_autobackup_Dec_12_2026.zip");
} // namespace

TEST(Conversion, OlderFilesGetTheColourColumnsAThemeEachAndLoseTheirLayouts) {
    for (const char* version : {"1.1", "1.2", "1.2.1"}) {
        SCOPED_TRACE(version);
        TestContext t;
        const OldFile f = makeOldFile(t, QString::fromLatin1(version));
        const int records = countRows(f.path, "t3");

        // The third argument asks for a backup. A successful conversion must not prompt.
        ASSERT_EQ(ConvertDatabase(QString::fromLatin1(version), f.path, true, t.ctx), ConvertConverted);
        EXPECT_TRUE(t.prompter.calls.empty());
        EXPECT_EQ(versionOf(f.path), QStringLiteral("1.2.3"));
        const QList<_COLOR_SCHEME> colours = jobColours(f.path);
        ASSERT_EQ(colours.size(), 3);
        // Jobs receive consecutive themes in their order, compared on the low 24 bits.
        EXPECT_TRUE(colours[0] == Theme(0));
        EXPECT_TRUE(colours[1] == Theme(1));
        EXPECT_TRUE(colours[2] == Theme(2));
        // Layout rows are deleted, but every day record survives.
        EXPECT_EQ(countRows(f.path, "t4"), 0);
        EXPECT_EQ(countRows(f.path, "t3"), records);
        DatabaseInfo info;
        EXPECT_TRUE(
            ReadDatabaseFileInfo(f.path, info, true, nullptr)); // every column of today's tables readable
        // No temporary file may remain at the conversion's temporary path after success.
        EXPECT_FALSE(QFile::exists(ConversionTempPath(t.ctx.tempFolder)));

        // The backup: the file as it was, stamped with the time of the backup.
        const QString archive = backupsFolder(t) + QLatin1Char('/') + kArchive;
        ASSERT_TRUE(QFile::exists(archive));
        QStringList entries;
        const QString out = t.path(QStringLiteral("unzipped"));
        QDir().mkpath(out);
        ASSERT_TRUE(UnzipAll(archive, out, &entries));
        // The archive holds exactly one database, named after the archive. It is still the old
        // version, and its last-backup time is the clock's current time in UTC.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(QFileInfo(entries[0]).fileName(),
                  QStringLiteral("Quillmark_Hourlog_autobackup_Dec_12_2026.db"));
        ASSERT_TRUE(ReadDatabaseFileInfo(entries[0], info, false, nullptr));
        EXPECT_EQ(info.version, QString::fromLatin1(version));
        EXPECT_TRUE(info.lastBackup == DateTime::fromQDateTime(t.clock.now().toUTC()))
            << info.lastBackup.toQDateTime().toString().toStdString();
        // The backup still has the layout rows the converted file lost.
        EXPECT_EQ(countRows(entries[0], "t4"), 3);
        EXPECT_EQ(QDir(backupsFolder(t)).entryList(QDir::Files),
                  QStringList{kArchive}); // no copy left behind
    }
}

TEST(Conversion, ThemesFollowEachOtherAndStartOverAfterTheLast) {
    TestContext t;
    // One job more than there are themes, so the last job must wrap back to theme 0.
    const OldFile f = makeOldFile(t, QStringLiteral("1.2.1"), kThemeCount + 1);
    ASSERT_EQ(ConvertDatabase(QStringLiteral("1.2.1"), f.path, false, t.ctx), ConvertConverted);
    const QList<_COLOR_SCHEME> colours = jobColours(f.path);
    ASSERT_EQ(colours.size(), kThemeCount + 1);
    for (int i = 0; i < kThemeCount; ++i)
        EXPECT_TRUE(colours[i] == Theme(i)) << i;
    EXPECT_TRUE(colours[kThemeCount] == Theme(0));
    EXPECT_FALSE(QDir(backupsFolder(t)).exists() && !QDir(backupsFolder(t)).isEmpty()); // no backup asked for
}

TEST(Conversion, Version122IsOnlyRestamped) {
    TestContext t;
    const OldFile f = makeOldFile(t, QStringLiteral("1.2.2"));
    // The dump leaves out the information record, so equal dumps show that 1.2.2 changes nothing
    // but the stamp.
    const QString before = dumpDatabase(f.path);
    ASSERT_EQ(ConvertDatabase(QStringLiteral("1.2.2"), f.path, true, t.ctx), ConvertConverted);
    EXPECT_EQ(versionOf(f.path), QStringLiteral("1.2.3"));
    EXPECT_EQ(dumpDatabase(f.path), before); // jobs keep their colours, layouts stay
    EXPECT_EQ(countRows(f.path, "t4"), 3);
}

TEST(Conversion, UnknownVersionsAreLeftAlone) {
    struct Case {
        const char* version;
        int want;
    } cases[] = {
        {"1.2.3", ConvertNotNeeded}, {"1.10", ConvertNewer},     {"1.3", ConvertNewer},  {"2", ConvertNewer},
        {"1.2.3.0", ConvertFailed},  {"1.2.2.1", ConvertFailed}, {"1.0", ConvertFailed},
    };
    for (const Case& c : cases) {
        TestContext t;
        const OldFile f = makeOldFile(t, QString::fromLatin1(c.version));
        const QByteArray before = fileHash(f.path);
        EXPECT_EQ(ConvertDatabase(QString::fromLatin1(c.version), f.path, true, t.ctx), c.want) << c.version;
        // Whatever the result, the file must stay byte-identical, with no backup written and no
        // prompt shown.
        EXPECT_EQ(fileHash(f.path), before) << c.version;
        EXPECT_FALSE(QDir(backupsFolder(t)).exists() && !QDir(backupsFolder(t)).isEmpty()) << c.version;
        EXPECT_TRUE(t.prompter.calls.empty()) << c.version;
    }
}

TEST(Conversion, TheDaysSecondBackupGetsANumber) {
    TestContext t;
    const QString folder = backupsFolder(t);
    QDir().mkpath(folder);
    // An empty file under the first name forces the next name. Its zero size afterwards shows it
    // was not overwritten.
    QFile(folder + QLatin1Char('/') + kArchive).open(QIODevice::WriteOnly);
    const OldFile f = makeOldFile(t, QStringLiteral("1.2"));
    ASSERT_EQ(ConvertDatabase(QStringLiteral("1.2"), f.path, true, t.ctx), ConvertConverted);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/Quillmark_Hourlog_autobackup_Dec_12_2026 (2).zip")));
    EXPECT_EQ(QFileInfo(folder + QLatin1Char('/') + kArchive).size(), 0); // the first one untouched

    // The names run out at 99; the last is used again.
    for (int n = 3; n <= 99; ++n)
        QFile(folder + QStringLiteral("/Quillmark_Hourlog_autobackup_Dec_12_2026 (%1).zip").arg(n))
            .open(QIODevice::WriteOnly);
    // Only a path is computed here, with (2) from the conversion and (3) to (99) already present.
    EXPECT_EQ(AutoBackupArchivePath(folder, t.clock.today(), t.ctx.userLocale),
              folder + QStringLiteral("/Quillmark_Hourlog_autobackup_Dec_12_2026 (99).zip"));
    // The month is the user's.
    EXPECT_EQ(
        QFileInfo(AutoBackupArchivePath(folder, t.clock.today(), QLocale(QLocale::German, QLocale::Germany)))
            .fileName(),
        QStringLiteral("Quillmark_Hourlog_autobackup_Dez._12_2026.zip"));
}

TEST(Conversion, TheBackupsSettingNamesTheFolder) {
    TestContext t;
    const QString mine = t.path(QStringLiteral("my backups"));
    QDir().mkpath(mine);
    // The setting is padded with blanks and a trailing slash, which must be trimmed to find the
    // folder.
    ASSERT_TRUE(WriteSettingText(*t.ctx.openSettings(), QStringLiteral("ImpBkpFldrPath"),
                                 QStringLiteral(" ") + mine + QStringLiteral("/ ")));
    const OldFile f = makeOldFile(t, QStringLiteral("1.2"));
    ASSERT_EQ(ConvertDatabase(QStringLiteral("1.2"), f.path, true, t.ctx), ConvertConverted);
    EXPECT_TRUE(QFile::exists(mine + QLatin1Char('/') + kArchive));
    // The default folder is not even created when the setting names another.
    EXPECT_FALSE(QDir(backupsFolder(t)).exists());
}

TEST(Conversion, AFailedBackupStopsTheConversion) {
    TestContext t;
    // The setting names a folder inside the test context that was never created, so writing the
    // backup fails.
    ASSERT_TRUE(WriteSettingText(*t.ctx.openSettings(), QStringLiteral("ImpBkpFldrPath"),
                                 t.path(QStringLiteral("gone/away"))));
    const OldFile f = makeOldFile(t, QStringLiteral("1.2.1"));
    const QByteArray before = fileHash(f.path);
    // The failed backup comes before any change, so the hash is unchanged and a single error
    // prompt is shown.
    EXPECT_EQ(ConvertDatabase(QStringLiteral("1.2.1"), f.path, true, t.ctx), ConvertFailed);
    EXPECT_EQ(fileHash(f.path), before);
    ASSERT_EQ(
        t.prompter.messages(),
        QStringList{
            QStringLiteral("ERROR: Older database v.1.2.1 was detected. Attempted to perform conversion to "
                           "v.1.2.3 required to run with this version of the program, but failed to back "
                           "up the current database first.\n\nContact developers at ") +
            QString::fromLatin1(AppInfo::kSupportAddress)});
    EXPECT_TRUE(t.prompter.calls.back().icon == PromptIcon::Error);
}

TEST(Conversion, AFailingColourStepLeavesTheFileAsItWas) {
    TestContext t;
    const OldFile f = makeOldFile(t, QStringLiteral("1.2.1"));
    {
        // The second job's colours cannot be written: the step fails half-way.
        Database db;
        ASSERT_TRUE(db.Open(f.path, false));
        // The trigger aborts the update of the second job's row, after the first job has already
        // been coloured within the same conversion.
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TRIGGER `stop` BEFORE UPDATE ON `t2` WHEN old.`f0`=%1 "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                   .arg(f.jobs[1])));
        EXPECT_TRUE(db.Close());
    }
    const QByteArray before = fileHash(f.path);
    // With no backup asked for, rollback alone must restore the bytes and version and leave no
    // journal or temporary file.
    EXPECT_EQ(ConvertDatabase(QStringLiteral("1.2.1"), f.path, false, t.ctx), ConvertFailed);
    EXPECT_EQ(fileHash(f.path), before);
    EXPECT_EQ(versionOf(f.path), QStringLiteral("1.2.1"));
    EXPECT_FALSE(QFile::exists(f.path + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(ConversionTempPath(t.ctx.tempFolder)));
}

TEST(Conversion, StartUpOpensAConvertedFile) {
    TestContext t;
    // Placing the file at the app-data database path makes PrepareStartUp find it and convert it.
    const OldFile f =
        makeOldFile(t, QStringLiteral("1.2.1"), 3, QStringLiteral("appdata/QMK_time_sheet_db.qmkhldb"));
    ASSERT_EQ(f.path, DatabaseFilePath(t.ctx.appDataFolder));
    StartUpState state(t.ctx.userLocale);
    ASSERT_TRUE(PrepareStartUp(t.ctx, state));
    EXPECT_TRUE(t.prompter.messages().isEmpty());
    EXPECT_TRUE(state.db.IsOpen());
    DatabaseInfo info;
    ASSERT_TRUE(ReadDatabaseInfo(state.db, info, nullptr));
    EXPECT_EQ(info.version, QStringLiteral("1.2.3"));
    EXPECT_TRUE(QFile::exists(backupsFolder(t) + QLatin1Char('/') + kArchive));
    FinishStartUp(t.ctx, state);

    // Reopening an imported file converts without a backup.
    EXPECT_TRUE(state.db.Close());
    const OldFile g = makeOldFile(t, QStringLiteral("1.1"), 1, QStringLiteral("imported.qmkhldb"));
    ASSERT_TRUE(OpenDatabaseChecked(state.db, t.ctx, g.path, true, false));
    // The only archive is still the one from start-up.
    EXPECT_EQ(QDir(backupsFolder(t)).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(state.db.Close());

    // Without conversion allowed an older file is refused as it is.
    const OldFile h = makeOldFile(t, QStringLiteral("1.2"), 1, QStringLiteral("exported.qmkhldb"));
    EXPECT_FALSE(OpenDatabaseChecked(state.db, t.ctx, h.path, false, false));
    EXPECT_EQ(t.prompter.messages().last(),
              QStringLiteral(
                  "ERROR: The loaded version of the database is 1.2. This copy of the program works only "
                  "with version 1.2.3, or earlier..."));
    // The refused file keeps its old version.
    EXPECT_EQ(versionOf(h.path), QStringLiteral("1.2"));
}

// The crash test's child: converts the file named in the environment and
// kills itself at the given checkpoint, as a power cut or kill -9 would.
TEST(ConversionCrash, Child) {
    // Without the environment variable this is an ordinary test run, so the test skips.
    const QString path = qEnvironmentVariable("QM_CRASH_DB");
    if (path.isEmpty())
        GTEST_SKIP() << "run by ConversionCrash.KilledAnywhereLeavesTheOldFileOrTheNewOne";
    // The checkpoint to die at, counted from 0 in the order the callback fires.
    const int stopAt = qEnvironmentVariableIntValue("QM_CRASH_AT");
    TestContext t;
    t.ctx.documentsFolder = qEnvironmentVariable("QM_CRASH_DOCS");
    // Temporary files go into the child's own documents folder, keeping each run's leftovers
    // apart.
    t.ctx.tempFolder = t.ctx.documentsFolder;
    int reached = 0;
    // SIGKILL ends the process at once, so no destructor, flush or rollback runs in it.
    const int r = ConvertDatabase(QStringLiteral("1.2.1"), path, true, t.ctx, [&](const char*) {
        if (reached++ == stopAt)
            ::raise(SIGKILL);
    });
    // Reached only if stopAt is past the last checkpoint.
    EXPECT_EQ(r, ConvertConverted);
}

TEST(ConversionCrash, KilledAnywhereLeavesTheOldFileOrTheNewOne) {
    TestContext t;
    const OldFile f = makeOldFile(t, QStringLiteral("1.2.1"), 2, QStringLiteral("original.qmkhldb"));
    const QString oldDump = dumpDatabase(f.path);

    // A conversion that runs through gives the new file and the list of points.
    QStringList points;
    const QString reference = t.path(QStringLiteral("reference.qmkhldb"));
    // A copy converted without interruption records the checkpoint names and the expected new
    // dump.
    ASSERT_TRUE(QFile::copy(f.path, reference));
    ASSERT_EQ(ConvertDatabase(QStringLiteral("1.2.1"), reference, true, t.ctx,
                              [&](const char* point) { points << QString::fromLatin1(point); }),
              ConvertConverted);
    const QString newDump = dumpDatabase(reference);
    ASSERT_NE(newDump, oldDump);
    // Each of these names must be reported, so killing at every index covers the backup, copy,
    // stamp, column, colouring, layout and commit steps.
    for (const char* must : {"backup copied", "copied", "stamped", "column added", "job coloured",
                             "layouts dropped", "committed"})
        EXPECT_TRUE(points.contains(QString::fromLatin1(must))) << must;

    // One child per checkpoint, each with its own copy of the original and its own documents
    // folder.
    for (int i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("killed at %1: %2").arg(i).arg(points[i]).toStdString());
        const QString path = t.path(QStringLiteral("run%1.qmkhldb").arg(i));
        const QString docs = t.path(QStringLiteral("docs%1").arg(i));
        QDir().mkpath(docs);
        ASSERT_TRUE(QFile::copy(f.path, path));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QM_CRASH_DB"), path);
        env.insert(QStringLiteral("QM_CRASH_AT"), QString::number(i));
        env.insert(QStringLiteral("QM_CRASH_DOCS"), docs);
        env.insert(QStringLiteral("TMPDIR"), t.ctx.tempFolder); // what the killed child leaves stays in here
        child.setProcessEnvironment(env);
        // The child is this same test binary, filtered to run only the Child test.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=ConversionCrash.Child")});
        ASSERT_TRUE(child.waitForFinished(60000));
        // CrashExit confirms the child was killed rather than finishing.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();

        const QString version = versionOf(path);
        const QString dump = dumpDatabase(path);
        // A killed run must leave either the untouched old file, which a later conversion turns
        // into exactly the new dump, or the fully converted file, and nothing in between.
        if (version == QStringLiteral("1.2.1")) {
            EXPECT_EQ(dump, oldDump);
            // The next start converts it as if nothing had happened.
            EXPECT_EQ(ConvertDatabase(version, path, false, t.ctx), ConvertConverted);
            EXPECT_EQ(dumpDatabase(path), newDump);
        } else {
            EXPECT_EQ(version, QStringLiteral("1.2.3"));
            EXPECT_EQ(dump, newDump);
        }
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
        // Whatever the backups folder holds is a complete archive or nothing that looks like one.
        for (const QString& name :
             QDir(DefaultBackupsFolder(docs)).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
            QStringList entries;
            // Every zip present must unzip successfully. Here it is unzipped with an empty output
            // folder argument.
            EXPECT_TRUE(UnzipAll(DefaultBackupsFolder(docs) + QLatin1Char('/') + name, QString(), &entries))
                << name.toStdString();
        }
    }
}
