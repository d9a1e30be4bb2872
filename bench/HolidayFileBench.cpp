/*
 * Writes a holiday list file and times loading it through the Holidays page's load command,
 * followed by the list check. A prompter points the open-file chooser at the written file.
 */
#include "base/AppContext.h"
#include "base/Prompter.h"
#include "bench/BenchPrompter.h"
#include "hours/HolidayFile.h"
#include "hours/Holidays.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A holiday list file of `lines` definitions, fixed and relative ones mixed.
QString HolidayListText(int lines) {
    QList<_HOLIDAY_DEF> defs;
    defs.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        _HOLIDAY_DEF def;
        // Every third definition (i = 0, 3, 6, …) is Relative and the rest are Fixed. Days stay
        // within 1..28, so every month/day pair exists.
        def.kind = i % 3 == 0 ? _HOLIDAY_DEF::Relative : _HOLIDAY_DEF::Fixed;
        def.ordinal = i % 6;
        def.weekday = i % 7;
        def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, 1 + i % 12, 1 + i % 28));
        // Each name holds a comma and quotes, so the file text must quote them.
        def.name = QStringLiteral("Holiday number %1, \"quoted\"").arg(i);
        defs.push_back(def);
    }
    return HolidayFileText(defs, HolidayFileHeader{QDateTime(QDate(2026, 12, 12), QTime(10, 30)),
                                                   QStringLiteral("English_United States.65001"), 1});
}

// The Holidays page's "Load Holidays..." on a file of state.range(0) lines,
// then the page's check when it is left (a list this long is refused).
void BM_LoadHolidayFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.holi"));
    if (!WriteHolidayFile(path, HolidayListText(static_cast<int>(state.range(0))), nullptr)) {
        state.SkipWithError("cannot write the holiday list");
        return;
    }
    // The chooser returns the written file, and every question is answered No.
    BenchPrompter prompter{PromptAnswer::No};
    prompter.openPath = path;
    AppContext ctx;
    ctx.prompter = &prompter;
    ctx.documentsFolder = dir.path();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state) {
        QList<_HOLIDAY_DEF> working;
        HolidayIdCounter ids;
        // Both a failed load and a short list stop the benchmark at once.
        if (!LoadHolidaysCommand(working, ids, ctx) || working.size() != state.range(0)) {
            state.SkipWithError("the holiday list did not load");
            return;
        }
        // The check's result is kept so the call is not optimized away.
        benchmark::DoNotOptimize(CheckHolidayList(working, prompter, us, 2026));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadHolidayFile)->Arg(4000)->Arg(32000)->Unit(benchmark::kMillisecond);

} // namespace
