/*
 * Carries the program from its settings to a checked, open database. It picks the database folder
 * and file, opens the file, and checks its type tag and version, converting an older file when
 * allowed. It then reads the persistent values. The import services built here reopen through the
 * same checked open and back up through the database export. FinishStartUp stops the month index
 * build before writing the exit settings. Every failure on the way is shown to the user.
 */
#include "app/StartUp.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Conversion.h"
#include "exchange/DatabaseExport.h"
#include "hours/DayRow.h"
#include "store/DatabaseFile.h"

namespace {
// The file format version this program reads and writes.
const QString kVersion = QString::fromLatin1(AppInfo::kDatabaseVersion);
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);

void showError(const AppContext& ctx, const QString& text) {
    ctx.prompter->message(text, PromptIcon::Error);
}

QString joined(Str caption, const QString& detail) {
    // The caption and the detail, separated by a blank line.
    return fillPrintf(QStringLiteral("%s\n\n%s"), {S(caption), detail});
}

// The backup an import takes of the current database: the export's archive,
// written without a question (0 done, 1 failed, 2 fatal).
int BackUpDatabase(const AppContext& ctx, StartUpState& state, const QString& path) {
    // A reopen asked for by the export uses the same path, with neither conversion nor backup.
    DatabaseExportEnv env;
    env.reopen = [&ctx, &state] {
        return OpenDatabaseChecked(state.db, ctx, state.databasePath, false, false);
    };
    return ExportDatabaseToFile(state.db, ctx, env, path, false);
}
} // namespace

QString DatabaseFolder(const AppContext& ctx, const QString& folderSetting) {
    const QString folder = NormalizePath(folderSetting, false);
    // A setting that names no existing folder falls back to the application-data folder.
    if (IsExistingFolder(folder))
        return folder;
    return NormalizePath(ctx.appDataFolder, false);
}

QString DatabaseFilePath(const QString& folder) {
    // An empty folder gives the bare file name, which is a path relative to the working directory.
    if (folder.isEmpty())
        return QString::fromLatin1(kDatabaseFileName);
    return folder + NativeSeparator() + QString::fromLatin1(kDatabaseFileName);
}

bool OpenDatabaseChecked(Database& db, const AppContext& ctx, const QString& path, bool allowConversion,
                         bool backupBeforeConversion) {
    // A converted file is opened again from the start; one that still needs
    // converting after that would go round for ever, so it counts as failed.
    bool converted = false;
    for (;;) {
        QString error;
        // Each pass opens from scratch, so after a conversion the converted file goes through
        // every check again.
        if (!OpenDatabase(db, path, CurrentDatabaseInfo(), ctx.countryCode, *ctx.clock, &error)) {
            showError(ctx, joined(Str::DbInitFailed, error));
            return false;
        }
        DatabaseInfo info;
        error.clear();
        if (!ReadDatabaseInfo(db, info, &error)) {
            showError(ctx, joined(Str::DbInfoFailed, error));
            return false;
        }
        // The type tag and the version are both compared case-insensitively.
        if (info.typeTag.compare(QString::fromLatin1(AppInfo::kDatabaseTypeTag), Qt::CaseInsensitive) != 0) {
            showError(ctx, SF(Str::DbWrongType, {kSupport}));
            return false;
        }
        if (info.version.compare(kVersion, Qt::CaseInsensitive) == 0)
            return true;
        if (!allowConversion) {
            showError(ctx, SF(Str::DbWrongVersion, {info.version, kVersion}));
            return false;
        }
        int result = ConvertFailed;
        const QString filePath = db.FilePath();
        // Conversion runs only on the first pass, and only when the database is open with a known
        // path and closes without error. Otherwise the result stays ConvertFailed.
        if (!converted && db.IsOpen() && !filePath.isEmpty() && db.Close(nullptr)) {
            WaitCursor wait(*ctx.prompter);
            result = ConvertDatabase(info.version, filePath, backupBeforeConversion, ctx);
        }
        if (result == ConvertConverted) {
            converted = true;
            continue;
        }
        // ConvertNewer gets the wrong-version message. Every other result that is not
        // ConvertConverted, including a second pass that still needs converting, gets the
        // conversion-failure message with the support address.
        if (result == ConvertNewer)
            showError(ctx, SF(Str::DbWrongVersion, {info.version, kVersion}));
        else
            showError(ctx, SF(Str::DbConvertFailed, {info.version, kVersion, kSupport}));
        return false;
    }
}

void WriteProgramInfo(const AppContext& ctx, const QString& programPath) {
    auto settings = ctx.openSettings();
    SetSettingText(*settings, QStringLiteral("ver"), QString::fromLatin1(AppInfo::kVersion));
    SetSettingText(*settings, QStringLiteral("path"), programPath);
    // Nobody is told when this fails: the program works without both values.
    (void)WriteSettings(*settings);
}

// The order is needed: the settings give the folder, the folder gives the database, and the
// persistent values are read from that database.
bool PrepareStartUp(const AppContext& ctx, StartUpState& state, const std::function<bool()>& runImport) {
    LoadSettings(ctx, state.settings);
    state.databasePath = DatabaseFilePath(DatabaseFolder(ctx, state.settings.databaseFolderPath));
    if (!OpenDatabaseChecked(state.db, ctx, state.databasePath, true, true)) {
        {
            WaitCursor wait(*ctx.prompter);
            if (state.db.IsOpen())
                (void)state.db.Close(nullptr); // the open's failure has been shown
        }
        // A backup or an empty database gets the user going again; without
        // one the program ends.
        if (!runImport || !runImport() || !state.db.IsOpen())
            return false;
    }
    QString error;
    // Reached with a database opened either directly or by the import.
    if (!ReadPersistentValues(state.db, state.persistentRowId, state.defaultJobId, &error)) {
        showError(ctx, SF(Str::PersistentLoadFailed, {kSupport}));
        return false;
    }
    return true;
}

ImportServices MakeImportServices(const AppContext& ctx, StartUpState& state) {
    ImportServices services;
    services.db = &state.db;
    services.databasePath = state.databasePath;
    // These lambdas hold ctx and state by reference, so both must outlive the returned services.
    services.reopen = [&ctx, &state](bool allowConversion) {
        return OpenDatabaseChecked(state.db, ctx, state.databasePath, allowConversion, false);
    };
    services.backUp = [&ctx, &state](const QString& path) { return BackUpDatabase(ctx, state, path); };
    services.openDownloadPage = [](const QString& address, int* errorCode) {
        return OpenSitePage(address, false, errorCode);
    };
    return services;
}

void FinishStartUp(const AppContext& ctx, StartUpState& state) {
    // The index build stops first, as StartUpState requires before db closes.
    state.monthIndex.stop();
    if (!SaveExitSettings(ctx, state.settings))
        ctx.prompter->sound(PromptSound::Error);
}
