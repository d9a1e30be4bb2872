#pragma once

#include "base/AppContext.h"
#include "exchange/Backups.h"

#include <QString>
#include <functional>

class Database;

// Replacing the program's database with another one: a database file or an
// exported archive, a previous backup, or a new empty database; the current
// one is first backed up as an export archive, and old backups are pruned
// afterwards. Every question and message goes through the context's Prompter.

enum class ImportMode { None = -1, File = 0, Backup = 1, Blank = 2 };

// 0 done (the dialog closes), 1 failed or cancelled (the dialog stays),
// 2 fatal: the database could not be closed or opened again.
enum class ImportResult { Done = 0, Failed = 1, Fatal = 2 };

// Points of the replacement, for tests that stop the process there.
enum class ImportStep { BackedUp, SafetyCopied, Copying, Replaced };

// What the import needs of the program around it.
struct ImportServices {
    Database* db = nullptr;
    QString databasePath;
    // Opens the database again the way start-up does (showing its own
    // messages); `allowConversion` lets it convert an older file.
    std::function<bool(bool allowConversion)> reopen;
    // Backs the open database up into the archive `path` through the database
    // export, without asking anything: 0 done, 1 failed, 2 fatal.
    std::function<int(const QString& path)> backUp;
    // Opens the download page; false with the system error code on failure.
    std::function<bool(const QString& address, int* errorCode)> openDownloadPage;
    // Optional: called as the replacement passes each step.
    std::function<void(ImportStep)> onStep;
};

struct ImportRequest {
    ImportMode mode = ImportMode::None;
    QString filePath;      // the file field, or the selected backup (empty: none)
    bool canBackUp = true; // false when start-up could not open the database
    QString backupFolder;  // where the current database is backed up
    int maxBackups = 64;   // backups kept after a successful import; 0 keeps all
};

// The field a failed check wants the focus in.
enum class ImportFocus { None, File, BackupFolder };

struct ImportOutcome {
    ImportResult result = ImportResult::Failed;
    ImportFocus focus = ImportFocus::None;
};

// The "&IMPORT" button: validates, confirms, backs up, replaces, prunes, and
// stores the dialog's choices in the settings (all but after a fatal result).
[[nodiscard]] ImportOutcome RunImport(const AppContext& ctx, const ImportServices& services,
                                      const ImportRequest& request);

// The address of the page where a newer version can be downloaded.
QString DownloadPageAddress();

// The safety copy of the database kept while it is being replaced.
QString SafetyCopyPath(const AppContext& ctx);

// Copies `source` over `dest` through a ReplacingFile, so that `dest` is at
// every instant either the old file or the complete new one; `progress` is
// called after each block. On failure `errorCode` receives the system error
// number.
[[nodiscard]] bool CopyFileIntoPlace(const QString& source, const QString& dest,
                                     const std::function<void()>& progress = {}, int* errorCode = nullptr);
