/*
 * Checks how text typed into a time cell becomes a time. Parameterised cases cover twelve- and
 * twenty-four-hour locales: bare hours, designators, locale digits and separators, and the
 * twelve-hour push that moves a time later when an earlier time in the row would otherwise follow
 * it. A sweep over Qt's locales then checks that every minute the grid shows reads back unchanged
 * through both readers. Two small tests cover clock detection and cell text.
 */
#include "grid/TimeInput.h"
#include "hours/DayRow.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A default QTime is invalid and stands for a cell with no time.
const QTime kUnset;

// One case: the locale name, the typed text, the column it goes into, the times already in that
// row, and the expected kind and time.
struct TypedCase {
    const char* locale;
    const char* text;
    int column;
    RowTimes row;
    TypedTime::Kind kind;
    QTime expected;
};

// Lets gtest name a failing case by locale, text and column instead of dumping raw bytes.
std::ostream& operator<<(std::ostream& os, const TypedCase& c) {
    return os << c.locale << " \"" << c.text << "\" in column " << c.column;
}

class TypedTimeTest : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedTimeTest, Reads) {
    const TypedCase& c = GetParam();
    // The locale comes from the case's name, so the same text can read differently: "1" after 9:00
    // is 13:00 in en_US but 1:00 in en_GB.
    const TypedTime t =
        ReadTypedTime(QString::fromUtf8(c.text), c.column, c.row, QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(t.kind, c.kind);
    // Only a Time result carries a time; for Empty and Unreadable the time is not compared.
    if (c.kind == TypedTime::Time) {
        EXPECT_EQ(t.time, c.expected) << t.time.toString().toStdString();
    }
}

// Each RowTimes holds four times; these fill only the first, and in one row the third as well.
const RowTimes kNothing{};
const RowTimes kIn0900{QTime(9, 0), kUnset, kUnset, kUnset};
const RowTimes kIn1400{QTime(14, 0), kUnset, kUnset, kUnset};
const RowTimes kIn0930{QTime(9, 30), kUnset, kUnset, kUnset};
const RowTimes kIn0800LunchOut1300{QTime(8, 0), kUnset, QTime(13, 0), kUnset};
const RowTimes kIn2330{QTime(23, 30), kUnset, kUnset, kUnset};

// Worked en_US cases: "8" typed in column 4 after a 9:30 start first reads as 8:00, which is
// earlier, so twelve hours are added to give 20:00. "11" after 23:30 would become 23:00, which is
// still earlier, so it stays 11:00. Unreadable cases: "25" is past the hour range, "9:60" is past
// the minute range, "0930" has no separator, and "XM" is no designator.
INSTANTIATE_TEST_SUITE_P(TwelveHourClock, TypedTimeTest,
                         ::testing::Values(
                             // Digits alone are whole hours; the morning hours stay, 1..6 are afternoon.
                             TypedCase{"en_US", "9", 1, kNothing, TypedTime::Time, QTime(9, 0)},
                             TypedCase{"en_US", "  7  ", 1, kNothing, TypedTime::Time, QTime(7, 0)},
                             TypedCase{"en_US", "1", 1, kNothing, TypedTime::Time, QTime(13, 0)},
                             TypedCase{"en_US", "6:45", 1, kNothing, TypedTime::Time, QTime(18, 45)},
                             TypedCase{"en_US", "14", 1, kNothing, TypedTime::Time, QTime(14, 0)},
                             // 19..24 lose 12 ...
                             TypedCase{"en_US", "19", 1, kNothing, TypedTime::Time, QTime(7, 0)},
                             TypedCase{"en_US", "24", 1, kNothing, TypedTime::Time, QTime(12, 0)},
                             // ... unless the time before them in the row pushes them back.
                             TypedCase{"en_US", "19", 4, kIn0900, TypedTime::Time, QTime(19, 0)},
                             // Time Out after 9:00 reads "1" as 13:00.
                             TypedCase{"en_US", "1", 4, kIn0900, TypedTime::Time, QTime(13, 0)},
                             TypedCase{"en_US", "8", 4, kIn0930, TypedTime::Time, QTime(20, 0)},
                             TypedCase{"en_US", "11", 4, kIn1400, TypedTime::Time, QTime(23, 0)},
                             // The nearest earlier time counts: Lunch Out, not Time In.
                             TypedCase{"en_US", "11", 4, kIn0800LunchOut1300, TypedTime::Time, QTime(23, 0)},
                             TypedCase{"en_US", "11", 3, kIn0800LunchOut1300, TypedTime::Time, QTime(11, 0)},
                             // Twelve hours on would still be earlier: left alone.
                             TypedCase{"en_US", "11", 4, kIn2330, TypedTime::Time, QTime(11, 0)},
                             // Time In has nothing before it.
                             TypedCase{"en_US", "8", 1, kIn0930, TypedTime::Time, QTime(8, 0)},
                             // A designator turns every adjustment off.
                             TypedCase{"en_US", "1:30 PM", 1, kNothing, TypedTime::Time, QTime(13, 30)},
                             TypedCase{"en_US", "1 am", 4, kIn0900, TypedTime::Time, QTime(1, 0)},
                             TypedCase{"en_US", "5:00 a.m.", 1, kNothing, TypedTime::Time, QTime(5, 0)},
                             TypedCase{"en_US", "12:15 AM", 1, kNothing, TypedTime::Time, QTime(0, 15)},
                             TypedCase{"en_US", "12:00 pm", 1, kNothing, TypedTime::Time, QTime(12, 0)},
                             TypedCase{"en_US", "8:00 AM", 4, kIn0930, TypedTime::Time, QTime(8, 0)},
                             // Designator first, as Korean writes it.
                             TypedCase{"ko_KR", "\xEC\x98\xA4\xED\x9B\x84 1:05", 1, kNothing, TypedTime::Time,
                                       QTime(13, 5)},
                             // Digits of the locale's own script.
                             TypedCase{"ar_EG", "\xD9\xA1", 4, kIn0900, TypedTime::Time, QTime(13, 0)},
                             // Nothing, or nothing readable.
                             TypedCase{"en_US", "", 1, kNothing, TypedTime::Empty, {}},
                             TypedCase{"en_US", "   ", 2, kNothing, TypedTime::Empty, {}},
                             TypedCase{"en_US", "abc", 1, kNothing, TypedTime::Unreadable, {}},
                             TypedCase{"en_US", "25", 1, kNothing, TypedTime::Unreadable, {}},
                             TypedCase{"en_US", "9:60", 1, kNothing, TypedTime::Unreadable, {}},
                             TypedCase{"en_US", "0930", 1, kNothing, TypedTime::Unreadable, {}},
                             TypedCase{"en_US", "9:00 XM", 1, kNothing, TypedTime::Unreadable, {}}));

// In these locales no hour moves: "1" after 9:00 stays 1:00 and "19" stays 19:00. "24" is refused
// rather than read as midnight. A colon, a dot or a spaced "h" may separate hours from minutes,
// and seconds are dropped.
INSTANTIATE_TEST_SUITE_P(
    TwentyFourHourClock, TypedTimeTest,
    ::testing::Values(TypedCase{"en_GB", "1", 4, kIn0900, TypedTime::Time, QTime(1, 0)},
                      TypedCase{"de_DE", "1", 4, kIn0900, TypedTime::Time, QTime(1, 0)},
                      TypedCase{"de_DE", "19", 1, kNothing, TypedTime::Time, QTime(19, 0)},
                      TypedCase{"de_DE", "8", 4, kIn0930, TypedTime::Time, QTime(8, 0)},
                      TypedCase{"de_DE", "9.30", 1, kNothing, TypedTime::Time, QTime(9, 30)},
                      TypedCase{"fi_FI", "13.05", 1, kNothing, TypedTime::Time, QTime(13, 5)},
                      TypedCase{"fr_CA", "13 h 05", 1, kNothing, TypedTime::Time, QTime(13, 5)},
                      TypedCase{"de_DE", "24", 1, kNothing, TypedTime::Unreadable, {}},
                      TypedCase{"en_GB", "14:30:59", 1, kNothing, TypedTime::Time, QTime(14, 30)},
                      // Words the locale writes around a time are skipped.
                      TypedCase{"bg_BG", "9.30 \xD1\x87.", 1, kNothing, TypedTime::Time, QTime(9, 30)},
                      TypedCase{"zh_TW", "b21:45", 1, kNothing, TypedTime::Time, QTime(21, 45)},
                      TypedCase{"nds_DE", "kl. 8.05", 4, kIn0930, TypedTime::Time, QTime(8, 5)}));

TEST(TimeInput, ClockKindFollowsTheLocale) {
    EXPECT_TRUE(IsTwelveHourLocale(QLocale(QStringLiteral("en_US"))));
    EXPECT_TRUE(IsTwelveHourLocale(QLocale(QStringLiteral("ko_KR"))));
    EXPECT_FALSE(IsTwelveHourLocale(QLocale(QStringLiteral("en_GB"))));
    EXPECT_FALSE(IsTwelveHourLocale(QLocale(QStringLiteral("de_DE"))));
}

// Every locale Qt knows, and every minute of the day: what the grid shows in
// a time cell reads back as that time, both when it is read as the row's
// time and when it is committed again unchanged (Enter, Paste Line).
TEST(TimeInput, ShownTextReadsBackAsTheSameTimeInEveryLocale) {
    // Locales that write times alike behave alike: each way of writing is tried once.
    QMap<QString, QLocale> ways;
    for (const QLocale& locale :
         QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
        // The key joins the short time format, the AM and PM texts and the zero digit with the
        // unit separator, so no two lists of fields can run together into one key. The first
        // locale met with each key stands for all the others that share it.
        const QString key = QStringList{locale.timeFormat(QLocale::ShortFormat), locale.amText(),
                                        locale.pmText(), locale.zeroDigit()}
                                .join(u'\x1f');
        if (!ways.contains(key))
            ways.insert(key, locale);
    }
    // Guards against a locale list so small that the loop would pass while testing little.
    ASSERT_GT(ways.size(), 20);
    int failures = 0;
    for (const QLocale& locale : std::as_const(ways)) {
        const std::string name = locale.name().toStdString();
        // Failures are capped at 40 so a broken rule reports a sample rather than thousands of
        // lines. Once the cap is reached, every later locale's loop ends at once.
        for (int minutes = 0; minutes < 24 * 60 && failures < 40; ++minutes) {
            const QTime t(minutes / 60, minutes % 60);
            // The day is fixed; only the time part matters to the shown text.
            const QString shown = DayTimeText(DateTime::fromDateAndTime(QDate(2011, 6, 1), t), locale);
            const QTime read = ReadLocaleTime(shown, locale);
            // Typed back into the cell, a shown time is never adjusted.
            const TypedTime typed = ReadTypedTime(shown, TimeColumnOut, kIn2330, locale);
            // A minute fails if either reader disagrees, or if ReadTypedTime returns Empty or
            // Unreadable.
            if (read != t || typed.kind != TypedTime::Time || typed.time != t) {
                ++failures;
                ADD_FAILURE() << name << " shows " << t.toString().toStdString() << " as \""
                              << shown.toStdString() << "\", read back as " << read.toString().toStdString()
                              << " and " << typed.time.toString().toStdString();
            }
        }
    }
}

TEST(TimeInput, CellTextHasNoSeconds) {
    // The 42 seconds are dropped, not rounded, so 13:05:42 shows as 13:05 in both clock styles.
    EXPECT_EQ(TimeCellText(QTime(13, 5, 42), QLocale(QStringLiteral("en_US"))), QStringLiteral("1:05 PM"));
    EXPECT_EQ(TimeCellText(QTime(13, 5, 42), QLocale(QStringLiteral("de_DE"))), QStringLiteral("13:05"));
    // An invalid time, meaning an empty cell, gives an empty string.
    EXPECT_EQ(TimeCellText(QTime(), QLocale(QStringLiteral("de_DE"))), QString());
}

} // namespace
