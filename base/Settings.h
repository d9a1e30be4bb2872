#pragma once

#include "base/AppContext.h"

#include <QSettings>
#include <QString>

// A window rectangle by its four sides, as stored in "mwl", "mwt", "mwr", "mwb".
struct WindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    [[nodiscard]] int width() const { return right - left; }
    [[nodiscard]] int height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

inline constexpr int kNotSet = -2147483647 - 1; // -2147483648: a window side never saved

// Every preference that start-up reads into process-wide values, plus the
// main window placement. Dialogs with remembered choices read and write their
// own values through the helpers below.
struct Settings {
    int selEmployeeId = -1;
    int selSiteId = -1;
    QString databaseFolderPath;

    // New-job defaults.
    bool useMandatoryLunch = false;
    int mandatoryLunchMin = 60;
    int minWrkDayMin4MandatoryLunch = 360;
    QString workdayInWeekdays;
    QString workdayOutWeekdays;
    QString workdayInSat, workdayOutSat;
    QString workdayInSun, workdayOutSun;
    QString workdayInHoli, workdayOutHoli;
    bool autobill4Holidays = false;
    double autoHrsHoliday = 0.0;
    bool renameItemized = false;
    QString itemizedName;
    bool prntOnlyDaysWrkd = false;

    bool autoLoadLastEmployee = false;
    bool requireReturnInGrid = false;
    bool autoPrintHourlog = true;

    // Printout.
    QString printingFontName = QStringLiteral("Tahoma");
    int printingTblSpacing = 1;
    bool printingIncDtTm = true;
    bool printingFillCmntCol = true;
    double printingFontSize = 16.0;
    bool check4ErrsBfrPrnt = true;

    // Main window placement.
    WindowRect windowRect;
    bool windowMaximized = false;
    bool placementValid = false; // set once the main window has been shown
};

// Reads every value with its default and reading rule and computes the
// placement from the context's work area. Never fails.
void LoadSettings(const AppContext& ctx, Settings& s);

// Writes the selection, the database folder and, when the main window was
// shown, its placement. False when any write failed.
[[nodiscard]] bool SaveExitSettings(const AppContext& ctx, const Settings& s);

// The main window rectangle from the stored sides (kNotSet for a side never
// stored), fitted into the work area.
WindowRect ComputeWindowPlacement(const QRect& workArea, const WindowRect& stored);

// A time of day the way a United States English locale writes a time value,
// e.g. "9:00:00 AM"; the form the workday defaults are stored in.
QString UsTimeText(const QTime& time);

// The folder database backups go to: the "ImpBkpFldrPath" setting without
// its trailing separator, or, when that is empty, the documents folder's
// "Quillmark - Time Sheet - Backups", created when missing.
QString BackupsFolder(const AppContext& ctx);
// The default backups folder inside `documentsFolder` (not created).
QString DefaultBackupsFolder(const QString& documentsFolder);

// Reading helpers: a missing or unreadable value gives the default.
[[nodiscard]] int ReadSettingInt(QSettings& settings, const QString& name, int defaultValue);
QString ReadSettingText(QSettings& settings, const QString& name, const QString& defaultValue = QString());
[[nodiscard]] bool ReadSettingFlag(QSettings& settings, const QString& name, bool defaultValue);
// Writing several values: set each, then write the store once. A value the
// store already holds as given is left alone, so that a store where nothing
// changed is not rewritten.
void SetSettingInt(QSettings& settings, const QString& name, int value);
void SetSettingText(QSettings& settings, const QString& name, const QString& value);
// Writes the values set so far (the file is replaced whole: a new file beside
// it renamed over it). False when the store could not be written.
[[nodiscard]] bool WriteSettings(QSettings& settings);
// One value set and written at once: false when the store could not be written.
[[nodiscard]] bool WriteSettingInt(QSettings& settings, const QString& name, int value);
[[nodiscard]] bool WriteSettingText(QSettings& settings, const QString& name, const QString& value);
