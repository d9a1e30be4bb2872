#pragma once

#include "hours/HolidayInfo.h"
#include "store/DateTime.h"
#include "store/HolidayStore.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QSet>
#include <QString>

class Prompter;

// The most definitions a list may hold.
inline constexpr int kMaxHolidayDefs = 365;

// The date of a definition in `year` at 00:00; not set when it has none that
// year (29 February of a common year, a fifth weekday the month lacks).
DateTime ResolveHoliday(int year, const _HOLIDAY_DEF& def);

// Orders two definitions by their dates in the year 2000: 1 when b is later
// than a, -1 when earlier, 0 when equal. A definition without a date there
// comes before every one with a date.
[[nodiscard]] int CompareHolidayDates(const _HOLIDAY_DEF& a, const _HOLIDAY_DEF& b);

// The holidays of the year of `shownDate`, in definition order; empty when
// the date is invalid.
QList<_HOLIDAY_INFO> BuildYearHolidays(const QList<_HOLIDAY_DEF>& defs, const QDate& shownDate);

// The application's definitions from the database; when the table cannot be
// read, the built-in United States list in memory only (the table is not
// rewritten). Returns whether the table was read.
[[nodiscard]] bool LoadApplicationHolidays(Database& db, QList<_HOLIDAY_DEF>& defs, QString* error = nullptr);

// The month-and-day date format taken from the locale's long date format;
// empty when no clean month-day part can be cut out of it.
struct MonthDayFormat {
    QString format;
    bool monthFirst = true; // for the fallback text
};
MonthDayFormat HolidayMonthDayFormat(const QLocale& locale);
// The same, cut out of a given long date format.
MonthDayFormat MonthDayFormatFrom(const QString& longDateFormat);

// "1st" .. "5th", "Last"; empty out of range.
QString HolidayOrdinalText(int ordinal);

// The text of a definition's date for the Holidays page: a fixed one in
// `currentYear` (empty when it does not exist that year), a relative one as
// "Last Monday in May".
QString HolidayDateText(const _HOLIDAY_DEF& def, const QLocale& locale, int currentYear);
// The same with the month-day format given.
QString HolidayDateText(const _HOLIDAY_DEF& def, const QLocale& locale, int currentYear,
                        const MonthDayFormat& monthDay);

// A kind, ordinal, weekday and date the page accepts.
[[nodiscard]] bool IsValidHolidayDef(const _HOLIDAY_DEF& def);

// The place where `def` goes in a list kept sorted by CompareHolidayDates:
// before the first other definition whose date is equal or later. The entry
// at `skipIndex` (the definition itself when it is moved) is not counted.
[[nodiscard]] int HolidaySortedPlace(const QList<_HOLIDAY_DEF>& list, const _HOLIDAY_DEF& def,
                                     int skipIndex = -1);

// Ids for definitions made while the program runs: the next counter value
// that no definition of the list uses.
class HolidayIdCounter {
  public:
    [[nodiscard]] int next(const QList<_HOLIDAY_DEF>& inUse);
    // The same for the ids in use; a caller giving ids to many definitions
    // keeps this set up to date instead of listing them all again each time.
    [[nodiscard]] int next(const QSet<int>& used);

  private:
    int m_last = 0;
};

// What the Holidays page does when it is left.
struct HolidayListCheck {
    bool accepted = true;
    int selectIndex = -1; // the definition to select when refused, or -1
};

// Checks the page's working list before the page may be left: the count, every
// definition's fields, two definitions of one kind on one date, and blank
// names (the user may accept those). Messages go through the prompter.
[[nodiscard]] HolidayListCheck CheckHolidayList(const QList<_HOLIDAY_DEF>& list, Prompter& prompter,
                                                const QLocale& locale, int currentYear);

// "Reset to default US Holidays": asks first when the list is not empty.
// Returns true when the list was replaced.
[[nodiscard]] bool ResetToDefaultHolidays(QList<_HOLIDAY_DEF>& list, HolidayIdCounter& ids,
                                          Prompter& prompter);

// Confirming the preferences: the working list becomes the application's and
// is written to the table; a failed write is reported and the new list is
// kept in memory all the same. Returns whether the write succeeded.
[[nodiscard]] bool ApplyHolidayDefs(Database& db, QList<_HOLIDAY_DEF>& appDefs,
                                    const QList<_HOLIDAY_DEF>& working, Prompter& prompter);
