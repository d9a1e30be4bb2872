#pragma once

#include "base/Prompter.h"

#include <QPointer>
#include <QWidget>

// The Prompter that the running program uses: message boxes, the password and
// confirmation dialogs and the standard file choosers, parented to the
// window that is in front.
class MessageBoxPrompter : public Prompter {
  public:
    void setParentWidget(QWidget* parent) { m_parent = parent; }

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

  private:
    QWidget* parent() const;
    QPointer<QWidget> m_parent;
};
