// Zip archives from elsewhere and the entry names in them: extracting never
// writes outside the destination folder (not through "..", absolute names,
// drive letters or a link planted in the destination), leaves exactly the
// files it reports, and reports every failure; listing writes nothing. A file
// that is zipped unzips to the same name and bytes.
//
// The first byte picks how the rest is read: an archive as it stands, an
// archive built here from entries with hostile names and attributes (and then
// damaged at a few places), or a file to zip and unzip.

#include "FuzzSupport.h"

#include "exchange/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <minizip/zip.h>
#include <zlib.h>

namespace {
using Snapshot = QMap<QString, QByteArray>;

// Every file, folder and link below `root` with what it holds or points at.
Snapshot snapshot(const QString& root) {
    Snapshot out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        if (info.isSymLink()) {
            out[path] = "link:" + QFile::symLinkTarget(path).toUtf8();
        } else if (info.isDir()) {
            out[path] = "folder";
        } else {
            QFile f(path);
            out[path] = f.open(QIODevice::ReadOnly) ? "file:" + f.readAll() : QByteArray("unreadable");
        }
    }
    return out;
}

Snapshot without(Snapshot s, const QString& folder) {
    for (auto it = s.begin(); it != s.end();)
        it = it.key().startsWith(folder + u'/') ? s.erase(it) : std::next(it);
    return s;
}

QString sandboxFolder() {
    static const QString folder = FuzzFreshDir(QStringLiteral("zip"));
    return folder;
}

void checkExtraction(const QString& archive) {
    const QString sandbox = sandboxFolder() + QStringLiteral("/sandbox");
    FUZZ_CHECK(QDir(sandbox).removeRecursively() || !QFileInfo::exists(sandbox));
    const QString dest = sandbox + QStringLiteral("/dest");
    const QString outside = sandbox + QStringLiteral("/outside");
    FUZZ_CHECK(QDir().mkpath(outside) && QDir().mkpath(dest));
    {
        QFile canary(outside + QStringLiteral("/canary"));
        FUZZ_CHECK(canary.open(QIODevice::WriteOnly) && canary.write("canary") == 6);
    }
    // A link inside the destination that leads out of it.
    const QString link = dest + QStringLiteral("/link");
    FUZZ_CHECK(QFile::link(QStringLiteral("../outside"), link));

    // Listing writes nothing.
    const Snapshot before = snapshot(sandbox);
    QStringList names;
    const bool listed = UnzipAll(archive, QString(), &names);
    FUZZ_CHECK(listed == (LastZipError() == 0));
    FUZZ_CHECK(snapshot(sandbox) == before);

    QStringList written;
    const bool extracted = UnzipAll(archive, dest, &written);
    const QString detail = QStringLiteral("error %1: %2; entries: [%3]")
                               .arg(LastZipError())
                               .arg(LastZipErrorText(), names.join(QStringLiteral("] [")));
    FUZZ_CHECK_MSG(extracted == (LastZipError() == 0), detail);
    FUZZ_CHECK_MSG(extracted || !LastZipErrorText().isEmpty(), detail);
    FUZZ_CHECK_MSG(!extracted || listed, detail);

    // Nothing outside the destination changed, the planted link included.
    const Snapshot after = snapshot(sandbox);
    FUZZ_CHECK_MSG(without(after, dest) == without(before, dest), detail);
    FUZZ_CHECK_MSG(after.value(link) == before.value(link), detail);

    // The destination holds the files reported, no more, and no new link.
    QSet<QString> reported;
    for (const QString& path : written) {
        FUZZ_CHECK_MSG(path.startsWith(dest + u'/'), path + QStringLiteral(": ") + detail);
        reported.insert(path);
    }
    QSet<QString> present;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!it.key().startsWith(dest + u'/') || it.key() == link)
            continue;
        FUZZ_CHECK_MSG(!it.value().startsWith("link:"), it.key() + QStringLiteral(": ") + detail);
        if (it.value().startsWith("file:"))
            present.insert(it.key());
    }
    FUZZ_CHECK_MSG(present == reported, QStringList(present.values()).join(u' ') + QStringLiteral(" / ") +
                                            QStringList(reported.values()).join(u' ') + QStringLiteral(": ") +
                                            detail);
}

// An archive of entries with names, attributes and methods from the input.
QByteArray buildArchive(FuzzInput& in) {
    const QString path = sandboxFolder() + QStringLiteral("/built.zip");
    QFile::remove(path);
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    FUZZ_CHECK(zf != nullptr);
    const int entries = in.intInRange(0, 6);
    for (int e = 0; e < entries; ++e) {
        const QByteArray name = in.chunk(300);
        const uint8_t kind = in.byte();
        const QByteArray content = in.chunk(2000);
        zip_fileinfo info{};
        info.dosDate = 0x5A8C5000u;
        // Made by Unix with a mode, or by DOS; bit 0 of the flags marks encryption.
        const uLong madeBy = (kind & 1) ? (3u << 8) | 20u : 20u;
        const uLong mode = (kind & 2) ? 0120777u : (kind & 4) ? 040755u : 0100644u;
        info.external_fa = (kind & 1) ? mode << 16 : 0x20u;
        const int method = (kind & 8) ? 0 : Z_DEFLATED;
        if (zipOpenNewFileInZip4_64(zf, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                    method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, madeBy, (kind & 16) ? 1 : 0, 0) != ZIP_OK)
            break;
        (void)zipWriteInFileInZip(zf, content.constData(), unsigned(content.size()));
        (void)zipCloseFileInZip(zf);
    }
    FUZZ_CHECK(zipClose(zf, nullptr) == ZIP_OK);
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    // Damage: a few bytes changed at chosen places.
    const int changes = in.intInRange(0, 4);
    for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
        const int at = in.intInRange(0, 0xFFFF) % int(bytes.size());
        bytes[at] = char(in.byte());
    }
    return bytes;
}

QString writeArchive(const QByteArray& bytes) {
    const QString path = sandboxFolder() + QStringLiteral("/input.zip");
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    return path;
}

// A file zipped and unzipped: same name, same bytes.
void checkRoundTrip(FuzzInput& in) {
    QString name = QString::fromUtf8(in.chunk(120));
    // Names as a file of this system may have them; a backslash and a drive
    // prefix are separators in archives from Windows, so they are left out.
    name.remove(u'/');
    name.remove(u'\\');
    name.remove(QChar(0xFFFD));
    if (name.size() >= 2 && name[1] == u':')
        name.remove(1, 1);
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("file");
    if (QFile::encodeName(name).size() > 200)
        return;
    const QByteArray content = in.rest();

    const QString folder = sandboxFolder() + QStringLiteral("/round");
    FUZZ_CHECK(QDir(folder).removeRecursively() || !QFileInfo::exists(folder));
    FUZZ_CHECK(QDir().mkpath(folder + QStringLiteral("/from")) &&
               QDir().mkpath(folder + QStringLiteral("/to")));
    const QString source = folder + QStringLiteral("/from/") + name;
    {
        QFile f(source);
        FUZZ_CHECK_MSG(f.open(QIODevice::WriteOnly) && f.write(content) == content.size(), source);
    }
    const QString archive = folder + QStringLiteral("/archive.zip");
    FUZZ_CHECK_MSG(ZipOneFile(archive, source), LastZipErrorText());
    QStringList names;
    FUZZ_CHECK_MSG(UnzipAll(archive, QString(), &names), LastZipErrorText());
    FUZZ_CHECK_MSG(names == QStringList{name}, names.join(u'|') + QStringLiteral(" for ") + name);
    QString extracted;
    FUZZ_CHECK_MSG(UnzipSingleFile(archive, folder + QStringLiteral("/to"), &extracted), LastZipErrorText());
    FUZZ_CHECK_MSG(extracted == folder + QStringLiteral("/to/") + name, extracted);
    QFile back(extracted);
    FUZZ_CHECK(back.open(QIODevice::ReadOnly));
    FUZZ_CHECK_MSG(back.readAll() == content, name);
    FUZZ_CHECK(QFileInfo(extracted).lastModified().toSecsSinceEpoch() ==
               QFileInfo(source).lastModified().toSecsSinceEpoch());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
    case 0:
        checkExtraction(writeArchive(in.rest()));
        break;
    case 1:
        checkExtraction(writeArchive(buildArchive(in)));
        break;
    default:
        checkRoundTrip(in);
        break;
    }
    return 0;
}
