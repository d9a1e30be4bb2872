#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtGlobal>

// A date and time as the store keeps it: days since 1899-12-30 00:00, the
// fraction being the time of day, plus a flag for "not set". The count is a
// plain wall-clock reading: no time zone is applied in either direction.
//
// In INTEGER columns it is kept as whole seconds since 1970-01-01 00:00 of the
// same wall clock, rounded to the nearest second with halves away from zero.
class DateTime {
  public:
    // Seconds from 1899-12-30 00:00 to 1970-01-01 00:00.
    static constexpr qint64 kEpochOffset = 2209161600LL;
    static constexpr double kSecondsPerDay = 86400.0;
    // Half a second as a day fraction; the rounding term of toSeconds().
    static constexpr double kHalfSecond = 0.5 / 86400.0;

    // Day counts beyond this many days from 1899-12-30 are refused as "not set".
    static constexpr double kMaxDays = 1e7;

    DateTime() = default; // not set
    // Not set when `days` is not finite or beyond kMaxDays.
    static DateTime fromDays(double days);
    static DateTime invalid() { return DateTime(); }

    // The wall-clock reading of `dt` in its own time zone kind; not set when `dt` is invalid.
    static DateTime fromQDateTime(const QDateTime& dt);
    static DateTime fromDateAndTime(QDate date, QTime time);
    // Midnight of `date`.
    static DateTime fromQDate(QDate date);
    // Whole seconds since 1970-01-01 00:00 as kept in INTEGER columns.
    static DateTime fromSeconds(qint64 seconds);

    [[nodiscard]] bool isValid() const { return m_valid; }
    double days() const { return m_days; }

    // Whole seconds since 1970-01-01 00:00, halves rounded away from zero
    // (relative to the day count). Only meaningful when valid.
    [[nodiscard]] qint64 toSeconds() const;

    // Calendar date and time of day, to the nearest millisecond. Invalid
    // values give an invalid QDate/QTime.
    QDate date() const;
    QTime time() const;
    // The same reading as a QDateTime in `timeSpec` (local wall clock by default).
    QDateTime toQDateTime(Qt::TimeSpec timeSpec = Qt::LocalTime) const;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.m_valid == b.m_valid && (!a.m_valid || a.m_days == b.m_days);
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }

  private:
    explicit DateTime(double days) : m_days(days), m_valid(true) {}
    // Milliseconds since 1899-12-30 00:00, rounded to the nearest.
    [[nodiscard]] qint64 toMilliseconds() const;

    double m_days = 0.0;
    bool m_valid = false;
};
