#pragma once

#include "grid/GridLayout.h"
#include "hours/HoursCalc.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <array>
#include <vector>

class Database;

// The parts of the main window that need no widget: its lists, its
// navigation and the texts of its status bar.

// An entry of the job or employee picker.
struct PickerEntry {
    int id = -1;
    QString text;
};

// Every job by name, and every employee by display name, sorted
// alphabetically for the user's locale. False when the table cannot be read.
bool ListJobs(Database& db, const QLocale& locale, QList<PickerEntry>& jobs, QString* error = nullptr);
bool ListEmployees(Database& db, const QLocale& locale, QList<PickerEntry>& employees,
                   QString* error = nullptr);

// The shown date moved by `months` (negative: back): the day of the month is
// kept, limited to the days of the month reached.
QDate ShiftShownDate(const QDate& date, int months);

// The time sheet's default columns. `dateWidth` and `timeWidth` are measured
// by the window from its cell font.
std::vector<gridlayout::ColumnDef> DefaultSheetColumns(int dateWidth, int timeWidth,
                                                       const QString& itemizedHeader);
// The nine column headers, the Itemized one as given.
std::array<QString, 9> SheetHeaders(const QString& itemizedHeader);

// Every time of day in steps of three minutes, as the time columns show them;
// the window measures the widest to size those columns.
QStringList TimeWidthSamples(const QLocale& locale);
// Every day of the year 2000 as the Date column shows it.
QStringList DateWidthSamples(const QLocale& locale);

// The status bar: the eight panes' texts.
struct StatusTexts {
    std::array<QString, 8> panes;
};
struct StatusInput {
    bool startPage = true;
    QString employeeName;
    QString jobName;
    const JobCalcSettings* calc = nullptr;
    QDate currentRowDate; // invalid when there is no current row
    bool capsLock = false;
    bool numLock = false;
};
StatusTexts ComputeStatusTexts(const StatusInput& in, const QLocale& locale);
