#pragma once

#include "store/Employees.h"

#include <QLineEdit>

// Shared by the employee dialogs: a name field with the record's limit, and a
// password field.
QLineEdit* MakeEmployeeNameEdit(QWidget* parent);
QLineEdit* MakeEmployeePasswordEdit(QWidget* parent);
// Puts the focus on a field the core named, selecting its text so that it can
// be typed over.
void FocusField(QLineEdit* edit);
