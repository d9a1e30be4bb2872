#pragma once

#include "hours/HoursCalc.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

class Database;

// What the grid and the printout show for one day of the month.
struct DayRow {
    // Set: the day's record is looked up by date in the month's result set;
    // clear: the current row of the result set is the day's record.
    bool matchByDate = true;
    int day = 0;
    int month = 0;
    int year = 0;

    QString timeIn, lunchIn, lunchOut, timeOut;
    QString hoursText, overtimeText;
    QString itemized;
    QString comments; // the holiday's name, then the record's comments
    bool isHoliday = false;
    quint32 holidayBackground = 0;
    quint32 holidayText = 0;
    int recordId = -1;
    bool hasData = false; // a record, or automatic hours for a holiday
    bool lunchApplied = false;
    double hours = 0;
    double overtime = 0;

    QDate date() const { return QDate(year, month, day); }
    // The texts of grid cells 1 to 8: the four times, hours, overtime, itemized, comments.
    QStringList cellTexts() const;
};

// The lunch mark after a day's hours when the mandatory lunch was applied.
inline constexpr const char* kLunchMarkGrid = "*";
inline constexpr const char* kLunchMarkHtml = "<font class=\"sm\"><sup>*</sup></font>";

// A stored time as the grid writes it: the locale's short time format
// without seconds; empty when not set.
QString DayTimeText(const DateTime& time, const QLocale& locale);

// The query for one employee's records of one job in the month of `anyDay`:
// from the month's first day inclusive to the next month's first day exclusive.
QString MonthQuerySql(int employeeId, int jobId, const QDate& anyDay);

// Creates, when missing, the index that lets the month query go straight to
// one employee's records of one job in one month. The schema's single-column
// indexes leave SQLite walking every record of the employee, so a month
// would cost more the longer the employee's history. Files keep working
// with programs that do not know the index.
bool EnsureMonthQueryIndex(Database& db, QString* error = nullptr);

// Fills `row` for its day from the open result set of the month query (or a
// one-record result set, with match by date clear). `rowReady` tells whether
// the result set stands on a row. In HTML mode (the printout) the lunch mark
// is the HTML one. Sets the settings' lunch-seen flag when the lunch was
// applied. Returns whether a record was found for the day.
bool FillDayRow(JobCalcSettings& settings, Database& db, bool rowReady, bool htmlMode, const QLocale& locale,
                DayRow& row, _CALC_HRS_ERROR* problem = nullptr);

// Runs the month query for the settings' shown month and fills one row per
// day, rewinding the result set before each day. Problems of kind 1..3 are
// appended to `problems` in day order when it is given. False (with the
// rows left empty) when the query fails.
bool FillMonthRows(JobCalcSettings& settings, Database& db, int employeeId, int jobId, bool htmlMode,
                   const QLocale& locale, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems = nullptr,
                   QString* error = nullptr);

// The shown month's totals for the status bar, written into the settings:
// hours (-1 when the records cannot be read) and overtime. Holidays of the
// month that the job bills automatically count unless a record of that day
// gave hours or overtime. Returns the month hours.
double MonthTotals(JobCalcSettings& settings, Database& db, int jobId, int employeeId,
                   QString* error = nullptr);

// The totals at the foot of the printout.
struct PrintTotals {
    int daysWorked = 0;
    double hours = 0;
    double overtime = 0;
    bool lunchNote = false; // some day had the mandatory lunch applied
    int itemizedCount = 0;
};
PrintTotals SumPrintTotals(const QList<DayRow>& rows);

// The items of an itemized text: split at "," and ";", each item with at
// least one letter or digit counts one.
int CountItemized(const QString& itemized);

// The printout's total texts: empty for zero.
struct PrintTotalTexts {
    QString daysWorked, hours, overtime, itemizedCount;
};
PrintTotalTexts FormatPrintTotals(const PrintTotals& totals, const QLocale& locale);
