/*
 * Tests the hour arithmetic: spans between clock times, a day's paid hours and overtime from time
 * in, lunch and time out, the mandatory lunch deduction, and the workday length taken from
 * holidays, weekends or weekdays. Times are DayMinute values (minutes since midnight, or empty) or
 * stored DateTime values, of which only hour and minute count. Each CalcDayHours result holds paid
 * hours, overtime past the day's workday length, a problem code and whether a mandatory lunch was
 * deducted, with -1 for hours or overtime that has no value.
 */
#include "hours/HoursCalc.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Minutes since midnight, for example T(22) = 1320 and T(12, 30) = 750.
DayMinute T(int hour, int minute = 0) {
    return hour * 60 + minute;
}
// An empty time, which the calculations treat as missing.
constexpr DayMinute None = std::nullopt;

// 1 June 2011 is a Wednesday; 4 June a Saturday; 5 June a Sunday.
const QDate kWednesday(2011, 6, 1);
const QDate kSaturday(2011, 6, 4);
const QDate kSunday(2011, 6, 5);

// Workday lengths in hours for a weekday, Saturday, Sunday and a holiday; a Saturday length of 0
// makes every hour worked that day overtime.
JobCalcSettings EightHourJob() {
    JobCalcSettings s;
    s.weekdayLength = 8;
    s.saturdayLength = 0; // the Saturday option unchecked
    s.sundayLength = 4;
    s.holidayLength = 2;
    return s;
}
} // namespace

TEST(TimeSpanHours, SpansAcrossMidnightEqualTimesAndMissingTimes) {
    struct Case {
        DayMinute a, b;
        bool fullDay;
        double expected;
    } cases[] = {
        {T(22), T(6), false, 8}, // overnight shift
        {T(9), T(9), true, 24},  // equal times are a full day
        {T(9), T(9), false, 0},  // ... or nothing for a lunch
        {T(9), T(17, 20), false, 500.0 / 60},
        {T(23, 59), T(0, 1), false, 2.0 / 60},
        {None, T(9), true, -1},
        {T(9), None, true, -1},
    };
    // Worked example: 22:00 to 06:00 wraps past midnight, 360 + 1440 - 1320 = 480 minutes = 8 h.
    // Equal times give 24 h only when fullDay is set, and a missing end gives -1.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TimeSpanHours(c.a, c.b, c.fullDay), c.expected)
            << c.a.value_or(-1) << " " << c.b.value_or(-1);
}

TEST(CalcDayHours, EveryPresenceMaskTakesItsSpanAndProblem) {
    // Times chosen so that each span gives a distinct number of hours.
    const DayMinute in = T(8), lunchIn = T(12), lunchOut = T(12, 30), out = T(15);
    JobCalcSettings s; // 24-hour workdays: no overtime
    struct Case {
        int mask;
        double hours;
        int problem;
    } cases[] = {
        {0, -1, kCalcProblemNone},    {1, -1, kCalcProblemMissing},  {2, -1, kCalcProblemMissing},
        {4, -1, kCalcProblemMissing}, {8, -1, kCalcProblemMissing},  {5, -1, kCalcProblemMissing},
        {6, -1, kCalcProblemMissing}, {10, -1, kCalcProblemMissing}, {3, 4, kCalcProblemNone},
        {7, 4, kCalcProblemPartial},  {12, 2.5, kCalcProblemNone},   {14, 2.5, kCalcProblemPartial},
        {9, 7, kCalcProblemNone},     {11, 7, kCalcProblemPartial},  {13, 7, kCalcProblemPartial},
        {15, 6.5, kCalcProblemNone},
    };
    // Bits 1, 2, 4 and 8 of mask select time in, lunch in, lunch out and time out. In and lunch in
    // give 4 h, lunch out and out give 2.5 h, in and out give 7 h, and all four give 6.5 h. An
    // extra time beside a usable pair marks the day partial. Without a usable pair the hours are
    // -1 and the problem is missing, except when no time is set at all.
    for (const Case& c : cases) {
        const DayHours d = CalcDayHours(c.mask & 1 ? in : None, c.mask & 8 ? out : None, s, kWednesday,
                                        c.mask & 2 ? lunchIn : None, c.mask & 4 ? lunchOut : None);
        EXPECT_DOUBLE_EQ(d.hours, c.hours) << "mask " << c.mask;
        EXPECT_EQ(d.overtime, -1) << "mask " << c.mask;
        EXPECT_EQ(d.problem, c.problem) << "mask " << c.mask;
        EXPECT_FALSE(d.lunchApplied);
    }
}

TEST(CalcDayHours, WorkedSpansSequenceChecksAndOvertime) {
    const JobCalcSettings s = EightHourJob();
    struct Case {
        const char* what;
        DayMinute in, lunchIn, lunchOut, out;
        double hours, overtime;
        int problem;
    } cases[] = {
        {"overnight shift", T(22), None, None, T(6), 8, -1, kCalcProblemNone},
        {"equal in and out is a full day", T(9), None, None, T(9), 8, 16, kCalcProblemNone},
        {"equal lunch times are no lunch", T(9), T(12), T(12), T(17), 8, -1, kCalcProblemNone},
        {"time in and lunch in", T(9), T(12), None, None, 3, -1, kCalcProblemNone},
        {"lunch out without time out", T(9), T(12), T(12, 30), None, 3, -1, kCalcProblemPartial},
        {"lunch out before lunch in", T(9), T(13), T(12), T(17), 8, -1, kCalcProblemSequence},
        {"lunch before time in", T(9), T(8), T(8, 30), T(17), 7.5, -1, kCalcProblemSequence},
        {"overnight with lunch in the shift", T(22), T(2), T(2, 30), T(6), 7.5, -1, kCalcProblemNone},
        {"overnight with lunch outside the shift", T(22), T(12), T(12, 30), T(6), 7.5, -1,
         kCalcProblemSequence},
        {"overnight lunch order is not checked", T(22), T(23), T(22, 30), T(6), 8, -1, kCalcProblemNone},
        {"overtime past the workday", T(9), T(12), T(12, 30), T(18, 30), 8, 1, kCalcProblemNone},
    };
    // Worked example for the last case: 9:00 to 18:30 is 9.5 h, less 0.5 h lunch is 9 h, split
    // into the 8-hour workday and 1 h overtime. Equal in and out gives 24 h, split as 8 and 16. A
    // lunch out before lunch in is not deducted, while a lunch before time in still is, both
    // flagged as sequence problems.
    for (const Case& c : cases) {
        const DayHours d = CalcDayHours(c.in, c.out, s, kWednesday, c.lunchIn, c.lunchOut);
        EXPECT_DOUBLE_EQ(d.hours, c.hours) << c.what;
        EXPECT_DOUBLE_EQ(d.overtime, c.overtime) << c.what;
        EXPECT_EQ(d.problem, c.problem) << c.what;
    }
}

TEST(CalcDayHours, MandatoryLunchAppliesFromTheThresholdWhenLunchIsShort) {
    JobCalcSettings s;
    s.useMandatoryLunch = true;
    s.lunchThreshold = 360 / 60.0;
    s.minimumLunch = 30 / 60.0;
    struct Case {
        const char* what;
        DayMinute lunchIn, lunchOut, out;
        double hours;
        bool applied;
    } cases[] = {
        {"six hours without lunch", None, None, T(15), 5.5, true},
        {"a minute under the threshold", None, None, T(14, 59), 359 / 60.0, false},
        {"a recorded lunch shorter than the minimum", T(12), T(12, 15), T(15), 5.5, true},
        {"a recorded lunch longer than the minimum", T(12), T(12, 45), T(15), 5.25, false},
        {"a recorded lunch of exactly the minimum", T(12), T(12, 30), T(15), 5.5, false},
    };
    // Threshold 6 h, minimum 0.5 h. From 9:00 to 15:00 with no lunch, 0.5 h comes off, giving 5.5.
    // A 15-minute lunch leaves 5.75 and is topped up to the minimum, again 5.5. A 45-minute lunch
    // is over the minimum and is deducted as recorded, giving 5.25.
    for (const Case& c : cases) {
        const DayHours d = CalcDayHours(T(9), c.out, s, kWednesday, c.lunchIn, c.lunchOut);
        EXPECT_DOUBLE_EQ(d.hours, c.hours) << c.what;
        EXPECT_EQ(d.lunchApplied, c.applied) << c.what;
    }

    // The mandatory lunch never eats the whole span.
    s.lunchThreshold = 0;
    // With a threshold of 0 the 0.5 h minimum would use up the whole 0.5 h span, so nothing is
    // deducted.
    const DayHours shortDay = CalcDayHours(T(9), T(9, 30), s, kWednesday, None, None);
    EXPECT_DOUBLE_EQ(shortDay.hours, 0.5);
    EXPECT_FALSE(shortDay.lunchApplied);
    // Without the option nothing is deducted.
    s.useMandatoryLunch = false;
    EXPECT_DOUBLE_EQ(CalcDayHours(T(9), T(15), s, kWednesday, None, None).hours, 6);
}

TEST(CalcDayHours, WorkdayLengthFollowsHolidaysThenWeekends) {
    JobCalcSettings s = EightHourJob();
    s.holidays = {{6, 5, QStringLiteral("A Sunday holiday")},
                  {6, 5, QStringLiteral("Second on the same day")}};

    // A holiday length wins over a weekend length. 5 June 2011 is a Sunday and a holiday, so it
    // gets 2 h, while the next Sunday gets the Sunday length of 4. An invalid date gives 24.
    EXPECT_EQ(WorkdayLength(s, kWednesday), 8);
    EXPECT_EQ(WorkdayLength(s, kSaturday), 0);
    EXPECT_EQ(WorkdayLength(s, kSunday), 2); // the holiday length, not the Sunday length
    EXPECT_EQ(WorkdayLength(s, QDate(2011, 6, 12)), 4);
    EXPECT_EQ(WorkdayLength(s, QDate()), 24);
    // With two holidays on one date, the first in the list is the one found.
    EXPECT_EQ(FindHoliday(s.holidays, 6, 5)->name, QStringLiteral("A Sunday holiday"));

    // A Saturday without a workday: every paid hour is overtime.
    const DayHours saturday = CalcDayHours(T(9), T(13), s, kSaturday, None, None);
    EXPECT_EQ(saturday.hours, 0);
    EXPECT_EQ(saturday.overtime, 4);
    // A missing date counts as a 24-hour workday.
    EXPECT_EQ(CalcDayHours(T(9), T(9), s, QDate(), None, None).hours, 24);
}

TEST(CalcDayHours, StoredTimesCountHourAndMinuteOnly) {
    // Stored times carry the day they were typed and may carry seconds.
    const auto at = [](int day, int h, int m, int s) {
        return DateTime::fromDateAndTime(QDate(2026, 12, day), QTime(h, m, s));
    };
    // Days and seconds are dropped, so 9:00:59 on the 1st to 17:00:01 on the 20th counts as 9:00
    // to 17:00, or 8 h.
    EXPECT_DOUBLE_EQ(TimeSpanHours(at(1, 9, 0, 59), at(20, 17, 0, 1), false), 8);
    EXPECT_EQ(TimeSpanHours(DateTime(), at(1, 9, 0, 0), true), -1);

    JobCalcSettings s;
    s.weekdayLength = 8;
    _CALC_HRS_ERROR problem;
    const DateTime date = DateTime::fromDateAndTime(QDate(2011, 6, 1), QTime(0, 0, 30));
    // A lunch in without a lunch out is not deducted, so 9:00 to 18:00 gives 9 h, split as 8 h
    // plus 1 h overtime. The problem goes back through the pointer with the date exactly as
    // passed, seconds included.
    const DayHours d =
        CalcDayHours(at(1, 9, 0, 0), at(1, 18, 0, 0), s, date, at(2, 12, 0, 0), DateTime(), &problem);
    EXPECT_EQ(d.hours, 8);
    EXPECT_EQ(d.overtime, 1);
    EXPECT_EQ(problem.kind, kCalcProblemPartial);
    EXPECT_EQ(problem.date, date);
    // A record without a date works against a 24-hour day.
    EXPECT_EQ(CalcDayHours(at(1, 9, 0, 0), at(1, 18, 0, 0), s, DateTime(), DateTime(), DateTime()).hours, 9);
}
