// The time sheet's cell saves, pasted lines and line commands on a real
// database file, driven by the fuzz bytes as a sequence of operations.
//
// After every operation: the sheet shows what a fresh load of the month
// shows; an operation that was refused (or ran while the sheet was
// read-only, or only copied) left the stored records as they were; no day has
// two records for one employee and job; no record is empty. At the end of an
// input the file passes the engine's integrity check. Every input starts
// from the same file.

#include "DbFuzzSupport.h"

#include "hours/DayRecords.h"
#include "hours/JobCalc.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "store/Jobs.h"

#include <QTime>
#include <array>
#include <cstring>
#include <memory>

using namespace dbfuzz;

namespace {

// Shared by every input: one world, one Database handle that is closed and reopened on the
// restored file each time, the ids of the two jobs and two employees, and the holiday list read
// once at set-up and reused for each shown month.
struct Fixture {
    FuzzWorld world;
    Database db{QLocale(QLocale::English, QLocale::UnitedStates)};
    QString path;
    QByteArray pristine; // the file every input starts from
    std::array<int, 2> jobs{};
    std::array<int, 2> employees{};
    QList<_HOLIDAY_DEF> holidays;
};
// Made and filled once in LLVMFuzzerInitialize and kept for the whole run.
Fixture* fixture = nullptr;

// Each input builds its sheet with one of these, so typed times and shown values pass through
// differing locale formats.
const QLocale kLocales[] = {
    QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
    QLocale(QLocale::German, QLocale::Germany),       QLocale(QLocale::French, QLocale::France),
    QLocale(QLocale::Japanese, QLocale::Japan),       QLocale(QLocale::Arabic, QLocale::Egypt),
    QLocale(QLocale::Korean, QLocale::SouthKorea),    QLocale(QLocale::Finnish, QLocale::Finland),
};

// December 2026 holds most fixture records, January 2027 holds the New Year's Day record, November
// 2026 holds none, and February 2028 is a leap-year February.
const QDate kMonths[] = {QDate(2026, 12, 1), QDate(2026, 11, 1), QDate(2027, 1, 1), QDate(2028, 2, 1)};

// Times as users type them, to get past the time rules more often than
// random text would.
const char* const kTimes[] = {"9:00 AM", "12:30 PM", "5:15 PM",  "17:45", "8",  "930",   "12:00",
                              "0:00",    "23:59",    "11:59 PM", "9a",    "5p", "25:00", "9:60",
                              "  7:05 ", "6.30",     "18h15",    "",      " "};

void die(const char* what, const QString& detail = QString()) {
    Fail(what, detail);
}

// The id the statement reports is not needed here; a failed statement is reported with its text
// and the engine's error.
void exec(Database& db, const QString& sql) {
    int id = 0;
    QString error;
    if (!db.Execute(sql, &id, &error))
        die("set-up statement failed", sql + QStringLiteral(": ") + error);
}

// Turns text into a single-quoted SQL literal. describeRow also uses it, so an empty cell shows as
// '' rather than vanishing between separators.
QString quoted(const QString& text) {
    return u'\'' + Database::QuoteText(text) + u'\'';
}

// The time of day is set on a fixed date (12 December 2026), whatever day the record belongs to.
QString timeLiteral(int h, int m) {
    return Database::DateTimeLiteral(DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(h, m)));
}

void addRecord(Database& db, int job, int employee, const QDate& day, const QString& in,
               const QString& lunchIn, const QString& lunchOut, const QString& out, const QString& itemized,
               const QString& comments) {
    // Values follow the column list, not column number: f4 in, f6 lunch in, f7 lunch out, f5 out,
    // f9 itemized, f8 comments. Times go in unquoted, so passing the text Null stores SQL NULL.
    // Itemized and comments are always quoted, so an empty QString stores '' rather than NULL.
    exec(db, QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8`) "
                            "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                 .arg(job)
                 .arg(employee)
                 .arg(Database::DateTimeLiteral(DateTime::fromDateAndTime(day, QTime(0, 0, 30))), in, lunchIn,
                      lunchOut, out, quoted(itemized), quoted(comments)));
}

// Two jobs (one with workdays, the mandatory lunch and billed holidays), two
// employees and a few records of December 2026, one on Christmas.
void buildFixture(Fixture& f) {
    QString error;
    f.path = f.world.path(QStringLiteral("work/grid.qmkhldb"));
    if (!OpenDatabase(f.db, f.path, CurrentDatabaseInfo(), 1, f.world.clock, &error))
        die("cannot create the database", error);

    JobRecord office;
    office.name = QStringLiteral("Office");
    // Weekday hours run 9:00 to 17:00; the Saturday begin and end are both set to 10:00.
    office.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(9, 0));
    office.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(17, 0));
    office.begin[JobSaturdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(10, 0));
    office.end[JobSaturdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(10, 0));
    office.flags = kJobFlagAutobillHolidays | kJobFlagMandatoryLunch | kJobFlagRenameItemized;
    office.lunchMinutes = 30;
    office.lunchThresholdMinutes = 360;
    office.holidayHours = 8;
    office.itemizedName = QStringLiteral("Miles");
    int id = 0;
    if (!f.db.Execute(InsertJobSql(office), &id, &error))
        die("cannot add a job", error);
    // Execute's out parameter gives the new row's id; the same id variable is reused for the
    // second job.
    f.jobs[0] = id;
    JobRecord site;
    // The apostrophe, and the one in O'Brien below, puts a quote character through every statement
    // and cell that carries these names.
    site.name = QStringLiteral("Site's yard");
    if (!f.db.Execute(InsertJobSql(site), &id, &error))
        die("cannot add a job", error);
    f.jobs[1] = id;

    f.employees[0] =
        AddEmployee(f.db, f.world.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), {}}).employeeId;
    f.employees[1] =
        AddEmployee(f.db, f.world.prompter, {QStringLiteral("O'Brien"), QStringLiteral("Kim"), {}})
            .employeeId;
    // A negative employeeId is how a failed AddEmployee shows here.
    if (f.employees[0] < 0 || f.employees[1] < 0)
        die("cannot add the employees", f.world.prompter.lastMessage);

    // Inserted unquoted, this text becomes SQL NULL, so these records have times missing.
    const QString none = QStringLiteral("Null");
    const int j = f.jobs[0], e = f.employees[0];
    addRecord(f.db, j, e, QDate(2026, 12, 1), timeLiteral(9, 0), timeLiteral(12, 0), timeLiteral(12, 30),
              timeLiteral(17, 0), QStringLiteral("12"), QStringLiteral("site visit"));
    addRecord(f.db, j, e, QDate(2026, 12, 2), timeLiteral(8, 0), none, none, timeLiteral(18, 0), {}, {});
    addRecord(f.db, j, e, QDate(2026, 12, 4), none, none, none, none, QStringLiteral("only miles"), {});
    addRecord(f.db, j, e, QDate(2026, 12, 12), timeLiteral(10, 0), none, none, none, {},
              QStringLiteral("today"));
    addRecord(f.db, j, e, QDate(2026, 12, 25), none, none, none, none, {}, QStringLiteral("on call"));
    // The out time 2:00 is earlier than the in time 22:00 on the last day of the month.
    addRecord(f.db, j, e, QDate(2026, 12, 31), timeLiteral(22, 0), none, none, timeLiteral(2, 0), {}, {});
    // Same day and job as the first record but another employee, and the next record is another
    // job; neither counts as a second record for one day in checkStore.
    addRecord(f.db, j, f.employees[1], QDate(2026, 12, 1), timeLiteral(7, 0), none, none, timeLiteral(15, 0),
              {}, {});
    addRecord(f.db, f.jobs[1], e, QDate(2026, 12, 1), timeLiteral(6, 0), none, none, timeLiteral(7, 0), {},
              {});
    addRecord(f.db, j, e, QDate(2027, 1, 1), none, none, none, none, {}, QStringLiteral("New Year's Day: x"));

    if (!LoadHolidayDefs(f.db, f.holidays, &error))
        die("cannot read the holidays", error);
    // Closed before reading the bytes, so pristine is the whole file with nothing left in a
    // journal.
    if (!f.db.Close(&error))
        die("cannot close the database", error);
    f.pristine = FileBytes(f.path);
}

// Every stored record, in a form where any change of any value shows.
QString dumpRecords(Database& db) {
    Database::StatementGuard guard(db);
    QString out;
    // quote() renders NULL as the word NULL and text inside quotes, so a NULL and an empty text
    // give different dumps. Ordering by f0 makes two dumps of unchanged records identical.
    int r =
        db.Query(QStringLiteral("SELECT quote(`f0`)||','||quote(`f1`)||','||quote(`f2`)||','||quote(`f3`)"
                                "||','||quote(`f4`)||','||quote(`f5`)||','||quote(`f6`)||','||"
                                "quote(`f7`)||','||quote(`f8`)||','||quote(`f9`) FROM `t3` ORDER BY `f0`"));
    while (r == Database::Row) {
        QString line;
        (void)db.ColumnText(0, line); // NULL reads as empty
        out += line + u'\n';
        r = db.NextRow();
    }
    // Any end other than running out of rows counts as a finding, since a partial dump could hide
    // a change.
    if (r == Database::Failed)
        die("the records cannot be read");
    return out;
}

// Finds a day holding two records for one employee and job, and a record that holds nothing the
// sheet would show.
void checkStore(Database& db) {
    // Records are stored at 00:00:30 of their day; one day is one record.
    const qint64 twice = QueryNumber(
        db, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM `t3` GROUP BY `f1`, `f2`, `f3` / 86400 "
                           "HAVING count(*) > 1)"));
    if (twice != 0)
        die("a day has two records", dumpRecords(db));
    // A record that holds nothing the sheet would show: no time and texts
    // that are blank to the sheet's eye (which reads more than spaces as blank).
    Database::StatementGuard guard(db);
    // Only records with all four times NULL can be empty; column 1 is the comments (f8) and column
    // 2 the itemized text (f9).
    int r = db.Query(
        QStringLiteral("SELECT `f0`, ifnull(`f8`, ''), ifnull(`f9`, '') FROM `t3` WHERE `f4` IS NULL "
                       "AND `f5` IS NULL AND `f6` IS NULL AND `f7` IS NULL"));
    while (r == Database::Row) {
        QString comments, itemized;
        (void)db.ColumnText(1, comments);
        (void)db.ColumnText(2, itemized);
        if (comments.trimmed().isEmpty() && itemized.trimmed().isEmpty()) {
            (void)db.Finalize(nullptr); // the run ends here with the finding
            die("an empty record was left", dumpRecords(db));
        }
        r = db.NextRow();
    }
}

// Every shown property of a row, including each column's read-only flag, is joined with '|', so
// any difference in what two sheets show makes the strings differ.
QString describeRow(const SheetRow& r) {
    QStringList parts;
    parts << QString::number(r.item.recordId)
          << QStringLiteral("%1-%2-%3").arg(r.item.year).arg(r.item.month).arg(r.item.day);
    for (const QString& c : r.cells)
        parts << quoted(c);
    parts << QString::number(r.background) << QString::number(r.text) << QString::number(r.isToday);
    for (bool ro : r.readOnly)
        parts << QString::number(ro);
    return parts.join(u'|');
}

// The sheet against a fresh load of the same month.
void checkAgainstFreshLoad(TimeSheet& sheet, const QLocale& locale, const char* op) {
    Fixture& f = *fixture;
    // The fresh sheet has its own clipboard, so loading it cannot touch the clipboard the fuzzed
    // sheet uses.
    MemoryClipboard clip;
    TimeSheet fresh(f.db, locale, f.world.clock, f.world.prompter, clip);
    fresh.jobId = sheet.jobId;
    // Read-only state, colours and calc (which holds the shown month) are copied, so both sheets
    // load the same month under the same settings.
    fresh.readOnly = sheet.readOnly;
    fresh.colors = sheet.colors;
    fresh.calc = sheet.calc;
    if (!fresh.LoadMonth(sheet.employeeId))
        die("the month cannot be loaded again");
    // Rows are compared by index below, so the counts must agree first.
    if (fresh.rowCount() != sheet.rowCount())
        die("the sheet has another number of rows than the month");
    for (int i = 0; i < sheet.rowCount(); ++i) {
        const QString shown = describeRow(sheet.rows()[i]);
        const QString stored = describeRow(fresh.rows()[i]);
        if (shown != stored)
            die("the sheet shows another row than is stored",
                QStringLiteral("after %1, row %2\nshown:  %3\nstored: %4\n%5")
                    .arg(QString::fromLatin1(op))
                    .arg(i)
                    .arg(shown, stored, dumpRecords(f.db)));
    }
    // Totals are compared only when an employee is shown; -1 is the no-employee sheet that
    // showMonth can load.
    if (sheet.employeeId != -1 && (fresh.calc.monthHours != sheet.calc.monthHours ||
                                   fresh.calc.monthOvertime != sheet.calc.monthOvertime))
        die("the month totals differ from a fresh load", QStringLiteral("after %1: %2/%3 against %4/%5")
                                                             .arg(QString::fromLatin1(op))
                                                             .arg(sheet.calc.monthHours)
                                                             .arg(sheet.calc.monthOvertime)
                                                             .arg(fresh.calc.monthHours)
                                                             .arg(fresh.calc.monthOvertime));
}

QString cellText(FuzzInput& in) {
    // Out of four choices, 0 gives one of the typed times, 1 an empty text, and 2 or 3 arbitrary
    // text, so half the cells are free text.
    switch (Pick(in, 4)) {
    case 0:
        return QString::fromLatin1(kTimes[Pick(in, int(std::size(kTimes)))]);
    case 1:
        return QString();
    default:
        return PickText(in);
    }
}

// Nine texts (sometimes one too few or too many).
QStringList lineTexts(FuzzInput& in) {
    // One line in eight gets Pick(in, 3) - 1, that is -1, 0 or +1, added to the column count. With
    // nine columns this gives 8, 9 or 10 texts.
    const int n = SheetColumnCount + (Pick(in, 8) == 0 ? Pick(in, 3) - 1 : 0);
    QStringList texts;
    for (int i = 0; i < n; ++i)
        texts << cellText(in);
    return texts;
}

void showMonth(TimeSheet& sheet, FuzzInput& in) {
    Fixture& f = *fixture;
    // 0 shows no employee (-1); 1 and 3 pick employees[1]; 2 and 4 pick employees[0].
    const int e = Pick(in, 5);
    sheet.jobId = f.jobs[std::size_t(Pick(in, 2))];
    (void)LoadJobCalcSettings(f.db, sheet.jobId, sheet.calc); // both jobs exist
    SetShownMonth(sheet.calc, DateTime::fromQDate(kMonths[Pick(in, int(std::size(kMonths)))]), f.holidays);
    if (!sheet.LoadMonth(e == 0 ? -1 : f.employees[std::size_t(e % 2)]))
        die("the month cannot be loaded");
}

void runInput(FuzzInput& in) {
    Fixture& f = *fixture;
    const QLocale locale = kLocales[Pick(in, int(std::size(kLocales)))];
    // The world's clipboard outlives the input, so content and failure mode are reset for each
    // input to depend only on these bytes.
    f.world.clipboard.content.reset();
    f.world.clipboard.failWrites = false;
    TimeSheet sheet(f.db, locale, f.world.clock, f.world.prompter, f.world.clipboard);
    sheet.colors = Theme(2);
    sheet.jobId = f.jobs[0];
    (void)LoadJobCalcSettings(f.db, sheet.jobId, sheet.calc);
    SetShownMonth(sheet.calc, DateTime::fromQDate(kMonths[0]), f.holidays);
    if (!sheet.LoadMonth(f.employees[0]))
        die("the month cannot be loaded");

    // At most 48 operations per input keep one input's run time bounded.
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        // A snapshot before each operation lets a refused or read-only operation be compared
        // against it.
        const QString before = dumpRecords(f.db);
        const bool wasReadOnly = sheet.readOnly;
        // Rows run from -1 to rowCount and columns from -1 to SheetColumnCount, so an index one
        // before and one past each end is tried too.
        const int row = Pick(in, sheet.rowCount() + 2) - 1;
        const int column = Pick(in, SheetColumnCount + 2) - 1;
        bool ok = true;
        bool writes = true;
        const char* op = "";
        switch (Pick(in, 9)) {
        case 0:
            op = "SaveCell";
            ok = sheet.SaveCell(row, column, cellText(in));
            break;
        case 1: {
            op = "RunCommand";
            const int code = Pick(in, 12);
            // Copy commands only fill the clipboard, so the stored records must stay as they were.
            writes = code != SheetCmdCopy && code != SheetCmdCopyLine && code != SheetCmdCopyMonth;
            ok = sheet.RunCommand(code, row, column);
            break;
        }
        case 2:
            op = "clipboard text";
            writes = false;
            f.world.clipboard.content = PickText(in);
            break;
        case 3: {
            op = "clipboard line";
            writes = false;
            QString line = lineTexts(in).join(u'\t');
            const int end = Pick(in, 3);
            // The pasted line ends with nothing, a line feed or a carriage return and line feed.
            line += end == 0 ? QString() : end == 1 ? QStringLiteral("\n") : QStringLiteral("\r\n");
            f.world.clipboard.content = line;
            break;
        }
        case 4:
            op = "SaveLine";
            ok = sheet.SaveLine(row, lineTexts(in), Pick(in, 2) == 0);
            break;
        case 5:
            op = "read-only";
            writes = false;
            sheet.readOnly = !sheet.readOnly;
            for (int r = 0; r < sheet.rowCount(); ++r)
                (void)sheet.ReloadRow(r); // as the main window refreshes the rows
            break;
        case 6:
            op = "month";
            writes = false;
            showMonth(sheet, in);
            break;
        case 7:
            op = "ClearLine";
            ok = sheet.ClearLine(row);
            break;
        case 8:
            op = "clipboard fails";
            writes = false;
            f.world.clipboard.failWrites = !f.world.clipboard.failWrites;
            break;
        }
        // wasReadOnly is taken before the operation, so the step that turns read-only on is still
        // checked as a writing step would be.
        if (!ok || wasReadOnly || !writes) {
            const QString after = dumpRecords(f.db);
            if (after != before)
                die("a refused or read-only change altered the records",
                    QStringLiteral("%1 (ok %2, read-only %3)\nbefore:\n%4after:\n%5")
                        .arg(QString::fromLatin1(op))
                        .arg(ok)
                        .arg(wasReadOnly)
                        .arg(before, after));
        }
        // A new month or clipboard text changes nothing stored; the checks
        // cost most of the time of an input.
        if (!writes && std::strcmp(op, "read-only") != 0)
            continue;
        // The read-only toggle still reaches these checks, since its rows were reloaded and the
        // fresh load copies the flag.
        checkStore(f.db);
        checkAgainstFreshLoad(sheet, locale, op);
    }
    // Checked once per input, after the last operation, since this check costs more than the
    // per-step checks.
    const QString integrity = IntegrityCheck(f.db);
    if (integrity != QStringLiteral("ok"))
        die("integrity check failed", integrity);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The fixture leaves the database closed. Each input opens the file anew from pristine.
    fixture = new Fixture;
    buildFixture(*fixture);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fixture& f = *fixture;
    QString error;
    (void)f.db.Close(nullptr); // what the last input left is thrown away
    // A rollback journal left by the last input would be applied to the restored file at the next
    // open, so it goes before the bytes are written back.
    QFile::remove(f.path + QStringLiteral("-journal"));
    if (!WriteFile(f.path, f.pristine) ||
        !OpenDatabase(f.db, f.path, CurrentDatabaseInfo(), 1, f.world.clock, &error))
        die("cannot open the database", error);
    FuzzInput in(data, size);
    runInput(in);
    return 0;
}
