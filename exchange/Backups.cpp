/*
 * Helpers behind the import dialog and the backups folder. They read the dialog's settings with
 * defaults, decide which files count as backups, and read a file's information record, extracting
 * an archive into a private temporary folder first. They also pick free backup names, list
 * readable backups newest first and prune the rest, and format times and paths for display.
 * Pruning deletes by the order ReadableBackups gives, so that sort decides which files survive.
 */
#include "exchange/Backups.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString kMainSel = QStringLiteral("ImpMainSel");
const QString kMaxBackups = QStringLiteral("ImpMaxNumBkps");
const QString kFolderPath = QStringLiteral("ImpBkpFldrPath");

// An entry name that would climb out of the folder it is extracted to, or
// that names a place of its own (a root or a drive), is not ours.
bool isSafeEntryName(const QString& name) {
    // Refuses absolute names such as "/x" or "\x".
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    // Refuses names with a drive letter, such as "C:x".
    if (name.size() >= 2 && name[1] == u':')
        return false;
    // Backslashes become slashes first, so "a\..\b" is caught as well as "a/../b".
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/');
    for (const QString& part : parts)
        if (part == u"..")
            return false;
    // An empty last part means the name ends in a separator, i.e. a folder entry such as "db/",
    // which is refused.
    return !parts.last().isEmpty();
}

} // namespace

ImportSettings LoadImportSettings(const AppContext& ctx) {
    auto settings = ctx.openSettings();
    ImportSettings s;
    s.mainSel = ReadSettingInt(*settings, kMainSel, 1);
    s.maxBackups = ReadSettingInt(*settings, kMaxBackups, 64);
    // A stored 0 or negative count falls back to 64.
    if (s.maxBackups <= 0)
        s.maxBackups = 64;
    s.backupFolderPath = NormalizePath(ReadSettingText(*settings, kFolderPath), false);
    return s;
}

bool IsBackupCandidateName(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".db"), Qt::CaseInsensitive);
}

InfoSource ReadImportFileInfo(const QString& path, const QString& tempFolder, DatabaseInfo& info) {
    // Anything not ending in ".zip", ".db" included, is read directly as a database file.
    if (!path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return ReadDatabaseFileInfo(path, info, false, nullptr) ? InfoSource::PlainFile
                                                                : InfoSource::Unreadable;

    // The names as stored: one that climbs out is refused even where the
    // extraction would clean it up.
    QStringList names;
    // More or fewer than one entry, or an entry name that fails isSafeEntryName, makes the archive
    // unreadable before anything is extracted.
    if (!UnzipAll(path, QString(), &names) || names.size() != 1 || !isSafeEntryName(names.first()))
        return InfoSource::Unreadable;
    // A folder of its own, so that several readers (the backups list, the
    // dialog) never meet.
    QTemporaryDir folder(QDir(tempFolder).filePath(QStringLiteral("qmk_import_XXXXXX")));
    QString extracted;
    if (!folder.isValid() || !UnzipSingleFile(path, folder.path(), &extracted))
        return InfoSource::Unreadable;
    return ReadDatabaseFileInfo(extracted, info, false, nullptr) ? InfoSource::Archive
                                                                 : InfoSource::Unreadable;
}

bool FindFreeBackupName(const QString& folder, const QDate& today, const QLocale& locale, QString* path,
                        const std::function<bool(const QString&)>& exists) {
    const QString base = NormalizePath(folder, true) + ArchiveBaseName(today, locale);
    // The first candidate has no number, then " (2)", " (3)" and so on; e.g. base.zip and base
    // (2).zip taken gives base (3).zip.
    for (unsigned n = 1; n <= 10000; ++n) {
        const QString candidate =
            base + (n == 1 ? QString() : QStringLiteral(" (%1)").arg(n)) + QStringLiteral(".zip");
        // Without an exists function the disk is asked.
        const bool taken = exists ? exists(candidate) : QFileInfo::exists(candidate);
        if (!taken) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

QList<std::pair<QString, DatabaseInfo>> ReadableBackups(const QString& folder, const QString& tempFolder) {
    QList<std::pair<QString, DatabaseInfo>> out;
    QDir dir(folder);
    // Only files directly in the folder are read; subfolders are not entered.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names) {
        if (!IsBackupCandidateName(name))
            continue;
        DatabaseInfo info;
        const QString path = dir.filePath(name);
        if (ReadImportFileInfo(path, tempFolder, info) != InfoSource::Unreadable)
            out.append({path, info});
    }
    // Valid times come before unset ones, and larger day counts come first. Unset or equal times
    // compare as equal, so stable_sort keeps the order found: days 100, unset, 120 sort to 120,
    // 100, unset.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const DateTime& x = a.second.lastBackup;
        const DateTime& y = b.second.lastBackup;
        if (x.isValid() != y.isValid())
            return x.isValid();
        return x.isValid() && x.days() > y.days();
    });
    return out;
}

int PruneBackups(const QString& folder, int maxBackups, const QString& tempFolder) {
    // Here 0 or less deletes nothing, unlike the setting, where it reads as 64.
    if (maxBackups <= 0)
        return 0;
    const auto backups = ReadableBackups(folder, tempFolder);
    int deleted = 0;
    // With maxBackups 64 and 70 readable files, indices 64 to 69 are removed, six files; a failed
    // removal is not counted.
    for (qsizetype i = maxBackups; i < backups.size(); ++i)
        if (QFile::remove(backups[i].first))
            ++deleted;
    return deleted;
}

QString RecordTimeText(const DateTime& utc, const QLocale& locale) {
    if (!utc.isValid())
        return QString();
    // The reading is taken as UTC and shown in local time.
    return locale.toString(utc.toQDateTime(Qt::UTC).toLocalTime(), QLocale::ShortFormat);
}

QString DisplayFolder(const QString& path, const QList<std::pair<QString, QString>>& knownFolders) {
    // -1 means nothing matched yet; a candidate no longer than the best so far is skipped, so the
    // longest match wins.
    qsizetype bestLength = -1;
    QString bestName;
    for (const auto& [folder, name] : knownFolders) {
        const QString f = NormalizePath(folder, false);
        if (f.isEmpty() || f.size() <= bestLength || !path.startsWith(f, Qt::CaseInsensitive))
            continue;
        // The match must end at a separator or at the end of the path. With "/home/a" named
        // "Home", "/home/a/x" becomes "Home/x", but "/home/ab" is left alone.
        if (path.size() > f.size() && path[f.size()] != u'/' && path[f.size()] != u'\\')
            continue;
        bestLength = f.size();
        bestName = name;
    }
    if (bestLength < 0)
        return path;
    return bestName + path.mid(bestLength);
}

QList<std::pair<QString, QString>> WellKnownFolders() {
    static const QStandardPaths::StandardLocation kinds[] = {
        QStandardPaths::HomeLocation,     QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
        QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation,   QStandardPaths::PicturesLocation,
        QStandardPaths::MoviesLocation,   QStandardPaths::TempLocation,
    };
    QList<std::pair<QString, QString>> out;
    for (auto kind : kinds) {
        const QString path = QStandardPaths::writableLocation(kind);
        const QString name = QStandardPaths::displayName(kind);
        // Locations without a writable path or a display name are left out.
        if (!path.isEmpty() && !name.isEmpty())
            out.append({QDir::toNativeSeparators(path), name});
    }
    return out;
}

int PathAccessError(const QString& path, bool folder) {
#ifndef _WIN32
    const QByteArray p = QFile::encodeName(NormalizePath(path, false));
    // A path that normalizes to nothing reports ENOENT.
    if (p.isEmpty())
        return ENOENT;
    struct stat st {};
    if (::stat(p.constData(), &st) != 0)
        return errno;
    if (folder && !S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (!folder && S_ISDIR(st.st_mode))
        return EISDIR;
    // A folder needs write and search permission, a file read permission; the failing access
    // call's errno is returned.
    if (::access(p.constData(), folder ? (W_OK | X_OK) : R_OK) != 0)
        return errno;
    return 0;
#else
    // On this platform only existence and file-or-folder kind are checked, not permissions.
    const QFileInfo info(NormalizePath(path, false));
    if (!info.exists())
        return 2; // ERROR_FILE_NOT_FOUND
    if (folder != info.isDir())
        return 267; // ERROR_DIRECTORY
    return 0;
#endif
}
