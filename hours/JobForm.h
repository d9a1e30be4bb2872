#pragma once

#include "store/Jobs.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <array>
#include <optional>

class Database;
class Prompter;
class QSettings;
struct Settings;

// The add/edit job dialog (CAddSite) as core sees it: the values of its
// fields, the checks of its OK button and what it writes.

// The fields the dialog may put the focus on after a refused OK.
enum class JobField {
    None,
    Name,
    Begin, // of `JobFormResult::dayType`
    End,
    ThresholdHours,
    LunchHours,
    LunchMinutes,
    HolidayHours,
};

struct JobFormValues {
    QString name;
    // Per day type: the box, and the two pickers (an invalid time is a picker
    // without a valid time).
    std::array<bool, JobDayTypeCount> dayUsed{};
    std::array<QTime, JobDayTypeCount> begin{};
    std::array<QTime, JobDayTypeCount> end{};
    bool mandatoryLunch = false;
    // The hour and minute fields of the two lengths, as typed.
    QString thresholdHours, thresholdMinutes;
    QString lunchHours, lunchMinutes;
    bool autobill = false;
    QString holidayHours; // as typed, in the user's locale
    bool renameItemized = false;
    QString itemizedName;
    bool printOnlyDaysWorked = false;
    // The theme picker's selected scheme; nothing when it cannot be resolved.
    std::optional<_COLOR_SCHEME> colors;
    bool defaultJob = false;
};

enum class JobDialogMode { Add, Edit };

// The dialog's title: "Add New Job" or "Edit Job", with the application
// title appended while the main window is not shown yet.
QString JobDialogTitle(JobDialogMode mode, bool mainWindowVisible);

// A length in minutes as the dialog's pair of fields shows it: the hours,
// empty when 0, and the remaining minutes.
std::pair<QString, QString> MinutesToFields(int minutes);
// The pair read back: hours x 60 + minutes; each field a decimal integer,
// empty as 0; -1 when either is negative.
[[nodiscard]] int FieldsToMinutes(const QString& hours, const QString& minutes);

// The length label beside a day type: "(All overtime)", "(?)",
// "(All worktime)" or "(8 hrs)".
QString WorkdayLengthLabel(bool used, const QTime& begin, const QTime& end, const QLocale& locale);

// "weekdays, Saturdays and Sundays": the day types named in order, the last
// one joined by " and ".
QString DayTypeList(const QList<int>& dayTypes);

// Add mode: the fields filled from the new-job defaults of the settings.
JobFormValues NewJobFormFromSettings(const Settings& settings, const QLocale& userLocale);
// Edit mode: the fields of a stored job; `defaultJobId` ticks the default box.
JobFormValues JobFormFromRecord(const JobRecord& job, int defaultJobId, const QLocale& userLocale);
// The dialog's values become the defaults for the next new job, in the
// process-wide values and in the settings store.
[[nodiscard]] bool WriteNewJobDefaults(Settings& settings, QSettings& store, const JobFormValues& values,
                                       const QLocale& userLocale);

struct JobFormResult {
    bool accepted = false;
    JobField focus = JobField::None;
    int dayType = -1; // for the Begin and End fields
    QString message;  // the refusal shown, empty for a declined question
    JobRecord record; // the values to write, when accepted
};

// The OK checks in their order, each refusal shown through the prompter
// (errors) or asked (the lunch and holiday-hours questions). On acceptance
// `record` holds the job to write; `current` gives its ID and the colours to
// keep when the picker cannot be resolved. Times go onto `today`.
[[nodiscard]] JobFormResult CheckJobForm(const JobFormValues& values, const JobRecord& current,
                                         const QDate& today, const QLocale& userLocale, Prompter& prompter);

// Everything the OK button does: the checks, the new-job defaults, the insert
// (with the duplicate-name check) or update, and the default job. True when
// the dialog may close; in add mode `jobId` receives the new job's ID.
struct JobDialogState {
    JobDialogMode mode = JobDialogMode::Add;
    int jobId = -1;
    bool wasDefault = false; // the default box when the dialog opened
    JobRecord current;       // the edited job (edit mode), or the new job's colours
};
[[nodiscard]] JobFormResult SaveJobForm(Database& db, Prompter& prompter, Settings& settings,
                                        QSettings& store, const QLocale& userLocale, const QDate& today,
                                        JobDialogState& state, const JobFormValues& values,
                                        int persistentRowId, int& defaultJobId);

// Opening the dialog in edit mode: false (and the user told) when the job
// cannot be read.
[[nodiscard]] bool OpenJobForEdit(Database& db, Prompter& prompter, int jobId, JobRecord& job);
