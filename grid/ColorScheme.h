#pragma once

#include <QString>
#include <array>
#include <cstdint>

// A colour value as the jobs store it: 0x00BBGGRR, red in the low byte.
using ColorRef = std::uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue) {
    return ColorRef(red & 0xFF) | (ColorRef(green & 0xFF) << 8) | (ColorRef(blue & 0xFF) << 16);
}
[[nodiscard]] constexpr int ColorRed(ColorRef c) {
    return int(c & 0xFF);
}
[[nodiscard]] constexpr int ColorGreen(ColorRef c) {
    return int((c >> 8) & 0xFF);
}
[[nodiscard]] constexpr int ColorBlue(ColorRef c) {
    return int((c >> 16) & 0xFF);
}

// The background and text colours of the three day types, in the order in
// which jobs store them and the CSV export names them.
struct _COLOR_SCHEME {
    enum Index {
        WeekdayBackground = 0,
        WeekdayText = 1,
        SundayBackground = 2,
        SundayText = 3,
        HolidayBackground = 4,
        HolidayText = 5,
        Count = 6
    };
    std::array<ColorRef, Count> colors{};

    ColorRef& operator[](int index) { return colors[std::size_t(index)]; }
    ColorRef operator[](int index) const { return colors[std::size_t(index)]; }
};

// Two schemes are the same when all six colours agree in their low 24 bits.
bool operator==(const _COLOR_SCHEME& a, const _COLOR_SCHEME& b);
inline bool operator!=(const _COLOR_SCHEME& a, const _COLOR_SCHEME& b) {
    return !(a == b);
}

// The CSV column name of one colour ("color_bkgnd_weekdays" ...), empty for a bad index.
const char* SchemeColumnName(int index);

// The built-in themes. Theme 1 (index 0) is the default scheme.
constexpr int kThemeCount = 18;
const _COLOR_SCHEME& Theme(int index);
inline const _COLOR_SCHEME& DefaultColorScheme() {
    return Theme(0);
}

// The index of the theme whose weekday background is the scheme's, or -1.
[[nodiscard]] int FindThemeByWeekday(const _COLOR_SCHEME& scheme);
// The index of the theme equal to the scheme in every colour, or -1.
[[nodiscard]] int FindTheme(const _COLOR_SCHEME& scheme);

// The theme after the one that has the scheme's weekday background; after the
// last theme the first one comes again and `wrapped` is set. When no theme
// matches, `next` is the scheme itself and the result is false.
[[nodiscard]] bool NextTheme(const _COLOR_SCHEME& scheme, _COLOR_SCHEME* next, bool* wrapped = nullptr);

// "FFFFFF, 141414, ..." with the six stored values in order.
QString SchemeToText(const _COLOR_SCHEME& scheme);
// Reads the text form back: exactly six comma-separated hexadecimal values.
// Leaves `scheme` alone and returns false for anything else.
[[nodiscard]] bool TextToScheme(const QString& text, _COLOR_SCHEME* scheme);

// Row colours of the time sheet for one day.
enum class DayKind { Weekday, Saturday, Sunday, Holiday };
struct RowColors {
    ColorRef background = 0;
    ColorRef text = 0;
};
// Weekday colours first, today's blue shift, then Sunday, then holiday: a later
// rule wins. Saturdays keep the weekday colours.
RowColors DayRowColors(const _COLOR_SCHEME& scheme, DayKind kind, bool isToday);

// The background of the selected row while the grid has the focus.
constexpr ColorRef FocusedSelectionBackground(ColorRef background) {
    return background ^ 0x101010u;
}

// Each channel lowered by `amount`, not below 0 (the grid-line colour).
ColorRef DarkenColor(ColorRef color, int amount);
