/*
 * Builds the add-employee form and passes its three fields to AddEmployee when OK is pressed. The
 * dialog closes only when that core call accepts the form, and it keeps the new ID. Otherwise it
 * stays open with the focus on the field the core named.
 */
#include "store/ui/CAddEmployee.h"

#include "base/AppContext.h"
#include "base/StringTable.h"
#include "base/ui/WindowTitle.h"
#include "store/ui/EmployeeFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

CAddEmployee::CAddEmployee(const AppContext& ctx, Database& db, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_db(db) {
    setWindowTitle(S(Str::EmpAddTitle));
    m_first = MakeEmployeeNameEdit(this);
    m_last = MakeEmployeeNameEdit(this);
    m_password = MakeEmployeePasswordEdit(this);
    auto* note = new QLabel(S(Str::EmpPasswordNote), this);
    note->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddEmployee::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(S(Str::EmpFirstNameLabel), m_first);
    form->addRow(S(Str::EmpLastNameLabel), m_last);
    form->addRow(S(Str::EmpPasswordLabel), m_password);
    form->addRow(QString(), note);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitWidthToTitle(this);
    m_first->setFocus();
}

void CAddEmployee::accept() {
    // The form goes to the core in its own order: last name first, then first name, then password.
    const EmployeeFormResult r =
        AddEmployee(m_db, *m_ctx.prompter, {m_last->text(), m_first->text(), m_password->text()});
    if (!r.accepted) {
        // Only the two name fields can receive the focus here. Any other field the core names, the
        // password included, becomes a null pointer, and FocusField then leaves the focus where it
        // is.
        FocusField(r.focus == EmployeeField::LastName    ? m_last
                   : r.focus == EmployeeField::FirstName ? m_first
                                                         : nullptr);
        return;
    }
    // The ID is stored before closing, so employeeId() holds it as soon as exec() returns
    // Accepted.
    m_employeeId = r.employeeId;
    QDialog::accept();
}
