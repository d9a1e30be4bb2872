/*
 * Shows the prompter's requests with Qt dialogs: message boxes titled with the product name, the
 * program's password and word-confirmation dialogs, file and folder choosers, a beep and the wait
 * cursor. Every dialog runs modally under the widget that parent() picks, which prefers the active
 * modal widget so a prompt raised from inside a dialog stacks on top of it. A cancelled chooser or
 * dialog comes back as an empty optional or as false.
 */
#include "app/ui/MessageBoxPrompter.h"

#include "base/AppInfo.h"
#include "base/ui/WindowTitle.h"
#include "store/ui/CConfirmation.h"
#include "store/ui/CPassword.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {
// PromptIcon::None and any unlisted value map to no icon.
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

// Ok and any unlisted value map to the Ok button.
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

// Messages carry names that users typed (a job called "<b>x</b>"): they are
// always shown as they are, never read as markup. However short the message,
// the box is wide enough for the program's name in its title bar.
void prepareBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    FitWidthToTitle(&box);
}
} // namespace

// The active modal widget comes first, then the parent that was set, then whatever window is
// active. If none exists the box has no parent.
QWidget* MessageBoxPrompter::parent() const {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (m_parent)
        return m_parent;
    return QApplication::activeWindow();
}

void MessageBoxPrompter::message(const QString& text, PromptIcon icon) {
    QMessageBox box(toIcon(icon), QString::fromLatin1(AppInfo::kProductName), text, QMessageBox::Ok,
                    parent());
    prepareBox(box);
    box.exec();
}

PromptAnswer MessageBoxPrompter::question(const QString& text, PromptButtons buttons,
                                          PromptAnswer defaultButton, PromptIcon icon) {
    // Any other button set shows Ok alone.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    if (buttons == PromptButtons::YesNo)
        set = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == PromptButtons::YesNoCancel)
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    QMessageBox box(toIcon(icon), QString::fromLatin1(AppInfo::kProductName), text, set, parent());
    prepareBox(box);
    box.setDefaultButton(toButton(defaultButton));
    // exec() returns the standard button that was pressed.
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

// A rejected dialog gives no value; otherwise the dialog's password is returned as typed.
std::optional<QString> MessageBoxPrompter::password(const QString& title, const QString& message,
                                                    bool allowEmpty) {
    CPassword dialog(title, message, allowEmpty, parent());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.password();
}

bool MessageBoxPrompter::confirmWord(const QString& title, const QString& message, const QString& word,
                                     const QString& okText) {
    CConfirmation dialog(title, message, word, okText, parent());
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> MessageBoxPrompter::openFileName(const QString& title, const QString& folder,
                                                        const QStringList& filters) {
    const QString path =
        QFileDialog::getOpenFileName(parent(), title, folder, filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> MessageBoxPrompter::saveFileName(const QString& title, const QString& suggestedPath,
                                                        const QStringList& filters,
                                                        const QString& defaultSuffix) {
    QFileDialog dialog(parent(), title, suggestedPath);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // The dialog adds the suffix to a typed name before it checks for an
    // existing file, so "name" asks before replacing "name.holi". Qt's own
    // dialog does so on every platform; a native one may check first.
    dialog.setDefaultSuffix(defaultSuffix);
    // The native dialog is used only when there is no suffix to add.
    dialog.setOption(QFileDialog::DontUseNativeDialog, !defaultSuffix.isEmpty());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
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

// Every sound kind gives the same system beep.
void MessageBoxPrompter::sound(PromptSound) {
    QApplication::beep();
}

// Qt stacks override cursors, so each beginWait() needs exactly one endWait() before the normal
// cursor returns.
void MessageBoxPrompter::beginWait() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MessageBoxPrompter::endWait() {
    QApplication::restoreOverrideCursor();
}
