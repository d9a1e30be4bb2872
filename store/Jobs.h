#pragma once

#include "grid/ColorScheme.h"
#include "store/DateTime.h"

#include <QList>
#include <QString>
#include <array>
#include <functional>

class Database;
class Prompter;
class QSettings;

// The four kinds of day a job sets a workday for, in the order the job table
// and the dialog list them.
enum JobDayType : int {
    JobWeekdays = 0,
    JobSaturdays = 1,
    JobSundays = 2,
    JobHolidays = 3,
    JobDayTypeCount = 4
};

// One row of the job table.
struct JobRecord {
    static constexpr int kMaxNameLength = 512;
    static constexpr int kMaxItemizedNameLength = 256;

    int id = -1;
    QString name;
    // Workday from/to per day type; both invalid when the day type is not in use.
    // Only their time of day carries meaning.
    std::array<DateTime, JobDayTypeCount> begin{};
    std::array<DateTime, JobDayTypeCount> end{};
    int flags = 0; // JobFlag bits of hours/HoursCalc.h
    int lunchMinutes = 0;
    int lunchThresholdMinutes = 0;
    double holidayHours = 0;
    QString itemizedName;
    _COLOR_SCHEME colors = DefaultColorScheme();

    [[nodiscard]] bool dayTypeInUse(int type) const {
        return begin[std::size_t(type)].isValid() && end[std::size_t(type)].isValid();
    }
};

// Reads the job row the open statement stands on, each column by its name;
// a column the statement did not select keeps its default.
[[nodiscard]] bool ReadJobRow(const Database& db, JobRecord& job, QString* error);

// Reads the job `jobId`. True only when the row was found; a missing row is
// false with an empty error text.
[[nodiscard]] bool LoadJob(Database& db, int jobId, JobRecord& job, QString* error);

// The statements that write a job: every column but the ID.
QString InsertJobSql(const JobRecord& job);
QString UpdateJobSql(const JobRecord& job);

// Every job's colour scheme, in table order.
[[nodiscard]] bool LoadJobSchemes(Database& db, QList<_COLOR_SCHEME>& schemes, QString* error);

// The colours for a new job: the first theme whose weekday background no job
// uses; else the first theme no job uses in all six colours; else a theme
// picked by `runCounter`, which keeps turning for the program's run.
_COLOR_SCHEME PickFreeScheme(const QList<_COLOR_SCHEME>& existing, int& runCounter);
// The pick above over the jobs of the database (none when they cannot be read).
_COLOR_SCHEME FreeSchemeForNewJob(Database& db, int& runCounter);
// The process-wide counter of the pick above.
int& FreeSchemeRunCounter();

// The database's default job (the persistent values): read and changed
// through the store's persistent-value helpers.
[[nodiscard]] bool SetDefaultJob(Database& db, int persistentRowId, int jobId, QString* error);

// What the job removal needs from the main window once the job is gone.
struct JobRemovalHooks {
    // Clears the job selection and reloads the job list; false when the list
    // could not be reloaded.
    std::function<bool()> reloadJobs;
    // Refreshes the main window.
    std::function<void()> refresh;
};

enum class RemoveJobResult { Refused, Stopped, Failed, Removed };

// The Remove Job command on the job `jobId` (-1 for none or the placeholder):
// refuses the last job, asks for confirmation (the confirmation word when day
// records of employees would go too), asks for the passwords of the
// employees concerned with three wrong attempts in all, deletes the job with
// its day records and compacts the database.
[[nodiscard]] RemoveJobResult RemoveJob(Database& db, Prompter& prompter, int jobId,
                                        const JobRemovalHooks& hooks);
