/*
 * Holds the path rules the program relies on: trimming, one trailing separator added or removed,
 * existence tests and the platform's special folders. Both existence tests and every
 * special-folder result pass through NormalizePath first, so stored and compared paths share one
 * form.
 */
#include "base/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QChar NativeSeparator() {
#ifdef _WIN32
    return u'\\';
#else
    return u'/';
#endif
}

// For example, "  /data/ \n" with false becomes "/data", and "/data" with true becomes "/data/" on
// Unix. Only one separator is removed, so "a//" becomes "a/". Either slash counts as a separator
// on every platform.
QString NormalizePath(const QString& path, bool trailingSeparator) {
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype begin = 0;
    qsizetype end = path.size();
    while (begin < end && isBlank(path[begin]))
        ++begin;
    while (end > begin && isBlank(path[end - 1]))
        --end;
    QString out = path.mid(begin, end - begin);
    const bool endsInSeparator = !out.isEmpty() && (out.endsWith(u'\\') || out.endsWith(u'/'));
    if (trailingSeparator) {
        if (!out.isEmpty() && !endsInSeparator)
            out += NativeSeparator();
    } else if (endsInSeparator) {
        out.chop(1);
    }
    return out;
}

bool IsExistingFolder(const QString& path) {
    const QString p = NormalizePath(path, false);
    // A path of only blanks trims to empty, and it is rejected here before QFileInfo sees it.
    if (p.isEmpty())
        return false;
    return QFileInfo(p).isDir();
}

bool IsExistingFile(const QString& path) {
    const QString p = NormalizePath(path, false);
    if (p.isEmpty())
        return false;
    const QFileInfo info(p);
    return info.exists() && !info.isDir();
}

// Documents falls back to the home folder when the platform has none. AppData can come back empty,
// and it is then not created.
QString SpecialFolder(SpecialFolderId id) {
    QString path;
    switch (id) {
    case SpecialFolderId::AppData:
        path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!path.isEmpty())
            QDir().mkpath(path);
        break;
    case SpecialFolderId::Documents:
        path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (path.isEmpty())
            path = QDir::homePath();
        break;
    case SpecialFolderId::Temp:
        path = QDir::tempPath();
        break;
    case SpecialFolderId::Program:
        path = QCoreApplication::applicationDirPath();
        break;
    }
    // Separators are made native before normalising, so the result matches what NativeSeparator
    // appends.
    return NormalizePath(QDir::toNativeSeparators(path), false);
}
