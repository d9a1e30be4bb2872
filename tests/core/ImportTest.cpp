/*
 * Tests the import feature: stored import settings, free backup names, folder display names,
 * probing import files, pruning old backups, and the whole RunImport flow with its prompts and
 * failure paths. Each test builds a TestContext whose prompter records every question and replays
 * scripted answers, and ImportRig supplies services that can be told to fail a backup, fail
 * reopens or fail to open the download page. Tests compare the recorded transcript line by line
 * and check the database bytes on disk. The last group reruns this test binary as a child that
 * kills itself with SIGKILL at a chosen ImportStep; the parent then checks that the database is
 * whole and is either the old one or the new one.
 */
#include "exchange/Import.h"
#include "app/StartUp.h"
#include "base/AppInfo.h"
#include "base/Settings.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Backups.h"
#include "exchange/DatabaseExport.h"
#include "exchange/Zip.h"
#include "store/DatabaseFile.h"
#include "support/ImportSupport.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// Writes beyond `bytes` fail with EFBIG while the object lives.
class FileSizeLimit {
  public:
    // Saves the current limit and ignores SIGXFSZ first, because that signal's default action ends
    // the process; ignored, an oversized write just returns an error. Only the soft limit changes,
    // so the saved limit can be set again later. The return values of getrlimit and setrlimit are
    // not checked.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal, so the ignored disposition stays in place for as long
    // as the low limit applies.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldSignal);
    }

  private:
    // Limit in force before construction, restored by the destructor.
    rlimit m_old{};
    // Previous SIGXFSZ handler, put back by the destructor.
    void (*m_oldSignal)(int) = nullptr;
};

// Support address that the failure messages end with; tests build their expected text from it.
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);

// Shorthand so that expected strings with non-Latin-1 text compare equal to QString values.
QString str(const char* s) {
    return QString::fromUtf8(s);
}
} // namespace

// With nothing stored, the main selection is 1, 64 backups are kept and the folder path is empty;
// BackupsFolder then builds and creates a default folder under the documents folder.
TEST(ImportSettings, DefaultsAndReadingRules) {
    TestContext t;
    ImportSettings s = LoadImportSettings(t.ctx);
    EXPECT_EQ(s.mainSel, 1);
    EXPECT_EQ(s.maxBackups, 64);
    EXPECT_TRUE(s.backupFolderPath.isEmpty());
    const QString folder = BackupsFolder(t.ctx);
    EXPECT_EQ(folder, t.ctx.documentsFolder + str("/Quillmark - Time Sheet - Backups"));
    EXPECT_TRUE(QFileInfo(folder).isDir()) << "the default folder is created";

    // A stored count of 0 or a negative count falls back to 64. The stored folder is trimmed of
    // surrounding spaces, and BackupsFolder returns that path instead of the default.
    for (int stored : {0, -5}) {
        auto settings = t.ctx.openSettings();
        settings->setValue(str("ImpMaxNumBkps"), stored);
        settings->setValue(str("ImpBkpFldrPath"), str(" /srv/backups/ "));
        settings->setValue(str("ImpMainSel"), 2);
        settings->sync();
        s = LoadImportSettings(t.ctx);
        EXPECT_EQ(s.maxBackups, 64) << stored;
        EXPECT_EQ(s.backupFolderPath, str("/srv/backups"));
        EXPECT_EQ(s.mainSel, 2);
        EXPECT_EQ(BackupsFolder(t.ctx), str("/srv/backups"));
    }
}

// Backup names combine the day with the locale's short month name. Candidates are tried in order:
// first the plain name, then " (2)", " (3)" and so on.
TEST(ImportBackupName, FirstFreeNameOfTheDay) {
    TestContext t;
    const QString folder = t.path(str("bk"));
    QDir().mkpath(folder);
    const QDate day(2026, 12, 6);
    QString path;
    // Empty folder: the plain name is free on the first try.
    ASSERT_TRUE(FindFreeBackupName(folder, day, t.ctx.userLocale, &path));
    EXPECT_EQ(path, folder + str("/Quillmark_Hourlog_Dec_06_2026.zip"));
    // The plain name and the suffixes 2 to 10 are taken: the next is (11).
    QFile(path).open(QIODevice::WriteOnly);
    // Takes the plain name and the suffixes 2 to 10, so the first free candidate is " (11)".
    for (int n = 2; n <= 10; ++n)
        QFile(folder + str("/Quillmark_Hourlog_Dec_06_2026 (%1).zip").arg(n)).open(QIODevice::WriteOnly);
    // A trailing slash on the folder gives the same path with no doubled separator.
    ASSERT_TRUE(FindFreeBackupName(folder + str("/"), day, t.ctx.userLocale, &path));
    EXPECT_EQ(path, folder + str("/Quillmark_Hourlog_Dec_06_2026 (11).zip"));
    // The month follows the user's locale.
    ASSERT_TRUE(FindFreeBackupName(folder, day, QLocale(QLocale::German, QLocale::Germany), &path));
    // A German locale gives the month abbreviation "Dez", which shows the month comes from the
    // passed locale and not from the context.
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(str("Quillmark_Hourlog_Dez"))) << path.toStdString();

    // The last name tried is " (10000)"; past it there is none.
    QStringList tried;
    // The callback takes the place of the file-existence check. Returning true marks every
    // candidate as taken, so the search runs to its end and fails.
    EXPECT_FALSE(FindFreeBackupName(folder, day, t.ctx.userLocale, &path, [&](const QString& p) {
        tried << p;
        return true;
    }));
    // 10000 candidates: the plain name plus the suffixes 2 to 10000 (9999 names).
    ASSERT_EQ(tried.size(), 10000);
    EXPECT_EQ(tried.last(), folder + str("/Quillmark_Hourlog_Dec_06_2026 (10000).zip"));
}

// DisplayFolder swaps the longest matching known prefix for its display name. Matching ignores
// case and only counts at path-component boundaries. For example, "/home/ann/Documents2/x" matches
// neither "/home/ann/Doc" nor "/home/ann/Documents" at a boundary, so "/home/ann" becomes
// "Home/Documents2/x". A path with no match, like "/home/annie/x", is returned unchanged.
TEST(ImportDisplayFolder, LongestKnownPrefixShowsByName) {
    const QList<std::pair<QString, QString>> known = {
        {str("/home/ann"), str("Home")},
        {str("/home/ann/Documents"), str("Documents")},
        {str("/home/ann/Doc"), str("Nope")},
    };
    struct Case {
        const char* path;
        const char* want;
    } cases[] = {
        {"/home/ann/Documents/Quillmark - Time Sheet - Backups",
         "Documents/Quillmark - Time Sheet - Backups"},
        {"/HOME/ANN/documents", "Documents"},
        {"/home/ann/Documents2/x", "Home/Documents2/x"},
        {"/home/annie/x", "/home/annie/x"},
        {"/srv/backups", "/srv/backups"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayFolder(str(c.path), known), str(c.want)) << c.path;
}

// ReadImportFileInfo sorts a file into plain database, archive or unreadable, and fills `info` on
// success. The ".ZIP" name shows the extension check ignores case.
TEST(ImportFileInfo, PlainFilesArchivesAndHostileInputs) {
    TestContext t;
    ImportFiles files(t);
    DatabaseInfo info;
    EXPECT_EQ(
        ReadImportFileInfo(files.plainDatabase(str("plain.db"), str("Plain Job")), t.ctx.tempFolder, info),
        InfoSource::PlainFile);
    EXPECT_EQ(info.typeTag, str("QMKHL"));
    EXPECT_EQ(ReadImportFileInfo(files.archive(str("backup.ZIP"), str("Zipped Job")), t.ctx.tempFolder, info),
              InfoSource::Archive);
    EXPECT_EQ(info.version, str("1.2.3"));

    // Each input from files.hostile() must be reported unreadable, whatever it contains.
    for (const auto& [what, path] : files.hostile())
        EXPECT_EQ(ReadImportFileInfo(path, t.ctx.tempFolder, info), InfoSource::Unreadable)
            << what.toStdString();
    // Nothing is left behind in the temporary folder, nor outside it.
    EXPECT_TRUE(QDir(t.ctx.tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Nothing named evil.db may appear in the test folder, so no archive entry may be extracted
    // outside the temporary folder.
    EXPECT_FALSE(QFileInfo::exists(t.path(str("evil.db"))));
}

// ReadableBackups lists only files that read as this program's databases or archives, newest
// export first. PruneBackups deletes from the old end and leaves other files alone.
TEST(ImportPrune, KeepsTheNewestBackupsAndEveryUnrelatedFile) {
    TestContext t;
    ImportFiles files(t);
    const QString folder = t.path(str("bk"));
    QDir().mkpath(folder);
    // Five backups exported on five days, one never exported, and files that are no backups.
    QStringList backups;
    for (int day = 1; day <= 5; ++day)
        backups << files.archive(str("bk/b%1.zip").arg(day), str("Job %1").arg(day),
                                 QDateTime(QDate(2026, 11, day), QTime(9, 0), Qt::UTC));
    const QString neverExported = files.plainDatabase(str("bk/never.db"), str("Never"));
    const QString unrelatedZip = files.foreignZip(str("bk/photos.zip"));
    const QString unrelatedDb = files.write(str("bk/notes.db"), QByteArray("not a database").repeated(100));
    const QString otherFile = files.write(str("bk/readme.txt"), QByteArray("hello"));

    // Six readable entries: five archives plus the plain database. The photos zip, the junk .db
    // and the text file are left out.
    const auto listed = ReadableBackups(folder, t.ctx.tempFolder);
    ASSERT_EQ(listed.size(), 6);
    // The archive exported on day 5 is the newest, so it comes first.
    EXPECT_EQ(listed.first().first, backups[4]);
    EXPECT_EQ(listed.last().first, neverExported) << "a database never exported comes last";

    // Keeping 3 of the 6 listed deletes the 3 at the tail: day 1, day 2 and the never-exported
    // database. The return value is the number deleted.
    EXPECT_EQ(PruneBackups(folder, 3, t.ctx.tempFolder), 3);
    for (const QString& kept : {backups[4], backups[3], backups[2], unrelatedZip, unrelatedDb, otherFile})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    for (const QString& gone : {backups[1], backups[0], neverExported})
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
    // A limit of 0 deletes nothing and returns 0, so 0 means no pruning, not "keep none".
    EXPECT_EQ(PruneBackups(folder, 0, t.ctx.tempFolder), 0);
}

// ---- the import flow

TEST(ImportFlow, ValidationMessagesChangeNothing) {
    // Every validation failure must leave the database open, make no backup, leave the database
    // bytes unchanged and use up every scripted answer. Each failure carries a focus naming the
    // field the user should correct.
    TestContext t;
    ImportFiles files(t);
    // "1.2.10" counts as newer while the 1.2.3 files import, so version parts compare as numbers.
    // Compared as text, "1.2.10" would sort before "1.2.3".
    const QString newer = files.plainDatabase(str("newer.db"), str("N"), {}, str("1.2.10"));
    const QString older = files.plainDatabase(str("older.db"), str("O"), {}, str("1.0.9"));
    // Same version, but the last argument gives a type tag other than the QMKHL tag seen in the
    // file-info test.
    const QString other = files.plainDatabase(str("other.db"), str("T"), {}, str("1.2.3"), str("OTHER"));
    const QString missing = t.path(str("missing.zip"));
    const QString invalid =
        str("Specified file doesn't seem to contain valid data to be imported into this version "
            "of the program:\n\n");
    struct Case {
        QString what;
        ImportRequest request;
        std::vector<PromptAnswer> answers;
        QStringList transcript;
        ImportFocus focus;
    };
    // A path of only spaces counts as no file, just like a null path in backup mode.
    std::vector<Case> cases = {
        {str("no file"),
         {ImportMode::File, str("  ")},
         {},
         {str("message(error): Specify the file to import database from...")},
         ImportFocus::File},
        {str("no backup selected"),
         {ImportMode::Backup, QString()},
         {},
         {str("message(error): Specify the file to import database from...")},
         ImportFocus::File},
        {str("missing file"),
         {ImportMode::File, missing},
         {},
         {str("message(error): The specified file to import database from cannot be accessed.\n\nError Code: "
              "2\n"
              "Windows Error Description: ") +
          SystemErrorText(2) + str("\n") + missing +
          str("\n\nUse the \"Browse\" button on the right to select an existing and accessible location.")},
         ImportFocus::File},
        {str("another program's type"),
         {ImportMode::File, other},
         {},
         {str("message(error): ") + invalid + other},
         ImportFocus::File},
        {str("older than 1.1"),
         {ImportMode::File, older},
         {},
         {str("message(error): Specified database file version is not supported: 1.0.9")},
         ImportFocus::None},
        {str("newer, no download"),
         {ImportMode::File, newer},
         {PromptAnswer::No},
         {str("question(error): Specified database file was created by a newer version of this program. The "
              "minimum required version of the \"Quillmark - Time Sheet\" to import this file is "
              "1.2.10.\n\nDo you "
              "want to download it now?")},
         ImportFocus::None},
    };
    // Each hostile input gets the generic invalid-data message, with its own path appended.
    for (const auto& [what, path] : files.hostile())
        cases.push_back({what,
                         {ImportMode::File, path},
                         {},
                         {str("message(error): ") + invalid + path},
                         ImportFocus::File});

    for (Case& c : cases) {
        // A fresh rig per case, so one case's database or backups cannot affect the next.
        ImportRig rig(t);
        c.request.backupFolder = rig.backupFolder;
        t.prompter.calls.clear();
        t.prompter.answers.assign(c.answers.begin(), c.answers.end());
        // Byte snapshot taken before the run; comparing it afterwards proves the import wrote
        // nothing.
        const QByteArray before = rig.databaseBytes();
        const ImportOutcome out = RunImport(t.ctx, rig.services, c.request);
        EXPECT_EQ(out.result, ImportResult::Failed) << c.what.toStdString();
        EXPECT_EQ(out.focus, c.focus) << c.what.toStdString();
        EXPECT_EQ(Transcript(t.prompter), c.transcript) << c.what.toStdString();
        EXPECT_TRUE(rig.db.IsOpen()) << c.what.toStdString();
        EXPECT_TRUE(rig.backups.isEmpty()) << c.what.toStdString();
        EXPECT_EQ(rig.databaseBytes(), before) << c.what.toStdString();
        EXPECT_TRUE(t.prompter.drained()) << c.what.toStdString();
    }
}

// A Yes to the download question opens DownloadPageAddress exactly once, whether or not the page
// opens. Only when opening fails does a second message follow, giving the address for a manual
// download. In both cases the import itself fails.
TEST(ImportFlow, NewerVersionOffersTheDownloadPage) {
    TestContext t;
    ImportFiles files(t);
    const QString newer = files.archive(str("newer.zip"), str("N"), {}, str("2.0"));
    for (bool opens : {true, false}) {
        ImportRig rig(t);
        rig.pageOpens = opens;
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        const ImportOutcome out =
            RunImport(t.ctx, rig.services, {ImportMode::File, newer, true, rig.backupFolder});
        EXPECT_EQ(out.result, ImportResult::Failed);
        EXPECT_EQ(rig.pagesOpened, QStringList{DownloadPageAddress()});
        QStringList want = {
            str("question(error): Specified database file was created by a newer version of this "
                "program. The minimum required version of the \"Quillmark - Time Sheet\" to import "
                "this file is 2.0.\n\nDo you want to download it now?")};
        if (!opens)
            want << str("message(error): ERROR: Failed to open the web browser to let you download an "
                        "update.\n\nError Code: 2\nWindows Error Description: ") +
                        SystemErrorText(2) + str("\n\nYou can download an update manually by going to:\n") +
                        DownloadPageAddress();
        EXPECT_EQ(Transcript(t.prompter), want);
    }
}

// The backup folder is checked before the confirmation. Each case makes exactly one prompt call,
// and No and Cancel both end in Failed with no focus and with nothing written.
TEST(ImportFlow, BackupFolderProblemsAndDeclinedConfirmation) {
    TestContext t;
    ImportFiles files(t);
    const QString source = files.plainDatabase(str("source.db"), str("Source"));
    const QString notFolder = files.write(str("file-not-folder"), "x");
    struct Case {
        const char* what;
        QString folder;
        std::vector<PromptAnswer> answers;
        QString firstCall;
        ImportFocus focus;
    } cases[] = {
        {"empty folder",
         str(" "),
         {},
         str("message(error): Specify the folder to back up the current database..."),
         ImportFocus::BackupFolder},
        {"folder is a file",
         notFolder,
         {},
         str("message(error): The specified folder to back up database cannot be accessed.\n\nError Code: "
             "20\n"
             "Windows Error Description: ") +
             SystemErrorText(20) + str("\n") + notFolder +
             str("\n\nUse the \"Browse\" button on the right to select an existing and accessible location."),
         ImportFocus::BackupFolder},
        {"declined", QString(), {PromptAnswer::No}, QString(), ImportFocus::None},
        {"cancelled", QString(), {PromptAnswer::Cancel}, QString(), ImportFocus::None},
    };
    for (const Case& c : cases) {
        ImportRig rig(t);
        t.prompter.calls.clear();
        t.prompter.answers.assign(c.answers.begin(), c.answers.end());
        const QByteArray before = rig.databaseBytes();
        // A null folder in the table means "use the rig's real folder". This differs from str("
        // "), which is empty after trimming but not null.
        const QString folder = c.folder.isNull() ? rig.backupFolder : c.folder;
        const ImportOutcome out = RunImport(t.ctx, rig.services, {ImportMode::File, source, true, folder});
        EXPECT_EQ(out.result, ImportResult::Failed) << c.what;
        EXPECT_EQ(out.focus, c.focus) << c.what;
        ASSERT_EQ(t.prompter.calls.size(), 1u) << c.what;
        // For declined and cancelled cases only the call count is checked, since the table gives
        // no text for them.
        if (!c.firstCall.isEmpty()) {
            EXPECT_EQ(Transcript(t.prompter).first(), c.firstCall) << c.what;
        }
        EXPECT_TRUE(rig.backups.isEmpty()) << c.what;
        EXPECT_EQ(rig.databaseBytes(), before) << c.what;
        EXPECT_TRUE(rig.db.IsOpen()) << c.what;
    }
}

// Full successful path: confirm, back up the current database under the day's name, replace it
// with the archive's content, prune to the limit, and store the choices.
TEST(ImportFlow, ImportsAFileAfterBackingUpAndPrunes) {
    TestContext t;
    ImportFiles files(t);
    const QString source = files.archive(str("incoming.zip"), str("Imported Job"),
                                         QDateTime(QDate(2026, 12, 1), QTime(15, 45), Qt::UTC));
    ImportRig rig(t);
    rig.addJob(str("Old Job"));
    // Three older backups of the day's name are already there; one more would
    // make four, and only three are kept.
    for (int day = 1; day <= 3; ++day)
        files.archive(QDir(t.path(QString())).relativeFilePath(rig.backupFolder) + str("/old%1.zip").arg(day),
                      str("Old %1").arg(day), QDateTime(QDate(2026, 10, day), QTime(9, 0), Qt::UTC));
    t.prompter.answers = {PromptAnswer::Yes};
    const ImportOutcome out =
        RunImport(t.ctx, rig.services, {ImportMode::File, source, true, rig.backupFolder, 3});
    ASSERT_EQ(out.result, ImportResult::Done) << Transcript(t.prompter).join(u'|').toStdString();

    const QString backup = rig.backupFolder + str("/Quillmark_Hourlog_Dec_12_2026.zip");
    // The confirmation shows the archive's creation time formatted in the user's locale, next to
    // its version.
    const QString created = RecordTimeText(
        DateTime::fromQDateTime(QDateTime(QDate(2026, 12, 1), QTime(15, 45))), t.ctx.userLocale);
    EXPECT_EQ(Transcript(t.prompter),
              QStringList{str("question(information): You're about to import the following database:\n\n"
                              "incoming.zip\nCreated: ") +
                          created +
                          str("\nVersion: 1.2.3\n\nYour current database will be backed up in the following "
                              "location and can be later imported back:\n\n") +
                          backup + str("\n\nDo you want to continue?")});
    EXPECT_EQ(rig.backups, QStringList{backup});
    EXPECT_TRUE(rig.db.IsOpen());
    EXPECT_EQ(rig.jobNames(), QStringList{str("Imported Job")});
    // The safety copy of the old database is removed once the import succeeds; the failure test
    // below shows it is kept otherwise.
    EXPECT_FALSE(QFileInfo::exists(SafetyCopyPath(t.ctx)));
    // The backup holds the old database; of the four backups the oldest went.
    DatabaseInfo info;
    ASSERT_EQ(ReadImportFileInfo(backup, t.ctx.tempFolder, info), InfoSource::Archive);
    EXPECT_EQ(ImportFiles::jobNamesIn(t, backup), QStringList{str("Old Job")});
    EXPECT_EQ(QDir(rig.backupFolder).entryList(QDir::Files, QDir::Name),
              (QStringList{str("Quillmark_Hourlog_Dec_12_2026.zip"), str("old2.zip"), str("old3.zip")}));
    // The choices are remembered.
    auto s = t.ctx.openSettings();
    // The file mode is stored as selection 0, and the count and folder used are stored for next
    // time.
    EXPECT_EQ(s->value(str("ImpMainSel")).toInt(), 0);
    EXPECT_EQ(s->value(str("ImpMaxNumBkps")).toInt(), 3);
    EXPECT_EQ(s->value(str("ImpBkpFldrPath")).toString(), rig.backupFolder);
}

// Blank mode backs up the current database and leaves an empty one. The cases after that pass
// false as the third request field and make the database unusable, as at start-up; they then
// expect a warning-icon question, no backup and no stored backup settings.
TEST(ImportFlow, BlankDatabaseAndTheStartUpCaseWithoutBackup) {
    TestContext t;
    ImportFiles files(t);
    {
        ImportRig rig(t);
        rig.addJob(str("Old Job"));
        t.prompter.answers = {PromptAnswer::Yes};
        const ImportOutcome out =
            RunImport(t.ctx, rig.services, {ImportMode::Blank, {}, true, rig.backupFolder});
        ASSERT_EQ(out.result, ImportResult::Done);
        const QString backup = rig.backupFolder + str("/Quillmark_Hourlog_Dec_12_2026.zip");
        EXPECT_EQ(
            Transcript(t.prompter),
            QStringList{str("question(information): You're about to import an empty database.\n\nYour "
                            "current database will be backed up in the following location and can be later "
                            "imported back:\n\n") +
                        backup + str("\n\nDo you want to continue?")});
        EXPECT_TRUE(rig.db.IsOpen());
        EXPECT_TRUE(rig.jobNames().isEmpty());
        EXPECT_EQ(ImportFiles::jobNamesIn(t, backup), QStringList{str("Old Job")});
    }
    // Start-up could not use the database: no backup, the warning questions.
    const QString source = files.plainDatabase(str("source.db"), str("Rescued"));
    struct Case {
        ImportMode mode;
        QString question;
        const char* job;
    } cases[] = {
        {ImportMode::Blank,
         str("question(warning): You're about to import an empty database.\n\nWARNING: Your current database "
             "will "
             "NOT BE backed up due to error!\n\nDo you want to continue?"),
         nullptr},
        {ImportMode::File,
         str("question(warning): You're about to import the following database:\n\nsource.db\nCreated: ") +
             RecordTimeText(DateTime::fromQDateTime(t.clock.now().toUTC()), t.ctx.userLocale) +
             str("\nVersion: 1.2.3\n\nWARNING: Your current database will NOT BE backed up due to "
                 "error!\n\nDo you "
                 "want to continue?"),
         "Rescued"},
    };
    for (const Case& c : cases) {
        ImportRig rig(t);
        rig.makeUnusable();
        // The backup keys are removed first, so the check after the run proves a run without a
        // backup writes neither key.
        auto settings = t.ctx.openSettings();
        settings->remove(str("ImpBkpFldrPath"));
        settings->remove(str("ImpMaxNumBkps"));
        settings->sync();
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        const ImportOutcome out = RunImport(t.ctx, rig.services, {c.mode, source, false, QString(), 5});
        ASSERT_EQ(out.result, ImportResult::Done) << Transcript(t.prompter).join(u'|').toStdString();
        EXPECT_EQ(Transcript(t.prompter), QStringList{c.question});
        EXPECT_TRUE(rig.backups.isEmpty());
        EXPECT_EQ(rig.jobNames(), c.job ? QStringList{str(c.job)} : QStringList{});
        settings->sync();
        EXPECT_FALSE(settings->contains(str("ImpBkpFldrPath")));
        EXPECT_FALSE(settings->contains(str("ImpMaxNumBkps")));
    }
}

// Failure paths after the confirmation, each with a fresh rig, and each checking which database
// survives.
TEST(ImportFlow, FailuresOnTheWay) {
    TestContext t;
    ImportFiles files(t);
    const QString source = files.plainDatabase(str("source.db"), str("New"));
    {
        // The backup fails: nothing is replaced.
        ImportRig rig(t);
        rig.addJob(str("Old"));
        // A backup result of 1 means the backup failed; the import stops before anything is
        // replaced, and the old job is still there.
        rig.backUpResult = 1;
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        EXPECT_EQ(RunImport(t.ctx, rig.services, {ImportMode::File, source, true, rig.backupFolder}).result,
                  ImportResult::Failed);
        EXPECT_EQ(
            Transcript(t.prompter).last(),
            str("message(error): ERROR: Failed to back up the existing database file.\nCannot continue with "
                "the import...\n\nTry changing the backup folder location."));
        EXPECT_EQ(rig.jobNames(), QStringList{str("Old")});
    }
    {
        // The backup could not reopen the database: fatal, and the choices are not stored.
        ImportRig rig(t);
        // A backup result of 2 means the database could not be reopened after the backup. That is
        // Fatal, and no further prompt is made.
        rig.backUpResult = 2;
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        EXPECT_EQ(RunImport(t.ctx, rig.services, {ImportMode::Blank, {}, true, rig.backupFolder, 7}).result,
                  ImportResult::Fatal);
        EXPECT_EQ(t.prompter.calls.size(), 1u);
        // The count 7 from the request was not stored, so the choices are saved only after a good
        // backup.
        EXPECT_NE(t.ctx.openSettings()->value(str("ImpMaxNumBkps")).toInt(), 7);
    }
    {
        // The new file opens but cannot be used: the old one comes back.
        ImportRig rig(t);
        rig.addJob(str("Old"));
        // One failed reopen after the replacement: the old file is restored from the safety copy,
        // and the copy is kept.
        rig.failReopensAfterReplacement = 1;
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        EXPECT_EQ(RunImport(t.ctx, rig.services, {ImportMode::File, source, true, rig.backupFolder}).result,
                  ImportResult::Failed);
        EXPECT_EQ(Transcript(t.prompter).last(),
                  str("message(error): ERROR: Failed to import the selected database file:\n\n") + source +
                      str("\n\nContact developers at ") + kSupport);
        EXPECT_EQ(rig.jobNames(), QStringList{str("Old")});
        EXPECT_TRUE(QFileInfo::exists(SafetyCopyPath(t.ctx))) << "the safety copy stays after a failure";
    }
    {
        // Neither the new nor the old file can be opened again: fatal.
        ImportRig rig(t);
        // Two failed reopens: neither the new nor the restored file opens, which is Fatal.
        rig.failReopensAfterReplacement = 2;
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        EXPECT_EQ(RunImport(t.ctx, rig.services, {ImportMode::File, source, true, rig.backupFolder}).result,
                  ImportResult::Fatal);
    }
    {
        // The empty database cannot be written (the disk is full for this process).
        ImportRig rig(t);
        rig.addJob(str("Old"));
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        ImportResult r;
        {
            // The limit is scoped so that it is lifted before the assertions and before the rig's
            // teardown writes anything. Writing the empty database fails, and the old file comes
            // back.
            FileSizeLimit limit(4096);
            r = RunImport(t.ctx, rig.services, {ImportMode::Blank, {}, false, QString()}).result;
        }
        EXPECT_EQ(r, ImportResult::Failed);
        const QStringList tr = Transcript(t.prompter);
        ASSERT_EQ(tr.size(), 3);
        // After the question come two errors: the failed removal with its system text, then the
        // general import failure.
        EXPECT_EQ(tr[1],
                  str("message(error): ERROR: Failed to remove the current database file.\n\nError Code: "
                      "5\nWindows Error Description: ") +
                      SystemErrorText(5));
        EXPECT_EQ(tr[2],
                  str("message(error): ERROR: Failed to import an empty database.\nContact developers at ") +
                      kSupport);
        EXPECT_EQ(rig.jobNames(), QStringList{str("Old")});
        // Hidden files are counted too; only the database file itself may remain, with no
        // temporary file or safety copy left behind.
        EXPECT_EQ(QDir(t.ctx.appDataFolder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no debris";
    }
}

// ---- a crash at any point leaves the old database or the new one

namespace {
// Environment variables the parent sets for the child test: the shared root folder, the step
// number to die at, and the import mode.
const char* kKillDir = "QM_IMPORT_KILL_DIR";
const char* kKillAt = "QM_IMPORT_KILL_AT";
const char* kKillMode = "QM_IMPORT_KILL_MODE";

// Lays out the same folder tree and context under a root path, so the parent and the child process
// both see the same paths. The fixed clock gives both sides the same backup name.
struct KillFolder {
    QString root;
    AppContext ctx;
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    // Creates the subfolders if missing; mkpath also succeeds when they already exist, as in the
    // child and in the parent's second construction.
    explicit KillFolder(const QString& r, Prompter* prompter) : root(r) {
        for (const char* sub : {"appdata", "documents", "temp", "backups"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        ctx.userLocale = QLocale(QLocale::English, QLocale::UnitedStates);
        ctx.clock = &clock;
        ctx.prompter = prompter;
        ctx.appDataFolder = root + str("/appdata");
        ctx.documentsFolder = root + str("/documents");
        ctx.tempFolder = root + str("/temp");
        ctx.settingsFile = root + str("/settings.ini");
    }
    QString databasePath() const { return DatabaseFilePath(ctx.appDataFolder); }
    QString backupFolder() const { return root + str("/backups"); }
};

// Fills a database with `rows` employees of long names, so that copying it
// takes several blocks.
void fillEmployees(const QString& path, const QString& prefix, int rows) {
    Database db;
    ASSERT_TRUE(db.Open(path, false));
    // A recursive CTE counts x from 1 to `rows`, giving names like "old1", "old2" and so on, all
    // in a single statement.
    ASSERT_TRUE(
        db.Execute(str("INSERT INTO `t1` (`f1`, `f2`) WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 "
                       "FROM c WHERE x < %1) SELECT '%2' || x, hex(randomblob(400)) FROM c")
                       .arg(rows)
                       .arg(prefix)));
    EXPECT_TRUE(db.Close(nullptr));
}

// "Old" or "New" with the number of employees, or what went wrong.
QString describeDatabase(const QString& path) {
    Database db;
    if (!QFileInfo::exists(path))
        return str("<missing>");
    if (!db.Open(path, false))
        return str("<cannot open>");
    QString check;
    // If the integrity check returns no row, `check` stays empty and the result reads "<damaged:
    // >".
    if (db.Query(str("PRAGMA integrity_check")) != Database::Row || !db.ColumnText(0, check) ||
        check != u"ok")
        return str("<damaged: %1>").arg(check);
    // Each statement is finalized before the next query, so only one is open at a time and Close
    // can succeed.
    EXPECT_TRUE(db.Finalize(nullptr));
    QString job;
    int count = 0;
    if (db.Query(str("SELECT count(*) FROM `t2`")) == Database::Row) {
        EXPECT_TRUE(db.ColumnInt(0, count));
    }
    EXPECT_TRUE(db.Finalize(nullptr));
    // `count` is reused for the `t1` count below, so the `t2` count is kept here first.
    const int jobs = count;
    if (db.Query(str("SELECT `f1` FROM `t2`")) == Database::Row) {
        EXPECT_TRUE(db.ColumnText(0, job));
    }
    EXPECT_TRUE(db.Finalize(nullptr));
    if (db.Query(str("SELECT count(*) FROM `t1`")) == Database::Row) {
        EXPECT_TRUE(db.ColumnInt(0, count));
    }
    EXPECT_TRUE(db.Finalize(nullptr));
    EXPECT_TRUE(db.Close(nullptr));
    return jobs == 0 ? str("blank") : str("%1 %2").arg(job).arg(count);
}
} // namespace

// Run by ImportKill.CrashLeavesTheOldOrTheNewDatabase as a child process.
TEST(ImportKill, Child) {
    const QString root = qEnvironmentVariable(kKillDir);
    if (root.isEmpty())
        GTEST_SKIP() << "started by ImportKill.CrashLeavesTheOldOrTheNewDatabase";
    FakePrompter prompter;
    prompter.answers = {PromptAnswer::Yes};
    KillFolder f(root, &prompter);
    Database db(f.ctx.userLocale);
    // The parent built the databases in its own process; the child opens them the way the program
    // does at start-up.
    ASSERT_TRUE(OpenDatabaseChecked(db, f.ctx, f.databasePath(), true, false));
    const int killAt = qEnvironmentVariableIntValue(kKillAt);
    ImportServices services;
    services.db = &db;
    services.databasePath = f.databasePath();
    services.reopen = [&](bool allow) {
        return OpenDatabaseChecked(db, f.ctx, f.databasePath(), allow, false);
    };
    // The backup goes through the real export, which reopens the database afterwards, so a kill
    // can land in the middle of it.
    services.backUp = [&](const QString& path) {
        DatabaseExportEnv env;
        env.reopen = [&] { return OpenDatabaseChecked(db, f.ctx, f.databasePath(), false, false); };
        return ExportDatabaseToFile(db, f.ctx, env, path, false);
    };
    // SIGKILL cannot be caught or handled, so no destructor or cleanup runs. This mimics a sudden
    // crash at exactly that step.
    services.onStep = [&](ImportStep s) {
        if (static_cast<int>(s) == killAt)
            ::kill(::getpid(), SIGKILL);
    };
    const bool blank = qEnvironmentVariable(kKillMode) == u"blank";
    const ImportRequest request{blank ? ImportMode::Blank : ImportMode::File, root + str("/incoming.zip"),
                                true, f.backupFolder()};
    // Only reached when no step matched the kill number; in that case the import must complete.
    EXPECT_EQ(RunImport(f.ctx, services, request).result, ImportResult::Done);
}

// Killing at any step before Replaced must leave the old database ("Old 2500"). Killing at
// Replaced or after must leave the new one, or the blank one in blank mode.
TEST(ImportKill, CrashLeavesTheOldOrTheNewDatabase) {
    struct Case {
        const char* mode;
        ImportStep at;
        const char* want; // empty: either
    } cases[] = {
        {"file", ImportStep::BackedUp, "Old 2500"},  {"file", ImportStep::SafetyCopied, "Old 2500"},
        {"file", ImportStep::Copying, "Old 2500"},   {"file", ImportStep::Replaced, "New 3000"},
        {"blank", ImportStep::BackedUp, "Old 2500"}, {"blank", ImportStep::Replaced, "blank"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString what = str("%1 killed at step %2").arg(str(c.mode)).arg(static_cast<int>(c.at));
        {
            FakePrompter prompter;
            KillFolder f(dir.path(), &prompter);
            Database db;
            QString error;
            ASSERT_TRUE(OpenDatabase(db, f.databasePath(), CurrentDatabaseInfo(), 0, f.clock, &error));
            ASSERT_TRUE(db.Execute(str("INSERT INTO `t2` (`f1`) VALUES ('Old')")));
            EXPECT_TRUE(db.Close(nullptr));
            fillEmployees(f.databasePath(), str("old"), 2500);
            const QString incoming = dir.filePath(str("work/Quillmark_Hourlog_Dec_01_2026.db"));
            QDir().mkpath(dir.filePath(str("work")));
            ASSERT_TRUE(OpenDatabase(db, incoming, CurrentDatabaseInfo(), 0, f.clock, &error));
            ASSERT_TRUE(db.Execute(str("INSERT INTO `t2` (`f1`) VALUES ('New')")));
            EXPECT_TRUE(db.Close(nullptr));
            fillEmployees(incoming, str("new"), 3000);
            // 2 << 20 is 2 MiB (2097152 bytes); the 3000-row file is above that, so copying it
            // takes several blocks and the Copying step can be hit partway.
            ASSERT_GT(QFileInfo(incoming).size(), 2 << 20) << "several copy blocks";
            ASSERT_TRUE(ZipOneFile(dir.filePath(str("incoming.zip")), incoming));
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillDir), dir.path());
        env.insert(QString::fromLatin1(kKillAt), QString::number(static_cast<int>(c.at)));
        env.insert(QString::fromLatin1(kKillMode), QString::fromLatin1(c.mode));
        child.setProcessEnvironment(env);
        // Runs this same binary with only the child test selected; the environment tells it where
        // to work and when to die.
        child.start(QCoreApplication::applicationFilePath(), {str("--gtest_filter=ImportKill.Child")});
        // Waits up to 120 seconds; a child that reaches the end instead of dying shows up as a
        // normal exit below, along with its output.
        ASSERT_TRUE(child.waitForFinished(120000)) << what.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit)
            << what.toStdString() << ": the child was not stopped\n"
            << child.readAllStandardOutput().toStdString();

        FakePrompter prompter;
        KillFolder f(dir.path(), &prompter);
        EXPECT_EQ(describeDatabase(f.databasePath()), str(c.want)) << what.toStdString();
        // A backup that exists is a whole one, of the old database.
        const QStringList backups = QDir(f.backupFolder()).entryList(QDir::Files);
        // If the kill landed at BackedUp, the backup may be absent, so an empty folder is accepted
        // there. Any backup that does exist must be the single day's file, holding the old job.
        if (c.at != ImportStep::BackedUp || !backups.isEmpty()) {
            ASSERT_EQ(backups, QStringList{str("Quillmark_Hourlog_Dec_12_2026.zip")}) << what.toStdString();
            TestContext t;
            EXPECT_EQ(ImportFiles::jobNamesIn(t, f.backupFolder() + u'/' + backups.first()),
                      QStringList{str("Old")})
                << what.toStdString();
        }
        // And the program starts on it.
        Database db;
        // The surviving database must also pass the checked open used at start-up.
        EXPECT_TRUE(OpenDatabaseChecked(db, f.ctx, f.databasePath(), true, false)) << what.toStdString();
        EXPECT_TRUE(db.Close(nullptr));
    }
}
