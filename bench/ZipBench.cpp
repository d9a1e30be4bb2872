#include "exchange/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

// Zipping and unzipping a large database, beside Info-ZIP's zip -8 and unzip
// on the same file in the same run. The database comes from the large-database
// generator; bench/zip_vs_infozip.sh makes one and runs these:
//   QM_ZIP_BENCH_DB=<file> qm_bench --benchmark_filter=Zip
// All four measure wall time, since two of them run another process; the
// "CPU" column holds our own processor time and the counter "tool_cpu_s" the
// processor time of zip or unzip per run, for comparing on a busy machine.

namespace {

QString benchDatabase(benchmark::State& state) {
    const QString path = qEnvironmentVariable("QM_ZIP_BENCH_DB");
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        state.SkipWithError("set QM_ZIP_BENCH_DB to a database made by qm_fill_database");
        return QString();
    }
    return path;
}

// The processor time (user and system) that ended child processes have used.
double childCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the tool and adds the processor time it used to `cpu`.
bool runTool(const QString& program, const QStringList& args, double* cpu) {
    const double before = childCpuSeconds();
    QProcess p;
    p.start(program, args);
    const bool ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *cpu += childCpuSeconds() - before;
    return ok;
}

void BM_ZipDatabase(benchmark::State& state) {
    const QString db = benchDatabase(state);
    if (db.isEmpty())
        return;
    QTemporaryDir dir(QFileInfo(db).absolutePath() + QStringLiteral("/zipbench-XXXXXX"));
    const QString archive = dir.filePath(QStringLiteral("ours.zip"));
    for (auto _ : state) {
        if (!ZipOneFile(archive, db))
            state.SkipWithError(qPrintable(LastZipErrorText()));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(db).size());
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / 1e6;
}
BENCHMARK(BM_ZipDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor: the same file through Info-ZIP's zip -8.
void BM_ZipDatabase_Floor(benchmark::State& state) {
    const QString db = benchDatabase(state);
    if (db.isEmpty())
        return;
    QTemporaryDir dir(QFileInfo(db).absolutePath() + QStringLiteral("/zipbench-XXXXXX"));
    const QString archive = dir.filePath(QStringLiteral("infozip.zip"));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive); // zip would otherwise update the archive
        state.ResumeTiming();
        if (!runTool(QStringLiteral("zip"),
                     {QStringLiteral("-q"), QStringLiteral("-8"), QStringLiteral("-j"), archive, db}, &cpu))
            state.SkipWithError("zip -8 failed");
    }
    state.counters["tool_cpu_s"] = cpu / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(db).size());
    state.counters["archive_MB"] = double(QFileInfo(archive).size()) / 1e6;
}
BENCHMARK(BM_ZipDatabase_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UnzipDatabase(benchmark::State& state) {
    const QString db = benchDatabase(state);
    if (db.isEmpty())
        return;
    QTemporaryDir dir(QFileInfo(db).absolutePath() + QStringLiteral("/zipbench-XXXXXX"));
    const QString archive = dir.filePath(QStringLiteral("ours.zip"));
    if (!ZipOneFile(archive, db)) {
        state.SkipWithError(qPrintable(LastZipErrorText()));
        return;
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        QStringList list;
        if (!UnzipAll(archive, out, &list))
            state.SkipWithError(qPrintable(LastZipErrorText()));
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(db).size());
}
BENCHMARK(BM_UnzipDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor: the same archive through Info-ZIP's unzip.
void BM_UnzipDatabase_Floor(benchmark::State& state) {
    const QString db = benchDatabase(state);
    if (db.isEmpty())
        return;
    QTemporaryDir dir(QFileInfo(db).absolutePath() + QStringLiteral("/zipbench-XXXXXX"));
    const QString archive = dir.filePath(QStringLiteral("ours.zip"));
    if (!ZipOneFile(archive, db)) {
        state.SkipWithError(qPrintable(LastZipErrorText()));
        return;
    }
    const QString out = dir.filePath(QStringLiteral("out"));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
        if (!runTool(QStringLiteral("unzip"),
                     {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), out}, &cpu))
            state.SkipWithError("unzip failed");
    }
    state.counters["tool_cpu_s"] = cpu / double(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFileInfo(db).size());
}
BENCHMARK(BM_UnzipDatabase_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
