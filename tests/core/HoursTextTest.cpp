#include "hours/HoursText.h"

#include "support/FakePrompter.h"

#include "support/QtPrinters.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <iomanip>
#include <vector>

namespace {
const QLocale kUs(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);
} // namespace

TEST(FormatHours, DecimalsFollowTheRoundedHundredths) {
    struct Case {
        double hours;
        bool blankWhenZero;
        const char* us;
        const char* german;
    } cases[] = {
        {8, true, "8", "8"},
        {8.5, true, "8.5", "8,5"},
        {8.25, true, "8.25", "8,25"},
        {8.05, true, "8.05", "8,05"},
        {500 / 60.0, true, "8.33", "8,33"}, // 8 h 20 min
        {450 / 60.0, true, "7.5", "7,5"},   // 7 h 30 min
        {8.9999999, true, "9", "9"},        // just below a whole number
        {0.9999999999999999, true, "1", "1"},
        {7.999999999999999, true, "8", "8"}, // 8 h 40 min less a 40-minute lunch
        {8.996, true, "9", "9"},
        {8.994, true, "8.99", "8,99"},
        {8.095, true, "8.1", "8,1"},
        {0.005, true, "0.01", "0,01"},
        {0, true, "", ""},
        {0, false, "0", "0"},
        {0.004, true, "", ""}, // under half a hundredth
        {-0.0, false, "0", "0"},
        {-1, false, "", ""},
        {10, true, "10", "10"},
        {0.05, true, "0.05", "0,05"},
        {1.1, true, "1.1", "1,1"},
        {12.75, true, "12.75", "12,75"},
        {359 / 60.0, true, "5.98", "5,98"},         // 5 h 59 min
        {138 / 60.0, true, "2.3", "2,3"},           // 2 h 18 min, a hair below 2.3 in binary
        {246 / 60.0, true, "4.1", "4,1"},           // 4 h 6 min, likewise
        {1 / 60.0 + 65 / 60.0, true, "1.1", "1,1"}, // a sum of two days, likewise
        {3 / 60.0, true, "0.05", "0,05"},           // 3 min
        {1234.5, true, "1234.5", "1234,5"},         // no group separators
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatHours(c.hours, c.blankWhenZero, kUs), QString::fromUtf8(c.us)) << c.hours;
        EXPECT_EQ(FormatHours(c.hours, c.blankWhenZero, kGerman), QString::fromUtf8(c.german)) << c.hours;
    }
}

namespace {
// The text of a whole number of minutes worked out in integers: hundredths
// of an hour rounded to the nearest, whole hours without decimals, one
// decimal when the second is zero, else two.
QString MinutesText(int minutes) {
    const int hundredths = (minutes * 10 + 3) / 6; // minutes * 100 / 60, rounded
    const int whole = hundredths / 100;
    const int fraction = hundredths % 100;
    if (fraction == 0)
        return QString::number(whole);
    if (fraction % 10 == 0)
        return QStringLiteral("%1.%2").arg(whole).arg(fraction / 10);
    return QStringLiteral("%1.%2").arg(whole).arg(fraction, 2, 10, QLatin1Char('0'));
}
} // namespace

// Every whole number of minutes up to two days, reached the ways the hours
// calculation reaches it (days and lunches as minutes / 60, added and taken
// away in different orders), reads the same as the exact text.
TEST(FormatHours, EveryWholeMinuteReachedAsASumReadsExactly) {
    EXPECT_EQ(MinutesText(1), QStringLiteral("0.02"));
    EXPECT_EQ(MinutesText(500), QStringLiteral("8.33"));
    EXPECT_EQ(MinutesText(450), QStringLiteral("7.5"));
    EXPECT_EQ(MinutesText(483), QStringLiteral("8.05"));
    EXPECT_EQ(MinutesText(1440), QStringLiteral("24"));

    auto h = [](int minutes) { return minutes / 60.0; };
    int failures = 0;
    std::vector<double> values; // the distinct doubles that stand for m minutes
    auto add = [&values](double v) {
        if (std::find(values.begin(), values.end(), v) == values.end())
            values.push_back(v);
    };
    for (int m = 1; m <= 48 * 60 && failures < 20; ++m) {
        values.clear();
        add(h(m));
        // Two parts, every split (the order of two does not change a sum).
        for (int a = 1; a < m; ++a)
            add(h(a) + h(m - a));
        // Three parts in three orders, and the day's own differences: a span
        // less its lunch, and paid hours less the workday.
        for (int a = 1; a < m; a += 7) {
            for (int b : {1, 29, 59, 61, 119, 241, 479}) {
                const int c = m - a - b;
                if (c < 1)
                    continue;
                add(h(a) + h(b) + h(c));
                add(h(c) + h(b) + h(a));
                add(h(b) + (h(a) + h(c)));
            }
        }
        for (int lunch : {1, 15, 25, 30, 40, 45, 59, 60, 90, 119}) {
            add(h(m + lunch) - h(lunch));
            for (int workday : {60, 440, 460, 480, 510, 600})
                add(h(m + lunch + workday) - h(lunch) - h(workday));
        }
        const QString want = MinutesText(m);
        for (double v : values) {
            const QString got = FormatHours(v, true, kUs);
            if (got != want) {
                ++failures;
                ADD_FAILURE() << m << " min reached as " << std::setprecision(17) << v << " reads "
                              << got.toStdString() << ", want " << want.toStdString();
            }
        }
    }
}

TEST(HoursTexts, StatusBarPanes) {
    EXPECT_EQ(HoursLabel(QStringLiteral("1")), QStringLiteral("1 hr"));
    EXPECT_EQ(MonthHoursText(1, kUs), QStringLiteral("Total: 1 hr"));
    EXPECT_EQ(MonthHoursText(1.5, kUs), QStringLiteral("Total: 1.5 hrs"));
    EXPECT_EQ(MonthHoursText(0, kUs), QStringLiteral("Total: 0 hrs"));
    EXPECT_EQ(MonthOvertimeText(2.25, kGerman), QStringLiteral("Over: 2,25 hrs"));
    EXPECT_EQ(LunchNoteText(true), QStringLiteral("* - Includes mandatory lunch hour break"));
    EXPECT_EQ(LunchNoteText(false), QString());

    JobCalcSettings s;
    s.weekdayLength = 8;
    s.saturdayLength = 0;
    s.sundayLength = 24;
    s.holidayLength = 1;
    s.holidays = {{7, 4, QStringLiteral("Independence Day")}};
    struct Case {
        QDate date;
        bool rows;
        const char* text;
    } cases[] = {
        {QDate(2011, 6, 1), true, "Workday: 8 hrs"},
        {QDate(2011, 6, 4), true, "Workday: - (Sat)"},
        {QDate(2011, 6, 5), true, "Workday: All day (Sun)"},
        {QDate(2011, 7, 4), true, "Workday: 1 hr (Holiday)"},
        {QDate(2011, 6, 1), false, "?"},
        {QDate(), true, "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkdayText(s, DateTime::fromQDate(c.date), c.rows, kUs), QString::fromUtf8(c.text))
            << c.date.toString().toStdString();
}

TEST(HoursTexts, DayDateAbbreviatesTheWeekday) {
    EXPECT_EQ(DayDateText(QDate(2011, 6, 1), kUs), QStringLiteral("Wed, June 1, 2011"));
    EXPECT_EQ(DayDateText(QDate(), kUs), QStringLiteral("-"));
    const QString german = DayDateText(QDate(2011, 6, 1), kGerman);
    EXPECT_TRUE(german.startsWith(kGerman.dayName(Qt::Wednesday, QLocale::ShortFormat)))
        << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("Juni"))) << german.toStdString();
}

TEST(ProblemList, ListsEightProblemsThenSaysThereAreMore) {
    QList<_CALC_HRS_ERROR> problems;
    for (int day = 1; day <= 11; ++day)
        problems.push_back({day == 2 ? kCalcProblemSequence : kCalcProblemMissing,
                            DateTime::fromQDate(QDate(2011, 6, day))});
    const QString list = ProblemListText(problems, kUs);
    const QStringList lines = list.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("* Wed, June 1, 2011 - Information is missing to calculate hours"));
    EXPECT_EQ(lines[1], QStringLiteral("* Thu, June 2, 2011 - Hours were specified in incorrect sequence"));
    EXPECT_EQ(lines[8], QStringLiteral("* There are more problems found..."));
    EXPECT_TRUE(list.endsWith(u'\n'));

    // Exactly eight problems need no "more" line.
    EXPECT_EQ(ProblemListText(problems.mid(0, 8), kUs).count(u'\n'), 8);
}

TEST(ProblemList, QuestionIconAndAnswer) {
    const QList<_CALC_HRS_ERROR> missingOnly = {
        {kCalcProblemMissing, DateTime::fromQDate(QDate(2011, 6, 1))}};
    const QList<_CALC_HRS_ERROR> mixed = {{kCalcProblemMissing, DateTime::fromQDate(QDate(2011, 6, 1))},
                                          {kCalcProblemPartial, DateTime::fromQDate(QDate(2011, 6, 3))}};

    FakePrompter prompter;
    prompter.answers = {PromptAnswer::Yes, PromptAnswer::No};
    EXPECT_TRUE(ConfirmPrintDespiteProblems(prompter, missingOnly, kUs));
    EXPECT_FALSE(ConfirmPrintDespiteProblems(prompter, mixed, kUs));
    ASSERT_EQ(prompter.calls.size(), 2u);
    EXPECT_EQ(prompter.calls[0].icon, PromptIcon::Error);
    EXPECT_EQ(prompter.calls[1].icon, PromptIcon::Warning);
    EXPECT_EQ(prompter.calls[0].buttons, PromptButtons::YesNo);
    EXPECT_EQ(prompter.calls[0].defaultButton, PromptAnswer::No);
    EXPECT_EQ(
        prompter.calls[0].text,
        QStringLiteral("Inconsistencies found while calculating the time sheet for the following date(s):\n\n"
                       "* Wed, June 1, 2011 - Information is missing to calculate hours\n"
                       "\n\nDo you want to print the time sheet anyway?"));
}
