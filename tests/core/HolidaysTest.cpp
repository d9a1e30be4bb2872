/*
 * Tests the holiday code from resolving one definition to a date in a given year, through building
 * a year's list, ordering and describing definitions for the settings page, to checking an edited
 * list and loading or saving it in the database. Checks that ask the user go through a
 * FakePrompter. It hands back queued answers in order and records each call, so tests read its
 * calls and messages afterwards. Ordering and same-date checks are made against dates in 2000,
 * while display texts use the year passed in.
 */
#include "hours/Holidays.h"

#include "support/FakePrompter.h"
#include "support/HolidayDefs.h"
#include "support/TimeSheetDb.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
const QString X = QStringLiteral("X");
// Values run 0 to 6 from Sunday, so each name gives its weekday number in the definitions built
// below.
enum { Sun, Mon, Tue, Wed, Thu, Fri, Sat };
// Ordinals run 0 to 5 with Last as 5, so Fifth and Last are different rules even when they land on
// the same day.
enum { First, Second, Third, Fourth, Fifth, Last };

// Reduces the resolved date-time to its date so cases can compare against QDate, giving an invalid
// QDate for a year where the rule has no day.
QDate Resolved(int year, const _HOLIDAY_DEF& def) {
    const DateTime when = ResolveHoliday(year, def);
    return when.isValid() ? when.date() : QDate();
}

// Writes each holiday as unpadded month-day then name, such as 5-30 Memorial Day, keeping list
// order so a whole year compares as one string list.
QStringList YearTexts(const QList<_HOLIDAY_INFO>& holidays) {
    QStringList out;
    for (const _HOLIDAY_INFO& h : holidays)
        out << QStringLiteral("%1-%2 %3").arg(h.month).arg(h.day).arg(h.name);
    return out;
}
} // namespace

TEST(ResolveHoliday, FixedAndRelativeDates) {
    struct Case {
        int year;
        _HOLIDAY_DEF def;
        QDate expected; // invalid: no such day that year
    } cases[] = {
        {2011, RelativeHoliday(Last, Mon, 5, X), QDate(2011, 5, 30)},
        {2012, RelativeHoliday(Last, Mon, 5, X), QDate(2012, 5, 28)},
        {2011, RelativeHoliday(First, Mon, 9, X), QDate(2011, 9, 5)},
        {2011, RelativeHoliday(Fourth, Thu, 11, X), QDate(2011, 11, 24)},
        {2011, RelativeHoliday(Fifth, Mon, 5, X), QDate(2011, 5, 30)},
        {2013, RelativeHoliday(Fifth, Mon, 5, X), QDate()}, // May 2013 has four Mondays
        {2013, RelativeHoliday(Second, Sun, 12, X), QDate(2013, 12, 8)},
        {2012, FixedHoliday(2, 29, X), QDate(2012, 2, 29)},
        {2011, FixedHoliday(2, 29, X), QDate()},
        {2011, FixedHoliday(12, 25, X), QDate(2011, 12, 25)},
    };
    // Worked example: May 2011 begins on a Sunday, so its Mondays are 2, 9, 16, 23 and 30, and
    // both Last and Fifth resolve to 30 May. May 2013 begins on a Wednesday, so its only Mondays
    // are 6, 13, 20 and 27.
    for (const Case& c : cases)
        EXPECT_EQ(Resolved(c.year, c.def), c.expected)
            << c.year << " " << c.def.ordinal << "/" << c.def.weekday;

    // A kind value the resolver does not handle, and a relative rule whose stored date is cleared,
    // must both give an invalid result rather than some day.
    _HOLIDAY_DEF unknownKind = FixedHoliday(1, 1, X);
    unknownKind.kind = 3;
    EXPECT_FALSE(ResolveHoliday(2011, unknownKind).isValid());
    _HOLIDAY_DEF noDate = RelativeHoliday(First, Mon, 1, X);
    noDate.date = DateTime();
    EXPECT_FALSE(ResolveHoliday(2011, noDate).isValid());
}

TEST(BuildYearHolidays, UnitedStatesListOverThreeYears) {
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    // The date passed only picks the year, since 15 March and 1 January both give full-year lists.
    // The relative days move each year, for example Labor Day on 5, 3 and 2 September.
    EXPECT_EQ(YearTexts(BuildYearHolidays(defs, QDate(2011, 3, 15))),
              QStringList({"1-1 New Year's Day", "5-30 Memorial Day", "7-4 Independence Day", "9-5 Labor Day",
                           "11-24 Thanksgiving Day", "12-25 Christmas"}));
    EXPECT_EQ(YearTexts(BuildYearHolidays(defs, QDate(2012, 1, 1))),
              QStringList({"1-1 New Year's Day", "5-28 Memorial Day", "7-4 Independence Day", "9-3 Labor Day",
                           "11-22 Thanksgiving Day", "12-25 Christmas"}));
    EXPECT_EQ(YearTexts(BuildYearHolidays(defs, QDate(2013, 12, 31))),
              QStringList({"1-1 New Year's Day", "5-27 Memorial Day", "7-4 Independence Day", "9-2 Labor Day",
                           "11-28 Thanksgiving Day", "12-25 Christmas"}));

    // Days without a date that year are left out; the order of the definitions is kept.
    const QList<_HOLIDAY_DEF> odd = {FixedHoliday(2, 29, QStringLiteral("Leap")),
                                     RelativeHoliday(Fifth, Mon, 5, QStringLiteral("Fifth")),
                                     FixedHoliday(1, 2, QStringLiteral("Early"))};
    // 2013 has no 29 February and no fifth Monday in May, so only Early is left. In 2012 the leap
    // day comes back ahead of Early, because the output keeps definition order rather than date
    // order.
    EXPECT_EQ(YearTexts(BuildYearHolidays(odd, QDate(2013, 6, 1))), QStringList({"1-2 Early"}));
    EXPECT_EQ(YearTexts(BuildYearHolidays(odd, QDate(2012, 6, 1))), QStringList({"2-29 Leap", "1-2 Early"}));
    // An invalid date gives no year, and the result is an empty list.
    EXPECT_TRUE(BuildYearHolidays(odd, QDate()).isEmpty());
}

TEST(CompareHolidayDates, OrdersByTheYear2000WithUndatedFirst) {
    const _HOLIDAY_DEF jan1 = FixedHoliday(1, 1, X);
    const _HOLIDAY_DEF may29 = FixedHoliday(5, 29, X);
    const _HOLIDAY_DEF lastMonMay = RelativeHoliday(Last, Mon, 5, X);   // 29 May 2000
    const _HOLIDAY_DEF fifthMonFeb = RelativeHoliday(Fifth, Mon, 2, X); // none in February 2000
    // A return of 1 means the first argument comes earlier. The last Monday of May 2000 is 29 May,
    // so it ties with the fixed 29 May. February 2000 has Mondays only on 7, 14, 21 and 28, so the
    // undated fifth Monday sorts ahead of every dated definition.
    EXPECT_EQ(CompareHolidayDates(jan1, may29), 1);
    EXPECT_EQ(CompareHolidayDates(may29, jan1), -1);
    EXPECT_EQ(CompareHolidayDates(may29, lastMonMay), 0);
    EXPECT_EQ(CompareHolidayDates(fifthMonFeb, jan1), 1);
    EXPECT_EQ(CompareHolidayDates(jan1, fifthMonFeb), -1);
    EXPECT_EQ(CompareHolidayDates(fifthMonFeb, fifthMonFeb), 0);

    // Sorted places: before the first definition that is on the same date or later.
    const QList<_HOLIDAY_DEF> sorted = {fifthMonFeb, jan1, may29};
    // Worked example: 1 March falls after 1 January and before 29 May, so it takes index 2. The
    // last Monday of May ties with 29 May and is also placed at 2, ahead of the tie. 31 December
    // passes every entry and takes index 3, the list size.
    EXPECT_EQ(HolidaySortedPlace(sorted, FixedHoliday(3, 1, X)), 2);
    EXPECT_EQ(HolidaySortedPlace(sorted, lastMonMay), 2);
    EXPECT_EQ(HolidaySortedPlace(sorted, FixedHoliday(12, 31, X)), 3);
    // With 2 as the third argument the result is 2 rather than 3, matching the inline note that
    // the entry at that index is the one being moved.
    EXPECT_EQ(HolidaySortedPlace(sorted, FixedHoliday(12, 31, X), 2), 2); // moving the last one
}

TEST(HolidayDateText, PageTextsInTwoLocales) {
    const _HOLIDAY_DEF christmas = FixedHoliday(12, 25, X);
    const _HOLIDAY_DEF leapDay = FixedHoliday(2, 29, X);
    const _HOLIDAY_DEF memorial = RelativeHoliday(Last, Mon, 5, X);
    // Fixed dates follow the locale's month-day order. A fixed date missing from the given year,
    // such as 29 February 2011, gives an empty text.
    EXPECT_EQ(HolidayDateText(christmas, kUs, 2011), QStringLiteral("December 25"));
    EXPECT_EQ(HolidayDateText(christmas, kGerman, 2011), QStringLiteral("25. Dezember"));
    EXPECT_EQ(HolidayDateText(leapDay, kUs, 2011), QString());
    EXPECT_EQ(HolidayDateText(leapDay, kUs, 2012), QStringLiteral("February 29"));
    // Relative rules are spelled as ordinal, weekday and month. The German case expects the
    // ordinal word in English and the weekday and month names from the locale.
    EXPECT_EQ(HolidayDateText(memorial, kUs, 2011), QStringLiteral("Last Monday in May"));
    EXPECT_EQ(HolidayDateText(RelativeHoliday(First, Sun, 9, X), kUs, 2011),
              QStringLiteral("1st Sunday in September"));
    EXPECT_EQ(HolidayDateText(memorial, kGerman, 2011), QStringLiteral("Last Montag in Mai"));

    // The fallback when the locale's format gives no clean month-day part.
    MonthDayFormat none;
    none.monthFirst = false;
    EXPECT_EQ(HolidayDateText(christmas, kUs, 2011, none), QStringLiteral("25 December"));
    none.monthFirst = true;
    EXPECT_EQ(HolidayDateText(christmas, kUs, 2011, none), QStringLiteral("December 25"));
}

TEST(HolidayDateText, MonthDayFormatCutFromTheLongFormat) {
    struct Case {
        const char* longFormat;
        const char* expected;
        bool monthFirst;
    } cases[] = {
        {"dddd, MMMM d, yyyy", "MMMM d", true},
        {"dddd, d. MMMM yyyy", "d. MMMM", false},
        {"dddd, d 'de' MMMM 'de' y", "d 'de' MMMM", false}, // quoted text is not a field
        {"y'年'M'月'd'日'dddd", "M'月'd", true},
        {"MMMM yyyy, d", "", true}, // a year between the month and the day
        {"d g MMMM", "", false},    // an era between them
        {"yyyy", "", true},
    };
    for (const Case& c : cases) {
        // The format is cut to the part from the month field to the day-of-month field, keeping
        // the literal text between them, and monthFirst records which field comes first. Quoted
        // text is not a field, and a year or era field between month and day leaves the format
        // empty.
        const MonthDayFormat md = MonthDayFormatFrom(QString::fromUtf8(c.longFormat));
        EXPECT_EQ(md.format, QString::fromUtf8(c.expected)) << c.longFormat;
        EXPECT_EQ(md.monthFirst, c.monthFirst) << c.longFormat;
    }
}

TEST(CheckHolidayList, RefusesTooManyInvalidAndSameDateDefinitions) {
    struct Case {
        const char* what;
        QList<_HOLIDAY_DEF> list;
        const char* message; // empty: accepted without a word
        int selected;
    };
    _HOLIDAY_DEF badKind = FixedHoliday(3, 1, QStringLiteral("Bad"));
    badKind.kind = 3;
    _HOLIDAY_DEF badOrdinal = RelativeHoliday(First, Mon, 3, QStringLiteral("Bad"));
    // Ordinal 6 is one past Last, the highest ordinal value.
    badOrdinal.ordinal = 6;
    _HOLIDAY_DEF noDate = FixedHoliday(3, 1, QStringLiteral("Bad"));
    noDate.date = DateTime();
    const _HOLIDAY_DEF a = FixedHoliday(1, 1, QStringLiteral("A"));

    // selected is the row the page highlights, or -1 when the list is accepted; for a same-date
    // pair it is the earlier row. A fixed and a relative rule on one 2000 date pass. Two relative
    // rules landing on one 2000 date, or the same undated rule twice, are refused.
    const Case cases[] = {
        {"bad kind",
         {a, badKind},
         "Correct the following Holiday to continue:\n\n\tBad\n\nThis Holiday is also highlighted in the "
         "list...",
         1},
        {"bad ordinal",
         {badOrdinal},
         "Correct the following Holiday to continue:\n\n Monday in March\tBad\n\nThis Holiday is also "
         "highlighted in the list...",
         0},
        {"no date",
         {a, noDate},
         "Correct the following Holiday to continue:\n\n\tBad\n\nThis Holiday is also highlighted in the "
         "list...",
         1},
        {"two fixed on one day",
         {a, FixedHoliday(7, 4, QStringLiteral("Independence")),
          FixedHoliday(7, 4, QStringLiteral("Fourth"))},
         "The following Holidays are set for the same date:\n\nJuly 4\tIndependence\nJuly 4\tFourth\n\nThe "
         "first Holiday is also highlighted in the list.\n\nPlease correct...",
         1},
        {"last and fifth Monday of May 2000",
         {RelativeHoliday(Last, Mon, 5, QStringLiteral("Memorial")),
          RelativeHoliday(Fifth, Mon, 5, QStringLiteral("Fifth"))},
         "The following Holidays are set for the same date:\n\nLast Monday in May\tMemorial\n5th Monday in "
         "May\tFifth\n\nThe first Holiday is also highlighted in the list.\n\nPlease correct...",
         0},
        {"a fixed and a relative one on one date",
         {FixedHoliday(5, 29, QStringLiteral("Fixed")),
          RelativeHoliday(Last, Mon, 5, QStringLiteral("Relative"))},
         "",
         -1},
        {"two different rules without a date in 2000",
         {RelativeHoliday(Fifth, Mon, 2, QStringLiteral("M")),
          RelativeHoliday(Fifth, Wed, 2, QStringLiteral("W"))},
         "",
         -1},
        {"the same rule twice without a date in 2000",
         {RelativeHoliday(Fifth, Mon, 2, QStringLiteral("M")),
          RelativeHoliday(Fifth, Mon, 2, QStringLiteral("N"))},
         "The following Holidays are set for the same date:\n\n5th Monday in February\tM\n5th Monday in "
         "February\tN\n\nThe first Holiday is also highlighted in the list.\n\nPlease correct...",
         0},
    };
    for (const Case& c : cases) {
        FakePrompter prompter;
        const HolidayListCheck check = CheckHolidayList(c.list, prompter, kUs, 2011);
        const QString expected = QString::fromUtf8(c.message);
        // An expected empty message means the list is accepted with no prompt at all. Any refusal
        // shows exactly one message, with the error icon.
        EXPECT_EQ(check.accepted, expected.isEmpty()) << c.what;
        EXPECT_EQ(check.selectIndex, c.selected) << c.what;
        EXPECT_EQ(prompter.messages(), expected.isEmpty() ? QStringList() : QStringList{expected}) << c.what;
        if (!expected.isEmpty()) {
            EXPECT_EQ(prompter.calls.front().icon, PromptIcon::Error) << c.what;
        }
    }
}

TEST(CheckHolidayList, AtMost365Definitions) {
    QList<_HOLIDAY_DEF> list;
    // 2000 is a leap year, so 365 days in a row from 1 January end on 30 December and no two
    // entries share a date. The added 31 December keeps dates distinct, so only the count of 366
    // trips the check.
    for (QDate d(2000, 1, 1); list.size() < 365; d = d.addDays(1))
        list.push_back(FixedHoliday(d.month(), d.day(), QStringLiteral("Day %1").arg(list.size())));
    FakePrompter prompter;
    EXPECT_TRUE(CheckHolidayList(list, prompter, kUs, 2011).accepted);
    EXPECT_TRUE(prompter.calls.empty());

    list.push_back(FixedHoliday(12, 31, QStringLiteral("One too many")));
    const HolidayListCheck check = CheckHolidayList(list, prompter, kUs, 2011);
    EXPECT_FALSE(check.accepted);
    EXPECT_EQ(prompter.messages(),
              QStringList{"There are too many Holidays defined. Maximum allowed number of Holidays is 365."});
}

TEST(CheckHolidayList, BlankNamesAskOnce) {
    // A name of spaces and a tab counts as blank, as the empty name does.
    const QList<_HOLIDAY_DEF> list = {FixedHoliday(1, 1, QStringLiteral("A")),
                                      FixedHoliday(2, 1, QStringLiteral("  \t")),
                                      FixedHoliday(3, 1, QString())};
    FakePrompter prompter;
    // Answers are used one per check. Yes accepts without asking about the second blank name, No
    // refuses and selects index 1 (the first blank), and Cancel also refuses, so three checks make
    // three prompts.
    prompter.answers = {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel};
    EXPECT_TRUE(
        CheckHolidayList(list, prompter, kUs, 2011).accepted); // Yes: no question about the second blank
    const HolidayListCheck no = CheckHolidayList(list, prompter, kUs, 2011);
    EXPECT_FALSE(no.accepted);
    EXPECT_EQ(no.selectIndex, 1);
    EXPECT_FALSE(CheckHolidayList(list, prompter, kUs, 2011).accepted);

    ASSERT_EQ(prompter.calls.size(), 3u);
    EXPECT_EQ(
        prompter.calls[0].text,
        QStringLiteral("The following Holiday's name is blank:\n\nFebruary 1\n\nDo you want to continue?"));
    EXPECT_EQ(prompter.calls[0].buttons, PromptButtons::YesNoCancel);
    EXPECT_EQ(prompter.calls[0].defaultButton, PromptAnswer::No);
    EXPECT_EQ(prompter.calls[0].icon, PromptIcon::Warning);
}

TEST(HolidayPage, ResetToTheUnitedStatesListAndNewIds) {
    HolidayIdCounter ids;
    FakePrompter prompter;
    QList<_HOLIDAY_DEF> list;
    // An empty list is filled with the six US definitions without asking.
    EXPECT_TRUE(ResetToDefaultHolidays(list, ids, prompter)); // empty: no question
    EXPECT_TRUE(prompter.calls.empty());
    ASSERT_EQ(list.size(), 6);
    EXPECT_EQ(list[1].name, QStringLiteral("Memorial Day"));

    list = {FixedHoliday(8, 8, QStringLiteral("Mine"), 3)};
    // A non-empty list needs a Yes: the No leaves the one custom entry in place, and the Yes on
    // the next call replaces it.
    prompter.answers = {PromptAnswer::No, PromptAnswer::Yes};
    EXPECT_FALSE(ResetToDefaultHolidays(list, ids, prompter));
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(ResetToDefaultHolidays(list, ids, prompter));
    EXPECT_EQ(
        prompter.questions().front(),
        QStringLiteral(
            "Do you want to overwrite the current list of Holidays with the predefined U.S. Holidays?"));
    // Each default gets its own id from the shared counter.
    QSet<int> unique;
    for (const _HOLIDAY_DEF& def : list)
        unique.insert(def.id);
    EXPECT_EQ(unique.size(), 6);

    // New ids skip the ones in use.
    HolidayIdCounter counter;
    // Expected results are 3 after ids 1 and 2, then 5 after id 4, each above every id in the list
    // passed.
    EXPECT_EQ(counter.next({FixedHoliday(1, 1, X, 1), FixedHoliday(1, 2, X, 2)}), 3);
    EXPECT_EQ(counter.next({FixedHoliday(1, 1, X, 4)}), 5);
}

TEST(ApplicationHolidays, UnreadableTableFallsBackInMemoryOnly) {
    TestContext t;
    TimeSheetDb store(t);
    const QList<_HOLIDAY_DEF> mine = {FixedHoliday(8, 8, QStringLiteral("Mine"))};
    ASSERT_TRUE(SaveHolidayDefs(store.db, mine, nullptr));
    QList<_HOLIDAY_DEF> defs;
    // A clean table loads back as it was saved, and the call returns true.
    EXPECT_TRUE(LoadApplicationHolidays(store.db, defs));
    ASSERT_EQ(defs.size(), 1);
    EXPECT_EQ(defs[0].name, QStringLiteral("Mine"));

    // A row of an unknown kind spoils the table: the US list is used, the table is left as it is.
    store.exec(QStringLiteral("UPDATE `t5` SET `f1`=3"));
    // With the kind column set to 3, loading returns false and hands back the six US defaults.
    // Reading the column directly shows it still holds 3, so the fallback is not written back.
    EXPECT_FALSE(LoadApplicationHolidays(store.db, defs));
    ASSERT_EQ(defs.size(), 6);
    EXPECT_EQ(defs[0].name, QStringLiteral("New Year's Day"));
    ASSERT_EQ(store.db.Query(QStringLiteral("SELECT `f1` FROM `t5`")), Database::Row);
    int kind = 0;
    EXPECT_TRUE(store.db.ColumnInt(0, kind));
    EXPECT_TRUE(store.db.Finalize());
    EXPECT_EQ(kind, 3);

    // Confirming the page writes the working list; a failed write is reported
    // and the new list is kept in memory all the same.
    QList<_HOLIDAY_DEF> appDefs;
    // ApplyHolidayDefs stores the list and copies it into appDefs. Once the table is dropped the
    // write fails and returns false, yet appDefs still takes the new list and one error message is
    // shown.
    EXPECT_TRUE(ApplyHolidayDefs(store.db, appDefs, mine, t.prompter));
    EXPECT_TRUE(LoadApplicationHolidays(store.db, defs));
    EXPECT_EQ(defs.size(), 1);
    store.exec(QStringLiteral("DROP TABLE `t5`"));
    const QList<_HOLIDAY_DEF> next = {FixedHoliday(9, 9, QStringLiteral("Next"))};
    EXPECT_FALSE(ApplyHolidayDefs(store.db, appDefs, next, t.prompter));
    EXPECT_EQ(appDefs.size(), 1);
    EXPECT_EQ(appDefs[0].name, QStringLiteral("Next"));
    EXPECT_EQ(t.prompter.messages(), QStringList{"ERROR: Failed to write Holidays into the database."});
}
