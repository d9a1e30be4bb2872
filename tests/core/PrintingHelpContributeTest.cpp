/*
 * Tests three groups of application logic through injected fakes: the Printing page's form checks
 * and the saving of its values, the Help actions that open pages and send mail through
 * HelpServices, and the contribution of a holiday list, which writes the list, zips it and mails
 * it through ContributeServices. The FakePrompter in each TestContext hands out queued answers in
 * order and records every prompt; Transcript turns those records into "kind(icon): text" lines
 * that the tests compare whole. The fake services record what they were passed and can be switched
 * to fail, so each failure path and its message can be reached without a desktop.
 */
#include "app/Help.h"
#include "exchange/HolidayContribute.h"
#include "exchange/PrintingSettings.h"

#include "base/Shell.h"
#include "hours/HolidayFile.h"
#include "hours/Holidays.h"
#include "support/HolidayDefs.h"
#include "support/PromptTranscript.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
// Every support message expected below ends with this address, so one constant keeps the
// expectations in agreement.
const QString kSupport = QStringLiteral("support@quillmark.fromvelmont.example");
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Joining with a separator line makes a failing comparison print each prompt as its own block.
QString Joined(const QStringList& list) {
    return list.join(QStringLiteral("\n--\n"));
}

// ---- the Printing page's checks

TEST(PrintingPage, LeavingChecksInOrder) {
    // The size warns high at 30 but not at 29.99 and warns low at 10.5 and 9; spacing warns high
    // at 7 and 8, while 1 to 3 pass.
    const QString low = QStringLiteral(
        "question(warning): The font size is set too low.\n\nAre you sure you want to use it?");
    const QString high = QStringLiteral(
        "question(warning): The font size is set too high.\n\nAre you sure you want to use it?");
    const QString spacingHigh = QStringLiteral(
        "question(warning): Time sheet table spacing is set too high.\n\nAre you sure you want to use it?");
    // The form holds the font name, size text and spacing text; focus is the field the page
    // returns to when the check refuses.
    struct Case {
        const char* what;
        PrintingForm form;
        std::deque<PromptAnswer> answers;
        bool accepted;
        PrintingField focus;
        QStringList transcript;
    } cases[] = {
        {"fine", {"Tahoma", "16", "1"}, {}, true, PrintingField::None, {}},
        {"no font",
         {"", "abc", "-1"},
         {},
         false,
         PrintingField::FontName,
         {"message(error): Select the font name"}},
        {"size not a number",
         {"Tahoma", "abc", "1"},
         {},
         false,
         PrintingField::FontSize,
         {"message(error): Set the font size to a positive number"}},
        {"size zero",
         {"Tahoma", "0", "1"},
         {},
         false,
         PrintingField::FontSize,
         {"message(error): Set the font size to a positive number"}},
        {"size low, No", {"Tahoma", "10.5", "1"}, {PromptAnswer::No}, false, PrintingField::FontSize, {low}},
        {"size low, Yes", {"Tahoma", "10.5", "1"}, {PromptAnswer::Yes}, true, PrintingField::None, {low}},
        {"size high, Cancel",
         {"Tahoma", "30", "1"},
         {PromptAnswer::Cancel},
         false,
         PrintingField::FontSize,
         {high}},
        {"29.99 is fine", {"Tahoma", "29.99", "1"}, {}, true, PrintingField::None, {}},
        {"spacing negative",
         {"Tahoma", "16", "-1"},
         {},
         false,
         PrintingField::Spacing,
         {"message(error): Set the time sheet table spacing to a positive number or zero"}},
        {"spacing not a number",
         {"Tahoma", "16", "x"},
         {},
         false,
         PrintingField::Spacing,
         {"message(error): Set the time sheet table spacing to a positive number or zero"}},
        {"spacing high, No",
         {"Tahoma", "16", "7"},
         {PromptAnswer::No},
         false,
         PrintingField::Spacing,
         {spacingHigh}},
        {"size low and spacing high, Yes twice",
         {"Tahoma", "9", "8"},
         {PromptAnswer::Yes, PromptAnswer::Yes},
         true,
         PrintingField::None,
         {low, spacingHigh}},
    };
    // The "no font" case has all three fields bad yet shows one error, so the checks stop at the
    // first failure, in the order font, size, spacing.
    for (const Case& c : cases) {
        TestContext t;
        t.prompter.answers = c.answers;
        const PrintingCheck check = CheckPrintingForm(c.form, t.prompter, kUs);
        EXPECT_EQ(check.accepted, c.accepted) << c.what;
        EXPECT_EQ(check.focus, c.focus) << c.what;
        EXPECT_EQ(Joined(Transcript(t.prompter)).toStdString(), Joined(c.transcript).toStdString()) << c.what;
        // drained() fails if a queued answer was left over, which would mean an expected question
        // was never asked.
        EXPECT_TRUE(t.prompter.drained()) << c.what;
        // Every warning question offers Yes, No and Cancel with No as the default.
        for (const FakePrompter::Call& call : t.prompter.calls)
            if (call.kind == FakePrompter::Kind::Question)
                EXPECT_TRUE(call.buttons == PromptButtons::YesNoCancel &&
                            call.defaultButton == PromptAnswer::No);
    }
    // Sizes are read in the user's number format.
    TestContext t;
    // Under the German locale "12,5" parses with the comma as decimal point.
    const PrintingCheck german = CheckPrintingForm({"Tahoma", "12,5", "2"}, t.prompter, kGerman);
    EXPECT_TRUE(german.accepted);
    EXPECT_DOUBLE_EQ(german.fontSize, 12.5);
    EXPECT_EQ(german.spacing, 2);
}

TEST(PrintingPage, ConfirmingWritesTheSettings) {
    TestContext t;
    Settings s;
    // After the three texts come four flags, read back below in the same order.
    PrintingForm form{"DejaVu Sans", "13.5", "3", false, false, true, false};
    const PrintingCheck check = CheckPrintingForm(form, t.prompter, kUs);
    ASSERT_TRUE(check.accepted);
    EXPECT_TRUE(ApplyPrintingPreferences(t.ctx, s, form, check));
    Settings read;
    LoadSettings(t.ctx, read);
    EXPECT_EQ(read.printingFontName, QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(read.printingFontSize, 13.5);
    EXPECT_EQ(read.printingTblSpacing, 3);
    EXPECT_FALSE(read.autoPrintHourlog);
    EXPECT_FALSE(read.printingIncDtTm);
    EXPECT_TRUE(read.printingFillCmntCol);
    EXPECT_FALSE(read.check4ErrsBfrPrnt);
    // The size is stored as text with six decimals under this key.
    EXPECT_EQ(t.ctx.openSettings()->value(QStringLiteral("HourlogPrintingFontSzf")).toString(),
              QStringLiteral("13.500000"));
    EXPECT_TRUE(t.prompter.calls.empty());

    // A store that cannot be written: the values stay in effect and the user is told.
    QFile::remove(t.ctx.settingsFile);
    QDir().mkdir(t.ctx.settingsFile);
    form.fontName = QStringLiteral("Serif");
    EXPECT_FALSE(ApplyPrintingPreferences(t.ctx, s, form, check));
    // The failed save still leaves the new values in the in-memory settings.
    EXPECT_EQ(s.printingFontName, QStringLiteral("Serif"));
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList{
            "message(error): ERROR: Failed to save data in the System Registry. Contact developers at " +
            kSupport});
}

TEST(PrintingPage, FontListAndTexts) {
    // Empty names are dropped, case-insensitive duplicates keep their first spelling, and the
    // result is sorted without regard to case.
    EXPECT_EQ(UniqueFontFamilies({"b", "Tahoma", "", "tahoma", "Arial", "TAHOMA"}),
              QStringList({"Arial", "b", "Tahoma"}));
    const QStringList fonts = {"Arial", "DejaVu Sans", "DejaVu Sans Mono", "Tahoma"};
    // Matching ignores case and compares over the shorter of the two lengths, so "Ari" finds
    // Arial, an exact name wins over a shorter prefix, and an empty name finds nothing.
    EXPECT_EQ(MatchFontName(fonts, "tahoma"), 3);
    EXPECT_EQ(MatchFontName(fonts, "DejaVu Sans Mono"), 2);
    EXPECT_EQ(MatchFontName(fonts, "DejaVu Sans Condensed"), 1) << "agrees over the shorter length";
    EXPECT_EQ(MatchFontName(fonts, "Ari"), 0);
    EXPECT_EQ(MatchFontName(fonts, "Courier"), -1);
    EXPECT_EQ(MatchFontName(fonts, ""), -1);
    EXPECT_EQ(FontSizeText(16, kUs), QStringLiteral("16"));
    // The sign is dropped, at most two decimals are kept in the locale's format, and thousands are
    // grouped.
    EXPECT_EQ(FontSizeText(-13.5, kUs), QStringLiteral("13.5"));
    EXPECT_EQ(FontSizeText(12.345, kGerman), QStringLiteral("12,35"));
    EXPECT_EQ(FontSizeText(1000, kUs), QStringLiteral("1,000"));
}

// ---- help

struct FakeDesktop {
    QStringList opened;
    QStringList mails;
    bool works = true;
    // Both fakes fill their out-parameters whether or not they succeed, so the failure messages
    // can be checked against fixed code 2 and fixed error text.
    HelpServices services() {
        HelpServices s;
        s.openPage = [this](const QString& address, int* code) {
            opened << address;
            *code = 2;
            return works;
        };
        s.sendMail = [this](const QString& to, const QString& subject, const QString& body, QString* error) {
            mails << to + u'|' + subject + u'|' + body;
            *error = QStringLiteral("xdg-email could not be started");
            return works;
        };
        s.errorText = [](int code) {
            return QStringLiteral("The system cannot find the file specified. (%1)").arg(code);
        };
        return s;
    }
};

// The guide is written to the temporary folder with the version substituted for %VER%; the
// expectations here assume version 1.2.3.
TEST(Help, UserGuideIsWrittenWithTheVersionAndOpened) {
    TestContext t;
    FakeDesktop desktop;
    QString written;
    ASSERT_TRUE(OpenUserGuide(t.ctx, desktop.services(), &written));
    EXPECT_EQ(written, QDir(t.ctx.tempFolder).filePath(QStringLiteral("QuillmarkUserGuide.htm")));
    // The written file is opened as a file URL built from its encoded path.
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("file://") + UrlEncode(written)});
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(page.contains(QStringLiteral("%VER%")));
    EXPECT_TRUE(page.contains(QStringLiteral("User guide for version 1.2.3.")));
    for (const char* section :
         {"first", "jobs", "employees", "typing", "commands", "holidays", "printing", "export", "import"})
        EXPECT_TRUE(page.contains(QStringLiteral("<h2 id=\"%1\">").arg(QLatin1String(section)))) << section;

    // When the browser cannot be opened the user gets the address, the returned code and the
    // errorText for that code.
    desktop.works = false;
    EXPECT_FALSE(OpenUpdatePage(t.ctx, desktop.services()));
    EXPECT_EQ(desktop.opened.last(),
              QStringLiteral("https://quillmark.fromvelmont.example/updates?ver=1.2.3"));
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList{
            "message(error): ERROR: Failed to open the web browser to navigate to the following URL:\n\n"
            "https://quillmark.fromvelmont.example/updates?ver=1.2.3\n\nError Code: 2\n"
            "Windows Error Description: The system cannot find the file specified. (2)"});
}

TEST(Help, FeedbackAndProblemReportsGoToSupport) {
    TestContext t;
    FakeDesktop desktop;
    EXPECT_TRUE(SendFeedback(t.ctx, desktop.services()));
    EXPECT_TRUE(SendProblemReport(t.ctx, desktop.services()));
    ASSERT_EQ(desktop.mails.size(), 2);
    // Both mails go to support with the version in the subject; the problem report body adds
    // program and system lines.
    EXPECT_TRUE(desktop.mails[0].startsWith(kSupport + "|Quillmark - Time Sheet v.1.2.3 - User Feedback|"));
    EXPECT_TRUE(desktop.mails[1].startsWith(kSupport + "|Quillmark - Time Sheet v.1.2.3 - Problem Report|"));
    EXPECT_TRUE(
        desktop.mails[1].contains(QStringLiteral("Program: Quillmark - Time Sheet v.1.2.3\nSystem: ")));
    EXPECT_TRUE(t.prompter.calls.empty());

    // A failing mail client shows its error text and asks the user to write to support directly.
    desktop.works = false;
    EXPECT_FALSE(SendFeedback(t.ctx, desktop.services()));
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList{"message(error): Failed to open your default mail client:\n\nxdg-email could not be "
                    "started\n\nPlease write to " +
                    kSupport});
}

// ---- contributing a holiday list

class Contribute : public ::testing::Test {
  protected:
    Contribute() {
        DefaultUsHolidays(defs);
        services.zip = [this](const QString& archive, const QString& file) {
            zipped << archive + u'<' + file;
            listText = [&] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
            }();
            QFile out(archive);
            return zipWorks && out.open(QIODevice::WriteOnly) && out.write("PK archive") > 0;
        };
        services.sendMail = [this](const QString& to, const QString& subject, const QString& body,
                                   const QString& attachment, QString* error) {
            mails << QStringList{to, subject, body, attachment};
            // Recorded at send time, since the archive is gone once the call returns.
            attachmentThere = QFile::exists(attachment);
            *error = QStringLiteral("no mail program");
            return mailWorks;
        };
        // Counts how often the main window is raised.
        services.bringToFront = [this] { ++raised; };
    }
    QStringList tempFiles() const { return QDir(t.ctx.tempFolder).entryList(QDir::Files); }

    TestContext t;
    QList<_HOLIDAY_DEF> defs;
    ContributeServices services;
    QStringList zipped;
    QString listText;
    QList<QStringList> mails;
    bool zipWorks = true;
    bool mailWorks = true;
    bool attachmentThere = false;
    int raised = 0;
};

// The question asked before anything is written; No ends the contribution at once.
const char* const kContributeQuestion = "question(question): This option allows you to contribute your "
                                        "current list of holidays for the developers of "
                                        "this software. By doing so you will help us make this software "
                                        "better for other users from your country. Thank "
                                        "you!\n\nDo you want to continue?\n\n(If you click 'Yes' this "
                                        "program will archive your current holidays and "
                                        "attempt to email them in an attachment. You will be able to view "
                                        "this email before it is actually sent out. "
                                        "None of your personal information will be included in this email!)";

TEST_F(Contribute, MailsTheZippedListToSupport) {
    // The first call gets No and zips nothing; the second gets Yes and runs through.
    t.prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_FALSE(ContributeHolidays(defs, t.ctx, services));
    EXPECT_TRUE(zipped.isEmpty());
    EXPECT_TRUE(ContributeHolidays(defs, t.ctx, services));
    EXPECT_EQ(Transcript(t.prompter), QStringList({kContributeQuestion, kContributeQuestion}));

    const QString temp = t.ctx.tempFolder;
    // The list and archive names carry the day from the test clock and live in the temporary
    // folder.
    EXPECT_EQ(zipped, QStringList{temp + "/Holidays_Saved_Dec_12_2026.zip<" + temp +
                                  "/Holidays_Saved_Dec_12_2026.holi"});
    // The list text is checked for one holiday's line as written by the holiday file format.
    EXPECT_TRUE(listText.contains(QStringLiteral("2,5,1,5,1,\"Memorial Day\"\n")));
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(mails[0][0], kSupport);
    EXPECT_EQ(mails[0][1].toStdString(),
              (QStringLiteral("Quillmark - Time Sheet - Contributed Holidays - (1) ") + UserLocaleName(kUs))
                  .toStdString());
    EXPECT_EQ(mails[0][2],
              QStringLiteral("The attached file is the Holiday list exported from \"Quillmark - Time Sheet\" "
                             "v.1.2.3 on 12/12/26 ") +
                  kUs.toString(QTime(10, 30), QLocale::LongFormat));
    EXPECT_EQ(mails[0][3], temp + "/Holidays_Saved_Dec_12_2026.zip");
    EXPECT_TRUE(attachmentThere);
    // Both the list and the archive are removed from the temporary folder after mailing.
    EXPECT_TRUE(tempFiles().isEmpty()) << "temporary files are removed";
    EXPECT_EQ(raised, 0);
}

TEST_F(Contribute, ArchiveKeptWhenNoMailCanBePrepared) {
    mailWorks = false;
    const QString kept = QDir(t.ctx.documentsFolder).filePath(QStringLiteral("holidays"));
    const QString failed =
        QStringLiteral("question(error): Failed to email the database using your default mail client:\n\n"
                       "Windows Error Description: no mail program");
    // First run: Yes to contribute, then Yes to the failure question, which opens a save dialog
    // returning the queued file; second run: Yes, then No, so nothing is kept and the call returns
    // false.
    t.prompter.answers = {PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::Yes, PromptAnswer::No};
    t.prompter.files = {kept};
    EXPECT_TRUE(ContributeHolidays(defs, t.ctx, services));
    EXPECT_FALSE(ContributeHolidays(defs, t.ctx, services)); // the user keeps nothing
    EXPECT_EQ(
        Joined(Transcript(t.prompter)).toStdString(),
        Joined({kContributeQuestion, failed,
                "other: " + QDir(t.ctx.documentsFolder).filePath("Holidays_Saved_Dec_12_2026.zip"),
                "message(information): The exported Holiday list was saved in the following archive:\n\n" +
                    kept + ".zip\n\nPlease now email it to " + kSupport,
                kContributeQuestion, failed})
            .toStdString());
    // The third prompt is the save dialog, filtered to ZIP files first.
    EXPECT_EQ(t.prompter.calls[2].filters, QStringList({"ZIP Files (*.zip)", "All files (*.*)"}));
    QFile archive(kept + ".zip");
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // The kept file holds what the fake zip wrote, so the archive is copied out of the temporary
    // folder before it is removed.
    EXPECT_EQ(archive.readAll(), QByteArray("PK archive"));
    // The window is raised once in each of the two runs, both of which hit the mail failure.
    EXPECT_EQ(raised, 2);
    EXPECT_TRUE(tempFiles().isEmpty());
}

TEST_F(Contribute, Failures) {
    zipWorks = false;
    t.prompter.answers = {PromptAnswer::Yes};
    // A failing zip ends the call with no mail sent and no temporary file left behind.
    EXPECT_FALSE(ContributeHolidays(defs, t.ctx, services));
    EXPECT_TRUE(mails.isEmpty());
    EXPECT_TRUE(tempFiles().isEmpty());

    // The temporary folder holds a folder where the list should go.
    zipWorks = true;
    // A folder at the list's path keeps the list file from being written.
    QDir(t.ctx.tempFolder).mkdir(QStringLiteral("Holidays_Saved_Dec_12_2026.holi"));
    t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_FALSE(ContributeHolidays(defs, t.ctx, services));
    // The transcript holds both runs: question and compress error from the zip failure, then
    // question and save error.
    const QStringList transcript = Transcript(t.prompter);
    ASSERT_EQ(transcript.size(), 4);
    EXPECT_EQ(transcript[1],
              "message(error): ERROR: Failed to compress the holidays file.\nContact developers at " +
                  kSupport);
    EXPECT_TRUE(
        transcript[3].startsWith("message(error): Failed to save Holidays into the following file:\n\n" +
                                 t.ctx.tempFolder + "/Holidays_Saved_Dec_12_2026.holi\n\nError Code: "));
}

} // namespace
