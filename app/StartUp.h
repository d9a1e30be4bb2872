#pragma once

#include "base/AppContext.h"
#include "base/Settings.h"
#include "exchange/Import.h"
#include "hours/MonthIndexBuild.h"
#include "store/Database.h"

#include <QString>
#include <functional>

// The process-wide state that start-up prepares and the main window uses.
struct StartUpState {
    explicit StartUpState(const QLocale& userLocale) : db(userLocale) {}
    Settings settings;
    Database db;
    // The month query's index, built in the background once the main window
    // is up (a large file would otherwise keep the window waiting); it stops
    // before `db` closes.
    MonthIndexBuild monthIndex;
    QString databasePath;
    int persistentRowId = 0;
    int defaultJobId = 0;
};

// The folder the database lives in: the "DatabaseFolderPath" setting when it
// names an existing folder, else the application-data folder.
QString DatabaseFolder(const AppContext& ctx, const QString& folderSetting);
// The database file in a folder.
QString DatabaseFilePath(const QString& folder);

// Opens (or creates) the database at `path`, checks its type and version and,
// when allowed, converts an older file. Every failure is shown to the user
// through the context's Prompter; true only when the database is ready to use.
bool OpenDatabaseChecked(Database& db, const AppContext& ctx, const QString& path, bool allowConversion,
                         bool backupBeforeConversion);

// Writes "ver" and "path" under the settings key, as every start does.
void WriteProgramInfo(const AppContext& ctx, const QString& programPath);

// Start-up from the settings to the persistent values. When the database
// cannot be used, `runImport` (the import dialog without the backup step)
// gets the chance to put a usable one in place; it returns true when it did.
// True when the main window should run; false when the program should end
// (the user has been told why).
bool PrepareStartUp(const AppContext& ctx, StartUpState& state, const std::function<bool()>& runImport = {});

// What an import of the program's database needs: the database, reopening
// it the way start-up does, the backup through the database export and the
// download page.
ImportServices MakeImportServices(const AppContext& ctx, StartUpState& state);

// Stops the month index build and writes the exit settings; a failed write
// only sounds the error beep.
void FinishStartUp(const AppContext& ctx, StartUpState& state);
