/*
 * Loads one employee through OpenEditEmployee while the dialog is built. It fills the name fields
 * and enables the old-password field only when the loaded view says so. exec() refuses to show the
 * dialog when that load failed. accept() sends all four fields to EditEmployee and closes only
 * when the edit is accepted; otherwise it focuses the field the core names.
 */
#include "store/ui/CEditEmployee.h"

#include "base/AppContext.h"
#include "base/StringTable.h"
#include "base/ui/WindowTitle.h"
#include "store/ui/EmployeeFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

CEditEmployee::CEditEmployee(const AppContext& ctx, Database& db, int employeeId, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_db(db), m_employeeId(employeeId) {
    setWindowTitle(S(Str::EmpEditTitle));
    m_first = MakeEmployeeNameEdit(this);
    m_last = MakeEmployeeNameEdit(this);
    m_oldPassword = MakeEmployeePasswordEdit(this);
    m_newPassword = MakeEmployeePasswordEdit(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEditEmployee::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(S(Str::EmpFirstNameLabel), m_first);
    form->addRow(S(Str::EmpLastNameLabel), m_last);
    form->addRow(S(Str::EmpOldPasswordLabel), m_oldPassword);
    form->addRow(S(Str::EmpNewPasswordLabel), m_newPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitWidthToTitle(this);

    // The form is complete before loading. The view is copied into the fields whatever
    // OpenEditEmployee returns, and only m_loaded records whether the load succeeded.
    EditEmployeeView view;
    m_loaded = OpenEditEmployee(m_db, *m_ctx.prompter, m_employeeId, view);
    m_first->setText(view.firstName);
    m_last->setText(view.lastName);
    m_oldPassword->setEnabled(view.oldPasswordEnabled);
    m_first->setFocus();
}

int CEditEmployee::exec() {
    if (!m_loaded) {
        // Setting the result keeps result() consistent with the return value, even though no event
        // loop ever runs.
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void CEditEmployee::accept() {
    const EmployeeFormResult r =
        EditEmployee(m_db, *m_ctx.prompter, m_employeeId,
                     {m_last->text(), m_first->text(), m_oldPassword->text(), m_newPassword->text()});
    if (!r.accepted) {
        QLineEdit* field = nullptr;
        // Every field the core can name maps to its own edit. None keeps the field null, and
        // FocusField then does nothing.
        switch (r.focus) {
        case EmployeeField::FirstName:
            field = m_first;
            break;
        case EmployeeField::LastName:
            field = m_last;
            break;
        case EmployeeField::OldPassword:
            field = m_oldPassword;
            break;
        case EmployeeField::NewPassword:
            field = m_newPassword;
            break;
        case EmployeeField::None:
            break;
        }
        FocusField(field);
        return;
    }
    // There is no ID to keep here, because the employee was fixed at construction.
    QDialog::accept();
}
