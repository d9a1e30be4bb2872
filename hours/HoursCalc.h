#pragma once

#include "hours/HolidayInfo.h"
#include "store/DateTime.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

// A time of day as the calculation sees it: minutes since midnight (hour and
// minute only, seconds dropped), or nothing when the time is missing.
using DayMinute = std::optional<int>;

// Hours from a to b, whole minutes divided by 60. A span crosses midnight at
// most once; equal times are 24 hours with `fullDayWhenEqual`, else 0. -1 when
// either time is missing.
double TimeSpanHours(DayMinute a, DayMinute b, bool fullDayWhenEqual);
// The same for two stored times; only their hour and minute count.
double TimeSpanHours(const DateTime& a, const DateTime& b, bool fullDayWhenEqual);

// The hour and minute of a stored time; nothing when it is not set.
DayMinute MinuteOfDay(const DateTime& time);

// What the calculation needs to know about the selected job, rebuilt by the
// main window whenever a job is selected or edited.
struct JobCalcSettings {
    // The date the main window shows; its year selects the holidays.
    DateTime shownDate;

    // Workday lengths in hours; 0 means that kind of day has no workday, so
    // every paid hour on it is overtime.
    double weekdayLength = 24;
    double saturdayLength = 24;
    double sundayLength = 24;
    double holidayLength = 24;

    bool useMandatoryLunch = false;
    double minimumLunch = 0;   // hours
    double lunchThreshold = 0; // hours; a worked span of exactly this length counts
    bool autobillHolidays = false;
    double autobillHours = 0;

    // The resolved holidays of the shown date's year, in definition order.
    QVector<_HOLIDAY_INFO> holidays;

    // Set when any day shown since the last month load had the mandatory lunch applied.
    bool lunchSeen = false;
    // Written by MonthTotals.
    double monthHours = 0;
    double monthOvertime = 0;

    // The job's own title for the Itemized column, or the default title.
    QString itemizedColumnName;
    // The job's holiday colours (0x00BBGGRR) for the day rows.
    quint32 holidayBackground = 0;
    quint32 holidayText = 0;
};

// Job flag bits as the calculation reads them.
enum JobFlag : int {
    kJobFlagAutobillHolidays = 1,
    kJobFlagRenameItemized = 2,
    kJobFlagMandatoryLunch = 4,
    kJobFlagPrintOnlyDaysWorked = 8,
};

// Kinds of problems found in a day's times.
enum CalcProblemKind : int {
    kCalcProblemNone = 0,
    kCalcProblemMissing = 1,  // too few times to calculate anything
    kCalcProblemPartial = 2,  // hours calculated from part of the day
    kCalcProblemSequence = 3, // the four times are not in order
};

// The first holiday of the year on that month and day, or nullptr.
const _HOLIDAY_INFO* FindHoliday(const QVector<_HOLIDAY_INFO>& holidays, int month, int day);

// The workday length that applies on `date`: holiday, then Sunday, then
// Saturday, then weekday. A missing or invalid date gives 24.
double WorkdayLength(const JobCalcSettings& settings, const QDate& date);

// One problem found in a day's times.
struct _CALC_HRS_ERROR {
    int kind = kCalcProblemNone;
    DateTime date; // the day record's date
};

// One day's result.
struct DayHours {
    double hours = -1;    // paid hours up to the workday; -1 when not calculated
    double overtime = -1; // hours beyond the workday; -1 when there is none
    bool lunchApplied = false;
    int problem = kCalcProblemNone;
};

// The paid hours and overtime of one day from its four times.
DayHours CalcDayHours(DayMinute timeIn, DayMinute timeOut, const JobCalcSettings& settings, const QDate& date,
                      DayMinute lunchIn, DayMinute lunchOut);

// The same for a stored record: its four times and its date. `problem`, when
// given, receives the problem kind (0 when nothing is wrong) and the date.
DayHours CalcDayHours(const DateTime& timeIn, const DateTime& timeOut, const JobCalcSettings& settings,
                      const DateTime& date, const DateTime& lunchIn, const DateTime& lunchOut,
                      _CALC_HRS_ERROR* problem = nullptr);
