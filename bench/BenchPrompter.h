#pragma once

#include "base/Prompter.h"

// The user a benchmark plays: every question gets one answer, the open-file
// chooser picks one path, and the rest is cancelled. The last message is
// kept so that a benchmark can say why it stopped.
class BenchPrompter final : public Prompter {
  public:
    explicit BenchPrompter(PromptAnswer answer) : m_answer(answer) {}

    QString openPath;                      // the open-file chooser's pick; none when empty
    std::optional<QString> passwordAnswer; // what a password prompt gets
    bool confirmAnswer = false;            // what a confirmation word gets
    QString lastMessage;
    int messages = 0;

    void message(const QString& text, PromptIcon) override {
        lastMessage = text;
        ++messages;
    }
    PromptAnswer question(const QString&, PromptButtons, PromptAnswer, PromptIcon) override {
        return m_answer;
    }
    std::optional<QString> password(const QString&, const QString&, bool) override { return passwordAnswer; }
    bool confirmWord(const QString&, const QString&, const QString&, const QString&) override {
        return confirmAnswer;
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QStringList&) override {
        if (openPath.isEmpty())
            return std::nullopt;
        return openPath;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QStringList&,
                                        const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> folderName(const QString&, const QString&) override { return std::nullopt; }
    void sound(PromptSound) override {}

  private:
    PromptAnswer m_answer;
};
