#include "hours/DayRow.h"

#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "support/HolidayDefs.h"
#include "support/QtPrinters.h"
#include "support/TimeSheetDb.h"

#include <gtest/gtest.h>

namespace {
using Record = TimeSheetDb::Record;
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

QTime T(int h, int m = 0) {
    return QTime(h, m);
}

// July 2011: Friday the 1st, Independence Day on Monday the 4th, Sunday the 31st.
class JulyMonth : public ::testing::Test {
  protected:
    JulyMonth() : t(kUs), store(t) {
        TimeSheetDb::Job job;
        job.weekdayBegin = T(9);
        job.weekdayEnd = T(17);
        job.holidayBegin = T(9);
        job.holidayEnd = T(17); // Saturdays and Sundays have no workday
        job.flags = kJobFlagAutobillHolidays | kJobFlagMandatoryLunch;
        job.lunchMinutes = 30;
        job.lunchThresholdMinutes = 360;
        job.holidayHours = 8;
        jobId = store.addJob(job);
        otherJob = store.addJob(TimeSheetDb::Job{.name = QStringLiteral("Other")});
        employee = store.addEmployee(QStringLiteral("Doe"), QStringLiteral("Jane"));
        otherEmployee = store.addEmployee(QStringLiteral("Roe"));

        defs = {FixedHoliday(7, 4, QStringLiteral("Independence Day")),
                FixedHoliday(7, 5, QStringLiteral("Closed")), FixedHoliday(7, 6, QStringLiteral("Half day"))};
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
    ASSERT_TRUE(FillMonthRows(settings, store.db, employee, jobId, false, kUs, rows, &problems));
    ASSERT_EQ(rows.size(), 31);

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
        const DayRow& row = rows[e.day - 1];
        EXPECT_EQ(row.day, e.day);
        EXPECT_EQ(row.cellTexts(), e.cells) << "day " << e.day;
        EXPECT_EQ(row.hasData, e.hasData) << "day " << e.day;
        EXPECT_EQ(row.recordId, ids.value(e.day, -1)) << "day " << e.day;
    }
    EXPECT_TRUE(rows[3].isHoliday);
    EXPECT_EQ(rows[3].holidayBackground, 0xCCFFCCu);
    EXPECT_EQ(rows[3].holidayText, 0x008000u);
    EXPECT_FALSE(rows[0].isHoliday);
    EXPECT_TRUE(rows[6].lunchApplied);
    EXPECT_TRUE(settings.lunchSeen);

    // Problems in day order: a single time, then times out of order.
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[0].kind, kCalcProblemMissing);
    EXPECT_EQ(problems[0].date.date(), QDate(2011, 7, 8));
    EXPECT_EQ(problems[1].kind, kCalcProblemSequence);
    EXPECT_EQ(problems[1].date.date(), QDate(2011, 7, 12));
}

TEST_F(JulyMonth, PrintoutRowsAndTotals) {
    QList<DayRow> rows;
    ASSERT_TRUE(FillMonthRows(settings, store.db, employee, jobId, true, kGerman, rows));
    EXPECT_EQ(rows[6].hoursText, QStringLiteral("5,5<font class=\"sm\"><sup>*</sup></font>"));

    const PrintTotals totals = SumPrintTotals(rows);
    EXPECT_EQ(totals.daysWorked, 8); // not the 8th: a single time gives nothing
    EXPECT_DOUBLE_EQ(totals.hours, 8 + 8 + 8 + 3 + 5.5 + 8);
    EXPECT_DOUBLE_EQ(totals.overtime, 1 + 4 + 2);
    EXPECT_TRUE(totals.lunchNote);
    EXPECT_EQ(totals.itemizedCount, 3);
    const PrintTotalTexts texts = FormatPrintTotals(totals, kGerman);
    EXPECT_EQ(texts.hours, QStringLiteral("40,5"));
    EXPECT_EQ(texts.daysWorked, QStringLiteral("8"));
    EXPECT_EQ(texts.overtime, QStringLiteral("7"));
    EXPECT_EQ(texts.itemizedCount, QStringLiteral("3"));
    const PrintTotalTexts none = FormatPrintTotals(PrintTotals(), kUs);
    EXPECT_EQ(QStringList({none.daysWorked, none.hours, none.overtime, none.itemizedCount}),
              QStringList({"", "", "", ""}));
}

TEST_F(JulyMonth, MonthTotalsBillPendingHolidays) {
    // Records give 8 + 3 + 5.5 + 8 hours and 1 + 4 + 2 overtime; the 4th
    // (no record) and the 5th (comments only) are billed automatically, the
    // 6th has times of its own.
    EXPECT_DOUBLE_EQ(MonthTotals(settings, store.db, jobId, employee), 24.5 + 16);
    EXPECT_DOUBLE_EQ(settings.monthHours, 40.5);
    EXPECT_DOUBLE_EQ(settings.monthOvertime, 7);

    // Without automatic billing the holidays count nothing by themselves.
    settings.autobillHolidays = false;
    EXPECT_DOUBLE_EQ(MonthTotals(settings, store.db, jobId, employee), 24.5);

    // A month that cannot be read.
    store.exec(QStringLiteral("DROP TABLE `t3`"));
    EXPECT_EQ(MonthTotals(settings, store.db, jobId, employee), -1);
    EXPECT_EQ(settings.monthOvertime, 0);
    QList<DayRow> rows;
    EXPECT_FALSE(FillMonthRows(settings, store.db, employee, jobId, false, kUs, rows));
    EXPECT_TRUE(rows.isEmpty());
}

TEST_F(JulyMonth, RefreshedRowFromOneRecord) {
    const QString sql = QStringLiteral("SELECT * FROM `t3` WHERE `f0`=%1").arg(ids[7]);
    ASSERT_EQ(store.db.Query(sql), Database::Row);
    DayRow row;
    row.matchByDate = false;
    row.day = 7;
    row.month = 7;
    row.year = 2011;
    settings.lunchSeen = false;
    _CALC_HRS_ERROR problem{kCalcProblemSequence, DateTime()};
    EXPECT_TRUE(FillDayRow(settings, store.db, true, false, kUs, row, &problem));
    store.db.Finalize();
    EXPECT_EQ(row.hoursText, QStringLiteral("5.5*"));
    EXPECT_EQ(row.recordId, ids[7]);
    EXPECT_EQ(problem.kind, kCalcProblemNone);
    EXPECT_EQ(problem.date.date(), QDate(2011, 7, 7));
    EXPECT_TRUE(settings.lunchSeen);

    // A holiday whose record has gone: the automatic hours alone.
    DayRow holiday;
    holiday.day = 4;
    holiday.month = 7;
    holiday.year = 2011;
    EXPECT_FALSE(FillDayRow(settings, store.db, false, false, kUs, holiday));
    EXPECT_EQ(holiday.cellTexts(), QStringList({"", "", "", "", "8", "", "", "Independence Day"}));
    EXPECT_TRUE(holiday.hasData);
    EXPECT_EQ(holiday.recordId, -1);
}

// Days whose hours come to whole numbers only after adding and taking away
// minutes: the row, the status bar and the printout all show the whole hour,
// never one short.
TEST(WholeHours, DaysAndTotalsShowTheWholeHour) {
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
    EXPECT_DOUBLE_EQ(s.weekdayLength, 8.5);
    EXPECT_EQ(s.saturdayLength, 0);
    EXPECT_EQ(s.sundayLength, 8);
    EXPECT_EQ(s.holidayLength, 24);
    EXPECT_TRUE(s.useMandatoryLunch);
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
    ASSERT_TRUE(EnsureMonthQueryIndex(store.db)); // once is enough, twice is harmless
    ASSERT_EQ(store.db.Query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql), Database::Row);
    QString plan;
    store.db.ColumnText(store.db.ColumnIndex(u"detail"), plan);
    store.db.Finalize();
    EXPECT_TRUE(plan.contains(QStringLiteral("it3month (f2=? AND f1=? AND f3>? AND f3<?)")))
        << plan.toStdString();
}
