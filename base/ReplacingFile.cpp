/*
 * Writes a file atomically: data goes into a uniquely named temporary file beside the destination,
 * and commit() flushes it, syncs it to disk, closes it and renames it over the destination. Any
 * failure or discard removes the temporary file. CopyFileReplacing streams a source through this
 * class, and ReplaceFileWith is the single-step rename that commit() uses. Errors come back as
 * system codes through an optional out-pointer.
 */
#include "base/ReplacingFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
// One MiB serves both as the stdio buffer of the temporary file and as the chunk size of
// CopyFileReplacing.
constexpr std::size_t kBufferSize = 1 << 20;

// Falls back to EIO when a failing call left errno unset, so a failure never reports code 0.
int lastError() {
    return errno != 0 ? errno : EIO;
}
void setCode(int* errorCode, int code) {
    if (errorCode)
        *errorCode = code;
}
} // namespace

ReplacingFile::ReplacingFile(QString destination) : m_destination(std::move(destination)) {}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::open(int* errorCode) {
    discard();
    // Beside the destination, so that the final rename stays on one file system.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The name is the destination plus 24 random bits as six hex digits, for example
        // "a.db.0f3a2c.tmp". Up to 16 names are tried.
        m_temporary =
            m_destination + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate() & 0xFFFFFF,
                                                          6, 16, QLatin1Char('0'));
        errno = 0;
        // "x": never take over a file that happens to have the same name.
        m_file = std::fopen(QFile::encodeName(m_temporary).constData(), "wbx");
        // Full buffering of kBufferSize cuts the number of system writes on large files.
        if (m_file) {
            std::setvbuf(m_file, nullptr, _IOFBF, kBufferSize);
            return true;
        }
        // Only a name clash is worth another random name; any other error ends the attempts.
        if (errno != EEXIST)
            break;
    }
    setCode(errorCode, lastError());
    // Cleared so that a later discard() does not delete a file this object never created.
    m_temporary.clear();
    return false;
}

bool ReplacingFile::write(const char* data, qsizetype size, int* errorCode) {
    if (!m_file) {
        setCode(errorCode, EBADF);
        return false;
    }
    errno = 0;
    // A size of zero or less writes nothing and counts as success.
    if (size > 0 && std::fwrite(data, 1, std::size_t(size), m_file) != std::size_t(size)) {
        setCode(errorCode, lastError());
        return false;
    }
    return true;
}

bool ReplacingFile::commit(int* errorCode) {
    if (!m_file) {
        setCode(errorCode, EBADF);
        return false;
    }
    errno = 0;
    // The stdio buffer must be flushed before the sync, or the sync would miss the buffered bytes.
    bool ok = std::fflush(m_file) == 0;
#ifdef Q_OS_WIN
    ok = ok && _commit(_fileno(m_file)) == 0;
#else
    ok = ok && ::fsync(fileno(m_file)) == 0;
#endif
    // The first failure's code is kept; an fclose error only sets the code when every earlier step
    // succeeded.
    int code = ok ? 0 : lastError();
    errno = 0;
    if (std::fclose(m_file) != 0 && ok) {
        ok = false;
        code = lastError();
    }
    // Nulled before the rename so that discard() cannot close the stream a second time.
    m_file = nullptr;
    if (ok && !ReplaceFileWith(m_temporary, m_destination, &code))
        ok = false;
    if (!ok) {
        setCode(errorCode, code);
        // Removes the temporary file; the destination keeps its old content.
        discard();
        return false;
    }
    // The temporary name no longer exists after the rename; clearing it stops the destructor from
    // trying to remove that path.
    m_temporary.clear();
    return true;
}

void ReplacingFile::discard() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

bool ReplaceFileWith(const QString& from, const QString& to, int* errorCode) {
#ifdef Q_OS_WIN
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                     reinterpret_cast<const wchar_t*>(to.utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // On Windows the code comes from GetLastError, not from errno.
        setCode(errorCode, int(GetLastError()));
        return false;
    }
    return true;
#else
    errno = 0;
    const QByteArray target = QFile::encodeName(to);
    if (std::rename(QFile::encodeName(from).constData(), target.constData()) != 0) {
        setCode(errorCode, lastError());
        return false;
    }
    // The rename is an entry of the folder: synced, it survives a power cut
    // too. Done either way, so a failure here only costs that.
    const QByteArray folder = QFile::encodeName(QFileInfo(to).absolutePath());
    // Opening the folder and syncing it writes the new directory entry to disk.
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
#endif
}

bool CopyFileReplacing(const QString& source, const QString& destination, int* errorCode) {
    errno = 0;
    std::FILE* in = std::fopen(QFile::encodeName(source).constData(), "rb");
    if (!in) {
        setCode(errorCode, lastError());
        return false;
    }
    ReplacingFile out(destination);
    bool ok = out.open(errorCode);
    QByteArray buffer(qsizetype(kBufferSize), Qt::Uninitialized);
    while (ok) {
        errno = 0;
        // A short read means either end of file or an error; ferror tells the two apart.
        const std::size_t n = std::fread(buffer.data(), 1, kBufferSize, in);
        if (n > 0 && !out.write(buffer.constData(), qsizetype(n), errorCode))
            ok = false;
        else if (n < kBufferSize) {
            if (std::ferror(in)) {
                setCode(errorCode, lastError());
                ok = false;
            }
            break;
        }
    }
    std::fclose(in);
    // If open failed, ok is already false. When commit is skipped, out's destructor discards the
    // partial temporary file.
    return ok && out.commit(errorCode);
}

// Turns a code from lastError into the C library's message, read in the local 8-bit encoding.
QString ErrorCodeText(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}
