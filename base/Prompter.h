#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The one way core code talks to the user in the middle of a flow. The widget
// implementation shows message boxes and the program's dialogs; tests use a
// scripted fake that records every call and returns queued answers.
enum class PromptIcon { None, Error, Warning, Information, Question };
enum class PromptButtons { Ok, YesNo, YesNoCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel };
enum class PromptSound { Error, Warning };

class Prompter {
  public:
    virtual ~Prompter() = default;

    // A message with an OK button; returns when the user has dismissed it.
    virtual void message(const QString& text, PromptIcon icon) = 0;

    // A question; the default button is the one Enter picks.
    [[nodiscard]] virtual PromptAnswer question(const QString& text, PromptButtons buttons,
                                                PromptAnswer defaultButton, PromptIcon icon) = 0;

    // The password dialog: the typed text, or nothing when cancelled.
    [[nodiscard]] virtual std::optional<QString> password(const QString& title, const QString& message,
                                                          bool allowEmpty) = 0;

    // The confirmation dialog whose OK is enabled only once `word` is typed.
    [[nodiscard]] virtual bool confirmWord(const QString& title, const QString& message, const QString& word,
                                           const QString& okText) = 0;

    // File and folder choosers: the chosen path, or nothing when cancelled.
    // `filters` holds entries such as "Holiday Lists (*.holi)".
    [[nodiscard]] virtual std::optional<QString> openFileName(const QString& title, const QString& folder,
                                                              const QStringList& filters) = 0;
    // `defaultSuffix` ("holi") is added to a typed name without one before the
    // chooser closes, so that its question about replacing a file sees the
    // name that will be written.
    [[nodiscard]] virtual std::optional<QString> saveFileName(const QString& title,
                                                              const QString& suggestedPath,
                                                              const QStringList& filters,
                                                              const QString& defaultSuffix) = 0;
    [[nodiscard]] virtual std::optional<QString> folderName(const QString& title, const QString& folder) = 0;

    // The system sound that replaces a message for a command that cannot run.
    virtual void sound(PromptSound kind) = 0;

    // Long operations show the wait cursor while they run.
    virtual void beginWait() {}
    virtual void endWait() {}
};

// Shows the wait cursor for the lifetime of the object.
class WaitCursor {
  public:
    explicit WaitCursor(Prompter& prompter) : m_prompter(prompter) { m_prompter.beginWait(); }
    ~WaitCursor() { m_prompter.endWait(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    Prompter& m_prompter;
};
