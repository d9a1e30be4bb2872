#include "store/Jobs.h"

#include "base/Prompter.h"
#include "base/StringTable.h"
#include "store/Confirmation.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"

#include <QStringList>

namespace {

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + Database::QuoteText(text) + QLatin1Char('\'');
}

// The holiday hours as "%f" writes them; printf's C locale is the US one for numbers.
QString UsFixed(double value) {
    return QString::asprintf("%f", value);
}

QString Color(const _COLOR_SCHEME& s, int index) {
    return QString::number(qint64(s[index]));
}

} // namespace

bool LoadJob(Database& db, int jobId, JobRecord& job, QString* error) {
    const int rc = db.Query(QStringLiteral("SELECT * FROM `t2` WHERE `f0`=%1").arg(jobId), error);
    if (rc != Database::Row) {
        if (rc == Database::NoRow && error)
            error->clear();
        db.Finalize();
        return false;
    }
    JobRecord r;
    bool ok = db.ColumnInt(0, r.id, error);
    db.ColumnText(1, r.name);
    for (int t = 0; t < JobDayTypeCount && ok; ++t) {
        ok = db.ColumnDateTime(2 + 2 * t, r.begin[std::size_t(t)], error) &&
             db.ColumnDateTime(3 + 2 * t, r.end[std::size_t(t)], error);
    }
    ok = ok && db.ColumnInt(10, r.flags, error) && db.ColumnInt(11, r.lunchMinutes, error) &&
         db.ColumnInt(12, r.lunchThresholdMinutes, error) && db.ColumnDouble(13, r.holidayHours, error);
    db.ColumnText(14, r.itemizedName);
    for (int c = 0; c < _COLOR_SCHEME::Count && ok; ++c) {
        qint64 value = 0;
        ok = db.ColumnInt64(15 + c, value, error);
        r.colors[c] = ColorRef(value);
    }
    db.Finalize();
    if (!ok)
        return false;
    job = r;
    return true;
}

QString InsertJobSql(const JobRecord& j) {
    QString sql =
        QStringLiteral("INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`, `fb`, "
                       "`fc`, `fd`, `fe`, `ff`, `fg`, `fh`, `fi`, `fj`, `fk`) VALUES (");
    QStringList values;
    values << Quoted(j.name);
    for (int t = 0; t < JobDayTypeCount; ++t)
        values << Database::DateTimeLiteral(j.begin[std::size_t(t)])
               << Database::DateTimeLiteral(j.end[std::size_t(t)]);
    values << QString::number(j.flags) << QString::number(j.lunchMinutes)
           << QString::number(j.lunchThresholdMinutes) << UsFixed(j.holidayHours) << Quoted(j.itemizedName);
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c)
        values << Color(j.colors, c);
    return sql + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString UpdateJobSql(const JobRecord& j) {
    static const char* const columns[] = {"f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9"};
    QStringList sets;
    sets << QStringLiteral("`f1`=") + Quoted(j.name);
    for (int t = 0; t < JobDayTypeCount; ++t) {
        sets << QStringLiteral("`%1`=%2").arg(QLatin1String(columns[2 * t]),
                                              Database::DateTimeLiteral(j.begin[std::size_t(t)]));
        sets << QStringLiteral("`%1`=%2").arg(QLatin1String(columns[2 * t + 1]),
                                              Database::DateTimeLiteral(j.end[std::size_t(t)]));
    }
    sets << QStringLiteral("`fa`=%1").arg(j.flags) << QStringLiteral("`fb`=%1").arg(j.lunchMinutes)
         << QStringLiteral("`fc`=%1").arg(j.lunchThresholdMinutes)
         << QStringLiteral("`fd`=") + UsFixed(j.holidayHours)
         << QStringLiteral("`fe`=") + Quoted(j.itemizedName);
    static const char* const colorColumns[] = {"ff", "fg", "fh", "fi", "fj", "fk"};
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c)
        sets << QStringLiteral("`%1`=%2").arg(QLatin1String(colorColumns[c]), Color(j.colors, c));
    return QStringLiteral("UPDATE `t2` SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE `f0`=%1").arg(j.id);
}

bool LoadJobSchemes(Database& db, QList<_COLOR_SCHEME>& schemes, QString* error) {
    schemes.clear();
    int rc = db.Query(QStringLiteral("SELECT `ff`, `fg`, `fh`, `fi`, `fj`, `fk` FROM `t2`"), error);
    while (rc == Database::Row) {
        _COLOR_SCHEME s;
        for (int c = 0; c < _COLOR_SCHEME::Count; ++c) {
            qint64 value = 0;
            db.ColumnInt64(c, value);
            s[c] = ColorRef(value);
        }
        schemes.append(s);
        rc = db.NextRow(error);
    }
    return rc == Database::NoRow;
}

_COLOR_SCHEME PickFreeScheme(const QList<_COLOR_SCHEME>& existing, int& runCounter) {
    auto weekdayUsed = [&](const _COLOR_SCHEME& theme) {
        for (const _COLOR_SCHEME& s : existing)
            if ((s[_COLOR_SCHEME::WeekdayBackground] & 0xFFFFFF) ==
                (theme[_COLOR_SCHEME::WeekdayBackground] & 0xFFFFFF))
                return true;
        return false;
    };
    auto schemeUsed = [&](const _COLOR_SCHEME& theme) { return existing.contains(theme); };

    // Walk the themes in the picker's order, once per rule.
    for (const auto& used : {std::function<bool(const _COLOR_SCHEME&)>(weekdayUsed),
                             std::function<bool(const _COLOR_SCHEME&)>(schemeUsed)}) {
        _COLOR_SCHEME theme = Theme(0);
        bool wrapped = false;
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
        NextTheme(theme, &theme, &wrapped);
        if (wrapped) {
            runCounter = 0;
            break;
        }
    }
    return theme;
}

_COLOR_SCHEME FreeSchemeForNewJob(Database& db, int& runCounter) {
    QList<_COLOR_SCHEME> schemes;
    if (!LoadJobSchemes(db, schemes, nullptr)) {
        db.Finalize();
        schemes.clear();
    }
    return PickFreeScheme(schemes, runCounter);
}

int& FreeSchemeRunCounter() {
    static int counter = 0;
    return counter;
}

bool SetDefaultJob(Database& db, int persistentRowId, int jobId, QString* error) {
    return WritePersistentValues(db, persistentRowId, jobId, error);
}

namespace {

// The confirmation list of the job removal: everyone who has day records for
// the job, in the order first met.
bool CollectJobEmployees(Database& db, int jobId, QList<int>& ids) {
    int rc = db.Query(QStringLiteral("SELECT `f2` FROM `t3` WHERE `f1`=%1").arg(jobId));
    while (rc == Database::Row) {
        int id = 0;
        db.ColumnInt(0, id);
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
        if (!HasPassword(e.passwordHash))
            continue;
        for (;;) {
            const std::optional<QString> typed = prompter.password(
                S(Str::PasswordRequiredTitle),
                fillPrintf(QStringLiteral("%s\n\n%s"), {S(Str::JobPasswordForRecords), e.name}), false);
            if (!typed)
                return false;
            if (SameHash(PasswordHash(*typed), e.passwordHash))
                break;
            if (++wrong >= 3)
                return false;
            if (prompter.question(SF(Str::JobPasswordRetry, {e.name}), PromptButtons::YesNoCancel,
                                  PromptAnswer::No, PromptIcon::Error) != PromptAnswer::Yes)
                return false;
        }
    }
    return true;
}

} // namespace

RemoveJobResult RemoveJob(Database& db, Prompter& prompter, int jobId, const JobRemovalHooks& hooks) {
    if (jobId == -1) {
        prompter.sound(PromptSound::Error);
        return RemoveJobResult::Refused;
    }
    QString error;
    JobRecord job;
    if (!LoadJob(db, jobId, job, &error)) {
        prompter.message(SF(Str::JobNotFound, {QString::number(jobId), error}), PromptIcon::Error);
        return RemoveJobResult::Refused;
    }

    const int others = db.Query(QStringLiteral("SELECT `f0` FROM `t2` WHERE `f0`<>%1").arg(jobId));
    db.Finalize();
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
        db.Finalize();
        prompter.sound(PromptSound::Error);
        return RemoveJobResult::Refused;
    }

    if (employeeIds.isEmpty()) {
        if (prompter.question(SF(Str::JobRemoveQuestion, {job.name}), PromptButtons::YesNo, PromptAnswer::No,
                              PromptIcon::Warning) != PromptAnswer::Yes)
            return RemoveJobResult::Stopped;
    } else {
        QList<_EMPLOYEE_ID_AND_PASSWORD> employees;
        QStringList names;
        for (int id : employeeIds) {
            EmployeeRecord e;
            if (!LoadEmployee(db, id, e, nullptr))
                continue;
            // The display name, so that an employee known by the last name
            // alone is not listed blank.
            employees.append({e.id, e.passwordHash, DisplayName(e)});
            names << employees.last().name;
        }
        const QString count = employees.size() == 1 ? QString() : QString::number(employees.size()) + u' ';
        const QString title = fillPrintf(QStringLiteral("%s %s"), {S(Str::JobRemovalTitle), job.name});
        const QString message =
            SF(Str::JobRemovalWarning, {count, job.name, names.join(QStringLiteral(", "))});
        if (!prompter.confirmWord(title, message, S(Str::RemoveWord), S(Str::RemoveButton)))
            return RemoveJobResult::Stopped;
        if (!AskRecordPasswords(prompter, employees))
            return RemoveJobResult::Stopped;
    }

    WaitCursor wait(prompter);
    int changed = 0;
    if (!db.ExecuteCounted(QStringLiteral("DELETE FROM `t2` WHERE `f0`=%1").arg(jobId), changed, &error) ||
        changed < 1) {
        prompter.message(SF(Str::RemoveFailed, {job.name, error}), PromptIcon::Error);
        return RemoveJobResult::Failed;
    }
    if (hooks.reloadJobs && !hooks.reloadJobs())
        prompter.message(S(Str::JobsReloadFailed), PromptIcon::Error);
    if (hooks.refresh)
        hooks.refresh();
    error.clear();
    if (!db.Execute(QStringLiteral("VACUUM"), &error))
        prompter.message(SF(Str::RemovedCompactFailed, {job.name, error}), PromptIcon::Error);
    return RemoveJobResult::Removed;
}
