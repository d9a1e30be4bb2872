/*
 * Measures how quickly the import dialog lists a folder of backups. BackupsFolder lays out
 * documents, temp, backups and work folders under a temporary directory, points an AppContext at
 * them and stores the backups folder in the settings file under ImpBkpFldrPath. It then makes
 * `count` archives, each from a freshly created database whose `f5` column in `t0` holds a
 * different enciphered time. The benchmark builds that folder once and, for each iteration, times
 * a new CImport from construction until listComplete while pumping the event loop.
 */
#include "base/AppContext.h"
#include "bench/BenchPrompter.h"
#include "exchange/Zip.h"
#include "exchange/ui/CImport.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A backups folder holding `count` exported archives of a small database,
// each with its own export time.
struct BackupsFolder {
    QTemporaryDir dir;
    SystemClock clock;
    // Constructed with Cancel as its answer to every prompt the dialog might raise.
    BenchPrompter prompter{PromptAnswer::Cancel};
    AppContext ctx;
    QString folder;

    explicit BackupsFolder(int count) {
        QDir root(dir.path());
        for (const char* sub : {"documents", "temp", "backups", "work"})
            root.mkpath(QString::fromLatin1(sub));
        ctx.clock = &clock;
        ctx.prompter = &prompter;
        ctx.documentsFolder = root.filePath(QStringLiteral("documents"));
        ctx.tempFolder = root.filePath(QStringLiteral("temp"));
        ctx.settingsFile = root.filePath(QStringLiteral("settings.ini"));
        folder = root.filePath(QStringLiteral("backups"));
        // The folder is written and synced to the settings file so the dialog reads this path
        // rather than a default.
        auto settings = ctx.openSettings();
        settings->setValue(QStringLiteral("ImpBkpFldrPath"), folder);
        settings->sync();

        const QString db = root.filePath(QStringLiteral("work/Quillmark_Hourlog_Dec_12_2026.db"));
        for (int i = 0; i < count; ++i) {
            // Removing the previous archive's source makes OpenDatabase create a new database each
            // time.
            QFile::remove(db);
            Database d;
            QString error;
            if (!OpenDatabase(d, db, CurrentDatabaseInfo(), 1, clock, &error))
                return;
            // Export times are one day apart: archive 0 gets 1700000000 seconds, archive 2 gets
            // 1700000000 + 2 * 86400.
            const QString when = d.EncryptDateTime(DateTime::fromSeconds(1700000000 + i * 86400LL), &error);
            const bool stamped = d.Execute(QStringLiteral("UPDATE `t0` SET `f5` = %1").arg(when), &error);
            if (!d.Close(nullptr) || !stamped)
                return;
            if (!ZipOneFile(QStringLiteral("%1/Quillmark_Hourlog_%2.zip").arg(folder).arg(i), db))
                return;
        }
    }
};

// Opening the import dialog on a folder of 500 backups: the time until the
// first row shows and until the list is complete, with the dialog's event
// loop running all along.
void BM_ImportDialogFill(benchmark::State& state) {
    // Static, so the archives are made on the first call only and shared by every later iteration
    // and run.
    static BackupsFolder backups(static_cast<int>(state.range(0)));
    ImportServices services;
    double firstMs = 0;
    double lastMs = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        CImport dlg(backups.ctx, services, 1, true, QString());
        dlg.show();
        qint64 first = -1;
        while (!dlg.listComplete()) {
            // Each pass handles pending events for at most 5 ms, so the list fills as it would
            // with the dialog's own loop running.
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (first < 0 && dlg.backupsList()->topLevelItemCount() > 0)
                first = timer.nsecsElapsed();
        }
        const qint64 last = timer.nsecsElapsed();
        rows = dlg.backupsList()->topLevelItemCount();
        firstMs += first / 1e6;
        lastMs += last / 1e6;
        // Manual time: an iteration's reported time is the time until the list is complete.
        state.SetIterationTime(last / 1e9);
    }
    state.counters["rows"] = rows;
    state.counters["first_row_ms"] = firstMs / static_cast<double>(state.iterations());
    state.counters["last_row_ms"] = lastMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImportDialogFill)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
