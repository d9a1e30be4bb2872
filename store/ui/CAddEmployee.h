#pragma once

#include <QDialog>

struct AppContext;
class Database;
class QLineEdit;

// "Add New Employee": first and last name and an optional password.
class CAddEmployee : public QDialog {
    Q_OBJECT
  public:
    CAddEmployee(const AppContext& ctx, Database& db, QWidget* parent = nullptr);

    // The new employee's ID after OK; -1 before.
    int employeeId() const { return m_employeeId; }

    QLineEdit* firstNameEdit() const { return m_first; }
    QLineEdit* lastNameEdit() const { return m_last; }
    QLineEdit* passwordEdit() const { return m_password; }

    void accept() override;

  private:
    const AppContext& m_ctx;
    Database& m_db;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_password;
    int m_employeeId = -1;
};
