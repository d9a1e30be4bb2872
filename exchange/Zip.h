#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <functional>

// The zip layer: standard PKZIP archives with deflate, on zlib's minizip.
// Exports, e-mailed databases, backups and contributed holiday lists are
// written with ZipOneFile; imports read archives back with UnzipAll.

// Called while work goes on with the bytes done so far and the total;
// returning false stops the work (it then fails).
using ZipProgress = std::function<bool(qint64 done, qint64 total)>;

// Creates the archive `archivePath` (replacing any file of that name) holding
// `filePath` as its only entry, under the file's bare name. On failure a
// partly written archive may remain; the caller deletes it.
[[nodiscard]] bool ZipOneFile(const QString& archivePath, const QString& filePath,
                              const ZipProgress& progress = {});

// Extracts every entry in order into `destFolder`, joining the cleaned entry
// name to it, creating sub-folders and restoring the file times; appends the
// full path of each written file to `list` (emptied first). With an empty
// `destFolder` nothing is written and `list` receives the entry names.
// True only when every entry succeeded; stops at the first failure. Nothing
// is ever written outside `destFolder`.
[[nodiscard]] bool UnzipAll(const QString& archivePath, const QString& destFolder, QStringList* list);

// The last error code of the zip layer, for diagnostics; 0 after success.
int LastZipError();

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
