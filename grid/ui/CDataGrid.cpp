/*
 * Sets up the grid widget on QAbstractScrollArea and keeps its columns, rows, per-cell attributes,
 * current-cell cursor and scroll-bar layout. create must succeed before the row and cell calls do
 * anything, since they check m_created; it fixes the column count, builds one hidden line editor
 * on the viewport and works out fonts and row heights. Each Row holds one CellData per column, so
 * every row is as wide as m_columns. Changes reach the owner through notify and command, and most
 * setters ask the viewport to repaint. updateScrollBars recomputes fill-column widths and scroll
 * ranges whenever the content or viewport size changes.
 */
#include "grid/ui/CDataGrid.h"

#include "base/Prompter.h"
#include "grid/ui/DataGridMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

// The grid's set-up, columns, rows and cells, cursor and scroll layout. Editing
// and input are in CDataGridInput.cpp, painting in CDataGridPaint.cpp, the
// start page in CDataGridStartPage.cpp.

using namespace gridlayout;

namespace {
// Counts grids that got through create, not those constructed; create refuses another at
// kMaxInstances, and the destructor gives back a count only for a created grid.
int g_instances = 0;
} // namespace

CDataGrid::CDataGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Both bars start off; updateScrollBars turns each on only when the content needs it, and it
    // reads these policies back to work out the outer size.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt does not erase the viewport before painting, so each paint must cover the whole area it
    // is asked to draw.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CDataGrid::~CDataGrid() {
    if (m_created)
        --g_instances;
}

int CDataGrid::instanceCount() {
    return g_instances;
}

// Fails on a second call or once kMaxInstances grids exist. A negative column count becomes 0 and
// one above kMaxColumns is cut to it; the count stays fixed, since defineColumns takes only that
// many definitions. An invalid geometry, such as a default QRect, leaves the widget where it is.
bool CDataGrid::create(CDataGridOwner* owner, int columnCount, const QRect& geometry) {
    if (m_created || g_instances >= kMaxInstances)
        return false;
    ++g_instances;
    m_created = true;
    m_owner = owner;
    m_columns.assign(std::size_t(std::clamp(columnCount, 0, kMaxColumns)), Column{});
    if (geometry.isValid())
        setGeometry(geometry);

    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->setMaxLength(kMaxCellText);
    m_editor->hide();
    // The grid's eventFilter sees the editor's events before the editor does.
    m_editor->installEventFilter(this);

    // Fonts must come first: updateScrollBars uses the header and row heights that createFonts
    // sets.
    createFonts();
    updateScrollBars();
    return true;
}

// Fonts derive from the parent's font, else the application's. A 9 pt source gives an 11 pt header
// and 10 pt cells. A font sized in pixels has pointSize -1, which takes the fixed Arial fallbacks
// instead.
void CDataGrid::createFonts() {
    const QFont source = parentWidget() ? parentWidget()->font() : QApplication::font();
    const int points = source.pointSize();
    if (points > 0) {
        m_headerFont = source;
        m_headerFont.setPointSize(points + 2);
        m_cellFont = source;
        m_cellFont.setPointSize(points + 1);
        m_boldFont = m_cellFont;
        // An already bold source goes to Black, so bold cells still stand out from normal ones.
        m_boldFont.setWeight(source.weight() >= QFont::Bold ? QFont::Black : QFont::Bold);
    } else {
        m_headerFont = QFont(QStringLiteral("Arial"), 10);
        m_cellFont = QFont(QStringLiteral("Arial"), 9);
        m_boldFont = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    }
    m_headerHeight = datagrid::lineHeight(m_headerFont);
    // At least 3 pixels, because cellRect makes a cell m_rowHeight - 2 high and that must stay
    // positive.
    m_rowHeight = std::max(3, datagrid::lineHeight(m_cellFont));
    if (m_editor)
        m_editor->setFont(m_cellFont);

    // The start page's fonts come from the message font.
    QFont message = QApplication::font("QMessageBox");
    // Without a message font size, the start page uses the source one point smaller, but never
    // below 1 point, which also covers a source of -1.
    if (message.pointSize() <= 0) {
        message = source;
        message.setPointSize(std::max(1, source.pointSize() - 1));
    }
    m_startFont = message;
    m_startBold = message;
    m_startBold.setBold(true);
    m_startUnderline = message;
    m_startUnderline.setUnderline(true);
}

QColor CDataGrid::gridLineColor() const {
    // Colored grid lines start from the Light role, others from Button; both are darkened by 20
    // through DarkenColor.
    const QColor light = palette().color(m_coloredGridLines ? QPalette::Light : QPalette::Button);
    return datagrid::toQColor(DarkenColor(datagrid::fromQColor(light), 20));
}

// ---- columns

std::vector<ColumnWidth> CDataGrid::widths() const {
    std::vector<ColumnWidth> w;
    w.reserve(m_columns.size());
    for (const Column& c : m_columns)
        w.push_back(c.width);
    return w;
}

// Only as many widths as both lists have are copied; extra entries on either side are ignored.
void CDataGrid::setWidths(const std::vector<ColumnWidth>& w) {
    for (std::size_t i = 0; i < w.size() && i < m_columns.size(); ++i)
        m_columns[i].width = w[i];
}

bool CDataGrid::defineColumns(const std::vector<ColumnDef>& defs, bool recompute) {
    // Fails before create or when the definitions do not match the column count one for one.
    if (!m_created || defs.size() != m_columns.size())
        return false;
    const std::vector<ColumnWidth> w =
        DefineColumns(defs, maximumViewportSize().width(), recompute, widths());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Column& c = m_columns[i];
        c.header = defs[i].header.left(kMaxHeaderText);
        c.width = w[i];
        // A definition width of 0 marks a fill column; columnWidths reports it as 0 again.
        c.definedFill = defs[i].width == 0;
        c.headerAlign = CellAlign::Center;
        c.pressed = false;
    }
    // All header presses are dropped, since the headers may have changed under them.
    m_pressedHeader = -1;
    updateScrollBars();
    placeEditor();
    viewport()->update();
    return true;
}

std::vector<int> CDataGrid::columnWidths() const {
    std::vector<int> out;
    // Only a grid of exactly nine columns reports widths; any other count gets an empty list.
    if (m_columns.size() != 9)
        return out;
    for (const Column& c : m_columns)
        out.push_back(c.definedFill ? 0 : c.width.width);
    return out;
}

int CDataGrid::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].width.width : -1;
}

int CDataGrid::columnLeft(int column) const {
    return column >= 0 && column < columnCount() ? ColumnLeft(widths(), column) : -1;
}

bool CDataGrid::columnIsFill(int column) const {
    return column >= 0 && column < columnCount() && m_columns[std::size_t(column)].width.fill;
}

QString CDataGrid::headerText(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[std::size_t(column)].header : QString();
}

bool CDataGrid::setHeaderText(int column, const QString& text) {
    if (column < 0 || column >= columnCount())
        return false;
    m_columns[std::size_t(column)].header = text.left(kMaxHeaderText);
    viewport()->update(0, 0, viewport()->width(), m_headerHeight);
    return true;
}

// ---- rows and cells

bool CDataGrid::validCell(int row, int column) const {
    // Before create this is false for every cell, so each cell setter fails and each getter
    // returns its fallback.
    return m_created && row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

int CDataGrid::addRow(const QString& firstText, qint64 itemValue, ColorRef background, ColorRef text) {
    // Returns the new row's index, or -1 before create or at kMaxRows.
    if (!m_created || rowCount() >= kMaxRows)
        return -1;
    Row row;
    row.cells.resize(m_columns.size());
    if (!row.cells.empty())
        row.cells[0].text = firstText.left(kMaxCellText);
    row.itemValue = itemValue;
    row.background = background;
    row.text = text;
    // The focused background is derived from the background here and again in setRowColors, so it
    // always follows the row's colour.
    row.focusedBackground = FocusedSelectionBackground(background);
    m_rows.push_back(std::move(row));
    updateScrollBars();
    viewport()->update();
    // The owner hears DGC_ROWADDED only after the row is stored and the scroll ranges updated.
    command(DGC_ROWADDED);
    return rowCount() - 1;
}

void CDataGrid::clearRows() {
    if (!m_created)
        return;
    // What was typed is handed to the owner while its row still exists,
    // instead of vanishing with the rows.
    commitEdit();
    m_rows.clear();
    // With no current cell, the next moveCurrent sends no notice for an old row.
    m_curRow = -1;
    m_curCol = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
}

bool CDataGrid::setCellText(int row, int column, const QString& text, std::optional<CellAlign> align) {
    if (!validCell(row, column))
        return false;
    CellData& cell = m_rows[std::size_t(row)].cells[std::size_t(column)];
    cell.text = text.left(kMaxCellText);
    // An empty optional keeps the cell's present alignment.
    if (align)
        cell.align = *align;
    // One pixel is added on every side so the pixels just outside the cell rectangle are redrawn
    // too.
    viewport()->update(cellRect(row, column).adjusted(-1, -1, 1, 1));
    return true;
}

QString CDataGrid::cellText(int row, int column) const {
    return validCell(row, column) ? m_rows[std::size_t(row)].cells[std::size_t(column)].text : QString();
}

bool CDataGrid::setCellAttribute(int row, int column, GridCellAttribute kind, qint64 value, qint64 value2) {
    // Each attribute goes to its own setter; texts are refused here. An alignment outside
    // Left..Right fails. Row colours check the cell although they set the whole row, taking value
    // as background and value2 as text colour.
    switch (kind) {
    case GridAttrText:
        return false; // texts go through setCellText
    case GridAttrAlignment:
        if (value < int(CellAlign::Left) || value > int(CellAlign::Right))
            return false;
        return setCellAlignment(row, column, CellAlign(int(value)));
    case GridAttrMakeCurrent:
        return setCurrentCell(row, column);
    case GridAttrReadOnly:
        return setCellReadOnly(row, column, value != 0);
    case GridAttrRowColors:
        return validCell(row, column) && setRowColors(row, ColorRef(value), ColorRef(value2));
    case GridAttrFontFlags:
        return setCellFontFlags(row, column, int(value));
    }
    return false;
}

bool CDataGrid::setCellAlignment(int row, int column, CellAlign align) {
    if (!validCell(row, column))
        return false;
    m_rows[std::size_t(row)].cells[std::size_t(column)].align = align;
    viewport()->update();
    return true;
}

CellAlign CDataGrid::cellAlignment(int row, int column) const {
    // A cell out of range reads as right aligned.
    return validCell(row, column) ? m_rows[std::size_t(row)].cells[std::size_t(column)].align
                                  : CellAlign::Right;
}

bool CDataGrid::setCellReadOnly(int row, int column, bool readOnly) {
    if (!validCell(row, column))
        return false;
    m_rows[std::size_t(row)].cells[std::size_t(column)].readOnly = readOnly;
    return true;
}

bool CDataGrid::cellReadOnly(int row, int column) const {
    // A cell out of range counts as read-only, so a check for editability fails for it.
    return !validCell(row, column) || m_rows[std::size_t(row)].cells[std::size_t(column)].readOnly;
}

bool CDataGrid::setCellFontFlags(int row, int column, int flags) {
    if (!validCell(row, column))
        return false;
    m_rows[std::size_t(row)].cells[std::size_t(column)].fontFlags = flags;
    viewport()->update();
    return true;
}

int CDataGrid::cellFontFlags(int row, int column) const {
    return validCell(row, column) ? m_rows[std::size_t(row)].cells[std::size_t(column)].fontFlags : 0;
}

bool CDataGrid::setRowColors(int row, ColorRef background, ColorRef text) {
    if (!m_created || row < 0 || row >= rowCount())
        return false;
    Row& r = m_rows[std::size_t(row)];
    r.background = background;
    r.text = text;
    r.focusedBackground = FocusedSelectionBackground(background);
    viewport()->update();
    return true;
}

bool CDataGrid::rowColors(int row, ColorRef* background, ColorRef* text, ColorRef* focusedBackground) const {
    if (!m_created || row < 0 || row >= rowCount())
        return false;
    const Row& r = m_rows[std::size_t(row)];
    if (background)
        *background = r.background;
    if (text)
        *text = r.text;
    if (focusedBackground)
        *focusedBackground = r.focusedBackground;
    return true;
}

bool CDataGrid::rowSelected(int row) const {
    return row >= 0 && row < rowCount() && m_rows[std::size_t(row)].selected;
}

bool CDataGrid::setItemValue(int row, qint64 value) {
    if (!m_created || row < 0 || row >= rowCount())
        return false;
    m_rows[std::size_t(row)].itemValue = value;
    return true;
}

qint64 CDataGrid::itemValue(int row) const {
    return m_created && row >= 0 && row < rowCount() ? m_rows[std::size_t(row)].itemValue : -1;
}

// ---- notifications

int CDataGrid::notify(DataGridNotify& n) {
    // The grid stamps itself into the message; without an owner the answer is 0.
    n.grid = this;
    return m_owner ? m_owner->onGridNotify(n) : 0;
}

void CDataGrid::command(DGC code) {
    if (m_owner)
        m_owner->onGridCommand(this, code);
}

void CDataGrid::beep() {
    // The prompter's error sound is used when one is set, otherwise the system beep.
    if (m_prompter)
        m_prompter->sound(PromptSound::Error);
    else
        QApplication::beep();
}

// ---- the cursor

bool CDataGrid::setCurrentCell(int row, int column) {
    if (!validCell(row, column))
        return false;
    moveCurrent(row, column, false);
    return true;
}

// Expects a valid cell; the new row is indexed unchecked. Selection follows the cursor's row. On a
// row change, or with alwaysNotify, the owner first hears DGN_CURSOR_MOVED with selected 0 for the
// old row if it still exists, then with selected 1 for the new one; a move within the same row
// sends nothing otherwise.
void CDataGrid::moveCurrent(int row, int column, bool alwaysNotify) {
    const int oldRow = m_curRow;
    const int oldCol = m_curCol;
    if (oldRow >= 0 && oldRow < rowCount())
        m_rows[std::size_t(oldRow)].selected = false;
    m_rows[std::size_t(row)].selected = true;
    m_curRow = row;
    m_curCol = column;
    if (row != oldRow || alwaysNotify) {
        if (oldRow >= 0 && oldRow < rowCount()) {
            DataGridNotify was;
            was.code = DGN_CURSOR_MOVED;
            was.row = oldRow;
            was.column = oldCol;
            was.selected = 0;
            notify(was);
        }
        DataGridNotify now;
        now.code = DGN_CURSOR_MOVED;
        now.row = row;
        now.column = column;
        now.selected = 1;
        notify(now);
    }
    viewport()->update();
}

int CDataGrid::scrollX() const {
    return horizontalScrollBar()->value();
}
int CDataGrid::scrollY() const {
    return verticalScrollBar()->value();
}

// In viewport coordinates: column left and row top minus the scroll offsets. A cell is one pixel
// narrower than its column and two pixels shorter than its row, so the lines between cells stay
// outside it.
QRect CDataGrid::cellRect(int row, int column) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return QRect();
    const int x = ColumnLeft(widths(), column) - scrollX();
    const int y = RowTop(row, m_headerHeight, m_rowHeight) - scrollY();
    return QRect(x, y, std::max(0, m_columns[std::size_t(column)].width.width - 1), m_rowHeight - 2);
}

bool CDataGrid::cellWhollyVisible(int row, int column) const {
    const QRect r = cellRect(row, column);
    // Wholly visible means below the header and inside the viewport on all four sides.
    return !r.isEmpty() && r.top() >= m_headerHeight && r.bottom() < viewport()->height() && r.left() >= 0 &&
           r.right() < viewport()->width();
}

bool CDataGrid::isRowVisible(int row) const {
    if (!m_created || row < 0 || row >= rowCount())
        return false;
    const int top = RowTop(row, m_headerHeight, m_rowHeight) - scrollY();
    return top >= m_headerHeight && top + m_rowHeight - 2 <= viewport()->height() - 1;
}

// Scrolls the least distance needed. With header 20, row height 18, a row top of 200, scroll 0 and
// a 150-pixel viewport, the bottom 216 is past 149, so sy = 200 + 17 - 150 = 67 and the row ends
// on the last pixel. The left edge is checked last, so it wins when the column is wider than the
// viewport.
void CDataGrid::ensureCurrentCellVisible(bool repaint) {
    if (!validCell(m_curRow, m_curCol))
        return;
    const int clientH = viewport()->height();
    const int clientW = viewport()->width();
    const int top = RowTop(m_curRow, m_headerHeight, m_rowHeight);
    int sy = scrollY();
    if (top - sy < m_headerHeight)
        sy = top - m_headerHeight;
    else if (top + m_rowHeight - 2 - sy > clientH - 1)
        sy = top + m_rowHeight - 1 - clientH;
    verticalScrollBar()->setValue(sy);

    const int left = ColumnLeft(widths(), m_curCol);
    const int right = left + m_columns[std::size_t(m_curCol)].width.width - 1;
    int sx = scrollX();
    if (right - sx > clientW - 1)
        sx = right - clientW + 1;
    if (left - sx < 0)
        sx = left;
    horizontalScrollBar()->setValue(sx);
    if (repaint)
        viewport()->update();
}

void CDataGrid::focusGrid() {
    setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

// ---- layout

void CDataGrid::updateScrollBars() {
    // m_layoutBusy stops a nested run while one is in progress, as refreshLayout calls this from
    // resizeEvent.
    if (!m_created || m_layoutBusy)
        return;
    m_layoutBusy = true;
    if (m_mode == ModeStartPage) {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_layoutBusy = false;
        return;
    }
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // maximumViewportSize leaves out any bar whose policy is AlwaysOn, so those bars are added
    // back to get the full outer area before the choice is made anew.
    QSize outer = maximumViewportSize();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        outer.rwidth() += v->sizeHint().width();
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        outer.rheight() += h->sizeHint().height();

    const int contentH = ContentHeight(rowCount(), m_headerHeight, m_rowHeight);
    std::vector<ColumnWidth> w = widths();
    int contentW = TotalWidth(w);
    const ScrollNeeds needs = DecideScrollBars(outer.width(), outer.height(), v->sizeHint().width(),
                                               h->sizeHint().height(), contentH, [&](int clientWidth) {
                                                   // Fill columns are shared out for each client width
                                                   // tried, and the widths from the last try are the
                                                   // ones stored.
                                                   ShareFillColumns(w, clientWidth);
                                                   contentW = TotalWidth(w);
                                                   return contentW;
                                               });
    setWidths(w);
    setVerticalScrollBarPolicy(needs.vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(needs.horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    // The vertical step is one row less one pixel, and a page is ScrollPageRows such steps;
    // horizontal steps are 10 pixels and a page is the client width, at least 10.
    const int step = m_rowHeight - 1;
    v->setRange(0, std::max(0, contentH - needs.clientHeight));
    v->setSingleStep(step);
    v->setPageStep(ScrollPageRows(needs.clientHeight, m_rowHeight) * step);
    h->setRange(0, std::max(0, contentW - needs.clientWidth));
    h->setSingleStep(10);
    h->setPageStep(std::max(10, needs.clientWidth));
    m_layoutBusy = false;
}

void CDataGrid::refreshLayout() {
    updateScrollBars();
    placeEditor();
    if (m_mode == ModeStartPage)
        layoutStartPage();
    viewport()->update();
}

void CDataGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    refreshLayout();
}

// The deltas are ignored: the editor is placed again and the whole viewport repainted rather than
// scrolled in place.
void CDataGrid::scrollContentsBy(int, int) {
    placeEditor();
    viewport()->update();
}

void CDataGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        // Before create there are no fonts or layout to rebuild.
        if (m_created) {
            createFonts();
            refreshLayout();
        }
    }
}

bool CDataGrid::setMode(int mode, bool force) {
    // Only ModeTable and ModeStartPage are accepted, and only after create; asking for the present
    // mode succeeds without doing anything unless force is set.
    if (!m_created || (mode != ModeTable && mode != ModeStartPage))
        return false;
    if (mode == m_mode && !force)
        return true;
    if (mode == ModeStartPage) {
        // An open edit is handed over before the start page replaces the table.
        commitEdit();
        m_mode = ModeStartPage;
        enterStartPage();
    } else {
        // Let a click that chose the employee finish before the table shows.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
        m_mode = ModeTable;
        viewport()->unsetCursor();
        updateScrollBars();
    }
    viewport()->update();
    return true;
}
