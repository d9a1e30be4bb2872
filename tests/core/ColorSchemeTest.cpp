/*
 * Checks the colour-scheme helpers: the built-in themes, their comma-separated hexadecimal text
 * form and its strict reader, equality that ignores bits above the low 24, stepping from one theme
 * to the next by its weekday background, and the colours picked for a day row or derived from one
 * base colour.
 */
#include "grid/ColorScheme.h"

#include <gtest/gtest.h>

TEST(ColorScheme, ThemeOneAsTextHasBlueFirstDigits) {
    // Each colour is printed as its 24-bit value in hex, so with red in the low byte the blue
    // digits come first: 141478 is blue 0x14, green 0x14, red 0x78.
    EXPECT_EQ(SchemeToText(Theme(0)), QStringLiteral("FFFFFF, 141414, EEEEFF, 141478, DADAFF, 1414B4"));
    EXPECT_EQ(DefaultColorScheme(), Theme(0));
    // Theme 12's weekday background is 223 142 145: red in the low byte.
    EXPECT_EQ(Theme(11)[_COLOR_SCHEME::WeekdayBackground], 0x918EDFu);
}

TEST(ColorScheme, EveryThemeSurvivesTheTextRoundTrip) {
    for (int i = 0; i < kThemeCount; ++i) {
        _COLOR_SCHEME read;
        // The stored arrays are compared rather than the schemes, so the round trip must reproduce
        // every bit and not just the low 24 that equality looks at.
        ASSERT_TRUE(TextToScheme(SchemeToText(Theme(i)), &read)) << i;
        EXPECT_EQ(read.colors, Theme(i).colors) << i;
    }
}

TEST(ColorScheme, TextReaderTakesHexWithBlanksAndKeepsHighBits) {
    _COLOR_SCHEME read;
    // Blanks and tabs around a value are ignored and a 0x prefix is accepted. Values wider than 24
    // bits, up to 32, are stored unmasked.
    ASSERT_TRUE(TextToScheme(QStringLiteral(" ff ,0x10,abcdef,\t0 , 1000000,FFFFFFFF"), &read));
    EXPECT_EQ(read[0], 0xFFu);
    EXPECT_EQ(read[1], 0x10u);
    EXPECT_EQ(read[2], 0xABCDEFu);
    EXPECT_EQ(read[3], 0u);
    EXPECT_EQ(read[4], 0x1000000u); // taken as it is
    EXPECT_EQ(read[5], 0xFFFFFFFFu);
}

TEST(ColorScheme, MalformedTextIsNotAScheme) {
    const char* bad[] = {
        "FFFFFF, 141414, EEEEFF, 141478, DADAFF",                 // five values
        "FFFFFF, 141414, EEEEFF, 141478, DADAFF, 1414B4, 000000", // seven
        "FFFFFF, 141414, , 141478, DADAFF, 1414B4",               // empty value
        "FFFFFF, 141414,   , 141478, DADAFF, 1414B4",             // blank value
        "FFFFFF, 141414, EEEEFG, 141478, DADAFF, 1414B4",         // not hexadecimal
        "FFFFFF, 141414, 12zz, 141478, DADAFF, 1414B4",           // digits then garbage
        "FFFFFF, 141414, -1, 141478, DADAFF, 1414B4",             // signed
        "FFFFFF, 141414, 123456789, 141478, DADAFF, 1414B4",      // more than 32 bits
        "",
    };
    // Each case fails for one reason: the wrong count of values, an empty or blank value, a
    // non-hex digit, trailing garbage, a sign, more than 32 bits, or no text at all.
    for (const char* text : bad) {
        // Starting from a known theme shows whether a rejected text wrote any partial result into
        // the output.
        _COLOR_SCHEME kept = Theme(4);
        EXPECT_FALSE(TextToScheme(QString::fromLatin1(text), &kept)) << text;
        EXPECT_EQ(kept.colors, Theme(4).colors) << "a failed read changed the scheme: " << text;
    }
}

TEST(ColorScheme, EqualityLooksAtTheLow24BitsOnly) {
    _COLOR_SCHEME a = Theme(6);
    _COLOR_SCHEME b = a;
    // Setting only the top byte keeps the schemes equal. Flipping bit 8, in the green byte, makes
    // them differ.
    b[3] |= 0xFF000000u;
    EXPECT_EQ(a, b);
    b[5] ^= 0x000100u;
    EXPECT_NE(a, b);
    EXPECT_EQ(FindTheme(a), 6);
}

TEST(ColorScheme, NextThemeWalksAllEighteenThenWraps) {
    _COLOR_SCHEME scheme = Theme(0);
    bool wrapped = false;
    for (int i = 1; i < kThemeCount; ++i) {
        ASSERT_TRUE(NextTheme(scheme, &scheme, &wrapped));
        EXPECT_FALSE(wrapped);
        EXPECT_EQ(scheme, Theme(i));
    }
    // After the last theme, the step returns to the first and reports it through the flag.
    ASSERT_TRUE(NextTheme(scheme, &scheme, &wrapped));
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(scheme, Theme(0));

    // Only the weekday background identifies the theme.
    _COLOR_SCHEME edited = Theme(2);
    edited[_COLOR_SCHEME::HolidayText] = 0x123456;
    // High bits on the weekday background do not stop the match, so edited theme 2 still steps to
    // theme 3.
    edited[_COLOR_SCHEME::WeekdayBackground] |= 0x7F000000u;
    ASSERT_TRUE(NextTheme(edited, &scheme, &wrapped));
    EXPECT_EQ(scheme, Theme(3));
}

TEST(ColorScheme, NextThemeOfAnUnknownSchemeFailsAndGivesTheSchemeBack) {
    _COLOR_SCHEME custom = Theme(0);
    custom[_COLOR_SCHEME::WeekdayBackground] = MakeColorRef(1, 2, 3);
    _COLOR_SCHEME next = Theme(9);
    bool wrapped = true;
    // On failure, the output is overwritten with the input scheme and the wrap flag is cleared,
    // not left as it was.
    EXPECT_FALSE(NextTheme(custom, &next, &wrapped));
    EXPECT_EQ(next, custom);
    EXPECT_FALSE(wrapped);
}

TEST(ColorScheme, WeekdayBackgroundsAreAllDifferent) {
    // The index found from the weekday background alone must be the theme's own, so no two themes
    // may share one.
    for (int i = 0; i < kThemeCount; ++i)
        EXPECT_EQ(FindThemeByWeekday(Theme(i)), i);
}

TEST(ColorScheme, DayRowColorsLaterRuleWins) {
    const _COLOR_SCHEME& s = Theme(0);
    const ColorRef wb = s[_COLOR_SCHEME::WeekdayBackground];
    const ColorRef wt = s[_COLOR_SCHEME::WeekdayText];
    // Saturday draws like a weekday. Today XORs the weekday background with 0x5F0000, which
    // touches only the blue byte. Sunday and holiday colours win over today's tint.
    struct Case {
        DayKind kind;
        bool today;
        ColorRef bg, text;
    } cases[] = {
        {DayKind::Weekday, false, wb, wt},
        {DayKind::Saturday, false, wb, wt},
        {DayKind::Weekday, true, wb ^ 0x5F0000u, wt},
        {DayKind::Saturday, true, wb ^ 0x5F0000u, wt},
        {DayKind::Sunday, true, s[_COLOR_SCHEME::SundayBackground], s[_COLOR_SCHEME::SundayText]},
        {DayKind::Holiday, false, s[_COLOR_SCHEME::HolidayBackground], s[_COLOR_SCHEME::HolidayText]},
        {DayKind::Holiday, true, s[_COLOR_SCHEME::HolidayBackground], s[_COLOR_SCHEME::HolidayText]},
    };
    for (const Case& c : cases) {
        const RowColors got = DayRowColors(s, c.kind, c.today);
        EXPECT_EQ(got.background, c.bg) << int(c.kind) << c.today;
        EXPECT_EQ(got.text, c.text) << int(c.kind) << c.today;
    }
}

TEST(ColorScheme, DerivedColours) {
    // White drops by 0x10 in each channel and black rises by 0x10. DarkenColor subtracts per
    // channel and clamps at zero: 255-20 is 235, 10-20 clamps to 0 and 20-20 is 0.
    EXPECT_EQ(FocusedSelectionBackground(0xFFFFFFu), 0xEFEFEFu);
    EXPECT_EQ(FocusedSelectionBackground(0x000000u), 0x101010u);
    EXPECT_EQ(DarkenColor(MakeColorRef(255, 10, 20), 20), MakeColorRef(235, 0, 0));
    // Column names follow slot order, and index 6, one past the last slot, gives an empty name.
    EXPECT_STREQ(SchemeColumnName(0), "color_bkgnd_weekdays");
    EXPECT_STREQ(SchemeColumnName(5), "color_text_holidays");
    EXPECT_STREQ(SchemeColumnName(6), "");
}
