#pragma once

#include "base/AppContext.h"
#include "base/Settings.h"
#include "hours/HoursCalc.h"
#include "store/HolidayStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class Database;

// The printed time sheet: an HTML page filled from the template in the
// resources, written to the temporary folder and opened in the browser,
// where it can start the browser's print dialog by itself.

enum PrintMode : int {
    PrintSheet = 0,        // the shown month with its data
    PrintEmptyNamed = 1,   // an empty month with the employee's name
    PrintEmptyUnnamed = 2, // an empty month without a name
};

inline constexpr const char* kPrintoutTemplate = ":/templates/HourlogPrint.htm";
inline constexpr const char* kPrintoutFileName = "HourlogPrint.htm";

// What the page is built from: the main window's selection.
struct PrintoutSource {
    int jobId = -1;
    int employeeId = -1;
    QDate shownDate;
    const QList<_HOLIDAY_DEF>* holidayDefs = nullptr; // the application's definitions
};

// Page columns in table order: date, the four times, hours, overtime,
// itemized, comments.
inline constexpr int kPrintColumnCount = 9;
// The column bits of all columns but the date.
inline constexpr unsigned kPrintAllColumnBits = 0xFF;

// Column widths in per cent from the bits of the columns that stayed blank
// in every written row: a blank column gets 0, the comments column the rest.
std::array<int, kPrintColumnCount> PrintColumnWidths(unsigned blankColumnBits);

// An em size: four decimals with a point, trailing zeros and point removed.
QString EmSizeText(double value);

// The page's HTML escaping of user text: & < > and ".
QString PrintEscape(const QString& text);

// The page text, or nothing when the template, the job, the employee or the
// month cannot be read (`error` says which). With `problems`, the days'
// calculation problems are appended to it (mode 0).
[[nodiscard]] std::optional<QString> BuildPrintoutPage(Database& db, const AppContext& ctx,
                                                       const Settings& settings, const PrintoutSource& source,
                                                       int mode, QList<_CALC_HRS_ERROR>* problems = nullptr,
                                                       QString* error = nullptr);

// "<temp>/HourlogPrint.htm".
QString PrintoutFilePath(const QString& tempFolder);

// The address the browser is given for a local file: "file://" and the
// encoded path (with a third slash in front of a drive letter).
QString LocalFileAddress(const QString& path);

// Writes the page as UTF-8 without a byte-order mark through a temporary file
// renamed into place, so a crash leaves the old page or the new one.
[[nodiscard]] bool WritePrintoutFile(const QString& path, const QString& page, QString* error = nullptr);

// What PrintMonthSheet needs from the main window.
struct PrintHooks {
    bool onStartPage = false;
    // Opens the add-employee dialog.
    std::function<void()> addEmployee;
    // Opens an address in the browser; false with the opener's code on failure.
    std::function<bool(const QString& address, int* errorCode)> openPage;
};

enum class PrintResult {
    NotRun,          // the start page is shown, or the user declined
    NoEmployee,      // the add-employee question was asked
    CollectFailed,   // the page could not be built
    ProblemsRefused, // problems were listed and the user did not answer Yes
    WriteFailed,
    OpenFailed,
    Opened,
};

// Steps shared by printing and saving as PDF: the start-page and
// no-employee checks, building the page and the problem list. Nothing when
// the page is not to be delivered; `result` says why.
[[nodiscard]] std::optional<QString> PreparePrintoutPage(Database& db, const AppContext& ctx,
                                                         const Settings& settings,
                                                         const PrintoutSource& source, int mode,
                                                         const PrintHooks& hooks, PrintResult* result);

// The print commands of the main window. `writtenPath` receives the page's
// path once it has been written (the main window removes it when it closes).
[[nodiscard]] PrintResult PrintMonthSheet(Database& db, const AppContext& ctx, const Settings& settings,
                                          const PrintoutSource& source, int mode, const PrintHooks& hooks,
                                          QString* writtenPath = nullptr);
