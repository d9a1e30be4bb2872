/*
 * Applies the control-character rule: tab, line feed and carriage return stay, and other C0 and C1
 * controls are dropped.
 */
#include "base/UserText.h"

#include <algorithm>

namespace {
bool Removed(QChar c) {
    const char16_t u = c.unicode();
    if (u == u'\t' || u == u'\n' || u == u'\r')
        return false;
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}
} // namespace

bool HasControlCharacters(QStringView text) {
    return std::any_of(text.begin(), text.end(), Removed);
}

QString WithoutControlCharacters(QStringView text) {
    // Text with nothing to remove is returned as a copy, without the character-by-character
    // rebuild.
    if (!HasControlCharacters(text))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!Removed(c))
            out += c;
    return out;
}
