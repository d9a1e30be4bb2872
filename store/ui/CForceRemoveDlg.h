#pragma once

#include "store/Employees.h"

#include <QDialog>

struct AppContext;
class Database;
class QLabel;
class QPushButton;

// "Schedule Employee Record Removal": schedules, reschedules or cancels the
// delayed removal of a password-protected employee.
class CForceRemoveDlg : public QDialog {
    Q_OBJECT
  public:
    // The result of exec() when the removal is due: the caller goes straight
    // on to remove the employee.
    static constexpr int StartRemoval = 2;

    CForceRemoveDlg(const AppContext& ctx, Database& db, int employeeId, QWidget* parent = nullptr);

    // Rejected when the employee could not be read (after the error beep),
    // StartRemoval when the removal is due, otherwise the dialog's own result.
    int exec() override;

    const ForceRemoveView& view() const { return m_view; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* noteLabel() const { return m_note; }
    QPushButton* scheduleButton() const { return m_schedule; }
    QPushButton* cancelRemovalButton() const { return m_cancelRemoval; }

  private:
    void setDate(bool schedule);
    void showView();

    const AppContext& m_ctx;
    Database& m_db;
    int m_employeeId;
    ForceRemoveView m_view;
    QLabel* m_name;
    QLabel* m_date;
    QLabel* m_note;
    QPushButton* m_schedule;
    QPushButton* m_cancelRemoval;
};
