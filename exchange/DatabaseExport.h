#pragma once

#include "exchange/Zip.h"

#include <QString>
#include <functional>

class Database;
struct AppContext;

// The whole database in a zip archive: written to a file of the user's
// choosing, or attached to a new message in the user's mail program. The
// import takes its backup of the current database the same way.

// 0: done; 1: failed or cancelled (the dialog stays open); 2: the database
// could not be closed or reopened (the program cannot go on).
enum DatabaseExportResult : int { DbExportDone = 0, DbExportFailed = 1, DbExportFatal = 2 };

// What the export needs besides the database and the context.
struct DatabaseExportEnv {
    // Opens the database file again after the copy, the way start-up opens
    // it (checks and messages included); false when it cannot be used.
    std::function<bool()> reopen;
    // Bytes zipped so far, for a progress bar.
    ZipProgress progress;
    // Hands the prepared message to the mail program; SendMailWithAttachment
    // when empty.
    std::function<bool(const QString& recipient, const QString& subject, const QString& body,
                       const QString& attachment, QString* error)>
        sendMail;
};

// Records the export time in the database, compacts it (asking whether to go
// on when that fails), closes it, copies the file to the temporary folder,
// reopens it and zips the copy into "<temp>/<baseName>.zip" (the product's
// name when `baseName` is empty). On DbExportDone `archivePath` holds the
// archive; the caller deletes it when done with it.
[[nodiscard]] int PrepareDatabaseArchive(Database& db, const AppContext& ctx, const DatabaseExportEnv& env,
                                         const QString& baseName, QString* archivePath);

// The archive written to `path` (whatever its extension), replacing a file of
// that name only once it is complete. Interactive: the user is asked before
// a file is replaced and told about a missing path or folder; the import's
// backup runs it quietly. `focusField` is set when the path field should
// take the focus.
[[nodiscard]] int ExportDatabaseToFile(Database& db, const AppContext& ctx, const DatabaseExportEnv& env,
                                       const QString& path, bool interactive, bool* focusField = nullptr);

// The archive, named for today, attached to a new message for the user to send.
[[nodiscard]] int EmailDatabase(Database& db, const AppContext& ctx, const DatabaseExportEnv& env);

// Subject and body of that message.
QString ExportMailSubject(const QDateTime& now, const QLocale& userLocale);
QString ExportMailBody(const QDateTime& now, const QLocale& userLocale);

// "<folder>/Quillmark_Hourlog_Dec_06_2026.zip": the file the folder picker
// suggests, the month abbreviated in the user's locale.
QString DatabaseExportPath(const QString& folder, const QDate& today, const QLocale& userLocale);

// Writes `now` (UTC) into the information record as the time of the last
// backup or export.
[[nodiscard]] bool RecordExportTime(Database& db, const QDateTime& nowUtc, QString* error);
