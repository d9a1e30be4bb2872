#pragma once

#include <QString>
#include <vector>

// The arithmetic of the grid control that needs no window: column widths,
// row paging, separator hits and scroll bar decisions.

namespace gridlayout {

constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 32000;
constexpr int kMaxInstances = 20;
constexpr int kMaxHeaderText = 1024;
// Cells and the in-place editor hold the longest text the time sheet keeps: a
// 4096-character comment behind a holiday name of up to 256 characters and
// ": ". A shorter limit would cut a long comment the moment it is edited.
constexpr int kMaxCellText = 8192;
constexpr int kMinColumnWidth = 2;
constexpr int kMinFillWidth = 70;
constexpr int kSeparatorSlop = 2;
constexpr int kMaxDragX = 2000;
constexpr int kMinEditableWidth = 9; // columns of 8 pixels or less cannot be edited in place

// What the owner passes per column: > 0 pixels, < 0 percent of the client
// width, 0 a fill column sharing what the others leave.
struct ColumnDef {
    QString header;
    int width = 0;
};

struct ColumnWidth {
    int width = 0;
    bool fill = false;
};

// Widths for the definitions at client width `clientWidth`. With `recompute`
// off, pixel and percentage columns keep their `current` widths (where there
// is one). Fill columns share what is left, each at least 70 pixels, the last
// one taking the rounding rest.
std::vector<ColumnWidth> DefineColumns(const std::vector<ColumnDef>& defs, int clientWidth, bool recompute,
                                       const std::vector<ColumnWidth>& current = {});

// Shares the client width left by the fixed columns among the fill columns
// (each at least 70, the last the rest). Leaves the columns alone without fills.
void ShareFillColumns(std::vector<ColumnWidth>& columns, int clientWidth);

// A column-resize drag step: the fixed column gets `pointerX - columnLeft`
// (at least 2, pointer beyond 2000 ignored), then the fill columns share the
// rest. Returns false when nothing changed.
[[nodiscard]] bool DragColumn(std::vector<ColumnWidth>& columns, int column, int columnLeft, int pointerX,
                              int clientWidth);

// Column geometry: column j starts at the sum of the widths before it; its
// grid lines are drawn one pixel to the left of that and on its last pixel, so
// neighbouring cells share a line.
[[nodiscard]] int ColumnLeft(const std::vector<ColumnWidth>& columns, int column);
[[nodiscard]] int TotalWidth(const std::vector<ColumnWidth>& columns);
// The column whose separator (its right edge, +-2 pixels) lies under content x, or -1.
[[nodiscard]] int SeparatorAt(const std::vector<ColumnWidth>& columns, int contentX);
// The column under content x, or -1.
[[nodiscard]] int ColumnAt(const std::vector<ColumnWidth>& columns, int contentX);

// Rows: the inside of row i starts at headerHeight + i * (rowHeight - 1); its
// top grid line is the bottom line of the row above (or of the header).
[[nodiscard]] int RowTop(int row, int headerHeight, int rowHeight);
[[nodiscard]] int ContentHeight(int rowCount, int headerHeight, int rowHeight);
// The row under content y (below the header), or -1.
[[nodiscard]] int RowAt(int contentY, int headerHeight, int rowHeight, int rowCount);
// The first row that reaches below the header at vertical scroll `scrollY`.
[[nodiscard]] int FirstVisibleRow(int scrollY, int rowHeight);

// Whole rows that fit below the header: the step of Page Up and Page Down.
[[nodiscard]] int PageRows(int clientHeight, int headerHeight, int rowHeight);
// Rows moved by a page step of the vertical scroll bar.
[[nodiscard]] int ScrollPageRows(int clientHeight, int rowHeight);

enum class NavKey { Left, Right, Up, Down, Home, End, PageUp, PageDown };
struct Cell {
    int row = -1;
    int column = -1;
};
// Where a navigation key takes the current cell, clamped to the table.
Cell Navigate(Cell from, NavKey key, int rowCount, int columnCount, int pageRows);

// Scroll bar visibility for a content size inside a viewport whose size
// shrinks by the bar thickness when the other bar shows. `relayout` is called
// with the client width before each decision so that fill columns can follow;
// it returns the new content width. Decided at most four times.
struct ScrollNeeds {
    bool vertical = false;
    bool horizontal = false;
    int clientWidth = 0;
    int clientHeight = 0;
};
template <typename Relayout>
ScrollNeeds DecideScrollBars(int outerWidth, int outerHeight, int barWidth, int barHeight, int contentHeight,
                             Relayout&& relayout) {
    ScrollNeeds needs;
    for (int pass = 0; pass < 4; ++pass) {
        needs.clientWidth = outerWidth - (needs.vertical ? barWidth : 0);
        needs.clientHeight = outerHeight - (needs.horizontal ? barHeight : 0);
        const int contentWidth = relayout(needs.clientWidth);
        const bool vertical = contentHeight > needs.clientHeight;
        const bool horizontal = contentWidth > needs.clientWidth;
        if (vertical == needs.vertical && horizontal == needs.horizontal)
            break;
        needs.vertical = vertical;
        needs.horizontal = horizontal;
    }
    needs.clientWidth = outerWidth - (needs.vertical ? barWidth : 0);
    needs.clientHeight = outerHeight - (needs.horizontal ? barHeight : 0);
    relayout(needs.clientWidth);
    return needs;
}

} // namespace gridlayout
