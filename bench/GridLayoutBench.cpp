/*
 * Times three grid helpers: laying out and dragging the time sheet's columns, paging the cursor
 * down through every row, and turning each color theme into text and back.
 */
#include "grid/ColorScheme.h"
#include "grid/GridLayout.h"

#include <benchmark/benchmark.h>

using namespace gridlayout;

// Laying out the time sheet's nine columns, as a drag step does on every
// mouse move.
static void BM_DefineTimeSheetColumns(benchmark::State& state) {
    const std::vector<ColumnDef> defs{{QStringLiteral("Date"), 200},    {QStringLiteral("Time In"), 88},
                                      {QStringLiteral("Lunch In"), 88}, {QStringLiteral("Lunch Out"), 88},
                                      {QStringLiteral("Time Out"), 88}, {QStringLiteral("Hrs"), 54},
                                      {QStringLiteral("Over"), 54},     {QStringLiteral("Itemized"), 210},
                                      {QStringLiteral("Comments"), 0}};
    // The width walks from 800 to 1600, then starts again at 800, so successive iterations lay out
    // different widths.
    int width = 800;
    for (auto _ : state) {
        std::vector<ColumnWidth> w = DefineColumns(defs, width, true);
        benchmark::DoNotOptimize(
            DragColumn(w, 7, ColumnLeft(w, 7), ColumnLeft(w, 7) + 150 + (width & 63), width));
        benchmark::DoNotOptimize(w.data());
        width = width == 1600 ? 800 : width + 1;
    }
}
BENCHMARK(BM_DefineTimeSheetColumns);

// Paging the cursor from the first to the last of 32,000 rows.
static void BM_PageThrough32000Rows(benchmark::State& state) {
    const int page = PageRows(700, 24, 20);
    for (auto _ : state) {
        Cell c{0, 3};
        int steps = 0;
        // The loop pages until the cursor reaches the last row, kMaxRows − 1, and counts the
        // page-downs it took.
        while (c.row < kMaxRows - 1) {
            c = Navigate(c, NavKey::PageDown, kMaxRows, 9, page);
            ++steps;
        }
        benchmark::DoNotOptimize(steps);
    }
}
BENCHMARK(BM_PageThrough32000Rows);

static void BM_SchemeTextRoundTrip(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        _COLOR_SCHEME s;
        // i++ % kThemeCount cycles through every theme in turn.
        benchmark::DoNotOptimize(TextToScheme(SchemeToText(Theme(i++ % kThemeCount)), &s));
    }
}
BENCHMARK(BM_SchemeTextRoundTrip);
