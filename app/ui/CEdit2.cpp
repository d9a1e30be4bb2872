#include "app/ui/CEdit2.h"

#include <QKeyEvent>

namespace {
// The keys themselves: Enter, Escape and Ctrl+Break.
bool isKeptKeyCode(const QKeyEvent* e) {
    const int k = e->key();
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) && plain)
        return true;
    return (k == Qt::Key_Pause || k == Qt::Key_Cancel) && (e->modifiers() & Qt::ControlModifier);
}

// ... and the characters 13, 27 and 3 they type, however they were typed.
bool isKeptKey(const QKeyEvent* e) {
    if (isKeptKeyCode(e))
        return true;
    const QString t = e->text();
    return t.size() == 1 && (t[0].unicode() == 13 || t[0].unicode() == 27 || t[0].unicode() == 3);
}
} // namespace

CEdit2::CEdit2(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setAutoFillBackground(true);
}

void CEdit2::setHighlight(bool on) {
    if (m_highlight == on)
        return;
    m_highlight = on;
    updateLook();
}

void CEdit2::updateLook() {
    QPalette pal = palette();
    const bool pink = m_highlight && !isReadOnly();
    pal.setColor(QPalette::Base, pink ? QColor(255, 192, 192) : QPalette().color(QPalette::Base));
    setPalette(pal);
    update();
}

void CEdit2::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        updateLook();
}

bool CEdit2::event(QEvent* event) {
    // Swallow the kept keys before the dialog sees them as default-button or
    // reject shortcuts. The window's own shortcuts (Ctrl+M types a 13 too)
    // still run.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isKeptKeyCode(key)) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void CEdit2::keyPressEvent(QKeyEvent* event) {
    if (isKeptKey(event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
