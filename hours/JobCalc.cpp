#include "hours/JobCalc.h"

#include "base/StringTable.h"
#include "hours/Holidays.h"
#include "store/Database.h"

namespace {
DateTime DateTimeColumn(const Database& db, const char16_t* name, bool& ok, QString* error) {
    DateTime value;
    const int index = db.ColumnIndex(name);
    if (index < 0 || !db.ColumnDateTime(index, value, error))
        ok = false;
    return value;
}

int IntColumn(const Database& db, const char16_t* name, bool& ok, QString* error) {
    int value = 0;
    const int index = db.ColumnIndex(name);
    if (index < 0 || db.ColumnIsNull(index)) // a NULL reads as 0
        return 0;
    if (!db.ColumnInt(index, value, error))
        ok = false;
    return value;
}
} // namespace

bool ReadJobCalcColumns(Database& db, int jobId, JobCalcColumns& job, QString* error) {
    const QString sql = QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3")
                            .arg(QStringLiteral("t2"), QStringLiteral("f0"), QString::number(jobId));
    if (db.Query(sql, error) != Database::Row) {
        db.Finalize();
        return false;
    }
    bool ok = true;
    job.weekdayBegin = DateTimeColumn(db, u"f2", ok, error);
    job.weekdayEnd = DateTimeColumn(db, u"f3", ok, error);
    job.saturdayBegin = DateTimeColumn(db, u"f4", ok, error);
    job.saturdayEnd = DateTimeColumn(db, u"f5", ok, error);
    job.sundayBegin = DateTimeColumn(db, u"f6", ok, error);
    job.sundayEnd = DateTimeColumn(db, u"f7", ok, error);
    job.holidayBegin = DateTimeColumn(db, u"f8", ok, error);
    job.holidayEnd = DateTimeColumn(db, u"f9", ok, error);
    job.flags = IntColumn(db, u"fa", ok, error);
    job.lunchMinutes = IntColumn(db, u"fb", ok, error);
    job.lunchThresholdMinutes = IntColumn(db, u"fc", ok, error);
    job.holidayHours = 0;
    const int hoursIndex = db.ColumnIndex(u"fd");
    if (hoursIndex >= 0 && !db.ColumnIsNull(hoursIndex) &&
        !db.ColumnDouble(hoursIndex, job.holidayHours, error))
        ok = false;
    job.itemizedName.clear();
    const int nameIndex = db.ColumnIndex(u"fe");
    if (nameIndex >= 0)
        db.ColumnText(nameIndex, job.itemizedName);
    job.holidayBackground = static_cast<quint32>(IntColumn(db, u"fj", ok, error));
    job.holidayText = static_cast<quint32>(IntColumn(db, u"fk", ok, error));
    db.Finalize();
    return ok;
}

double WorkdayLengthOf(const DateTime& begin, const DateTime& end) {
    if (!begin.isValid() || !end.isValid())
        return 0;
    return TimeSpanHours(begin, end, true);
}

void ApplyJobToCalcSettings(JobCalcSettings& settings, const JobCalcColumns* job) {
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
    settings.minimumLunch = job->lunchMinutes / 60.0;
    settings.lunchThreshold = job->lunchThresholdMinutes / 60.0;
    settings.autobillHolidays = (job->flags & kJobFlagAutobillHolidays) != 0;
    settings.autobillHours = job->holidayHours;
    settings.itemizedColumnName =
        (job->flags & kJobFlagRenameItemized) ? job->itemizedName : S(Str::HrsItemized);
    settings.holidayBackground = job->holidayBackground;
    settings.holidayText = job->holidayText;
}

bool LoadJobCalcSettings(Database& db, int jobId, JobCalcSettings& settings, QString* error) {
    JobCalcColumns job;
    const bool read = ReadJobCalcColumns(db, jobId, job, error);
    ApplyJobToCalcSettings(settings, read ? &job : nullptr);
    return read;
}

void SetShownMonth(JobCalcSettings& settings, const DateTime& shownDate, const QList<_HOLIDAY_DEF>& defs) {
    settings.shownDate = shownDate;
    settings.holidays = BuildYearHolidays(defs, shownDate.date());
    settings.lunchSeen = false;
}
