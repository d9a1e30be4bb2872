#pragma once

#include "base/AppContext.h"
#include "store/DatabaseFile.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <utility>

// The backups folder, the import dialog's remembered choices, reading the
// information record of a database file or archive, backup names and the
// pruning of old backups.

// The import dialog's values in the settings store.
struct ImportSettings {
    int mainSel = 1;          // "ImpMainSel": the mode used last time
    int maxBackups = 64;      // "ImpMaxNumBkps"; 0 or less reads as 64
    QString backupFolderPath; // "ImpBkpFldrPath"; empty means the default folder
};

ImportSettings LoadImportSettings(const AppContext& ctx);

// True for a name ending in ".zip" or ".db" (any case): the files the backups
// list and the pruning look at.
[[nodiscard]] bool IsBackupCandidateName(const QString& fileName);

// How the information record of a file could be read.
enum class InfoSource { Unreadable = 0, Archive = 1, PlainFile = 2 };

// Reads the information record of a database file, or of the one database in
// a ".zip" archive (any case), which is extracted into a private folder under
// `tempFolder` and deleted again. An archive must hold exactly one entry whose
// name stays inside the folder it is extracted to. Safe to call from any thread.
[[nodiscard]] InfoSource ReadImportFileInfo(const QString& path, const QString& tempFolder,
                                            DatabaseInfo& info);

// "<folder>/Quillmark_Hourlog_Dec_12_2026.zip", then " (2)" and so on up to
// " (10000)" before ".zip": the first name for which `exists` is false. False
// when all are taken.
[[nodiscard]] bool FindFreeBackupName(const QString& folder, const QDate& today, const QLocale& locale,
                                      QString* path, const std::function<bool(const QString&)>& exists = {});

// The readable database files and archives of a folder, newest last backup or
// export first; those without that time follow in the order found.
QList<std::pair<QString, DatabaseInfo>> ReadableBackups(const QString& folder, const QString& tempFolder);

// Deletes every readable backup of `folder` after the newest `maxBackups`.
// Files that cannot be read as a database are neither counted nor deleted.
// Returns the number of files deleted.
int PruneBackups(const QString& folder, int maxBackups, const QString& tempFolder);

// A time of an information record (a UTC reading) as local date and time in
// `locale`, e.g. "12/12/26 10:30 AM"; empty when not set.
QString RecordTimeText(const DateTime& utc, const QLocale& locale);

// A folder as the location fields show it: its longest leading part that is
// one of `knownFolders` (path, display name), compared without regard to case
// and ending at a separator or the end, replaced by that folder's name.
QString DisplayFolder(const QString& path, const QList<std::pair<QString, QString>>& knownFolders);
// The platform's well-known folders with their display names.
QList<std::pair<QString, QString>> WellKnownFolders();

// The system error number for a path that cannot be used as a file to read
// (or, with `folder`, as a folder to write into); 0 when it can.
[[nodiscard]] int PathAccessError(const QString& path, bool folder);
