#pragma once

#include "grid/TimeInput.h"
#include "hours/HoursCalc.h"
#include "hours/HoursText.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class Database;

// What the grid and the printout show for one day of the month.
struct DayRow {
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
[[nodiscard]] bool EnsureMonthQueryIndex(Database& db, QString* error = nullptr);

// One stored day record as the rows and the totals read it: a time or a
// date that cannot be read is "not set", a text that is NULL is empty.
struct DayRecord {
    int id = -1;
    DateTime date, timeIn, lunchIn, lunchOut, timeOut;
    QString itemized, comments;
};

// Reads every record of the month query for the month of `anyDay`, in the
// order of the result. False (with the list left empty) when the query or
// any step of it fails.
[[nodiscard]] bool ReadMonthRecords(Database& db, int employeeId, int jobId, const QDate& anyDay,
                                    QList<DayRecord>& records, QString* error = nullptr);

// Reads the record with the ID `recordId`; `found` tells whether there is
// one. False when the query fails.
[[nodiscard]] bool ReadDayRecord(Database& db, int recordId, DayRecord& record, bool& found,
                                 QString* error = nullptr);

// Writes the texts of day rows in one locale, the formats worked out once.
// A month repeats its times of day and its hours, so each text is written
// once and then given again.
class DayRowTexts {
  public:
    // In HTML mode (the printout) the lunch mark is the HTML one.
    DayRowTexts(const QLocale& locale, bool htmlMode);
    // A stored time as the grid writes it (DayTimeText).
    QString time(const DateTime& value) const;
    // Hours as FormatHours writes them, blank when zero.
    QString hours(double value) const;
    const QString& lunchMark() const { return m_lunchMark; }

  private:
    static constexpr std::size_t kWrittenKept = 64;
    TimeCellWriter m_times;
    HoursWriter m_hours;
    QString m_lunchMark;
    mutable std::vector<std::pair<int, QString>> m_written;         // minute of the day, text
    mutable std::vector<std::pair<double, QString>> m_writtenHours; // hours, text
};

// Fills `row` for its day from `record`, the day's record, or from nothing
// when the day has none (a holiday may still show its name and automatic
// hours). In HTML mode (the printout) the lunch mark is the HTML one. Sets
// the settings' lunch-seen flag when the lunch was applied. Returns whether
// there was a record.
bool FillDayRow(JobCalcSettings& settings, const DayRecord* record, bool htmlMode, const QLocale& locale,
                DayRow& row, _CALC_HRS_ERROR* problem = nullptr);
bool FillDayRow(JobCalcSettings& settings, const DayRecord* record, const DayRowTexts& texts, DayRow& row,
                _CALC_HRS_ERROR* problem = nullptr);

// One row per day of the settings' shown month from the month's records:
// each day shows the first record of the list whose date is that day.
// Problems of kind 1..3 are appended to `problems` in day order when it is
// given. False (with the rows left empty) when the shown date is not valid.
[[nodiscard]] bool FillMonthRows(JobCalcSettings& settings, const QList<DayRecord>& records, bool htmlMode,
                                 const QLocale& locale, QList<DayRow>& rows,
                                 QList<_CALC_HRS_ERROR>* problems = nullptr);

// FillMonthRows and then MonthTotals (below), each record calculated once.
[[nodiscard]] bool FillMonthRowsAndTotals(JobCalcSettings& settings, const QList<DayRecord>& records,
                                          const DayRowTexts& texts, QList<DayRow>& rows,
                                          QList<_CALC_HRS_ERROR>* problems = nullptr);

// Runs the month query for the settings' shown month and fills one row per
// day as above. False (with the rows left empty) when the month cannot be
// read.
[[nodiscard]] bool FillMonthRows(JobCalcSettings& settings, Database& db, int employeeId, int jobId,
                                 bool htmlMode, const QLocale& locale, QList<DayRow>& rows,
                                 QList<_CALC_HRS_ERROR>* problems = nullptr, QString* error = nullptr);

// The shown month's totals for the status bar from the month's records,
// written into the settings: hours and overtime, every record counted.
// Holidays of the month that the job bills automatically count unless a
// record of that day gave hours or overtime. Returns the month hours.
double MonthTotals(JobCalcSettings& settings, const QList<DayRecord>& records);

// The same from the month query; hours -1 (overtime 0) when the records
// cannot be read.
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
[[nodiscard]] int CountItemized(const QString& itemized);

// The printout's total texts: empty for zero.
struct PrintTotalTexts {
    QString daysWorked, hours, overtime, itemizedCount;
};
PrintTotalTexts FormatPrintTotals(const PrintTotals& totals, const QLocale& locale);
