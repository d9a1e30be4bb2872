#pragma once

#include "exchange/ExportChoices.h"
#include "store/DateTime.h"

#include <QString>
#include <functional>

class Database;
class Prompter;
struct AppContext;

// Selected data of the time sheet database written as a CSV file: UTF-8 with
// a byte order mark, comma-separated, CR LF line ends, one of three layouts
// (day records, jobs, employees). A CSV file is for spreadsheets only; it
// cannot be imported back.

// The table a CSV query reads.
enum class CsvTable { Workdays, Jobs, Employees };

struct CsvQuery {
    CsvTable table = CsvTable::Workdays;
    QString sql;
};

// Builds the query for the chosen table, filters and order. False with the
// message to show (error icon) when a choice cannot be used.
[[nodiscard]] bool BuildCsvQuery(const CsvChoices& choices, const ExportCurrent& current, CsvQuery& query,
                                 QString* message);

// One field as written: in double quotes, inner quotes doubled, when it holds
// a double quote; in double quotes as it is when empty or holding a space,
// tab, CR, LF, comma or semicolon; else bare.
void AppendCsvField(QString& line, QStringView text);
// "%Y-%m-%d", "%H:%M:00" and NULL for a date-time that is not set.
void AppendCsvDate(QString& line, const DateTime& value);
void AppendCsvTime(QString& line, const DateTime& value);
// "%f": six decimals, whatever the locale.
void AppendCsvReal(QString& line, double value);

// The header lines, without the line end.
QString CsvHeader(CsvTable table);

// Called every few thousand rows with the rows written so far.
using CsvProgress = std::function<void(qint64 rows)>;

// Runs the query and writes the file: nothing is written when the query
// fails or finds no row (an existing file of that name stays as it is). The
// file is built under a temporary name and put in place when done, so that a
// crash leaves the old file or the new one. Every failure has been told to
// the user; true only on success.
[[nodiscard]] bool WriteCsvExport(Database& db, Prompter& prompter, const CsvQuery& query,
                                  const QString& path, const CsvProgress& progress = {});

// What the dialog hands over when EXPORT is pressed with the CSV option.
struct CsvExportRequest {
    CsvChoices choices;
    ExportCurrent current;
    QString path;
};

struct CsvExportHooks {
    CsvProgress progress;
    // Opens the exported file in its default program; false with the
    // system's error code and its text (empty: the code's usual text) when
    // that failed.
    std::function<bool(const QString& path, int* errorCode, QString* errorText)> openFile;
};

struct CsvExportOutcome {
    bool exported = false;
    bool focusFile = false; // a refusal about the file field: the dialog focuses it
};

// The EXPORT press for a CSV file: checks the file and its folder, asks
// before overwriting, remembers the choices, exports and opens the file when
// asked. Every message goes through the context's Prompter.
[[nodiscard]] CsvExportOutcome RunCsvExport(Database& db, const AppContext& ctx,
                                            const CsvExportRequest& request, const CsvExportHooks& hooks);

// The folder part of `path` exists and files can be made in it. False with
// the system's error code otherwise.
[[nodiscard]] bool FolderIsAccessible(const QString& folder, int* errorCode);
