/*
 * Checks the ZIP writer and reader of exchange/Zip.h. Archives from ZipOneFile are parsed byte by
 * byte with a small header reader, compared with zlib's own deflate output, checked with the
 * external unzip and zipinfo tools, and shown to replace an earlier archive only when complete,
 * even when the write is cancelled or the writer is killed. UnzipAll and UnzipSingleFile are fed
 * archives made by the zip tool and by a small writer that can produce lying, damaged or hostile
 * entries, and each failure is checked for its error code and for leaving no partial file. The
 * archive naming helpers are checked last.
 */
#include "exchange/Zip.h"
#include "support/ChildProcess.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <zlib.h>

#include <csignal>
#include <optional>
#include <sys/stat.h>

namespace {

// ---- a small reader of the headers, to check what we write byte by byte

quint32 le(const QByteArray& b, qsizetype at, int n) {
    // Reads n bytes starting at at as a little-endian number by shifting in the highest byte
    // first: the bytes 50 4B 03 04 give 0x04034b50.
    quint32 v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

// Fields of a ZIP local or central record, read at that format's offsets; fields the record type
// lacks stay 0.
struct Header {
    quint16 versionMadeBy = 0; // central directory only
    quint16 versionNeeded = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 dosTime = 0;
    quint16 dosDate = 0;
    quint32 crc = 0;
    quint32 compressedSize = 0;
    quint32 size = 0;
    QByteArray name;
    QByteArray extra;
    quint32 externalAttributes = 0; // central directory only
    quint32 localOffset = 0;        // central directory only
    qsizetype recordOffset = 0;     // where the central record starts
    qsizetype dataOffset = 0;       // local header only
};

// The local header at `at`.
Header readLocal(const QByteArray& zip, qsizetype at) {
    // The local header is 30 fixed bytes: signature, version needed, flags, method, DOS time and
    // date, CRC, both sizes, then the name and extra lengths. The name and extra field follow,
    // then the entry's data, whose start is kept in dataOffset.
    Header h;
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value; a wrong signature is reported and reading goes on.
    EXPECT_EQ(le(zip, at, 4), 0x04034b50u);
    h.versionNeeded = quint16(le(zip, at + 4, 2));
    h.flags = quint16(le(zip, at + 6, 2));
    h.method = quint16(le(zip, at + 8, 2));
    h.dosTime = quint16(le(zip, at + 10, 2));
    h.dosDate = quint16(le(zip, at + 12, 2));
    h.crc = le(zip, at + 14, 4);
    h.compressedSize = le(zip, at + 18, 4);
    h.size = le(zip, at + 22, 4);
    const quint32 nameLen = le(zip, at + 26, 2);
    const quint32 extraLen = le(zip, at + 28, 2);
    h.name = zip.mid(at + 30, nameLen);
    h.extra = zip.mid(at + 30 + nameLen, extraLen);
    h.dataOffset = at + 30 + nameLen + extraLen;
    return h;
}

// Every central-directory record, found through the end record.
QList<Header> readCentral(const QByteArray& zip) {
    // The end-of-central-directory record is found by searching for its signature from the back,
    // since it ends an archive that has no comment. Its entry count is at +10 and the central
    // directory's offset at +16.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    EXPECT_GE(end, 0);
    if (end < 0)
        return {};
    const quint32 count = le(zip, end + 10, 2);
    qsizetype at = le(zip, end + 16, 4);
    QList<Header> out;
    // Each central record is 46 fixed bytes plus name, extra and comment, so the next one starts
    // that far on. Version made by comes first, which puts the shared fields two bytes later than
    // in the local header.
    for (quint32 i = 0; i < count; ++i) {
        EXPECT_EQ(le(zip, at, 4), 0x02014b50u);
        Header h;
        h.recordOffset = at;
        h.versionMadeBy = quint16(le(zip, at + 4, 2));
        h.versionNeeded = quint16(le(zip, at + 6, 2));
        h.flags = quint16(le(zip, at + 8, 2));
        h.method = quint16(le(zip, at + 10, 2));
        h.dosTime = quint16(le(zip, at + 12, 2));
        h.dosDate = quint16(le(zip, at + 14, 2));
        h.crc = le(zip, at + 16, 4);
        h.compressedSize = le(zip, at + 20, 4);
        h.size = le(zip, at + 24, 4);
        const quint32 nameLen = le(zip, at + 28, 2);
        const quint32 extraLen = le(zip, at + 30, 2);
        const quint32 commentLen = le(zip, at + 32, 2);
        h.externalAttributes = le(zip, at + 38, 4);
        h.localOffset = le(zip, at + 42, 4);
        h.name = zip.mid(at + 46, nameLen);
        h.extra = zip.mid(at + 46 + nameLen, extraLen);
        out << h;
        at += 46 + nameLen + extraLen + commentLen;
    }
    return out;
}

// ---- a small writer, for archives that no well-behaved tool makes

struct RawEntry {
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    // 20 with a zero high byte means made by version 2.0 on the MS-DOS host, whose external
    // attributes carry no Unix mode.
    quint16 versionMadeBy = 20;
    quint32 externalAttributes = 0;
    // Flags are written as given; bit 0 (value 1) marks an entry encrypted without encrypting
    // anything.
    quint16 flags = 0;
    std::optional<quint32> crc;  // the true CRC when not set
    std::optional<quint32> size; // the true uncompressed size when not set
};

QByteArray rawDeflate(const QByteArray& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    // A negative window size makes zlib write a raw deflate stream with no zlib header or
    // checksum, the form ZIP method 8 stores; 8 is zlib's default memory level.
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound gives the largest output this input can produce, so one deflate call with
    // Z_FINISH fits and must end the stream.
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    // total_out trims the buffer to the bytes actually written.
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

quint32 crcOf(const QByteArray& data) {
    // crc32 started from 0 gives the CRC-32 that ZIP headers carry.
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

// Appends little-endian: add32 with 0x04034b50 appends 50 4B 03 04.
void add16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void add32(QByteArray& b, quint32 v) {
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}

// Writes each entry as a local header followed by its data, then the central directory and the end
// record, with no data descriptors. The compressed size always matches the body, while crc and
// size may be overridden to make headers that lie.
QByteArray buildArchive(const QList<RawEntry>& entries) {
    QByteArray zip;
    QByteArray central;
    for (const RawEntry& e : entries) {
        const QByteArray body = e.deflate ? rawDeflate(e.data) : e.data;
        // CRC and size default to those of the uncompressed data, which is what a reader checks
        // after inflating.
        const quint32 crc = e.crc.value_or(crcOf(e.data));
        const quint32 size = e.size.value_or(quint32(e.data.size()));
        const quint32 offset = quint32(zip.size());
        // These nine fields come in the same order in both records, right after version needed:
        // flags, method, time, date, CRC, compressed size, size, name length and a zero extra
        // length.
        QByteArray fields; // shared by the local and central records
        add16(fields, e.flags);
        add16(fields, e.deflate ? 8 : 0);
        add16(fields, 0x6000); // 12:00
        add16(fields, 0x5D86); // 2026-12-06
        add32(fields, crc);
        add32(fields, quint32(body.size()));
        add32(fields, size);
        add16(fields, quint32(e.name.size()));
        add16(fields, 0);
        add32(zip, 0x04034b50);
        // Version needed 20 means 2.0, enough for deflate.
        add16(zip, 20);
        zip += fields + e.name + body;
        add32(central, 0x02014b50);
        add16(central, e.versionMadeBy);
        add16(central, 20);
        central += fields;
        add16(central, 0); // comment
        add16(central, 0); // disk
        add16(central, 0); // internal attributes
        add32(central, e.externalAttributes);
        add32(central, offset);
        central += e.name;
    }
    // The central directory begins where the last entry's data ends.
    const quint32 centralOffset = quint32(zip.size());
    zip += central;
    // End record: two zero disk numbers, the entry count twice (on this disk and in all), the
    // central directory's size and offset, and an empty comment.
    add32(zip, 0x06054b50);
    add16(zip, 0);
    add16(zip, 0);
    add16(zip, quint32(entries.size()));
    add16(zip, quint32(entries.size()));
    add32(zip, quint32(central.size()));
    add32(zip, centralOffset);
    add16(zip, 0);
    return zip;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A path that cannot be read gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Every file below `folder`, hidden ones included, relative to it.
QStringList filesBelow(const QString& folder) {
    QStringList out;
    // Hidden and System also catch dot files and broken links, so a leftover temporary file or a
    // stray link shows up. Only files are listed, not directories.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // Sorted so listings compare regardless of directory order.
    out.sort();
    return out;
}

QByteArray randomBytes(qsizetype n, quint32 seed) {
    QByteArray b(n, '\0');
    // Seeded, so a seed gives the same bytes on every run; random bytes barely compress.
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// A text that compresses, as a database does.
QByteArray sampleText(int lines) {
    QByteArray b;
    // Lines share most of their text and vary only in day and entry number, so deflate shrinks
    // them below a third of their size, as EntryAsWrittenByteByByte asserts.
    for (int i = 0; i < lines; ++i)
        b += "2026-12-" + QByteArray::number(i % 28 + 1) + ",08:00,12:00,12:30,16:30,entry " +
             QByteArray::number(i * 7919 % 1000) + "\n";
    return b;
}

struct ToolResult {
    // -1 stands for a tool that did not finish or did not exit normally.
    int exitCode = -1;
    QString output;
};

ToolResult runTool(const QString& program, const QStringList& args, const QString& workDir = QString()) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C.UTF-8 locale keeps the tools' messages in the English wording the tests match, and
    // lets them handle UTF-8 names.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    // Merged channels put errors and normal output into one text for failure messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // After 60 seconds the result keeps its defaults: exit code -1 and no output.
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Local time, because the DOS time and date in ZIP headers hold local fields while the UT extra
// field holds UTC seconds.
const QDateTime kWhen(QDate(2026, 12, 6), QTime(14, 37, 22)); // local time

bool setModified(const QString& path, const QDateTime& when) {
    QFile f(path);
    // setFileTime needs an open file, so the file is opened read-write; its contents are not
    // changed.
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// ---- archives we write

TEST(ZipWrite, EntryAsWrittenByteByByte) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.db"));
    const QByteArray content = sampleText(3000);
    ASSERT_TRUE(writeAll(file, content));
    // A known modification time makes the DOS fields and the UT field predictable.
    ASSERT_TRUE(setModified(file, kWhen));
    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    ASSERT_TRUE(ZipOneFile(archive, file));
    EXPECT_EQ(LastZipError(), 0);
    // Made through a temporary file, yet with the permissions of any new file.
    EXPECT_EQ(QFileInfo(archive).permissions(), QFileInfo(file).permissions());

    const QByteArray zip = readAll(archive);
    const QList<Header> central = readCentral(zip);
    ASSERT_EQ(central.size(), 1);
    const Header& c = central.first();
    // The local header is found through the central record's offset, as a reader would find it.
    const Header l = readLocal(zip, c.localOffset);

    // The DOS date packs year − 1980, month and day into 7, 4 and 5 bits: (46<<9)|(12<<5)|6 =
    // 23942 = 0x5D86, the same value buildArchive writes.
    const quint16 wantDate = quint16(((2026 - 1980) << 9) | (12 << 5) | 6);
    // The DOS time stores seconds in two-second steps: (14<<11)|(37<<5)|(22/2) = 28672 + 1184 + 11
    // = 29867.
    const quint16 wantTime = quint16((14 << 11) | (37 << 5) | (22 / 2));
    const quint32 unixTime = quint32(kWhen.toSecsSinceEpoch());
    // The local and central records must agree on every shared field.
    for (const Header* h : {&l, &c}) {
        EXPECT_EQ(h->name, QByteArray("data.db"));
        EXPECT_EQ(h->versionNeeded, 20);
        EXPECT_EQ(h->method, 8);
        EXPECT_EQ(h->flags & 0x0008, 0) << "sizes must be in the local header";
        EXPECT_EQ(h->flags & 0x0800, 0) << "no language-encoding flag";
        EXPECT_EQ(h->flags & 0x0001, 0) << "no encryption";
        EXPECT_EQ(h->dosDate, wantDate);
        EXPECT_EQ(h->dosTime, wantTime);
        EXPECT_EQ(h->crc, crcOf(content));
        EXPECT_EQ(h->size, quint32(content.size()));
    }
    // 0x0B17 puts host 11, NTFS, in the high byte and 0x17 = 23, software version 2.3, in the low
    // byte, as zipinfo reports in InfoZipAcceptsOurArchives.
    EXPECT_EQ(c.versionMadeBy, 0x0B17);
    EXPECT_EQ(l.compressedSize, c.compressedSize);

    // Deflate at level 8: the same bytes as zlib's own raw stream at that level.
    const QByteArray expected = rawDeflate(content, 8);
    // Byte equality with zlib at level 8 pins both the level and that the entry holds one raw
    // deflate stream.
    EXPECT_EQ(zip.mid(l.dataOffset, l.compressedSize), expected);
    EXPECT_LT(l.compressedSize, quint32(content.size() / 3));

    // "UT": flags 7 and three times locally, the modification time centrally.
    ASSERT_EQ(l.extra.size(), 17);
    // Local UT field: tag 0x5455 and length 13, one flags byte plus three 4-byte times; flags 7
    // sets the modification, access and creation bits, and 4 + 13 gives the 17 bytes. The
    // modification time is at offset 5, the access time at 9 (not checked), the creation time at
    // 13.
    EXPECT_EQ(le(l.extra, 0, 2), 0x5455u);
    EXPECT_EQ(le(l.extra, 2, 2), 13u);
    EXPECT_EQ(quint8(l.extra[4]), 7);
    EXPECT_EQ(le(l.extra, 5, 4), unixTime);
    const QFileInfo info(file);
    // Where the file system has no birth time, the creation time written is expected to equal the
    // modification time.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : kWhen;
    EXPECT_EQ(le(l.extra, 13, 4), quint32(created.toSecsSinceEpoch()));
    // Central UT field: length 5, still flags 7, but only the modification time follows.
    ASSERT_EQ(c.extra.size(), 9);
    EXPECT_EQ(le(c.extra, 0, 2), 0x5455u);
    EXPECT_EQ(le(c.extra, 2, 2), 5u);
    EXPECT_EQ(quint8(c.extra[4]), 7);
    EXPECT_EQ(le(c.extra, 5, 4), unixTime);

    // Round trip through our own reader, with the time restored.
    const QString out = dir.filePath(QStringLiteral("x"));
    QStringList list;
    // With a destination folder, UnzipAll writes the files and lists their absolute paths.
    ASSERT_TRUE(UnzipAll(archive, out, &list)) << LastZipErrorText().toStdString();
    ASSERT_EQ(list, QStringList{QDir(out).absoluteFilePath(QStringLiteral("data.db"))});
    EXPECT_EQ(readAll(list.first()), content);
    // Permissions and the modification time are restored on extraction.
    EXPECT_EQ(QFileInfo(list.first()).permissions(), QFileInfo(file).permissions());
    EXPECT_EQ(QFileInfo(list.first()).lastModified().toSecsSinceEpoch(), kWhen.toSecsSinceEpoch());
}

TEST(ZipWrite, MethodByExtension) {
    QTemporaryDir dir;
    const QByteArray content = sampleText(200);
    // Extensions of already-compressed formats are stored (method 0) and compared without case.
    // Only the last extension counts, so archive.gz.db is deflated, and zipx, a bare dot and no
    // extension are deflated too.
    struct Case {
        const char* name;
        quint16 method;
    } cases[] = {
        {"data.db", 8},     {"BACKUP.ZIP", 0}, {"a.zip", 0},         {"b.Gz", 0},  {"c.tgz", 0},
        {"d.z", 0},         {"e.zoo", 0},      {"f.ARC", 0},         {"g.lzh", 0}, {"h.arj", 0},
        {"noextension", 8}, {"i.zipx", 8},     {"archive.gz.db", 8}, {"j.", 8},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeAll(file, content));
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        ASSERT_TRUE(ZipOneFile(archive, file)) << c.name;
        const QByteArray zip = readAll(archive);
        const QList<Header> central = readCentral(zip);
        ASSERT_EQ(central.size(), 1) << c.name;
        // With one entry, the local header is at offset 0.
        const Header l = readLocal(zip, 0);
        EXPECT_EQ(central.first().method, c.method) << c.name;
        EXPECT_EQ(l.method, c.method) << c.name;
        EXPECT_EQ(l.name, QByteArray(c.name));
        if (c.method == 0) {
            // Stored data is the file's bytes unchanged.
            EXPECT_EQ(zip.mid(l.dataOffset, l.compressedSize), content) << c.name;
        }
        // Each source is removed so it does not linger in the folder; out.zip is overwritten each
        // round.
        QFile::remove(file);
    }
}

TEST(ZipWrite, NonAsciiNameIsBareUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString file = dir.filePath(QStringLiteral("sub/Fähre – März.holi"));
    ASSERT_TRUE(writeAll(file, "x"));
    const QString archive = dir.filePath(QStringLiteral("out.zip"));
    ASSERT_TRUE(ZipOneFile(archive, file));
    const QList<Header> central = readCentral(readAll(archive));
    ASSERT_EQ(central.size(), 1);
    // Only the file's name is stored, without the sub folder, as bare UTF-8 with the
    // language-encoding flag 0x0800 clear.
    EXPECT_EQ(central.first().name, QStringLiteral("Fähre – März.holi").toUtf8());
    EXPECT_EQ(central.first().flags & 0x0800, 0);
}

TEST(ZipWrite, InfoZipAcceptsOurArchives) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("data.db"));
    // Text followed by 70000 random bytes gives a stream that deflates well in one part and hardly
    // at all in the other.
    const QByteArray content = sampleText(5000) + randomBytes(70000, 3);
    ASSERT_TRUE(writeAll(file, content));
    ASSERT_TRUE(setModified(file, kWhen));
    // The .ZIP extension makes this source stored; the empty file checks an entry with no data.
    const QString stored = dir.filePath(QStringLiteral("inner.ZIP"));
    ASSERT_TRUE(writeAll(stored, content));
    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    ASSERT_TRUE(writeAll(empty, QByteArray()));

    for (const QString& source : {file, stored, empty}) {
        const QString archive = dir.filePath(QStringLiteral("out.zip"));
        ASSERT_TRUE(ZipOneFile(archive, source));
        // unzip -t checks every entry's CRC without extracting.
        const ToolResult test = runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archive});
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
        EXPECT_TRUE(test.output.contains(QStringLiteral("No errors detected"))) << test.output.toStdString();

        const ToolResult info = runTool(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archive});
        EXPECT_EQ(info.exitCode, 0) << info.output.toStdString();
        // These are zipinfo's readings of the header fields checked byte by byte in
        // EntryAsWrittenByteByByte.
        for (const char* line : {"file system or operating system of origin:      NTFS",
                                 "version of encoding software:                   2.3",
                                 "minimum software version required to extract:   2.0",
                                 "extended local header:                          no",
                                 "file security status:                           not encrypted",
                                 "The local extra field has UTC/GMT modification/access/creation times"})
            EXPECT_TRUE(info.output.contains(QLatin1String(line))) << line << "\n"
                                                                   << info.output.toStdString();

        const QString out = dir.filePath(QStringLiteral("unzipped"));
        // Cleared each round so a file left by an earlier source cannot pass for this one.
        QDir(out).removeRecursively();
        const ToolResult x =
            runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), archive, QStringLiteral("-d"), out});
        EXPECT_EQ(x.exitCode, 0) << x.output.toStdString();
        const QString name = QFileInfo(source).fileName();
        EXPECT_EQ(readAll(QDir(out).filePath(name)), readAll(source)) << name.toStdString();
        // Only this source had its time set, so only its time is compared.
        if (source == file) {
            EXPECT_EQ(QFileInfo(QDir(out).filePath(name)).lastModified().toSecsSinceEpoch(),
                      kWhen.toSecsSinceEpoch());
        }
    }
}

TEST(ZipWrite, ReplacesOnlyWhenComplete) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("Quillmark_Hourlog.zip"));
    const QString oldFile = dir.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(writeAll(oldFile, "old contents"));
    ASSERT_TRUE(ZipOneFile(archive, oldFile));
    const QByteArray oldArchive = readAll(archive);

    const QString big = dir.filePath(QStringLiteral("new.db"));
    ASSERT_TRUE(writeAll(big, randomBytes(1 << 20, 7)));

    // Cancelled half-way: the earlier archive stays as it was, no leftovers.
    int calls = 0;
    // The callback returns false once half the bytes are done, which cancels the write; total is
    // the source's size, 1 MiB.
    EXPECT_FALSE(ZipOneFile(archive, big, [&](qint64 done, qint64 total) {
        ++calls;
        EXPECT_EQ(total, 1 << 20);
        return done < total / 2;
    }));
    EXPECT_EQ(LastZipError(), ZipErrorCancelled);
    // More than one call shows that progress is reported in steps, not only at the end.
    EXPECT_GT(calls, 1);
    EXPECT_EQ(readAll(archive), oldArchive);
    // Only the three known files remain, so the cancelled write left no temporary file beside the
    // archive.
    EXPECT_EQ(filesBelow(dir.path()), (QStringList{QStringLiteral("Quillmark_Hourlog.zip"),
                                                   QStringLiteral("new.db"), QStringLiteral("old.db")}));

    // A missing source or an unwritable destination fails with its own code.
    EXPECT_FALSE(ZipOneFile(archive, dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_EQ(LastZipError(), ZipErrorReadSource);
    // The folder does not exist, so the archive cannot be created, and the old archive stays
    // untouched.
    EXPECT_FALSE(ZipOneFile(dir.filePath(QStringLiteral("no/such/folder/a.zip")), big));
    EXPECT_EQ(LastZipError(), ZipErrorWriteArchive);
    EXPECT_FALSE(LastZipErrorText().isEmpty());
    EXPECT_EQ(readAll(archive), oldArchive);

    // Completed: the new archive replaces the old one.
    ASSERT_TRUE(ZipOneFile(archive, big));
    QStringList names;
    // An empty destination lists the entry names without extracting.
    ASSERT_TRUE(UnzipAll(archive, QString(), &names));
    EXPECT_EQ(names, QStringList{QStringLiteral("new.db")});
}

// A child process killed while it writes the archive leaves the previous
// archive whole under the final name.
TEST(ZipWrite, KilledWriterLeavesPreviousArchive) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("backup.zip"));
    const QString oldFile = dir.filePath(QStringLiteral("old.db"));
    ASSERT_TRUE(writeAll(oldFile, sampleText(100)));
    ASSERT_TRUE(ZipOneFile(archive, oldFile));
    const QByteArray oldArchive = readAll(archive);
    const QString big = dir.filePath(QStringLiteral("new.db"));
    ASSERT_TRUE(writeAll(big, randomBytes(3 << 20, 11)));

    // at is the fraction of the source after which the child kills itself: 0.0 at the first
    // progress call, 1.0 only once done reaches total. Because 1.0 still leaves the old archive,
    // the new one replaces it only after the last progress call.
    for (const double at : {0.0, 0.3, 0.99, 1.0}) {
        int status = 0;
        // RunInChild runs the lambda in a child process and stores its wait status in status.
        RunInChild(
            [&](int) {
                (void)ZipOneFile(archive, big, [at](qint64 done, qint64 total) {
                    if (done >= qint64(double(total) * at))
                        raise(SIGKILL);
                    return true;
                });
            },
            &status);
        // The child must die by the signal; if no progress call reached at, it would exit normally
        // and fail here.
        ASSERT_TRUE(WIFSIGNALED(status)) << at;
        EXPECT_EQ(readAll(archive), oldArchive) << at;
        QStringList names;
        // The archive under the final name still opens and lists old.db.
        EXPECT_TRUE(UnzipAll(archive, QString(), &names)) << at;
        EXPECT_EQ(names, QStringList{QStringLiteral("old.db")});
    }
}

// ---- archives others write

TEST(ZipRead, InfoZipArchives) {
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(src + QStringLiteral("/folder/empty folder")));
    const QByteArray text = sampleText(2000);
    const QByteArray noise = randomBytes(5000, 5);
    const QString utf8Name = QStringLiteral("Fähre ✓.db");
    ASSERT_TRUE(writeAll(src + QStringLiteral("/folder/text.txt"), text));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/stored.bin"), noise));
    ASSERT_TRUE(writeAll(src + QStringLiteral("/zero.txt"), QByteArray()));
    ASSERT_TRUE(writeAll(src + u'/' + utf8Name, text));
    ASSERT_TRUE(setModified(src + QStringLiteral("/folder/text.txt"), kWhen));

    // Folder entries end in "/"; this order is the order zip stores the entries and UnzipAll lists
    // them.
    const QStringList inputs{QStringLiteral("folder/"),         QStringLiteral("folder/empty folder/"),
                             QStringLiteral("folder/text.txt"), QStringLiteral("stored.bin"),
                             QStringLiteral("zero.txt"),        utf8Name};
    struct Variant {
        const char* file;
        QStringList options;
        bool descriptors;
    } variants[] = {
        {"plain.zip", {QStringLiteral("-n"), QStringLiteral(".bin")}, false},
        {"descriptors.zip", {QStringLiteral("-fd"), QStringLiteral("-n"), QStringLiteral(".bin")}, true},
    };
    // -n .bin makes zip store .bin files uncompressed, and -fd adds a data descriptor (flag
    // 0x0008) after each file's data.
    for (const Variant& v : variants) {
        const QString archive = dir.filePath(QLatin1String(v.file));
        const ToolResult made = runTool(QStringLiteral("zip"),
                                        QStringList{QStringLiteral("-q"), archive} + v.options + inputs, src);
        ASSERT_EQ(made.exitCode, 0) << made.output.toStdString();

        // Info-ZIP on Unix keeps a UTF-8 name without the language-encoding
        // flag; Windows tools set it, so the flag is set here as they do.
        QByteArray zip = readAll(archive);
        for (const Header& h : readCentral(zip)) {
            if (h.name == utf8Name.toUtf8()) {
                // Flags sit at +6 in the local header and +8 in the central record, so their high
                // byte is at +7 and +9; setting 0x08 there sets bit 0x0800.
                zip[h.localOffset + 7] = char(zip[h.localOffset + 7] | 0x08);
                zip[h.recordOffset + 9] = char(zip[h.recordOffset + 9] | 0x08);
            }
        }
        ASSERT_TRUE(writeAll(archive, zip));

        // The fixture holds what it claims to.
        const QList<Header> central = readCentral(zip);
        ASSERT_EQ(central.size(), inputs.size());
        for (const Header& h : central) {
            const Header l = readLocal(zip, h.localOffset);
            // Folder entries carry no data, so their descriptor flag is not checked.
            if (!h.name.endsWith('/')) {
                EXPECT_EQ(bool(l.flags & 0x0008), v.descriptors) << h.name.constData();
            }
            if (h.name == "stored.bin") {
                EXPECT_EQ(h.method, 0);
            }
            if (h.name == "folder/text.txt") {
                EXPECT_EQ(h.method, 8);
            }
            if (h.name == utf8Name.toUtf8()) {
                EXPECT_TRUE(h.flags & 0x0800) << "the language-encoding flag";
            }
        }

        QStringList names;
        ASSERT_TRUE(UnzipAll(archive, QString(), &names)) << LastZipErrorText().toStdString();
        EXPECT_EQ(names, inputs) << v.file;

        const QString out = dir.filePath(QStringLiteral("out-") + QLatin1String(v.file));
        QStringList written;
        ASSERT_TRUE(UnzipAll(archive, out, &written)) << v.file << LastZipErrorText().toStdString();
        const QDir o(out);
        // Only files appear in the written list; folders, the empty one included, are created but
        // not listed.
        EXPECT_EQ(written, (QStringList{o.absoluteFilePath(QStringLiteral("folder/text.txt")),
                                        o.absoluteFilePath(QStringLiteral("stored.bin")),
                                        o.absoluteFilePath(QStringLiteral("zero.txt")),
                                        o.absoluteFilePath(utf8Name)}));
        EXPECT_TRUE(QFileInfo(o.filePath(QStringLiteral("folder/empty folder"))).isDir());
        EXPECT_EQ(readAll(o.filePath(QStringLiteral("folder/text.txt"))), text);
        EXPECT_EQ(readAll(o.filePath(QStringLiteral("stored.bin"))), noise);
        EXPECT_TRUE(QFileInfo(o.filePath(QStringLiteral("zero.txt"))).isFile());
        EXPECT_EQ(QFileInfo(o.filePath(QStringLiteral("zero.txt"))).size(), 0);
        EXPECT_EQ(readAll(o.filePath(utf8Name)), text);
        // The time set on the source survives both zip and extraction.
        EXPECT_EQ(QFileInfo(o.filePath(QStringLiteral("folder/text.txt"))).lastModified().toSecsSinceEpoch(),
                  kWhen.toSecsSinceEpoch());
    }
}

TEST(ZipRead, ListingWritesNothing) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("a.zip"));
    // one.db is stored and sub/two.db is deflated.
    ASSERT_TRUE(writeAll(archive, buildArchive({{"one.db", "1"}, {"sub/two.db", "22", true}})));
    const QStringList before = filesBelow(dir.path());
    // The stale name shows that the list is replaced, not appended to.
    QStringList names{QStringLiteral("stale")};
    ASSERT_TRUE(UnzipAll(archive, QString(), &names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("one.db"), QStringLiteral("sub/two.db")}));
    EXPECT_EQ(filesBelow(dir.path()), before);
    // A null list is accepted when the archive is only walked.
    EXPECT_TRUE(UnzipAll(archive, QString(), nullptr));
}

TEST(ZipRead, CleanEntryName) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\..\\b.db", "b.db"},
        {"\\..\\..\\b.db", "b.db"},
        {"a\\..\\..\\b.db", "..\\b.db"},
        {"C:\\backup\\data.db", "backup\\data.db"},
        {"C:\\\\\\data.db", "data.db"},
        {"c:data.db", "data.db"},
        {"//server/share/x.db", "server/share/x.db"},
        {"/../x", "../x"},
        {"a/../../x", "../x"},
        {"a/b\\../c", "c"},
        {"../x", "../x"},
        {"..\\x", "..\\x"},
        {"plain/sub/x.db", "plain/sub/x.db"},
        {"C:", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanZipEntryName(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Whatever an entry is called, nothing lands outside the destination folder.
TEST(ZipRead, HostileNamesStayInside) {
    const struct {
        QByteArray name;
        // landsAt is the path under dest with / separators; backslashes in names become folders.
        const char* landsAt; // nullptr: refused
    } cases[] = {
        {"../x", nullptr},
        {"..\\x", nullptr},
        {"a/../../x", nullptr},
        {"a/..", nullptr},
        {"a/b/../../../x", "x"},
        {"./../x", "x"},
        {"/tmp/abs.db", "tmp/abs.db"},
        {"C:\\Users\\me\\data.db", "Users/me/data.db"},
        {"D:data.db", "data.db"},
        {"C:\\..\\x.db", nullptr},
        {"a\\..\\b.db", "b.db"},
        {"dir\\file.db", "dir/file.db"},
        {"./a/./b.db", "a/b.db"},
        {"C:", nullptr},
        {"//", nullptr},
        {QByteArray("a\0b.db", 6), nullptr},
        {QByteArray("\0", 1), nullptr},
    };
    for (const auto& c : cases) {
        // Each case gets its own sandbox so one case's files cannot hide another's.
        QTemporaryDir sandbox;
        const QString dest = sandbox.filePath(QStringLiteral("dest"));
        const QString archive = sandbox.filePath(QStringLiteral("a.zip"));
        ASSERT_TRUE(writeAll(archive, buildArchive({{c.name, "payload"}})));
        QStringList list;
        const bool ok = UnzipAll(archive, dest, &list);
        // Percent-encoding makes names with NUL bytes or backslashes readable in failure messages.
        const std::string label = QString::fromLatin1(c.name.toPercentEncoding()).toStdString();
        QStringList want{QStringLiteral("a.zip")};
        if (c.name == "//") {
            // A bare folder entry that names the destination itself does nothing.
            EXPECT_TRUE(ok) << label;
            EXPECT_TRUE(list.isEmpty());
        } else if (c.landsAt) {
            EXPECT_TRUE(ok) << label << LastZipErrorText().toStdString();
            want << QStringLiteral("dest/") + QLatin1String(c.landsAt);
            EXPECT_EQ(list, QStringList{QDir(dest).absoluteFilePath(QLatin1String(c.landsAt))}) << label;
            EXPECT_EQ(readAll(list.value(0)), QByteArray("payload"));
        } else {
            EXPECT_FALSE(ok) << label;
            EXPECT_EQ(LastZipError(), ZipErrorUnsafeName) << label;
            EXPECT_FALSE(LastZipErrorText().isEmpty());
        }
        want.sort();
        // The full listing of the sandbox shows that nothing was written anywhere else, beside
        // dest included.
        EXPECT_EQ(filesBelow(sandbox.path()), want) << label;
    }
}

TEST(ZipRead, LinksAreRefused) {
    QTemporaryDir sandbox;
    const QString dest = sandbox.filePath(QStringLiteral("dest"));
    const QString archive = sandbox.filePath(QStringLiteral("a.zip"));

    // A symbolic-link entry as Info-ZIP stores one on Unix.
    RawEntry link{"link", "/etc/passwd"};
    // 0x031E means host 3, Unix, version 3.0. The high 16 bits of the external attributes hold the
    // Unix mode 0120777, a symbolic link, whose data is the target path.
    link.versionMadeBy = 0x031E;
    link.externalAttributes = quint32(0120777) << 16;
    // The second entry would be written through the link if the link were created.
    ASSERT_TRUE(writeAll(archive, buildArchive({link, {"link/x.db", "payload"}})));
    QStringList list;
    EXPECT_FALSE(UnzipAll(archive, dest, &list));
    EXPECT_EQ(LastZipError(), ZipErrorLink);
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/link")));

    // One made by the zip tool itself.
    const QString src = sandbox.filePath(QStringLiteral("src"));
    ASSERT_TRUE(QDir().mkpath(src));
    // zip -y stores the link itself rather than the file it points to.
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc/hostname"), src + QStringLiteral("/host")));
    const QString toolArchive = sandbox.filePath(QStringLiteral("links.zip"));
    ASSERT_EQ(runTool(QStringLiteral("zip"),
                      {QStringLiteral("-q"), QStringLiteral("-y"), toolArchive, QStringLiteral("host")}, src)
                  .exitCode,
              0);
    EXPECT_FALSE(UnzipAll(toolArchive, dest, &list));
    EXPECT_EQ(LastZipError(), ZipErrorLink);
    EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/host")).exists());

    // A link planted in the destination is not followed.
    const QString outside = sandbox.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(dest));
    // planted points at a folder outside dest, and file.db points at a not yet existing file
    // there.
    ASSERT_TRUE(QFile::link(outside, dest + QStringLiteral("/planted")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.db"), dest + QStringLiteral("/file.db")));
    for (const char* name : {"planted/x.db", "planted/sub/x.db", "file.db"}) {
        ASSERT_TRUE(writeAll(archive, buildArchive({{name, "payload"}})));
        EXPECT_FALSE(UnzipAll(archive, dest, &list)) << name;
        EXPECT_EQ(LastZipError(), ZipErrorUnsafeName) << name;
        // outside staying empty shows that no write followed either link.
        EXPECT_TRUE(QDir(outside).isEmpty()) << name;
    }
}

// Damaged archives fail cleanly and leave no partly written file.
TEST(ZipRead, DamagedArchivesLeaveNothing) {
    const QByteArray text = sampleText(4000);
    const QByteArray good = buildArchive({{"first.db", "ok"}, {"data.db", text, true}});
    RawEntry badCrc{"data.db", text, true};
    // Flipping the lowest bit gives a CRC that cannot match.
    badCrc.crc = crcOf(text) ^ 1;
    RawEntry longer{"data.db", text, true}; // inflates to more than it declares
    longer.size = quint32(text.size() / 2);
    RawEntry shorter{"data.db", text, true}; // ends before its declared size
    shorter.size = quint32(text.size() + 100);
    RawEntry storedShort{"data.db", text};
    // Stored, with a declared size one byte short of the data actually stored.
    storedShort.size = quint32(text.size() - 1);
    RawEntry encrypted{"data.db", text};
    // Flag bit 0 marks the entry encrypted though its data is plain.
    encrypted.flags = 1;
    // An entry compressed with LZMA (method 14), which we do not read.
    QByteArray lzma = buildArchive({{"first.db", "ok"}, {"data.db", text}});
    for (const Header& h : readCentral(lzma)) {
        if (h.name == "data.db") {
            // The method is at +8 in the local header and +10 in the central record; only its low
            // byte is set, and 14 fits there.
            lzma[h.localOffset + 8] = 14;
            lzma[h.recordOffset + 10] = 14;
        }
    }

    const struct {
        const char* label;
        QByteArray archive;
        int error;
    } cases[] = {
        {"wrong CRC", buildArchive({{"first.db", "ok"}, badCrc}), UNZ_CRCERROR},
        {"longer than declared", buildArchive({{"first.db", "ok"}, longer}), UNZ_CRCERROR},
        {"shorter than declared", buildArchive({{"first.db", "ok"}, shorter}), ZipErrorSizeMismatch},
        {"stored, sizes disagree", buildArchive({{"first.db", "ok"}, storedShort}), UNZ_CRCERROR},
        {"encrypted", buildArchive({{"first.db", "ok"}, encrypted}), ZipErrorEncrypted},
        {"unknown method", lzma, ZipErrorMethod},
        {"cut in the data", good.left(good.size() / 2), ZipErrorOpenArchive},
        {"cut in the end record", good.left(good.size() - 5), ZipErrorOpenArchive},
        {"not an archive", QByteArray("PK\x03\x04 not really a zip archive"), ZipErrorOpenArchive},
        {"empty file", QByteArray(), ZipErrorOpenArchive},
    };
    for (const auto& c : cases) {
        QTemporaryDir sandbox;
        const QString dest = sandbox.filePath(QStringLiteral("dest"));
        const QString archive = sandbox.filePath(QStringLiteral("a.zip"));
        ASSERT_TRUE(writeAll(archive, c.archive));
        QStringList list;
        EXPECT_FALSE(UnzipAll(archive, dest, &list)) << c.label;
        EXPECT_EQ(LastZipError(), c.error) << c.label;
        EXPECT_FALSE(LastZipErrorText().isEmpty()) << c.label;
        // What was complete before the failure stays and is listed; the damaged entry leaves nothing.
        QStringList want{QStringLiteral("a.zip")};
        // first.db comes before the damaged entry, so it stays complete and listed if it was
        // extracted before the failure; a failure found before any extraction leaves the list
        // empty.
        if (!list.isEmpty()) {
            EXPECT_EQ(list, QStringList{QDir(dest).absoluteFilePath(QStringLiteral("first.db"))}) << c.label;
            want << QStringLiteral("dest/first.db");
        }
        EXPECT_EQ(filesBelow(sandbox.path()), want) << c.label;
    }
    EXPECT_FALSE(UnzipAll(QStringLiteral("/no/such/archive.zip"), QString(), nullptr));
    EXPECT_EQ(LastZipError(), ZipErrorOpenArchive);
}

TEST(ZipRead, SingleFileHelper) {
    QTemporaryDir sandbox;
    const QString dest = sandbox.filePath(QStringLiteral("dest"));
    const QString archive = sandbox.filePath(QStringLiteral("a.zip"));
    QString extracted = QStringLiteral("stale");
    // The drive prefix is dropped, so the single entry lands at dest/one.db.
    ASSERT_TRUE(writeAll(archive, buildArchive({{"C:\\one.db", "1", true}})));
    ASSERT_TRUE(UnzipSingleFile(archive, dest, &extracted));
    EXPECT_EQ(extracted, QDir(dest).absoluteFilePath(QStringLiteral("one.db")));
    EXPECT_EQ(readAll(extracted), QByteArray("1"));
    QFile::remove(extracted);

    // Two files, or a lone folder entry, do not count as a single file.
    const QList<QList<RawEntry>> refused{
        {{"one.db", "1"}, {"two.db", "2"}},
        {{"folder/", ""}},
    };
    for (const QList<RawEntry>& entries : refused) {
        ASSERT_TRUE(writeAll(archive, buildArchive(entries)));
        EXPECT_FALSE(UnzipSingleFile(archive, dest, &extracted));
        EXPECT_EQ(LastZipError(), ZipErrorEntryCount);
        // extracted is cleared on failure, and dest is not even created.
        EXPECT_TRUE(extracted.isEmpty());
        EXPECT_EQ(filesBelow(sandbox.path()), QStringList{QStringLiteral("a.zip")});
    }
}

TEST(ZipNames, ArchiveAndTemporaryNames) {
    const QDate day(2026, 12, 6);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    // A base name is the fixed prefix, the locale's short month name, the day in two digits and
    // the year.
    EXPECT_EQ(ArchiveBaseName(day, us), QStringLiteral("Quillmark_Hourlog_Dec_06_2026"));
    EXPECT_EQ(ArchiveFileName(day, us), QStringLiteral("Quillmark_Hourlog_Dec_06_2026.zip"));
    EXPECT_EQ(ArchiveFileName(QDate(2027, 3, 1), us), QStringLiteral("Quillmark_Hourlog_Mar_01_2027.zip"));
    const QString germanMonth = german.toString(QDate(2026, 3, 1), QStringLiteral("MMM"));
    EXPECT_EQ(ArchiveBaseName(QDate(2026, 3, 1), german),
              QStringLiteral("Quillmark_Hourlog_") + germanMonth + QStringLiteral("_01_2026"));
    // The German short name differs from the English one, so the locale is really used.
    EXPECT_NE(germanMonth, QStringLiteral("Mar"));
    // The temporary copy's name takes no locale and spells the month in English.
    EXPECT_EQ(TempDatabaseCopyPath(QStringLiteral("/tmp/q"), QDate(2026, 3, 1)),
              QStringLiteral("/tmp/q/Quillmark_Hourlog_Mar_01_2026.db"));
    // An empty base name falls back to the prefix alone; a trailing slash on the folder does not
    // double the separator.
    EXPECT_EQ(TempArchivePath(QStringLiteral("/tmp/q"), QString()),
              QStringLiteral("/tmp/q/Quillmark_Hourlog.zip"));
    EXPECT_EQ(TempArchivePath(QStringLiteral("/tmp/q/"), QStringLiteral("Quillmark_Hourlog_Dec_06_2026")),
              QStringLiteral("/tmp/q/Quillmark_Hourlog_Dec_06_2026.zip"));
}
