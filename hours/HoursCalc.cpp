#include "hours/HoursCalc.h"

#include <cmath>

namespace {
constexpr int kMinutesPerDay = 24 * 60;

// Presence bits of the four times.
enum : int { kIn = 1, kLunchIn = 2, kLunchOut = 4, kOut = 8 };

// Whether the four times of a full record are in order. A day shift keeps
// both lunch times inside the shift and lunch in before lunch out; a shift
// across midnight only needs each lunch time inside the shift.
bool TimesInSequence(int in, int lunchIn, int lunchOut, int out) {
    if (in <= out)
        return in <= lunchIn && lunchIn <= out && in <= lunchOut && lunchOut <= out && lunchIn <= lunchOut;
    const auto inShift = [&](int t) { return t >= in || t <= out; };
    return inShift(lunchIn) && inShift(lunchOut);
}
} // namespace

double TimeSpanHours(DayMinute a, DayMinute b, bool fullDayWhenEqual) {
    if (!a || !b)
        return -1;
    const int from = ((*a % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    const int to = ((*b % kMinutesPerDay) + kMinutesPerDay) % kMinutesPerDay;
    if (from == to)
        return fullDayWhenEqual ? 24.0 : 0.0;
    const int minutes = to > from ? to - from : to + kMinutesPerDay - from;
    // Whole minutes in seconds, so that every span is exactly k/60 hours and
    // compares equal to a job's minute values divided by 60.
    return static_cast<double>(minutes * 60) / 3600.0;
}

const _HOLIDAY_INFO* FindHoliday(const QVector<_HOLIDAY_INFO>& holidays, int month, int day) {
    for (const _HOLIDAY_INFO& h : holidays)
        if (h.month == month && h.day == day)
            return &h;
    return nullptr;
}

double WorkdayLength(const JobCalcSettings& settings, const QDate& date) {
    if (!date.isValid())
        return 24;
    if (FindHoliday(settings.holidays, date.month(), date.day()))
        return settings.holidayLength;
    switch (date.dayOfWeek()) {
    case Qt::Sunday:
        return settings.sundayLength;
    case Qt::Saturday:
        return settings.saturdayLength;
    default:
        return settings.weekdayLength;
    }
}

DayHours CalcDayHours(DayMinute timeIn, DayMinute timeOut, const JobCalcSettings& settings, const QDate& date,
                      DayMinute lunchIn, DayMinute lunchOut) {
    DayHours result;
    const int mask =
        (timeIn ? kIn : 0) | (lunchIn ? kLunchIn : 0) | (lunchOut ? kLunchOut : 0) | (timeOut ? kOut : 0);

    double span = -1;
    double recordedLunch = -1; // only a full record has a lunch of its own
    switch (mask) {
    case 0:
        break;
    case kIn:
    case kLunchIn:
    case kLunchOut:
    case kOut:
    case kIn | kLunchOut:
    case kLunchIn | kLunchOut:
    case kLunchIn | kOut:
        result.problem = kCalcProblemMissing;
        break;
    case kIn | kLunchIn:
        span = TimeSpanHours(timeIn, lunchIn, false);
        break;
    case kIn | kLunchIn | kLunchOut:
        span = TimeSpanHours(timeIn, lunchIn, false);
        result.problem = kCalcProblemPartial;
        break;
    case kLunchOut | kOut:
        span = TimeSpanHours(lunchOut, timeOut, false);
        break;
    case kLunchIn | kLunchOut | kOut:
        span = TimeSpanHours(lunchOut, timeOut, false);
        result.problem = kCalcProblemPartial;
        break;
    case kIn | kOut:
        span = TimeSpanHours(timeIn, timeOut, true);
        break;
    case kIn | kLunchIn | kOut:
    case kIn | kLunchOut | kOut:
        span = TimeSpanHours(timeIn, timeOut, true);
        result.problem = kCalcProblemPartial;
        break;
    default: // all four
        span = TimeSpanHours(timeIn, timeOut, true);
        recordedLunch = TimeSpanHours(lunchIn, lunchOut, false);
        if (!TimesInSequence(*timeIn, *lunchIn, *lunchOut, *timeOut))
            result.problem = kCalcProblemSequence;
        break;
    }
    if (span < 0)
        return result;

    const double workday = WorkdayLength(settings, date);
    double lunch = recordedLunch >= 0 ? recordedLunch : 0;
    if (settings.useMandatoryLunch && span >= settings.lunchThreshold && span > settings.minimumLunch &&
        (recordedLunch < 0 || recordedLunch < settings.minimumLunch)) {
        lunch = settings.minimumLunch;
        result.lunchApplied = true;
    }
    // A lunch longer than the worked span (a lunch out before lunch in read
    // across midnight) is not deducted.
    const double paid = lunch <= span ? span - lunch : span;
    if (paid > workday) {
        result.hours = workday;
        result.overtime = paid - workday;
    } else {
        result.hours = paid;
    }
    return result;
}

DayMinute MinuteOfDay(const DateTime& time) {
    if (!time.isValid())
        return std::nullopt;
    const QTime t = time.time();
    if (!t.isValid())
        return std::nullopt;
    return t.hour() * 60 + t.minute();
}

double TimeSpanHours(const DateTime& a, const DateTime& b, bool fullDayWhenEqual) {
    return TimeSpanHours(MinuteOfDay(a), MinuteOfDay(b), fullDayWhenEqual);
}

DayHours CalcDayHours(const DateTime& timeIn, const DateTime& timeOut, const JobCalcSettings& settings,
                      const DateTime& date, const DateTime& lunchIn, const DateTime& lunchOut,
                      _CALC_HRS_ERROR* problem) {
    const DayHours result =
        CalcDayHours(MinuteOfDay(timeIn), MinuteOfDay(timeOut), settings,
                     date.isValid() ? date.date() : QDate(), MinuteOfDay(lunchIn), MinuteOfDay(lunchOut));
    if (problem) {
        problem->kind = result.problem;
        problem->date = date;
    }
    return result;
}
