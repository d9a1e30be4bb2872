#pragma once

#include "store/DateTime.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

class Clock;
class Database;
class Prompter;

// One row of the employee table t1.
struct EmployeeRecord {
    static constexpr int kMaxNameLength = 256;

    int id = -1;
    QString lastName;
    QString firstName;
    QString passwordHash; // 40 hexadecimal digits; empty when it could not be read
    DateTime removalDate; // invalid when no removal is scheduled
};

// What the job removal keeps of each employee it asks a password of.
struct _EMPLOYEE_ID_AND_PASSWORD {
    int id = -1;
    QString passwordHash;
    QString name;
};

// "First Last", or whichever of the two is set.
QString DisplayName(const QString& firstName, const QString& lastName);
inline QString DisplayName(const EmployeeRecord& e) {
    return DisplayName(e.firstName, e.lastName);
}

// The stored form of a password: the SHA-1 digest as 40 upper-case hexadecimal digits.
QString PasswordHash(const QString& password);
// The hash of no password.
QString EmptyPasswordHash();
// Hashes are compared ignoring case.
[[nodiscard]] bool SameHash(const QString& a, const QString& b);
// An employee has a password when the stored hash is not the empty password's.
[[nodiscard]] bool HasPassword(const QString& storedHash);
[[nodiscard]] inline bool HasPassword(const EmployeeRecord& e) {
    return HasPassword(e.passwordHash);
}

// Reads the employee row the open statement stands on, each column by its
// name. The ID and both names must be among the selected columns.
[[nodiscard]] bool ReadEmployeeRow(const Database& db, EmployeeRecord& employee, QString* error);

// Reads the employee `employeeId`; true only when the row was found.
[[nodiscard]] bool LoadEmployee(Database& db, int employeeId, EmployeeRecord& employee, QString* error);

// The password dialog's rule: OK closes with a non-empty text, or with an
// empty one when the caller allows it.
[[nodiscard]] bool PasswordPromptAccepts(const QString& typed, bool allowEmpty);

// Delayed removal.
enum RemovalStateValue : int { RemovalNone = 0, RemovalScheduled = 1, RemovalDue = 2 };
// Due once the scheduled day has begun.
[[nodiscard]] int RemovalState(const EmployeeRecord& employee, const QDateTime& now, QDate* date = nullptr);
// Schedules the removal for today + 30 days at 00:00, or cancels it.
[[nodiscard]] bool SetRemovalDate(Database& db, int employeeId, bool schedule, const Clock& clock,
                                  QString* error);

// Fields of the employee dialogs, with the field to focus after a refusal.
enum class EmployeeField { None, FirstName, LastName, OldPassword, NewPassword };

struct AddEmployeeForm {
    QString lastName, firstName, password;
};
struct EditEmployeeForm {
    QString lastName, firstName, oldPassword, newPassword;
};
struct EmployeeFormResult {
    bool accepted = false;
    EmployeeField focus = EmployeeField::None;
    int employeeId = -1; // the new employee's ID after an add
};

// The OK of the Add Employee dialog: checks, then inserts. Every refusal and
// failure has been told to the user.
[[nodiscard]] EmployeeFormResult AddEmployee(Database& db, Prompter& prompter, const AddEmployeeForm& form);

// What the Edit Employee dialog shows when it opens; false (and the user told)
// when the employee cannot be read.
struct EditEmployeeView {
    QString lastName, firstName;
    bool oldPasswordEnabled = false;
};
[[nodiscard]] bool OpenEditEmployee(Database& db, Prompter& prompter, int employeeId, EditEmployeeView& view);
// The OK of the Edit Employee dialog.
[[nodiscard]] EmployeeFormResult EditEmployee(Database& db, Prompter& prompter, int employeeId,
                                              const EditEmployeeForm& form);

// Logging on to a locked time sheet with the main window's password field.
enum class UnlockResult { NoEmployee, LoadFailed, WrongPassword, Unlocked };
[[nodiscard]] UnlockResult UnlockSheet(Database& db, Prompter& prompter, int employeeId,
                                       const QString& typedPassword, const Clock& clock);

// The "Schedule Employee Record Removal" dialog as core sees it.
struct ForceRemoveView {
    bool loaded = false;
    bool startRemoval = false; // due: the dialog closes straight into the removal
    int state = RemovalNone;
    QString title;
    QString name;
    QString dateLine;
    QString scheduleButton;
    QString note;
    bool cancelEnabled = false;
};
// Loads the employee and builds the view; a load failure beeps and gives a view
// that is not loaded (the dialog closes as cancelled).
ForceRemoveView OpenForceRemove(Database& db, Prompter& prompter, int employeeId, const QDateTime& now,
                                const QLocale& locale);
// The dialog's two buttons: schedule (or reschedule) and cancel. A failure is
// told to the user; the view is then rebuilt either way.
ForceRemoveView ForceRemoveSetDate(Database& db, Prompter& prompter, int employeeId, bool schedule,
                                   const Clock& clock, const QLocale& locale);

struct EmployeeRemovalHooks {
    // Clears the employee selection and the grid and reloads the employee
    // list; false when the list could not be reloaded.
    std::function<bool()> reloadEmployees;
    // Refreshes the main window.
    std::function<void()> refresh;
};

enum class RemoveEmployeeResult { Refused, Stopped, Scheduled, Failed, Removed };

// The Remove Employee command on `employeeId` (-1 for none or the placeholder).
[[nodiscard]] RemoveEmployeeResult RemoveEmployee(Database& db, Prompter& prompter, int employeeId,
                                                  const Clock& clock, const QLocale& locale,
                                                  const EmployeeRemovalHooks& hooks);

// The failure message of a delayed-removal change.
QString DelayedRemovalFailedText(const QString& name, const QString& error);
