/*
 * Creates the line edits the employee dialogs share and moves the focus onto one of them. A
 * password edit is a name edit with hidden echo, so both have the same length limit and width.
 */
#include "store/ui/EmployeeFields.h"

QLineEdit* MakeEmployeeNameEdit(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(EmployeeRecord::kMaxNameLength);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 32);
    return edit;
}

QLineEdit* MakeEmployeePasswordEdit(QWidget* parent) {
    auto* edit = MakeEmployeeNameEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

void FocusField(QLineEdit* edit) {
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
}
