/*
 * Decides whether typed text matches a confirmation word by stripping both texts down to letters,
 * digits and underscores and comparing them without regard to case, and builds the instruction
 * line that shows the word in capitals.
 */
#include "store/Confirmation.h"

#include "base/StringTable.h"

QString ConfirmationReduce(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.isLetterOrNumber() || c == u'_')
            out += c;
    return out;
}

bool ConfirmationMatches(const QString& word, const QString& typed) {
    return ConfirmationReduce(typed).compare(ConfirmationReduce(word), Qt::CaseInsensitive) == 0;
}

QString ConfirmationInstruction(const QString& word, const QString& instruction) {
    QString text = instruction.isEmpty() ? S(Str::ConfirmationInstruction) : instruction;
    return text.replace(QStringLiteral("%%"), word.toUpper());
}
