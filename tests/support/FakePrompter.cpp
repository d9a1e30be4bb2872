/*
 * Implements the scripted prompter. Each dialog method first appends a Call with its arguments to
 * `calls`. Methods that answer then pop the front of the matching queue. An empty queue records a
 * failure with ADD_FAILURE, which lets the test go on, and returns the cancel-like answer: Cancel,
 * nullopt or false. The three file choosers share one queue through nextFile, so a test must queue
 * their answers in the order the flow asks. The wait calls only track nesting depth, and texts and
 * count filter the recorded calls by kind.
 */
#include "support/FakePrompter.h"

#include <gtest/gtest.h>

void FakePrompter::message(const QString& text, PromptIcon icon) {
    Call c{Kind::Message, text};
    c.icon = icon;
    calls.push_back(c);
}

PromptAnswer FakePrompter::question(const QString& text, PromptButtons buttons, PromptAnswer defaultButton,
                                    PromptIcon icon) {
    Call c{Kind::Question, text};
    c.icon = icon;
    c.buttons = buttons;
    c.defaultButton = defaultButton;
    calls.push_back(c);
    // The call is recorded before the queue is checked, so an unexpected question still shows up
    // in `calls` and in a transcript.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return PromptAnswer::Cancel;
    }
    const PromptAnswer a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> FakePrompter::password(const QString& title, const QString& message, bool allowEmpty) {
    // The aggregate order is kind, text, title, so the message lands in `text` and the dialog
    // title in `title`.
    Call c{Kind::Password, message, title};
    c.allowEmpty = allowEmpty;
    calls.push_back(c);
    if (passwords.empty()) {
        ADD_FAILURE() << "unexpected password prompt: " << message.toStdString();
        return std::nullopt;
    }
    auto p = passwords.front();
    passwords.pop_front();
    return p;
}

bool FakePrompter::confirmWord(const QString& title, const QString& message, const QString& word,
                               const QString& okText) {
    Call c{Kind::ConfirmWord, message, title};
    c.word = word;
    c.okText = okText;
    calls.push_back(c);
    if (confirmations.empty()) {
        ADD_FAILURE() << "unexpected confirmation: " << message.toStdString();
        return false;
    }
    const bool ok = confirmations.front();
    confirmations.pop_front();
    return ok;
}

namespace {
// Shared by the open, save and folder choosers. For example, if a test queues a path and then
// nullopt, an open dialog gets the path and a later save dialog is answered as cancelled.
std::optional<QString> nextFile(std::deque<std::optional<QString>>& files, const QString& title) {
    if (files.empty()) {
        ADD_FAILURE() << "unexpected file chooser: " << title.toStdString();
        return std::nullopt;
    }
    auto f = files.front();
    files.pop_front();
    return f;
}
} // namespace

std::optional<QString> FakePrompter::openFileName(const QString& title, const QString& folder,
                                                  const QStringList& filters) {
    // For file dialogs `text` holds the starting folder, or the suggested path when saving, and
    // `title` the dialog title.
    Call c{Kind::OpenFile, folder, title};
    c.filters = filters;
    calls.push_back(c);
    return nextFile(files, title);
}

std::optional<QString> FakePrompter::saveFileName(const QString& title, const QString& suggestedPath,
                                                  const QStringList& filters, const QString& defaultSuffix) {
    Call c{Kind::SaveFile, suggestedPath, title};
    c.filters = filters;
    c.defaultSuffix = defaultSuffix;
    calls.push_back(c);
    return nextFile(files, title);
}

std::optional<QString> FakePrompter::folderName(const QString& title, const QString& folder) {
    calls.push_back(Call{Kind::Folder, folder, title});
    return nextFile(files, title);
}

void FakePrompter::sound(PromptSound kind) {
    Call c{Kind::Sound};
    c.sound = kind;
    calls.push_back(c);
}

void FakePrompter::beginWait() {
    // maxWaitDepth keeps the deepest nesting reached: begin, begin, end leaves waitDepth 1 and
    // maxWaitDepth 2.
    ++waitDepth;
    if (waitDepth > maxWaitDepth)
        maxWaitDepth = waitDepth;
}

void FakePrompter::endWait() {
    // Only decrements, so a test can check that waitDepth is back at 0 to see that each beginWait
    // was matched.
    --waitDepth;
}

QStringList FakePrompter::texts(Kind kind) const {
    QStringList out;
    for (const Call& c : calls)
        if (c.kind == kind)
            out << c.text;
    return out;
}

int FakePrompter::count(Kind kind) const {
    int n = 0;
    for (const Call& c : calls)
        if (c.kind == kind)
            ++n;
    return n;
}
