/*
 * Shows a warning icon beside a message, an instruction line and a line edit. OK stays enabled
 * only while ConfirmationMatches accepts the typed text against the stored word. Every text change
 * rechecks this through updateOk. The instruction is always rebuilt by ConfirmationInstruction
 * from that same word and the caller's template.
 */
#include "store/ui/CConfirmation.h"

#include "base/StringTable.h"
#include "base/ui/WindowTitle.h"
#include "store/Confirmation.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

CConfirmation::CConfirmation(const QString& title, const QString& message, const QString& word,
                             const QString& okText, QWidget* parent)
    : QDialog(parent), m_word(word) {
    setWindowTitle(title.isEmpty() ? S(Str::ConfirmationTitle) : title);

    auto* icon = new QLabel(this);
    // The icon is drawn at the style's own message-box icon size, so it matches the size in
    // standard message boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // Names in the message come from the user: never read them as markup.
    auto* text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // A minimum of about 52 average characters, so a long message wraps into a wide block instead
    // of a tall narrow column.
    text->setMinimumWidth(fontMetrics().averageCharWidth() * 52);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_instruction = new QLabel(this);
    m_instruction->setTextFormat(Qt::PlainText);
    m_edit = new QLineEdit(this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(okText.isEmpty() ? S(Str::ConfirmationOk) : okText);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, this, &CConfirmation::updateOk);

    auto* layout = new QGridLayout(this);
    // The icon spans rows 0 and 1 in column 0. Row 1 is the half-line gap, the instruction and the
    // edit sit in rows 2 and 3, and the buttons span both columns in row 4.
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(text, 0, 1);
    layout->setRowMinimumHeight(1, fontMetrics().height() / 2);
    layout->addWidget(m_instruction, 2, 1);
    layout->addWidget(m_edit, 3, 1);
    layout->addWidget(buttons, 4, 0, 1, 2);
    // Only the text column stretches, so extra width never goes to the icon.
    layout->setColumnStretch(1, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitWidthToTitle(this);

    // Both calls run once here because textChanged has not fired yet: they set the default
    // instruction and OK's state for the empty field.
    setInstruction(QString());
    updateOk();
    m_edit->setFocus();
}

void CConfirmation::setInstruction(const QString& instruction) {
    // m_word is fixed at construction, so every instruction set later refers to the same word that
    // updateOk checks.
    m_instruction->setText(ConfirmationInstruction(m_word, instruction));
}

QString CConfirmation::instructionText() const {
    return m_instruction->text();
}

void CConfirmation::updateOk() {
    // OK stays the default button: while it is disabled, Enter does nothing.
    m_ok->setEnabled(ConfirmationMatches(m_word, m_edit->text()));
}
