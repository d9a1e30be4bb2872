/*
 * Checks the printing-preferences form, saving those preferences, the font-list helpers, and the
 * help actions that open pages or start mail through injected services. CheckPrintingForm gets a
 * FakePrompter whose queued answers settle each warning, and its PrintingCheck result is then
 * passed to ApplyPrintingPreferences together with the form. The help functions get a HelpServices
 * built by FakeDesktop, which records every address and mail and returns a success flag the test
 * can change. Each test makes its own TestContext, so the settings store, temp folder and prompter
 * start empty.
 */
#include "app/Help.h"
#include "exchange/PrintingSettings.h"

#include "base/Shell.h"
#include "support/PromptTranscript.h"
#include "support/QtPrinters.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString kSupport = QStringLiteral("support@quillmark.fromvelmont.example");
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Joining with a separator line lets a failed comparison print each prompt on its own. The lists
// match only if every entry matches in order.
QString Joined(const QStringList& list) {
    return list.join(QStringLiteral("\n--\n"));
}

// ---- the Printing page's checks

TEST(PrintingPage, LeavingChecksInOrder) {
    // The cases reuse these expected texts. A form that raises two warnings must list them in the
    // order the fields are checked: size first, then spacing.
    const QString low = QStringLiteral(
        "question(warning): The font size is set too low.\n\nAre you sure you want to use it?");
    const QString high = QStringLiteral(
        "question(warning): The font size is set too high.\n\nAre you sure you want to use it?");
    const QString spacingHigh = QStringLiteral(
        "question(warning): Time sheet table spacing is set too high.\n\nAre you sure you want to use it?");
    // A case that queues no answers expects no question. drained() requires every queued answer to
    // be used, so an answer no question consumed fails the case.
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
    // A fresh TestContext per case gives each run an empty call list. In "no font", the size and
    // spacing are also invalid, yet only the font error appears: checking stops at the first
    // failure, and the name is checked first.
    for (const Case& c : cases) {
        TestContext t;
        t.prompter.answers = c.answers;
        const PrintingCheck check = CheckPrintingForm(c.form, t.prompter, kUs);
        EXPECT_EQ(check.accepted, c.accepted) << c.what;
        EXPECT_EQ(check.focus, c.focus) << c.what;
        EXPECT_EQ(Joined(Transcript(t.prompter)).toStdString(), Joined(c.transcript).toStdString()) << c.what;
        EXPECT_TRUE(t.prompter.drained()) << c.what;
        // Every warning must offer Yes/No/Cancel with No as the default. "size high, Cancel" shows
        // that Cancel rejects the value just as No does.
        for (const FakePrompter::Call& call : t.prompter.calls) {
            if (call.kind == FakePrompter::Kind::Question) {
                EXPECT_TRUE(call.buttons == PromptButtons::YesNoCancel &&
                            call.defaultButton == PromptAnswer::No);
            }
        }
    }
    // Sizes are read in the user's number format.
    TestContext t;
    // With the German locale the comma is the decimal point, so the size is 12.5. Spacing is read
    // as a whole number.
    const PrintingCheck german = CheckPrintingForm({"Tahoma", "12,5", "2"}, t.prompter, kGerman);
    EXPECT_TRUE(german.accepted);
    EXPECT_DOUBLE_EQ(german.fontSize, 12.5);
    EXPECT_EQ(german.spacing, 2);
}

TEST(PrintingPage, ConfirmingWritesTheSettings) {
    TestContext t;
    Settings s;
    // The four trailing flags map to the stored booleans. The only true one comes back as
    // printingFillCmntCol.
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
    // The raw key also holds the size as text with six decimals, so 13.5 is stored as "13.500000".
    EXPECT_EQ(t.ctx.openSettings()->value(QStringLiteral("HourlogPrintingFontSzf")).toString(),
              QStringLiteral("13.500000"));
    // A successful save shows no message.
    EXPECT_TRUE(t.prompter.calls.empty());

    // A store that cannot be written: the values stay in effect and the user is told.
    QFile::remove(t.ctx.settingsFile);
    QDir().mkdir(t.ctx.settingsFile);
    form.fontName = QStringLiteral("Serif");
    // Apply returns false, but s already holds the new font name, so the value stays in effect for
    // this run.
    EXPECT_FALSE(ApplyPrintingPreferences(t.ctx, s, form, check));
    EXPECT_EQ(s.printingFontName, QStringLiteral("Serif"));
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList{
            "message(error): ERROR: Failed to save data in the System Registry. Contact developers at " +
            kSupport});
}

TEST(PrintingPage, FontListAndTexts) {
    // Empty names are dropped. Duplicates that differ only in case keep the first spelling seen
    // ("Tahoma" wins over "tahoma" and "TAHOMA"). The result is sorted ignoring case, so "b" lands
    // between "Arial" and "Tahoma".
    EXPECT_EQ(UniqueFontFamilies({"b", "Tahoma", "", "tahoma", "Arial", "TAHOMA"}),
              QStringList({"Arial", "b", "Tahoma"}));
    const QStringList fonts = {"Arial", "DejaVu Sans", "DejaVu Sans Mono", "Tahoma"};
    // Matching ignores case. An exact match wins: "DejaVu Sans Mono" gives 2, although "DejaVu
    // Sans" also agrees over its shorter length. Otherwise the first entry that agrees over the
    // shorter length wins, so "Ari" gives 0. An empty name matches nothing.
    EXPECT_EQ(MatchFontName(fonts, "tahoma"), 3);
    EXPECT_EQ(MatchFontName(fonts, "DejaVu Sans Mono"), 2);
    EXPECT_EQ(MatchFontName(fonts, "DejaVu Sans Condensed"), 1) << "agrees over the shorter length";
    EXPECT_EQ(MatchFontName(fonts, "Ari"), 0);
    EXPECT_EQ(MatchFontName(fonts, "Courier"), -1);
    EXPECT_EQ(MatchFontName(fonts, ""), -1);
    // FontSizeText drops trailing zeros and prints the absolute value (-13.5 gives "13.5"). It
    // rounds to two decimals in the locale's format (12.345 gives "12,35") and groups thousands
    // (1000 gives "1,000").
    EXPECT_EQ(FontSizeText(16, kUs), QStringLiteral("16"));
    EXPECT_EQ(FontSizeText(-13.5, kUs), QStringLiteral("13.5"));
    EXPECT_EQ(FontSizeText(12.345, kGerman), QStringLiteral("12,35"));
    EXPECT_EQ(FontSizeText(1000, kUs), QStringLiteral("1,000"));
}

// ---- help

struct FakeDesktop {
    QStringList opened;
    QStringList mails;
    // Every service returns works, so one instance can be switched to failing partway through a
    // test.
    bool works = true;
    HelpServices services() {
        HelpServices s;
        s.openPage = [this](const QString& address, int* code) {
            opened << address;
            *code = 2;
            return works;
        };
        s.sendMail = [this](const QString& to, const QString& subject, const QString& body, QString* error) {
            // Each mail is kept as to|subject|body so the tests can check the start with one
            // startsWith.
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

TEST(Help, UserGuideIsWrittenWithTheVersionAndOpened) {
    TestContext t;
    FakeDesktop desktop;
    QString written;
    ASSERT_TRUE(OpenUserGuide(t.ctx, desktop.services(), &written));
    // The guide is written into the context's temp folder under a fixed name. It is opened as a
    // file URL with the path encoded.
    EXPECT_EQ(written, QDir(t.ctx.tempFolder).filePath(QStringLiteral("QuillmarkUserGuide.htm")));
    EXPECT_EQ(desktop.opened, QStringList{QStringLiteral("file://") + UrlEncode(written)});
    QFile f(written);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    // The version placeholder must be replaced throughout the written guide.
    EXPECT_FALSE(page.contains(QStringLiteral("%VER%")));
    EXPECT_TRUE(page.contains(QStringLiteral("User guide for version 1.2.3.")));
    for (const char* section :
         {"first", "jobs", "employees", "typing", "commands", "holidays", "printing", "export", "import"})
        EXPECT_TRUE(page.contains(QStringLiteral("<h2 id=\"%1\">").arg(QLatin1String(section)))) << section;

    // With services failing, OpenUpdatePage still tries the versioned address. It then reports the
    // code and the text errorText gives for it.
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
    // Both mails go out without any prompt when the mail service succeeds.
    EXPECT_TRUE(SendFeedback(t.ctx, desktop.services()));
    EXPECT_TRUE(SendProblemReport(t.ctx, desktop.services()));
    ASSERT_EQ(desktop.mails.size(), 2);
    EXPECT_TRUE(desktop.mails[0].startsWith(kSupport + "|Quillmark - Time Sheet v.1.2.3 - User Feedback|"));
    EXPECT_TRUE(desktop.mails[1].startsWith(kSupport + "|Quillmark - Time Sheet v.1.2.3 - Problem Report|"));
    EXPECT_TRUE(
        desktop.mails[1].contains(QStringLiteral("Program: Quillmark - Time Sheet v.1.2.3\nSystem: ")));
    EXPECT_TRUE(t.prompter.calls.empty());

    // The failure message includes the error text sendMail returned and ends with the support
    // address, so the user can write by hand.
    desktop.works = false;
    EXPECT_FALSE(SendFeedback(t.ctx, desktop.services()));
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList{"message(error): Failed to open your default mail client:\n\nxdg-email could not be "
                    "started\n\nPlease write to " +
                    kSupport});
}

} // namespace
