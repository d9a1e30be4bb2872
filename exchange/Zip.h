#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

// The zip layer: standard PKZIP archives with deflate, on zlib's minizip.
// Exports, e-mailed databases, backups and contributed holiday lists are
// written with ZipOneFile; imports read archives back with UnzipAll.
//
// Every function may run on any thread; the last error is kept per thread.

// Called while work goes on with the bytes done so far and the total;
// returning false stops the work (it then fails).
using ZipProgress = std::function<bool(qint64 done, qint64 total)>;

// Creates the archive `archivePath` (replacing any file of that name) holding
// `filePath` as its only entry, under the file's bare name. The archive is
// written under a temporary name in the same folder and renamed into place
// when complete, so on failure (or a crash) a file of that name is either the
// previous one, untouched, or the complete new archive; never half of one.
[[nodiscard]] bool ZipOneFile(const QString& archivePath, const QString& filePath,
                              const ZipProgress& progress = {});

// Extracts every entry in order into `destFolder`, joining the cleaned entry
// name to it, creating sub-folders and restoring the file times; appends the
// full path of each written file to `list` (emptied first; directory entries
// create their folder and are not listed). With an empty `destFolder` nothing
// is written and `list` receives the entry names as stored (directories
// included). True only when every entry succeeded; stops at the first
// failure, leaving the files completed before it (they are in `list`). Each
// file is written under a temporary name and renamed when complete, so a
// failed entry leaves nothing behind. Nothing is ever written outside
// `destFolder`: an entry whose cleaned name still climbs out of it, is empty,
// holds a NUL, or is a symbolic link fails the extraction.
[[nodiscard]] bool UnzipAll(const QString& archivePath, const QString& destFolder, QStringList* list);

// For callers that expect an archive of exactly one file (an exported
// database, a backup, a holiday list): fails with ZipErrorEntryCount unless
// the archive holds exactly one entry and it is a file; else extracts it into
// `destFolder` and sets `extractedPath` to the written file.
[[nodiscard]] bool UnzipSingleFile(const QString& archivePath, const QString& destFolder,
                                   QString* extractedPath);

// Error codes of the zip layer. Negative values are minizip's own (ZIP_* and
// UNZ_*, for example -103 for a damaged archive and -105 for a CRC mismatch).
enum ZipErrorCode : int {
    ZipErrorNone = 0,
    ZipErrorReadSource = 1,   // the file to compress cannot be read
    ZipErrorWriteArchive = 2, // the archive cannot be created or written
    ZipErrorOpenArchive = 3,  // the archive is missing, unreadable or not a zip archive
    ZipErrorUnsafeName = 4,   // an entry name climbs out of the folder, is empty or holds a NUL
    ZipErrorLink = 5,         // a symbolic-link entry
    ZipErrorEncrypted = 6,    // an encrypted entry
    ZipErrorSizeMismatch = 7, // the entry's data does not have its declared size
    ZipErrorWriteFile = 8,    // an extracted file or folder cannot be written
    ZipErrorCancelled = 9,    // the progress callback stopped the work
    ZipErrorEntryCount = 10,  // not exactly one file where one is expected
    ZipErrorMethod = 11,      // an entry compressed with neither deflate nor store
};

// The last error code of the zip layer on this thread, for diagnostics; 0
// after success.
[[nodiscard]] int LastZipError();
// A one-line description of the last error on this thread (from the string
// table, naming the archive or entry), empty after success. Callers that want
// more than their own message may append it.
QString LastZipErrorText();

// An entry name as read from an archive, cleaned of drive prefixes, leading
// separators and "..\" climbs.
QString CleanZipEntryName(const QString& name);

// "Quillmark_Hourlog_Dec_06_2026": the base name of an e-mailed archive, the
// month abbreviated in `locale`.
QString ArchiveBaseName(const QDate& today, const QLocale& locale);
// "Quillmark_Hourlog_Dec_06_2026.zip": an export's default name and a backup's name.
QString ArchiveFileName(const QDate& today, const QLocale& locale);
// "<temp>/Quillmark_Hourlog_Dec_06_2026.db": the temporary copy of the
// database that becomes the single entry (month in US English).
QString TempDatabaseCopyPath(const QString& tempFolder, const QDate& today);
// "<temp>/<base>.zip" (base "Quillmark_Hourlog" when empty).
QString TempArchivePath(const QString& tempFolder, const QString& baseName);
