/*
 * Turns holiday definitions into dates and display text and checks lists of them before they are
 * kept. ResolveHoliday maps a fixed or relative definition to a date in a given year.
 * CompareHolidayDates orders definitions by their dates in 2000, and that ordering drives
 * HolidaySortedPlace and the duplicate test in CheckHolidayList. Text for the Holidays page comes
 * from HolidayDateText, which for fixed dates cuts a month-day pattern out of the locale's long
 * date format using FormatFields. HolidayIdCounter hands out positive ids that the given list does
 * not already use.
 */
#include "hours/Holidays.h"

#include "base/Prompter.h"
#include "base/StringTable.h"

#include <QSet>

namespace {
// Qt numbers weekdays 1 (Monday) .. 7 (Sunday); definitions 0 (Sunday) .. 6.
int DefWeekday(const QDate& date) {
    // Qt's Sunday is 7 and 7 % 7 gives 0; Monday through Saturday keep their numbers 1..6.
    return date.dayOfWeek() % 7;
}
int QtWeekday(int defWeekday) {
    return defWeekday == 0 ? Qt::Sunday : defWeekday;
}

// One run of a pattern letter in a date format, outside quoted text.
struct Field {
    QChar letter;
    qsizetype start = -1;
    qsizetype length = 0;
    qsizetype end() const { return start + length; }
};

// The pattern fields of a Qt date format; quoted literal text is skipped.
QList<Field> FormatFields(const QString& format) {
    QList<Field> fields;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        // A quote opens literal text up to the next quote; an unclosed quote makes the rest of the
        // format literal.
        if (c == u'\'') {
            const qsizetype close = format.indexOf(u'\'', i + 1);
            i = close < 0 ? format.size() : close + 1;
            continue;
        }
        // A run of one letter is one field: "MMMM d" gives M at 0 with length 4 and d at 5 with
        // length 1.
        if (c.isLetter()) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            fields.push_back({c, i, j - i});
            i = j;
            continue;
        }
        ++i;
    }
    return fields;
}

bool IsWeekdayField(const Field& f) {
    // In Qt formats "ddd" and "dddd" are day names, while "d" and "dd" are day numbers.
    return f.letter == u'd' && f.length >= 3;
}

// Two relative definitions that have no date in 2000 compare equal there;
// they are the same holiday only when their rules are the same.
bool SameHolidayDate(const _HOLIDAY_DEF& a, const _HOLIDAY_DEF& b) {
    if (CompareHolidayDates(a, b) != 0)
        return false;
    // When a has a date in 2000, an equal comparison means both fall on that same day; otherwise
    // neither has one, and only their rules can tell them apart.
    if (ResolveHoliday(_HOLIDAY_DEF::kYear, a).isValid())
        return true;
    return a.kind == b.kind && a.ordinal == b.ordinal && a.weekday == b.weekday &&
           a.date.date().month() == b.date.date().month();
}
} // namespace

DateTime ResolveHoliday(int year, const _HOLIDAY_DEF& def) {
    if (!def.date.isValid())
        return {};
    const QDate defDate = def.date.date();
    if (def.kind == _HOLIDAY_DEF::Fixed) {
        // Only the month and day of the stored date are used, so 29 February gives no date in a
        // common year.
        const QDate date(year, defDate.month(), defDate.day());
        return date.isValid() ? DateTime::fromQDate(date) : DateTime();
    }
    if (def.kind != _HOLIDAY_DEF::Relative || def.ordinal < 0 || def.ordinal > 5 || def.weekday < 0 ||
        def.weekday > 6)
        return {};
    const int month = defDate.month();
    QDate date(year, month, 1);
    if (!date.isValid())
        return {};
    // Steps at most six days to reach the first matching weekday of the month.
    while (DefWeekday(date) != def.weekday)
        date = date.addDays(1);
    if (def.ordinal == _HOLIDAY_DEF::Last) {
        while (date.addDays(7).month() == month)
            date = date.addDays(7);
    } else {
        // Example: if the first Monday is the 4th, ordinal 4 adds 28 days and lands on the 32nd,
        // which is in the next month, so the check below returns no date.
        date = date.addDays(7 * def.ordinal);
    }
    return date.month() == month ? DateTime::fromQDate(date) : DateTime();
}

int CompareHolidayDates(const _HOLIDAY_DEF& a, const _HOLIDAY_DEF& b) {
    const DateTime da = ResolveHoliday(_HOLIDAY_DEF::kYear, a);
    const DateTime db = ResolveHoliday(_HOLIDAY_DEF::kYear, b);
    // Two dateless definitions compare equal, which is why SameHolidayDate also compares their
    // rules.
    if (!da.isValid() || !db.isValid()) {
        if (da.isValid() == db.isValid())
            return 0;
        return da.isValid() ? -1 : 1;
    }
    const QDate qa = da.date();
    const QDate qb = db.date();
    return qb > qa ? 1 : (qb < qa ? -1 : 0);
}

QList<_HOLIDAY_INFO> BuildYearHolidays(const QList<_HOLIDAY_DEF>& defs, const QDate& shownDate) {
    QList<_HOLIDAY_INFO> holidays;
    if (!shownDate.isValid())
        return holidays;
    // Definitions with no date in that year are skipped, so the result can be shorter than defs.
    for (const _HOLIDAY_DEF& def : defs) {
        const DateTime when = ResolveHoliday(shownDate.year(), def);
        if (!when.isValid())
            continue;
        const QDate date = when.date();
        holidays.push_back({date.month(), date.day(), def.name});
    }
    return holidays;
}

bool LoadApplicationHolidays(Database& db, QList<_HOLIDAY_DEF>& defs, QString* error) {
    if (LoadHolidayDefs(db, defs, error))
        return true;
    // On a failed read the defaults replace whatever defs held.
    DefaultUsHolidays(defs);
    return false;
}

MonthDayFormat HolidayMonthDayFormat(const QLocale& locale) {
    return MonthDayFormatFrom(locale.dateFormat(QLocale::LongFormat));
}

// Example: "dddd, MMMM d, yyyy" loses "dddd" and becomes ", MMMM d, yyyy", so the part is "MMMM d"
// and monthFirst is true; "dddd d MMMM yyyy" gives "d MMMM" with monthFirst false.
MonthDayFormat MonthDayFormatFrom(const QString& longDateFormat) {
    MonthDayFormat result;
    QString format = longDateFormat;
    // Drop the weekday fields, last first so that earlier positions hold.
    QList<Field> fields = FormatFields(format);
    for (qsizetype i = fields.size() - 1; i >= 0; --i)
        if (IsWeekdayField(fields[i]))
            format.remove(fields[i].start, fields[i].length);
    // The removals shifted positions, so the fields are found again.
    fields = FormatFields(format);

    const Field* month = nullptr;
    const Field* day = nullptr;
    for (const Field& f : fields) {
        if (!month && f.letter == u'M')
            month = &f;
        if (!day && f.letter == u'd')
            day = &f;
    }
    // When the month or the day is missing, monthFirst keeps its default of true.
    if (month && day)
        result.monthFirst = month->start < day->start;
    if (!month || !day)
        return result;

    const qsizetype from = qMin(month->start, day->start);
    const qsizetype to = qMax(month->end(), day->end());
    const QString part = format.mid(from, to - from);
    // Anything between month and day that is a year, a "g" field or a day name, as in "MMMM yyyy
    // d", leaves the format empty, so callers fall back to month name and day number.
    for (const Field& f : FormatFields(part))
        if (IsWeekdayField(f) || f.letter == u'y' || f.letter == u'g')
            return result;
    result.format = part;
    return result;
}

QString HolidayOrdinalText(int ordinal) {
    static const Str kTexts[] = {Str::HoliOrdinal1, Str::HoliOrdinal2, Str::HoliOrdinal3,
                                 Str::HoliOrdinal4, Str::HoliOrdinal5, Str::HoliOrdinalLast};
    if (ordinal < 0 || ordinal > 5)
        return {};
    return S(kTexts[ordinal]);
}

QString HolidayDateText(const _HOLIDAY_DEF& def, const QLocale& locale, int currentYear) {
    if (def.kind == _HOLIDAY_DEF::Fixed)
        return HolidayDateText(def, locale, currentYear, HolidayMonthDayFormat(locale));
    return HolidayDateText(def, locale, currentYear, MonthDayFormat());
}

QString HolidayDateText(const _HOLIDAY_DEF& def, const QLocale& locale, int currentYear,
                        const MonthDayFormat& md) {
    if (!def.date.isValid())
        return {};
    const QDate defDate = def.date.date();
    if (def.kind == _HOLIDAY_DEF::Relative) {
        QString text = S(Str::HoliRelativeFormat);
        const QString weekday = def.weekday >= 0 && def.weekday <= 6
                                    ? locale.dayName(QtWeekday(def.weekday), QLocale::LongFormat)
                                    : QString();
        // One pass, so that a name holding "%M" or "%W" stays as it is.
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // Unknown codes and a trailing "%" are copied as they are.
            if (text[i] == u'%' && i + 1 < text.size()) {
                const QChar code = text[i + 1];
                if (code == u'P') {
                    out += HolidayOrdinalText(def.ordinal);
                    ++i;
                    continue;
                }
                if (code == u'W') {
                    out += weekday;
                    ++i;
                    continue;
                }
                if (code == u'M') {
                    // The standalone month name is used because here the month stands alone after
                    // the weekday rather than inside a date.
                    out += locale.standaloneMonthName(defDate.month(), QLocale::LongFormat);
                    ++i;
                    continue;
                }
            }
            out += text[i];
        }
        return out;
    }
    if (def.kind != _HOLIDAY_DEF::Fixed)
        return {};
    const QDate date(currentYear, defDate.month(), defDate.day());
    if (!date.isValid())
        return {};
    if (!md.format.isEmpty())
        return locale.toString(date, md.format);
    // Fallback text: "May 25" when monthFirst, "25 May" otherwise.
    const QString monthName = locale.monthName(date.month(), QLocale::LongFormat);
    return md.monthFirst ? QStringLiteral("%1 %2").arg(monthName).arg(date.day())
                         : QStringLiteral("%1 %2").arg(date.day()).arg(monthName);
}

bool IsValidHolidayDef(const _HOLIDAY_DEF& def) {
    return (def.kind == _HOLIDAY_DEF::Fixed || def.kind == _HOLIDAY_DEF::Relative) && def.ordinal >= 0 &&
           def.ordinal <= 5 && def.weekday >= 0 && def.weekday <= 6 && def.date.isValid();
}

// Walks a list sorted earliest first: with Jan 1, Jul 4 and Dec 25 listed, a Jul 4 definition
// stops at index 1 and goes before the equal entry. A dateless definition returns 0, ahead of
// every dated one. When skipIndex is the definition's own index, the place is counted as if it
// were already removed.
int HolidaySortedPlace(const QList<_HOLIDAY_DEF>& list, const _HOLIDAY_DEF& def, int skipIndex) {
    int place = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (i == skipIndex)
            continue;
        if (CompareHolidayDates(def, list[i]) >= 0)
            return place;
        ++place;
    }
    return place;
}

int HolidayIdCounter::next(const QList<_HOLIDAY_DEF>& inUse) {
    QSet<int> used;
    used.reserve(inUse.size());
    for (const _HOLIDAY_DEF& def : inUse)
        used.insert(def.id);
    return next(used);
}

int HolidayIdCounter::next(const QSet<int>& used) {
    do {
        // Counting goes on from the last id handed out, so ids keep rising across calls and lists.
        ++m_last;
        if (m_last <= 0) // wrapped: -1 means "none" in lists
            m_last = 1;
    } while (used.contains(m_last));
    return m_last;
}

HolidayListCheck CheckHolidayList(const QList<_HOLIDAY_DEF>& list, Prompter& prompter, const QLocale& locale,
                                  int currentYear) {
    // The count is checked first, before any per-definition message.
    if (list.size() > kMaxHolidayDefs) {
        prompter.message(SF(Str::HoliTooMany, {QString::number(kMaxHolidayDefs)}), PromptIcon::Error);
        return {false, -1};
    }
    const auto dateText = [&](const _HOLIDAY_DEF& def) { return HolidayDateText(def, locale, currentYear); };
    // Fields are checked before duplicates, so the duplicate test only sees definitions that
    // resolve by valid rules.
    for (int i = 0; i < list.size(); ++i) {
        if (!IsValidHolidayDef(list[i])) {
            prompter.message(SF(Str::HoliCorrect, {dateText(list[i]), list[i].name}), PromptIcon::Error);
            return {false, i};
        }
    }
    for (int i = 0; i < list.size(); ++i) {
        for (int j = i + 1; j < list.size(); ++j) {
            // Only definitions of one kind clash, so a fixed and a relative definition on the same
            // day are both allowed.
            if (list[i].kind == list[j].kind && SameHolidayDate(list[i], list[j])) {
                prompter.message(
                    SF(Str::HoliSameDate, {dateText(list[i]), list[i].name, dateText(list[j]), list[j].name}),
                    PromptIcon::Error);
                return {false, i};
            }
        }
    }
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].name.trimmed().isEmpty()) {
            const PromptAnswer answer =
                prompter.question(SF(Str::HoliBlankName, {dateText(list[i])}), PromptButtons::YesNoCancel,
                                  PromptAnswer::No, PromptIcon::Warning);
            // Yes accepts the whole list without asking about later blank names; No and Cancel
            // both refuse and select this definition.
            if (answer == PromptAnswer::Yes)
                return {true, -1};
            return {false, i};
        }
    }
    return {true, -1};
}

bool ResetToDefaultHolidays(QList<_HOLIDAY_DEF>& list, HolidayIdCounter& ids, Prompter& prompter) {
    // An empty list is replaced without asking.
    if (!list.isEmpty() && prompter.question(S(Str::HoliResetQuestion), PromptButtons::YesNoCancel,
                                             PromptAnswer::No, PromptIcon::Question) != PromptAnswer::Yes)
        return false;
    QList<_HOLIDAY_DEF> defaults;
    DefaultUsHolidays(defaults);
    QList<_HOLIDAY_DEF> kept;
    for (_HOLIDAY_DEF& def : defaults) {
        // Ids are checked only against the defaults already numbered, since the old list is
        // discarded.
        def.id = ids.next(kept);
        kept.push_back(def);
    }
    list = kept;
    return true;
}

bool ApplyHolidayDefs(Database& db, QList<_HOLIDAY_DEF>& appDefs, const QList<_HOLIDAY_DEF>& working,
                      Prompter& prompter) {
    // The list is assigned before the write, so memory holds the new list even when saving fails.
    appDefs = working;
    if (SaveHolidayDefs(db, appDefs, nullptr))
        return true;
    prompter.message(S(Str::HoliWriteFailed), PromptIcon::Error);
    return false;
}
