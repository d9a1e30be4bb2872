/*
 * Tests exporting the database, to a file or by mail, as a zip archive holding one copy of the
 * database named after today's date. The fixture fills a time-sheet database with twenty records
 * and gives the export an environment whose reopen callback counts how often the program's
 * connection is reopened. checkArchive then checks a produced archive three ways: with the unzip
 * and sqlite3 command-line tools, and by opening the extracted copy through the program's own
 * start-up check. The cases cover refusals before any work, and failures while saving, compacting,
 * copying, compressing and placing the archive. They also cover a connection that cannot close or
 * reopen, a full disk and a kill in mid-export; cases that set resource limits, switch user or
 * raise signals run in a child process so the test runner is left untouched.
 */
#include "exchange/DatabaseExport.h"
#include "app/StartUp.h"
#include "store/DatabaseFile.h"
#include "support/ChildProcess.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

namespace {
// Closing text of the error messages that ask the user to contact the developers; the expected
// texts below are built from it.
const QString kSupport = QStringLiteral("support@quillmark.fromvelmont.example");
// Today in the tests is 12 December 2026.
const QString kEntry = QStringLiteral("Quillmark_Hourlog_Dec_12_2026.db");

// Runs an external tool with its standard output and error merged into the returned text, allowing
// up to a minute; on a timeout the expectation fails but whatever was printed is still returned.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    // The exit code is only written when the caller asks for it.
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAll());
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as an empty array, so a missing target compares like an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built in declaration order: store needs t, and reopen (set in SetUp) needs store, t
// and dbPath.
struct DbExportFixture : ::testing::Test {
    TestContext t;
    TimeSheetDb store{t};
    QString dbPath = t.path(QStringLiteral("timesheet.qmkhldb"));
    // Number of env.reopen calls; a value of zero shows the export never got as far as closing the
    // connection.
    int reopened = 0;
    DatabaseExportEnv env;

    void SetUp() override {
        // One job and one employee own all twenty records, one per day from 1 to 20 November 2026,
        // each from 9:00 to 17:00; records() and checkArchive expect exactly 20.
        const int job = store.addJob({});
        const int emp = store.addEmployee(QStringLiteral("O'Neil"), QStringLiteral("Ann"));
        for (int d = 1; d <= 20; ++d)
            store.addRecord(job, emp, QDate(2026, 11, d),
                            {QTime(9, 0), {}, {}, QTime(17, 0), QString(), QStringLiteral("day")});
        // The export calls this to get its connection back after closing it for the copy; the last
        // test makes it return false to reach the fatal result.
        env.reopen = [this] {
            ++reopened;
            return OpenDatabaseChecked(store.db, t.ctx, dbPath, false, false);
        };
    }
    // Returns -1 when the query yields no row, such as on a closed connection, which lets the
    // full-disk child report whether the database is still open.
    int records() {
        if (store.db.Query(QStringLiteral("SELECT COUNT(*) FROM `t3`")) != Database::Row)
            return -1;
        int n = -1;
        EXPECT_TRUE(store.db.ColumnInt(0, n));
        // Finalizing matters: a statement left open would keep the export from closing the
        // connection, as the stray statement at the end shows.
        EXPECT_TRUE(store.db.Finalize());
        return n;
    }
    QStringList tempFiles() const {
        // Folders are listed too, so a folder left in the way of the archive counts as a
        // left-over.
        return QDir(t.ctx.tempFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // The archive as unzip sees it, and the database inside it as the program and SQLite see it.
    void checkArchive(const QString& archive) {
        int code = 0;
        // A zero exit code from the archive test means every entry is readable and its checksum
        // matches.
        const QString tested = run(QStringLiteral("unzip"), {QStringLiteral("-t"), archive}, &code);
        EXPECT_EQ(code, 0) << tested.toStdString();
        // The list holds one name per line, so equality after trimming means the archive holds
        // exactly one entry and that it has today's name.
        EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive}).trimmed(), kEntry);
        QTemporaryDir out;
        run(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), out.path()},
            &code);
        ASSERT_EQ(code, 0);
        const QString copy = out.filePath(kEntry);
        // The extracted copy must pass SQLite's own integrity check, not only open.
        EXPECT_EQ(run(QStringLiteral("sqlite3"), {copy, QStringLiteral("PRAGMA integrity_check;")}).trimmed(),
                  QStringLiteral("ok"));
        DatabaseInfo info;
        QString error;
        EXPECT_TRUE(ReadDatabaseFileInfo(copy, info, true, &error)) << error.toStdString();
        // The export stamps its time, the test clock's now in UTC, into the copy it archives.
        EXPECT_EQ(info.lastBackup, DateTime::fromQDateTime(t.clock.now().toUTC()));
        Database opened;
        // Clearing first makes a failure's transcript show only the prompts of this open.
        t.prompter.calls.clear();
        EXPECT_TRUE(OpenDatabaseChecked(opened, t.ctx, copy, false, false))
            << Transcript(t.prompter).join('\n').toStdString();
        EXPECT_EQ(opened.Query(QStringLiteral("SELECT COUNT(*) FROM `t3`")), Database::Row);
        int n = 0;
        EXPECT_TRUE(opened.ColumnInt(0, n));
        EXPECT_EQ(n, 20);
        EXPECT_TRUE(opened.Close());
    }
};
} // namespace

TEST_F(DbExportFixture, ExportToAFileWritesAZipHoldingTodaysDatabase) {
    // A name ending in .db is still a zip archive.
    QTemporaryDir first, second;
    // Both targets must get a zip archive; the file name's extension changes nothing.
    for (const QString& target :
         {first.filePath(QStringLiteral("export.zip")), second.filePath(QStringLiteral("copy.db"))}) {
        bool focus = false;
        EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, target, true, &focus), DbExportDone);
        EXPECT_FALSE(focus);
        // Every zip archive starts with the four-byte local file header signature.
        EXPECT_TRUE(readAll(target).startsWith("PK\x03\x04"));
        checkArchive(target);
    }
    // Questions may have been asked, but no message was shown.
    EXPECT_TRUE(t.prompter.calls.empty() || t.prompter.count(FakePrompter::Kind::Message) == 0)
        << Transcript(t.prompter).join('\n').toStdString();
    // One reopen per export: each export closes and reopens the program's connection once.
    EXPECT_EQ(reopened, 2);
    // An export to a file removes both its temporary copy and its temporary archive.
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    // The program goes on with its database, which remembers the export.
    EXPECT_EQ(records(), 20);
    DatabaseInfo info;
    ASSERT_TRUE(ReadDatabaseInfo(store.db, info, nullptr));
    EXPECT_EQ(info.lastBackup, DateTime::fromQDateTime(t.clock.now().toUTC()));
}

TEST_F(DbExportFixture, RefusalsBeforeAnythingIsPrepared) {
    // A file with known content, so each refusal can show it was not overwritten.
    const QString existing = t.path(QStringLiteral("old.zip"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const QString missing = t.path(QStringLiteral("nowhere"));
    const QString exists =
        QStringLiteral("question(warning): The specified folder to export database already contains the "
                       "following file:\n\n%1\n\n"
                       "If you continue that file will be overwritten.\n\nDo you want to continue?")
            .arg(existing);
    // answers are queued for the fake prompter, transcript is the expected joined prompt log, and
    // focus is the expected value of the export's out flag.
    struct Case {
        QString path;
        bool interactive;
        std::deque<PromptAnswer> answers;
        QString transcript;
        bool focus;
    };
    // A blank path and a missing folder are reported only when interactive and set focus;
    // declining the overwrite question with No or Cancel leaves focus unset.
    const Case cases[] = {
        {QStringLiteral("   "),
         true,
         {},
         QStringLiteral("message(error): Specify the file to export database to..."),
         true},
        {QStringLiteral("   "), false, {}, QString(), true},
        {missing + QStringLiteral("/a.zip"),
         true,
         {},
         QStringLiteral(
             "message(error): The specified folder to export database cannot be accessed.\n\nError Code: %1\n"
             "Windows Error Description: %2\n%3\n\nUse the \"Browse\" button on the right to select an "
             "existing and accessible location.")
             .arg(ENOENT)
             .arg(QString::fromLocal8Bit(strerror(ENOENT)), missing),
         true},
        {missing + QStringLiteral("/a.zip"), false, {}, QString(), true},
        {existing, true, {PromptAnswer::No}, exists, false},
        {existing, true, {PromptAnswer::Cancel}, exists, false},
    };
    for (const Case& c : cases) {
        t.prompter.calls.clear();
        t.prompter.answers = c.answers;
        bool focus = false;
        EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, c.path, c.interactive, &focus), DbExportFailed);
        EXPECT_EQ(Transcript(t.prompter).join('\n'), c.transcript);
        EXPECT_EQ(focus, c.focus);
        // Every refusal happens before the connection is closed, so nothing is reopened,
        // overwritten or left in the temporary folder.
        EXPECT_EQ(reopened, 0);
        EXPECT_EQ(readAll(existing), QByteArray("old"));
        EXPECT_TRUE(tempFiles().isEmpty());
    }
    // The import's backup replaces a file without asking.
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, existing, false), DbExportDone);
    // The old three-byte content was replaced by a complete archive.
    checkArchive(existing);
}

TEST_F(DbExportFixture, FailuresWhilePreparingTheArchive) {
    const QString target = t.path(QStringLiteral("out.zip"));
    // Another program reading the file: the export time cannot be recorded.
    {
        Database reader;
        // The statement is left unfinalized, so this second connection stays in the middle of a
        // read while the export runs; the scope's end finishes it.
        ASSERT_TRUE(reader.Open(dbPath, false));
        ASSERT_EQ(reader.Query(QStringLiteral("SELECT * FROM `t3`")), Database::Row);
        EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, target, true), DbExportFailed);
        ASSERT_EQ(t.prompter.calls.size(), 1u);
        EXPECT_TRUE(t.prompter.calls[0].text.startsWith(
            QStringLiteral("ERROR: Failed to save data into the current database before exporting:\n")));
        EXPECT_TRUE(
            t.prompter.calls[0].text.endsWith(QStringLiteral("\n\nContact developers at ") + kSupport));
        EXPECT_EQ(t.prompter.calls[0].icon, PromptIcon::Error);
    }
    // A failed save stops the export before any archive is started.
    EXPECT_FALSE(QFile::exists(target));

    // Compacting fails (here inside an open transaction); declining keeps
    // the database open and as it was, and writes nothing.
    DatabaseInfo before;
    ASSERT_TRUE(ReadDatabaseInfo(store.db, before, nullptr));
    // The test's own transaction stays open across the export.
    store.exec(QStringLiteral("BEGIN"));
    t.prompter.calls.clear();
    t.prompter.answers = {PromptAnswer::No};
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, target, true), DbExportFailed);
    ASSERT_EQ(t.prompter.calls.size(), 1u);
    const FakePrompter::Call& q = t.prompter.calls[0];
    EXPECT_EQ(q.kind, FakePrompter::Kind::Question);
    EXPECT_EQ(q.icon, PromptIcon::Error);
    EXPECT_EQ(q.buttons, PromptButtons::YesNoCancel);
    // Pressing Enter on this question declines the export.
    EXPECT_EQ(q.defaultButton, PromptAnswer::No);
    EXPECT_TRUE(q.text.startsWith(QStringLiteral(
        "ERROR: Failed to compact database before exporting. This may lead to corrupted export.\n")));
    EXPECT_TRUE(q.text.endsWith(
        QStringLiteral("\n(Contact developers at %1)\n\nDo you still want to continue exporting?")
            .arg(kSupport)));
    store.exec(QStringLiteral("COMMIT"));
    DatabaseInfo after;
    ASSERT_TRUE(ReadDatabaseInfo(store.db, after, nullptr));
    // Read after the COMMIT, the unchanged time shows that declining kept no export time in the
    // database.
    EXPECT_EQ(after.lastBackup, before.lastBackup);
    EXPECT_EQ(reopened, 0);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(tempFiles().isEmpty());

    // Going on after the question exports all the same.
    store.exec(QStringLiteral("BEGIN"));
    t.prompter.calls.clear();
    // This time the question is answered Yes, so the export goes on despite the failed compacting.
    t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, target, true), DbExportDone);
    // Only the compacting question is asked; the rest of the export succeeds.
    EXPECT_EQ(t.prompter.count(FakePrompter::Kind::Question), 1);
    EXPECT_EQ(records(), 20);
}

TEST_F(DbExportFixture, CopyZipAndDestinationFailures) {
    // The temporary folder is gone: the copy fails, the database is reopened.
    const QString tempFolder = t.ctx.tempFolder;
    // A folder that does not exist, so the copy into it fails with ENOENT.
    t.ctx.tempFolder = t.path(QStringLiteral("no-temp"));
    // The message names the full path of the copy that could not be made.
    const QString copy = t.ctx.tempFolder + QStringLiteral("/") + kEntry;
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, t.path(QStringLiteral("a.zip")), true),
              DbExportFailed);
    EXPECT_EQ(
        Transcript(t.prompter).join('\n'),
        QStringLiteral(
            "message(error): ERROR: Failed to copy the database into temporary location before "
            "exporting:\n\n%1\n\nError Code: %2\nWindows Error Description: %3\n\nContact developers at %4")
            .arg(copy)
            .arg(ENOENT)
            .arg(QString::fromLocal8Bit(strerror(ENOENT)), kSupport));
    // The connection was closed for the copy and is reopened after the copy fails.
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(records(), 20);
    // Restored so the next cases use a real temporary folder.
    t.ctx.tempFolder = tempFolder;

    // The archive cannot be written where it belongs.
    ASSERT_TRUE(QDir(tempFolder).mkdir(QStringLiteral("Quillmark_Hourlog.zip")));
    // A folder standing where the temporary archive would go makes compressing fail.
    t.prompter.calls.clear();
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, t.path(QStringLiteral("a.zip")), true),
              DbExportFailed);
    EXPECT_EQ(
        Transcript(t.prompter).join('\n'),
        QStringLiteral("message(error): ERROR: Failed to compress the database before exporting.\nContact "
                       "developers at %1")
            .arg(kSupport));
    EXPECT_EQ(records(), 20);
    // The temporary copy is gone; only the test's blocking folder remains.
    EXPECT_EQ(tempFiles(), QStringList{QStringLiteral("Quillmark_Hourlog.zip")});
    // Removed so the last case starts with an empty temporary folder.
    QDir(tempFolder).rmdir(QStringLiteral("Quillmark_Hourlog.zip"));

    // The destination is a folder: the archive cannot take its place.
    const QString folder = t.path(QStringLiteral("taken"));
    // An existing folder as target: the export asks first whether to overwrite, and the queued Yes
    // goes on.
    ASSERT_TRUE(QDir().mkdir(folder));
    t.prompter.calls.clear();
    t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, folder, true), DbExportFailed);
    // Two prompts, the overwrite question and then the error checked here.
    ASSERT_EQ(t.prompter.calls.size(), 2u);
    EXPECT_EQ(t.prompter.calls[1].text,
              QStringLiteral(
                  "ERROR: Failed to copy the database into the destination location:\n\n%1\n\nError Code: "
                  "%2\nWindows Error Description: %3")
                  .arg(folder)
                  .arg(EISDIR)
                  .arg(QString::fromLocal8Bit(strerror(EISDIR))));
    // The folder stays a folder; nothing replaced it.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(' ').toStdString();
    EXPECT_EQ(records(), 20);
}

TEST_F(DbExportFixture, ADatabaseThatCannotBeClosedOrReopenedIsFatal) {
    // A statement the connection layer does not know about keeps it from closing.
    sqlite3* handle = store.db.Handle();
    sqlite3_stmt* stray = nullptr;
    // Prepared directly on the handle, out of sight of the wrapper, so the export's close fails
    // while it lives.
    ASSERT_EQ(sqlite3_prepare_v2(handle, "SELECT 1", -1, &stray, nullptr), SQLITE_OK);
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, t.path(QStringLiteral("a.zip")), true),
              DbExportFatal);
    // Finalized only after the export, so that the fixture's connection can close again later.
    sqlite3_finalize(stray);
    ASSERT_EQ(t.prompter.calls.size(), 1u);
    EXPECT_TRUE(t.prompter.calls[0].text.startsWith(
        QStringLiteral("ERROR: Failed to close the current database before exporting:\n")));
    EXPECT_TRUE(t.prompter.calls[0].text.endsWith(QStringLiteral("\n\nContact developers at ") + kSupport));
    // Closing failed before the copy, so no reopen was attempted.
    EXPECT_EQ(reopened, 0);
    EXPECT_TRUE(tempFiles().isEmpty());

    // Reopening fails: fatal, and the temporary copy is still removed.
    ASSERT_TRUE(OpenDatabaseChecked(store.db, t.ctx, dbPath, false, false));
    t.prompter.calls.clear();
    env.reopen = [] { return false; };
    EXPECT_EQ(ExportDatabaseToFile(store.db, t.ctx, env, t.path(QStringLiteral("a.zip")), true),
              DbExportFatal);
    // A failing reopen is returned as fatal without any prompt from the export.
    EXPECT_TRUE(t.prompter.calls.empty());
    EXPECT_TRUE(tempFiles().isEmpty());
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("a.zip"))));
}

TEST_F(DbExportFixture, EmailHandsTheArchiveToTheMailProgram) {
    struct Sent {
        QString recipient, subject, body, attachment;
    } sent;
    bool accept = true;
    // Records what the export hands over; when accept is false it fails and supplies the error
    // text that must appear in the message.
    env.sendMail = [&](const QString& r, const QString& s, const QString& b, const QString& a,
                       QString* error) {
        sent = {r, s, b, a};
        if (!accept)
            *error = QStringLiteral("No mail program is set up");
        return accept;
    };
    EXPECT_EQ(EmailDatabase(store.db, t.ctx, env), DbExportDone);
    EXPECT_TRUE(sent.recipient.isEmpty());
    // The date in the subject and body follows the test context's user locale.
    EXPECT_EQ(sent.subject, QStringLiteral("Quillmark - Time Sheet - Exported Database - 12/12/2026"));
    EXPECT_EQ(sent.body,
              QStringLiteral("The attached file is the database exported from \"Quillmark - Time Sheet\" "
                             "v.1.2.3 on 12/12/2026 %1")
                  .arg(t.ctx.userLocale.toString(QTime(10, 30), QLocale::ShortFormat)));
    // The attachment is a dated zip in the temporary folder, not the dated database name inside
    // it.
    EXPECT_EQ(sent.attachment, t.ctx.tempFolder + QStringLiteral("/Quillmark_Hourlog_Dec_12_2026.zip"));
    // The archive stays for the mail program.
    checkArchive(sent.attachment);

    accept = false;
    t.prompter.calls.clear();
    // A mail program that refuses the archive fails the export but leaves the database usable.
    EXPECT_EQ(EmailDatabase(store.db, t.ctx, env), DbExportFailed);
    EXPECT_EQ(Transcript(t.prompter).join('\n'),
              QStringLiteral(
                  "message(error): Failed to email the database using your default mail client:\n\nWindows "
                  "Error Description: No mail program is set up"));
    EXPECT_EQ(records(), 20);
}

TEST_F(DbExportFixture, AFullDiskLeavesTheDatabaseUntouchedAndOpen) {
    const qint64 dbSize = QFileInfo(dbPath).size();
    // The second limit, the file size less 1024 bytes, must leave room for the small write of the
    // export time while being too small for a compacted or copied database.
    ASSERT_GT(dbSize, 24 * 1024);
    const QString saveFailed =
        QStringLiteral("message(error): ERROR: Failed to save data into the current database "
                       "before exporting:\n");
    const QString compactFailed =
        QStringLiteral("question(error): ERROR: Failed to compact database before exporting.");
    const QString copyFailed =
        QStringLiteral("message(error): ERROR: Failed to copy the database into temporary "
                       "location before exporting:\n\n%1/%2\n\nError Code: %3\n")
            .arg(t.ctx.tempFolder, kEntry)
            .arg(EFBIG);
    struct Case {
        qint64 limit; // no file may grow past this many bytes
        QStringList said;
    };
    const Case cases[] = {
        // Not even the journal of the export time fits.
        {4096, {saveFailed}},
        // The time is recorded, but compacting and the copy run out of room.
        {dbSize - 1024, {compactFailed, copyFailed}},
    };
    for (const Case& c : cases) {
        const QByteArray said = RunInChild([&](int fd) {
            // Ignoring the signal makes a write past the limit fail with EFBIG instead of killing
            // the child.
            std::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits alike, applying to every file the child writes.
            rlimit limit{rlim_t(c.limit), rlim_t(c.limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // Yes to the compacting question so that the second case goes on to the copy.
            t.prompter.answers = {PromptAnswer::Yes};
            const int result =
                ExportDatabaseToFile(store.db, t.ctx, env, t.path(QStringLiteral("full.zip")), true);
            const bool open = records() == 20;
            // The reply is the result code and whether the database is open, a NUL, then each
            // prompt of the transcript separated by NULs.
            WriteToParent(fd, QByteArray::number(result) + (open ? " open" : " closed") +
                                  QByteArray(1, '\0') + Transcript(t.prompter).join(QChar(0)).toUtf8());
        });
        const QStringList parts = QString::fromUtf8(said).split(QChar(0));
        // One part for the result plus one per expected prompt.
        ASSERT_EQ(parts.size(), c.said.size() + 1) << said.toStdString();
        // Result 1, the same failure code the refused-folder test reads, with the connection still
        // open.
        EXPECT_EQ(parts[0], QStringLiteral("1 open"));
        for (int i = 0; i < c.said.size(); ++i)
            EXPECT_TRUE(parts[i + 1].startsWith(c.said[i])) << parts[i + 1].toStdString();
        EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("full.zip"))));
        EXPECT_TRUE(QDir(t.ctx.tempFolder).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(
            run(QStringLiteral("sqlite3"), {dbPath, QStringLiteral("PRAGMA integrity_check;")}).trimmed(),
            QStringLiteral("ok"));
        // The parent's own connection still sees all twenty records.
        EXPECT_EQ(records(), 20);
    }
}

TEST_F(DbExportFixture, AKilledExportLeavesTheOldFileOrTheNewOne) {
    const QString target = t.path(QStringLiteral("kept.zip"));
    // Once killed during zipping, once after a finished export.
    for (bool killWhileZipping : {true, false}) {
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old archive");
        }
        int status = 0;
        RunInChild(
            [&](int) {
                // Raising the kill at the first progress report with some bytes done stops the
                // child in mid-archive.
                env.progress = [&](qint64 done, qint64) {
                    if (killWhileZipping && done > 0)
                        ::raise(SIGKILL);
                    return true;
                };
                (void)ExportDatabaseToFile(store.db, t.ctx, env, target, false);
                ::raise(SIGKILL);
            },
            &status);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (killWhileZipping)
            EXPECT_EQ(readAll(target), QByteArray("old archive"));
        else
            checkArchive(target);
    }
    // The program's own connection never noticed.
    EXPECT_EQ(records(), 20);
    EXPECT_EQ(run(QStringLiteral("sqlite3"), {dbPath, QStringLiteral("PRAGMA integrity_check;")}).trimmed(),
              QStringLiteral("ok"));
}

TEST_F(DbExportFixture, AFolderTheUserCannotWriteIsRefused) {
    QTemporaryDir shared;
    // The owner may write; any other user may only list and enter the folder.
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    const QByteArray said = RunInChild([&](int fd) {
        // Another user than the folder's owner (the tests may run as root).
        if (::getuid() == 0 && ::setuid(65534) != 0)
            return;
        const int result =
            ExportDatabaseToFile(store.db, t.ctx, env, shared.filePath(QStringLiteral("db.zip")), true);
        WriteToParent(fd, QByteArray::number(result) + '\n' + Transcript(t.prompter).join('\n').toUtf8());
    });
    // Result 1 and the access error naming the folder; the check comes before the connection is
    // closed, so nothing is reopened.
    EXPECT_EQ(QString::fromUtf8(said),
              QStringLiteral(
                  "1\nmessage(error): The specified folder to export database cannot be accessed.\n\nError "
                  "Code: %1\nWindows Error Description: %2\n%3\n\nUse the \"Browse\" button on the right "
                  "to select an existing and accessible location.")
                  .arg(EACCES)
                  .arg(QString::fromLocal8Bit(strerror(EACCES)), shared.path()));
    EXPECT_FALSE(QFile::exists(shared.filePath(QStringLiteral("db.zip"))));
    EXPECT_EQ(reopened, 0);
    EXPECT_EQ(records(), 20);
}

TEST(DbExportNames, BrowseSuggestionAndMailTexts) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // The suggestion adds the dated zip name to the folder: day zero-padded, month abbreviated in
    // the given locale.
    EXPECT_EQ(DatabaseExportPath(QStringLiteral("/data/"), QDate(2026, 12, 6), us),
              QStringLiteral("/data/Quillmark_Hourlog_Dec_06_2026.zip"));
    TestContext t;
    const QLocale de(QLocale::German, QLocale::Germany);
    // The German locale gives a day.month.year date in the subject, and the body adds the 24-hour
    // time 14:05.
    EXPECT_EQ(ExportMailSubject(QDateTime(QDate(2026, 12, 6), QTime(14, 5)), de),
              QStringLiteral("Quillmark - Time Sheet - Exported Database - 06.12.2026"));
    EXPECT_EQ(ExportMailBody(QDateTime(QDate(2026, 12, 6), QTime(14, 5)), de),
              QStringLiteral(
                  "The attached file is the database exported from \"Quillmark - Time Sheet\" v.1.2.3 on "
                  "06.12.2026 14:05"));
}
