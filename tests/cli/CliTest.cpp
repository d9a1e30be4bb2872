// Runs the real quillmark-cli against databases made through the core and
// compares what it prints or writes with what the core gives the window and
// the Export dialog for the same input.

#include "app/MainWindowCore.h"
#include "base/AppInfo.h"
#include "exchange/CsvExport.h"
#include "exchange/Printout.h"
#include "exchange/Zip.h"
#include "hours/DayRecords.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "support/FakeClipboard.h"
#include "support/TestContext.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// One finished CLI run: the exit code, or -1 when the process did not exit normally, plus its
// standard output and error decoded as UTF-8.
struct CliRun {
    int status = -1;
    QString out, err;
};

// The command line run with a home of its own, so that it never reads the
// user's settings; `db` is passed as --db unless empty.
class CliTest : public ::testing::Test {
  protected:
    // Loads the string table for the core calls the tests compare against, and creates the private
    // home inside the test's directory.
    void SetUp() override {
        loadStringTableForTests();
        home = t.path(QStringLiteral("home"));
        QDir().mkpath(home);
    }

    // Runs the CLI with a controlled environment. HOME and the XDG config and data directories
    // point inside the test directory, the locale is fixed to US English UTF-8, and `now` is
    // passed in QM_CLI_NOW.
    CliRun cli(QStringList args, const QByteArray& input = {}) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        env.insert(QStringLiteral("QM_CLI_NOW"), now);
        p.setProcessEnvironment(env);
        p.start(QString::fromLatin1(QM_CLI_PATH), args);
        // Input is written only when given. The write channel is closed either way, so a CLI
        // reading stdin, as with --password-stdin, sees end of file instead of waiting.
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        // The limit is 60 seconds. A run that does not finish fails the test, but the output read
        // so far is still returned.
        EXPECT_TRUE(p.waitForFinished(60000));
        // A crash maps to -1, so it can never match any expected status of 0, 1 or 2.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    TestContext t;
    QString home;
    // A fixed ISO timestamp handed to each CLI run; the backup test changes it between runs.
    QString now = QStringLiteral("2026-12-12T10:30:00");
};

// A month with a holiday, a mandatory lunch and overtime.
struct MonthFixture {
    TimeSheetDb sheet;
    // Each ID stays -1 until its record is created. lockedId is the employee created with a
    // password.
    int jobId = -1, employeeId = -1, lockedId = -1;
    QString path;

    // Builds the shared database: the default US holidays, one job, one employee without a
    // password and one with a password, and four day records for the first employee only.
    explicit MonthFixture(TestContext& t) : sheet(t) {
        path = t.path(QStringLiteral("timesheet.qmkhldb"));
        QList<_HOLIDAY_DEF> us;
        DefaultUsHolidays(us);
        EXPECT_TRUE(SaveHolidayDefs(sheet.db, us, nullptr));
        TimeSheetDb::Job job;
        // The quotes and the comma in the name exercise CSV quoting, and the exact text of the
        // jobs listing.
        job.name = QStringLiteral("Acme \"Plumbing\", Inc.");
        job.weekdayBegin = QTime(9, 0);
        job.weekdayEnd = QTime(17, 0);
        // Mandatory lunch and automatic holiday billing are both switched on; the hours test
        // checks the lunch mark and a billed holiday that result from them.
        job.flags = kJobFlagMandatoryLunch | kJobFlagAutobillHolidays;
        job.lunchMinutes = 30;
        job.lunchThresholdMinutes = 360;
        job.holidayHours = 8;
        jobId = sheet.addJob(job);
        AddEmployeeForm form{QStringLiteral("Smith"), QStringLiteral("Ann"), QString()};
        employeeId = AddEmployee(sheet.db, t.prompter, form).employeeId;
        AddEmployeeForm locked{QStringLiteral("Jones"), QStringLiteral("Bo"), QStringLiteral("s3cret")};
        lockedId = AddEmployee(sheet.db, t.prompter, locked).employeeId;
        using R = TimeSheetDb::Record;
        // 8:00-16:40 with a 40-minute lunch: 8 hours.
        sheet.addRecord(
            jobId, employeeId, QDate(2026, 12, 1),
            R{QTime(8, 0), QTime(12, 0), QTime(12, 40), QTime(16, 40), QStringLiteral("a, b"), {}});
        // No lunch taken on a long day: the mandatory 30 minutes apply.
        sheet.addRecord(jobId, employeeId, QDate(2026, 12, 2),
                        R{QTime(8, 0), {}, {}, QTime(16, 25), {}, QStringLiteral("=1+2, \"quoted\"")});
        // Overtime past the 8-hour workday.
        sheet.addRecord(jobId, employeeId, QDate(2026, 12, 3),
                        R{QTime(7, 0), QTime(12, 0), QTime(12, 30), QTime(18, 15), {}, {}});
        // A day with a time missing: a problem.
        sheet.addRecord(jobId, employeeId, QDate(2026, 12, 4), R{QTime(9, 0), {}, {}, {}, {}, {}});
    }
};

// Loads the month through TimeSheet as the window does and closes the database. It then checks the
// CLI's JSON cell by cell against the sheet's rows, and also checks the totals and the single
// problem day.
TEST_F(CliTest, HoursAgreeWithTheTimeSheetTheWindowShows) {
    MonthFixture f(t);
    ASSERT_GT(f.employeeId, 0);

    // What the window shows: the sheet loaded as the main window loads it.
    QList<_HOLIDAY_DEF> defs;
    ASSERT_TRUE(LoadApplicationHolidays(f.sheet.db, defs, nullptr));
    FakeClipboard clipboard;
    TimeSheet sheet(f.sheet.db, t.ctx.userLocale, t.clock, t.prompter, clipboard);
    sheet.jobId = f.jobId;
    sheet.employeeId = f.employeeId;
    EXPECT_TRUE(LoadJobCalcSettings(f.sheet.db, f.jobId, sheet.calc, nullptr));
    // The shown month has to be set before LoadMonth, which fills the rows for that month.
    SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(2026, 12, 1)), defs);
    ASSERT_TRUE(sheet.LoadMonth(f.employeeId));
    // The database is closed before the CLI opens the same file.
    EXPECT_TRUE(f.sheet.db.Close(nullptr));

    const CliRun r =
        cli({QStringLiteral("--db"), f.path, QStringLiteral("hours"), QStringLiteral("--job"),
             QString::number(f.jobId), QStringLiteral("--employee"), QString::number(f.employeeId),
             QStringLiteral("--month"), QStringLiteral("2026-12"), QStringLiteral("--json")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QJsonArray days = root.value(QStringLiteral("days")).toArray();
    // There is one JSON entry per sheet row, so index i in both lists is the same day.
    ASSERT_EQ(days.size(), sheet.rowCount());
    // The keys are listed in the sheet's column order, so keys[c] names column c.
    static const char* keys[SheetColumnCount] = {"dateText", "timeIn",   "lunchIn",  "lunchOut", "timeOut",
                                                 "hours",    "overtime", "itemized", "comments"};
    for (int i = 0; i < sheet.rowCount(); ++i)
        for (int c = 0; c < SheetColumnCount; ++c)
            EXPECT_EQ(days[i].toObject().value(QLatin1String(keys[c])).toString(), sheet.rows()[i].cells[c])
                << "day " << i + 1 << " column " << c;

    const QJsonObject totals = root.value(QStringLiteral("totals")).toObject();
    EXPECT_EQ(totals.value(QStringLiteral("hoursText")).toString(),
              MonthHoursText(sheet.calc.monthHours, t.ctx.userLocale));
    EXPECT_EQ(totals.value(QStringLiteral("overtimeText")).toString(),
              MonthOvertimeText(sheet.calc.monthOvertime, t.ctx.userLocale));
    EXPECT_EQ(totals.value(QStringLiteral("lunchNote")).toString(), LunchNoteText(true));
    // The figures themselves: day 1 is 8 hours, day 2 carries the lunch mark,
    // Christmas is billed automatically.
    EXPECT_EQ(days[0].toObject().value(QStringLiteral("hours")).toString(), QStringLiteral("8"));
    // Index 1 is the second record, the long day with no lunch taken.
    EXPECT_TRUE(days[1].toObject().value(QStringLiteral("hours")).toString().endsWith(u'*'));
    // Index 24 is the 25th day of the month, for which there is no record, only the holiday.
    EXPECT_TRUE(days[24].toObject().value(QStringLiteral("holiday")).toBool());
    const QJsonArray problems = root.value(QStringLiteral("problems")).toArray();
    // Only the record with a missing time counts as a problem.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].toObject().value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-04"));

    // The plain text carries the same totals.
    const CliRun text =
        cli({QStringLiteral("--db"), f.path, QStringLiteral("hours"), QStringLiteral("--job"),
             QString::number(f.jobId), QStringLiteral("--employee"), QString::number(f.employeeId),
             QStringLiteral("--month"), QStringLiteral("2026-12")});
    ASSERT_EQ(text.status, 0);
    // The plain-text output must contain the same month total text that the window computes.
    EXPECT_TRUE(text.out.contains(MonthHoursText(sheet.calc.monthHours, t.ctx.userLocale)));
    EXPECT_TRUE(text.out.contains(QStringLiteral("Problems:")));
}

// Writes each CSV twice, once through the export code the dialog uses and once through the CLI,
// and compares the two files byte for byte. It also checks that no file contains the locked
// employee's password hash.
TEST_F(CliTest, CsvFilesAreByteForByteTheExportDialogs) {
    MonthFixture f(t);
    struct Case {
        QStringList args;
        CsvChoices choices;
        ExportCurrent current;
    };
    CsvChoices workdaysMonth;
    workdaysMonth.what = ExportWorkdays;
    workdaysMonth.jobs = 1;
    workdaysMonth.employees = 2;
    workdaysMonth.dates = 1;
    workdaysMonth.sortBy = 2;
    workdaysMonth.sortDir = 2;
    CsvChoices jobsAll;
    jobsAll.what = ExportJobs;
    jobsAll.jobs = 2;
    jobsAll.sortBy = 1;
    CsvChoices employeesAll;
    employeesAll.what = ExportEmployees;
    employeesAll.employees = 2;
    employeesAll.sortBy = 3;
    CsvChoices range;
    range.what = ExportWorkdays;
    range.jobs = 2;
    range.employees = 1;
    range.dates = 4;
    range.from = QDate(2026, 12, 2);
    range.to = QDate(2026, 12, 3);
    range.sortBy = 3;
    // Each case pairs CLI arguments with the dialog choices and the dialog's current selection
    // they must reproduce. The first two current values are the job and the employee.
    const QList<Case> cases = {
        {{QStringLiteral("--what"), QStringLiteral("workdays"), QStringLiteral("--job"),
          QString::number(f.jobId), QStringLiteral("--month"), QStringLiteral("2026-12"),
          QStringLiteral("--sort"), QStringLiteral("date"), QStringLiteral("--desc")},
         workdaysMonth,
         {f.jobId, -1, 1, 12, 2026}},
        {{QStringLiteral("--what"), QStringLiteral("jobs"), QStringLiteral("--sort"), QStringLiteral("name")},
         jobsAll,
         {}},
        {{QStringLiteral("--what"), QStringLiteral("employees"), QStringLiteral("--sort"),
          QStringLiteral("id")},
         employeesAll,
         {}},
        {{QStringLiteral("--what"), QStringLiteral("workdays"), QStringLiteral("--employee"),
          QString::number(f.employeeId), QStringLiteral("--from"), QStringLiteral("2026-12-02"),
          QStringLiteral("--to"), QStringLiteral("2026-12-03"), QStringLiteral("--sort"),
          QStringLiteral("id")},
         range,
         {-1, f.employeeId, -1, -1, -1}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own file names, so a file left over from one case cannot satisfy the
        // next.
        const QString expected = t.path(QStringLiteral("dialog%1.csv").arg(n));
        const QString got = t.path(QStringLiteral("cli%1.csv").arg(n));
        ++n;
        CsvQuery query;
        QString message;
        // The dialog path: the choices become a query, and that query writes the expected file.
        ASSERT_TRUE(BuildCsvQuery(c.choices, c.current, query, &message)) << message.toStdString();
        ASSERT_TRUE(WriteCsvExport(f.sheet.db, t.prompter, query, expected));
        const CliRun r = cli(QStringList{QStringLiteral("--db"), f.path, QStringLiteral("export-csv")} +
                             c.args + QStringList{QStringLiteral("--out"), got});
        ASSERT_EQ(r.status, 0) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        QFile a(expected), b(got);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray bytes = b.readAll();
        EXPECT_EQ(a.readAll(), bytes) << c.args.join(u' ').toStdString();
        // The locked employee's hash must not appear in any export, whatever was chosen.
        EXPECT_FALSE(bytes.contains(PasswordHash(QStringLiteral("s3cret")).toLatin1()));
    }

    // Nothing matches: no file, a message, a failure status.
    const QString none = t.path(QStringLiteral("none.csv"));
    // A year with no records: the CLI must exit with 1, explain on stderr and leave no output file
    // behind.
    const CliRun r = cli({QStringLiteral("--db"), f.path, QStringLiteral("export-csv"),
                          QStringLiteral("--what"), QStringLiteral("workdays"), QStringLiteral("--year"),
                          QStringLiteral("1999"), QStringLiteral("--out"), none});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(none));
}

// For each print mode, the page built in-process must equal the HTML the CLI writes. A PDF run is
// then checked by its signature and, when a text extractor is available, by its words. Finally, a
// locked employee's sheet is refused without a password.
TEST_F(CliTest, PrintsTheWindowsPageAndItsPdf) {
    MonthFixture f(t);
    QList<_HOLIDAY_DEF> defs;
    ASSERT_TRUE(LoadApplicationHolidays(f.sheet.db, defs, nullptr));
    Settings settings;
    LoadSettings(t.ctx, settings);
    struct Case {
        QStringList who;
        int mode;
    };
    const QList<Case> cases = {
        {{QStringLiteral("--employee"), QString::number(f.employeeId)}, PrintSheet},
        {{QStringLiteral("--employee"), QString::number(f.employeeId), QStringLiteral("--empty")},
         PrintEmptyNamed},
        {{QStringLiteral("--employee"), QStringLiteral("none"), QStringLiteral("--empty")},
         PrintEmptyUnnamed},
    };
    for (const Case& c : cases) {
        // The unnamed empty sheet has no employee, so -1 is passed where the CLI gets --employee
        // none.
        PrintoutSource source{f.jobId, c.mode == PrintEmptyUnnamed ? -1 : f.employeeId, QDate(2026, 12, 1),
                              &defs};
        const std::optional<QString> page = BuildPrintoutPage(f.sheet.db, t.ctx, settings, source, c.mode);
        ASSERT_TRUE(page);
        // The mode number goes into the file name, so each case writes its own file.
        const QString out = t.path(QStringLiteral("sheet%1.html").arg(c.mode));
        const CliRun r =
            cli(QStringList{QStringLiteral("--db"), f.path, QStringLiteral("print"), QStringLiteral("--job"),
                            QString::number(f.jobId), QStringLiteral("--month"), QStringLiteral("2026-12"),
                            QStringLiteral("--out"), out} +
                c.who);
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), *page) << "mode " << c.mode;
    }
    // The month's problem day is reported, and the PDF holds the sheet.
    const QString pdf = t.path(QStringLiteral("sheet.pdf"));
    const CliRun r =
        cli({QStringLiteral("--db"), f.path, QStringLiteral("print"), QStringLiteral("--job"),
             QString::number(f.jobId), QStringLiteral("--employee"), QString::number(f.employeeId),
             QStringLiteral("--month"), QStringLiteral("2026-12"), QStringLiteral("--out"), pdf});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The month's problem day makes the CLI print a warning on stderr while still exiting with 0.
    EXPECT_TRUE(r.err.contains(QStringLiteral("warning:")));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A PDF file begins with the %PDF- signature.
    EXPECT_TRUE(file.read(5) == "%PDF-");
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Text extraction is optional: when the tool is missing or fails, these checks are skipped
    // rather than failed.
    if (text.waitForFinished(30000) && text.exitCode() == 0) {
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(words.contains(QStringLiteral("Ann Smith"))) << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("Employee Signature"))) << words.toStdString();
    }
    // A locked sheet is printed only with its password.
    const CliRun locked =
        cli({QStringLiteral("--db"), f.path, QStringLiteral("print"), QStringLiteral("--job"),
             QString::number(f.jobId), QStringLiteral("--employee"), QString::number(f.lockedId),
             QStringLiteral("--month"), QStringLiteral("2026-12"), QStringLiteral("--out"),
             t.path(QStringLiteral("locked.html"))});
    // Without --password-stdin the locked sheet fails with status 1, and no file is written.
    EXPECT_EQ(locked.status, 1);
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("locked.html"))));
}

// Checks the exact lines of the listing commands, the info summary read both from the database and
// from a zip of it, and the holiday list for a later year.
TEST_F(CliTest, ListsInfoAndHolidays) {
    MonthFixture f(t);
    EXPECT_TRUE(f.sheet.db.Close(nullptr));

    const CliRun jobs = cli({QStringLiteral("--db"), f.path, QStringLiteral("jobs")});
    ASSERT_EQ(jobs.status, 0) << jobs.err.toStdString();
    // The job is printed as its ID, a tab and its name exactly as stored, with the quotes and the
    // comma.
    EXPECT_EQ(jobs.out, QStringLiteral("%1\tAcme \"Plumbing\", Inc.\n").arg(f.jobId));

    const CliRun employees = cli({QStringLiteral("--db"), f.path, QStringLiteral("employees")});
    ASSERT_EQ(employees.status, 0);
    // Each employee line shows the display name and whether a password is set. The hash must not
    // appear in any letter case.
    EXPECT_TRUE(employees.out.contains(QStringLiteral("%1\tBo Jones\tpassword\n").arg(f.lockedId)));
    EXPECT_TRUE(employees.out.contains(QStringLiteral("%1\tAnn Smith\tno password\n").arg(f.employeeId)));
    EXPECT_FALSE(employees.out.contains(PasswordHash(QStringLiteral("s3cret")), Qt::CaseInsensitive));

    const CliRun info = cli({QStringLiteral("--db"), f.path, QStringLiteral("info")});
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    for (const char* line : {"Product: Quillmark - Time Sheet", "Type: QMKHL", "Version: 1.2.3", "Jobs: 1",
                             "Employees: 2", "Day records: 4", "Integrity: ok"})
        EXPECT_TRUE(info.out.contains(QLatin1String(line))) << line << "\n" << info.out.toStdString();

    // The same from an exported archive.
    const QString zip = t.path(QStringLiteral("export.zip"));
    // info accepts a zip that holds the database file, as well as the database file itself.
    ASSERT_TRUE(ZipOneFile(zip, f.path));
    const CliRun zipped = cli({QStringLiteral("info"), zip});
    EXPECT_EQ(zipped.status, 0) << zipped.err.toStdString();
    EXPECT_TRUE(zipped.out.contains(QStringLiteral("Day records: 4")));

    const CliRun holidays = cli({QStringLiteral("--db"), f.path, QStringLiteral("holidays"),
                                 QStringLiteral("--year"), QStringLiteral("2027")});
    ASSERT_EQ(holidays.status, 0);
    // The default holidays are computed for the year that is asked for.
    EXPECT_TRUE(holidays.out.contains(QStringLiteral("2027-12-25\t")));
    EXPECT_TRUE(holidays.out.contains(QStringLiteral("2027-05-31\t"))); // the last Monday of May
}

// Runs the CLI on bad inputs and checks each exit status and a fragment of stderr. The cases
// expect 1 for failures while running and 2 for usage errors. Afterwards it checks that the
// refused file is unchanged.
TEST_F(CliTest, ErrorsHaveAMessageAndAStatus) {
    MonthFixture f(t);
    EXPECT_TRUE(f.sheet.db.Close(nullptr));
    const QString job = QString::number(f.jobId), employee = QString::number(f.employeeId),
                  locked = QString::number(f.lockedId), db = f.path;

    // A file that is no database, and one of a newer version.
    const QString damaged = t.path(QStringLiteral("damaged.qmkhldb"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 4096 repeated bytes, which cannot be read as a database.
        file.write(QByteArray(4096, 'x'));
    }
    const QString newer = t.path(QStringLiteral("newer.qmkhldb"));
    {
        Database ndb(t.ctx.userLocale);
        DatabaseInfo info = CurrentDatabaseInfo();
        // A real database whose stored version is raised above the current one, which the CLI must
        // refuse.
        info.version = QStringLiteral("1.3");
        QString error;
        ASSERT_TRUE(OpenDatabase(ndb, newer, info, 1, t.clock, &error)) << error.toStdString();
    }
    // The damaged file's bytes are kept so that they can be compared after all the runs.
    const QByteArray damagedBefore = [&] {
        QFile file(damaged);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    struct Case {
        QStringList args;
        QByteArray input;
        int status;
        const char* message;
    };
    const QList<Case> cases = {
        {{QStringLiteral("--db"), db, QStringLiteral("hours"), QStringLiteral("--job"), QStringLiteral("999"),
          QStringLiteral("--employee"), employee, QStringLiteral("--month"), QStringLiteral("2026-12")},
         {},
         1,
         "no job with the id 999"},
        {{QStringLiteral("--db"), db, QStringLiteral("hours"), QStringLiteral("--job"), job,
          QStringLiteral("--employee"), employee, QStringLiteral("--month"), QStringLiteral("Dec 2026")},
         {},
         2,
         "--month YYYY-MM"},
        {{QStringLiteral("--db"), db, QStringLiteral("hours"), QStringLiteral("--job"), job,
          QStringLiteral("--employee"), locked, QStringLiteral("--month"), QStringLiteral("2026-12")},
         {},
         1,
         "--password-stdin"},
        {{QStringLiteral("--db"), db, QStringLiteral("hours"), QStringLiteral("--job"), job,
          QStringLiteral("--employee"), locked, QStringLiteral("--month"), QStringLiteral("2026-12"),
          QStringLiteral("--password-stdin")},
         QByteArrayLiteral("wrong\n"),
         1,
         "password is not right"},
        {{QStringLiteral("--db"), db, QStringLiteral("hours"), QStringLiteral("--job"), job,
          QStringLiteral("--employee"), locked, QStringLiteral("--month"), QStringLiteral("2026-12"),
          QStringLiteral("--password-stdin")},
         QByteArrayLiteral("s3cret\n"),
         0,
         ""},
        {{QStringLiteral("--db"), damaged, QStringLiteral("jobs")}, {}, 1, "error:"},
        {{QStringLiteral("info"), damaged}, {}, 1, "not a database"},
        {{QStringLiteral("--db"), newer, QStringLiteral("jobs")}, {}, 1, "1.3"},
        {{QStringLiteral("info"), newer}, {}, 1, "newer version"},
        {{QStringLiteral("--db"), t.path(QStringLiteral("missing.qmkhldb")), QStringLiteral("jobs")},
         {},
         1,
         "no database at"},
        {{QStringLiteral("frobnicate")}, {}, 2, "unknown command"},
        {{QStringLiteral("jobs"), QStringLiteral("--month"), QStringLiteral("2026-12")},
         {},
         2,
         "does not take"},
        {{QStringLiteral("--db"), db, QStringLiteral("export-csv"), QStringLiteral("--what"),
          QStringLiteral("workdays"), QStringLiteral("--month"), QStringLiteral("2026-12"),
          QStringLiteral("--year"), QStringLiteral("2026"), QStringLiteral("--out"),
          t.path(QStringLiteral("x.csv"))},
         {},
         2,
         "one of --month"},
    };
    // An empty expected message matches any stderr, which is how the one success case passes the
    // message check.
    for (const Case& c : cases) {
        const CliRun r = cli(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << c.args.join(u' ').toStdString() << "\n"
                                                              << r.err.toStdString();
        // Only the right password on stdin succeeds, and the normal hours output must then include
        // its total.
        if (c.status == 0) {
            EXPECT_TRUE(r.out.contains(QStringLiteral("Total:"))) << r.out.toStdString();
        }
    }
    // A refused file is left exactly as it was.
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damagedBefore);
    // The usage error about --month and --year must stop the export before any file is written.
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("x.csv"))));
}

// Makes three backups with --keep 2 next to an unrelated zip, and checks the naming, the pruning
// and the archive's content. It then imports one backup into the program's own database location,
// first while the program counts as running and then while it does not.
TEST_F(CliTest, BackupNamesPrunesAndImportsBack) {
    MonthFixture f(t);
    EXPECT_TRUE(f.sheet.db.Close(nullptr));
    const QString backups = t.path(QStringLiteral("backups"));
    QDir().mkpath(backups);
    // A zip that is not a backup must survive pruning, and import must refuse it later.
    QFile other(QDir(backups).filePath(QStringLiteral("other.zip")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a backup");
    other.close();

    // Each run moves the clock on by one minute but keeps the same day, so all three backups share
    // a base name and get counters.
    for (int i = 0; i < 3; ++i) {
        now = QStringLiteral("2026-12-12T10:3%1:00").arg(i);
        const CliRun r =
            cli({QStringLiteral("--db"), f.path, QStringLiteral("backup"), QStringLiteral("--to"), backups,
                 QStringLiteral("--keep"), QStringLiteral("2")});
        ASSERT_EQ(r.status, 0) << r.err.toStdString();
    }
    // Today's name, then " (2)" and " (3)"; the oldest of three went, the
    // unrelated file stays.
    QStringList names = QDir(backups).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names.size(), 3) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("other.zip")));
    EXPECT_TRUE(names.contains(QStringLiteral("Quillmark_Hourlog_Dec_12_2026 (2).zip")));
    EXPECT_TRUE(names.contains(QStringLiteral("Quillmark_Hourlog_Dec_12_2026 (3).zip")));
    const QString archive = QDir(backups).filePath(QStringLiteral("Quillmark_Hourlog_Dec_12_2026 (3).zip"));
    QStringList entries;
    // The archive holds one database file, named after the backup's base name with a .db extension
    // and no counter.
    ASSERT_TRUE(UnzipAll(archive, QString(), &entries));
    EXPECT_EQ(entries, QStringList{QStringLiteral("Quillmark_Hourlog_Dec_12_2026.db")});
    const CliRun info = cli({QStringLiteral("info"), archive});
    EXPECT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(QStringLiteral("Day records: 4")));
    // info on the archive must not report that there was never a backup or export.
    EXPECT_FALSE(info.out.contains(QStringLiteral("Last backup or export: never")));

    // The program's own database (no --db) is replaced by the backup after a
    // backup of its own, and never while the program runs on it.
    const QString data = home + QStringLiteral("/data/from Velmont/Quillmark - Time Sheet");
    QDir().mkpath(data);
    {
        // A second test context builds a separate database with one other job and copies it into
        // the program's own location, so the import has something to replace.
        TestContext other2;
        TimeSheetDb fresh(other2);
        TimeSheetDb::Job job;
        job.name = QStringLiteral("Other");
        fresh.addJob(job);
        EXPECT_TRUE(fresh.db.Close(nullptr));
        ASSERT_TRUE(QFile::copy(other2.path(QStringLiteral("timesheet.qmkhldb")),
                                data + QStringLiteral("/QMK_time_sheet_db.qmkhldb")));
    }
    {
        // Holding the program's instance lock makes the CLI treat the program as running.
        QLockFile running(data + QLatin1Char('/') + QLatin1String(AppInfo::kInstanceKey) +
                          QStringLiteral(".lock"));
        ASSERT_TRUE(running.tryLock(0));
        const CliRun refused = cli({QStringLiteral("import"), archive});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("is running"))) << refused.err.toStdString();
        // The refused import left the program's own database unchanged: it still holds only the
        // other job.
        EXPECT_EQ(cli({QStringLiteral("jobs")}).out, QStringLiteral("1\tOther\n"));
    }
    const CliRun imported = cli({QStringLiteral("import"), archive});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(cli({QStringLiteral("jobs")}).out,
              QStringLiteral("%1\tAcme \"Plumbing\", Inc.\n").arg(f.jobId));
    // Exactly one zip in the default backups folder shows that the replaced database was backed up
    // before the import.
    const QStringList own = QDir(home + QStringLiteral("/Documents/Quillmark - Time Sheet - Backups"))
                                .entryList({QStringLiteral("*.zip")}, QDir::Files);
    EXPECT_EQ(own.size(), 1) << "the replaced database is backed up first";

    // A file that holds no database changes nothing.
    const CliRun bad = cli({QStringLiteral("import"), t.path(QStringLiteral("backups/other.zip"))});
    // A zip without a database fails, and the database imported before stays in place.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(cli({QStringLiteral("jobs")}).out,
              QStringLiteral("%1\tAcme \"Plumbing\", Inc.\n").arg(f.jobId));
}

// --version prints the tool name and version on one line, and --help must mention every command.
TEST_F(CliTest, VersionAndHelp) {
    const CliRun version = cli({QStringLiteral("--version")});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("quillmark-cli 1.2.3\n"));
    const CliRun help = cli({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    for (const char* command :
         {"info", "jobs", "employees", "hours", "export-csv", "print", "backup", "import", "holidays"})
        EXPECT_TRUE(help.out.contains(QLatin1String(command))) << command;
}

} // namespace
