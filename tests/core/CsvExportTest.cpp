/*
 * Tests the CSV export from end to end. Query building is checked alone, table by table, and each
 * refusal shows the text the user would get. Field and value formatting are checked on their own.
 * Full runs of RunCsvExport against a TimeSheetDb fixture are read back with Python's csv module,
 * and their prompts are compared with Transcript(t.prompter), which prints each prompt as
 * "kind(icon): text". Queued prompter answers stand in for the user. Other cases run in a child
 * process, kill it, limit file size or corrupt the database, then check that the old file
 * survives, that no .tmp file is left and that the database stays open.
 */
#include "exchange/CsvExport.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "store/Employees.h"
#include "store/Schema.h"
#include "support/ChildProcess.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>
#include <new>
#include <sys/resource.h>

namespace {
// The contact address that error messages end with; expected texts take it through arg().
const QString kSupport = QStringLiteral("support@quillmark.fromvelmont.example");

// Yields an empty array when the file cannot be opened, so a missing file compares as empty
// instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper only leaves this helper, so the calling test goes on even if the
// seed file was not written.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The file as a spreadsheet's CSV reader sees it: Python's csv module.
QList<QStringList> readWithPython(const QString& path) {
    // A missing interpreter gives an empty path; EXPECT rather than ASSERT lets the test go on,
    // and the failed start then yields no rows.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    EXPECT_FALSE(python.isEmpty()) << "python3 is needed to read the CSV back";
    QProcess p;
    // utf-8-sig drops the byte order mark the export writes, newline='' keeps CR LF inside quoted
    // fields, and strict=True makes bad quoting raise, so the exit code is nonzero.
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import csv, json, sys\n"
                                    "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                    "    json.dump(list(csv.reader(f, strict=True)), sys.stdout)\n"),
                     path});
    // Waits up to 30 seconds for the script.
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> rows;
    // The script prints a JSON list of rows; output that is not JSON parses as an empty array,
    // giving zero rows.
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& v : row.toArray())
            fields << v.toString();
        rows << fields;
    }
    return rows;
}

// Texts a spreadsheet must get back exactly.
const QStringList kTricky = {
    QStringLiteral("a, b"),
    QStringLiteral("say \"hello\" now"),
    QStringLiteral("semi;colon"),
    QStringLiteral("tab\there"),
    QStringLiteral("two\r\nlines"),
    QStringLiteral("line\nfeed"),
    QStringLiteral("emoji \U0001F600 ok"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"),
    QStringLiteral("=1+2"),
    QStringLiteral("+SUM(A1)"),
    QStringLiteral("\"quoted\""),
    QStringLiteral("plain"),
    QStringLiteral(" lead"),
};

// Each test gets a fresh context, a store with one job whose name holds a comma and quotes, and
// two employees whose last names sort opposite to their insertion order.
struct CsvFixture : ::testing::Test {
    TestContext t;
    // Members are built in declaration order, so t must come first: both the store and the out
    // path are made from it.
    TimeSheetDb store{t};
    int job = 0, ann = 0, bob = 0;
    QString out = t.path(QStringLiteral("out.csv"));

    void SetUp() override {
        TimeSheetDb::Job j;
        j.name = QStringLiteral("Main, \"HQ\"");
        j.weekdayBegin = QTime(9, 0);
        j.weekdayEnd = QTime(17, 30);
        // These job values come back in the Jobs export as "5", "30", "360", "7.500000" and
        // "Miles".
        j.flags = 5;
        j.lunchMinutes = 30;
        j.lunchThresholdMinutes = 360;
        j.holidayHours = 7.5;
        j.itemizedName = QStringLiteral("Miles");
        job = store.addJob(j);
        // Ann is stored with last name Zeta and Bob with Alpha, so a sort by last name puts Bob
        // first ascending and Ann first descending.
        ann = store.addEmployee(QStringLiteral("Zeta"), QStringLiteral("Ann"));
        bob = store.addEmployee(QStringLiteral("Alpha"), QStringLiteral("Bob"));
    }

    // Builds a request for the fixture's job and Ann on 12 December 2026, sorted by code 3, which
    // the query cases turn into ORDER BY `f0`. The filter codes are passed in, so each test picks
    // its own.
    CsvExportRequest request(int what, int jobs, int employees, int dates) {
        CsvExportRequest r;
        r.choices.what = what;
        r.choices.jobs = jobs;
        r.choices.employees = employees;
        r.choices.dates = dates;
        r.choices.sortBy = 3;
        r.current = {job, ann, 12, 12, 2026};
        r.path = out;
        return r;
    }
    // Gives only the exported flag; prompts are kept by t.prompter for Transcript checks.
    bool run(const CsvExportRequest& r, const CsvExportHooks& hooks = {}) {
        return RunCsvExport(store.db, t.ctx, r, hooks).exported;
    }
    // Writes the encrypted password hash straight into the employee table by SQL; the Employees
    // export must not show either hash.
    void setPassword(int employee, const QString& password) {
        store.exec(QStringLiteral("UPDATE `t1` SET `f3`=%1 WHERE `f0`=%2")
                       .arg(store.db.EncryptText(PasswordHash(password)))
                       .arg(employee));
    }
};
} // namespace

// Feeds BuildCsvQuery a table of choices and compares either the SQL it builds or the refusal
// message it returns.
TEST(CsvQuery, FiltersSortsAndRefusals) {
    TestContext t;
    // Read by the cases as job 4, employee 7, on day 6 of month 12 of 2026; none gives -1 for
    // every part.
    const ExportCurrent cur{4, 7, 6, 12, 2026};
    const ExportCurrent none{-1, -1, -1, -1, -1};
    // 1 December 2026 00:00:00 and 31 December 2026 23:59:59, 1 January 2026, as stored seconds.
    const QString dec1 =
        QString::number(DateTime::fromDateAndTime(QDate(2026, 12, 1), QTime(0, 0)).toSeconds());
    const QString dec31 =
        QString::number(DateTime::fromDateAndTime(QDate(2026, 12, 31), QTime(23, 59, 59)).toSeconds());
    const QString jan1 =
        QString::number(DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(0, 0)).toSeconds());
    // One case per row: the export kind, the filter and sort codes, the From and To dates, the
    // current selection, and the expected SQL or message.
    struct Case {
        int what, jobs, emps, dates, sortBy, sortDir;
        QDate from, to;
        ExportCurrent current;
        QString sqlOrMessage;
    };
    const QDate d1(2026, 3, 2), d2(2026, 3, 9);
    // Bounds of an inclusive range: d1 at 00:00:00 to d2 at 23:59:59. For the range case, mid(6)
    // drops " WHERE" and " AND" is prepended, so the text joins after the `f2`=7 condition.
    const QString range = QStringLiteral(" WHERE `f3`>=%1 AND `f3`<=%2")
                              .arg(DateTime::fromDateAndTime(d1, QTime(0, 0)).toSeconds())
                              .arg(DateTime::fromDateAndTime(d2, QTime(23, 59, 59)).toSeconds());
    // Kind 1 reads `t3`: jobs 1 and employees 1 filter on the current job and employee, 2 means
    // all. Dates 1, 2, 3 and 4 mean the current month, current year, all and the From/To range.
    // Sort 2 orders by `f3`, sort 3 by `f0`, and sorts 0 and 1 add no ORDER BY. Direction 1 is ASC
    // and 2 is DESC. Kinds 2 and 3 read `t2` and `t1`, use only the jobs or the employees code,
    // and treat the other codes as unused; kind 4 is refused.
    const Case cases[] = {
        {1,
         1,
         1,
         1,
         2,
         1,
         {},
         {},
         cur,
         QStringLiteral(
             "SELECT * FROM `t3` WHERE `f1`=4 AND `f2`=7 AND `f3`>=%1 AND `f3`<=%2 ORDER BY `f3` ASC")
             .arg(dec1, dec31)},
        {1,
         2,
         2,
         2,
         3,
         2,
         {},
         {},
         cur,
         QStringLiteral("SELECT * FROM `t3` WHERE `f3`>=%1 AND `f3`<=%2 ORDER BY `f0` DESC")
             .arg(jan1, dec31)},
        {1, 2, 2, 3, 1, 1, {}, {}, cur, QStringLiteral("SELECT * FROM `t3`")},
        {1, 2, 2, 3, 0, 2, {}, {}, none, QStringLiteral("SELECT * FROM `t3`")},
        {1, 2, 1, 4, 0, 1, d1, d2, cur,
         QStringLiteral("SELECT * FROM `t3` WHERE `f2`=7") + range.mid(6).prepend(QStringLiteral(" AND"))},
        {1,
         1,
         2,
         3,
         0,
         1,
         {},
         {},
         none,
         QStringLiteral("There's no current job selected in the main window...")},
        {1, 3, 2, 3, 0, 1, {}, {}, cur, QStringLiteral("Unrecognized selection for the Jobs filter")},
        {1,
         2,
         1,
         3,
         0,
         1,
         {},
         {},
         none,
         QStringLiteral("There's no current employee selected in the main window...")},
        {1, 2, 0, 3, 0, 1, {}, {}, cur, QStringLiteral("Unrecognized selection for the Employees filter")},
        {1,
         2,
         2,
         1,
         0,
         1,
         {},
         {},
         {4, 7, 1, 13, 2026},
         QStringLiteral("There's no current date selected in the main window...")},
        {1,
         2,
         2,
         2,
         0,
         1,
         {},
         {},
         none,
         QStringLiteral("There's no current date selected in the main window...")},
        {1,
         2,
         2,
         4,
         0,
         1,
         {},
         {},
         cur,
         QStringLiteral("Unrecognized selection in the 'From' date for the Dates Range filter")},
        {1,
         2,
         2,
         4,
         0,
         1,
         d1,
         {},
         cur,
         QStringLiteral("Unrecognized selection in the 'To' date for the Dates Range filter")},
        {1, 2, 2, 5, 0, 1, {}, {}, cur, QStringLiteral("Unrecognized selection for the Dates Range filter")},
        {1, 2, 2, 3, 2, 3, {}, {}, cur, QStringLiteral("Unrecognized selection for the Sorting Direction")},
        {1, 2, 2, 3, 4, 1, {}, {}, cur, QStringLiteral("Unrecognized selection for the Sorting criteria")},
        {2,
         1,
         9,
         9,
         1,
         2,
         {},
         {},
         cur,
         QStringLiteral("SELECT `f0` FROM `t2` WHERE `f0`=4 ORDER BY `f1` DESC")},
        {2, 2, 1, 1, 2, 1, {}, {}, none, QStringLiteral("SELECT `f0` FROM `t2`")},
        {2,
         1,
         1,
         1,
         3,
         1,
         {},
         {},
         none,
         QStringLiteral("There's no current job selected in the main window...")},
        {2, 7, 1, 1, 3, 1, {}, {}, cur, QStringLiteral("Unrecognized selection")},
        {3,
         9,
         1,
         9,
         3,
         1,
         {},
         {},
         cur,
         QStringLiteral("SELECT `f0` FROM `t1` WHERE `f0`=7 ORDER BY `f0` ASC")},
        {3, 1, 2, 1, 1, 1, {}, {}, none, QStringLiteral("SELECT `f0` FROM `t1` ORDER BY `f1` ASC")},
        {3,
         1,
         1,
         1,
         1,
         1,
         {},
         {},
         none,
         QStringLiteral("There's no current employee selected in the main window...")},
        {3, 1, 2, 1, 5, 1, {}, {}, cur, QStringLiteral("Unrecognized selection")},
        {4, 1, 1, 1, 1, 1, {}, {}, cur, QStringLiteral("Unrecognized selection")},
    };
    // Each case builds fresh choices, so values from one case never leak into the next.
    for (const Case& c : cases) {
        CsvChoices ch;
        ch.what = c.what;
        ch.jobs = c.jobs;
        ch.employees = c.emps;
        ch.dates = c.dates;
        ch.sortBy = c.sortBy;
        ch.sortDir = c.sortDir;
        ch.from = c.from;
        ch.to = c.to;
        CsvQuery q;
        QString message;
        // On refusal the message goes through the pointer; the export codes printed with a failure
        // show which case went wrong.
        const bool ok = BuildCsvQuery(ch, c.current, q, &message);
        EXPECT_EQ(ok ? q.sql : message, c.sqlOrMessage)
            << c.what << "/" << c.jobs << "/" << c.emps << "/" << c.dates;
    }
}

// Checks single values: what gets quoted, how dates, times and reals are printed, and the word
// used for an empty time.
TEST(CsvFormat, FieldsDatesTimesAndReals) {
    const struct {
        QString in, out;
    } fields[] = {
        {QStringLiteral("a, b"), QStringLiteral("\"a, b\"")},
        {QStringLiteral("say \"hi\""), QStringLiteral("\"say \"\"hi\"\"\"")},
        {QString(), QStringLiteral("\"\"")},
        {QStringLiteral("x;y"), QStringLiteral("\"x;y\"")},
        {QStringLiteral("x\ty"), QStringLiteral("\"x\ty\"")},
        {QStringLiteral("x\ny"), QStringLiteral("\"x\ny\"")},
        {QStringLiteral("=1+2"), QStringLiteral("=1+2")},
        {QStringLiteral("plain"), QStringLiteral("plain")},
    };
    // A field is quoted when it is empty or holds a comma, quote, semicolon, tab or newline; inner
    // quotes are doubled, so say "hi" becomes "say ""hi""". Text starting with = goes out bare.
    for (const auto& f : fields) {
        QString line;
        AppendCsvField(line, f.in);
        EXPECT_EQ(line, f.out);
    }
    QString line;
    // Only the date part is written: 6 December at 00:00:30 prints as 2026-12-06.
    AppendCsvDate(line, DateTime::fromDateAndTime(QDate(2026, 12, 6), QTime(0, 0, 30)));
    line += u',';
    // Times drop their seconds and print :00, so 14:05:59 becomes 14:05:00.
    AppendCsvTime(line, DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(14, 5, 59)));
    line += u',';
    // A date before 1900 late in the day still prints its own calendar date.
    AppendCsvDate(line, DateTime::fromDateAndTime(QDate(1899, 12, 30), QTime(23, 0)));
    line += u',';
    // A default DateTime prints as the bare word NULL.
    AppendCsvTime(line, DateTime());
    line += u',';
    // Reals print with six decimals: 7.5 gives 7.500000.
    AppendCsvReal(line, 7.5);
    EXPECT_EQ(line, QStringLiteral("2026-12-06,14:05:00,1899-12-30,NULL,7.500000"));
}

// Stores one Ann record per tricky text on 1 December onwards, with the texts reversed in the
// Itemized column, and checks that a CSV reader gets every text back unchanged.
TEST_F(CsvFixture, WorkdaysReadBackExactlyByACsvReader) {
    for (int i = 0; i < kTricky.size(); ++i) {
        TimeSheetDb::Record r;
        // Each record's start minute is its index, so the read-back time shows which record a row
        // came from.
        r.timeIn = QTime(8, i);
        r.timeOut = QTime(17, 45);
        r.comments = kTricky[i];
        r.itemized = i == 0 ? QString() : kTricky[kTricky.size() - 1 - i];
        store.addRecord(job, ann, QDate(2026, 12, 1 + i), r);
    }
    // Bob's record and Ann's November record are outside the current employee and month filters,
    // so only the tricky rows plus the header are expected.
    store.addRecord(job, bob, QDate(2026, 12, 3), {});
    store.addRecord(job, ann, QDate(2026, 11, 30), {});
    ASSERT_TRUE(run(request(ExportWorkdays, 1, 1, 1)));
    // The file did not exist yet, so no overwrite question is asked and no prompt is recorded.
    EXPECT_TRUE(t.prompter.calls.empty()) << Transcript(t.prompter).join('\n').toStdString();

    const QByteArray raw = readAll(out);
    // The file starts with a UTF-8 byte order mark, then the Workdays header ending in CR LF.
    ASSERT_TRUE(raw.startsWith("\xEF\xBB\xBFid,job_id,employee_id,date,time_in,lunch_in,lunch_out,time_out,"
                               "itemized,comments\r\n"));
    EXPECT_TRUE(raw.endsWith("\r\n"));
    const QList<QStringList> rows = readWithPython(out);
    ASSERT_EQ(rows.size(), kTricky.size() + 1);
    for (int i = 0; i < kTricky.size(); ++i) {
        // Rows are compared in insertion order; row 0 is the header.
        const QStringList& row = rows[i + 1];
        ASSERT_EQ(row.size(), 10);
        EXPECT_EQ(row[1], QString::number(job));
        EXPECT_EQ(row[2], QString::number(ann));
        EXPECT_EQ(row[3], QDate(2026, 12, 1 + i).toString(Qt::ISODate));
        // Index 3 gives "08:03:00": two digits, zero-padded, with the seconds forced to 00.
        EXPECT_EQ(row[4], QStringLiteral("08:%1:00").arg(i, 2, 10, QLatin1Char('0')));
        // Lunch times were never set, so they read back as the word NULL, not as empty text.
        EXPECT_EQ(row[5], QStringLiteral("NULL"));
        EXPECT_EQ(row[7], QStringLiteral("17:45:00"));
        EXPECT_EQ(row[8], i == 0 ? QString() : kTricky[kTricky.size() - 1 - i]);
        EXPECT_EQ(row[9], kTricky[i]);
    }
    // The empty Itemized text is two double quotes, the empty time the bare word.
    EXPECT_TRUE(raw.contains(",08:00:00,NULL,NULL,17:45:00,\"\",\"a, b\"\r\n"));
}

// Exports employees and jobs, checks the columns as read back, and checks that no password hash
// reaches the file.
TEST_F(CsvFixture, JobsAndEmployeesReadBackWithoutPasswordHashes) {
    setPassword(ann, QStringLiteral("secret"));
    setPassword(bob, QString());
    // Stores an encrypted date for Ann that must read back as 2027-01-11, while Bob's unset date
    // prints NULL.
    store.exec(QStringLiteral("UPDATE `t1` SET `f4`=%1 WHERE `f0`=%2")
                   .arg(store.db.EncryptDateTime(DateTime::fromQDate(QDate(2027, 1, 11))))
                   .arg(ann));
    ASSERT_TRUE(run(request(ExportEmployees, 2, 2, 3)));
    QList<QStringList> rows = readWithPython(out);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].join(','), CsvHeader(CsvTable::Employees));
    // The fourth column is 1 for Ann, who has the hash of a non-empty password, and 0 for Bob,
    // whose password is empty.
    EXPECT_EQ(rows[1], (QStringList{QString::number(ann), "Zeta", "Ann", "1", "2027-01-11"}));
    EXPECT_EQ(rows[2], (QStringList{QString::number(bob), "Alpha", "Bob", "0", "NULL"}));
    const QByteArray raw = readAll(out);
    EXPECT_FALSE(raw.contains(PasswordHash(QStringLiteral("secret")).toLatin1()));
    EXPECT_FALSE(raw.contains(EmptyPasswordHash().toLatin1()));

    // Sorted by name, descending.
    CsvExportRequest r = request(ExportEmployees, 2, 2, 3);
    // Sort 1 is the last name; with direction 2 Zeta comes before Alpha.
    r.choices.sortBy = 1;
    r.choices.sortDir = 2;
    // The file exists from the first run, so one Yes is queued for the overwrite question.
    t.prompter.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(run(r));
    rows = readWithPython(out);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1][1], QStringLiteral("Zeta"));

    // A second job lets the current-job filter show it excludes other jobs: one data row is
    // expected.
    TimeSheetDb::Job second;
    second.name = QStringLiteral("Second");
    store.addJob(second);
    t.prompter.answers = {PromptAnswer::Yes};
    ASSERT_TRUE(run(request(ExportJobs, 1, 1, 1)));
    rows = readWithPython(out);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].join(','), CsvHeader(CsvTable::Jobs));
    // The job name with its comma and quotes reads back whole; the unset times read back as NULL.
    EXPECT_EQ(rows[1], (QStringList{QString::number(job),
                                    "Main, \"HQ\"",
                                    "09:00:00",
                                    "17:30:00",
                                    "NULL",
                                    "NULL",
                                    "NULL",
                                    "NULL",
                                    "NULL",
                                    "NULL",
                                    "5",
                                    "30",
                                    "360",
                                    "7.500000",
                                    "Miles",
                                    "16777215",
                                    "0",
                                    "15658734",
                                    "255",
                                    "13434828",
                                    "32768"}));
}

TEST_F(CsvFixture, RefusalsKeepTheFileAndTellTheUser) {
    store.addRecord(job, ann, QDate(2026, 12, 2), {});
    writeFile(out, "old content");
    struct Case {
        QString path;
        std::deque<PromptAnswer> answers;
        int what, jobs, emps, dates;
        ExportCurrent current;
        QString transcript;
        bool focus;
    };
    // A folder that does not exist under the test directory.
    const QString missing = t.path(QStringLiteral("missing"));
    const ExportCurrent cur{job, ann, 12, 12, 2026};
    // The overwrite question, asked whenever the target file already exists.
    const QString exists =
        QStringLiteral("question(warning): The specified folder to export data already contains the "
                       "following file:\n\n%1\n\n"
                       "If you continue that file will be overwritten.\n\nDo you want to continue?")
            .arg(out);
    // Order: blank path, missing folder, No and Cancel to the overwrite question, Yes and then a
    // query refusal, Yes and no matching data, and a range without From on a new file. On a new
    // file no overwrite question is asked.
    const Case cases[] = {
        {QStringLiteral("  \t"),
         {},
         1,
         1,
         1,
         1,
         cur,
         QStringLiteral("message(error): Specify the file to export to..."),
         true},
        {missing + QStringLiteral("/x.csv"),
         {},
         1,
         1,
         1,
         1,
         cur,
         QStringLiteral(
             "message(error): The specified folder to export data to cannot be accessed:\n\n%1\n\nUse the "
             "\"Browse\" button on the right to select an existing location...")
             .arg(missing),
         true},
        {out, {PromptAnswer::No}, 1, 1, 1, 1, cur, exists, false},
        {out, {PromptAnswer::Cancel}, 1, 1, 1, 1, cur, exists, false},
        {out,
         {PromptAnswer::Yes},
         1,
         1,
         1,
         1,
         {-1, ann, 12, 12, 2026},
         exists + QStringLiteral("\nmessage(error): There's no current job selected in the main window..."),
         false},
        // Nothing matches: no file is written, the old one stays.
        {out,
         {PromptAnswer::Yes},
         1,
         1,
         1,
         1,
         {job, ann, 1, 1, 2025},
         exists + QStringLiteral("\nmessage(information): No data found matching selected criteria..."),
         false},
        {t.path(QStringLiteral("new.csv")),
         {},
         1,
         1,
         2,
         4,
         cur,
         QStringLiteral(
             "message(error): Unrecognized selection in the 'From' date for the Dates Range filter"),
         false},
    };
    // The prompter is reset each round, so the transcript holds only this case's prompts.
    for (const Case& c : cases) {
        t.prompter.calls.clear();
        t.prompter.answers = c.answers;
        CsvExportRequest r = request(c.what, c.jobs, c.emps, c.dates);
        r.current = c.current;
        r.path = c.path;
        // Called directly, not through run, to read focusFile too.
        const CsvExportOutcome o = RunCsvExport(store.db, t.ctx, r, {});
        EXPECT_FALSE(o.exported);
        EXPECT_EQ(o.focusFile, c.focus) << c.transcript.toStdString();
        EXPECT_EQ(Transcript(t.prompter).join('\n'), c.transcript);
        EXPECT_EQ(readAll(out), QByteArray("old content"));
        EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("new.csv"))));
        // No temporary file may be left beside the target after a refusal.
        EXPECT_EQ(QDir(t.dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    }
    // The refusals must not close the shared database.
    EXPECT_TRUE(store.db.IsOpen());
}

// Covers a search that fails before writing, and a written file that then fails to open.
TEST_F(CsvFixture, FailedSearchAndOpenFailureMessages) {
    store.addRecord(job, ann, QDate(2026, 12, 2), {});
    // A database whose day records cannot be searched.
    store.exec(QStringLiteral("ALTER TABLE `t3` RENAME TO `gone`"));
    EXPECT_FALSE(run(request(ExportWorkdays, 2, 2, 3)));
    EXPECT_EQ(
        Transcript(t.prompter).join('\n'),
        QStringLiteral(
            "message(error): ERROR: Executing search while exporting data:\n\n\nContact developers at %1")
            .arg(kSupport));
    // A failed search must not create the file.
    EXPECT_FALSE(QFile::exists(out));
    store.exec(QStringLiteral("ALTER TABLE `gone` RENAME TO `t3`"));

    t.prompter.calls.clear();
    CsvExportRequest r = request(ExportWorkdays, 2, 2, 3);
    r.choices.openFile = true;
    CsvExportHooks hooks;
    QString opened;
    // Stands in for opening the file: records the path and fails with ENOENT, so only a warning is
    // shown and exported stays false.
    hooks.openFile = [&](const QString& path, int* code, QString*) {
        opened = path;
        *code = ENOENT;
        return false;
    };
    EXPECT_FALSE(RunCsvExport(store.db, t.ctx, r, hooks).exported);
    EXPECT_EQ(opened, out);
    EXPECT_EQ(
        Transcript(t.prompter).join('\n'),
        QStringLiteral("message(warning): Exported file OK, but failed to open it:\n\n%1\n\nError Code: %2\n"
                       "Windows Error Description: %3")
            .arg(out)
            .arg(ENOENT)
            .arg(QString::fromLocal8Bit(strerror(ENOENT))));
    // The file was still written: header plus Ann's one record.
    EXPECT_EQ(readWithPython(out).size(), 2);
}

// A value that cannot be read is reported as corrupted data, but every row is still written and
// the file kept.
TEST_F(CsvFixture, AnUnreadableValueKeepsTheFileWithEveryRow) {
    const QString corrupted = QStringLiteral(
        "message(error): ERROR: Executing search while exporting data:\n%1\n\nThe resulting file "
        "contains corrupted data! Contact developers at %2");
    for (int d = 1; d <= 3; ++d)
        store.addRecord(job, ann, QDate(2026, 12, d),
                        {QTime(9, 0), {}, {}, {}, QString(), QStringLiteral("ok")});
    // A time that is not a time: the rows are still all written.
    store.exec(QStringLiteral("UPDATE `t3` SET `f4`='nine' WHERE `f3`=%1")
                   .arg(DateTime::fromDateAndTime(QDate(2026, 12, 2), QTime(0, 0, 30)).toSeconds()));
    EXPECT_FALSE(run(request(ExportWorkdays, 1, 1, 1)));
    EXPECT_EQ(Transcript(t.prompter).join('\n'), corrupted.arg(QString(), kSupport));
    // Header plus all three records, the damaged one included.
    EXPECT_EQ(readWithPython(out).size(), 4);
}

// Builds a UTF-16 database by hand to show that a comment which cannot be turned into UTF-8 ends
// the export at that row.
TEST(CsvUtf16File, HalfOfACharacterStopsTheExportAtItsLine) {
    // Files of other builds may keep their texts in UTF-16, where a comment
    // can hold half of a character that has no UTF-8 form.
    TestContext t;
    Database db;
    ASSERT_TRUE(db.Open(t.path(QStringLiteral("utf16.db")), true));
    // The encoding must be set before any table exists; foreign keys are off so rows can name job
    // 1 and employee 1 without parent rows.
    ASSERT_TRUE(db.Execute(QStringLiteral("PRAGMA encoding='UTF-16le'")));
    ASSERT_TRUE(db.Execute(QStringLiteral("PRAGMA foreign_keys=OFF")));
    ASSERT_TRUE(db.Execute(Schema::CreateTableSql(Schema::Record::kTable)));
    // Three comments inserted as hex blobs cast to text; the message below expects the second one
    // to fail conversion.
    for (const char* comment : {"X'61006200'", "X'610000D86200'", "X'63006400'"})
        ASSERT_TRUE(db.Execute(
            QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f8`) VALUES (1, 1, 0, CAST(%1 AS TEXT))")
                .arg(QLatin1String(comment))));
    CsvChoices all;
    all.what = 1;
    all.jobs = all.employees = 2;
    all.dates = 3;
    all.sortBy = 3;
    CsvQuery query;
    // All filters are 2 or 3, so the empty current selection is never read.
    ASSERT_TRUE(BuildCsvQuery(all, {}, query, nullptr));
    const QString out = t.path(QStringLiteral("out.csv"));
    // The writer is called directly, so the only prompt is the error itself.
    EXPECT_FALSE(WriteCsvExport(db, t.prompter, query, out));
    ASSERT_EQ(t.prompter.calls.size(), 1u);
    EXPECT_EQ(t.prompter.calls[0].text,
              QStringLiteral(
                  "ERROR: Executing search while exporting data:\nFailed to convert the following string to "
                  "UTF-8 format: '2,1,1,1970-01-01,NULL,NULL,NULL,NULL,\"\",a%1b'\n\nThe resulting file "
                  "contains corrupted data! Contact developers at %2")
                  .arg(QChar(0xD800), kSupport));
    // The header and the line before it.
    EXPECT_EQ(readWithPython(out),
              (QList<QStringList>{CsvHeader(CsvTable::Workdays).split(','),
                                  {"1", "1", "1", "1970-01-01", "NULL", "NULL", "NULL", "NULL", "", "ab"}}));
}

// Damages one leaf page of the day-record table and checks that the rows stepped before it stay in
// the file.
TEST(CsvCorruptFile, ARowThatCannotBeSteppedKeepsWhatWasWritten) {
    TestContext t;
    const QString path = t.path(QStringLiteral("big.qmkhldb"));
    int pageSize = 0;
    qint64 page = 0;
    {
        TimeSheetDb store(t, QStringLiteral("big.qmkhldb"));
        const int job = store.addJob({});
        const int emp = store.addEmployee(QStringLiteral("Long"));
        // A single transaction keeps 400 inserts fast; each 900-character comment spreads the
        // table over many pages.
        store.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < 400; ++i)
            store.addRecord(job, emp, QDate(2020, 1, 1).addDays(i),
                            {{}, {}, {}, {}, QString(), QString(900, u'x')});
        store.exec(QStringLiteral("COMMIT"));
        // A leaf page of the day records in the middle of the table.
        ASSERT_EQ(store.db.Query(QStringLiteral("SELECT `pageno` FROM `dbstat` WHERE `name`='t3' AND "
                                                "`pagetype`='leaf' ORDER BY `path`")),
                  Database::Row);
        QList<qint64> leaves;
        // do/while because Query already stepped to the first row.
        do {
            qint64 n = 0;
            ASSERT_TRUE(store.db.ColumnInt64(0, n));
            leaves << n;
        } while (store.db.NextRow() == Database::Row);
        EXPECT_TRUE(store.db.Finalize());
        ASSERT_GT(leaves.size(), 10);
        page = leaves[leaves.size() / 2];
        ASSERT_EQ(store.db.Query(QStringLiteral("PRAGMA page_size")), Database::Row);
        ASSERT_TRUE(store.db.ColumnInt(0, pageSize));
        EXPECT_TRUE(store.db.Finalize());
        ASSERT_TRUE(store.db.Close());
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Page numbers start at 1, so page n begins at byte (n - 1) * pageSize.
        ASSERT_TRUE(f.seek((page - 1) * pageSize));
        // Fills the chosen page with one repeated byte.
        f.write(QByteArray(pageSize, '\xA5'));
    }
    Database db;
    ASSERT_TRUE(db.Open(path, false));
    CsvQuery query;
    ASSERT_TRUE(BuildCsvQuery(
        [] {
            CsvChoices c;
            c.what = 1;
            c.jobs = 2;
            c.employees = 2;
            c.dates = 3;
            // Sort 0 adds no ORDER BY, so rows come in table order and stepping stops at the
            // damaged page.
            c.sortBy = 0;
            return c;
        }(),
        {}, query, nullptr));
    const QString out = t.path(QStringLiteral("out.csv"));
    EXPECT_FALSE(WriteCsvExport(db, t.prompter, query, out));
    EXPECT_EQ(Transcript(t.prompter).join('\n'),
              QStringLiteral(
                  "message(error): ERROR: Executing search while exporting data:\n\n\nThe resulting file "
                  "contains corrupted data! Contact developers at %1")
                  .arg(kSupport));
    const QList<QList<QString>> rows = readWithPython(out);
    // Some rows but not all of the 400 made it out before the failure.
    EXPECT_GT(rows.size(), 10);
    EXPECT_LT(rows.size(), 400);
}

// Fills the disk in a child process and checks that the old file, the database and the folder are
// left as they were.
TEST_F(CsvFixture, AFullDiskLeavesTheOldFileAndTheDatabaseOpen) {
    for (int d = 1; d <= 28; ++d)
        store.addRecord(job, ann, QDate(2026, 12, d),
                        {QTime(9, 0), {}, {}, QTime(17, 0), QString(), QString(2000, u'c')});
    writeFile(out, "old content");
    const QByteArray said = RunInChild([&](int fd) {
        // Files may not grow past 16 KB here: the export runs out of room.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        t.prompter.answers = {PromptAnswer::Yes};
        const bool ok = run(request(ExportWorkdays, 1, 1, 1));
        // The child reports its result and transcript to the parent as one UTF-8 text.
        WriteToParent(fd, (ok ? "exported\n" : "refused\n") + Transcript(t.prompter).join('\n').toUtf8());
    });
    EXPECT_EQ(QString::fromUtf8(said),
              QStringLiteral(
                  "refused\nquestion(warning): The specified folder to export data already contains the "
                  "following file:\n\n%1\n\nIf you continue that file will be overwritten.\n\nDo you want "
                  "to continue?\nmessage(error): Failed to write exported data to the file:\n\n%1\n\nError "
                  "Code: %2\nWindows Error Description: %3")
                  .arg(out)
                  .arg(EFBIG)
                  .arg(QString::fromLocal8Bit(strerror(EFBIG))));
    // The failed write must not replace the old file.
    EXPECT_EQ(readAll(out), QByteArray("old content"));
    EXPECT_EQ(QDir(t.dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    EXPECT_TRUE(store.db.IsOpen());
    // The parent's database still answers queries after the failure.
    EXPECT_EQ(store.db.Query(QStringLiteral("SELECT COUNT(*) FROM `t3`")), Database::Row);
    EXPECT_TRUE(store.db.Finalize());
}

// A folder only its owner can write to must be refused as not accessible, and no file may appear
// in it.
TEST_F(CsvFixture, AFolderTheUserCannotWriteIsRefused) {
    QTemporaryDir shared;
    // Mode 0755: others can list and enter the folder but not create files in it.
    QFile::setPermissions(shared.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    store.addRecord(job, ann, QDate(2026, 12, 2), {});
    const QByteArray said = RunInChild([&](int fd) {
        // Another user than the folder's owner (the tests may run as root).
        if (::getuid() == 0 && ::setuid(65534) != 0)
            return;
        CsvExportRequest r = request(ExportWorkdays, 1, 1, 1);
        r.path = shared.path() + QStringLiteral("/out.csv");
        run(r);
        WriteToParent(fd, Transcript(t.prompter).join('\n').toUtf8());
    });
    EXPECT_EQ(QString::fromUtf8(said),
              QStringLiteral(
                  "message(error): The specified folder to export data to cannot be accessed:\n\n%1\n\nUse "
                  "the \"Browse\" button on the right to select an existing location...")
                  .arg(shared.path()));
    EXPECT_FALSE(QFile::exists(shared.path() + QStringLiteral("/out.csv")));
}

// Kills the export with SIGKILL part-way through or after it ends, and checks that the target
// holds the old content or the complete new file.
TEST_F(CsvFixture, AKilledExportLeavesTheOldFileOrTheNewOne) {
    store.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 20000; ++i)
        store.addRecord(job, ann, QDate(2000, 1, 1).addDays(i),
                        {QTime(9, 0), {}, {}, {}, QString(), QStringLiteral("row")});
    store.exec(QStringLiteral("COMMIT"));
    // 4096 and 16384 are progress row counts at which the child is killed; -1 never matches, so
    // the export finishes first.
    for (qint64 killAt : {4096, 16384, -1}) {
        writeFile(out, "old content");
        int status = 0;
        RunInChild(
            [&](int) {
                t.prompter.answers = {PromptAnswer::Yes};
                CsvExportHooks hooks;
                hooks.progress = [&](qint64 rows) {
                    if (rows == killAt)
                        ::raise(SIGKILL);
                };
                // Killed or not, the file on disk is what is checked.
                (void)RunCsvExport(store.db, t.ctx, request(ExportWorkdays, 1, 1, 3), hooks);
                if (killAt < 0)
                    ::raise(SIGKILL); // after the file was put in place
            },
            &status);
        // Each child must end by signal, so every round is really killed.
        ASSERT_TRUE(WIFSIGNALED(status));
        const QByteArray now = readAll(out);
        if (killAt > 0)
            EXPECT_EQ(now, QByteArray("old content")) << killAt;
        else
            EXPECT_EQ(readWithPython(out).size(), 20001);
        // A kill skips any cleanup, so leftover .tmp files are removed before the next round.
        for (const QString& left : QDir(t.dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files))
            QFile::remove(t.path(left));
    }
}

// Checks the default choices, a save and load round trip, dates stored in US form whatever the
// locale, and the default file name.
TEST(ExportChoicesStore, DefaultsRoundTripAndUsDates) {
    // A German locale shows that the stored range dates do not follow the locale.
    TestContext t(QLocale(QLocale::German, QLocale::Germany));
    ExportChoices c = LoadExportChoices(t.ctx);
    EXPECT_EQ(c.csv.what, 3);
    EXPECT_EQ(c.csv.jobs, 1);
    EXPECT_EQ(c.csv.dates, 1);
    EXPECT_EQ(c.csv.sortBy, 2);
    EXPECT_EQ(c.csv.sortDir, 1);
    EXPECT_FALSE(c.csv.from.isValid());
    EXPECT_EQ(c.option, 0);
    // Values in CsvChoices member order, ending with From, To and open-file.
    c.csv = {1, 2, 2, 4, 1, 3, 2, QDate(2026, 12, 6), QDate(2027, 1, 31), true};
    ASSERT_TRUE(SaveCsvChoices(t.ctx, c.csv));
    ASSERT_TRUE(SaveExportOption(t.ctx, 2));
    auto s = t.ctx.openSettings();
    // Dates are stored as month/day/year without leading zeros: 6 December 2026 becomes 12/6/2026.
    EXPECT_EQ(s->value(QStringLiteral("ExpSpecRangeFrom")).toString(), QStringLiteral("12/6/2026"));
    EXPECT_EQ(s->value(QStringLiteral("ExpSpecRangeTo")).toString(), QStringLiteral("1/31/2027"));
    EXPECT_EQ(s->value(QStringLiteral("ExpSpecOpenFile")).toInt(), 1);
    const ExportChoices back = LoadExportChoices(t.ctx);
    EXPECT_EQ(back.csv.what, 1);
    EXPECT_EQ(back.csv.dates, 4);
    EXPECT_EQ(back.csv.sortBy, 3);
    EXPECT_EQ(back.csv.sortDir, 2);
    EXPECT_EQ(back.csv.from, QDate(2026, 12, 6));
    EXPECT_EQ(back.csv.to, QDate(2027, 1, 31));
    EXPECT_TRUE(back.csv.openFile);
    EXPECT_EQ(back.option, 2);
    // A stored text that is no date leaves the picker empty.
    s->setValue(QStringLiteral("ExpSpecRangeFrom"), QStringLiteral("13/45/2026"));
    s->sync();
    EXPECT_FALSE(LoadExportChoices(t.ctx).csv.from.isValid());

    // Folder, then Export_ and the English short month, day, year, hour and minute: 6 December
    // 2026 at 14:05 gives Export_Dec_06_2026-14_05.csv.
    EXPECT_EQ(CsvExportPath(QStringLiteral("/data/"), QDateTime(QDate(2026, 12, 6), QTime(14, 5)),
                            QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("/data/Export_Dec_06_2026-14_05.csv"));
}

// Throws std::bad_alloc from the progress hook part-way through and checks that the old file is
// kept and the query is finished.
TEST_F(CsvFixture, AFailureInTheMiddleOfWritingKeepsTheOldFile) {
    store.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 5000; ++i)
        store.addRecord(job, ann, QDate(2000, 1, 1).addDays(i), {});
    store.exec(QStringLiteral("COMMIT"));
    writeFile(out, "old content");
    t.prompter.answers = {PromptAnswer::Yes};
    CsvExportHooks hooks;
    // Memory runs out half-way.
    hooks.progress = [](qint64 rows) {
        // 4096 of the 5000 rows, so the throw comes in the middle of writing.
        if (rows == 4096)
            throw std::bad_alloc();
    };
    EXPECT_FALSE(RunCsvExport(store.db, t.ctx, request(ExportWorkdays, 1, 1, 3), hooks).exported);
    // Two prompts: the overwrite question and then the memory error.
    ASSERT_EQ(t.prompter.calls.size(), 2u);
    EXPECT_EQ(t.prompter.calls[1].text,
              QStringLiteral("ERROR: Memory fault while writing to the file:\n\n") + out);
    EXPECT_EQ(t.prompter.calls[1].icon, PromptIcon::Error);
    EXPECT_EQ(readAll(out), QByteArray("old content"));
    EXPECT_EQ(QDir(t.dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    // The search must be finalized even though the export left by an exception.
    EXPECT_FALSE(store.db.HasOpenQuery());
}
