#pragma once

#include "base/Prompter.h"

#include <QString>
#include <QTextStream>

// The command line's user: messages go to standard error, questions take
// their default answer (a command line never waits for a click), and a
// password comes only from what the command was given.
class CliPrompter final : public Prompter {
  public:
    explicit CliPrompter(QTextStream& err) : m_err(err) {}

    // The password that password prompts receive; none when not given.
    void setPassword(const QString& password) {
        m_password = password;
        m_hasPassword = true;
    }
    // Answers questions with Yes instead of their default (commands that the
    // user asked for explicitly, such as an import).
    void setAnswerYes(bool yes) { m_answerYes = yes; }
    int messageCount() const { return m_messages; }

    void message(const QString& text, PromptIcon icon) override {
        ++m_messages;
        m_err << prefix(icon) << text << Qt::endl;
    }
    PromptAnswer question(const QString& text, PromptButtons buttons, PromptAnswer defaultButton,
                          PromptIcon icon) override {
        const PromptAnswer answer =
            m_answerYes && buttons != PromptButtons::Ok ? PromptAnswer::Yes : defaultButton;
        m_err << prefix(icon) << text << Qt::endl
              << "  (answered "
              << (answer == PromptAnswer::Yes  ? "Yes"
                  : answer == PromptAnswer::No ? "No"
                  : answer == PromptAnswer::Ok ? "OK"
                                               : "Cancel")
              << ")" << Qt::endl;
        return answer;
    }
    std::optional<QString> password(const QString&, const QString&, bool) override {
        if (!m_hasPassword)
            return std::nullopt;
        return m_password;
    }
    bool confirmWord(const QString&, const QString&, const QString&, const QString&) override {
        return false;
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QStringList&,
                                        const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> folderName(const QString&, const QString&) override { return std::nullopt; }
    void sound(PromptSound) override {}

  private:
    static const char* prefix(PromptIcon icon) {
        switch (icon) {
        case PromptIcon::Error:
            return "error: ";
        case PromptIcon::Warning:
            return "warning: ";
        default:
            return "";
        }
    }

    QTextStream& m_err;
    QString m_password;
    bool m_hasPassword = false;
    bool m_answerYes = false;
    int m_messages = 0;
};
