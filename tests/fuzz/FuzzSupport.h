#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Shared by the fuzz targets. Each target runs under libFuzzer in the fuzz
// build and under ReplayMain (every corpus file once) in the test build.

// A QCoreApplication, the string table and a scratch folder. Call it from
// LLVMFuzzerInitialize; calling it again does nothing.
void FuzzInitCore();

// A folder of this process for targets that write files; removed at exit.
QString FuzzScratchDir();
// An empty folder `name` under the scratch folder (whatever it held is removed).
QString FuzzFreshDir(const QString& name);

// Reports a broken property and stops the process, so that libFuzzer keeps
// the input as a crash and the replay test fails.
[[noreturn]] void FuzzFail(const char* file, int line, const char* condition, const QString& detail);

#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzFail(__FILE__, __LINE__, #condition, QString());                                             \
    } while (false)
#define FUZZ_CHECK_MSG(condition, detail)                                                                    \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            FuzzFail(__FILE__, __LINE__, #condition, (detail));                                              \
    } while (false)

// Takes the fuzz bytes apart from the front: choices first, the rest as data.
// Runs out gracefully: past the end every value is 0 or empty.
class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool empty() const { return m_pos >= m_size; }
    std::size_t remaining() const { return m_size - m_pos; }

    uint8_t byte();
    bool flag() { return (byte() & 1) != 0; }
    // A value in [low, high] from as many bytes as the range needs.
    int intInRange(int low, int high);
    // Up to `count` bytes.
    QByteArray bytes(std::size_t count);
    // The bytes up to the next NUL (or the end), the NUL consumed; at most `maxBytes`.
    QByteArray chunk(std::size_t maxBytes = 4096);
    // `chunk` read as UTF-8.
    QString text(std::size_t maxBytes = 4096) { return QString::fromUtf8(chunk(maxBytes)); }
    // Everything not taken yet.
    QByteArray rest();

  private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
