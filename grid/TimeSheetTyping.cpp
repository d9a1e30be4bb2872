/*
 * Decides whether a key typed on the time sheet grid opens the cell's editor, going by the column,
 * the cell's present text and the requireReturn flag.
 */
#include "grid/TimeSheetTyping.h"

namespace {

// These four ranges hold every printable ASCII character that is not a space, a digit or a letter.
bool isAsciiPunctuation(char16_t c) {
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') ||
           (c >= u'{' && c <= u'~');
}

} // namespace

bool TimeSheetCharStartsEdit(QChar ch, int column, const QString& cellText, bool requireReturn) {
    if (requireReturn)
        return false;
    const char16_t c = ch.unicode();
    const bool digit = c >= u'0' && c <= u'9';
    if (column >= 1 && column <= 4)
        return digit;
    if (column == 7 || column == 8) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        return (digit || letter || isAsciiPunctuation(c)) && cellText.trimmed().isEmpty();
    }
    return false;
}
