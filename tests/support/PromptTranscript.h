/*
 * Turns a FakePrompter's recorded calls into one line each, in call order, so that a test can
 * compare a whole conversation with one expected list. Messages and questions show their icon's
 * name, passwords their title, and confirmations their title, word and OK text. File dialogs fall
 * under "other" with their text, which holds the folder or suggested path. Icons without a case
 * print as "none", and any sound other than Error prints as "sound(warning)".
 */
#pragma once

#include "support/FakePrompter.h"

#include <QStringList>

// The user's side of a flow as one readable list, so that a test can compare
// a whole conversation at once: "message(error): ...", "question: ...",
// "password[Password Required]: ...", "confirm[title]/word/OK: ...", "sound(error)".
inline QStringList Transcript(const FakePrompter& p) {
    auto icon = [](PromptIcon i) {
        switch (i) {
        case PromptIcon::Error:
            return QStringLiteral("error");
        case PromptIcon::Warning:
            return QStringLiteral("warning");
        case PromptIcon::Information:
            return QStringLiteral("information");
        case PromptIcon::Question:
            return QStringLiteral("question");
        default:
            return QStringLiteral("none");
        }
    };
    QStringList out;
    for (const FakePrompter::Call& c : p.calls) {
        switch (c.kind) {
        case FakePrompter::Kind::Message:
            out << QStringLiteral("message(%1): %2").arg(icon(c.icon), c.text);
            break;
        case FakePrompter::Kind::Question:
            out << QStringLiteral("question(%1): %2").arg(icon(c.icon), c.text);
            break;
        case FakePrompter::Kind::Password:
            out << QStringLiteral("password[%1]: %2").arg(c.title, c.text);
            break;
        case FakePrompter::Kind::ConfirmWord:
            // For example, title "Delete", word "DELETE", OK text "Remove" and text "Sure?" give
            // "confirm[Delete]/DELETE/Remove: Sure?".
            out << QStringLiteral("confirm[%1]/%2/%3: %4").arg(c.title, c.word, c.okText, c.text);
            break;
        case FakePrompter::Kind::Sound:
            out << (c.sound == PromptSound::Error ? QStringLiteral("sound(error)")
                                                  : QStringLiteral("sound(warning)"));
            break;
        default:
            out << QStringLiteral("other: %1").arg(c.text);
            break;
        }
    }
    return out;
}
