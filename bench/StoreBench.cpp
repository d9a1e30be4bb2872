/*
 * Benchmarks the store layer: enciphering text and date values through an open Database, checking
 * and deciphering stored bytes with EncryptedValue alone, reading an enciphered column through a
 * live query, and creating and reopening a database file. Each benchmark that needs an engine
 * opens a fresh file in its own QTemporaryDir and must get a true SetKey before encrypting. A
 * failed setup skips the benchmark with an error instead of timing a broken state. The fixed clock
 * gives OpenDatabase the same moment in every run.
 */
#include "base/Clock.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/EncryptedValue.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// One fixed moment, handed to OpenDatabase and to the date benchmark, so that results never depend
// on the real time of the run.
const FixedClock kClock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};

// Enciphering a name into its blob literal, as every employee write does.
void BM_EncryptText(benchmark::State& state) {
    QTemporaryDir dir;
    Database db;
    // Either failure skips the benchmark, since EncryptText on a database without its key would
    // time something else.
    if (!db.Open(dir.filePath(QStringLiteral("b.db")), true) || !db.SetKey()) {
        state.SkipWithError("the database did not open");
        return;
    }
    // range(0) is the text length in characters, taken from the Arg list below: 16, 256 or 4096.
    const QString text(static_cast<qsizetype>(state.range(0)), QChar(u'k'));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.EncryptText(text));
    // Throughput counts one byte per input character, for example 4096 per iteration at the
    // largest size, not the size of the literal produced.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncryptText)->Arg(16)->Arg(256)->Arg(4096);

void BM_EncryptDateTime(benchmark::State& state) {
    QTemporaryDir dir;
    Database db;
    if (!db.Open(dir.filePath(QStringLiteral("b.db")), true) || !db.SetKey()) {
        state.SkipWithError("the database did not open");
        return;
    }
    // Converted once before the loop so that only EncryptDateTime is timed.
    const DateTime when = DateTime::fromQDateTime(kClock.now());
    for (auto _ : state)
        benchmark::DoNotOptimize(db.EncryptDateTime(when));
}
BENCHMARK(BM_EncryptDateTime);

// Checking and deciphering stored bytes, without the engine around it.
void BM_DecipherValue(benchmark::State& state) {
    // The key and the stored bytes are built before the loop, so each iteration times decipher
    // alone.
    const QByteArray key = Database::DeriveKey();
    const QByteArray plain(static_cast<qsizetype>(state.range(0)), 'k');
    QByteArray stored;
    if (!EncryptedValue::encipher(key, EncryptedValue::Text, plain.constData(),
                                  static_cast<std::size_t>(plain.size()), 0, stored, nullptr)) {
        state.SkipWithError("encipher failed");
        return;
    }
    int type = 0;
    QByteArray payload;
    for (auto _ : state) {
        // The break stops the loop on the first failure, so no further iterations are timed after
        // the skip.
        if (!EncryptedValue::decipher(key, stored, type, payload, nullptr)) {
            state.SkipWithError("decipher failed");
            break;
        }
        benchmark::DoNotOptimize(payload);
    }
    // Counts plaintext bytes, the same measure BM_EncryptText uses, so the two sizes compare
    // directly.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecipherValue)->Arg(16)->Arg(256)->Arg(4096);

// Reading enciphered columns through a query, as the employee list does.
void BM_ColumnEncryptedText(benchmark::State& state) {
    QTemporaryDir dir;
    Database db;
    if (!db.Open(dir.filePath(QStringLiteral("b.db")), true) || !db.SetKey()) {
        state.SkipWithError("the database did not open");
        return;
    }
    // One row holding the literal from EncryptText is inserted, and Query must leave the statement
    // on that row (Row) for the loop to read it.
    if (!db.Execute(QStringLiteral("CREATE TABLE `v` (`f1` BLOB)")) ||
        !db.Execute(
            QStringLiteral("INSERT INTO `v` VALUES (%1)").arg(db.EncryptText(u"Margaret Hamilton-Smythe"))) ||
        db.Query(QStringLiteral("SELECT `f1` FROM `v`")) != Database::Row) {
        state.SkipWithError("the table was not set up");
        return;
    }
    QString text;
    for (auto _ : state) {
        // The statement is never stepped, so every iteration deciphers column 0 of the same
        // current row.
        if (!db.ColumnEncryptedText(0, text)) {
            state.SkipWithError("decipher failed");
            break;
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ColumnEncryptedText);

// A new database file: schema, information record and the US holidays.
void BM_CreateDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.qmkhldb"));
    for (auto _ : state) {
        Database db;
        // The path never exists at this point, so each iteration measures a full creation.
        if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, kClock, nullptr))
            state.SkipWithError("create failed");
        if (!db.Close())
            state.SkipWithError("close failed");
        // Removing the file is left out of the timing; without it the next iteration would open an
        // existing file instead of creating one.
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateDatabase)->Unit(benchmark::kMillisecond);

// Opening an existing file and identifying it, as every start does.
void BM_OpenExistingDatabase(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.qmkhldb"));
    {
        Database db;
        if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, kClock, nullptr)) {
            state.SkipWithError("create failed");
            return;
        }
    }
    for (auto _ : state) {
        Database db;
        DatabaseInfo info;
        // The file made above already exists, so this call opens it, and ReadDatabaseInfo then
        // reads its information record.
        if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, kClock, nullptr) ||
            !ReadDatabaseInfo(db, info, nullptr))
            state.SkipWithError("open failed");
        if (!db.Close())
            state.SkipWithError("close failed");
    }
}
BENCHMARK(BM_OpenExistingDatabase)->Unit(benchmark::kMicrosecond);

} // namespace
