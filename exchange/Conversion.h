#pragma once

#include "base/AppContext.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <functional>
#include <span>

class Database;

// Database files carry the version of the program that made or last
// converted them. A file of an older version is backed up and converted when
// it is opened; one of a newer version is refused.

// What ConvertDatabase did.
enum ConvertResult : int {
    ConvertFailed = -1,   // conversion failed, or the version is unknown and not newer
    ConvertNotNeeded = 0, // already this program's version
    ConvertConverted = 1, // converted: open the file again from the start
    ConvertNewer = 2,     // made by a newer program
};

// Called with a short name at each point of the work where a crash would
// leave a different state on disk; the crash tests stop the process there.
using ConversionCheckpoint = std::function<void(const char* point)>;

// A conversion step runs on the converted file (`newDb`, inside the
// conversion's transaction); `oldDb` is a copy of the file as it was.
using ConversionStep = bool (*)(const QString& version, Database& oldDb, Database& newDb,
                                const ConversionCheckpoint& checkpoint, QString* error);
struct ConversionEntry {
    const char* version;
    ConversionStep step; // null: nothing but the re-stamp and the missing tables
};
// The known older versions, oldest first; a file runs the steps from its own
// version's entry to the end.
std::span<const ConversionEntry> ConversionTable();

// Converts the closed database file at `databasePath` of version
// `foundVersion` to this program's version, first backing it up into the
// backups folder when `makeBackup` is set (a failed backup is reported
// through the prompter and stops the conversion). The conversion is one
// transaction: a crash leaves the old file or the converted one, and a
// failure leaves the file as it was.
[[nodiscard]] int ConvertDatabase(const QString& foundVersion, const QString& databasePath, bool makeBackup,
                                  const AppContext& ctx, const ConversionCheckpoint& checkpoint = {});

// Writes a zip archive of a copy of the database file, its last-backup time
// set to now, into the backups folder. True when the archive was written.
[[nodiscard]] bool AutoBackup(const QString& databasePath, const AppContext& ctx,
                              const ConversionCheckpoint& checkpoint = {});

// The step of "1.2.1": adds the six job colour columns, gives the jobs the
// themes in turn from Theme 1, and drops the saved grid layouts.
[[nodiscard]] bool AddJobColorColumns(const QString& version, Database& oldDb, Database& newDb,
                                      const ConversionCheckpoint& checkpoint, QString* error);

// "<folder>/Quillmark_Hourlog_autobackup_Dec_12_2026.db": the copy that goes
// into the backup archive (month abbreviated in `locale`), made in a
// temporary folder of its own.
QString AutoBackupCopyPath(const QString& folder, const QDate& today, const QLocale& locale);
// "<folder>/Quillmark_Hourlog_autobackup_Dec_12_2026.zip", or with " (2)" up
// to " (99)" while a file of that name exists; the last when all exist.
QString AutoBackupArchivePath(const QString& folder, const QDate& today, const QLocale& locale);
// The conversion's copy of the file as it was, in the temporary folder.
QString ConversionTempPath(const QString& tempFolder);
