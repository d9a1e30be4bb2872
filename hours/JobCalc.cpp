/*
 * Builds the job-dependent part of the settings that the hours calculation reads from a stored job
 * record. LoadJobCalcSettings reads the record with ReadJobCalcColumns, which keeps only the
 * calculation's columns, and then hands them to ApplyJobToCalcSettings. That step turns begin and
 * end pairs into workday lengths, minutes into hours and flag bits into booleans. The shown date,
 * the year's holidays and the month totals are not part of that step. SetShownMonth sets the date
 * and holidays separately, and must run again whenever the shown date moves to another year.
 */
#include "hours/JobCalc.h"

#include "base/StringTable.h"
#include "hours/Holidays.h"
#include "store/Database.h"
#include "store/Jobs.h"

JobCalcColumns JobCalcColumnsOf(const JobRecord& record) {
    JobCalcColumns job;
    job.weekdayBegin = record.begin[JobWeekdays];
    job.weekdayEnd = record.end[JobWeekdays];
    job.saturdayBegin = record.begin[JobSaturdays];
    job.saturdayEnd = record.end[JobSaturdays];
    job.sundayBegin = record.begin[JobSundays];
    job.sundayEnd = record.end[JobSundays];
    job.holidayBegin = record.begin[JobHolidays];
    job.holidayEnd = record.end[JobHolidays];
    job.flags = record.flags;
    job.lunchMinutes = record.lunchMinutes;
    job.lunchThresholdMinutes = record.lunchThresholdMinutes;
    job.holidayHours = record.holidayHours;
    job.itemizedName = record.itemizedName;
    job.holidayBackground = record.colors[_COLOR_SCHEME::HolidayBackground];
    job.holidayText = record.colors[_COLOR_SCHEME::HolidayText];
    return job;
}

bool ReadJobCalcColumns(Database& db, int jobId, JobCalcColumns& job, QString* error) {
    JobRecord record;
    if (!LoadJob(db, jobId, record, error))
        return false;
    job = JobCalcColumnsOf(record);
    return true;
}

// A kind of day with either time unset gets 0, so every paid hour on it is overtime. Equal times
// give 24 hours, and a span crossing midnight is measured forward: 22:00 to 06:00 gives 8.
double WorkdayLengthOf(const DateTime& begin, const DateTime& end) {
    if (!begin.isValid() || !end.isValid())
        return 0;
    return TimeSpanHours(begin, end, true);
}

void ApplyJobToCalcSettings(JobCalcSettings& settings, const JobCalcColumns* job) {
    // With no record, the settings fall back to 24-hour days with every rule off, so a failed read
    // never leaves the previous job's rules in place.
    if (!job) {
        settings.weekdayLength = settings.saturdayLength = settings.sundayLength = settings.holidayLength =
            24;
        settings.useMandatoryLunch = false;
        settings.minimumLunch = 0;
        settings.lunchThreshold = 0;
        settings.autobillHolidays = false;
        settings.autobillHours = 0;
        settings.itemizedColumnName = S(Str::HrsItemized);
        settings.holidayBackground = 0;
        settings.holidayText = 0;
        return;
    }
    settings.weekdayLength = WorkdayLengthOf(job->weekdayBegin, job->weekdayEnd);
    settings.saturdayLength = WorkdayLengthOf(job->saturdayBegin, job->saturdayEnd);
    settings.sundayLength = WorkdayLengthOf(job->sundayBegin, job->sundayEnd);
    settings.holidayLength = WorkdayLengthOf(job->holidayBegin, job->holidayEnd);
    settings.useMandatoryLunch = (job->flags & kJobFlagMandatoryLunch) != 0;
    // Stored minutes become hours: 30 gives 0.5, 45 gives 0.75.
    settings.minimumLunch = job->lunchMinutes / 60.0;
    settings.lunchThreshold = job->lunchThresholdMinutes / 60.0;
    settings.autobillHolidays = (job->flags & kJobFlagAutobillHolidays) != 0;
    settings.autobillHours = job->holidayHours;
    // The job's own title is used only while its rename flag is set; a stored name is otherwise
    // ignored.
    settings.itemizedColumnName =
        (job->flags & kJobFlagRenameItemized) ? job->itemizedName : S(Str::HrsItemized);
    settings.holidayBackground = job->holidayBackground;
    settings.holidayText = job->holidayText;
}

bool LoadJobCalcSettings(Database& db, int jobId, JobCalcSettings& settings, QString* error) {
    JobCalcColumns job;
    const bool read = ReadJobCalcColumns(db, jobId, job, error);
    // The settings are applied even when the read fails, and then hold the 24-hour fallback.
    ApplyJobToCalcSettings(settings, read ? &job : nullptr);
    return read;
}

void SetShownMonth(JobCalcSettings& settings, const DateTime& shownDate, const QList<_HOLIDAY_DEF>& defs) {
    settings.shownDate = shownDate;
    // The holidays are resolved for the year of the new date. The lunch flag restarts because it
    // only covers the days shown since this load.
    settings.holidays = BuildYearHolidays(defs, shownDate.date());
    settings.lunchSeen = false;
}
