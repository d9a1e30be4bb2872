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
#include "support/ImportSupport.h"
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
    EXPECT_TRUE(store.db.Close(nullptr));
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

// The child's side of a path that runs the real command-line companion: a
// home and a temporary folder of the test's own, a fixed clock and locale,
// and what it prints (its acknowledgement) into the parent's pipe.
[[noreturn]] void ExecCommandLine(const QList<QByteArray>& args, const QString& home, const QString& temp,
                                  int ackFd) {
    ::setenv("HOME", QFile::encodeName(home).constData(), 1);
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")).constData(), 1);
    ::setenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")).constData(), 1);
    ::setenv("TMPDIR", QFile::encodeName(temp).constData(), 1);
    ::setenv("LC_ALL", "en_US.UTF-8", 1);
    ::setenv("QM_CLI_NOW", "2026-12-12T10:30:00", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The leak check cannot run under the tracer that counts the file
    // operations; the command-line tests check the same program's leaks.
    QByteArray asan = qgetenv("ASAN_OPTIONS");
    asan += asan.isEmpty() ? "detect_leaks=0" : ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", asan.constData(), 1);
    ::dup2(ackFd, 1);
    std::vector<char*> argv;
    for (const QByteArray& a : args)
        argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    ::execv(args.first().constData(), argv.data());
    ::_exit(127);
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
        EXPECT_TRUE(db.Close(nullptr));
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
            EXPECT_TRUE(db.Close(nullptr));
        }
        EXPECT_EQ(t.prompter.messages(), QStringList()) << where;
        ExpectSoundDatabase(t, path, where);
        EXPECT_EQ(versionOf(path), QStringLiteral("1.2.3")) << where;
        ExpectOnlyWholeBackups(t, backups, where);
        EXPECT_GE(ReadableBackups(backups, t.ctx.tempFolder).size(), 1) << where;
    }
}

namespace {

// The rows of a CSV file as Python's csv module reads it; -1 when it refuses it.
long csvRows(const QString& path) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QByteArray said;
    if (RunTool(python,
                {QStringLiteral("-c"),
                 QStringLiteral("import csv, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                "    print(len(list(csv.reader(f, strict=True))))\n"),
                 path},
                &said) != 0)
        return -1;
    return said.trimmed().toLong();
}

// The program's database in its data folder, opened as start-up opens it.
struct OpenedDatabase {
    TestContext t;
    QString templatePath;
    QString path;
    long long records = 0;

    explicit OpenedDatabase(int days) {
        templatePath = makeDatabase(t, QStringLiteral("template.qmkhldb"), days);
        records = QueryNumber(templatePath, QStringLiteral("SELECT count(*) FROM t3"));
        path = DatabaseFilePath(t.ctx.appDataFolder);
        Database db(t.ctx.userLocale);
        EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, templatePath, true, false));
        EXPECT_TRUE(db.Close(nullptr));
    }
    void reset() {
        EXPECT_TRUE(CopyFresh(templatePath, path));
        QFile::remove(path + QStringLiteral("-journal"));
    }
    bool open(Database& db) { return OpenDatabaseChecked(db, t.ctx, path, true, false); }
};

} // namespace

// The CSV export of every day record over an older file of that name: the
// file is the old one or the whole export, which a CSV reader takes row by
// row; what a kill leaves beside it never stops the next export.
TEST(KillHarness, CsvExport) {
    OpenedDatabase d(400);
    const QString out = d.t.path(QStringLiteral("export/records.csv"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    const QByteArray old = "old content\r\n";
    CsvExportRequest request;
    request.choices.what = ExportWorkdays;
    request.choices.jobs = 2;
    request.choices.employees = 2;
    request.choices.dates = 3;
    request.choices.sortBy = 3;
    request.current = {1, 1, 1, 1, 2025};
    request.path = out;
    auto prepare = [&] {
        d.reset();
        clearFolder(QFileInfo(out).absolutePath());
        WriteWholeFile(out, old);
    };
    auto exportOnce = [&] {
        Database db(d.t.ctx.userLocale);
        bool exported = false;
        if (d.open(db)) {
            d.t.prompter.answers = {PromptAnswer::Yes}; // replace the old file
            exported = RunCsvExport(db, d.t.ctx, request, {}).exported;
        }
        EXPECT_TRUE(db.Close(nullptr));
        return exported;
    };
    auto work = [&](int fd) {
        if (exportOnce())
            Tell(fd, QByteArray("A"));
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_EQ(c.said, QByteArray("A\n"));
    ASSERT_EQ(csvRows(out), d.records + 1);

    KillRounds rounds("CSV export");
    while (rounds.next()) {
        prepare();
        const KillOutcome k = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const bool acknowledged = SaidLines(k).contains(QStringLiteral("A"));
        const QByteArray now = ReadWholeFile(out);
        if (now == old)
            EXPECT_FALSE(acknowledged) << where << ": the export was acknowledged but the old file is there";
        else
            EXPECT_EQ(csvRows(out), d.records + 1) << where << ": neither the old file nor the whole export";
        ExpectSoundDatabase(d.t, d.path, where);
        for (const QString& name : FolderFiles(QFileInfo(out).absolutePath()))
            EXPECT_TRUE(name == QFileInfo(out).fileName() || name.endsWith(QLatin1String(".tmp")))
                << where << name.toStdString();

        // The next export, beside whatever the kill left.
        EXPECT_TRUE(exportOnce()) << where;
        EXPECT_EQ(csvRows(out), d.records + 1) << where;
    }
}

// The database exported to an archive of the user's choosing, over an older
// file of that name: that file is the old one or a whole archive of the
// database, and the database itself is sound and open again.
TEST(KillHarness, DatabaseExport) {
    OpenedDatabase d(400);
    const QString target = d.t.path(QStringLiteral("export/Quillmark_Hourlog.zip"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QByteArray old = "old archive";
    auto prepare = [&] {
        d.reset();
        clearFolder(d.t.ctx.tempFolder);
        clearFolder(QFileInfo(target).absolutePath());
        WriteWholeFile(target, old);
    };
    auto exportOnce = [&] {
        Database db(d.t.ctx.userLocale);
        int result = DbExportFailed;
        if (d.open(db)) {
            DatabaseExportEnv env;
            env.reopen = [&] { return d.open(db); };
            result = ExportDatabaseToFile(db, d.t.ctx, env, target, false);
        }
        EXPECT_TRUE(db.Close(nullptr));
        return result;
    };
    auto work = [&](int fd) {
        if (exportOnce() == DbExportDone)
            Tell(fd, QByteArray("A"));
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_EQ(c.said, QByteArray("A\n"));

    KillRounds rounds("database export");
    while (rounds.next()) {
        prepare();
        const KillOutcome k = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const bool acknowledged = SaidLines(k).contains(QStringLiteral("A"));
        if (ReadWholeFile(target) == old)
            EXPECT_FALSE(acknowledged) << where << ": the export was acknowledged but the old file is there";
        else
            ExpectCompleteArchive(d.t, target, where);
        ExpectSoundDatabase(d.t, d.path, where);
        EXPECT_EQ(QueryNumber(d.path, QStringLiteral("SELECT count(*) FROM t3")), d.records) << where;

        EXPECT_EQ(exportOnce(), DbExportDone) << where;
        ExpectCompleteArchive(d.t, target, where);
    }
}

// An import over the program's database: it backs the database up into the
// backups folder, puts the imported file in place, and prunes the backups
// to the three newest. The database is the old one or the imported one;
// once the old one is gone its backup is there whole; the folder holds only
// whole backups, never fewer than were kept; and the next start opens it.
namespace {
void KillImporting(const char* pathName, ImportMode mode) {
    OpenedDatabase d(200);
    ImportFiles files(d.t);
    const QString imported = files.archive(QStringLiteral("in/imported.zip"), QStringLiteral("Imported"),
                                           QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    const QString backups = d.t.path(QStringLiteral("backups"));
    const QString olderBackups = d.t.path(QStringLiteral("older"));
    for (int day = 1; day <= 4; ++day) {
        const QString older =
            QStringLiteral("older/Quillmark_Hourlog_Nov_%1_2026.zip").arg(day, 2, 10, QLatin1Char('0'));
        files.archive(older, QStringLiteral("Older %1").arg(day),
                      QDateTime(QDate(2026, 11, day), QTime(8, 0), Qt::UTC));
    }
    constexpr int kKeep = 3;
    const QStringList oldJobs = {QStringLiteral("Office"), QStringLiteral("Site")};
    auto prepare = [&] {
        d.reset();
        clearFolder(d.t.ctx.tempFolder);
        clearFolder(backups);
        for (const QString& file : FolderFiles(olderBackups))
            QFile::copy(QDir(olderBackups).filePath(file), QDir(backups).filePath(file));
    };
    auto work = [&](int fd) {
        StartUpState state(d.t.ctx.userLocale);
        state.databasePath = d.path;
        if (!d.open(state.db))
            return;
        ImportRequest request;
        request.mode = mode;
        request.filePath = imported;
        request.backupFolder = backups;
        request.maxBackups = kKeep;
        d.t.prompter.answers = {PromptAnswer::Yes}; // the confirmation
        if (RunImport(d.t.ctx, MakeImportServices(d.t.ctx, state), request).result == ImportResult::Done)
            Tell(fd, QByteArray("A"));
        EXPECT_TRUE(state.db.Close(nullptr));
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_EQ(c.said, QByteArray("A\n"));
    ASSERT_EQ(ReadableBackups(backups, d.t.ctx.tempFolder).size(), kKeep);

    KillRounds rounds(pathName);
    while (rounds.next()) {
        prepare();
        const KillOutcome k = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const bool acknowledged = SaidLines(k).contains(QStringLiteral("A"));

        ExpectSoundDatabase(d.t, d.path, where);
        const QStringList jobs = ImportFiles::jobNamesIn(d.t, d.path);
        const bool replaced =
            mode == ImportMode::File ? jobs == QStringList{QStringLiteral("Imported")} : jobs.isEmpty();
        EXPECT_TRUE(replaced || jobs == oldJobs)
            << where << ": the database holds " << jobs.join(u',').toStdString();
        EXPECT_TRUE(replaced || !acknowledged) << where;

        ExpectOnlyWholeBackups(d.t, backups, where);
        const auto kept = ReadableBackups(backups, d.t.ctx.tempFolder);
        EXPECT_GE(kept.size(), kKeep) << where;
        if (acknowledged) {
            EXPECT_EQ(kept.size(), kKeep) << where;
        }
        bool oldOneBackedUp = false;
        for (const auto& [path, info] : kept)
            oldOneBackedUp = oldOneBackedUp || ImportFiles::jobNamesIn(d.t, path) == oldJobs;
        EXPECT_TRUE(oldOneBackedUp || !replaced) << where << ": the replaced database has no backup";
    }
}

} // namespace

TEST(KillHarness, ImportWithBackupAndPruning) {
    KillImporting("import, backup, pruning", ImportMode::File);
}

// The same with a new empty database in place of the file.
TEST(KillHarness, ImportOfAnEmptyDatabase) {
    KillImporting("import of an empty one", ImportMode::Blank);
}

// The nightly backup of the command-line companion (the real program, run
// as the child): an archive of the database in the backups folder, then the
// backups beyond the newest three are removed. The folder never holds a half
// archive among its backups, never fewer backups than were kept, and a
// backup the program reported is there whole.
TEST(KillHarness, CommandLineBackupAndPruning) {
    OpenedDatabase d(200);
    ImportFiles files(d.t);
    const QString backups = d.t.path(QStringLiteral("backups"));
    const QString olderBackups = d.t.path(QStringLiteral("older"));
    for (int day = 1; day <= 4; ++day)
        files.archive(
            QStringLiteral("older/Quillmark_Hourlog_Nov_%1_2026.zip").arg(day, 2, 10, QLatin1Char('0')),
            QStringLiteral("Older %1").arg(day), QDateTime(QDate(2026, 11, day), QTime(8, 0), Qt::UTC));
    constexpr int kKeep = 3;
    const QString home = d.t.path(QStringLiteral("home"));
    const QString temp = d.t.path(QStringLiteral("cli-temp"));
    auto prepare = [&] {
        d.reset();
        clearFolder(temp);
        clearFolder(home);
        clearFolder(backups);
        for (const QString& file : FolderFiles(olderBackups))
            QFile::copy(QDir(olderBackups).filePath(file), QDir(backups).filePath(file));
    };
    const QByteArray program = QByteArrayLiteral(QM_CLI_PATH);
    const QList<QByteArray> args = {program,
                                    "--db",
                                    QFile::encodeName(d.path),
                                    "backup",
                                    "--to",
                                    QFile::encodeName(backups),
                                    "--keep",
                                    QByteArray::number(kKeep)};
    auto work = [&](int fd) { ExecCommandLine(args, home, temp, fd); };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_TRUE(c.said.startsWith("Backed up to ")) << c.said.toStdString();
    ASSERT_EQ(ReadableBackups(backups, d.t.ctx.tempFolder).size(), kKeep);

    KillRounds rounds("command-line backup");
    while (rounds.next()) {
        prepare();
        const KillOutcome k = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const QStringList said = SaidLines(k);
        const bool acknowledged = !said.isEmpty() && said.first().startsWith(QLatin1String("Backed up to "));

        ExpectSoundDatabase(d.t, d.path, where);
        ExpectOnlyWholeBackups(d.t, backups, where);
        const auto kept = ReadableBackups(backups, d.t.ctx.tempFolder);
        EXPECT_GE(kept.size(), kKeep) << where;
        if (acknowledged) {
            const QString archive = said.first().mid(13);
            EXPECT_TRUE(QFile::exists(archive)) << where << ": " << archive.toStdString();
        }
    }
}

// The time sheet saved as a PDF by the command-line companion (the real
// program, as the user's own script would run it) over last month's file of
// that name: the file is the old one to the byte, or a whole new PDF that a
// PDF reader opens; a run that ended well always left the new one.
TEST(KillHarness, CommandLinePrintAsPdf) {
    OpenedDatabase d(40);
    const QString out = d.t.path(QStringLiteral("sheets/january.pdf"));
    QDir().mkpath(QFileInfo(out).absolutePath());
    const QString home = d.t.path(QStringLiteral("home"));
    const QString temp = d.t.path(QStringLiteral("cli-temp"));
    const QByteArray old = "%PDF-1.4\nlast month's sheet\n%%EOF\n";
    auto prepare = [&] {
        d.reset();
        clearFolder(temp);
        clearFolder(home);
        ASSERT_TRUE(WriteWholeFile(out, old));
    };
    const QByteArray program = QByteArrayLiteral(QM_CLI_PATH);
    const QList<QByteArray> args = {
        program,   "--db",  QFile::encodeName(d.path), "print", "--job", "1", "--employee", "1", "--month",
        "2025-01", "--out", QFile::encodeName(out)};
    auto work = [&](int fd) { ExecCommandLine(args, home, temp, fd); };
    // A PDF that poppler opens, with the employee's name on its page.
    auto expectWholePdf = [&](const std::string& where) {
        QByteArray text;
        EXPECT_EQ(RunTool(QStringLiteral("pdftotext"), {out, QStringLiteral("-")}, &text), 0)
            << where << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("Lee")) << where << ": " << text.toStdString();
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_NE(ReadWholeFile(out), old) << "the uninterrupted run left the old file";
    expectWholePdf("uninterrupted run");

    KillRounds rounds("command-line PDF");
    while (rounds.next()) {
        prepare();
        const KillOutcome k = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        ExpectSoundDatabase(d.t, d.path, where);
        const QByteArray now = ReadWholeFile(out);
        if (now == old) {
            EXPECT_TRUE(k.killed) << where << ": the program ended well and left the old file";
            continue;
        }
        expectWholePdf(where);
    }
}
