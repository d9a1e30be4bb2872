#pragma once

#include <QString>
#include <QStringView>

// The one rule for control characters in text that a user types, pastes or
// loads from a file (names, cell texts, holiday names): tab, line feed and
// carriage return stay, every other control character (U+0000 to U+001F,
// U+007F to U+009F) is removed. A NUL in particular would end an SQL
// statement in the middle of its text, so what a form accepts could not be
// stored. Forms apply the rule before they check a text, so that what they
// accept is what is stored; the store applies it again to every text it
// writes.
[[nodiscard]] QString WithoutControlCharacters(QStringView text);

// Whether the rule above would remove anything from `text`.
[[nodiscard]] bool HasControlCharacters(QStringView text);
