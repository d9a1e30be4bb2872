/*
 * Sets up, once per process, the Qt application, the string table and a scratch temporary folder
 * for the fuzz targets, and implements the reader that turns fuzz bytes into choices and data. The
 * application object is never destroyed, so the scratch folder is removed by an exit handler
 * instead. FuzzInput only moves forward from `m_pos`: past the end, byte gives 0, while bytes and
 * chunk give empty arrays.
 */
#include "FuzzSupport.h"

#include "base/StringTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Owned here: made by FuzzInitCore and deleted at exit by removeScratch.
QTemporaryDir* scratch = nullptr;

void removeScratch() {
    delete scratch;
    scratch = nullptr;
}
} // namespace

void FuzzInitCore() {
    if (QCoreApplication::instance())
        return;
    // Static, because QCoreApplication keeps a reference to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "quillmark-fuzz";
    static char* argv[] = {name, nullptr};
    // Lives as long as the process; libFuzzer never returns to a place where
    // it could be destroyed in order.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    // Nothing a target does may reach the real user's settings.
    QCoreApplication::setOrganizationName(QStringLiteral("from Velmont fuzzing"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark - Time Sheet fuzzing"));
    QString missing;
    // Aborts with the missing names rather than letting a target run with texts absent.
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath), &missing)) {
        std::fprintf(stderr, "string table incomplete: %s\n", missing.toLocal8Bit().constData());
        std::abort();
    }
    scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/qm-fuzz-XXXXXX"));
    if (!scratch->isValid()) {
        std::fprintf(stderr, "no scratch folder\n");
        std::abort();
    }
    std::atexit(removeScratch);
}

QString FuzzScratchDir() {
    if (!scratch)
        FuzzInitCore();
    return scratch->path();
}

QString FuzzFreshDir(const QString& name) {
    const QString path = FuzzScratchDir() + QLatin1Char('/') + name;
    QDir dir(path);
    // Whatever an earlier input left is removed first, so the returned folder is empty.
    if (dir.exists() && !dir.removeRecursively()) {
        std::fprintf(stderr, "cannot empty %s\n", path.toLocal8Bit().constData());
        std::abort();
    }
    if (!QDir().mkpath(path)) {
        std::fprintf(stderr, "cannot create %s\n", path.toLocal8Bit().constData());
        std::abort();
    }
    return path;
}

void FuzzFail(const char* file, int line, const char* condition, const QString& detail) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

uint8_t FuzzInput::byte() {
    return m_pos < m_size ? m_data[m_pos++] : 0;
}

int FuzzInput::intInRange(int low, int high) {
    if (high <= low)
        return low;
    // Computed in 64 bits: for low = INT_MIN and high = INT_MAX the span is 2^32 - 1, which does
    // not fit in an int.
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
    uint64_t value = 0;
    // Reads one byte per 8 bits of span, or fewer once the input runs out. For [0, 1000], covered
    // goes 0, then 0xFF, then 0xFFFF, so two bytes are read and the value is reduced mod 1001.
    for (uint64_t covered = 0; covered < span && !empty(); covered = (covered << 8) | 0xFF)
        value = (value << 8) | byte();
    return static_cast<int>(static_cast<int64_t>(low) + static_cast<int64_t>(value % (span + 1)));
}

QByteArray FuzzInput::bytes(std::size_t count) {
    const std::size_t n = count < remaining() ? count : remaining();
    QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(n));
    m_pos += n;
    return out;
}

QByteArray FuzzInput::chunk(std::size_t maxBytes) {
    if (empty())
        return {};
    const std::size_t limit = maxBytes < remaining() ? maxBytes : remaining();
    // Searches only within `limit`. With no NUL in that many bytes, the next chunk goes on from
    // where this one stopped.
    const void* nul = std::memchr(m_data + m_pos, 0, limit);
    const std::size_t n =
        nul ? static_cast<std::size_t>(static_cast<const uint8_t*>(nul) - (m_data + m_pos)) : limit;
    QByteArray out(reinterpret_cast<const char*>(m_data + m_pos), static_cast<qsizetype>(n));
    m_pos += n;
    // Consumes the NUL so the next chunk starts after it; the NUL is never part of `out`.
    if (nul)
        ++m_pos;
    return out;
}

QByteArray FuzzInput::rest() {
    return bytes(remaining());
}
