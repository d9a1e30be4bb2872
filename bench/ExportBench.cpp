// CSV and database export on a large database, each beside the standard tool
// doing the same work on the same file in the same run (BM_<Measure> beside
// its floor BM_<Measure>_Floor):
//   QM_BENCH_DB=<database made by qm_fill_database> qm_bench --benchmark_filter=Export
// The database is copied first, so the measured exports never change it.
#include "app/StartUp.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "base/Prompter.h"
#include "bench/BenchPrompter.h"
#include "exchange/CsvExport.h"
#include "exchange/DatabaseExport.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A private copy of the large database in a temporary folder.
struct LargeDatabase {
    // The folder, and the copy inside it, are deleted when the object goes.
    QTemporaryDir dir;
    QString path;
    bool ok = false;
    // ok stays false when QM_BENCH_DB is unset, names a file that does not exist, or the copy
    // fails; every benchmark then skips.
    LargeDatabase() {
        const QString source = qEnvironmentVariable("QM_BENCH_DB");
        if (source.isEmpty() || !QFileInfo::exists(source))
            return;
        path = dir.filePath(QStringLiteral("QMK_time_sheet_db.qmkhldb"));
        ok = QFile::copy(source, path);
        // The "temp" subfolder later serves as the context's temp folder for the database export.
        QDir(dir.path()).mkdir(QStringLiteral("temp"));
    }
};

// Counts the day records. The count is 0 when the query gives no row or the value cannot be read.
qint64 countRows(Database& db) {
    qint64 n = 0;
    if (db.Query(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(Schema::Record::kTable)) == Database::Row &&
        !db.ColumnInt64(0, n))
        n = 0;
    (void)db.Finalize(); // the step was checked
    return n;
}

// Waits with no timeout and succeeds only on a normal exit with code 0. With an output file,
// standard output replaces that file's contents on each run.
bool runTool(const QString& program, const QStringList& args, const QString& outputFile = QString()) {
    QProcess p;
    if (!outputFile.isEmpty())
        p.setStandardOutputFile(outputFile);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BM_ExportCsvAllWorkdays(benchmark::State& state) {
    LargeDatabase large;
    if (!large.ok) {
        state.SkipWithError("QM_BENCH_DB must name a database made by qm_fill_database");
        return;
    }
    BenchPrompter prompter{PromptAnswer::Yes};
    Database db;
    // Both the open and SetKey must succeed before the export can read the records.
    if (!db.Open(large.path, false) || !db.SetKey()) {
        state.SkipWithError("the database did not open");
        return;
    }
    // The count is taken once, outside the timing, and feeds the items-processed figure.
    const qint64 rows = countRows(db);
    CsvChoices all;
    all.what = ExportWorkdays;
    all.jobs = all.employees = 2;
    all.dates = 3;
    all.sortBy = 0;
    CsvQuery query;
    // The query is built once, before the loop, so only the writing of the CSV is timed.
    if (!BuildCsvQuery(all, {}, query, nullptr)) {
        state.SkipWithError("query");
        return;
    }
    const QString out = large.dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state) {
        // When the export fails, the prompter's last message gives the reason in the report.
        if (!WriteCsvExport(db, prompter, query, out))
            state.SkipWithError(qPrintable(prompter.lastMessage));
    }
    // Items are iterations × records; bytes are iterations × the size of the last CSV written.
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * QFileInfo(out).size());
}
BENCHMARK(BM_ExportCsvAllWorkdays)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same rows through the engine's own command-line shell
// (sqlite3 -csv).
void BM_ExportCsvAllWorkdays_Floor(benchmark::State& state) {
    LargeDatabase large;
    // This is empty when no sqlite3 program is on the search path.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!large.ok || sqlite3.isEmpty()) {
        state.SkipWithError("QM_BENCH_DB and the sqlite3 program are needed");
        return;
    }
    Database db;
    // The file is opened without SetKey, only to count rows, and closed before the loop so the
    // sqlite3 process has it alone.
    if (!db.Open(large.path, false)) {
        state.SkipWithError("the database did not open");
        return;
    }
    const qint64 rows = countRows(db);
    (void)db.Close(); // only read from
    const QString out = large.dir.filePath(QStringLiteral("out.csv"));
    for (auto _ : state) {
        // Prints every record row as CSV with a header line, with standard output going into
        // out.csv.
        if (!runTool(sqlite3,
                     {QStringLiteral("-csv"), QStringLiteral("-header"), large.path,
                      QStringLiteral("SELECT * FROM `%1`").arg(Schema::Record::kTable)},
                     out))
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(state.iterations() * QFileInfo(out).size());
}
BENCHMARK(BM_ExportCsvAllWorkdays_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole database to a file: export time, compacting, close, copy, reopen, zip, copy.
void BM_ExportDatabaseToFile(benchmark::State& state) {
    LargeDatabase large;
    if (!large.ok) {
        state.SkipWithError("QM_BENCH_DB must name a database made by qm_fill_database");
        return;
    }
    const FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    BenchPrompter prompter{PromptAnswer::Yes};
    AppContext ctx;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.tempFolder = large.dir.filePath(QStringLiteral("temp"));
    ctx.settingsFile = large.dir.filePath(QStringLiteral("settings.ini"));
    Database db;
    // If the open check fails, the reason is taken from the prompter's last message.
    if (!OpenDatabaseChecked(db, ctx, large.path, false, false)) {
        state.SkipWithError(qPrintable(prompter.lastMessage));
        return;
    }
    DatabaseExportEnv env;
    // The export may close the database and then calls this to reopen the same file with the same
    // checks. The lambda holds db, ctx and large by reference, and all of them live until the
    // function returns.
    env.reopen = [&] { return OpenDatabaseChecked(db, ctx, large.path, false, false); };
    const QString out = large.dir.filePath(QStringLiteral("export.zip"));
    for (auto _ : state) {
        if (ExportDatabaseToFile(db, ctx, env, out, false) != DbExportDone)
            state.SkipWithError(qPrintable(prompter.lastMessage));
    }
    // Bytes count the database file once per iteration; archive_bytes records the size of the zip
    // archive made.
    state.SetBytesProcessed(state.iterations() * QFileInfo(large.path).size());
    state.counters["archive_bytes"] = double(QFileInfo(out).size());
}
BENCHMARK(BM_ExportDatabaseToFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same file through Info-ZIP at level 8 (zip -8).
void BM_ExportDatabaseToFile_Floor(benchmark::State& state) {
    LargeDatabase large;
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (!large.ok || zip.isEmpty()) {
        state.SkipWithError("QM_BENCH_DB and the zip program are needed");
        return;
    }
    const QString out = large.dir.filePath(QStringLiteral("export.zip"));
    for (auto _ : state) {
        // Removing the old archive first makes zip build a new one instead of updating the
        // previous iteration's.
        QFile::remove(out);
        // The options mean compression level 8, quiet output, and the file stored without its
        // folder path.
        if (!runTool(zip,
                     {QStringLiteral("-8"), QStringLiteral("-q"), QStringLiteral("-j"), out, large.path}))
            state.SkipWithError("zip failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(large.path).size());
    state.counters["archive_bytes"] = double(QFileInfo(out).size());
}
BENCHMARK(BM_ExportDatabaseToFile_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
