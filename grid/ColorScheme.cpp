/*
 * Holds the built-in row colour themes and the operations on a six-colour scheme: equality, theme
 * lookup, stepping to the next theme, a hex text form and the colours of one day's row. Each
 * comparison masks off the top byte of a stored value, so schemes that differ only there count as
 * the same. NextTheme finds its place through FindThemeByWeekday, which is why the table's weekday
 * backgrounds must stay distinct. TextToScheme parses each value with readHex into a local scheme
 * and copies it out only when all six succeed.
 */
#include "grid/ColorScheme.h"

#include <QStringList>

namespace {

// Wraps MakeColorRef so table rows read as red, green, blue triples; each argument keeps only its
// low eight bits.
constexpr ColorRef rgb(int r, int g, int b) {
    return MakeColorRef(r, g, b);
}

// Arguments follow the _COLOR_SCHEME index order: weekday, Sunday, holiday, each background before
// text.
constexpr _COLOR_SCHEME scheme(ColorRef wb, ColorRef wt, ColorRef sb, ColorRef st, ColorRef hb, ColorRef ht) {
    return _COLOR_SCHEME{{wb, wt, sb, st, hb, ht}};
}

// Each row: weekday background and text, Sunday background and text, holiday
// background and text. The weekday backgrounds are all different: the theme
// sequence finds a theme by that colour alone.
const _COLOR_SCHEME kThemes[kThemeCount] = {
    scheme(rgb(255, 255, 255), rgb(20, 20, 20), rgb(255, 238, 238), rgb(120, 20, 20), rgb(255, 218, 218),
           rgb(180, 20, 20)),
    scheme(rgb(235, 234, 255), rgb(28, 38, 31), rgb(216, 231, 216), rgb(18, 35, 152), rgb(171, 192, 250),
           rgb(255, 255, 255)),
    scheme(rgb(252, 236, 255), rgb(46, 46, 46), rgb(255, 223, 223), rgb(108, 0, 3), rgb(254, 211, 199),
           rgb(198, 4, 96)),
    scheme(rgb(232, 255, 238), rgb(20, 20, 20), rgb(211, 254, 254), rgb(179, 13, 13), rgb(255, 221, 206),
           rgb(180, 20, 20)),
    scheme(rgb(222, 224, 254), rgb(24, 18, 103), rgb(196, 209, 244), rgb(0, 0, 0), rgb(126, 132, 201),
           rgb(255, 255, 255)),
    scheme(rgb(224, 254, 222), rgb(19, 102, 28), rgb(200, 242, 198), rgb(0, 0, 0), rgb(130, 200, 128),
           rgb(255, 255, 255)),
    scheme(rgb(240, 224, 255), rgb(51, 51, 51), rgb(255, 174, 174), rgb(255, 255, 255), rgb(186, 205, 254),
           rgb(0, 0, 0)),
    scheme(rgb(250, 251, 191), rgb(17, 17, 17), rgb(188, 208, 241), rgb(255, 255, 255), rgb(210, 189, 251),
           rgb(255, 255, 255)),
    scheme(rgb(135, 201, 170), rgb(255, 255, 255), rgb(61, 184, 159), rgb(255, 255, 255), rgb(198, 64, 242),
           rgb(230, 230, 230)),
    scheme(rgb(209, 183, 126), rgb(255, 255, 255), rgb(209, 162, 71), rgb(255, 255, 255), rgb(239, 166, 67),
           rgb(255, 255, 255)),
    scheme(rgb(146, 194, 220), rgb(255, 255, 255), rgb(99, 164, 188), rgb(255, 255, 255), rgb(65, 118, 241),
           rgb(255, 255, 255)),
    scheme(rgb(223, 142, 145), rgb(255, 255, 255), rgb(216, 105, 105), rgb(255, 255, 255), rgb(238, 68, 98),
           rgb(255, 255, 255)),
    scheme(rgb(238, 255, 232), rgb(20, 20, 20), rgb(254, 254, 211), rgb(13, 13, 179), rgb(206, 221, 255),
           rgb(20, 20, 180)),
    scheme(rgb(255, 236, 252), rgb(46, 46, 46), rgb(223, 223, 255), rgb(3, 0, 108), rgb(199, 211, 254),
           rgb(96, 4, 198)),
    scheme(rgb(234, 234, 234), rgb(32, 32, 32), rgb(211, 211, 211), rgb(0, 0, 0), rgb(163, 163, 163),
           rgb(255, 255, 255)),
    scheme(rgb(254, 224, 222), rgb(103, 18, 24), rgb(244, 209, 196), rgb(0, 0, 0), rgb(201, 132, 126),
           rgb(255, 255, 255)),
    scheme(rgb(225, 222, 254), rgb(16, 22, 105), rgb(194, 194, 245), rgb(0, 0, 0), rgb(113, 103, 197),
           rgb(255, 255, 255)),
    scheme(rgb(243, 243, 243), rgb(82, 82, 82), rgb(232, 232, 232), rgb(27, 27, 27), rgb(214, 214, 214),
           rgb(78, 78, 78)),
};

// Only the three colour bytes take part in comparisons; readHex can fill the top byte from an
// eight-digit value.
constexpr ColorRef kRgbMask = 0x00FFFFFF;

// One value of the text form: optional 0x, then one to eight hex digits.
bool readHex(const QString& part, ColorRef* value) {
    // Spaces are trimmed first, so "FFFFFF, 141414" with a space after the comma still parses, and
    // the prefix may be "0x" or "0X".
    QString digits = part.trimmed();
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    // Eight digits is the most a 32-bit ColorRef holds; an empty part, as in "1,,2", fails instead
    // of reading as zero.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    // A sign or any non-hex character clears ok, and the output value is then left untouched.
    const uint v = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    *value = ColorRef(v);
    return true;
}

} // namespace

// Masked per colour, so 0xFF141414 and 0x00141414 are equal.
bool operator==(const _COLOR_SCHEME& a, const _COLOR_SCHEME& b) {
    for (int i = 0; i < _COLOR_SCHEME::Count; ++i)
        if ((a[i] & kRgbMask) != (b[i] & kRgbMask))
            return false;
    return true;
}

const char* SchemeColumnName(int index) {
    static const char* const names[_COLOR_SCHEME::Count] = {"color_bkgnd_weekdays", "color_text_weekdays",
                                                            "color_bkgnd_sundays",  "color_text_sundays",
                                                            "color_bkgnd_holidays", "color_text_holidays"};
    // An index outside 0..5 gives an empty string rather than reading past the table.
    return index >= 0 && index < _COLOR_SCHEME::Count ? names[index] : "";
}

const _COLOR_SCHEME& Theme(int index) {
    if (index < 0 || index >= kThemeCount)
        index = 0;
    return kThemes[index];
}

int FindThemeByWeekday(const _COLOR_SCHEME& scheme) {
    // The table values come from rgb and so have a zero top byte, which lets them be compared
    // unmasked against the masked weekday colour.
    const ColorRef weekday = scheme[_COLOR_SCHEME::WeekdayBackground] & kRgbMask;
    for (int i = 0; i < kThemeCount; ++i)
        if (kThemes[i][_COLOR_SCHEME::WeekdayBackground] == weekday)
            return i;
    return -1;
}

// All six colours must agree, so a scheme with one edited colour gets -1 even when its weekday
// background matches a theme.
int FindTheme(const _COLOR_SCHEME& scheme) {
    for (int i = 0; i < kThemeCount; ++i)
        if (kThemes[i] == scheme)
            return i;
    return -1;
}

bool NextTheme(const _COLOR_SCHEME& scheme, _COLOR_SCHEME* next, bool* wrapped) {
    const int found = FindThemeByWeekday(scheme);
    if (wrapped)
        *wrapped = false;
    if (found < 0) {
        if (next)
            *next = scheme;
        return false;
    }
    const int following = found + 1;
    // With 18 themes a match at index 17 gives 18, which wraps to theme 0.
    if (following >= kThemeCount) {
        if (wrapped)
            *wrapped = true;
        if (next)
            *next = kThemes[0];
    } else if (next) {
        *next = kThemes[following];
    }
    return true;
}

QString SchemeToText(const _COLOR_SCHEME& scheme) {
    QStringList parts;
    for (int i = 0; i < _COLOR_SCHEME::Count; ++i)
        parts << QStringLiteral("%1").arg(scheme[i], 6, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1String(", "));
}

bool TextToScheme(const QString& text, _COLOR_SCHEME* scheme) {
    // Empty parts are kept, so a trailing comma makes seven parts and fails the count.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != _COLOR_SCHEME::Count)
        return false;
    _COLOR_SCHEME read;
    for (int i = 0; i < _COLOR_SCHEME::Count; ++i)
        if (!readHex(parts[i], &read[i]))
            return false;
    if (scheme)
        *scheme = read;
    return true;
}

RowColors DayRowColors(const _COLOR_SCHEME& scheme, DayKind kind, bool isToday) {
    RowColors colors{scheme[_COLOR_SCHEME::WeekdayBackground], scheme[_COLOR_SCHEME::WeekdayText]};
    // XOR flips bits of the blue byte: white 0xFFFFFF becomes 0xA0FFFF, blue 255 to 160.
    if (isToday)
        colors.background ^= 0x5F0000u;
    // The Sunday and holiday pairs replace both colours, so today's shift shows only on weekdays
    // and Saturdays.
    if (kind == DayKind::Sunday)
        colors = {scheme[_COLOR_SCHEME::SundayBackground], scheme[_COLOR_SCHEME::SundayText]};
    if (kind == DayKind::Holiday)
        colors = {scheme[_COLOR_SCHEME::HolidayBackground], scheme[_COLOR_SCHEME::HolidayText]};
    return colors;
}

ColorRef DarkenColor(ColorRef color, int amount) {
    // Each channel is floored at 0 separately: 0x141414 darkened by 32 gives 0x000000, 0x808080
    // gives 0x606060.
    auto lower = [amount](int channel) { return channel - amount < 0 ? 0 : channel - amount; };
    return MakeColorRef(lower(ColorRed(color)), lower(ColorGreen(color)), lower(ColorBlue(color)));
}
