#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

struct AppContext;

// The Export Database dialog's choices, remembered in the settings between runs.
// Each value is the item value of the chosen entry, as stored.
enum ExportWhat : int { ExportWorkdays = 1, ExportJobs = 2, ExportEmployees = 3 };
enum ExportOption : int { ExportDatabaseFile = 0, ExportDatabaseMail = 1, ExportCsv = 2 };

struct CsvChoices {
    int what = ExportEmployees; // ExpSpecMainSel
    int jobs = 1;               // ExpSpecJobsSel: 1 current job, 2 all jobs
    int employees = 1;          // ExpSpecEmpSel: 1 current employee, 2 all employees
    int dates = 1;              // ExpSpecDatesSel: 1 month, 2 year, 3 all, 4 specific
    int saveAs = 1;             // ExpSpecSaveAsSel: 1 CSV file
    int sortBy = 2;             // ExpSpecSortBy: 0 none, 1 name, 2 date, 3 item ID
    int sortDir = 1;            // ExpSpecSortDir: 1 ascending, 2 descending
    QDate from, to;             // ExpSpecRangeFrom, ExpSpecRangeTo; invalid when empty
    bool openFile = false;      // ExpSpecOpenFile
};

struct ExportChoices {
    CsvChoices csv;
    int option = ExportDatabaseFile; // ExpMainSel
};

// What the main window shows when it opens the dialog; -1 where there is none.
struct ExportCurrent {
    int jobId = -1;
    int employeeId = -1;
    int day = -1;
    int month = -1;
    int year = -1;
};

// Every remembered choice, with the defaults for what was never stored.
ExportChoices LoadExportChoices(const AppContext& ctx);
// Writes every CSV choice; false when the settings could not be written.
[[nodiscard]] bool SaveCsvChoices(const AppContext& ctx, const CsvChoices& choices);
[[nodiscard]] bool SaveExportOption(const AppContext& ctx, int option);

// A range date as stored: the US English short date ("12/6/2026"), empty
// for none; and back, invalid for a text that is not a date.
QString RangeDateText(const QDate& date, const QLocale& usLocale);
QDate ReadRangeDate(const QString& text, const QLocale& usLocale);

// "<folder>/Export_Dec_06_2026-14_05.csv": the CSV file the folder picker
// suggests, the month abbreviated in the user's locale.
QString CsvExportPath(const QString& folder, const QDateTime& now, const QLocale& userLocale);
// The folder part of a path typed into a file field, for the folder pickers
// to start in; empty when there is none.
QString FolderOfPath(const QString& path);
