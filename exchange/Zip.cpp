/*
 * Writes single-file zip archives and reads them back with minizip, keeping the last error per
 * thread. ZipOneFile streams one file in chunks into minizip, which writes through a custom I/O
 * table into an open QSaveFile; the archive gets its final name only at commit, and then the
 * folder is synced. UnzipAll walks the central directory once, either listing names or, for each
 * entry, rejecting links, encryption and climbing names, making folders level by level and
 * extracting through a QSaveFile. UnzipSingleFile runs a listing pass of UnzipAll and then an
 * extracting pass. Each helper that fails calls fail(), which records a code and text and returns
 * false.
 */
#include "exchange/Zip.h"

#include "base/AppInfo.h"
#include "base/StringTable.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Kept per thread so that zip work running on two threads cannot overwrite each other's error.
// ZipOneFile and UnzipAll reset it at their start.
thread_local int t_lastError = 0;
thread_local QString t_lastErrorText;

// Size of the buffer used for compressing and for extracting. A 1 MiB source read in full chunks
// gives five progress calls: the initial 0, then one after each of four chunks.
constexpr qint64 kChunk = 256 * 1024;
constexpr uLong kVersionMadeBy = 0x0B17;
constexpr uLong kAttributeArchive = 0x20;        // the archive bit of a freshly written file
constexpr quint16 kExtendedTimestampId = 0x5455; // "UT"

void clearError() {
    t_lastError = 0;
    t_lastErrorText.clear();
}

// Formats `text` with `subject` and returns false, so a caller can write `return fail(...)` in one
// line.
bool fail(int code, Str text, const QString& subject = QString()) {
    t_lastError = code;
    t_lastErrorText = SF(text, {subject});
    return false;
}

// Converts to the local 8-bit file-system encoding that the POSIX calls and unzOpen64 take.
QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Names whose contents are compressed already are stored as they are.
bool isStoredExtension(const QString& name) {
    // Only the last suffix counts. For example, "data.tar.gz" yields ".gz" and is stored, while a
    // name with no dot is always deflated.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return false;
    // Compared case-insensitively, so ".ZIP" and ".z" also match.
    static const char* const kStored[] = {".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    const QStringView ext = QStringView(name).mid(dot);
    for (const char* s : kStored)
        if (ext.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The local DOS date and time of `when`, clamped to what the format holds.
uLong dosDateTime(const QDateTime& when) {
    // An invalid time becomes the current time. Years outside 1980 to 2107 are clamped because the
    // year field holds only a 7-bit offset from 1980.
    QDateTime local = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
    if (local.date().year() < 1980)
        local = QDateTime(QDate(1980, 1, 1), QTime(0, 0));
    if (local.date().year() > 2107)
        local = QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58));
    const QDate d = local.date();
    const QTime t = local.time();
    // The year offset goes in bits 25 and up, then month, day, hour and minute, with the seconds
    // halved. For example, 2024-03-15 10:30:45 packs year 44, month 3, day 15, hour 10, minute 30
    // and 22, so the odd second is lost.
    return (uLong(d.year() - 1980) << 25) | (uLong(d.month()) << 21) | (uLong(d.day()) << 16) |
           (uLong(t.hour()) << 11) | (uLong(t.minute()) << 5) | uLong(t.second() / 2);
}

// Seconds since 1970 as the extra field's signed 32 bits hold them.
quint32 unixTime32(const QDateTime& when) {
    // An invalid time becomes 0. The value is clamped to the signed 32-bit range and its bits are
    // passed on unsigned, so -1 is written as 0xFFFFFFFF.
    const qint64 s = when.isValid() ? when.toSecsSinceEpoch() : 0;
    const qint64 clamped =
        std::clamp<qint64>(s, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    return static_cast<quint32>(static_cast<qint32>(clamped));
}

// Little-endian order: the low byte first.
void put16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray& b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The extended-timestamp extra field: modification, access and creation
// times in the local header; the modification time only in the central
// directory (its flags still tell which times the local header holds).
QByteArray timestampField(const QList<quint32>& times) {
    QByteArray b;
    put16(b, kExtendedTimestampId);
    // The size counts the flags byte plus 4 bytes per time: 13 for the local field with three
    // times, 5 for the central field with one.
    put16(b, quint16(1 + 4 * times.size()));
    // Flags 7 set bits 1, 2 and 4, marking modification, access and creation times as present.
    b.append(char(7));
    for (quint32 t : times)
        put32(b, t);
    return b;
}

// minizip's file functions over a QSaveFile that is open already.
voidpf ioOpen(voidpf opaque, const void*, int) {
    // Returns the QSaveFile pointer placed in `opaque` by saveFileIo. The file name passed to
    // zipOpen2_64 is therefore ignored, and minizip uses the already-open file as its stream.
    return opaque;
}
uLong ioRead(voidpf, voidpf stream, void* buf, uLong size) {
    const qint64 n = static_cast<QSaveFile*>(stream)->read(static_cast<char*>(buf), qint64(size));
    // A failed read is reported as 0 bytes, which minizip takes as a short read.
    return n < 0 ? 0 : uLong(n);
}
uLong ioWrite(voidpf, voidpf stream, const void* buf, uLong size) {
    const qint64 n = static_cast<QSaveFile*>(stream)->write(static_cast<const char*>(buf), qint64(size));
    return n < 0 ? 0 : uLong(n);
}
ZPOS64_T ioTell(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<QSaveFile*>(stream)->pos());
}
// Turns minizip's origin into an absolute position, because QSaveFile seeks only from the start. A
// SEEK_SET offset is used unchanged. The return value is 0 on success and -1 on failure, as
// minizip expects.
long ioSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* f = static_cast<QSaveFile*>(stream);
    qint64 to = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        to += f->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        to += f->size();
    return f->seek(to) ? 0 : -1;
}
int ioClose(voidpf, voidpf) {
    // Does nothing, so the QSaveFile stays open after zipClose. ZipOneFile can then check its
    // error state and commit it.
    return 0;
}
int ioError(voidpf, voidpf stream) {
    // Nonzero as soon as the file has recorded any error.
    return static_cast<QSaveFile*>(stream)->error() != QFileDevice::NoError;
}

zlib_filefunc64_def saveFileIo(QSaveFile* file) {
    zlib_filefunc64_def io{};
    io.zopen64_file = ioOpen;
    io.zread_file = ioRead;
    io.zwrite_file = ioWrite;
    io.ztell64_file = ioTell;
    io.zseek64_file = ioSeek;
    io.zclose_file = ioClose;
    io.zerror_file = ioError;
    io.opaque = file;
    return io;
}

void syncFolder(const QString& folder) {
    // Syncing the folder makes the rename done by commit durable, not only the file's contents.
    // Any failure to open the folder is ignored.
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Deleters for unique_ptr, so that every early return closes the archive handle.
struct ZipCloser {
    void operator()(void* z) const { zipClose(z, nullptr); }
};
struct UnzCloser {
    void operator()(void* u) const { unzClose(u); }
};

// Reads a little-endian value from an extra-field block.
quint32 le(const char* p, int n) {
    // Reads the bytes from last to first, so p[0] ends up lowest. For example, the bytes 0x55 0x54
    // give 0x5455.
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(p[i]);
    return v;
}

// The times of an extended-timestamp field, in flag order; false when the
// block holds none.
struct ExtraTimes {
    bool hasModified = false;
    bool hasAccessed = false;
    qint64 modified = 0;
    qint64 accessed = 0;
};

// Walks the blocks, each an id, a length and a body. It stops at a block that overruns `size`. The
// first "UT" block decides the result, even if it sets no flags.
ExtraTimes readTimestampField(const char* data, qsizetype size) {
    ExtraTimes out;
    qsizetype pos = 0;
    while (pos + 4 <= size) {
        const quint32 id = le(data + pos, 2);
        const qsizetype len = le(data + pos + 2, 2);
        const char* body = data + pos + 4;
        if (pos + 4 + len > size)
            break;
        if (id == kExtendedTimestampId && len >= 1) {
            const quint8 flags = quint8(body[0]);
            qsizetype at = 1;
            // The access time's offset depends on whether a modification time precedes it. A
            // central field written by ZipOneFile has length 5 and flags 7, so the modification
            // time is read at 1, and 5 + 4 > 5 stops the access read.
            if ((flags & 1) && at + 4 <= len) {
                out.hasModified = true;
                // The value is read as signed, so times before 1970 come out negative.
                out.modified = qint32(le(body + at, 4));
                at += 4;
            }
            if ((flags & 2) && at + 4 <= len) {
                out.hasAccessed = true;
                out.accessed = qint32(le(body + at, 4));
            }
            return out;
        }
        pos += 4 + len;
    }
    return out;
}

qint64 dosToUnix(const tm_unz& t) {
    // Months in tm_unz start at 0, hence the +1. An impossible date falls back to the current time
    // instead of failing.
    const QDateTime local(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                          QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
    return local.isValid() ? local.toSecsSinceEpoch() : QDateTime::currentSecsSinceEpoch();
}

// Makes the sub-folders of `parts` (all but the last when `lastIsFile`)
// below `root` one by one, refusing to pass through anything that is not a
// plain folder, so that a link planted inside the destination cannot lead
// the extraction out of it.
bool makeFolders(const QString& root, const QStringList& parts, qsizetype count, const QString& entryName) {
    // Creates one level per step. For example, parts {a, b, c.txt} with count 2 make root/a and
    // then root/a/b.
    QString path = root;
    for (qsizetype i = 0; i < count; ++i) {
        path += u'/' + parts[i];
        const QFileInfo info(path);
        // Checked before isDir, because isDir follows a link to a folder.
        if (info.isSymLink())
            return fail(ZipErrorUnsafeName, Str::ZipErrUnsafeName, entryName);
        if (info.isDir())
            continue;
        // mkdir is not recursive, so every level passes the checks above. A file already holding a
        // folder's name fails.
        if (info.exists() || !QDir().mkdir(path))
            return fail(ZipErrorWriteFile, Str::ZipErrWriteFile, QDir::toNativeSeparators(path));
    }
    return true;
}

// The entry name split into the folders and file below the destination;
// empty when the name cannot be used safely (the error is set).
QStringList safeParts(const QString& entryName, bool isFolder) {
    // Cleaning removes drive prefixes, leading separators and inner climbs, but a leading ".."
    // survives it. For example, "../x" stays "../x" and is rejected here, while "./a//b" gives {a,
    // b}.
    const QString cleaned = CleanZipEntryName(entryName);
    QStringList parts;
    for (const QString& part : QString(cleaned).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            fail(ZipErrorUnsafeName, Str::ZipErrUnsafeName, entryName);
            return {};
        }
        parts << part;
    }
    // A folder entry may clean to nothing (for example "/") without setting an error. UnzipAll
    // tells the two cases apart with t_lastError.
    if (parts.isEmpty() && !isFolder)
        fail(ZipErrorUnsafeName, Str::ZipErrEmptyName);
    return parts;
}

bool isSymbolicLink(const unz_file_info64& info) {
    // The high byte of "version made by" is the host system.
    const uLong host = info.version >> 8;
    // Unix (3) and macOS (19) keep the file mode in the high half.
    if (host != 3 && host != 19)
        return false;
    // The Unix file type sits in the top 16 bits of the external attributes.
    return ((info.external_fa >> 16) & S_IFMT) == S_IFLNK;
}

bool setTimes(const QString& path, qint64 modified, qint64 accessed) {
    // times[0] is the access time and times[1] the modification time, as utimensat expects. The
    // nanoseconds stay zero.
    struct timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(accessed);
    times[1].tv_sec = static_cast<time_t>(modified);
    return ::utimensat(AT_FDCWD, encoded(path).constData(), times, 0) == 0;
}

// Extracts the current entry of `uf` to `target`, through a temporary file
// that is renamed only when the whole entry has been read and checked.
bool extractEntry(unzFile uf, const unz_file_info64& info, const QString& entryName, const QString& target,
                  const ExtraTimes& centralTimes) {
    const QFileInfo existing(target);
    // Refuses to write through a link already standing at the target's place.
    if (existing.isSymLink())
        return fail(ZipErrorUnsafeName, Str::ZipErrUnsafeName, entryName);
    int err = unzOpenCurrentFile(uf);
    // Opening fails for methods other than store and deflate, which are reported as a method
    // error. Any other failure counts as damage.
    if (err != UNZ_OK)
        return info.compression_method != 0 && info.compression_method != Z_DEFLATED
                   ? fail(ZipErrorMethod, Str::ZipErrMethod, entryName)
                   : fail(err, Str::ZipErrDamaged, entryName);
    // Closes the current entry on every early return. It is disarmed before the explicit close
    // below, so that the close's CRC result can be read.
    struct CurrentCloser {
        unzFile f;
        bool open = true;
        ~CurrentCloser() {
            if (open)
                unzCloseCurrentFile(f);
        }
    } closer{uf};

    std::array<char, 1024> localExtra{};
    // The local extra field is copied into a fixed buffer. Only the returned size is parsed.
    const int localSize = unzGetLocalExtrafield(uf, localExtra.data(), unsigned(localExtra.size()));
    const ExtraTimes localTimes =
        localSize > 0 ? readTimestampField(localExtra.data(), localSize) : ExtraTimes{};

    // The QSaveFile writes to a temporary file that is discarded unless committed. An entry that
    // fails anywhere below therefore leaves no file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(ZipErrorWriteFile, Str::ZipErrWriteFile, QDir::toNativeSeparators(target));
    const ZPOS64_T declared = info.uncompressed_size;
    ZPOS64_T written = 0;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const int n = unzReadCurrentFile(uf, buffer.data(), unsigned(buffer.size()));
        if (n < 0)
            return fail(n, Str::ZipErrDamaged, entryName);
        if (n == 0)
            break;
        // The reader never hands out more than the declared size; the check
        // keeps it so whatever the library does.
        if (written + ZPOS64_T(n) > declared)
            return fail(ZipErrorSizeMismatch, Str::ZipErrSizeMismatch, entryName);
        if (out.write(buffer.data(), n) != n)
            return fail(ZipErrorWriteFile, Str::ZipErrWriteFile, QDir::toNativeSeparators(target));
        written += ZPOS64_T(n);
    }
    // Catches data that ends before its declared size.
    if (written != declared)
        return fail(ZipErrorSizeMismatch, Str::ZipErrSizeMismatch, entryName);
    closer.open = false;
    // The CRC is checked only on this close, after all the data has been read. This is why commit
    // waits until after it.
    err = unzCloseCurrentFile(uf);
    if (err == UNZ_CRCERROR)
        return fail(err, Str::ZipErrChecksum, entryName);
    if (err != UNZ_OK)
        return fail(err, Str::ZipErrDamaged, entryName);
    if (!out.commit())
        return fail(ZipErrorWriteFile, Str::ZipErrWriteFile, QDir::toNativeSeparators(target));

    // The modification time comes from the central field first, then the local field, then the DOS
    // date. The access time falls back to the modification time.
    const qint64 modified = centralTimes.hasModified ? centralTimes.modified
                            : localTimes.hasModified ? localTimes.modified
                                                     : dosToUnix(info.tmu_date);
    const qint64 accessed = localTimes.hasAccessed ? localTimes.accessed : modified;
    setTimes(target, modified, accessed); // the contents are what matters; a file system may refuse times
    return true;
}

} // namespace

int LastZipError() {
    return t_lastError;
}

QString LastZipErrorText() {
    return t_lastErrorText;
}

bool ZipOneFile(const QString& archivePath, const QString& filePath, const ZipProgress& progress) {
    clearError();
    // Only a regular, readable file is accepted.
    const QFileInfo source(filePath);
    QFile in(filePath);
    if (!source.isFile() || !in.open(QIODevice::ReadOnly))
        return fail(ZipErrorReadSource, Str::ZipErrReadSource, QDir::toNativeSeparators(filePath));
    const qint64 total = in.size();

    // The entry holds the bare file name with '/' separators, encoded as UTF-8.
    const QString name = source.fileName().replace(u'\\', u'/');
    const QByteArray entryName = name.toUtf8();
    const bool stored = isStoredExtension(name);

    const QDateTime modified = source.lastModified();
    // Missing access or creation times fall back to the modification time.
    const QDateTime accessed = source.lastRead().isValid() ? source.lastRead() : modified;
    const QDateTime created = source.birthTime().isValid() ? source.birthTime() : modified;
    const QByteArray localExtra =
        timestampField({unixTime32(modified), unixTime32(accessed), unixTime32(created)});
    const QByteArray centralExtra = timestampField({unixTime32(modified)});

    // The archive grows under a temporary name beside its final place and is
    // renamed over it only when complete and on disk.
    const QFileInfo archive(archivePath);
    // An absolute path, so that the temporary file is created beside the final archive.
    QSaveFile out(archive.absoluteFilePath());
    // Uses ZipErrorWriteArchive by default, or minizip's negative code when one is passed.
    auto writeFail = [&](int code = ZipErrorWriteArchive) {
        return fail(code, Str::ZipErrWriteArchive, QDir::toNativeSeparators(archivePath));
    };
    if (!out.open(QIODevice::WriteOnly))
        return writeFail();
    zlib_filefunc64_def io = saveFileIo(&out);

    {
        // The empty name is ignored by ioOpen. The handle is closed by the deleter if any step
        // below returns early.
        std::unique_ptr<void, ZipCloser> zf(zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &io));
        if (!zf)
            return writeFail();
        zip_fileinfo info{};
        info.dosDate = dosDateTime(modified);
        info.external_fa = kAttributeArchive;
        // Zip64 is requested when the size reaches 0xFFFFFFFF, so a 5 GB source sets it to 1.
        const int zip64 = total >= qint64(0xFFFFFFFFLL) ? 1 : 0;
        // Stored names get method 0 at level 0. Others get deflate at level 8, with negative
        // window bits for raw deflate and memory level 8. No password or CRC is supplied.
        int err = zipOpenNewFileInZip4_64(
            zf.get(), entryName.constData(), &info, localExtra.constData(), uInt(localExtra.size()),
            centralExtra.constData(), uInt(centralExtra.size()), nullptr, stored ? 0 : Z_DEFLATED,
            stored ? 0 : 8, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, kVersionMadeBy, 0, zip64);
        if (err != ZIP_OK)
            return writeFail(err);
        std::vector<char> buffer(kChunk);
        qint64 done = 0;
        // Called once before any data is written, so a caller can stop the work before it starts.
        // On cancel, the uncommitted QSaveFile is discarded.
        if (progress && !progress(0, total))
            return fail(ZipErrorCancelled, Str::ZipErrCancelled);
        for (;;) {
            const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
            if (n < 0)
                return fail(ZipErrorReadSource, Str::ZipErrReadSource, QDir::toNativeSeparators(filePath));
            if (n == 0)
                break;
            err = zipWriteInFileInZip(zf.get(), buffer.data(), unsigned(n));
            if (err != ZIP_OK)
                return writeFail(err);
            done += n;
            if (progress && !progress(done, total))
                return fail(ZipErrorCancelled, Str::ZipErrCancelled);
        }
        // Finishes the entry, then writes the central directory. release() keeps the deleter from
        // closing the archive a second time.
        err = zipCloseFileInZip(zf.get());
        if (err != ZIP_OK)
            return writeFail(err);
        err = zipClose(zf.release(), nullptr);
        if (err != ZIP_OK)
            return writeFail(err);
    }
    // The inner scope has already closed minizip. This check also catches write errors that
    // minizip itself did not report.
    if (out.error() != QFileDevice::NoError || !out.commit())
        return writeFail();
    syncFolder(archive.absolutePath());
    return true;
}

bool UnzipAll(const QString& archivePath, const QString& destFolder, QStringList* list) {
    clearError();
    if (list)
        list->clear();
    // A missing or non-zip file both end up here.
    std::unique_ptr<void, UnzCloser> uf(unzOpen64(encoded(archivePath).constData()));
    if (!uf)
        return fail(ZipErrorOpenArchive, Str::ZipErrOpenArchive, QDir::toNativeSeparators(archivePath));

    // With an empty destination the walk only lists names and writes nothing.
    const bool extract = !destFolder.isEmpty();
    QString root;
    if (extract) {
        // The destination is made absolute and clean, so joined paths start from a fixed root. It
        // is created if missing.
        root = QDir::cleanPath(QDir(destFolder).absolutePath());
        if (!QFileInfo(root).isDir() && !QDir().mkpath(root))
            return fail(ZipErrorWriteFile, Str::ZipErrWriteFile, QDir::toNativeSeparators(root));
    }

    // 64 KiB covers any name or extra field, because both lengths are 16-bit in the format.
    std::vector<char> nameBuffer(0x10000);
    std::vector<char> extraBuffer(0x10000);
    int err = unzGoToFirstFile(uf.get());
    while (err == UNZ_OK) {
        unz_file_info64 info{};
        err = unzGetCurrentFileInfo64(uf.get(), &info, nameBuffer.data(), uLong(nameBuffer.size()),
                                      extraBuffer.data(), uLong(extraBuffer.size()), nullptr, 0);
        if (err != UNZ_OK)
            return fail(err, Str::ZipErrOpenArchive, QDir::toNativeSeparators(archivePath));
        // Takes exactly size_filename bytes, so an embedded NUL is kept and caught below.
        const QByteArray rawName(nameBuffer.data(), qsizetype(info.size_filename));
        const QString entryName = QString::fromUtf8(rawName);
        if (rawName.contains('\0'))
            return fail(ZipErrorUnsafeName, Str::ZipErrUnsafeName, entryName);

        if (!extract) {
            if (list)
                list->append(entryName);
        } else {
            // Folders are recognised by a trailing separator on the raw name.
            const bool isFolder = entryName.endsWith(u'/') || entryName.endsWith(u'\\');
            if (isSymbolicLink(info))
                return fail(ZipErrorLink, Str::ZipErrLink, entryName);
            // Bit 0 of the general-purpose flag marks encryption.
            if (info.flag & 1)
                return fail(ZipErrorEncrypted, Str::ZipErrEncrypted, entryName);
            const QStringList parts = safeParts(entryName, isFolder);
            // A folder that cleans to nothing with no error set continues. makeFolders then gets a
            // count of 0 and does nothing.
            if (parts.isEmpty() && (!isFolder || t_lastError != 0))
                return false;
            // For a file, every part but the last is a folder.
            if (!makeFolders(root, parts, isFolder ? parts.size() : parts.size() - 1, entryName))
                return false;
            if (!isFolder) {
                const QString target = root + u'/' + parts.join(u'/');
                const ExtraTimes centralTimes =
                    readTimestampField(extraBuffer.data(), qsizetype(info.size_file_extra));
                if (!extractEntry(uf.get(), info, entryName, target, centralTimes))
                    return false;
                if (list)
                    list->append(target);
            }
        }
        // The loop also ends when minizip reports the end of the list, and that case is success.
        err = unzGoToNextFile(uf.get());
    }
    if (err != UNZ_END_OF_LIST_OF_FILE)
        return fail(err, Str::ZipErrOpenArchive, QDir::toNativeSeparators(archivePath));
    return true;
}

bool UnzipSingleFile(const QString& archivePath, const QString& destFolder, QString* extractedPath) {
    if (extractedPath)
        extractedPath->clear();
    QStringList names;
    // The listing pass keeps a multi-entry archive from writing anything. For example, "a/" plus
    // "a/x.txt" gives two names and fails here.
    if (!UnzipAll(archivePath, QString(), &names))
        return false;
    if (names.size() != 1 || names.first().endsWith(u'/') || names.first().endsWith(u'\\'))
        return fail(ZipErrorEntryCount, Str::ZipErrEntryCount, QDir::toNativeSeparators(archivePath));
    QStringList written;
    if (!UnzipAll(archivePath, destFolder, &written))
        return false;
    // Exactly one file must have been written. A listed name might still not produce exactly one
    // file, for example a folder-like name written with '\\'.
    if (written.size() != 1)
        return fail(ZipErrorEntryCount, Str::ZipErrEntryCount, QDir::toNativeSeparators(archivePath));
    if (extractedPath)
        *extractedPath = written.first();
    return true;
}

QString CleanZipEntryName(const QString& name) {
    static const QLatin1String kClimbs[] = {QLatin1String("\\..\\"), QLatin1String("\\../"),
                                            QLatin1String("/../"), QLatin1String("/..\\")};
    QString s = name;
    // Rules are applied repeatedly until none matches. For example, "C:\..\..\x" loses "C:", then
    // the leading '\', then everything up to and including the first "\..\", leaving "x".
    for (;;) {
        // Any colon in second place drops the first two characters, so "a:b" becomes "b".
        if (s.size() >= 2 && s[1] == u':') {
            s.remove(0, 2);
            continue;
        }
        if (s.startsWith(u'/') || s.startsWith(u'\\')) {
            s.remove(0, 1);
            continue;
        }
        bool removed = false;
        for (const QLatin1String& climb : kClimbs) {
            const qsizetype at = s.indexOf(climb);
            if (at >= 0) {
                // Everything before the climb goes with it, so "a/b/../c" becomes "c".
                s.remove(0, at + climb.size());
                removed = true;
                break;
            }
        }
        if (!removed)
            return s;
    }
}

namespace {
QString datePart(const QDate& today, const QLocale& locale) {
    // The month is abbreviated in `locale`, the day padded to two digits and the year to four. For
    // example, 5 March 2025 in English gives "Mar_05_2025".
    return locale.toString(today, QStringLiteral("MMM")) + u'_' +
           QStringLiteral("%1_%2").arg(today.day(), 2, 10, QChar(u'0')).arg(today.year(), 4, 10, QChar(u'0'));
}
} // namespace

QString ArchiveBaseName(const QDate& today, const QLocale& locale) {
    return QLatin1String(AppInfo::kProductId) + u'_' + datePart(today, locale);
}

QString ArchiveFileName(const QDate& today, const QLocale& locale) {
    return ArchiveBaseName(today, locale) + QStringLiteral(".zip");
}

QString TempDatabaseCopyPath(const QString& tempFolder, const QDate& today) {
    // A fixed US English locale keeps the temporary name independent of the user's language.
    const QString name = QLatin1String(AppInfo::kProductId) + u'_' +
                         datePart(today, QLocale(QLocale::English, QLocale::UnitedStates)) +
                         QStringLiteral(".db");
    return QDir(tempFolder).filePath(name);
}

QString TempArchivePath(const QString& tempFolder, const QString& baseName) {
    const QString base = baseName.isEmpty() ? QLatin1String(AppInfo::kProductId) : baseName;
    return QDir(tempFolder).filePath(base + QStringLiteral(".zip"));
}
