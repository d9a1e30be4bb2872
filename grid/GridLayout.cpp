/*
 * Computes column widths and the pixel geometry of columns and rows without a widget.
 * DefineColumns turns definitions into widths; ShareFillColumns and DragColumn then adjust that
 * vector in place as the window resizes or a separator is dragged, handing fill columns what the
 * fixed ones leave. The row helpers rely on neighbouring rows sharing a grid line, so rows advance
 * by rowHeight - 1. Navigate clamps key moves to the table.
 */
#include "grid/GridLayout.h"

#include <algorithm>

namespace gridlayout {

namespace {

int fillCount(const std::vector<ColumnWidth>& columns) {
    return int(std::count_if(columns.begin(), columns.end(), [](const ColumnWidth& c) { return c.fill; }));
}

} // namespace

std::vector<ColumnWidth> DefineColumns(const std::vector<ColumnDef>& defs, int clientWidth, bool recompute,
                                       const std::vector<ColumnWidth>& current) {
    const int n = int(defs.size());
    // A negative width is a percentage: -25 at client width 800 gives 200. With recompute off, an
    // existing fixed column keeps its width, so a dragged width survives a resize.
    auto fixedWidth = [&](int i) {
        const int w = defs[std::size_t(i)].width;
        if (!recompute && i < int(current.size()) && !current[std::size_t(i)].fill)
            return current[std::size_t(i)].width;
        return w > 0 ? w : -w * clientWidth / 100;
    };

    int fills = 0;
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        if (defs[std::size_t(i)].width == 0)
            ++fills;
        else
            sum += fixedWidth(i);
    }
    // Client 500, fixed sum 200, three fills: share 100 each; at 501 the last takes 101. When
    // fixed columns exceed the client width the share is 0 and each fill is clamped to 70.
    const int share = fills > 0 ? std::max(0, (clientWidth - sum) / fills) : 0;

    std::vector<ColumnWidth> out(static_cast<std::size_t>(n));
    int seenFills = 0;
    for (int i = 0; i < n; ++i) {
        ColumnWidth& c = out[std::size_t(i)];
        const int w = defs[std::size_t(i)].width;
        if (w == 0) {
            ++seenFills;
            c.fill = true;
            const int mine = seenFills == fills ? clientWidth - sum - share * (fills - 1) : share;
            c.width = std::max(kMinFillWidth, mine);
        } else {
            c.width = std::max(kMinColumnWidth, fixedWidth(i));
        }
    }
    return out;
}

void ShareFillColumns(std::vector<ColumnWidth>& columns, int clientWidth) {
    const int fills = fillCount(columns);
    if (fills == 0)
        return;
    int sum = 0;
    for (const ColumnWidth& c : columns)
        if (!c.fill)
            sum += c.width;
    const int share = std::max(0, (clientWidth - sum) / fills);
    int seen = 0;
    for (ColumnWidth& c : columns) {
        if (!c.fill)
            continue;
        ++seen;
        const int mine = seen == fills ? clientWidth - sum - share * (fills - 1) : share;
        c.width = std::max(kMinFillWidth, mine);
    }
}

bool DragColumn(std::vector<ColumnWidth>& columns, int column, int columnLeft, int pointerX,
                int clientWidth) {
    if (column < 0 || column >= int(columns.size()) || pointerX > kMaxDragX)
        return false;
    // The copy lets a change in any column count, including fills reshared after a fixed column
    // moved.
    const std::vector<ColumnWidth> before = columns;
    ColumnWidth& c = columns[std::size_t(column)];
    // A fill column ignores the pointer and only takes its share below.
    if (!c.fill)
        c.width = std::max(kMinColumnWidth, pointerX - columnLeft);
    ShareFillColumns(columns, clientWidth);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width != before[i].width)
            return true;
    return false;
}

int ColumnLeft(const std::vector<ColumnWidth>& columns, int column) {
    int x = 0;
    // Stops at the vector size, so passing the size gives the total width.
    for (int i = 0; i < column && i < int(columns.size()); ++i)
        x += columns[std::size_t(i)].width;
    return x;
}

int TotalWidth(const std::vector<ColumnWidth>& columns) {
    return ColumnLeft(columns, int(columns.size()));
}

int SeparatorAt(const std::vector<ColumnWidth>& columns, int contentX) {
    int right = 0;
    int found = -1;
    // The last column whose edge is in reach wins, so that a run of narrow
    // columns can still be widened from the right.
    for (int i = 0; i < int(columns.size()); ++i) {
        right += columns[std::size_t(i)].width;
        // Widths 50, 3, 50 at x 52: edges 50 and 53 are both in reach, so 1 wins; edge 103 ends
        // the loop.
        if (contentX >= right - kSeparatorSlop && contentX <= right + kSeparatorSlop)
            found = i;
        else if (right - kSeparatorSlop > contentX)
            break;
    }
    return found;
}

int ColumnAt(const std::vector<ColumnWidth>& columns, int contentX) {
    if (contentX < 0)
        return -1;
    int left = 0;
    for (int i = 0; i < int(columns.size()); ++i) {
        const int right = left + columns[std::size_t(i)].width;
        if (contentX < right)
            return i;
        left = right;
    }
    return -1;
}

int RowTop(int row, int headerHeight, int rowHeight) {
    return headerHeight + row * (rowHeight - 1);
}

int ContentHeight(int rowCount, int headerHeight, int rowHeight) {
    return headerHeight + rowCount * (rowHeight - 1);
}

int RowAt(int contentY, int headerHeight, int rowHeight, int rowCount) {
    // A row height below 2 would make the step zero. Header 20, row height 21, y 45 gives 25 / 20,
    // row 1.
    if (contentY < headerHeight || rowHeight < 2)
        return -1;
    const int row = (contentY - headerHeight) / (rowHeight - 1);
    return row < rowCount ? row : -1;
}

int FirstVisibleRow(int scrollY, int rowHeight) {
    if (rowHeight < 2 || scrollY <= 0)
        return 0;
    return scrollY / (rowHeight - 1);
}

int PageRows(int clientHeight, int headerHeight, int rowHeight) {
    if (rowHeight < 2)
        return 1;
    return std::max(1, (clientHeight - headerHeight) / (rowHeight - 1));
}

int ScrollPageRows(int clientHeight, int rowHeight) {
    if (rowHeight < 2)
        return 1;
    // Two rows are held back so a page step overlaps: client 400, row height 21 gives 400 / 20 - 2
    // = 18, never below 1.
    return std::max(1, clientHeight / (rowHeight - 1) - 2);
}

Cell Navigate(Cell from, NavKey key, int rowCount, int columnCount, int pageRows) {
    // An empty table returns the cell unchanged instead of clamping to the range 0..-1.
    if (rowCount <= 0 || columnCount <= 0)
        return from;
    Cell to = from;
    switch (key) {
    case NavKey::Left:
        to.column -= 1;
        break;
    case NavKey::Right:
        to.column += 1;
        break;
    case NavKey::Up:
        to.row -= 1;
        break;
    case NavKey::Down:
        to.row += 1;
        break;
    case NavKey::Home:
        to.row = 0;
        break;
    case NavKey::End:
        to.row = rowCount - 1;
        break;
    case NavKey::PageUp:
        to.row -= std::max(1, pageRows);
        break;
    case NavKey::PageDown:
        to.row += std::max(1, pageRows);
        break;
    }
    // Clamping also brings a cell of -1, -1 onto the table: Right from it gives row 0, column 0.
    to.row = std::clamp(to.row, 0, rowCount - 1);
    to.column = std::clamp(to.column, 0, columnCount - 1);
    return to;
}

} // namespace gridlayout
