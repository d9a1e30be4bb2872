#pragma once

#include "hours/HoursCalc.h"
#include "store/HolidayStore.h"

#include <QList>
#include <QString>

class Database;

// The columns of a job record that the calculation reads. The
// job dialog's record can fill one of these; the calculation needs no more.
struct JobCalcColumns {
    // Workday begin and end per kind of day; a kind not in use has both unset.
    DateTime weekdayBegin, weekdayEnd;
    DateTime saturdayBegin, saturdayEnd;
    DateTime sundayBegin, sundayEnd;
    DateTime holidayBegin, holidayEnd;
    int flags = 0;                 // JobFlag bits
    int lunchMinutes = 0;          // mandatory lunch break
    int lunchThresholdMinutes = 0; // workday length from which the lunch applies
    double holidayHours = 0;       // billed automatically for a holiday
    QString itemizedName;          // the job's own title for the Itemized column
    quint32 holidayBackground = 0;
    quint32 holidayText = 0;
};

struct JobRecord;

// The calculation's part of a job record.
JobCalcColumns JobCalcColumnsOf(const JobRecord& record);

// Reads the job (LoadJob) and takes the calculation's part. False when the
// query fails or finds no row (then with an empty error text).
[[nodiscard]] bool ReadJobCalcColumns(Database& db, int jobId, JobCalcColumns& job, QString* error = nullptr);

// The length of a kind of day: begin to end, equal times being 24 hours; 0
// when that kind of day is not in use.
double WorkdayLengthOf(const DateTime& begin, const DateTime& end);

// Sets the job's part of the settings from its record; without a record
// (the job cannot be read) every workday is 24 hours and no rule applies.
// The shown date, the holidays and the month values are left alone.
void ApplyJobToCalcSettings(JobCalcSettings& settings, const JobCalcColumns* job);

// Reads the job and applies it; false (with the 24-hour settings applied)
// when the job cannot be read.
[[nodiscard]] bool LoadJobCalcSettings(Database& db, int jobId, JobCalcSettings& settings,
                                       QString* error = nullptr);

// Moves the settings to another shown date: the holidays of its year are
// rebuilt from the definitions and the lunch-seen flag starts over.
void SetShownMonth(JobCalcSettings& settings, const DateTime& shownDate, const QList<_HOLIDAY_DEF>& defs);
