/*
 * Tests how the monthly time sheet is built as an HTML page from a TimeSheetDb, and how
 * PrintMonthSheet asks its questions, writes the page into the temp folder and opens it through a
 * hook. The Printout fixture adds one job, one employee and one fixed holiday. page() runs
 * BuildPrintoutPage with the fixture's settings and source, and two static helpers read the column
 * widths and count the day rows in the result. PrintCommand adds hooks that record the opened
 * address and requests to add an employee. The last tests kill a forked writer partway through to
 * check that the page file is always whole, and print the page in headless Chromium to check it
 * fits one page.
 */
#include "exchange/Printout.h"

#include "base/Shell.h"
#include "hours/HoursCalc.h"
#include "support/HolidayDefs.h"
#include "support/PromptTranscript.h"
#include "support/QtPrinters.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Record = TimeSheetDb::Record;
// Shorthand for the QTime values in record literals.
QTime T(int h, int m = 0) {
    return QTime(h, m);
}

const QString kSupport = QStringLiteral("support@quillmark.fromvelmont.example");

// A small office with one employee, July 2011 (Independence Day on Monday the 4th).
class Printout : public ::testing::Test {
  protected:
    // store is built from t, which works because members are initialized in declaration order and
    // t is declared before store. Swapping the two declarations would hand store an unbuilt
    // context.
    Printout() : store(t) {
        TimeSheetDb::Job job;
        job.name = QStringLiteral("Acme & Sons");
        job.weekdayBegin = T(9);
        job.weekdayEnd = T(17);
        jobId = store.addJob(job);
        employee = store.addEmployee(QStringLiteral("Doe"), QStringLiteral("Jane"));
        // source keeps a pointer to defs, not a copy, so a test that clears defs changes what the
        // builder sees. The shown date is in the middle of the month and selects the whole month.
        defs = {FixedHoliday(7, 4, QStringLiteral("Independence Day"))};
        source = PrintoutSource{jobId, employee, QDate(2011, 7, 15), &defs};
    }

    // On failure the builder's error text is printed and an empty page is returned, so the
    // remaining checks fail instead of the test stopping.
    QString page(int mode = PrintSheet, QList<_CALC_HRS_ERROR>* problems = nullptr) {
        QString error;
        std::optional<QString> p =
            BuildPrintoutPage(store.db, t.ctx, settings, source, mode, problems, &error);
        EXPECT_TRUE(p.has_value()) << error.toStdString();
        return p.value_or(QString());
    }
    // The header cells' width attributes in column order.
    static QString widths(const QString& html) {
        QStringList out;
        // The header row runs from the start of the line that holds the DATE cell to the next
        // "</tr>". The first part keeps only the last line before DATE, so it picks up that cell's
        // own width attribute.
        const QString header =
            html.section(QStringLiteral("<b>DATE</b>"), 0, 0).section(u'\n', -1) +
            html.section(QStringLiteral("<b>DATE</b>"), 1).section(QStringLiteral("</tr>"), 0, 0);
        // Each width="N%" in the header is captured in column order.
        QRegularExpression re(QStringLiteral(" width=\"(\\d+)%\""));
        for (auto it = re.globalMatch(header); it.hasNext();)
            out << it.next().captured(1);
        return out.join(u',');
    }
    // Only day rows open with a three-column date cell in exactly this form, so counting that
    // opening counts the days printed.
    static int dayRows(const QString& html) {
        return int(html.count(QStringLiteral("<tr><td align=center valign=top nowrap colspan=3>")));
    }
    // Adds a record for the given day of the fixture's month, for the fixture's job and employee.
    void add(int day, const Record& r) { store.addRecord(jobId, employee, QDate(2011, 7, day), r); }

    TestContext t;
    TimeSheetDb store;
    Settings settings;
    int jobId = -1;
    int employee = -1;
    QList<_HOLIDAY_DEF> defs;
    PrintoutSource source;
};

TEST_F(Printout, FullMonthFillsEveryPlaceholderInTheTemplatesOrder) {
    // The first record is 9:30 hours less 30 minutes of lunch, giving 9 hours: 8 regular against
    // the 9-to-17 weekday plus 1 over. The second is 8 hours with no lunch. The two
    // comma-separated items count as 2 itemized.
    add(1, {T(9), T(12), T(12, 30), T(18, 30), QStringLiteral("apples, pears"), QStringLiteral("Busy")});
    add(5, {T(9), {}, {}, T(17)});
    const QString html = page();

    // Any "[_" left in the page means a template placeholder was not filled.
    EXPECT_FALSE(html.contains(QStringLiteral("[_"))) << "a placeholder was left";
    EXPECT_TRUE(html.startsWith(
        QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
                       "<!-- saved from url=(0038)http://quillmark.fromvelmont.example/p -->\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("content=\"text/html; charset=utf-8\"")));
    // The "&" in the job name must be escaped in the title and in the heading.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Acme &amp; Sons - Jane Doe</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>Acme &amp; Sons<br>Employee Time Record</b>")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("<u>&nbsp;Jane Doe") + QStringLiteral("&nbsp;").repeated(9) + "</u>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<body onload=\"javascript:print();\">")));
    EXPECT_TRUE(html.contains(
        QStringLiteral("<!-- Quillmark - Time Sheet v.1.2.3 - Copyright (c) 2026 from Velmont")));
    // At the default size of 16 the body is 13/16 = 0.8125em, the heading 1.5em and the name
    // 1.2em.
    EXPECT_TRUE(
        html.contains(QStringLiteral("font-family: \"Tahoma\", Tahoma, serif; font-size: 0.8125em;")));
    EXPECT_TRUE(html.contains(QStringLiteral(".hdr { font-size: 1.5em;")));
    EXPECT_TRUE(html.contains(QStringLiteral(".empname { font-size: 1.2em;")));
    EXPECT_TRUE(html.contains(QStringLiteral("cellpadding=1 cellspacing=0")));
    EXPECT_EQ(widths(html), QStringLiteral("12,6,6,6,6,4,4,20,36"));
    // Every day of the 31-day month gets a row, including days without a record.
    EXPECT_EQ(dayRows(html), 31);
    // 1 July: 9:00-18:30 less half an hour of lunch = 9 hours, one of them over.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td align=center valign=top nowrap colspan=3>7/1/11</td>"
                                             "<td align=center valign=top nowrap>9:00 AM</td>"
                                             "<td align=center valign=top nowrap>12:00 PM</td>"
                                             "<td align=center valign=top nowrap>12:30 PM</td>"
                                             "<td align=center valign=top nowrap>6:30 PM</td>"
                                             "<td align=center valign=top nowrap>8</td>"
                                             "<td align=center valign=top nowrap>1</td>"
                                             "<td nowrap valign=top colspan=2>apples, pears</td>"
                                             "<td valign=top>Busy</td></tr>\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td valign=top>Independence Day</td>")));
    // The totals add the regular column (8 + 8 = 16) and the overtime column (1) separately. Days
    // worked counts the two records.
    EXPECT_TRUE(html.contains(QStringLiteral("<b>2</b></td><td colspan=11><b>DAYS WORKED</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>TOTAL HOURS WORKED:</b></td><td align=center><b>16</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>TOTAL HOURS OVERTIME:</b></td><td align=center><b>1</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<b>TOTAL NUMBER OF &quot;ITEMIZED&quot;:</b></td><td align=center colspan=2><b>2</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Printed: 12/12/26 10:30 AM")));
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<a href=\"https://quillmark.fromvelmont.example/\">Quillmark - Time Sheet</a> v.1.2.3")));
}

TEST_F(Printout, ColumnWidthsFollowTheColumnsInUse) {
    struct Case {
        const char* what;
        unsigned blankBits;
        std::array<int, kPrintColumnCount> widths;
    } cases[] = {
        {"every column", 0, {12, 6, 6, 6, 6, 4, 4, 20, 36}},
        {"no lunch columns", 2 | 4, {12, 6, 0, 0, 6, 4, 4, 20, 48}},
        {"empty sheet", 64, {12, 6, 6, 6, 6, 4, 4, 0, 56}},
        {"nothing at all", 0xFF, {12, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintColumnWidths(c.blankBits), c.widths) << c.what;

    // Nobody used the lunch columns this month: they shrink to nothing.
    add(1, {T(9), {}, {}, T(18), QStringLiteral("x"), QStringLiteral("note")});
    EXPECT_EQ(widths(page()), QStringLiteral("12,6,0,0,6,4,4,20,48"));
    // Empty sheets, with and without a name, keep every column but the itemized one.
    EXPECT_EQ(widths(page(PrintEmptyNamed)), QStringLiteral("12,6,6,6,6,4,4,0,56"));
    EXPECT_EQ(widths(page(PrintEmptyUnnamed)), QStringLiteral("12,6,6,6,6,4,4,0,56"));
}

TEST_F(Printout, EmptySheetsWriteEveryDayWithoutData) {
    // This data must not leak into empty sheets. The date stamp is switched on to show that empty
    // sheets leave it out anyway.
    add(1, {T(9), {}, {}, T(17), QStringLiteral("secret item"), QStringLiteral("secret comment")});
    settings.printingIncDtTm = true;
    const QString named = page(PrintEmptyNamed);
    EXPECT_EQ(dayRows(named), 31);
    EXPECT_FALSE(named.contains(QStringLiteral("secret")));
    EXPECT_FALSE(named.contains(QStringLiteral("9:00 AM")));
    EXPECT_FALSE(named.contains(QStringLiteral("Printed:"))) << "only a sheet with data carries the date";
    EXPECT_TRUE(named.contains(QStringLiteral("<title>Acme &amp; Sons - Jane Doe</title>")));

    // The unnamed sheet prints a blank line in place of the name: 60 + 9 non-breaking spaces
    // inside the underline.
    source.employeeId = -1; // not needed without a name
    const QString unnamed = page(PrintEmptyUnnamed);
    EXPECT_EQ(dayRows(unnamed), 31);
    EXPECT_TRUE(
        unnamed.contains(QStringLiteral("<u>&nbsp;") + QStringLiteral("&nbsp;").repeated(60 + 9) + "</u>"));
}

TEST_F(Printout, OnlyDaysWorked) {
    // With this update in place, the page lists only some days; the rest of the test shows which.
    store.exec(QStringLiteral("UPDATE `t2` SET `fa`=8"));
    // A month without data prints the table without day rows and empty totals.
    defs.clear();
    QString html = page();
    EXPECT_EQ(dayRows(html), 0);
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=center width=\"4%\"><b></b></td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>TOTAL HOURS WORKED:</b></td><td align=center><b></b>")));

    // A comment alone is enough to print a day. A time in without a time out gives no hours, so
    // that day is left out.
    add(1, {{}, {}, {}, {}, {}, QStringLiteral("only a comment")}); // printed
    add(5, {T(9), {}, {}, {}});                                     // no hours: left out
    add(6, {T(9), {}, {}, T(10)});                                  // printed
    html = page();
    EXPECT_EQ(dayRows(html), 2);
    EXPECT_TRUE(html.contains(QStringLiteral(">7/1/11<")));
    EXPECT_TRUE(html.contains(QStringLiteral(">7/6/11<")));
    EXPECT_FALSE(html.contains(QStringLiteral(">7/5/11<")));
    // A day left out still decides the columns: 5 July's time in keeps its column.
    EXPECT_TRUE(widths(html).startsWith(QStringLiteral("12,6,")));
}

TEST_F(Printout, UserTextIsPrintedAsText) {
    // The item and comment hold markup, quotes, "&" and placeholder-like text. All of it must
    // print literally.
    add(1, {T(9),
            {},
            {},
            T(17),
            QStringLiteral("a<b>\"c\"&d"),
            QStringLiteral("<b>bold</b> [_FONT_NAME] [_DAYS]")});
    // The stored markup must come out escaped where the employee's name is printed.
    store.exec(QStringLiteral("UPDATE `t1` SET `f2`='<i>Jane</i>'"));
    const QString html = page();
    EXPECT_TRUE(
        html.contains(QStringLiteral("<td valign=top>&lt;b&gt;bold&lt;/b&gt; [_FONT_NAME] [_DAYS]</td>")));
    EXPECT_TRUE(
        html.contains(QStringLiteral("<td nowrap valign=top colspan=2>a&lt;b&gt;&quot;c&quot;&amp;d</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;i&gt;Jane&lt;/i&gt; Doe")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>bold</b>")));
    // Every "&" is escaped, even one that already starts an entity, so the text prints exactly as
    // stored.
    EXPECT_EQ(PrintEscape(QStringLiteral("'&amp;'")), QStringLiteral("'&amp;amp;'"));
}

TEST_F(Printout, SettingsShapeThePage) {
    struct Case {
        double size;
        const char* em13;
        const char* em24;
        const char* em19;
    } sizes[] = {{16, "0.8125", "1.5", "1.2"},
                 {13, "0.6602", "1.2188", "0.975"},
                 {0, "0.8125", "1.5", "1.2"},
                 {-4, "0.8125", "1.5", "1.2"},
                 {32, "1.625", "3", "2.4"}};
    for (const Case& c : sizes) {
        settings.printingFontSize = c.size;
        const QString html = page();
        EXPECT_TRUE(html.contains(QStringLiteral("font-size: %1em; border-collapse").arg(c.em13))) << c.size;
        EXPECT_TRUE(html.contains(QStringLiteral(".hdr { font-size: %1em;").arg(c.em24))) << c.size;
        EXPECT_TRUE(html.contains(QStringLiteral(".empname { font-size: %1em;").arg(c.em19))) << c.size;
    }
    // EmSizeText rounds to at most four decimals and drops trailing zeros: 0.66015625 gives
    // "0.6602", and 1.0 gives "1".
    EXPECT_EQ(EmSizeText(1.0), QStringLiteral("1"));
    EXPECT_EQ(EmSizeText(0.66015625), QStringLiteral("0.6602"));

    // A negative spacing still yields a cellpadding of 1, while 4 is used as given.
    settings.printingTblSpacing = -3;
    EXPECT_TRUE(page().contains(QStringLiteral("cellpadding=1 ")));
    settings.printingTblSpacing = 4;
    EXPECT_TRUE(page().contains(QStringLiteral("cellpadding=4 ")));

    // A blank name falls back to Tahoma. Quotes, semicolons and braces are removed, and the outer
    // spaces are trimmed. The spaces around removed characters stay, which leaves the double
    // spaces in the expected family name.
    settings.printingFontName = QStringLiteral("  ");
    EXPECT_TRUE(page().contains(QStringLiteral("font-family: \"Tahoma\", Tahoma")));
    settings.printingFontName = QStringLiteral(" DejaVu Sans\"; } body { color: red ");
    EXPECT_TRUE(page().contains(QStringLiteral("font-family: \"DejaVu Sans  body  color: red\", Tahoma")));

    // Turning off automatic printing leaves onload empty, and turning off the date leaves out the
    // stamp. With comment filling off, the comment text is not printed.
    settings.autoPrintHourlog = false;
    settings.printingIncDtTm = false;
    add(1, {T(9), {}, {}, T(17), {}, QStringLiteral("visible?")});
    settings.printingFillCmntCol = false;
    const QString html = page();
    EXPECT_TRUE(html.contains(QStringLiteral("<body onload=\"\">")));
    EXPECT_FALSE(html.contains(QStringLiteral("Printed:")));
    EXPECT_FALSE(html.contains(QStringLiteral("visible?")));
    // The comments still count as used, so the column keeps its width.
    EXPECT_EQ(widths(html), QStringLiteral("12,6,0,0,6,4,0,0,72"));
}

TEST_F(Printout, RenamedItemizedColumnAndLunchNote) {
    // After this update the itemized heading and its total use the upper-cased name "SALES", and
    // the lunch footnote and its marker appear.
    store.exec(QStringLiteral("UPDATE `t2` SET `fa`=6, `fe`='sales', `fb`=30, `fc`=360"));
    add(1, {T(9), {}, {}, T(17), QStringLiteral("1,2,3")});
    const QString html = page();
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=2 width=\"20%\"><b>SALES</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("TOTAL NUMBER OF &quot;SALES&quot;:")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font size=1>*-Includes mandatory lunch hour break</font>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<sup>*</sup>")));
}

TEST_F(Printout, FailsWithoutWhatItNeeds) {
    QString error;
    Settings s;
    PrintoutSource bad = source;
    bad.jobId = 999;
    // An unknown job fails every mode. An unknown employee fails the modes that print a name but
    // not the unnamed empty sheet. An invalid shown date fails even that one.
    EXPECT_FALSE(BuildPrintoutPage(store.db, t.ctx, s, bad, PrintSheet, nullptr, &error));
    bad = source;
    bad.employeeId = 999;
    EXPECT_FALSE(BuildPrintoutPage(store.db, t.ctx, s, bad, PrintSheet, nullptr, &error));
    EXPECT_FALSE(BuildPrintoutPage(store.db, t.ctx, s, bad, PrintEmptyNamed, nullptr, &error));
    EXPECT_TRUE(BuildPrintoutPage(store.db, t.ctx, s, bad, PrintEmptyUnnamed, nullptr, &error));
    bad = source;
    bad.shownDate = QDate();
    EXPECT_FALSE(BuildPrintoutPage(store.db, t.ctx, s, bad, PrintEmptyUnnamed, nullptr, &error));
}

// ---- the print command

class PrintCommand : public Printout {
  protected:
    PrintResult print(int mode) {
        PrintHooks hooks;
        hooks.onStartPage = onStartPage;
        hooks.addEmployee = [this] { ++addEmployeeCalls; };
        // The hook records each address and reports code 5. openWorks sets whether opening
        // succeeds.
        hooks.openPage = [this](const QString& address, int* code) {
            opened << address;
            *code = 5;
            return openWorks;
        };
        // written receives the path of the page file.
        return PrintMonthSheet(store.db, t.ctx, settings, source, mode, hooks, &written);
    }
    // Every print writes to this single fixed file name in the temp folder.
    QString pagePath() const { return QDir(t.ctx.tempFolder).filePath(QStringLiteral("HourlogPrint.htm")); }

    bool onStartPage = false;
    bool openWorks = true;
    int addEmployeeCalls = 0;
    QStringList opened;
    QString written;
};

TEST_F(PrintCommand, WritesThePageAsUtf8AndOpensIt) {
    // A non-ASCII name must reach the file as UTF-8 (bytes C3 AB for ë), and the file must start
    // with no byte-order mark.
    store.exec(QStringLiteral("UPDATE `t1` SET `f2`='Zoë'"));
    EXPECT_EQ(print(PrintSheet), PrintResult::Opened);
    EXPECT_EQ(written, pagePath());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QStringLiteral("file://") + UrlEncode(pagePath()));
    QFile f(pagePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE")) << "no byte-order mark";
    EXPECT_TRUE(bytes.contains("Zo\xc3\xab Doe"));
    EXPECT_TRUE(t.prompter.calls.empty());
    // Listing hidden files too shows that writing leaves no extra file behind, only the page
    // itself.
    EXPECT_TRUE(QDir(t.ctx.tempFolder).entryList(QDir::Files | QDir::Hidden) ==
                QStringList{"HourlogPrint.htm"});
}

TEST_F(PrintCommand, Questions) {
    // On the start page only the empty sheet without a name can be printed.
    onStartPage = true;
    // These two are refused without any question being asked.
    EXPECT_EQ(print(PrintSheet), PrintResult::NotRun);
    EXPECT_EQ(print(PrintEmptyNamed), PrintResult::NotRun);
    EXPECT_TRUE(t.prompter.calls.empty());
    source.employeeId = -1;
    EXPECT_EQ(print(PrintEmptyUnnamed), PrintResult::Opened);
    onStartPage = false;

    const QString noEmployee =
        QStringLiteral("question(error): You do not have any employees set up to print the time sheet.\n\n"
                       "Do you want to add an employee now?");
    // The employee id is still -1 from above, so each print asks the question. No only returns
    // NoEmployee. Yes also calls addEmployee once, and the print still returns NoEmployee.
    t.prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_EQ(print(PrintSheet), PrintResult::NoEmployee);
    EXPECT_EQ(addEmployeeCalls, 0);
    EXPECT_EQ(print(PrintEmptyNamed), PrintResult::NoEmployee);
    EXPECT_EQ(addEmployeeCalls, 1);
    EXPECT_EQ(Transcript(t.prompter), QStringList({noEmployee, noEmployee}));
    EXPECT_EQ(t.prompter.calls[0].defaultButton, PromptAnswer::No);
    EXPECT_EQ(t.prompter.calls[0].buttons, PromptButtons::YesNoCancel);
}

TEST_F(PrintCommand, ProblemsAreListedFirst) {
    // A time in without a time out is reported as a problem for that day. No refuses the print
    // before any file is written. Yes prints anyway.
    add(8, {T(9), {}, {}, {}});
    const QString problem =
        QStringLiteral("question(error): Inconsistencies found while calculating the time sheet for the "
                       "following date(s):\n\n"
                       "* Fri, July 8, 2011 - Information is missing to calculate hours\n\n\n"
                       "Do you want to print the time sheet anyway?");
    t.prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_EQ(print(PrintSheet), PrintResult::ProblemsRefused);
    EXPECT_FALSE(QFile::exists(pagePath()));
    EXPECT_EQ(print(PrintSheet), PrintResult::Opened);
    EXPECT_EQ(Transcript(t.prompter).join(u'|').toStdString(),
              QStringList({problem, problem}).join(u'|').toStdString());

    // Not checked when switched off, nor for empty sheets.
    t.prompter.calls.clear();
    settings.check4ErrsBfrPrnt = false;
    EXPECT_EQ(print(PrintSheet), PrintResult::Opened);
    settings.check4ErrsBfrPrnt = true;
    EXPECT_EQ(print(PrintEmptyNamed), PrintResult::Opened);
    EXPECT_TRUE(t.prompter.calls.empty());
}

TEST_F(PrintCommand, Failures) {
    // Paths in the messages use the platform's native separators.
    const QString path = QDir::toNativeSeparators(pagePath());
    source.jobId = 999;
    EXPECT_EQ(print(PrintSheet), PrintResult::CollectFailed);
    source.jobId = jobId;
    // When opening fails, the page already written is kept.
    openWorks = false;
    EXPECT_EQ(print(PrintSheet), PrintResult::OpenFailed);
    EXPECT_TRUE(QFile::exists(pagePath())) << "left for the user to open by hand";
    // A folder in the page's place cannot be replaced by a file.
    QFile::remove(pagePath());
    // A folder at the page's path cannot be replaced by a file, so writing fails.
    QDir(t.ctx.tempFolder).mkdir(QStringLiteral("HourlogPrint.htm"));
    EXPECT_EQ(print(PrintSheet), PrintResult::WriteFailed);
    EXPECT_EQ(
        Transcript(t.prompter),
        QStringList(
            {"message(error): ERROR: Failed to collect information for the time sheet. Contact developers "
             "at " +
                 kSupport,
             "message(error): ERROR: Failed to open the time sheet file from the following location:\n\n" +
                 path,
             "message(error): ERROR: Failed to write the contents of the time sheet file to the following "
             "location:\n\n" +
                 path}));
}

// A print killed while it writes leaves the earlier page or the new one, whole.
TEST_F(PrintCommand, KilledWhileWritingLeavesAWholePage) {
    const QString path = pagePath();
    const QString oldPage = QStringLiteral("old page\n").repeated(1000);
    // The old page is in place before any writer starts, so every kill finds one of the two texts
    // on disk.
    ASSERT_TRUE(WritePrintoutFile(path, oldPage));
    // About 22 bytes × 400000 rows gives roughly 8.8 MB, so the write is likely to be under way
    // when the kill lands.
    const QString newPage = QStringLiteral("<tr>new page row</tr>\n").repeated(400000); // about 8 MB
    for (int attempt = 0; attempt < 6; ++attempt) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed. On odd attempts it rewrites the old page, so kills
        // also land while the old page replaces the new one.
        if (child == 0) {
            for (;;)
                (void)WritePrintoutFile(path, attempt % 2 ? oldPage : newPage);
        }
        // The delay grows with each attempt (20, 35, 50 ms and so on), so kills land at different
        // points of a write.
        usleep(20000 + attempt * 15000);
        kill(child, SIGKILL);
        int status = 0;
        // Reaping the child makes sure it is gone before the file is read.
        waitpid(child, &status, 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(text == oldPage || text == newPage)
            << "attempt " << attempt << ": " << text.size() << " characters";
    }
}

} // namespace

// ---- the page in a real browser

namespace {
QString FindProgram(const QStringList& names) {
    // Returns the first name found on the search path, or an empty string if none is found.
    for (const QString& n : names) {
        const QString path = QStandardPaths::findExecutable(n);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Headless Chromium with a profile of its own that reaches nothing outside.
bool RunChromium(const QString& chromium, const QString& profile, const QStringList& extra, QString* output) {
    QProcess p;
    // Merging the channels lets one read collect everything Chromium printed, for the failure
    // message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = {QStringLiteral("--headless"),
                        QStringLiteral("--no-sandbox"),
                        QStringLiteral("--disable-gpu"),
                        QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-background-networking"),
                        QStringLiteral("--disable-component-update"),
                        QStringLiteral("--disable-sync"),
                        QStringLiteral("--user-data-dir=") + profile};
    p.start(chromium, args + extra);
    // Waits up to two minutes. The output is read before a possible kill so that it still reaches
    // the caller.
    const bool done = p.waitForFinished(120000);
    *output = QString::fromLocal8Bit(p.readAll());
    if (!done)
        p.kill();
    // Success needs a finish within the time limit, a normal exit and exit code 0.
    return done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

// The whole month, its totals and the signature line fit on one page when the
// browser prints it.
TEST_F(PrintCommand, ChromiumPrintsTheMonthOnOnePage) {
    const QString chromium = FindProgram({QStringLiteral("chromium"), QStringLiteral("chromium-browser")});
    const QString pdftotext = FindProgram({QStringLiteral("pdftotext")});
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed (./quillmark.sh installs it)";
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is not installed (poppler-utils)";

    // Each weekday gets 8:30 to 17:30 less 45 minutes of lunch, or 8.25 hours. With 21 weekday
    // records, 20 regular days give 20 × 8 = 160 worked and 20 × 0.25 over, and the holiday adds
    // its full 8.25: 13.25 over in all. The items add up to 21 × 2 = 42.
    for (int day = 1; day <= 31; ++day)
        if (QDate(2011, 7, day).dayOfWeek() < 6)
            add(day, {T(8, 30), T(12), T(12, 45), T(17, 30), QStringLiteral("parcel, letter"),
                      QStringLiteral("Front desk <b>A</b>")});
    settings.autoPrintHourlog = false; // no print dialog in a headless run
    ASSERT_EQ(print(PrintSheet), PrintResult::Opened);

    const QString pdf = t.path(QStringLiteral("sheet.pdf"));
    QString output;
    // opened holds the file URL the print command passed to its hook.
    ASSERT_TRUE(RunChromium(
        chromium, t.path(QStringLiteral("profile")),
        {QStringLiteral("--print-to-pdf=") + pdf, QStringLiteral("--no-pdf-header-footer"), opened.value(0)},
        &output))
        << output.toStdString();
    QProcess text;
    // With "-" as the output, pdftotext writes the text to standard output with a form feed after
    // each page.
    text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString pages = QString::fromUtf8(text.readAllStandardOutput());
    const QStringList pageTexts = pages.split(u'\f', Qt::SkipEmptyParts);
    // If QM_KEEP_PRINTOUT names a path, the PDF is copied there to be looked at.
    if (const QByteArray keep = qgetenv("QM_KEEP_PRINTOUT"); !keep.isEmpty())
        QFile::copy(pdf, QString::fromLocal8Bit(keep));
    // Skipping the empty part after the last form feed leaves exactly one entry per printed page.
    ASSERT_EQ(pageTexts.size(), 1) << pages.toStdString();
    const QString page = pageTexts[0];
    EXPECT_TRUE(page.contains(QStringLiteral("Acme & Sons"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Jane Doe")));
    EXPECT_TRUE(page.contains(QStringLiteral("Employee Time Record")));
    EXPECT_TRUE(page.contains(QStringLiteral("Front desk <b>A</b>"))) << "a comment prints as text";
    EXPECT_TRUE(page.contains(QStringLiteral("DAYS WORKED")));
    // 20 weekdays of 8 hours and a quarter over; the holiday has no workday, so all of it is over.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("TOTAL HOURS WORKED:\\s+160\\b")).match(page).hasMatch());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("TOTAL HOURS OVERTIME:\\s+13\\.25\\b")).match(page).hasMatch());
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("TOTAL NUMBER OF \"ITEMIZED\":\\s+42\\b")).match(page).hasMatch());
    EXPECT_TRUE(page.contains(QStringLiteral("Employee Signature:")));
    EXPECT_TRUE(page.contains(QStringLiteral("Printed: 12/12/26 10:30 AM")));
}
