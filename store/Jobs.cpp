/*
 * Reads and writes rows of the job table and carries out the removal of a job. ReadJobRow fills a
 * JobRecord from whichever columns the open statement selected, so LoadJob uses it for a full row
 * and LoadJobSchemes for the six colour columns alone. InsertJobSql and UpdateJobSql write the
 * same columns in the same order as literal SQL text. PickFreeScheme chooses colours for a new job
 * from the schemes already stored, with a turning counter that FreeSchemeRunCounter keeps for the
 * process. RemoveJob checks the job, asks for confirmation and passwords, runs the DELETE, then
 * calls the window hooks and compacts the file.
 */
#include "store/Jobs.h"

#include "base/Prompter.h"
#include "base/StringTable.h"
#include "store/Confirmation.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Schema.h"

#include <QStringList>
#include <type_traits>

namespace {

namespace J = Schema::Job;
namespace R = Schema::Record;

// Produces an SQL text literal: QuoteText's result wrapped in single quotes, ready to be put
// straight into the statements below.
QString Quoted(const QString& text) {
    return QLatin1Char('\'') + Database::QuoteText(text) + QLatin1Char('\'');
}

// The holiday hours as "%f" writes them; printf's C locale is the US one for numbers.
QString UsFixed(double value) {
    // Always six decimals, e.g. 7.5 becomes "7.500000".
    return QString::asprintf("%f", value);
}

QString Color(const _COLOR_SCHEME& s, int index) {
    // Widened to 64 bits before printing, matching the ColumnInt64 read in ReadJobRow.
    return QString::number(qint64(s[index]));
}

} // namespace

bool ReadJobRow(const Database& db, JobRecord& job, QString* error) {
    // Columns are read into a scratch record so `job` stays untouched when any read fails; it is
    // copied over only at the end.
    JobRecord r;
    bool ok = true;
    // Looks each column up by name. A column the statement did not select (index below zero) is
    // skipped, and after the first failed read every later call does nothing, so `error` keeps the
    // first failure.
    auto read = [&](Schema::Name name, auto& value) {
        const int index = db.ColumnIndex(name);
        if (index < 0 || !ok)
            return;
        using T = std::remove_reference_t<decltype(value)>;
        // Picks the reader by the field's type at compile time; the final branch serves the colour
        // entries, read as 64-bit integers and converted with ColorRef.
        if constexpr (std::is_same_v<T, int>)
            ok = db.ColumnInt(index, value, error);
        else if constexpr (std::is_same_v<T, double>)
            ok = db.ColumnDouble(index, value, error);
        else if constexpr (std::is_same_v<T, DateTime>)
            ok = db.ColumnDateTime(index, value, error);
        else if constexpr (std::is_same_v<T, QString>)
            (void)db.ColumnText(index, value); // NULL reads as an empty text
        else {
            qint64 wide = 0;
            ok = db.ColumnInt64(index, wide, error);
            value = ColorRef(wide);
        }
    };
    read(J::kId, r.id);
    read(J::kName, r.name);
    // Begin and end are read in pairs, weekdays through holidays, following the column arrays of
    // Schema::Job.
    for (std::size_t t = 0; t < JobDayTypeCount; ++t) {
        read(J::kBegin[t], r.begin[t]);
        read(J::kEnd[t], r.end[t]);
    }
    read(J::kFlags, r.flags);
    read(J::kLunchMinutes, r.lunchMinutes);
    read(J::kLunchThresholdMinutes, r.lunchThresholdMinutes);
    read(J::kHolidayHours, r.holidayHours);
    read(J::kItemizedName, r.itemizedName);
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c)
        read(J::kColors[c], r.colors[c]);
    if (ok)
        job = r;
    return ok;
}

bool LoadJob(Database& db, int jobId, JobRecord& job, QString* error) {
    // The guard is created before the query and lives until ReadJobRow has read the row, which
    // reads from the statement the query left open.
    Database::StatementGuard guard(db);
    const int rc = db.Query(
        QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3").arg(J::kTable, J::kId, QString::number(jobId)),
        error);
    // A failed query keeps its message in `error`; NoRow clears it so callers can tell a missing
    // job (false, empty text) from a failed read.
    if (rc != Database::Row) {
        if (rc == Database::NoRow && error)
            error->clear();
        return false;
    }
    return ReadJobRow(db, job, error);
}

QString InsertJobSql(const JobRecord& j) {
    // Columns and values are appended in lockstep, so the n-th name pairs with the n-th value; the
    // ID is left out and the table's AUTOINCREMENT key assigns it.
    QStringList columns;
    QStringList values;
    auto add = [&](Schema::Name column, const QString& value) {
        columns << QLatin1Char('`') + column + QLatin1Char('`');
        values << value;
    };
    add(J::kName, Quoted(j.name));
    for (std::size_t t = 0; t < JobDayTypeCount; ++t) {
        add(J::kBegin[t], Database::DateTimeLiteral(j.begin[t]));
        add(J::kEnd[t], Database::DateTimeLiteral(j.end[t]));
    }
    add(J::kFlags, QString::number(j.flags));
    add(J::kLunchMinutes, QString::number(j.lunchMinutes));
    add(J::kLunchThresholdMinutes, QString::number(j.lunchThresholdMinutes));
    add(J::kHolidayHours, UsFixed(j.holidayHours));
    add(J::kItemizedName, Quoted(j.itemizedName));
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c)
        add(J::kColors[c], Color(j.colors, c));
    const QString comma = QStringLiteral(", ");
    return QStringLiteral("INSERT INTO `%1` (").arg(J::kTable) + columns.join(comma) +
           QStringLiteral(") VALUES (") + values.join(comma) + QLatin1Char(')');
}

QString UpdateJobSql(const JobRecord& j) {
    QStringList sets;
    auto set = [&](Schema::Name column, const QString& value) {
        // Each entry reads like "`f1`='name'"; the entries are joined with commas.
        sets << QLatin1Char('`') + column + QStringLiteral("`=") + value;
    };
    set(J::kName, Quoted(j.name));
    for (std::size_t t = 0; t < JobDayTypeCount; ++t) {
        set(J::kBegin[t], Database::DateTimeLiteral(j.begin[t]));
        set(J::kEnd[t], Database::DateTimeLiteral(j.end[t]));
    }
    set(J::kFlags, QString::number(j.flags));
    set(J::kLunchMinutes, QString::number(j.lunchMinutes));
    set(J::kLunchThresholdMinutes, QString::number(j.lunchThresholdMinutes));
    set(J::kHolidayHours, UsFixed(j.holidayHours));
    set(J::kItemizedName, Quoted(j.itemizedName));
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c)
        set(J::kColors[c], Color(j.colors, c));
    // The WHERE clause limits the write to the row whose ID is j.id.
    return QStringLiteral("UPDATE `%1` SET ").arg(J::kTable) + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE `%1`=%2").arg(J::kId, QString::number(j.id));
}

bool LoadJobSchemes(Database& db, QList<_COLOR_SCHEME>& schemes, QString* error) {
    schemes.clear();
    // Only the six colour columns are selected, so ReadJobRow skips every other column and each
    // job keeps its default values apart from its colours.
    const QString colors = Schema::ColumnList(
        {J::kColors[0], J::kColors[1], J::kColors[2], J::kColors[3], J::kColors[4], J::kColors[5]});
    Database::StatementGuard guard(db);
    int rc = db.Query(QStringLiteral("SELECT %1 FROM `%2`").arg(colors, J::kTable), error);
    // Each row appends its colours in table order; a failed row read returns false, leaving the
    // schemes gathered so far in the list.
    while (rc == Database::Row) {
        JobRecord job;
        if (!ReadJobRow(db, job, error))
            return false;
        schemes.append(job.colors);
        rc = db.NextRow(error);
    }
    // The walk ends on NoRow for success; a Failed step ends it with false.
    return rc == Database::NoRow;
}

_COLOR_SCHEME PickFreeScheme(const QList<_COLOR_SCHEME>& existing, int& runCounter) {
    // Compares only the low 24 bits of the weekday background, so two colours differing only in
    // the top byte count as the same.
    auto weekdayUsed = [&](const _COLOR_SCHEME& theme) {
        for (const _COLOR_SCHEME& s : existing)
            if ((s[_COLOR_SCHEME::WeekdayBackground] & 0xFFFFFF) ==
                (theme[_COLOR_SCHEME::WeekdayBackground] & 0xFFFFFF))
                return true;
        return false;
    };
    // Requires all six colours to match, through the equality that QList::contains uses.
    auto schemeUsed = [&](const _COLOR_SCHEME& theme) { return existing.contains(theme); };

    // Walk the themes in the picker's order, once per rule.
    for (const auto& used : {std::function<bool(const _COLOR_SCHEME&)>(weekdayUsed),
                             std::function<bool(const _COLOR_SCHEME&)>(schemeUsed)}) {
        _COLOR_SCHEME theme = Theme(0);
        bool wrapped = false;
        // Each pass starts at Theme(0) and stops once NextTheme reports a wrap or returns false,
        // so the theme it wraps onto is not tested again.
        while (!wrapped) {
            if (!used(theme))
                return theme;
            if (!NextTheme(theme, &theme, &wrapped))
                break;
        }
    }

    // Every theme is taken: hand them out in turn over the program's run.
    ++runCounter;
    _COLOR_SCHEME theme = Theme(0);
    for (int step = 0; step < runCounter; ++step) {
        bool wrapped = false;
        (void)NextTheme(theme, &theme, &wrapped); // a theme always has a next one
        // When a step wraps, the counter goes back to 0 and the theme that step reached is
        // returned, so the following call starts again one step after Theme(0).
        if (wrapped) {
            runCounter = 0;
            break;
        }
    }
    return theme;
}

_COLOR_SCHEME FreeSchemeForNewJob(Database& db, int& runCounter) {
    QList<_COLOR_SCHEME> schemes;
    // With an empty list no theme counts as used, so the first pass returns Theme(0) and
    // runCounter is left as it was.
    if (!LoadJobSchemes(db, schemes, nullptr))
        schemes.clear(); // no job's colours can be read: any theme will do
    return PickFreeScheme(schemes, runCounter);
}

int& FreeSchemeRunCounter() {
    // A function-local static: set to 0 on the first call and shared by every caller for the rest
    // of the process.
    static int counter = 0;
    return counter;
}

bool SetDefaultJob(Database& db, int persistentRowId, int jobId, QString* error) {
    // Writes jobId as the default job into persistent row persistentRowId; the result and error
    // come from WritePersistentValues.
    return WritePersistentValues(db, persistentRowId, jobId, error);
}

namespace {

// The confirmation list of the job removal: everyone who has day records for
// the job, in the order first met.
bool CollectJobEmployees(Database& db, int jobId, QList<int>& ids) {
    Database::StatementGuard guard(db);
    int rc = db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`=%4")
                          .arg(R::kEmployee, R::kTable, R::kJob, QString::number(jobId)));
    while (rc == Database::Row) {
        int id = 0;
        // Column 0 is the only selected column, the employee ID; a failed read ends the collection
        // with false.
        if (!db.ColumnInt(0, id))
            return false;
        // An employee is listed once, however many day records they have.
        if (!ids.contains(id))
            ids.append(id);
        rc = db.NextRow();
    }
    return rc == Database::NoRow;
}

// Asks for the passwords of the employees whose records would go; one budget
// of three wrong attempts serves them all. True when every password matched.
bool AskRecordPasswords(Prompter& prompter, const QList<_EMPLOYEE_ID_AND_PASSWORD>& employees) {
    int wrong = 0;
    for (const _EMPLOYEE_ID_AND_PASSWORD& e : employees) {
        // An employee without a password is not asked.
        if (!HasPassword(e.passwordHash))
            continue;
        for (;;) {
            const std::optional<QString> typed = prompter.password(
                S(Str::PasswordRequiredTitle),
                fillPrintf(QStringLiteral("%s\n\n%s"), {S(Str::JobPasswordForRecords), e.name}), false);
            // A cancelled prompt (no text) stops the removal at once.
            if (!typed)
                return false;
            if (SameHash(PasswordHash(*typed), e.passwordHash))
                break;
            // The count is shared by all employees: one wrong try for the first and two for the
            // second end it at the third, with no retry question.
            if (++wrong >= 3)
                return false;
            // Only an explicit Yes retries the same employee; No, the default, and Cancel both
            // stop.
            if (prompter.question(SF(Str::JobPasswordRetry, {e.name}), PromptButtons::YesNoCancel,
                                  PromptAnswer::No, PromptIcon::Error) != PromptAnswer::Yes)
                return false;
        }
    }
    return true;
}

} // namespace

RemoveJobResult RemoveJob(Database& db, Prompter& prompter, int jobId, const JobRemovalHooks& hooks) {
    // -1 names no job; refusing it gives only an error sound.
    if (jobId == -1) {
        prompter.sound(PromptSound::Error);
        return RemoveJobResult::Refused;
    }
    QString error;
    JobRecord job;
    // The message shows an empty error text when the job simply does not exist.
    if (!LoadJob(db, jobId, job, &error)) {
        prompter.message(SF(Str::JobNotFound, {QString::number(jobId), error}), PromptIcon::Error);
        return RemoveJobResult::Refused;
    }

    Database::StatementGuard guard(db);
    // Any row for another job shows this one is not the last; the row itself is not read.
    const int others = db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`<>%4")
                                    .arg(J::kId, J::kTable, J::kId, QString::number(jobId)));
    if (others == Database::Failed) {
        prompter.sound(PromptSound::Error);
        return RemoveJobResult::Refused;
    }
    if (others == Database::NoRow) {
        prompter.message(S(Str::JobSingleRemove), PromptIcon::Error);
        return RemoveJobResult::Refused;
    }

    QList<int> employeeIds;
    if (!CollectJobEmployees(db, jobId, employeeIds)) {
        prompter.sound(PromptSound::Error);
        return RemoveJobResult::Refused;
    }

    // Without day records a plain yes/no question is enough, with No as the default answer.
    if (employeeIds.isEmpty()) {
        if (prompter.question(SF(Str::JobRemoveQuestion, {job.name}), PromptButtons::YesNo, PromptAnswer::No,
                              PromptIcon::Warning) != PromptAnswer::Yes)
            return RemoveJobResult::Stopped;
    } else {
        QList<_EMPLOYEE_ID_AND_PASSWORD> employees;
        QStringList names;
        for (int id : employeeIds) {
            EmployeeRecord e;
            // An employee who cannot be loaded is left out of both the warning list and the
            // password prompts.
            if (!LoadEmployee(db, id, e, nullptr))
                continue;
            // The display name, so that an employee known by the last name
            // alone is not listed blank.
            employees.append({e.id, e.passwordHash, DisplayName(e)});
            names << employees.last().name;
        }
        // No count for a single employee; otherwise the number and a space, e.g. "3 ", go into the
        // warning text.
        const QString count = employees.size() == 1 ? QString() : QString::number(employees.size()) + u' ';
        const QString title = fillPrintf(QStringLiteral("%s %s"), {S(Str::JobRemovalTitle), job.name});
        const QString message =
            SF(Str::JobRemovalWarning, {count, job.name, names.join(QStringLiteral(", "))});
        if (!prompter.confirmWord(title, message, S(Str::RemoveWord), S(Str::RemoveButton)))
            return RemoveJobResult::Stopped;
        if (!AskRecordPasswords(prompter, employees))
            return RemoveJobResult::Stopped;
    }

    // The wait cursor covers the deletion and compaction that follow.
    WaitCursor wait(prompter);
    int changed = 0;
    // Zero changed rows also counts as failure, e.g. when the job vanished after LoadJob, and
    // `error` may then be empty. The job's day records and layouts are tied to it by the ON DELETE
    // CASCADE references declared in Schema.
    if (!db.ExecuteCounted(
            QStringLiteral("DELETE FROM `%1` WHERE `%2`=%3").arg(J::kTable, J::kId, QString::number(jobId)),
            changed, &error) ||
        changed < 1) {
        prompter.message(SF(Str::RemoveFailed, {job.name, error}), PromptIcon::Error);
        return RemoveJobResult::Failed;
    }
    // Either hook may be empty and is then skipped; a failed reload is reported but the removal
    // still stands.
    if (hooks.reloadJobs && !hooks.reloadJobs())
        prompter.message(S(Str::JobsReloadFailed), PromptIcon::Error);
    if (hooks.refresh)
        hooks.refresh();
    // Cleared so that the compaction message shows only its own failure.
    error.clear();
    // VACUUM rewrites the database file to reclaim the deleted rows' space; its failure is only
    // reported, and the result stays Removed because the job is already gone.
    if (!db.Execute(QStringLiteral("VACUUM"), &error))
        prompter.message(SF(Str::RemovedCompactFailed, {job.name, error}), PromptIcon::Error);
    return RemoveJobResult::Removed;
}
