#pragma once

#include <QDialog>

class QLineEdit;

// The password prompt: a title, a message and one password field. OK closes
// only with a typed password, or with an empty one when the caller allows it.
class CPassword : public QDialog {
    Q_OBJECT
  public:
    CPassword(const QString& title, const QString& message, bool allowEmpty, QWidget* parent = nullptr);

    // After OK: the hash of the typed password, and the typed text for the
    // callers that hash it themselves. The field itself has been cleared.
    QString hash() const { return m_hash; }
    QString password() const { return m_password; }

    QLineEdit* passwordEdit() const { return m_edit; }

    void accept() override;

  private:
    bool m_allowEmpty;
    QLineEdit* m_edit;
    QString m_hash;
    QString m_password;
};
