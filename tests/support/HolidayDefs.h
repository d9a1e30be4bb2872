#pragma once

#include "store/HolidayStore.h"

// Holiday definitions for tests, written the way the Holidays page makes them.
inline _HOLIDAY_DEF FixedHoliday(int month, int day, const QString& name, int id = 0) {
    _HOLIDAY_DEF def;
    def.id = id;
    def.kind = _HOLIDAY_DEF::Fixed;
    def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, month, day));
    def.name = name;
    return def;
}

// ordinal 0..4 = 1st..5th, 5 = last; weekday 0 = Sunday.
inline _HOLIDAY_DEF RelativeHoliday(int ordinal, int weekday, int month, const QString& name, int id = 0) {
    _HOLIDAY_DEF def;
    def.id = id;
    def.kind = _HOLIDAY_DEF::Relative;
    def.ordinal = ordinal;
    def.weekday = weekday;
    def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, month, 1));
    def.name = name;
    return def;
}
