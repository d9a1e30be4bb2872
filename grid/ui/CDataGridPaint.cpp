/*
 * Paints the grid's viewport: paintEvent hands the exposed rectangle to paintContents, which clips
 * to it and draws either the start page or the table. The table pass fills the background and
 * skips the columns and rows before the clip by arithmetic on the widths and row height. It then
 * draws each visible cell's fill, grid outline, elided text and the dotted focus rectangle until
 * it passes the clip or the viewport. The header is painted last, over the top rows, whenever the
 * clip reaches into it, and the space right of the last column gets the style's empty header area.
 */
#include "grid/ui/CDataGrid.h"

#include "grid/ui/DataGridMetrics.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <algorithm>

// Painting of the table: header, rows, grid lines and the focus rectangle.

using namespace gridlayout;

namespace {

// Maps a cell alignment to its horizontal Qt flag; Right, and any value outside the listed cases,
// falls through to AlignRight.
Qt::Alignment toQt(CellAlign a) {
    switch (a) {
    case CellAlign::Left:
        return Qt::AlignLeft;
    case CellAlign::Center:
        return Qt::AlignHCenter;
    case CellAlign::Right:
        break;
    }
    return Qt::AlignRight;
}

} // namespace

// ---- painting

void CDataGrid::paintEvent(QPaintEvent* event) {
    // The backing store paints off screen and shows the result in one step,
    // so there is no flicker to guard against here.
    QPainter painter(viewport());
    paintContents(painter, event->rect());
}

void CDataGrid::paintContents(QPainter& p, const QRect& clip) {
    // Saving and restoring keeps the clip rectangle from staying on the caller's painter.
    p.save();
    p.setClipRect(clip);
    if (m_mode == ModeStartPage)
        paintStartPage(p, clip);
    else
        paintTable(p, clip);
    p.restore();
}

void CDataGrid::paintTable(QPainter& p, const QRect& clip) {
    const QRect client = viewport()->rect();
    p.fillRect(clip, palette().color(QPalette::Base));
    const std::vector<ColumnWidth> w = widths();
    const int sx = scrollX();
    const int sy = scrollY();
    const bool focused = hasFocusWithin();
    const QPen linePen(gridLineColor(), 0);

    int firstCol = 0;
    // Advances while the next column's left edge, shifted by the scroll, is at or left of the
    // clip's left edge, so firstCol ends on the first column that reaches into the clip.
    while (firstCol < columnCount() && ColumnLeft(w, firstCol + 1) - sx <= clip.left())
        ++firstCol;
    const int firstColLeft = ColumnLeft(w, firstCol);

    // Rows above the first visible one are skipped by arithmetic.
    const int firstRow =
        std::max(FirstVisibleRow(sy + std::max(0, clip.top() - m_headerHeight), m_rowHeight), 0);
    // Both metrics are built once per pass; each cell picks the one matching the font it is drawn
    // with.
    const QFontMetrics cellMetrics(m_cellFont);
    const QFontMetrics boldMetrics(m_boldFont);
    for (int r = firstRow; r < rowCount(); ++r) {
        const int top = RowTop(r, m_headerHeight, m_rowHeight) - sy;
        // Rows run top to bottom, so the first row whose outline (which starts one pixel above its
        // top) lies below the clip or the viewport ends the loop.
        if (top - 1 > clip.bottom() || top - 1 >= client.height())
            break;
        const Row& row = m_rows[std::size_t(r)];
        const QColor background =
            datagrid::toQColor(row.selected && focused ? row.focusedBackground : row.background);
        const QColor text = datagrid::toQColor(row.text);
        int left = firstColLeft - sx;
        for (int c = firstCol; c < columnCount(); ++c) {
            const int width = w[std::size_t(c)].width;
            if (left - 1 > clip.right())
                break;
            // The outline starts one pixel up and left, so neighbouring cells share their grid
            // lines. E.g. left 10, top 20, width 50, row height 18: outline (9,19) 50x17, inside
            // (10,20) 49x16.
            const QRect outline(left - 1, top - 1, width, m_rowHeight - 1);
            const QRect inside(left, top, width - 1, m_rowHeight - 2);
            p.fillRect(inside, background);
            p.setPen(linePen);
            p.drawRect(outline);
            // Cells are indexed by column, so each row must hold at least columnCount() cells.
            const CellData& cell = row.cells[std::size_t(c)];
            if (!cell.text.isEmpty()) {
                const bool bold = cell.fontFlags & kCellFontBold;
                p.setFont(bold ? m_boldFont : m_cellFont);
                p.setPen(text);
                const QRect textRect = inside.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0);
                // The text is elided to the width left after both margins, measured with the font
                // just set.
                const QString shown = (bold ? boldMetrics : cellMetrics)
                                          .elidedText(cell.text, Qt::ElideRight, textRect.width());
                p.drawText(textRect, int(toQt(cell.align) | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
            }
            // The current cell gets a dotted rectangle in the row's text colour, just inside its
            // fill, and only while focus is within the grid.
            if (focused && r == m_curRow && c == m_curCol) {
                QPen dotted(text, 0, Qt::DotLine);
                p.setPen(dotted);
                p.drawRect(inside.adjusted(0, 0, -1, -1));
            }
            left += width;
        }
    }
    // Drawn after the rows, so the header covers any row that has scrolled under it.
    if (clip.top() < m_headerHeight)
        paintHeader(p);
}

void CDataGrid::paintHeader(QPainter& p) {
    const std::vector<ColumnWidth> w = widths();
    const int sx = scrollX();
    const int clientW = viewport()->width();
    const QFontMetrics metrics(m_headerFont);
    p.setFont(m_headerFont);
    // Columns are laid out from minus the scroll offset; left keeps advancing through off-screen
    // columns so that it ends at the last column's right edge.
    int left = -sx;
    for (int c = 0; c < columnCount(); ++c) {
        const int width = w[std::size_t(c)].width;
        if (left + width > 0 && left < clientW) {
            const Column& column = m_columns[std::size_t(c)];
            const QRect r(left, 0, width, m_headerHeight);
            // With header buttons the style draws each section, sunken when pressed and told its
            // position among the sections; otherwise the section is a flat Button-coloured box
            // with a grid-line outline.
            if (m_headerButtons) {
                QStyleOptionHeader opt;
                opt.initFrom(this);
                opt.rect = r;
                opt.orientation = Qt::Horizontal;
                opt.section = c;
                opt.state |= QStyle::State_Enabled | QStyle::State_Horizontal;
                opt.state |= column.pressed ? QStyle::State_Sunken : QStyle::State_Raised;
                opt.position = columnCount() == 1       ? QStyleOptionHeader::OnlyOneSection
                               : c == 0                 ? QStyleOptionHeader::Beginning
                               : c == columnCount() - 1 ? QStyleOptionHeader::End
                                                        : QStyleOptionHeader::Middle;
                style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
            } else {
                p.fillRect(r, palette().color(QPalette::Button));
                p.setPen(QPen(gridLineColor(), 0));
                p.drawRect(r.adjusted(0, 0, -1, -1));
            }
            const QRect textRect = r.adjusted(kCellTextMargin, 0, -kCellTextMargin, 0)
                                       .translated(column.pressed ? 1 : 0, column.pressed ? 1 : 0);
            const QString header = column.header.isEmpty() ? QStringLiteral(" ") : column.header;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(textRect, int(toQt(column.headerAlign) | Qt::AlignVCenter) | Qt::TextSingleLine,
                       metrics.elidedText(header, Qt::ElideRight, textRect.width()));
        }
        left += width;
    }
    // Whatever lies right of the last column is drawn as the style's empty header area.
    if (left < clientW) {
        QStyleOptionHeader rest;
        rest.initFrom(this);
        rest.rect = QRect(left, 0, clientW - left, m_headerHeight);
        rest.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &rest, &p, this);
    }
}
