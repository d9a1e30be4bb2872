/*
 * Checks how a month of time records becomes per-day rows, display texts and month totals. A July
 * 2011 fixture writes records and holidays into a test database, then compares the grid rows, the
 * printout rows, the totals and the single-row refresh against hand-worked values. A randomized
 * test recomputes every row and total from the records as written and compares them with the sheet
 * and the printout. Separate tests cover whole-hour rounding, the job settings read from a job
 * record, and the month query's bounds and index.
 */
#include "hours/DayRow.h"

#include "grid/TimeInput.h"
#include "hours/DayRecords.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "support/HolidayDefs.h"
#include "support/QtPrinters.h"
#include "support/TimeSheetDb.h"

#include <gtest/gtest.h>
#include <random>
#include <sqlite3.h>

namespace {
using Record = TimeSheetDb::Record;
// The US locale gives 12-hour times such as "9:00 AM" and a decimal point; the German one gives a
// decimal comma, as in "5,5".
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Builds a time on the hour unless minutes are given, so T(12, 30) is half past noon.
QTime T(int h, int m = 0) {
    return QTime(h, m);
}

// July 2011: Friday the 1st, Independence Day on Monday the 4th, Sunday the 31st.
class JulyMonth : public ::testing::Test {
  protected:
    // The store is built on the test context t, which is why t is declared before store.
    JulyMonth() : t(kUs), store(t) {
        TimeSheetDb::Job job;
        job.weekdayBegin = T(9);
        job.weekdayEnd = T(17);
        // A 9:00 to 17:00 holiday workday makes a holiday day 8 hours long, the same as a weekday.
        job.holidayBegin = T(9);
        job.holidayEnd = T(17); // Saturdays and Sundays have no workday
        job.flags = kJobFlagAutobillHolidays | kJobFlagMandatoryLunch;
        job.lunchMinutes = 30;
        // 360 minutes is 6 hours of work before the mandatory 30-minute lunch is taken off.
        job.lunchThresholdMinutes = 360;
        job.holidayHours = 8;
        jobId = store.addJob(job);
        // The second job and the second employee exist only to own records that the month load
        // must leave out.
        otherJob = store.addJob(TimeSheetDb::Job{.name = QStringLiteral("Other")});
        employee = store.addEmployee(QStringLiteral("Doe"), QStringLiteral("Jane"));
        otherEmployee = store.addEmployee(QStringLiteral("Roe"));

        // Holidays fall on the 4th, 5th and 6th, so they cover a day with no record, one with
        // comments only, and one with times.
        defs = {FixedHoliday(7, 4, QStringLiteral("Independence Day")),
                FixedHoliday(7, 5, QStringLiteral("Closed")), FixedHoliday(7, 6, QStringLiteral("Half day"))};
        // The job's settings are loaded first; SetShownMonth then sets the shown month and that
        // month's holidays on them.
        EXPECT_TRUE(LoadJobCalcSettings(store.db, jobId, settings));
        SetShownMonth(settings, DateTime::fromQDate(QDate(2011, 7, 15)), defs);

        // Written out of date order: each day finds its own record.
        add(31, {T(10), {}, {}, T(12)}); // Sunday: all overtime
        add(8, {T(9), {}, {}, {}});      // a single time
        add(1,
            {T(9), T(12), T(12, 30), T(18, 30), QStringLiteral("apples, , 12;;x"), QStringLiteral("Busy")});
        add(2, {T(9), {}, {}, T(13), QStringLiteral(" - ")});          // Saturday: all overtime
        add(5, {{}, {}, {}, {}, {}, QStringLiteral("office closed")}); // a holiday, comments only
        add(6, {T(9), {}, {}, T(12)});                                 // a holiday with times
        add(7, {T(9), {}, {}, T(15)});                                 // mandatory lunch
        add(12, {T(9), T(13), T(12), T(17)});                          // lunch out before lunch in
        // Not part of the month, the employee or the job.
        store.addRecord(jobId, employee, QDate(2011, 6, 30), {T(9), {}, {}, T(17)});
        store.addRecord(jobId, employee, QDate(2011, 8, 1), {T(9), {}, {}, T(17)});
        store.addRecord(jobId, otherEmployee, QDate(2011, 7, 1), {T(9), {}, {}, T(17)});
        store.addRecord(otherJob, employee, QDate(2011, 7, 1), {T(9), {}, {}, T(17)});
    }

    // Keeps each record id by day so a test can check the row's recordId; days with no entry read
    // back as -1.
    void add(int day, const Record& r) {
        ids[day] = store.addRecord(jobId, employee, QDate(2011, 7, day), r);
    }

    TestContext t;
    TimeSheetDb store;
    int jobId = 0, otherJob = 0, employee = 0, otherEmployee = 0;
    QList<_HOLIDAY_DEF> defs;
    JobCalcSettings settings;
    QMap<int, int> ids;
};
} // namespace

TEST_F(JulyMonth, DayRowsOfTheGrid) {
    QList<DayRow> rows;
    QList<_CALC_HRS_ERROR> problems;
    // False asks for grid texts rather than printout texts, and problems collects the days whose
    // times could not be used.
    ASSERT_TRUE(FillMonthRows(settings, store.db, employee, jobId, false, kUs, rows, &problems));
    // One row for each of July's 31 days, whether or not it has a record.
    ASSERT_EQ(rows.size(), 31);

    // The day 1 numbers trace as follows: 9:00 to 18:30 is 9.5 hours, less the 30-minute lunch is
    // 9, giving the 8-hour workday plus 1 overtime. The Saturday 9:00 to 13:00 gives 4 overtime,
    // the holiday 9:00 to 12:00 gives 3 hours, and 9:00 to 15:00 is exactly 6 hours, which already
    // triggers the lunch: 5.5 hours, marked with *.
    struct Expected {
        int day;
        QStringList cells; // time in, lunch in, lunch out, time out, hours, over, itemized, comments
        bool hasData;
    } expected[] = {
        {1, {"9:00 AM", "12:00 PM", "12:30 PM", "6:30 PM", "8", "1", "apples, , 12;;x", "Busy"}, true},
        {2, {"9:00 AM", "", "", "1:00 PM", "", "4", " - ", ""}, true},
        {3, {"", "", "", "", "", "", "", ""}, false},
        {4, {"", "", "", "", "8", "", "", "Independence Day"}, true},
        {5, {"", "", "", "", "8", "", "", "Closed: office closed"}, true},
        {6, {"9:00 AM", "", "", "12:00 PM", "3", "", "", "Half day"}, true},
        {7, {"9:00 AM", "", "", "3:00 PM", "5.5*", "", "", ""}, true},
        {8, {"9:00 AM", "", "", "", "", "", "", ""}, true},
        {9, {"", "", "", "", "", "", "", ""}, false},
        {12,
         {"9:00 AM", "1:00 PM", "12:00 PM", "5:00 PM", "8", "", "", ""},
         true}, // the 23-hour lunch is not deducted
        {31, {"10:00 AM", "", "", "12:00 PM", "", "2", "", ""}, true},
    };
    for (const Expected& e : expected) {
        // Rows are indexed from zero, so day d lives at d - 1.
        const DayRow& row = rows[e.day - 1];
        EXPECT_EQ(row.day, e.day);
        EXPECT_EQ(row.cellTexts(), e.cells) << "day " << e.day;
        EXPECT_EQ(row.hasData, e.hasData) << "day " << e.day;
        EXPECT_EQ(row.recordId, ids.value(e.day, -1)) << "day " << e.day;
    }
    // rows[3] is the 4th, the holiday that has no record.
    EXPECT_TRUE(rows[3].isHoliday);
    // The holiday colours come from the job settings.
    EXPECT_EQ(rows[3].holidayBackground, 0xCCFFCCu);
    EXPECT_EQ(rows[3].holidayText, 0x008000u);
    EXPECT_FALSE(rows[0].isHoliday);
    // rows[6] is the 7th, whose 6 hours met the lunch threshold.
    EXPECT_TRUE(rows[6].lunchApplied);
    // Filling the rows also records in the settings that some shown day had a lunch taken off.
    EXPECT_TRUE(settings.lunchSeen);

    // Problems in day order: a single time, then times out of order.
    ASSERT_EQ(problems.size(), 2);
    // The 8th has only a time in; its row keeps the time but its hours and overtime stay blank.
    EXPECT_EQ(problems[0].kind, kCalcProblemMissing);
    EXPECT_EQ(problems[0].date.date(), QDate(2011, 7, 8));
    EXPECT_EQ(problems[1].kind, kCalcProblemSequence);
    EXPECT_EQ(problems[1].date.date(), QDate(2011, 7, 12));
}

TEST_F(JulyMonth, PrintoutRowsAndTotals) {
    QList<DayRow> rows;
    // True asks for printout texts; with the German locale, the lunch mark becomes superscript
    // markup after the decimal-comma hours.
    ASSERT_TRUE(FillMonthRows(settings, store.db, employee, jobId, true, kGerman, rows));
    EXPECT_EQ(rows[6].hoursText, QStringLiteral("5,5<font class=\"sm\"><sup>*</sup></font>"));

    // The totals are summed from the filled rows, not read again from the database.
    const PrintTotals totals = SumPrintTotals(rows);
    // The eight days are the 1st, 2nd, 4th, 5th, 6th, 7th, 12th and 31st.
    EXPECT_EQ(totals.daysWorked, 8); // not the 8th: a single time gives nothing
    // The hours come from the 1st, 4th, 5th, 6th, 7th and 12th, in that order.
    EXPECT_DOUBLE_EQ(totals.hours, 8 + 8 + 8 + 3 + 5.5 + 8);
    EXPECT_DOUBLE_EQ(totals.overtime, 1 + 4 + 2);
    EXPECT_TRUE(totals.lunchNote);
    // The count of 3 comes from the itemized texts of the 1st and the 2nd, which are the only days
    // that have any.
    EXPECT_EQ(totals.itemizedCount, 3);
    const PrintTotalTexts texts = FormatPrintTotals(totals, kGerman);
    EXPECT_EQ(texts.hours, QStringLiteral("40,5"));
    EXPECT_EQ(texts.daysWorked, QStringLiteral("8"));
    EXPECT_EQ(texts.overtime, QStringLiteral("7"));
    EXPECT_EQ(texts.itemizedCount, QStringLiteral("3"));
    // Empty totals format as blank texts, not as "0".
    const PrintTotalTexts none = FormatPrintTotals(PrintTotals(), kUs);
    EXPECT_EQ(QStringList({none.daysWorked, none.hours, none.overtime, none.itemizedCount}),
              QStringList({"", "", "", ""}));
}

TEST_F(JulyMonth, MonthTotalsBillPendingHolidays) {
    // Records give 8 + 3 + 5.5 + 8 hours and 1 + 4 + 2 overtime; the 4th
    // (no record) and the 5th (comments only) are billed automatically, the
    // 6th has times of its own.
    EXPECT_DOUBLE_EQ(MonthTotals(settings, store.db, jobId, employee), 24.5 + 16);
    // MonthTotals also stores the hours and overtime in the settings, as well as returning the
    // hours.
    EXPECT_DOUBLE_EQ(settings.monthHours, 40.5);
    EXPECT_DOUBLE_EQ(settings.monthOvertime, 7);

    // Without automatic billing the holidays count nothing by themselves.
    settings.autobillHolidays = false;
    // The 4th and the 5th drop out, leaving only the hours that records gave.
    EXPECT_DOUBLE_EQ(MonthTotals(settings, store.db, jobId, employee), 24.5);

    // A month that cannot be read.
    store.exec(QStringLiteral("DROP TABLE `t3`"));
    // A failed read returns -1 and resets the stored overtime to 0 instead of keeping the earlier
    // 7.
    EXPECT_EQ(MonthTotals(settings, store.db, jobId, employee), -1);
    EXPECT_EQ(settings.monthOvertime, 0);
    QList<DayRow> rows;
    EXPECT_FALSE(FillMonthRows(settings, store.db, employee, jobId, false, kUs, rows));
    // A failed fill leaves no rows behind rather than part of a month.
    EXPECT_TRUE(rows.isEmpty());
}

// A read the engine gives up part-way (here interrupted after n steps of its
// program, for every n until the read gets through) fails as a whole: part
// of a month would show wrong totals as if they were right.
TEST_F(JulyMonth, AMonthReadThatStopsPartWayFails) {
    // The progress handler runs the callback every engine step. The callback counts budget down
    // and returns nonzero once it drops below zero, which makes SQLite interrupt the statement in
    // progress.
    int budget = 0;
    sqlite3_progress_handler(
        store.db.Handle(), 1, [](void* left) { return --*static_cast<int*>(left) < 0 ? 1 : 0; }, &budget);
    bool stoppedAfterARow = false;
    QList<DayRecord> records;
    // The budget grows one step at a time, so every stopping point is tried until ReadMonthRecords
    // gets through the whole month.
    for (int n = 1; n < 100000; ++n) {
        budget = n;
        // A raw run of the same query with the same budget shows whether this n stops the query
        // after some rows were already returned. That is the case a reader could take for a
        // complete but shorter month.
        int rows = 0, state = store.db.Query(MonthQuerySql(employee, jobId, settings.shownDate.date()));
        for (; state == Database::Row; state = store.db.NextRow())
            ++rows;
        EXPECT_TRUE(store.db.Finalize());
        stoppedAfterARow = stoppedAfterARow || (state == Database::Failed && rows > 0);

        // The budget is reset before each call, because the raw run above used up its own steps.
        budget = n;
        if (ReadMonthRecords(store.db, employee, jobId, settings.shownDate.date(), records))
            break;
        // A failed read must leave no partial records in the output list.
        EXPECT_TRUE(records.isEmpty()) << n;
        budget = n;
        JobCalcSettings totals = settings;
        EXPECT_EQ(MonthTotals(totals, store.db, jobId, employee), -1) << n;
    }
    // Removes the handler so the budget no longer limits later statements.
    sqlite3_progress_handler(store.db.Handle(), 0, nullptr, nullptr);
    // Proves at least one n stopped the query part-way rather than before its first row.
    EXPECT_TRUE(stoppedAfterARow);
    // The eight fixture records of July, from the 1st, 2nd, 5th, 6th, 7th, 8th, 12th and 31st.
    EXPECT_EQ(records.size(), 8);
}

TEST_F(JulyMonth, RefreshedRowFromOneRecord) {
    DayRecord record;
    bool found = false;
    ASSERT_TRUE(ReadDayRecord(store.db, ids[7], record, found));
    ASSERT_TRUE(found);
    // ReadDayRecord leaves no statement open behind it.
    EXPECT_FALSE(store.db.HasOpenQuery());
    DayRow row;
    row.day = 7;
    row.month = 7;
    row.year = 2011;
    // Cleared so the check below shows FillDayRow setting it again.
    settings.lunchSeen = false;
    // Seeded with a wrong kind and an empty date to show that FillDayRow overwrites both with the
    // row's result.
    _CALC_HRS_ERROR problem{kCalcProblemSequence, DateTime()};
    EXPECT_TRUE(FillDayRow(settings, &record, false, kUs, row, &problem));
    EXPECT_EQ(row.hoursText, QStringLiteral("5.5*"));
    EXPECT_EQ(row.recordId, ids[7]);
    EXPECT_EQ(problem.kind, kCalcProblemNone);
    EXPECT_EQ(problem.date.date(), QDate(2011, 7, 7));
    EXPECT_TRUE(settings.lunchSeen);

    // A holiday whose record has gone: the automatic hours alone.
    ASSERT_TRUE(ReadDayRecord(store.db, 999999, record, found));
    EXPECT_FALSE(found);
    DayRow holiday;
    holiday.day = 4;
    holiday.month = 7;
    holiday.year = 2011;
    // Without a record FillDayRow returns false, yet it still fills in the holiday's name and its
    // 8 automatic hours.
    EXPECT_FALSE(FillDayRow(settings, nullptr, false, kUs, holiday));
    EXPECT_EQ(holiday.cellTexts(), QStringList({"", "", "", "", "8", "", "", "Independence Day"}));
    EXPECT_TRUE(holiday.hasData);
    EXPECT_EQ(holiday.recordId, -1);
}

// The month load against the rule it keeps, on random months: each day
// shows the first record of the month query's result on that day (a day may
// hold several records), and the totals count every record of the month and
// bill the holidays no record gave hours. The reference below reads the
// result order from the query and computes each day from the records as
// they were written, with the one-value text functions.
namespace {
struct Written {
    QDate date;
    TimeSheetDb::Record times;
};

// Converts a time to minutes since midnight, so 12:30 becomes 750; an absent time gives a default
// DayMinute.
DayMinute MinuteOf(const std::optional<QTime>& t) {
    return t ? DayMinute(t->hour() * 60 + t->minute()) : DayMinute();
}

// Computes one written record's hours directly with CalcDayHours, independent of the month load.
DayHours ReferenceHours(const Written& w, const JobCalcSettings& s) {
    return CalcDayHours(MinuteOf(w.times.timeIn), MinuteOf(w.times.timeOut), s, w.date,
                        MinuteOf(w.times.lunchIn), MinuteOf(w.times.lunchOut));
}

// Rebuilds a row's eight cell texts from one written record and the day's holiday. A holiday name
// comes before the record's comments, joined by ": ". The record's hours replace the automatic
// holiday hours only when either hours or overtime comes out non-negative.
QStringList ReferenceCells(const Written* w, const _HOLIDAY_INFO* holiday, const JobCalcSettings& s,
                           const QLocale& locale) {
    auto time = [&locale](const std::optional<QTime>& t) { return t ? TimeCellText(*t, locale) : QString(); };
    QString comments = holiday ? holiday->name : QString();
    double hours = 0, over = 0;
    QString hoursText, overText;
    if (holiday && s.autobillHolidays) {
        hours = s.autobillHours;
        hoursText = FormatHours(hours, true, locale);
    }
    if (!w)
        return {"", "", "", "", hoursText, "", "", comments};
    if (!comments.isEmpty() && !w->times.comments.isEmpty())
        comments += QStringLiteral(": ");
    comments += w->times.comments;
    const DayHours d = ReferenceHours(*w, s);
    if (d.hours >= 0 || d.overtime >= 0) {
        hours = d.hours;
        over = d.overtime;
    }
    hoursText = FormatHours(hours, true, locale);
    overText = FormatHours(over, true, locale);
    // The lunch mark goes on the hours text, or on the overtime text when there are no hours to
    // show.
    if (d.lunchApplied && !hoursText.isEmpty())
        hoursText += u'*';
    else if (d.lunchApplied && !overText.isEmpty())
        overText += u'*';
    return {time(w->times.timeIn),
            time(w->times.lunchIn),
            time(w->times.lunchOut),
            time(w->times.timeOut),
            hoursText,
            overText,
            w->times.itemized,
            comments};
}
} // namespace

TEST(MonthLoad, EachDayShowsItsFirstRecordAndTheTotalsCountEveryRecord) {
    // Seeds 1 to 12 pair seed % 3 with (seed / 3) % 3, so all nine locale and month pairs occur.
    // The months include a leap February and a December, whose next month is January.
    const QLocale locales[] = {kUs, kGerman, QLocale(QLocale::French, QLocale::Canada)};
    const QDate months[] = {QDate(2011, 7, 1), QDate(2012, 2, 1), QDate(2026, 12, 1)};
    for (unsigned seed = 1; seed <= 12; ++seed) {
        const QLocale& locale = locales[seed % 3];
        const QDate first = months[(seed / 3) % 3];
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << locale.name().toStdString() << ", "
                                        << first.toString(Qt::ISODate).toStdString());
        std::mt19937 random(seed);
        // Returns a value from 0 to n - 1, repeatable for each seed.
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };

        TestContext t(locale);
        TimeSheetDb store(t);
        TimeSheetDb::Job def;
        def.weekdayBegin = T(9);
        def.weekdayEnd = T(17);
        def.saturdayBegin = T(9);
        def.saturdayEnd = T(13);
        def.flags = kJobFlagAutobillHolidays | kJobFlagMandatoryLunch;
        def.lunchMinutes = 30;
        def.lunchThresholdMinutes = 360;
        def.holidayHours = 7.5;
        const int job = store.addJob(def);
        const int otherJob = store.addJob(TimeSheetDb::Job{.name = QStringLiteral("Other")});
        const int employee = store.addEmployee(QStringLiteral("Doe"));
        const int otherEmployee = store.addEmployee(QStringLiteral("Roe"));
        // Half the files have the month index, so the result comes in date order or in the order written.
        if (seed % 2) {
            ASSERT_TRUE(EnsureMonthQueryIndex(store.db));
        }

        // Records written in random order: days with several records, days with
        // none, holidays with and without times, and records of the months
        // around, of another employee and of another job.
        QMap<int, Written> written;
        const QStringList texts = {"", "", "note", "a; b", "Lunch: late"};
        for (int n = 0; n < 60; ++n) {
            Written w;
            w.date = first.addDays(pick(first.daysInMonth()));
            // Gives a time present with the given chance, with hours 5 to 21 and minutes on or one
            // past a quarter hour, so some days fall off whole hours.
            auto maybe = [&](int percent) {
                return pick(100) < percent ? std::optional<QTime>(QTime(5 + pick(17), pick(4) * 15 + pick(2)))
                                           : std::nullopt;
            };
            w.times = {maybe(80),
                       maybe(40),
                       maybe(40),
                       maybe(75),
                       texts[pick(texts.size())],
                       texts[pick(texts.size())]};
            int whose = employee, onJob = job;
            // Picks 0 to 3 move one record in three into a neighbouring month or onto the other
            // employee or job; the remaining 8 of 12 stay in the shown month.
            switch (pick(12)) {
            case 0:
                w.date = first.addDays(-1 - pick(3));
                break;
            case 1:
                w.date = first.addDays(first.daysInMonth() + pick(3));
                break;
            case 2:
                whose = otherEmployee;
                break;
            case 3:
                onJob = otherJob;
                break;
            default:
                break;
            }
            const int id = store.addRecord(onJob, whose, w.date, w.times);
            // Only records the month load should see are kept as reference, keyed by their id.
            if (whose == employee && onJob == job && w.date.month() == first.month())
                written[id] = w;
        }

        // Holidays fall on the 1st, on one day from the 4th to the 8th, and on one from the 12th
        // to the 16th. A holiday in the following month checks that only the shown month's
        // holidays count.
        const QList<_HOLIDAY_DEF> defs = {FixedHoliday(first.month(), 1, QStringLiteral("First")),
                                          FixedHoliday(first.month(), 4 + pick(5), QStringLiteral("Feast")),
                                          FixedHoliday(first.month(), 12 + pick(5), QStringLiteral("Fair")),
                                          FixedHoliday(first.month() % 12 + 1, 2, QStringLiteral("Next"))};
        TimeSheet sheet(store.db, locale, t.clock, t.prompter, t.clipboard);
        sheet.jobId = job;
        ASSERT_TRUE(LoadJobCalcSettings(store.db, job, sheet.calc));
        // The shown date is a random day in the month's first four weeks; the month is what
        // matters.
        SetShownMonth(sheet.calc, DateTime::fromQDate(first.addDays(pick(28))), defs);
        const JobCalcSettings settings = sheet.calc;

        // The reference: the result order of the month query, the first record of each day.
        QList<int> order;
        // The query's own result order decides which record counts as first on a day that has
        // several.
        int state = store.db.Query(MonthQuerySql(employee, job, first));
        for (; state == Database::Row; state = store.db.NextRow()) {
            int id = 0;
            EXPECT_TRUE(store.db.ColumnInt(0, id));
            order << id;
        }
        ASSERT_EQ(state, Database::NoRow);
        EXPECT_TRUE(store.db.Finalize());
        ASSERT_EQ(order.size(), written.size());
        QMap<int, int> firstOfDay;
        double hours = 0, overtime = 0;
        QList<int> pending;
        for (const _HOLIDAY_INFO& h : settings.holidays)
            if (h.month == first.month())
                pending << h.day;
        bool lunch = false;
        // Every record adds its hours and overtime, but only the first record of each day is
        // shown. A holiday stops being pending once any of its records yields hours.
        for (int id : order) {
            const Written& w = written[id];
            if (!firstOfDay.contains(w.date.day()))
                firstOfDay[w.date.day()] = id;
            const DayHours d = ReferenceHours(w, settings);
            hours += std::max(d.hours, 0.0);
            overtime += std::max(d.overtime, 0.0);
            if (d.hours >= 0 || d.overtime >= 0)
                pending.removeAll(w.date.day());
        }
        // Makes sure the case of several records on one day was actually exercised.
        ASSERT_LT(firstOfDay.size(), order.size()); // some day holds two records
        // Each holiday that no record gave hours is billed its automatic hours.
        hours += settings.autobillHours * pending.size();

        ASSERT_TRUE(sheet.LoadMonth(employee));
        ASSERT_EQ(sheet.rowCount(), first.daysInMonth());
        QList<DayRow> printed;
        JobCalcSettings printCalc = settings;
        ASSERT_TRUE(FillMonthRows(printCalc, store.db, employee, job, false, locale, printed));
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const int id = firstOfDay.value(day, -1);
            const Written* w = id == -1 ? nullptr : &written[id];
            // lunchSeen should follow only the records that are shown, so it is set from the first
            // record of each day.
            if (w && ReferenceHours(*w, settings).lunchApplied)
                lunch = true;
            const QStringList expected =
                ReferenceCells(w, FindHoliday(settings.holidays, first.month(), day), settings, locale);
            const SheetRow& row = sheet.rows()[day - 1];
            EXPECT_EQ(row.item.recordId, id) << "day " << day;
            // The sheet row has one cell before the eight that are compared.
            EXPECT_EQ(QStringList(row.cells.begin() + 1, row.cells.end()), expected) << "day " << day;
            EXPECT_EQ(printed[day - 1].cellTexts(), expected) << "day " << day;
        }
        EXPECT_DOUBLE_EQ(sheet.calc.monthHours, hours);
        EXPECT_DOUBLE_EQ(sheet.calc.monthOvertime, overtime);
        EXPECT_EQ(sheet.calc.lunchSeen, lunch);
        JobCalcSettings totals = settings;
        EXPECT_DOUBLE_EQ(MonthTotals(totals, store.db, job, employee), hours);
        EXPECT_DOUBLE_EQ(totals.monthOvertime, overtime);

        // A row read again keeps its record and the totals stay.
        for (int day = 1; day <= first.daysInMonth(); day += 3) {
            // Rows are reloaded every third day, and each one's tab-separated line must come back
            // unchanged.
            const QStringList before = sheet.LineText(day - 1).split(u'\t');
            ASSERT_TRUE(sheet.ReloadRow(day - 1));
            EXPECT_EQ(sheet.LineText(day - 1).split(u'\t'), before) << "day " << day;
        }
        EXPECT_DOUBLE_EQ(sheet.calc.monthHours, hours);
    }
}

// Days whose hours come to whole numbers only after adding and taking away
// minutes: the row, the status bar and the printout all show the whole hour,
// never one short.
TEST(WholeHours, DaysAndTotalsShowTheWholeHour) {
    // June 2011 starts on a Wednesday, so days 1 to 3 are all weekdays.
    struct Day {
        int day; // of June 2011, a Wednesday the 1st
        TimeSheetDb::Record times;
        const char* hours;
        const char* overtime;
    };
    struct Case {
        const char* what;
        TimeSheetDb::Job job;
        QList<Day> days;
        const char* total;
        const char* over;
        const char* printHours;
    };
    TimeSheetDb::Job nineToFive;
    nineToFive.weekdayBegin = T(9);
    nineToFive.weekdayEnd = T(17);
    TimeSheetDb::Job mandatoryLunch = nineToFive;
    mandatoryLunch.flags = kJobFlagMandatoryLunch;
    mandatoryLunch.lunchMinutes = 25;
    mandatoryLunch.lunchThresholdMinutes = 360;
    TimeSheetDb::Job nineToSix;
    nineToSix.weekdayBegin = T(9);
    nineToSix.weekdayEnd = T(18);
    TimeSheetDb::Job shortDay;
    shortDay.weekdayBegin = T(9);
    shortDay.weekdayEnd = T(16, 40);

    // In the first case, 8:40 elapsed less a 40-minute lunch is 8:00. In the second, 8:25 is over
    // the 6-hour threshold and the 25-minute lunch takes it to 8:00. In the third, 8:10 shows 8.17
    // and 7:50 shows 7.83, but the total must still be 24, not one short. In the last, 8:40 worked
    // on a 7:40 workday gives 7.67 hours and 1 overtime, and the overtime text uses the singular
    // "hr".
    const Case cases[] = {
        {"08:00-16:40 with a 40-minute lunch",
         nineToFive,
         {{1, {T(8), T(12), T(12, 40), T(16, 40)}, "8", ""}},
         "Total: 8 hrs",
         "Over: 0 hrs",
         "8"},
        {"a mandatory 25-minute lunch on 08:00-16:25",
         mandatoryLunch,
         {{1, {T(8), {}, {}, T(16, 25)}, "8*", ""}},
         "Total: 8 hrs",
         "Over: 0 hrs",
         "8"},
        {"days of 8:00, 8:10 and 7:50",
         nineToSix,
         {{1, {T(8), {}, {}, T(16)}, "8", ""},
          {2, {T(8), {}, {}, T(16, 10)}, "8.17", ""},
          {3, {T(8, 10), {}, {}, T(16)}, "7.83", ""}},
         "Total: 24 hrs",
         "Over: 0 hrs",
         "24"},
        {"a 7:40 workday worked 08:00-16:40",
         shortDay,
         {{1, {T(8), {}, {}, T(16, 40)}, "7.67", "1"}},
         "Total: 7.67 hrs",
         "Over: 1 hr",
         "7.67"},
    };
    for (const Case& c : cases) {
        TestContext t;
        TimeSheetDb store(t);
        const int job = store.addJob(c.job);
        const int employee = store.addEmployee(QStringLiteral("Doe"));
        for (const Day& d : c.days)
            store.addRecord(job, employee, QDate(2011, 6, d.day), d.times);
        JobCalcSettings settings;
        ASSERT_TRUE(LoadJobCalcSettings(store.db, job, settings)) << c.what;
        // An empty holiday list means no day of June is billed automatically.
        SetShownMonth(settings, DateTime::fromQDate(QDate(2011, 6, 1)), {});

        QList<DayRow> rows;
        ASSERT_TRUE(FillMonthRows(settings, store.db, employee, job, false, kUs, rows)) << c.what;
        for (const Day& d : c.days) {
            EXPECT_EQ(rows[d.day - 1].hoursText, QString::fromUtf8(d.hours)) << c.what << ", day " << d.day;
            EXPECT_EQ(rows[d.day - 1].overtimeText, QString::fromUtf8(d.overtime))
                << c.what << ", day " << d.day;
        }
        EXPECT_GE(MonthTotals(settings, store.db, job, employee), 0) << c.what;
        EXPECT_EQ(MonthHoursText(settings.monthHours, kUs), QString::fromUtf8(c.total)) << c.what;
        EXPECT_EQ(MonthOvertimeText(settings.monthOvertime, kUs), QString::fromUtf8(c.over)) << c.what;
        // The printout total is summed from the rows and must show the same whole number.
        EXPECT_EQ(FormatPrintTotals(SumPrintTotals(rows), kUs).hours, QString::fromUtf8(c.printHours))
            << c.what;
    }
}

TEST(JobCalcSettings, BuiltFromTheJobRecord) {
    TestContext t;
    TimeSheetDb store(t);
    TimeSheetDb::Job job;
    job.weekdayBegin = T(9);
    job.weekdayEnd = T(17, 30);
    job.sundayBegin = T(22);
    // A Sunday from 22:00 to 6:00 runs past midnight and counts as 8 hours.
    job.sundayEnd = T(6);
    job.holidayBegin = T(8);
    job.holidayEnd = T(8); // equal: a full day
    job.flags = kJobFlagMandatoryLunch | kJobFlagAutobillHolidays | kJobFlagRenameItemized;
    job.lunchMinutes = 45;
    job.lunchThresholdMinutes = 390;
    job.holidayHours = 7.5;
    job.itemizedName = QStringLiteral("Sales");
    const int id = store.addJob(job);

    JobCalcSettings s;
    ASSERT_TRUE(LoadJobCalcSettings(store.db, id, s));
    // 9:00 to 17:30 is 8.5 hours; the unset Saturday comes out 0.
    EXPECT_DOUBLE_EQ(s.weekdayLength, 8.5);
    EXPECT_EQ(s.saturdayLength, 0);
    EXPECT_EQ(s.sundayLength, 8);
    EXPECT_EQ(s.holidayLength, 24);
    EXPECT_TRUE(s.useMandatoryLunch);
    // 45 minutes is 0.75 hours and 390 minutes is 6.5 hours.
    EXPECT_EQ(s.minimumLunch, 0.75);
    EXPECT_EQ(s.lunchThreshold, 6.5);
    EXPECT_TRUE(s.autobillHolidays);
    EXPECT_EQ(s.autobillHours, 7.5);
    EXPECT_EQ(s.itemizedColumnName, QStringLiteral("Sales"));
    EXPECT_EQ(s.holidayBackground, 0xCCFFCCu);

    // Without the rename flag the column keeps its own title.
    store.exec(QStringLiteral("UPDATE `t2` SET `fa`=0 WHERE `f0`=%1").arg(id));
    ASSERT_TRUE(LoadJobCalcSettings(store.db, id, s));
    EXPECT_FALSE(s.useMandatoryLunch);
    EXPECT_FALSE(s.autobillHolidays);
    EXPECT_EQ(s.itemizedColumnName, QStringLiteral("Itemized"));

    // A job that cannot be read: 24-hour days and no rules.
    QString error;
    // An id with no job makes the load fail and report its error.
    EXPECT_FALSE(LoadJobCalcSettings(store.db, id + 100, s, &error));
    for (double length : {s.weekdayLength, s.saturdayLength, s.sundayLength, s.holidayLength})
        EXPECT_EQ(length, 24);
    EXPECT_FALSE(s.useMandatoryLunch);
    EXPECT_FALSE(s.autobillHolidays);
    EXPECT_EQ(s.minimumLunch + s.lunchThreshold + s.autobillHours, 0);
}

TEST(MonthQuery, BoundsAndIndex) {
    TestContext t;
    TimeSheetDb store(t);
    // Leap-year February runs to the 29th; the bound is the next month's first day.
    const QString sql = MonthQuerySql(3, 2, QDate(2012, 2, 14));
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM `t3` WHERE `f2`=3 AND `f1`=2 AND `f3`>=%1 AND `f3`<%2")
                       .arg(Database::DateTimeLiteral(DateTime::fromQDate(QDate(2012, 2, 1))),
                            Database::DateTimeLiteral(DateTime::fromQDate(QDate(2012, 3, 1)))));

    ASSERT_TRUE(EnsureMonthQueryIndex(store.db));
    // A second call, after the index already exists, still succeeds.
    ASSERT_TRUE(EnsureMonthQueryIndex(store.db)); // once is enough, twice is harmless
    ASSERT_EQ(store.db.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql), Database::Row);
    QString plan;
    EXPECT_TRUE(store.db.ColumnText(store.db.ColumnIndex(u"detail"), plan));
    EXPECT_TRUE(store.db.Finalize());
    // The plan must search by both equality terms and the date range through the index that
    // EnsureMonthQueryIndex created.
    EXPECT_TRUE(plan.contains(QStringLiteral("it3month (f2=? AND f1=? AND f3>? AND f3<?)")))
        << plan.toStdString();
}
