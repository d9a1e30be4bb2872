/*
 * Loads, adds, edits, unlocks and removes employees in the employee table, telling the user of
 * every refusal or failure through `Prompter`. Each public flow first reads the row with
 * LoadEmployee, which selects by ID and hands the row to ReadEmployeeRow. AddEmployee and
 * EditEmployee share CheckEmployeeNames, which cleans both names and rejects blanks or a name
 * another row already has. Passwords are stored as an encrypted SHA1 hex hash and compared
 * ignoring case. The removal date drives delayed removal, which UnlockSheet, the force-remove view
 * and RemoveEmployee read or set through RemovalState and SetRemovalDate.
 */
#include "store/Employees.h"

#include "base/AppInfo.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/StringTable.h"
#include "base/UserText.h"
#include "store/Database.h"
#include "store/SHA1.h"
#include "store/Schema.h"

#include <optional>

namespace {

namespace E = Schema::Employee;

// Wraps the escaped text in single quotes so it can be placed in SQL as a string literal; the
// escaping itself is left to Database::QuoteText.
QString Quoted(const QString& text) {
    return QLatin1Char('\'') + Database::QuoteText(text) + QLatin1Char('\'');
}

QString Joined(const QString& message, const QString& error) {
    return fillPrintf(QStringLiteral("%s\n\n%s"), {message, error});
}

// "%s %s" of the first and last name, as the duplicate message shows it.
QString FirstSpaceLast(const QString& first, const QString& last) {
    return first + u' ' + last;
}

// An invalid date, or a locale that formats it as empty text, shows as "-".
QString ShortDate(const QDate& date, const QLocale& locale) {
    const QString text = date.isValid() ? locale.toString(date, QLocale::ShortFormat) : QString();
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// 1 when another employee (not `exceptId`) has these names ignoring case, 0
// when none, -1 on failure.
int NameTaken(Database& db, const QString& last, const QString& first, int exceptId, QString* error) {
    // `exceptId` of -1, as AddEmployee passes it, adds no ID condition, so every row is checked;
    // EditEmployee passes its own ID so the row being edited never counts as a duplicate.
    QString sql = QStringLiteral("SELECT `%1` FROM `%2` WHERE ").arg(E::kId, E::kTable);
    if (exceptId >= 0)
        sql += QStringLiteral("`%1`<>%2 AND ").arg(E::kId, QString::number(exceptId));
    sql += QStringLiteral("`%1`=%2 COLLATE UTF8CI AND `%3`=%4 COLLATE UTF8CI")
               .arg(E::kLastName, Quoted(last), E::kFirstName, Quoted(first));
    // Declared after the SQL is built so the guard covers the query; only whether a first row
    // exists is used.
    Database::StatementGuard guard(db);
    const int rc = db.Query(sql, error);
    if (rc == Database::Failed)
        return -1;
    return rc == Database::Row ? 1 : 0;
}

} // namespace

QString DisplayName(const QString& firstName, const QString& lastName) {
    // The space appears only when both names are set: ("Ann", "") gives "Ann", and ("Ann", "Lee")
    // gives "Ann Lee".
    const QString blank = !firstName.isEmpty() && !lastName.isEmpty() ? QStringLiteral(" ") : QString();
    return firstName + blank + lastName;
}

QString PasswordHash(const QString& password) {
    return SHA1::hexUpper(password);
}

QString EmptyPasswordHash() {
    return QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

bool SameHash(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A stored hash equal to the constant above, in any letter case, counts as no password.
bool HasPassword(const QString& storedHash) {
    return !SameHash(storedHash, EmptyPasswordHash());
}

// The ID and both name columns must exist, or the read fails with the missing column's name in
// `error`; the password and removal columns are optional.
bool ReadEmployeeRow(const Database& db, EmployeeRecord& employee, QString* error) {
    const int id = db.ColumnIndex(E::kId);
    const int last = db.ColumnIndex(E::kLastName);
    const int first = db.ColumnIndex(E::kFirstName);
    const std::pair<int, Schema::Name> required[] = {
        {id, E::kId}, {last, E::kLastName}, {first, E::kFirstName}};
    for (const auto& [index, name] : required) {
        if (index < 0) {
            if (error)
                *error = SF(Str::DbNoSuchColumn, {name});
            return false;
        }
    }
    // Filled in a local copy and assigned only at the end, so a failed read leaves `employee` as
    // it was.
    EmployeeRecord e;
    if (!db.ColumnInt(id, e.id, error))
        return false;
    // NULL names read as empty ones; a password or date that cannot be
    // deciphered reads as none.
    (void)db.ColumnText(last, e.lastName);
    (void)db.ColumnText(first, e.firstName);
    e.lastName = e.lastName.trimmed();
    e.firstName = e.firstName.trimmed();
    const int hash = db.ColumnIndex(E::kPasswordHash);
    if (hash < 0 || !db.ColumnEncryptedText(hash, e.passwordHash))
        e.passwordHash.clear();
    const int removal = db.ColumnIndex(E::kRemovalDate);
    if (removal < 0 || !db.ColumnEncryptedDateTime(removal, e.removalDate))
        e.removalDate = DateTime();
    employee = e;
    return true;
}

bool LoadEmployee(Database& db, int employeeId, EmployeeRecord& employee, QString* error) {
    Database::StatementGuard guard(db);
    const int rc = db.Query(QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3")
                                .arg(E::kTable, E::kId, QString::number(employeeId)),
                            error);
    // A missing row fails with an empty `error`, so callers that join the text into a message show
    // no stale text from an earlier call.
    if (rc != Database::Row) {
        if (rc == Database::NoRow && error)
            error->clear();
        return false;
    }
    return ReadEmployeeRow(db, employee, error);
}

bool PasswordPromptAccepts(const QString& typed, bool allowEmpty) {
    return allowEmpty || !typed.isEmpty();
}

int RemovalState(const EmployeeRecord& employee, const QDateTime& now, QDate* date) {
    const QDate day = employee.removalDate.isValid() ? employee.removalDate.date() : QDate();
    if (date)
        *date = day;
    if (!day.isValid())
        return RemovalNone;
    // Due from midnight of the removal day: with a removal date of March 10, a `now` of March 10
    // 00:00 or later gives RemovalDue and anything earlier gives RemovalScheduled.
    return QDateTime(day, QTime(0, 0)) <= now ? RemovalDue : RemovalScheduled;
}

bool SetRemovalDate(Database& db, int employeeId, bool schedule, const Clock& clock, QString* error) {
    // Scheduling stores midnight thirty days after today; cancelling stores a not-set DateTime,
    // which ReadEmployeeRow reads back as no removal date.
    const DateTime when = schedule ? DateTime::fromQDate(clock.today().addDays(30)) : DateTime();
    const QString value = db.EncryptDateTime(when, error);
    // An empty encrypted value is the failure signal of EncryptDateTime; `error` then holds its
    // reason.
    if (value.isEmpty())
        return false;
    return db.Execute(QStringLiteral("UPDATE `%1` SET `%2`=%3 WHERE `%4`=%5")
                          .arg(E::kTable, E::kRemovalDate, value, E::kId, QString::number(employeeId)),
                      error);
}

QString DelayedRemovalFailedText(const QString& name, const QString& error) {
    return SF(Str::DelayedRemovalFailed, {name, error, QString::fromLatin1(AppInfo::kSupportAddress)});
}

namespace {
// The two names of an employee form, trimmed and cut to their limit.
struct CheckedNames {
    QString last, first;
};

// Checks the names of the add and edit forms: not both blank and not those of
// another employee (`selfId`, -1 when adding). A refusal is told to the user
// and gives the field to focus; `failText` heads a failed lookup.
std::optional<CheckedNames> CheckEmployeeNames(Database& db, Prompter& prompter, const QString& lastName,
                                               const QString& firstName, int selfId, Str failText,
                                               EmployeeFormResult& refusal) {
    // Trims before the length limit so leading blanks do not use up the limit, and trims again
    // because the cut can end on a blank.
    const auto clean = [](const QString& name) {
        return Database::LimitText(WithoutControlCharacters(name).trimmed(), EmployeeRecord::kMaxNameLength)
            .trimmed();
    };
    CheckedNames n{clean(lastName), clean(firstName)};
    // The joined text is blank only when both names are blank, so one name alone is accepted.
    if (FirstSpaceLast(n.first, n.last).trimmed().isEmpty()) {
        prompter.message(S(Str::EmpNameRequired), PromptIcon::Error);
        refusal = {false, EmployeeField::FirstName};
        return std::nullopt;
    }
    QString error;
    // A failed lookup gets no field to focus, since neither name is at fault.
    const int taken = NameTaken(db, n.last, n.first, selfId, &error);
    if (taken < 0) {
        prompter.message(Joined(S(failText), error), PromptIcon::Error);
        refusal = {false, EmployeeField::None};
        return std::nullopt;
    }
    if (taken > 0) {
        prompter.message(SF(Str::EmpNameExists, {FirstSpaceLast(n.first, n.last)}), PromptIcon::Error);
        refusal = {false, EmployeeField::FirstName};
        return std::nullopt;
    }
    return n;
}
} // namespace

EmployeeFormResult AddEmployee(Database& db, Prompter& prompter, const AddEmployeeForm& form) {
    EmployeeFormResult refusal;
    const auto names =
        CheckEmployeeNames(db, prompter, form.lastName, form.firstName, -1, Str::EmpAddFailed, refusal);
    if (!names)
        return refusal;
    const QString& last = names->last;
    const QString& first = names->first;
    QString error;
    const QString hash = db.EncryptText(PasswordHash(form.password), -1, &error);
    // Encrypted only when the hash succeeded, so `error` keeps the first failure's reason; a new
    // employee starts with no removal date.
    const QString removal = hash.isEmpty() ? QString() : db.EncryptDateTime(DateTime(), &error);
    int newId = 0;
    // The ID that Execute writes into `newId` is returned to the caller in the result.
    if (hash.isEmpty() || removal.isEmpty() ||
        !db.Execute(QStringLiteral("INSERT INTO `%1` (`%2`, `%3`, `%4`, `%5`) VALUES (%6, %7, %8, %9)")
                        .arg(E::kTable, E::kLastName, E::kFirstName, E::kPasswordHash, E::kRemovalDate,
                             Quoted(last), Quoted(first), hash, removal),
                    &newId, &error)) {
        prompter.message(Joined(S(Str::EmpAddFailed), error), PromptIcon::Error);
        return {false, EmployeeField::None};
    }
    return {true, EmployeeField::None, newId};
}

bool OpenEditEmployee(Database& db, Prompter& prompter, int employeeId, EditEmployeeView& view) {
    EmployeeRecord e;
    QString error;
    if (!LoadEmployee(db, employeeId, e, &error)) {
        prompter.message(Joined(S(Str::EmpLoadFailed), error), PromptIcon::Error);
        return false;
    }
    view.lastName = e.lastName;
    view.firstName = e.firstName;
    // The old-password field is offered only when the stored hash is not the one for no password.
    view.oldPasswordEnabled = HasPassword(e);
    return true;
}

EmployeeFormResult EditEmployee(Database& db, Prompter& prompter, int employeeId,
                                const EditEmployeeForm& form) {
    EmployeeFormResult refusal;
    // The names are checked before the row is loaded, so a bad name is refused even when the
    // employee cannot be read.
    const auto names = CheckEmployeeNames(db, prompter, form.lastName, form.firstName, employeeId,
                                          Str::EmpEditFailed, refusal);
    if (!names)
        return refusal;
    const QString& last = names->last;
    const QString& first = names->first;
    QString error;
    EmployeeRecord e;
    if (!LoadEmployee(db, employeeId, e, &error)) {
        prompter.message(Joined(S(Str::EmpLoadFailed), error), PromptIcon::Error);
        return {false, EmployeeField::None};
    }
    // An employee without a password may be edited without giving an old one.
    if (HasPassword(e)) {
        if (!SameHash(PasswordHash(form.oldPassword), e.passwordHash)) {
            prompter.message(S(Str::EmpOldPasswordWrong), PromptIcon::Error);
            return {false, EmployeeField::OldPassword};
        }
        // A blank new password on a protected employee needs an explicit Yes; No and Cancel both
        // refuse and focus the new-password field.
        if (form.newPassword.isEmpty() &&
            prompter.question(S(Str::EmpRemovePasswordQuestion), PromptButtons::YesNoCancel, PromptAnswer::No,
                              PromptIcon::Warning) != PromptAnswer::Yes)
            return {false, EmployeeField::NewPassword};
    }
    // The new hash is always written, so a blank new password stores the hash of empty text and
    // removes the password.
    const QString hash = db.EncryptText(PasswordHash(form.newPassword), -1, &error);
    int changed = 0;
    // No changed row, as when the employee was deleted in the meantime, counts as a failure too;
    // `error` may then be empty.
    if (hash.isEmpty() ||
        !db.ExecuteCounted(QStringLiteral("UPDATE `%1` SET `%2`=%3, `%4`=%5, `%6`=%7 WHERE `%8`=%9")
                               .arg(E::kTable, E::kLastName, Quoted(last), E::kFirstName, Quoted(first),
                                    E::kPasswordHash, hash, E::kId, QString::number(employeeId)),
                           changed, &error) ||
        changed < 1) {
        prompter.message(Joined(S(Str::EmpEditFailed), error), PromptIcon::Error);
        return {false, EmployeeField::None};
    }
    return {true, EmployeeField::None, employeeId};
}

UnlockResult UnlockSheet(Database& db, Prompter& prompter, int employeeId, const QString& typedPassword,
                         const Clock& clock) {
    // -1 means no employee is selected; the refusal is only a sound.
    if (employeeId == -1) {
        prompter.sound(PromptSound::Error);
        return UnlockResult::NoEmployee;
    }
    EmployeeRecord e;
    QString error;
    if (!LoadEmployee(db, employeeId, e, &error)) {
        prompter.message(Joined(S(Str::EmpUnlockLoadFailed), error), PromptIcon::Error);
        return UnlockResult::LoadFailed;
    }
    // A wrong password gets no message here; the caller decides how to tell the user.
    if (!SameHash(PasswordHash(typedPassword), e.passwordHash))
        return UnlockResult::WrongPassword;
    // A successful unlock cancels any delayed removal, which is shown as a warning when it works;
    // a failed reset does not undo the unlock.
    if (e.removalDate.isValid()) {
        if (SetRemovalDate(db, employeeId, false, clock, &error))
            prompter.message(S(Str::EmpDelayedRemovalCancelled), PromptIcon::Warning);
        else
            prompter.message(SF(Str::EmpDelayedRemovalResetFailed, {error}), PromptIcon::Error);
    }
    return UnlockResult::Unlocked;
}

namespace {

ForceRemoveView BuildForceRemoveView(const EmployeeRecord& e, const QDateTime& now, const QLocale& locale) {
    ForceRemoveView v;
    v.loaded = true;
    v.name = DisplayName(e);
    v.title = fillPrintf(QStringLiteral("%s %s"), {S(Str::ForceRemoveTitle), v.name});
    QDate date;
    v.state = RemovalState(e, now, &date);
    // A due removal only flags that removal should start; the date line, button and note are left
    // at their defaults.
    switch (v.state) {
    case RemovalDue:
        v.startRemoval = true;
        break;
    case RemovalScheduled:
        v.dateLine = ShortDate(date, locale);
        v.scheduleButton = S(Str::ForceRemoveReschedule);
        v.note = S(Str::ForceRemoveNoteScheduled);
        v.cancelEnabled = true;
        break;
    default:
        v.dateLine = S(Str::ForceRemoveNotScheduled);
        v.scheduleButton = S(Str::ForceRemoveSchedule);
        // The 30 matches the days SetRemovalDate adds when scheduling.
        v.note = QString(S(Str::ForceRemoveNoteNone)).replace(QStringLiteral("%N"), QStringLiteral("30"));
        v.cancelEnabled = false;
        break;
    }
    return v;
}

} // namespace

ForceRemoveView OpenForceRemove(Database& db, Prompter& prompter, int employeeId, const QDateTime& now,
                                const QLocale& locale) {
    EmployeeRecord e;
    if (!LoadEmployee(db, employeeId, e, nullptr)) {
        prompter.sound(PromptSound::Error);
        return {};
    }
    return BuildForceRemoveView(e, now, locale);
}

ForceRemoveView ForceRemoveSetDate(Database& db, Prompter& prompter, int employeeId, bool schedule,
                                   const Clock& clock, const QLocale& locale) {
    EmployeeRecord e;
    QString error;
    if (!LoadEmployee(db, employeeId, e, &error)) {
        prompter.sound(PromptSound::Error);
        return {};
    }
    // A failed update is reported but the view is still rebuilt from the stored row, so it shows
    // the state the database actually holds.
    if (!SetRemovalDate(db, employeeId, schedule, clock, &error))
        prompter.message(DelayedRemovalFailedText(DisplayName(e), error), PromptIcon::Error);
    return OpenForceRemove(db, prompter, employeeId, clock.now(), locale);
}

RemoveEmployeeResult RemoveEmployee(Database& db, Prompter& prompter, int employeeId, const Clock& clock,
                                    const QLocale& locale, const EmployeeRemovalHooks& hooks) {
    auto refresh = [&] {
        if (hooks.refresh)
            hooks.refresh();
    };
    if (employeeId == -1) {
        prompter.sound(PromptSound::Error);
        return RemoveEmployeeResult::Refused;
    }
    EmployeeRecord e;
    QString error;
    if (!LoadEmployee(db, employeeId, e, &error)) {
        prompter.message(SF(Str::EmpCollectFailed, {QString::number(employeeId)}), PromptIcon::Error);
        return RemoveEmployeeResult::Refused;
    }
    const QString name = DisplayName(e);
    // The user must type the confirmation word before any password check or deletion.
    if (!prompter.confirmWord(fillPrintf(QStringLiteral("%s %s"), {S(Str::EmpRemovalTitle), name}),
                              SF(Str::EmpRemovalWarning, {name}), S(Str::RemoveWord), S(Str::RemoveButton)))
        return RemoveEmployeeResult::Stopped;

    QDate removalDay;
    const int state = RemovalState(e, clock.now(), &removalDay);
    // A removal that is already due skips the password, so an employee whose password is lost can
    // still be removed once the delay has passed.
    if (HasPassword(e) && state != RemovalDue) {
        bool matched = false;
        // Up to three tries. With no schedule, a first wrong password shows a plain message and
        // the second and third offer delayed removal; with a schedule, each wrong password shows
        // the scheduled date.
        for (int attempt = 1; attempt <= 3 && !matched; ++attempt) {
            const std::optional<QString> typed = prompter.password(
                S(Str::PasswordRequiredTitle), Joined(S(Str::EmpPasswordForRemoval), name), false);
            // Cancelling stops the removal; the refresh hook runs only when at least one wrong try
            // has already happened.
            if (!typed) {
                if (attempt > 1)
                    refresh();
                return RemoveEmployeeResult::Stopped;
            }
            if (SameHash(PasswordHash(*typed), e.passwordHash)) {
                matched = true;
                break;
            }
            const QString mismatch = S(Str::EmpPasswordMismatch);
            if (attempt == 1 && state == RemovalNone) {
                prompter.message(mismatch, PromptIcon::Error);
            } else if (state == RemovalScheduled) {
                prompter.message(
                    Joined(mismatch, SF(Str::EmpRemovalScheduledOn, {ShortDate(removalDay, locale)})),
                    PromptIcon::Error);
            } else if (prompter.question(Joined(mismatch, S(Str::EmpOfferDelayedRemoval)),
                                         PromptButtons::YesNo, PromptAnswer::No,
                                         PromptIcon::Error) == PromptAnswer::Yes) {
                // Accepting the offer schedules removal in thirty days and ends the flow; if
                // scheduling fails the message is shown and the next try follows.
                if (SetRemovalDate(db, employeeId, true, clock, &error)) {
                    refresh();
                    return RemoveEmployeeResult::Scheduled;
                }
                prompter.message(DelayedRemovalFailedText(name, error), PromptIcon::Error);
            }
        }
        // Three wrong tries end without deletion.
        if (!matched) {
            refresh();
            return RemoveEmployeeResult::Stopped;
        }
    }

    WaitCursor wait(prompter);
    int changed = 0;
    // Cleared so that a delete that changes no row does not show an older error text.
    error.clear();
    if (!db.ExecuteCounted(QStringLiteral("DELETE FROM `%1` WHERE `%2`=%3")
                               .arg(E::kTable, E::kId, QString::number(employeeId)),
                           changed, &error) ||
        changed < 1) {
        prompter.message(SF(Str::RemoveFailed, {name, error}), PromptIcon::Error);
        return RemoveEmployeeResult::Failed;
    }
    // The employee is already deleted at this point; a failed reload is reported but does not
    // change the result.
    if (hooks.reloadEmployees && !hooks.reloadEmployees())
        prompter.message(S(Str::EmpRemovedReloadFailed), PromptIcon::Error);
    error.clear();
    // Compacting is done after the deletion has succeeded; its failure is reported but the result
    // is still Removed.
    if (!db.Execute(QStringLiteral("VACUUM"), &error))
        prompter.message(SF(Str::RemovedCompactFailed, {name, error}), PromptIcon::Error);
    return RemoveEmployeeResult::Removed;
}
