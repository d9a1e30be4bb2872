/*
 * Backs the job dialog. It converts job records and the stored new-job defaults into form values
 * and back, checks the form, and writes it to the database. SaveJobForm runs CheckJobForm first,
 * which builds a candidate record from the current one and stops at the first bad field. It then
 * saves the form as the defaults for new jobs, inserts or updates the job, and finally changes the
 * default job. JobDialogState carries the mode, job id and last saved record between calls, so
 * pressing OK again after a partial failure continues from what was already saved.
 */
#include "hours/JobForm.h"

#include "base/AppInfo.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "base/UserText.h"
#include "grid/TimeInput.h"
#include "hours/HoursCalc.h"
#include "hours/HoursText.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QSettings>
#include <QStringList>
#include <cmath>

namespace {

// The default workday times kept in the settings are read in this fixed locale, whatever the
// user's locale is.
const QLocale& UsLocale() {
    static const QLocale us(QLocale::English, QLocale::UnitedStates);
    return us;
}

// The message, a blank line, then the database's error text.
QString Joined(const QString& message, const QString& error) {
    return fillPrintf(QStringLiteral("%s\n\n%s"), {message, error});
}

// Seconds are dropped: 13:45:30 gives 825. An invalid time gives nothing, which TimeSpanHours
// turns into -1.
DayMinute ToDayMinute(const QTime& t) {
    if (!t.isValid())
        return std::nullopt;
    return t.hour() * 60 + t.minute();
}

// A decimal integer as the C runtime reads one: leading blanks, a sign and
// the digits up to the first other character; nothing readable is 0.
int LeadingInt(const QString& text) {
    // For example, "  -7m" gives -7 and "12abc" gives 12.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    qint64 value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i++].unicode() - u'0');
        // The value is capped at the int maximum while digits accumulate, so a long run of digits
        // cannot overflow; with a minus sign it becomes the negated maximum.
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

// These tables and kDayTypeKeys are indexed by the same day-type number t as a record's begin and
// end arrays, so their order must stay the same.
constexpr Str kBeginMessages[] = {Str::JobBeginWeekdays, Str::JobBeginSaturdays, Str::JobBeginSundays,
                                  Str::JobBeginHolidays};
constexpr Str kEndMessages[] = {Str::JobEndWeekdays, Str::JobEndSaturdays, Str::JobEndSundays,
                                Str::JobEndHolidays};
constexpr Str kListNames[] = {Str::JobListWeekdays, Str::JobListSaturdays, Str::JobListSundays,
                              Str::JobListHolidays};

struct DayTypeKeys {
    const char* in;
    const char* out;
};
// The settings keys under which each day type's default begin and end times are stored.
constexpr DayTypeKeys kDayTypeKeys[] = {{"WorkdayInWeekdays", "WorkdayOutWeekdays"},
                                        {"WorkdayInSat", "WorkdayOutSat"},
                                        {"WorkdayInSun", "WorkdayOutSun"},
                                        {"WorkdayInHoli", "WorkdayOutHoli"}};

// Shows the error prompt and returns a result that is not accepted. It carries the message, the
// field to focus and, for begin or end fields, the day type (-1 otherwise).
JobFormResult Refuse(Prompter& prompter, Str message, JobField focus, int dayType = -1) {
    JobFormResult r;
    r.message = S(message);
    r.focus = focus;
    r.dayType = dayType;
    prompter.message(r.message, PromptIcon::Error);
    return r;
}

// Text that cannot be read or is not finite counts as 0, so "abc" gives 0. Parsing follows the
// user's locale, where "7,5" can read as 7.5.
double ReadHolidayHours(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double v = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

} // namespace

QString JobDialogTitle(JobDialogMode mode, bool mainWindowVisible) {
    QString title = S(mode == JobDialogMode::Add ? Str::JobTitleAdd : Str::JobTitleEdit);
    // The product name is appended only when the main window is hidden.
    if (!mainWindowVisible)
        title += QStringLiteral(" - ") + QString::fromLatin1(AppInfo::kProductName);
    return title;
}

// 90 gives "1" and "30"; 45 gives an empty hours field and "45".
std::pair<QString, QString> MinutesToFields(int minutes) {
    const int hours = minutes / 60;
    return {hours == 0 ? QString() : QString::number(hours), QString::number(minutes % 60)};
}

// Empty fields read as 0, so "" and "45" give 45, and "1" and "30" give 90. A negative field in
// either box gives -1, which the checks treat as invalid. Totals beyond the int range are capped.
int FieldsToMinutes(const QString& hours, const QString& minutes) {
    const int h = LeadingInt(hours);
    const int m = LeadingInt(minutes);
    if (h < 0 || m < 0)
        return -1;
    const qint64 total = qint64(h) * 60 + m;
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : int(total);
}

// An unused day shows the all-overtime label, and a used day with a missing time shows "(?)".
// Equal times (24 hours) show the all-worktime label; otherwise 08:00 to 16:30 shows "(8.5 hrs)".
QString WorkdayLengthLabel(bool used, const QTime& begin, const QTime& end, const QLocale& locale) {
    if (!used)
        return QStringLiteral("(%1)").arg(S(Str::JobLengthAllOvertime));
    if (!begin.isValid() || !end.isValid())
        return QStringLiteral("(?)");
    const double hours = TimeSpanHours(ToDayMinute(begin), ToDayMinute(end), true);
    if (hours >= 24)
        return QStringLiteral("(%1)").arg(S(Str::JobLengthAllWorktime));
    return QStringLiteral("(%1)").arg(HoursLabel(FormatHours(hours, false, locale)));
}

// Names are joined by commas, with the "and" word before the last: three types give "A, B and C",
// and two give "A and B".
QString DayTypeList(const QList<int>& dayTypes) {
    QString list;
    for (qsizetype i = 0; i < dayTypes.size(); ++i) {
        if (i > 0)
            list += i == dayTypes.size() - 1 ? u' ' + S(Str::JobListAnd) + u' ' : QStringLiteral(", ");
        list += S(kListNames[dayTypes[i]]);
    }
    return list;
}

JobFormValues NewJobFormFromSettings(const Settings& s, const QLocale& userLocale) {
    JobFormValues v;
    const QString texts[JobDayTypeCount][2] = {{s.workdayInWeekdays, s.workdayOutWeekdays},
                                               {s.workdayInSat, s.workdayOutSat},
                                               {s.workdayInSun, s.workdayOutSun},
                                               {s.workdayInHoli, s.workdayOutHoli}};
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const QString& in = texts[t][0];
        const QString& out = texts[t][1];
        // A day type counts as used only when both stored texts are non-blank. The times are
        // parsed either way, so an unused day may still bring its times into the form.
        v.dayUsed[std::size_t(t)] = !in.trimmed().isEmpty() && !out.trimmed().isEmpty();
        v.begin[std::size_t(t)] = ReadLocaleTime(in, UsLocale());
        v.end[std::size_t(t)] = ReadLocaleTime(out, UsLocale());
    }
    v.mandatoryLunch = s.useMandatoryLunch;
    // Negative stored minutes are shown as 0.
    std::tie(v.lunchHours, v.lunchMinutes) = MinutesToFields(std::max(0, s.mandatoryLunchMin));
    std::tie(v.thresholdHours, v.thresholdMinutes) =
        MinutesToFields(std::max(0, s.minWrkDayMin4MandatoryLunch));
    v.autobill = s.autobill4Holidays;
    v.holidayHours = userLocale.toString(s.autoHrsHoliday, 'f', 2);
    v.renameItemized = s.renameItemized;
    v.itemizedName = s.itemizedName;
    v.printOnlyDaysWorked = s.prntOnlyDaysWrkd;
    v.defaultJob = false;
    return v;
}

JobFormValues JobFormFromRecord(const JobRecord& job, int defaultJobId, const QLocale& userLocale) {
    JobFormValues v;
    v.name = job.name;
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        v.dayUsed[i] = job.dayTypeInUse(t);
        // Only the time of day is kept; an unset begin or end becomes an invalid time.
        v.begin[i] = job.begin[i].isValid() ? job.begin[i].time() : QTime();
        v.end[i] = job.end[i].isValid() ? job.end[i].time() : QTime();
    }
    v.mandatoryLunch = job.flags & kJobFlagMandatoryLunch;
    std::tie(v.lunchHours, v.lunchMinutes) = MinutesToFields(job.lunchMinutes);
    std::tie(v.thresholdHours, v.thresholdMinutes) = MinutesToFields(job.lunchThresholdMinutes);
    v.autobill = job.flags & kJobFlagAutobillHolidays;
    v.holidayHours = userLocale.toString(job.holidayHours, 'f', 2);
    v.renameItemized = job.flags & kJobFlagRenameItemized;
    v.itemizedName = job.itemizedName;
    v.printOnlyDaysWorked = job.flags & kJobFlagPrintOnlyDaysWorked;
    v.colors = job.colors;
    // The checkbox starts ticked only for the job whose id equals the current default.
    v.defaultJob = job.id == defaultJobId;
    return v;
}

bool WriteNewJobDefaults(Settings& s, QSettings& store, const JobFormValues& v, const QLocale& userLocale) {
    s.useMandatoryLunch = v.mandatoryLunch;
    // A negative field (FieldsToMinutes giving -1) is stored as 0.
    s.mandatoryLunchMin = std::max(0, FieldsToMinutes(v.lunchHours, v.lunchMinutes));
    s.minWrkDayMin4MandatoryLunch = std::max(0, FieldsToMinutes(v.thresholdHours, v.thresholdMinutes));
    QString* texts[JobDayTypeCount][2] = {{&s.workdayInWeekdays, &s.workdayOutWeekdays},
                                          {&s.workdayInSat, &s.workdayOutSat},
                                          {&s.workdayInSun, &s.workdayOutSun},
                                          {&s.workdayInHoli, &s.workdayOutHoli}};
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        // A day type is stored only when it is used and both times are valid. Otherwise both keys
        // become empty, which NewJobFormFromSettings reads back as an unused day.
        const bool used = v.dayUsed[i] && v.begin[i].isValid() && v.end[i].isValid();
        *texts[t][0] = used ? UsTimeText(QTime(v.begin[i].hour(), v.begin[i].minute())) : QString();
        *texts[t][1] = used ? UsTimeText(QTime(v.end[i].hour(), v.end[i].minute())) : QString();
    }
    s.autobill4Holidays = v.autobill;
    s.autoHrsHoliday = ReadHolidayHours(v.holidayHours, userLocale);
    s.renameItemized = v.renameItemized;
    // The name is trimmed again after limiting, since the cut can leave a trailing blank.
    s.itemizedName = Database::LimitText(WithoutControlCharacters(v.itemizedName).trimmed(),
                                         JobRecord::kMaxItemizedNameLength)
                         .trimmed();
    s.prntOnlyDaysWrkd = v.printOnlyDaysWorked;

    // The in-memory settings above are then mirrored into the store under their key names, and the
    // result of WriteSettings is returned.
    SetSettingInt(store, QStringLiteral("UseMandatoryLunch"), s.useMandatoryLunch ? 1 : 0);
    SetSettingInt(store, QStringLiteral("MandatoryLunchMin"), s.mandatoryLunchMin);
    SetSettingInt(store, QStringLiteral("MinWrkDayMin4MandatoryLunch"), s.minWrkDayMin4MandatoryLunch);
    for (int t = 0; t < JobDayTypeCount; ++t) {
        SetSettingText(store, QLatin1String(kDayTypeKeys[t].in), *texts[t][0]);
        SetSettingText(store, QLatin1String(kDayTypeKeys[t].out), *texts[t][1]);
    }
    SetSettingInt(store, QStringLiteral("Autobill4Holidays"), s.autobill4Holidays ? 1 : 0);
    SetSettingText(store, QStringLiteral("AutoHrsHoliday"), QString::asprintf("%.2f", s.autoHrsHoliday));
    SetSettingInt(store, QStringLiteral("RenameItemized"), s.renameItemized ? 1 : 0);
    SetSettingText(store, QStringLiteral("ItemizedName"), s.itemizedName);
    SetSettingInt(store, QStringLiteral("PrntOnlyDaysWrkd"), s.prntOnlyDaysWrkd ? 1 : 0);
    return WriteSettings(store);
}

JobFormResult CheckJobForm(const JobFormValues& v, const JobRecord& current, const QDate& today,
                           const QLocale& userLocale, Prompter& prompter) {
    // Starting from the current record keeps the fields the form does not set, such as the id, and
    // the colours when none are given.
    JobRecord job = current;

    // 1. The name.
    job.name =
        Database::LimitText(WithoutControlCharacters(v.name).trimmed(), JobRecord::kMaxNameLength).trimmed();
    // The name is cleaned, cut to the length limit and trimmed twice, so a name made only of
    // blanks or control characters is refused.
    if (job.name.isEmpty())
        return Refuse(prompter, Str::JobNameRequired, JobField::Name);

    // 2. The workdays of the day types in use.
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        if (!v.dayUsed[i]) {
            // An unused day type has both its times cleared, which marks it as unused in the
            // record.
            job.begin[i] = DateTime();
            job.end[i] = DateTime();
            continue;
        }
        if (!v.begin[i].isValid())
            return Refuse(prompter, kBeginMessages[t], JobField::Begin, t);
        if (!v.end[i].isValid())
            return Refuse(prompter, kEndMessages[t], JobField::End, t);
        // Times are stored on today's date with seconds dropped.
        job.begin[i] = DateTime::fromDateAndTime(today, QTime(v.begin[i].hour(), v.begin[i].minute()));
        job.end[i] = DateTime::fromDateAndTime(today, QTime(v.end[i].hour(), v.end[i].minute()));
    }

    // 3. The mandatory lunch and the workday it applies from.
    job.lunchThresholdMinutes = FieldsToMinutes(v.thresholdHours, v.thresholdMinutes);
    job.lunchMinutes = FieldsToMinutes(v.lunchHours, v.lunchMinutes);
    if (v.mandatoryLunch) {
        // The threshold is checked first. A lunch of 0 (both fields empty or zero) counts as not
        // set, while a negative field counts as invalid.
        if (job.lunchThresholdMinutes == -1)
            return Refuse(prompter, Str::JobThresholdBad, JobField::ThresholdHours);
        if (job.lunchMinutes == 0)
            return Refuse(prompter, Str::JobLunchNotSet, JobField::LunchMinutes);
        if (job.lunchMinutes < 0)
            return Refuse(prompter, Str::JobLunchBad, JobField::LunchHours);

        // 4. A lunch that would take the whole workday.
        QList<int> swallowed;
        for (int t = 0; t < JobDayTypeCount; ++t) {
            const std::size_t i = std::size_t(t);
            if (!v.dayUsed[i])
                continue;
            const double hours = TimeSpanHours(ToDayMinute(v.begin[i]), ToDayMinute(v.end[i]), true);
            // For a 09:00 to 09:30 workday, hours is 0.5 and gives 30 minutes, so a 30-minute
            // lunch swallows it. Equal begin and end times give 1440 minutes.
            if (job.lunchMinutes >= int(hours * 60))
                swallowed.append(t);
        }
        // Answering No returns a default result, which is not accepted and carries no message.
        if (!swallowed.isEmpty() &&
            prompter.question(SF(Str::JobLunchTooLong, {DayTypeList(swallowed)}), PromptButtons::YesNo,
                              PromptAnswer::No, PromptIcon::Warning) != PromptAnswer::Yes)
            return {};
    }

    // 5. The hours billed for a holiday.
    job.holidayHours = ReadHolidayHours(v.holidayHours, userLocale);
    // Holiday hours are checked only when autobilling; unreadable text has already become 0 and
    // passes.
    if (v.autobill) {
        if (job.holidayHours < 0)
            return Refuse(prompter, Str::JobHolidayHoursBad, JobField::HolidayHours);
        // Declining a value over 24 hours refuses without a message, with focus on the holiday
        // hours field.
        if (job.holidayHours > 24 &&
            prompter.question(S(Str::JobHolidayHoursLarge), PromptButtons::YesNo, PromptAnswer::No,
                              PromptIcon::Warning) != PromptAnswer::Yes) {
            JobFormResult r;
            r.focus = JobField::HolidayHours;
            return r;
        }
    }

    // 6. The Itemized title and the colours.
    job.itemizedName = Database::LimitText(WithoutControlCharacters(v.itemizedName).trimmed(),
                                           JobRecord::kMaxItemizedNameLength)
                           .trimmed();
    // Without colours the form is still accepted with the current record's colours, and only an
    // error sound plays.
    if (v.colors)
        job.colors = *v.colors;
    else
        prompter.sound(PromptSound::Error);

    // The flags are rebuilt from the four checkboxes alone, so any other bit in the current record
    // is dropped.
    job.flags = (v.mandatoryLunch ? kJobFlagMandatoryLunch : 0) |
                (v.autobill ? kJobFlagAutobillHolidays : 0) |
                (v.renameItemized ? kJobFlagRenameItemized : 0) |
                (v.printOnlyDaysWorked ? kJobFlagPrintOnlyDaysWorked : 0);

    JobFormResult r;
    r.accepted = true;
    r.record = job;
    return r;
}

JobFormResult SaveJobForm(Database& db, Prompter& prompter, Settings& settings, QSettings& store,
                          const QLocale& userLocale, const QDate& today, JobDialogState& state,
                          const JobFormValues& values, int persistentRowId, int& defaultJobId) {
    JobRecord current = state.current;
    // In Add mode the candidate gets -1 as its id.
    current.id = state.mode == JobDialogMode::Edit ? state.jobId : -1;
    JobFormResult r = CheckJobForm(values, current, today, userLocale, prompter);
    if (!r.accepted)
        return r;
    // A failure to save the new-job defaults is only reported; the job is still saved.
    if (!WriteNewJobDefaults(settings, store, values, userLocale))
        prompter.message(SF(Str::RegistrySaveFailed, {QString::fromLatin1(AppInfo::kSupportAddress)}),
                         PromptIcon::Error);

    QString error;
    if (state.mode == JobDialogMode::Add) {
        namespace J = Schema::Job;
        int rc = Database::Failed;
        {
            // The lookup runs in its own scope, so the guard ends before the insert.
            Database::StatementGuard guard(db);
            rc = db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`='%4' COLLATE UTF8CI")
                              .arg(J::kId, J::kTable, J::kName, Database::QuoteText(r.record.name)),
                          &error);
        }
        // A returned row means a job with this name already exists under the query's collation.
        if (rc == Database::Row) {
            r.accepted = false;
            r.focus = JobField::Name;
            r.message = SF(Str::JobNameExists, {r.record.name});
            prompter.message(r.message, PromptIcon::Error);
            return r;
        }
        int newId = 0;
        // A failed name lookup is reported like a failed insert, carrying the lookup's error text.
        if (rc == Database::Failed || !db.Execute(InsertJobSql(r.record), &newId, &error)) {
            r.accepted = false;
            r.message = Joined(S(Str::JobAddFailed), error);
            prompter.message(r.message, PromptIcon::Error);
            return r;
        }
        r.record.id = newId;
        // From here on the job exists: should the default-job write below fail,
        // a second OK must update this job, not add it again.
        state.mode = JobDialogMode::Edit;
        state.jobId = newId;
    } else if (!db.Execute(UpdateJobSql(r.record), &error)) {
        r.accepted = false;
        r.message = Joined(S(Str::JobUpdateFailed), error);
        prompter.message(r.message, PromptIcon::Error);
        return r;
    }
    // The saved record is kept before the default-job change, so a retry after that step fails
    // starts from what is already stored.
    state.current = r.record;

    // The default changes only when the checkbox differs from what it was when the dialog opened.
    // Unticking sets 0, and ticking sets this job's id.
    int newDefault = defaultJobId;
    if (state.wasDefault && !values.defaultJob)
        newDefault = 0;
    else if (!state.wasDefault && values.defaultJob)
        newDefault = r.record.id;
    if (newDefault != defaultJobId) {
        // On failure, defaultJobId and wasDefault stay as they were, so the next OK tries the
        // change again while the job itself stays saved.
        if (!SetDefaultJob(db, persistentRowId, newDefault, &error)) {
            r.accepted = false;
            r.message = Joined(S(Str::JobUpdateFailed), error);
            prompter.message(r.message, PromptIcon::Error);
            return r;
        }
        defaultJobId = newDefault;
        state.wasDefault = values.defaultJob;
    }
    return r;
}

bool OpenJobForEdit(Database& db, Prompter& prompter, int jobId, JobRecord& job) {
    QString error;
    if (LoadJob(db, jobId, job, &error))
        return true;
    // The load error is shown after the message, separated by a blank line.
    prompter.message(Joined(S(Str::JobEditLoadFailed), error), PromptIcon::Error);
    return false;
}
