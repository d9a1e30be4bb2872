#pragma once

#include "store/DateTime.h"

#include <QString>

class Clock;
class Database;

// The record that identifies a file as a time sheet database of a version.
struct DatabaseInfo {
    QString productName, typeTag, version;
    DateTime created, lastBackup; // UTC readings
};

// The record of another file, with the file's path.
struct _DATABASE_ID_INFO_WITH_PATH : DatabaseInfo {
    QString path;
};

inline constexpr const char* kDatabaseFileName = "QMK_time_sheet_db.qmkhldb";

// "Quillmark - Time Sheet", "QMKHL", "1.2.3".
DatabaseInfo CurrentDatabaseInfo();

// Opens the file at `path`, creating and initialising it when it does not
// exist (or is empty). Already open: succeeds at once with "The database is
// already open" in `error`. A file that existed is never deleted or
// rewritten here; when the set-up of a new file fails, `path` is left as it
// was (missing or empty).
[[nodiscard]] bool OpenDatabase(Database& db, const QString& path, const DatabaseInfo& infoForNewFile,
                                int countryCode, const Clock& clock, QString* error);

// With `createFile`: a missing or empty `path` gets a new database, written
// in full under NewDatabaseBuildPath(path) and then renamed into place, and
// is left open; a file with content is opened and gets the information record
// and its missing tables. Without `createFile`: only creates the missing
// tables of the open `db`. A newly created t5 is filled with the US holidays
// when `countryCode` is 1.
[[nodiscard]] bool CreateDatabase(Database& db, const QString& path, const DatabaseInfo& info,
                                  bool createFile, int countryCode, const Clock& clock, QString* error);

// The name a new database file is built under before it is renamed to
// `path`; whatever a crash left there is removed by the next creation.
QString NewDatabaseBuildPath(const QString& path);

[[nodiscard]] bool ReadDatabaseInfo(Database& db, DatabaseInfo& info, QString* error);
// Updates product name, version and type tag of the existing information row,
// or (re)creates t0 with one row whose creation time is `clock`'s now in UTC
// (also stored into `info.created`).
[[nodiscard]] bool WriteDatabaseInfo(Database& db, DatabaseInfo& info, const Clock& clock, QString* error);

// Reads the information record of another file on a short-lived connection of
// its own. `fullCheck` also requires every table's columns to be readable.
[[nodiscard]] bool ReadDatabaseFileInfo(const QString& path, DatabaseInfo& info, bool fullCheck,
                                        QString* error);

// Row ID and default job ID of the persistent values; both left unchanged
// when the table has no row.
[[nodiscard]] bool ReadPersistentValues(Database& db, int& rowId, int& defaultJobId, QString* error);
// Updates the row `rowId`; when it does not exist, updates the table's first
// row, or inserts one when the table is empty.
[[nodiscard]] bool WritePersistentValues(Database& db, int rowId, int defaultJobId, QString* error);
