/*
 * Builds the main window's data that needs no widget: the job and employee picker lists, the time
 * sheet's headers and default columns, the sample texts the window measures for column widths, and
 * the status bar texts. Picker lists are read row by row through listTable, filled by a per-table
 * reader, and then sorted for the locale. The window passes its measured widths to
 * DefaultSheetColumns and a StatusInput snapshot to ComputeStatusTexts.
 */
#include "app/MainWindowCore.h"

#include "base/StringTable.h"
#include "grid/TimeInput.h"
#include "hours/DayRow.h"
#include "hours/HoursText.h"
#include "store/Database.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/Schema.h"

#include <QCollator>
#include <algorithm>

namespace {
// A stable sort with a case-insensitive collator keeps names that compare equal, such as "smith"
// and "Smith", in the order the table gave them.
void sortEntries(QList<PickerEntry>& list, const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(), [&](const PickerEntry& a, const PickerEntry& b) {
        return collator.compare(a.text, b.text) < 0;
    });
}

// Runs SELECT * on the table and calls read once for each row; read fills the entry from the
// current row. A false from read stops at once with false. The result is true only when the rows
// end with NoRow; any other result from Query or NextRow is a failure reported through error. out
// is cleared first, so after a failure it holds only the rows read before it.
template <typename Read>
bool listTable(Database& db, Schema::Name table, QList<PickerEntry>& out, QString* error, Read read) {
    out.clear();
    Database::StatementGuard guard(db);
    int r = db.Query(QStringLiteral("SELECT * FROM `%1`").arg(table), error);
    while (r == Database::Row) {
        PickerEntry e;
        if (!read(e))
            return false;
        out << e;
        r = db.NextRow(error);
    }
    return r == Database::NoRow;
}
} // namespace

bool ListJobs(Database& db, const QLocale& locale, QList<PickerEntry>& jobs, QString* error) {
    const bool ok = listTable(db, Schema::Job::kTable, jobs, error, [&](PickerEntry& e) {
        JobRecord job;
        if (!ReadJobRow(db, job, error))
            return false;
        e.id = job.id;
        e.text = job.name;
        return true;
    });
    if (ok)
        sortEntries(jobs, locale);
    return ok;
}

bool ListEmployees(Database& db, const QLocale& locale, QList<PickerEntry>& employees, QString* error) {
    const bool ok = listTable(db, Schema::Employee::kTable, employees, error, [&](PickerEntry& e) {
        EmployeeRecord employee;
        if (!ReadEmployeeRow(db, employee, error))
            return false;
        e.id = employee.id;
        e.text = DisplayName(employee.firstName, employee.lastName);
        return true;
    });
    if (ok)
        sortEntries(employees, locale);
    return ok;
}

// For example, 31 January 2000 moved by one month gives 29 February 2000.
QDate ShiftShownDate(const QDate& date, int months) {
    // QDate keeps the day of the month and limits it to the month reached.
    return date.addMonths(months);
}

std::array<QString, 9> SheetHeaders(const QString& itemizedHeader) {
    return {S(Str::ColDate), S(Str::ColTimeIn), S(Str::ColLunchIn), S(Str::ColLunchOut), S(Str::ColTimeOut),
            S(Str::ColHrs),  S(Str::ColOver),   itemizedHeader,     S(Str::ColComments)};
}

std::vector<gridlayout::ColumnDef> DefaultSheetColumns(int dateWidth, int timeWidth,
                                                       const QString& itemizedHeader) {
    const auto h = SheetHeaders(itemizedHeader);
    // The four time columns share one width. Hours and overtime get 54, Itemized gets 210, and
    // Comments gets 0.
    return {{h[0], dateWidth}, {h[1], timeWidth}, {h[2], timeWidth}, {h[3], timeWidth}, {h[4], timeWidth},
            {h[5], 54},        {h[6], 54},        {h[7], 210},       {h[8], 0}};
}

QStringList TimeWidthSamples(const QLocale& locale) {
    QStringList out;
    // 1440 minutes a day in steps of three gives 480 samples.
    out.reserve(480);
    // The time columns' format, worked out once for all of them.
    const TimeCellWriter writer(locale);
    for (int minute = 0; minute < 24 * 60; minute += 3)
        out << writer.text(QTime(minute / 60, minute % 60));
    return out;
}

QStringList DateWidthSamples(const QLocale& locale) {
    QStringList out;
    // 2000 is a leap year, so the loop yields 366 dates, 29 February included.
    out.reserve(366);
    const QString format = DayDateFormat(locale);
    for (QDate d(2000, 1, 1); d.year() == 2000; d = d.addDays(1))
        out << DayDateText(d, locale, format);
    return out;
}

StatusTexts ComputeStatusTexts(const StatusInput& in, const QLocale& locale) {
    StatusTexts t;
    // On the start page, or without calc settings, panes 0 to 5 stay empty and only the Caps and
    // Num panes can show text. Without a current row, the workday pane gets a default DateTime and
    // false for validity.
    if (!in.startPage && in.calc) {
        t.panes[0] = LunchNoteText(in.calc->lunchSeen);
        t.panes[1] = in.employeeName;
        t.panes[2] = in.jobName;
        t.panes[3] = MonthHoursText(in.calc->monthHours, locale);
        t.panes[4] = MonthOvertimeText(in.calc->monthOvertime, locale);
        const DateTime day =
            in.currentRowDate.isValid() ? DateTime::fromQDate(in.currentRowDate) : DateTime();
        t.panes[5] = WorkdayText(*in.calc, day, in.currentRowDate.isValid(), locale);
    }
    t.panes[6] = in.capsLock ? S(Str::StatusCaps) : QString();
    t.panes[7] = in.numLock ? S(Str::StatusNum) : QString();
    return t;
}
