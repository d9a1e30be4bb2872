#include "app/MainWindowCore.h"
#include "base/StringTable.h"
#include "grid/ColorScheme.h"
#include "grid/ui/CDataGrid.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct QuietOwner : CDataGridOwner {
    int onGridNotify(DataGridNotify&) override { return 1; }
};

// A window-sized grid of `rows` filled time sheet rows in Theme 1's colours.
struct FilledGrid {
    QuietOwner owner;
    std::unique_ptr<CDataGrid> grid = std::make_unique<CDataGrid>();
    QImage image;

    explicit FilledGrid(int rows) {
        grid->create(&owner, 9, QRect(0, 0, 1180, 700));
        grid->defineColumns(DefaultSheetColumns(200, 88, S(Str::ColItemized)), true);
        const _COLOR_SCHEME& s = Theme(0);
        for (int r = 0; r < rows; ++r) {
            const DayKind kind = r % 7 == 6     ? DayKind::Sunday
                                 : r % 29 == 24 ? DayKind::Holiday
                                                : DayKind::Weekday;
            const RowColors c = DayRowColors(s, kind, r == 11);
            grid->addRow(QStringLiteral("Wed, December %1, 2026").arg(r % 31 + 1), r, c.background, c.text);
            grid->setCellText(r, 1, QStringLiteral("8:30 AM"), CellAlign::Center);
            grid->setCellText(r, 2, QStringLiteral("12:00 PM"), CellAlign::Center);
            grid->setCellText(r, 3, QStringLiteral("12:30 PM"), CellAlign::Center);
            grid->setCellText(r, 4, QStringLiteral("5:00 PM"), CellAlign::Center);
            grid->setCellText(r, 5, QStringLiteral("8"), CellAlign::Center);
            grid->setCellText(r, 7, QStringLiteral("mileage, parts"), CellAlign::Left);
            grid->setCellText(r, 8,
                              QStringLiteral("a comment long enough to be cut off at the column's edge"),
                              CellAlign::Left);
        }
        grid->show();
        grid->setCurrentCell(0, 1);
        image = QImage(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }

    void paint() {
        QPainter p(&image);
        grid->paintContents(p, image.rect());
    }
};

} // namespace

// One full repaint of a window of rows, as after a row reload or a resize.
static void BM_GridRepaintWindowOfRows(benchmark::State& state) {
    FilledGrid g(31);
    for (auto _ : state) {
        g.paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
    state.counters["rows_painted"] = double(31);
}
BENCHMARK(BM_GridRepaintWindowOfRows)->Unit(benchmark::kMicrosecond);

// The same window far down a 32,000-row table: the rows above are skipped by
// arithmetic, so the cost must not grow with the scroll position.
static void BM_GridRepaintAtRow31000(benchmark::State& state) {
    FilledGrid g(32000);
    g.grid->verticalScrollBar()->setValue(31000 * (g.grid->rowHeight() - 1));
    for (auto _ : state) {
        g.paint();
        benchmark::DoNotOptimize(g.image.constBits());
    }
}
BENCHMARK(BM_GridRepaintAtRow31000)->Unit(benchmark::kMicrosecond);

// Scrolling through all 32,000 rows a page at a time, painting each page.
static void BM_GridScrollThrough32000Rows(benchmark::State& state) {
    FilledGrid g(32000);
    QScrollBar* bar = g.grid->verticalScrollBar();
    int pages = 0;
    for (auto _ : state) {
        pages = 0;
        for (int v = 0; v <= bar->maximum(); v += bar->pageStep()) {
            bar->setValue(v);
            g.paint();
            ++pages;
        }
        benchmark::DoNotOptimize(g.image.constBits());
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GridScrollThrough32000Rows)->Unit(benchmark::kMillisecond);
