#pragma once

#include <QString>

// The rules of the confirmation dialog (CConfirmation), whose OK button is
// enabled only once the user has typed the confirmation word.

// The word as it is compared: only its letters, digits and "_" count.
QString ConfirmationReduce(const QString& text);
// True when the typed text, reduced, is the word, reduced, ignoring case.
[[nodiscard]] bool ConfirmationMatches(const QString& word, const QString& typed);
// The instruction line: `instruction` (the default one when empty) with "%%"
// replaced by the word in upper case.
QString ConfirmationInstruction(const QString& word, const QString& instruction = QString());
