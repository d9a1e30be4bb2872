#pragma once

#include "grid/ColorScheme.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

// Measures and colour conversions shared by the grid's source files.
namespace datagrid {

inline QColor toQColor(ColorRef c) {
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

inline ColorRef fromQColor(const QColor& c) {
    return MakeColorRef(c.red(), c.green(), c.blue());
}

// The space a font keeps above its capitals, which the row height adds to the
// text height so that rows do not look cramped. Many Linux fonts keep almost
// none, so at least a third of the em is taken, as the usual desktop fonts of
// other systems keep.
inline int internalLeading(const QFont& font) {
    const QFontMetrics fm(font);
    const int em = QFontInfo(font).pixelSize();
    return std::max({0, fm.height() - em, em / 3});
}

inline int lineHeight(const QFont& font) {
    return QFontMetrics(font).height() + internalLeading(font);
}

} // namespace datagrid
