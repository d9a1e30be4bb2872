#pragma once

#include "base/Prompter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

// A Prompter for tests: records every call in order and answers from queues
// filled in advance. A call with an empty queue fails the running test and
// answers as if the user had cancelled.
class FakePrompter : public Prompter {
  public:
    enum class Kind { Message, Question, Password, ConfirmWord, OpenFile, SaveFile, Folder, Sound };
    struct Call {
        Kind kind;
        QString text;  // message, question or password/confirmation message
        QString title; // password, confirmation and file dialogs
        PromptIcon icon = PromptIcon::None;
        PromptButtons buttons = PromptButtons::Ok;
        PromptAnswer defaultButton = PromptAnswer::Ok;
        bool allowEmpty = false;
        QString word;   // confirmation word
        QString okText; // confirmation OK text
        QStringList filters;
        QString defaultSuffix; // save dialogs
        PromptSound sound = PromptSound::Error;
    };

    std::deque<PromptAnswer> answers;
    std::deque<std::optional<QString>> passwords;
    std::deque<bool> confirmations;
    std::deque<std::optional<QString>> files; // open, save and folder choosers share this queue
    std::vector<Call> calls;
    int waitDepth = 0;
    int maxWaitDepth = 0;

    void message(const QString& text, PromptIcon icon) override;
    PromptAnswer question(const QString& text, PromptButtons buttons, PromptAnswer defaultButton,
                          PromptIcon icon) override;
    std::optional<QString> password(const QString& title, const QString& message, bool allowEmpty) override;
    bool confirmWord(const QString& title, const QString& message, const QString& word,
                     const QString& okText) override;
    std::optional<QString> openFileName(const QString& title, const QString& folder,
                                        const QStringList& filters) override;
    std::optional<QString> saveFileName(const QString& title, const QString& suggestedPath,
                                        const QStringList& filters, const QString& defaultSuffix) override;
    std::optional<QString> folderName(const QString& title, const QString& folder) override;
    void sound(PromptSound kind) override;
    void beginWait() override;
    void endWait() override;

    // The texts of the calls of one kind, in order.
    QStringList texts(Kind kind) const;
    QStringList messages() const { return texts(Kind::Message); }
    QStringList questions() const { return texts(Kind::Question); }
    int count(Kind kind) const;
    // True when every queued answer was used.
    bool drained() const {
        return answers.empty() && passwords.empty() && confirmations.empty() && files.empty();
    }
};
