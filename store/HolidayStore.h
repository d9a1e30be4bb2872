#pragma once

#include "store/DateTime.h"

#include <QList>
#include <QString>

class Database;

// One holiday definition: a fixed calendar date (December 25) or a relative
// one (the last Monday in May).
struct _HOLIDAY_DEF {
    enum Kind : int { Fixed = 1, Relative = 2 };
    enum Ordinal : int { First = 0, Second = 1, Third = 2, Fourth = 3, Fifth = 4, Last = 5 };
    static constexpr int kMaxNameLength = 256;
    static constexpr int kYear = 2000; // a leap year, so 29 February can be defined

    int id = 0; // unique within a list; the table's row ID after loading
    int kind = Fixed;
    int ordinal = 0; // relative only: 0 = first .. 4 = fifth, 5 = last
    int weekday = 0; // relative only: 0 = Sunday .. 6 = Saturday
    // Always in the year 2000: the month and day when fixed, the month and
    // day 1 when relative.
    DateTime date;
    QString name;
};

// True when the definition can be stored and read back: a known kind,
// ordinal 0..5, weekday 0..6 and a valid date.
[[nodiscard]] bool IsStorableHolidayDef(const _HOLIDAY_DEF& def);

// The built-in United States holidays, replacing the list's content.
void DefaultUsHolidays(QList<_HOLIDAY_DEF>& defs);

// Replaces the rows of t5 with `defs`, in list order, in one transaction:
// on any failure nothing is changed. A definition that could not be loaded
// back is refused before anything is written.
[[nodiscard]] bool SaveHolidayDefs(Database& db, const QList<_HOLIDAY_DEF>& defs, QString* error);

// Reads t5 into `defs` (cleared first). A row with an unknown kind, an
// ordinal or weekday out of range, an id of -1 or no valid date fails the
// whole load.
[[nodiscard]] bool LoadHolidayDefs(Database& db, QList<_HOLIDAY_DEF>& defs, QString* error);
