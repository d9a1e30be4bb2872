#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The confirmation dialog: a message, an instruction to type a word, and an OK
// button that stays disabled until the typed text is that word.
class CConfirmation : public QDialog {
    Q_OBJECT
  public:
    // An empty title or OK text keeps the default ("Confirmation Required", "OK").
    CConfirmation(const QString& title, const QString& message, const QString& word,
                  const QString& okText = QString(), QWidget* parent = nullptr);

    // The instruction with "%%" standing for the word; empty restores the default.
    void setInstruction(const QString& instruction);

    QLineEdit* wordEdit() const { return m_edit; }
    QPushButton* okButton() const { return m_ok; }
    QString instructionText() const;

  private:
    void updateOk();

    QString m_word;
    QLabel* m_instruction;
    QLineEdit* m_edit;
    QPushButton* m_ok;
};
