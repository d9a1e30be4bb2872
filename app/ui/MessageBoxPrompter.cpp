#include "app/ui/MessageBoxPrompter.h"

#include "app/AppInfo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
QMessageBox::Icon toIcon(PromptIcon icon) {
    switch (icon) {
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Question:
        return QMessageBox::Question;
    case PromptIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton toButton(PromptAnswer a) {
    switch (a) {
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Only letters, digits and "_" of the typed text count, in any case.
QString wordOnly(const QString& text) {
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber() || c == u'_')
            out += c;
    return out;
}
} // namespace

QWidget* MessageBoxPrompter::parent() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (m_parent)
        return m_parent;
    return QApplication::activeWindow();
}

void MessageBoxPrompter::message(const QString& text, PromptIcon icon) {
    QMessageBox box(toIcon(icon), QString::fromLatin1(AppInfo::kProductName), text, QMessageBox::Ok, parent());
    box.exec();
}

PromptAnswer MessageBoxPrompter::question(const QString& text, PromptButtons buttons, PromptAnswer defaultButton,
                                          PromptIcon icon) {
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == PromptButtons::YesNo)
        set = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == PromptButtons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(toIcon(icon), QString::fromLatin1(AppInfo::kProductName), text, set, parent());
    box.setDefaultButton(toButton(defaultButton));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Ok:
        return PromptAnswer::Ok;
    default:
        // Escape or the close button: No when there is no Cancel button.
        return buttons == PromptButtons::YesNo ? PromptAnswer::No : PromptAnswer::Cancel;
    }
}

std::optional<QString> MessageBoxPrompter::password(const QString& title, const QString& message,
                                                    bool allowEmpty) {
    QDialog dlg(parent());
    dlg.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(message, &dlg);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dlg);
    edit->setEchoMode(QLineEdit::Password);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(box);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    ok->setEnabled(allowEmpty);
    QObject::connect(edit, &QLineEdit::textChanged, ok,
                     [ok, allowEmpty](const QString& t) { ok->setEnabled(allowEmpty || !t.isEmpty()); });
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

bool MessageBoxPrompter::confirmWord(const QString& title, const QString& message, const QString& word,
                                     const QString& okText) {
    QDialog dlg(parent());
    dlg.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dlg);
    auto* label = new QLabel(message, &dlg);
    label->setWordWrap(true);
    auto* edit = new QLineEdit(&dlg);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(box);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    ok->setText(okText);
    ok->setEnabled(false);
    QObject::connect(edit, &QLineEdit::textChanged, ok, [ok, word](const QString& t) {
        ok->setEnabled(wordOnly(t).compare(word, Qt::CaseInsensitive) == 0);
    });
    QObject::connect(box, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    return dlg.exec() == QDialog::Accepted;
}

std::optional<QString> MessageBoxPrompter::openFileName(const QString& title, const QString& folder,
                                                        const QStringList& filters) {
    const QString path = QFileDialog::getOpenFileName(parent(), title, folder, filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> MessageBoxPrompter::saveFileName(const QString& title, const QString& suggestedPath,
                                                        const QStringList& filters) {
    const QString path =
        QFileDialog::getSaveFileName(parent(), title, suggestedPath, filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> MessageBoxPrompter::folderName(const QString& title, const QString& folder) {
    const QString path = QFileDialog::getExistingDirectory(parent(), title, folder);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void MessageBoxPrompter::sound(PromptSound) { QApplication::beep(); }

void MessageBoxPrompter::beginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void MessageBoxPrompter::endWait() { QApplication::restoreOverrideCursor(); }
