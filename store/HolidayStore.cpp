/*
 * Validates holiday definitions, provides the built-in United States list, and moves definitions
 * to and from the holiday table. SaveHolidayDefs checks every definition with IsStorableHolidayDef
 * before it writes anything, then replaces all rows inside one transaction. LoadHolidayDefs reads
 * each row, normalises its date into the year 2000, and applies the same check. Any bad row
 * empties the result, so callers never get a partial list.
 */
#include "store/HolidayStore.h"

#include "base/StringTable.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <climits>

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

namespace H = Schema::Holiday;

// The date is placed in kYear. Relative definitions pass day 1, matching the form the loader gives
// them.
_HOLIDAY_DEF makeDef(int id, int kind, int ordinal, int weekday, int month, int day, const char* name) {
    _HOLIDAY_DEF def;
    def.id = id;
    def.kind = kind;
    def.ordinal = ordinal;
    def.weekday = weekday;
    def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, month, day));
    def.name = QString::fromLatin1(name);
    return def;
}

// Both bounds are inclusive.
bool inRange(qint64 value, qint64 low, qint64 high) {
    return value >= low && value <= high;
}
} // namespace

// Fixed definitions are held to the same ordinal and weekday ranges, so they must carry values
// such as the 0, 0 that makeDef gives them.
bool IsStorableHolidayDef(const _HOLIDAY_DEF& def) {
    return (def.kind == _HOLIDAY_DEF::Fixed || def.kind == _HOLIDAY_DEF::Relative) &&
           inRange(def.ordinal, 0, 5) && inRange(def.weekday, 0, 6) && def.date.isValid();
}

// Weekdays count from 0 = Sunday, so Monday is 1 and Thursday is 4. Relative holidays store only
// their month, with day 1.
void DefaultUsHolidays(QList<_HOLIDAY_DEF>& defs) {
    using H = _HOLIDAY_DEF;
    constexpr int Monday = 1;
    constexpr int Thursday = 4;
    defs = {
        makeDef(1, H::Fixed, 0, 0, 1, 1, "New Year's Day"),
        makeDef(2, H::Relative, H::Last, Monday, 5, 1, "Memorial Day"),
        makeDef(3, H::Fixed, 0, 0, 7, 4, "Independence Day"),
        makeDef(4, H::Relative, H::First, Monday, 9, 1, "Labor Day"),
        makeDef(5, H::Relative, H::Fourth, Thursday, 11, 1, "Thanksgiving Day"),
        makeDef(6, H::Fixed, 0, 0, 12, 25, "Christmas"),
    };
}

bool SaveHolidayDefs(Database& db, const QList<_HOLIDAY_DEF>& defs, QString* error) {
    // Refuse what LoadHolidayDefs would refuse: a table it cannot read makes
    // the program fall back to the built-in list and lose the user's own.
    for (const _HOLIDAY_DEF& def : defs) {
        if (!IsStorableHolidayDef(def)) {
            setError(error, SF(Str::HolidayDefInvalid, {def.name}));
            return false;
        }
    }
    // The old rows go in the same transaction as the new ones, so a failed
    // write leaves the user's holidays as they were.
    if (!db.Execute(QStringLiteral("BEGIN TRANSACTION"), error))
        return false;
    auto rollBack = [&db]() {
        // The failure that led here is the one to report; a transaction that
        // cannot be rolled back ends with the connection.
        (void)db.Execute(QStringLiteral("ROLLBACK TRANSACTION"), nullptr);
        return false;
    };
    // Clears every existing row; the inserts below then rebuild the table in list order.
    if (!db.Execute(QStringLiteral("DELETE FROM `%1`").arg(H::kTable), error))
        return rollBack();
    for (const _HOLIDAY_DEF& def : defs) {
        // The id column is not written, so def.id is not saved. Each loaded row takes its id from
        // the table instead.
        const QString sql =
            QStringLiteral("INSERT INTO `%1` (`%2`, `%3`, `%4`, `%5`, `%6`) VALUES (%7, %8, %9, %10, '%11')")
                .arg(H::kTable, H::kKind, H::kOrdinal, H::kWeekday, H::kDate, H::kName,
                     QString::number(def.kind), QString::number(def.ordinal), QString::number(def.weekday),
                     Database::DateTimeLiteral(def.date), Database::QuoteText(def.name));
        int changed = 0;
        if (!db.ExecuteCounted(sql, changed, error))
            return rollBack();
        // An insert that reports no changed row counts as a failure and undoes the whole save.
        if (changed < 1) {
            setError(error, S(Str::DbNoRowChanged));
            return rollBack();
        }
    }
    if (!db.Execute(QStringLiteral("COMMIT TRANSACTION"), error))
        return rollBack();
    return true;
}

bool LoadHolidayDefs(Database& db, QList<_HOLIDAY_DEF>& defs, QString* error) {
    defs.clear();
    Database::StatementGuard guard(db);
    // An empty table gives NoRow, and the load then succeeds with an empty list. A failed query
    // returns false.
    int r = db.Query(QStringLiteral("SELECT * FROM `%1`").arg(H::kTable), error);
    if (r != Database::Row)
        return r == Database::NoRow;
    // Column positions are looked up by name once and reused for every row, so the table's column
    // order does not matter.
    int columns[6];
    static constexpr Schema::Name names[6] = {H::kId, H::kKind, H::kOrdinal, H::kWeekday, H::kDate, H::kName};
    for (int i = 0; i < 6; ++i) {
        columns[i] = db.ColumnIndex(names[i]);
        if (columns[i] < 0) {
            setError(error, SF(Str::DbNoSuchColumn, {names[i]}));
            return false;
        }
    }
    // Clears the list so that a failed load never leaves the rows read before the failure.
    auto fail = [&]() {
        defs.clear();
        return false;
    };
    while (r == Database::Row) {
        // Read wide so that a stored 2^32 + 1 is not taken for 1.
        qint64 id = 0, kind = 0, ordinal = 0, weekday = 0;
        DateTime date;
        if (!db.ColumnInt64(columns[0], id, error) || !db.ColumnInt64(columns[1], kind, error) ||
            !db.ColumnInt64(columns[2], ordinal, error) || !db.ColumnInt64(columns[3], weekday, error) ||
            !db.ColumnDateTime(columns[4], date, error))
            return fail();
        _HOLIDAY_DEF def;
        def.id = static_cast<int>(id);
        def.kind = static_cast<int>(kind);
        def.ordinal = static_cast<int>(ordinal);
        def.weekday = static_cast<int>(weekday);
        // Moves the stored date into the year 2000. A fixed 2023-12-25 becomes 2000-12-25, and a
        // relative date keeps only its month, with day 1. An invalid stored date leaves def.date
        // invalid, and the check below then refuses the row.
        const QDate stored = date.date();
        if (date.isValid())
            def.date = DateTime::fromQDate(def.kind == _HOLIDAY_DEF::Fixed
                                               ? QDate(_HOLIDAY_DEF::kYear, stored.month(), stored.day())
                                               : QDate(_HOLIDAY_DEF::kYear, stored.month(), 1));
        // The one rule of what a definition may hold, also applied when saving.
        const bool fits = id != -1 && inRange(id, INT_MIN, INT_MAX) && inRange(kind, INT_MIN, INT_MAX) &&
                          inRange(ordinal, INT_MIN, INT_MAX) && inRange(weekday, INT_MIN, INT_MAX);
        // The 64-bit values are range-checked, not the truncated ints, so a value outside int
        // range fails even when its cast looks valid.
        if (!fits || !IsStorableHolidayDef(def)) {
            setError(error, SF(Str::HolidayRowInvalid, {QString::number(id)}));
            return fail();
        }
        (void)db.ColumnText(columns[5], def.name, nullptr); // NULL reads as an empty name
        // The name is read only after the row has passed validation.
        defs.append(def);
        r = db.NextRow(error);
    }
    // The loop also stops when NextRow returns NoRow, which ends the load successfully; only
    // Failed discards the list.
    if (r == Database::Failed)
        return fail();
    return true;
}
