#include "store/DateTime.h"

#include <cmath>

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr qint64 kMsPerDay = 86400000LL;

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

DateTime DateTime::fromDays(double days) {
    if (!std::isfinite(days) || std::fabs(days) > kMaxDays)
        return DateTime();
    return DateTime(days);
}

DateTime DateTime::fromDateAndTime(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid())
        return DateTime();
    const qint64 day = kDayZero.daysTo(date);
    return fromDays(static_cast<double>(day) + time.msecsSinceStartOfDay() / static_cast<double>(kMsPerDay));
}

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
    if (!dt.isValid())
        return DateTime();
    return fromDateAndTime(dt.date(), dt.time());
}

DateTime DateTime::fromQDate(QDate date) {
    return fromDateAndTime(date, QTime(0, 0));
}

DateTime DateTime::fromSeconds(qint64 seconds) {
    // In double arithmetic: exact for every realistic value and free of overflow.
    return fromDays((static_cast<double>(seconds) + static_cast<double>(kEpochOffset)) / kSecondsPerDay);
}

qint64 DateTime::toSeconds() const {
    // Nearest whole second, halves away from zero. The day count is first
    // taken to whole microseconds so that a reading of exactly x.5 s, which a
    // double day count cannot hold exactly, still goes up.
    const double micro = std::round(m_days * kSecondsPerDay * 1e6);
    const qint64 us = static_cast<qint64>(micro);
    const qint64 half = us >= 0 ? 500000 : -500000;
    const qint64 secondsSinceDayZero = (us + half) / 1000000; // truncates toward zero
    return secondsSinceDayZero - kEpochOffset;
}

qint64 DateTime::toMilliseconds() const {
    return static_cast<qint64>(std::llround(m_days * kSecondsPerDay * 1000.0));
}

QDate DateTime::date() const {
    if (!m_valid)
        return QDate();
    return kDayZero.addDays(floorDiv(toMilliseconds(), kMsPerDay));
}

QTime DateTime::time() const {
    if (!m_valid)
        return QTime();
    const qint64 ms = toMilliseconds();
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - floorDiv(ms, kMsPerDay) * kMsPerDay));
}

QDateTime DateTime::toQDateTime(Qt::TimeSpec timeSpec) const {
    if (!m_valid)
        return QDateTime();
    return QDateTime(date(), time(), timeSpec);
}
