/*
 * Tests the start-up path: choosing the database folder and file, creating or opening the database
 * through PrepareStartUp, refusing files of another type or version, and writing program
 * information to the settings. A TestContext supplies the locale, region code, clock and folders,
 * plus a FakePrompter that records every message. Each test therefore checks both the outcome and
 * what the user would have been told. Refused files are hashed with SHA-256 before and after, to
 * show that start-up leaves them byte for byte unchanged.
 */
#include "app/StartUp.h"
#include "base/AppInfo.h"
#include "base/StringTable.h"
#include "store/DatabaseFile.h"
#include "store/HolidayStore.h"
#include "store/Versions.h"
#include "support/TestContext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Returns an empty array when the file cannot be read.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An ASSERT in a void helper ends only this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Rewrites the information record of a database file.
void setInfo(TestContext& t, const QString& path, const QString& typeTag, const QString& version) {
    // Opening with the current information creates the file. The record is then overwritten with
    // the given tag and version, so the next start sees a database of that type and version.
    Database db(t.ctx.userLocale);
    QString error;
    ASSERT_TRUE(OpenDatabase(db, path, CurrentDatabaseInfo(), 1, t.clock, &error)) << error.toStdString();
    DatabaseInfo info = CurrentDatabaseInfo();
    info.typeTag = typeTag;
    info.version = version;
    ASSERT_TRUE(WriteDatabaseInfo(db, info, t.clock, &error)) << error.toStdString();
    EXPECT_TRUE(db.Close(nullptr));
}
} // namespace

TEST(StartUp, DatabaseFolderRule) {
    TestContext t;
    const QString sheets = t.path(QStringLiteral("sheets"));
    QDir().mkpath(sheets);
    // Surrounding whitespace and a trailing slash are removed. A folder that does not exist, or an
    // empty setting, falls back to the application data folder.
    EXPECT_EQ(DatabaseFolder(t.ctx, QStringLiteral("  ") + sheets + QStringLiteral("/\t")), sheets);
    EXPECT_EQ(DatabaseFolder(t.ctx, t.path(QStringLiteral("gone"))), t.ctx.appDataFolder);
    EXPECT_EQ(DatabaseFolder(t.ctx, QString()), t.ctx.appDataFolder);
    EXPECT_EQ(DatabaseFilePath(sheets), sheets + QStringLiteral("/QMK_time_sheet_db.qmkhldb"));
}

TEST(StartUp, FreshStartCreatesTheDatabaseAndReadsPersistentValues) {
    TestContext t;
    StartUpState state(t.ctx.userLocale);
    // On failure, the prompter's messages are joined with '|' to show why.
    ASSERT_TRUE(PrepareStartUp(t.ctx, state)) << t.prompter.messages().join(u'|').toStdString();
    EXPECT_TRUE(t.prompter.calls.empty());
    EXPECT_EQ(state.databasePath, DatabaseFilePath(t.ctx.appDataFolder));
    EXPECT_TRUE(QFile::exists(state.databasePath));
    EXPECT_EQ(state.defaultJobId, 0);
    // In LIKE, '_' matches exactly one character, so this counts tables named 't' plus one
    // character; a new database has seven of them.
    ASSERT_EQ(state.db.Query(
                  QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE 't_'"),
                  nullptr),
              1);
    int tables = 0;
    EXPECT_TRUE(state.db.ColumnInt(0, tables));
    EXPECT_EQ(tables, 7);
    EXPECT_TRUE(state.db.Finalize(nullptr));
    // The month query's index is built in the background once the window is up.
    state.monthIndex.start(state.databasePath);
    state.monthIndex.wait();
    EXPECT_EQ(state.monthIndex.state(), MonthIndexBuild::State::Built);
    // The index built from the file path is then visible through the start-up connection.
    ASSERT_EQ(state.db.Query(
                  QStringLiteral("SELECT name FROM sqlite_master WHERE type='index' AND name='it3month'")),
              1);
    EXPECT_TRUE(state.db.Finalize(nullptr));
    // Finishing start-up on a fresh database raises no prompt.
    FinishStartUp(t.ctx, state);
    EXPECT_TRUE(t.prompter.calls.empty());
}

// The built-in holidays of a new database follow the user's region: only a
// United States user gets the United States list, not a Canadian one.
TEST(StartUp, NewDatabaseHolidaysFollowTheRegion) {
    struct Case {
        QLocale locale;
        int code;
        qsizetype holidays;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 1, 6},
        {QLocale(QLocale::English, QLocale::Canada), 2, 0},
        {QLocale(QLocale::French, QLocale::Canada), 2, 0},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 44, 0},
        {QLocale(QLocale::German, QLocale::Germany), 49, 0},
    };
    for (const Case& c : cases) {
        const std::string name = c.locale.name().toStdString();
        // The region code depends on the territory alone, so English and French Canada share 2;
        // only code 1 gets the six built-in holidays.
        const int code = regionCountryCode(c.locale.territory());
        EXPECT_EQ(code, c.code) << name;
        TestContext t(c.locale, code);
        StartUpState state(t.ctx.userLocale);
        ASSERT_TRUE(PrepareStartUp(t.ctx, state)) << name;
        QList<_HOLIDAY_DEF> defs;
        ASSERT_TRUE(LoadHolidayDefs(state.db, defs, nullptr)) << name;
        EXPECT_EQ(defs.size(), c.holidays) << name;
    }
}

TEST(StartUp, UnusableDatabasesAreRefusedAndLeftUntouched) {
    struct Case {
        const char* what;
        QString typeTag; // empty: the file bytes below are used instead of a real database
        QString version;
        QByteArray bytes;
        QString wantMessageStart;
    };
    const QString support = QString::fromLatin1(AppInfo::kSupportAddress);
    const Case cases[] = {
        {"not a database",
         {},
         {},
         QByteArray("This is a letter, not a database.\n").repeated(200),
         QStringLiteral(
             "ERROR: Failed to retrieve the database information:\n\nprepare: (26) file is not a database")},
        {"another type",
         QStringLiteral("OTHER"),
         QStringLiteral("1.2.3"),
         {},
         QStringLiteral("ERROR: Incorrect database file was used with this program. Contact support at ") +
             support},
        {"newer version",
         QStringLiteral("QMKHL"),
         QStringLiteral("1.3"),
         {},
         QStringLiteral(
             "ERROR: The loaded version of the database is 1.3. This copy of the program works only with "
             "version 1.2.3, or earlier...")},
        {"unknown older version",
         QStringLiteral("QMKHL"),
         QStringLiteral("1.2.3.0"),
         {},
         QStringLiteral(
             "ERROR: Failed to convert the current database from v.1.2.3.0 to v.1.2.3 to be used in this "
             "program.\n\nContact developers at ") +
             support},
    };
    // Cases without a type tag write raw bytes where the database belongs; the rest build a real
    // database and rewrite its information record.
    for (const Case& c : cases) {
        TestContext t;
        const QString path = DatabaseFilePath(t.ctx.appDataFolder);
        if (c.typeTag.isEmpty())
            writeFile(path, c.bytes);
        else
            setInfo(t, path, c.typeTag, c.version);
        // Hashed before start-up, so the final check proves the refused file was neither modified
        // nor replaced.
        const QByteArray before = fileHash(path);
        StartUpState state(t.ctx.userLocale);
        EXPECT_FALSE(PrepareStartUp(t.ctx, state)) << c.what;
        // There must be exactly one message, with the error icon, and the database must be left
        // closed.
        ASSERT_EQ(t.prompter.count(FakePrompter::Kind::Message), 1) << c.what;
        EXPECT_TRUE(t.prompter.calls.back().icon == PromptIcon::Error) << c.what;
        EXPECT_TRUE(t.prompter.messages().first().startsWith(c.wantMessageStart))
            << c.what << ": " << t.prompter.messages().first().toStdString();
        EXPECT_FALSE(state.db.IsOpen()) << c.what;
        EXPECT_EQ(fileHash(path), before) << c.what;
    }
}

TEST(StartUp, TypeTagAndVersionCompareWithoutCase) {
    TestContext t;
    const QString path = DatabaseFilePath(t.ctx.appDataFolder);
    // A lower-case tag with the current version is accepted without any prompt.
    setInfo(t, path, QStringLiteral("qmkhl"), QStringLiteral("1.2.3"));
    StartUpState state(t.ctx.userLocale);
    EXPECT_TRUE(PrepareStartUp(t.ctx, state));
    EXPECT_TRUE(t.prompter.calls.empty());
}

TEST(StartUp, ProgramInfoIsWrittenAtEveryStart) {
    TestContext t;
    // Stores the current version as "ver" and the given program path as "path".
    WriteProgramInfo(t.ctx, QStringLiteral("/opt/quillmark/quillmark-timesheet"));
    auto s = t.ctx.openSettings();
    EXPECT_EQ(s->value(QStringLiteral("ver")).toString(), QStringLiteral("1.2.3"));
    EXPECT_EQ(s->value(QStringLiteral("path")).toString(),
              QStringLiteral("/opt/quillmark/quillmark-timesheet"));
}

TEST(Versions, CompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    } cases[] = {
        {"1.2.3", "1.2.3", 0}, {"1.2", "1.2.0", 0},     {"1.2.10", "1.2.9", 1}, {"1.1", "1.2.3", -1},
        {"2", "1.9.9", 1},     {" 1 , 2 ", "1.2", 0},   {"1..2", "1.2", 0},     {"", "0", 0},
        {"1.10", "1.2.3", 1},  {"1.2.3.0", "1.2.3", 0},
    };
    // Missing parts count as zero, spaces are ignored, empty parts are skipped, and each part
    // compares as a number. So 1.10 is above 1.2.3, and the empty string equals 0.
    for (const Case& c : cases)
        EXPECT_EQ(CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.want)
            << c.a << " vs " << c.b;
}

TEST(StartUp, DatabaseFolderThatCannotBeWrittenEndsWithTheOpenMessage) {
    TestContext t;
    // A file where the folder should be: nothing can be created below it, even for root.
    writeFile(t.path(QStringLiteral("not-a-folder")), "x");
    // The data folder lies below a plain file, so creating it fails.
    t.ctx.appDataFolder = t.path(QStringLiteral("not-a-folder/data"));
    StartUpState state(t.ctx.userLocale);
    EXPECT_FALSE(PrepareStartUp(t.ctx, state));
    // There must be a single message that starts with the open failure and its SQLite code, and no
    // database file may be left behind.
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(QStringLiteral(
        "ERROR: Failed to initialize or load the database file:\n\nFailed to open database: (")))
        << t.prompter.messages()[0].toStdString();
    EXPECT_FALSE(QFile::exists(DatabaseFilePath(t.ctx.appDataFolder)));
}
