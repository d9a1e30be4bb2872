/*
 * Tests the holiday contribution flow. ContributeHolidays asks the user first, writes the list as
 * a .holi file in the temp folder, zips it and runs xdg-email with a subject, a body, the archive
 * and the support address. A Contribution bundles the test context, whose prompter gives scripted
 * answers and file choices and records every prompt, with a StandIns set that records how
 * xdg-email was run. When the mail step fails, the user is offered to keep the archive elsewhere.
 * Every path is checked to leave the temp folder empty or to report its save error.
 */
#include "exchange/HolidayContribute.h"
#include "base/AppInfo.h"
#include "exchange/Zip.h"
#include "hours/HolidayFile.h"
#include "support/PromptTranscript.h"
#include "support/StandIns.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// The mail's recipient, also named in the message shown after the archive is kept.
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);
// The exact confirmation text that the first question must show.
const QString kAsk = QStringLiteral(
    "This option allows you to contribute your current list of holidays for the developers of this software. "
    "By doing "
    "so you will help us make this software better for other users from your country. Thank you!\n\nDo you "
    "want to "
    "continue?\n\n(If you click 'Yes' this program will archive your current holidays and attempt to email "
    "them in an "
    "attachment. You will be able to view this email before it is actually sent out. None of your personal "
    "information will be included in this email!)");

// DefaultUsHolidays fills the list with the default definitions.
QList<_HOLIDAY_DEF> someHolidays() {
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    return defs;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test builds its own Contribution, so the temp folder and the recorded runs start fresh.
struct Contribution {
    TestContext t;
    StandIns s;
    QString holi, archive;
    Contribution() {
        s.add(QStringLiteral("xdg-email"));
        // These are the names that ContributeHolidays is expected to give the list file and its
        // archive in the temp folder.
        holi = t.ctx.tempFolder + QStringLiteral("/Holidays_Saved_Dec_12_2026.holi");
        archive = t.ctx.tempFolder + QStringLiteral("/Holidays_Saved_Dec_12_2026.zip");
    }
};
} // namespace

TEST(ContributeHolidays, TheZippedListGoesToTheMailProgram) {
    Contribution c;
    c.t.prompter.answers = {PromptAnswer::Yes};
    const QList<_HOLIDAY_DEF> defs = someHolidays();
    // The confirmation must offer Yes, No and Cancel, with No as the default.
    ASSERT_TRUE(ContributeHolidays(defs, c.t.ctx));
    EXPECT_EQ(Transcript(c.t.prompter), QStringList{QStringLiteral("question(question): ") + kAsk});
    EXPECT_TRUE(c.t.prompter.calls[0].buttons == PromptButtons::YesNoCancel);
    EXPECT_TRUE(c.t.prompter.calls[0].defaultButton == PromptAnswer::No);

    // The subject ends with the country code 1 and the user's locale name. The body ends with the
    // clock's time in the locale's short format. The recipient comes last, after the attached
    // archive.
    const QString localeName = UserLocaleName(c.t.ctx.userLocale);
    const QString when = c.t.ctx.userLocale.toString(c.t.clock.now(), QLocale::ShortFormat);
    EXPECT_EQ(
        c.s.args(QStringLiteral("xdg-email")),
        (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                     QStringLiteral("Quillmark - Time Sheet - Contributed Holidays - (1) ") + localeName,
                     QStringLiteral("--body"),
                     QStringLiteral("The attached file is the Holiday list exported from \"Quillmark - Time "
                                    "Sheet\" v.1.2.3 on ") +
                         when,
                     QStringLiteral("--attach"), c.archive, kSupport}));

    // The archive holds the list file alone; it stays for the mail program,
    // which reads it when the message is sent. The list file itself is gone.
    EXPECT_FALSE(QFile::exists(c.holi));
    const QString out = c.t.path(QStringLiteral("out"));
    QDir().mkpath(out);
    QStringList entries;
    // entries receives each extracted file's path, so only the file name is compared.
    ASSERT_TRUE(UnzipAll(c.archive, out, &entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(QFileInfo(entries[0]).fileName(), QStringLiteral("Holidays_Saved_Dec_12_2026.holi"));
    const QByteArray bytes = readAll(entries[0]);
    // The list starts with the UTF-8 byte-order mark. The rest must match HolidayFileText for the
    // same clock time, locale name and country code.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              HolidayFileText(defs, HolidayFileHeader{c.t.clock.now(), localeName, 1}));
}

TEST(ContributeHolidays, OnlyYesGoesOn) {
    // No and Cancel both act as refusals: xdg-email is not run and no file is left in the temp
    // folder.
    for (PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Cancel}) {
        Contribution c;
        c.t.prompter.answers = {answer};
        EXPECT_FALSE(ContributeHolidays(someHolidays(), c.t.ctx));
        EXPECT_FALSE(c.s.ran(QStringLiteral("xdg-email")));
        EXPECT_TRUE(QDir(c.t.ctx.tempFolder).isEmpty());
    }
}

TEST(ContributeHolidays, WhenNoMailCanBePreparedTheUserMayKeepTheArchive) {
    const QString failed = QStringLiteral("Failed to email the database using your default mail "
                                          "client:\n\nWindows Error Description: There was no "
                                          "default logon, and the user failed to log on successfully when "
                                          "the logon dialog box was displayed. No "
                                          "message was sent.");
    {
        Contribution c;
        // With QM_STANDIN_EXIT at 3 the mail step is reported as failed, which leads to the
        // question about keeping the archive.
        c.s.env.set("QM_STANDIN_EXIT", QStringLiteral("3"));
        const QString kept = c.t.ctx.documentsFolder + QStringLiteral("/mine");
        // The first Yes contributes and the second keeps the archive. The chooser returns a
        // documents path without an extension.
        c.t.prompter.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        c.t.prompter.files = {kept};
        ASSERT_TRUE(ContributeHolidays(someHolidays(), c.t.ctx));
        // The chosen name gets .zip added.
        const QString keptZip = kept + QStringLiteral(".zip");
        EXPECT_EQ(
            Transcript(c.t.prompter),
            (QStringList{QStringLiteral("question(question): ") + kAsk,
                         QStringLiteral("question(error): ") + failed,
                         QStringLiteral("other: ") + c.t.ctx.documentsFolder +
                             QStringLiteral("/Holidays_Saved_Dec_12_2026.zip"),
                         QStringLiteral("message(information): The exported Holiday list was saved in the "
                                        "following archive:\n\n%1\n\nPlease now email it to %2")
                             .arg(keptZip, kSupport)}));
        // calls[2] is the file chooser, which suggests the archive's own name in the documents
        // folder.
        EXPECT_EQ(c.t.prompter.calls[2].filters,
                  (QStringList{QStringLiteral("ZIP Files (*.zip)"), QStringLiteral("All files (*.*)")}));
        QStringList entries;
        // The kept archive holds only the list file, and the temp copies are gone.
        EXPECT_TRUE(UnzipAll(keptZip, QString(), &entries));
        EXPECT_EQ(entries, QStringList{QStringLiteral("Holidays_Saved_Dec_12_2026.holi")});
        EXPECT_TRUE(QDir(c.t.ctx.tempFolder).isEmpty());
    }
    {
        // Kept in a folder that does not exist: the save failure, nothing left behind.
        Contribution c;
        c.s.env.set("QM_STANDIN_EXIT", QStringLiteral("3"));
        // The folder gone does not exist, so writing the kept archive fails with error code 2 and
        // the flow returns false.
        const QString nowhere = c.t.path(QStringLiteral("gone/list.zip"));
        c.t.prompter.answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        c.t.prompter.files = {nowhere};
        EXPECT_FALSE(ContributeHolidays(someHolidays(), c.t.ctx));
        EXPECT_EQ(c.t.prompter.messages(),
                  QStringList{
                      QStringLiteral("Failed to save Holidays into the following file:\n\n%1\n\nError Code: "
                                     "2\nWindows Error Description: No such file or directory")
                          .arg(nowhere)});
        EXPECT_TRUE(QDir(c.t.ctx.tempFolder).isEmpty());
    }
    {
        // No: nothing kept.
        Contribution c;
        // Another exit code takes the same path, and answering No to keeping ends the flow with
        // false after exactly two questions.
        c.s.env.set("QM_STANDIN_EXIT", QStringLiteral("4"));
        c.t.prompter.answers = {PromptAnswer::Yes, PromptAnswer::No};
        EXPECT_FALSE(ContributeHolidays(someHolidays(), c.t.ctx));
        EXPECT_EQ(c.t.prompter.count(FakePrompter::Kind::Question), 2);
        EXPECT_TRUE(QDir(c.t.ctx.tempFolder).isEmpty());
    }
}

TEST(ContributeHolidays, AListThatCannotBeWrittenIsReported) {
    Contribution c;
    // A temp folder that does not exist makes writing the list file fail before anything is zipped
    // or mailed.
    c.t.ctx.tempFolder = c.t.path(QStringLiteral("no-temp"));
    c.t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_FALSE(ContributeHolidays(someHolidays(), c.t.ctx));
    EXPECT_EQ(c.t.prompter.messages(),
              QStringList{QStringLiteral("Failed to save Holidays into the following file:\n\n%1/"
                                         "Holidays_Saved_Dec_12_2026.holi\n\nError Code: 2\nWindows Error "
                                         "Description: No such file or directory")
                              .arg(c.t.ctx.tempFolder)});
    // The failure report uses the error icon.
    EXPECT_TRUE(c.t.prompter.calls.back().icon == PromptIcon::Error);
    EXPECT_FALSE(c.s.ran(QStringLiteral("xdg-email")));
}
