#pragma once

#include <QDialog>

struct AppContext;
class Database;
class QLineEdit;

// "Edit Employee": the names, the old password (when there is one) and the
// new password.
class CEditEmployee : public QDialog {
    Q_OBJECT
  public:
    // Loads the employee at once; when that fails the user is told and exec()
    // returns Rejected without showing the dialog.
    CEditEmployee(const AppContext& ctx, Database& db, int employeeId, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }

    QLineEdit* firstNameEdit() const { return m_first; }
    QLineEdit* lastNameEdit() const { return m_last; }
    QLineEdit* oldPasswordEdit() const { return m_oldPassword; }
    QLineEdit* newPasswordEdit() const { return m_newPassword; }

    int exec() override;
    void accept() override;

  private:
    const AppContext& m_ctx;
    Database& m_db;
    int m_employeeId;
    bool m_loaded = false;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLineEdit* m_oldPassword;
    QLineEdit* m_newPassword;
};
