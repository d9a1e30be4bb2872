/*
 * Asks for one password. On an OK that PasswordPromptAccepts allows, it keeps both the typed text
 * and its PasswordHash, clears the field and closes. A refused entry leaves the dialog open with
 * the focus back in the field.
 */
#include "store/ui/CPassword.h"

#include "base/ui/WindowTitle.h"
#include "store/Employees.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPassword::CPassword(const QString& title, const QString& message, bool allowEmpty, QWidget* parent)
    : QDialog(parent), m_allowEmpty(allowEmpty) {
    setWindowTitle(title);
    auto* text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(fontMetrics().averageCharWidth() * 44);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPassword::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitWidthToTitle(this);
    m_edit->setFocus();
}

void CPassword::accept() {
    const QString typed = m_edit->text();
    // A refusal leaves the hash and password from any earlier accepted entry unchanged.
    if (!PasswordPromptAccepts(typed, m_allowEmpty)) {
        m_edit->setFocus();
        return;
    }
    m_password = typed;
    // The hash is taken once, from the same text that password() returns, so the two always belong
    // together.
    m_hash = PasswordHash(typed);
    // The typed password does not stay in the widget once it is taken.
    m_edit->clear();
    QDialog::accept();
}
