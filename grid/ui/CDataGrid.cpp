#include "grid/ui/CDataGrid.h"

#include "base/Prompter.h"
#include "base/StringTable.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTimer>
#include <algorithm>

using namespace gridlayout;

namespace {

int g_instances = 0;

QColor toQColor(ColorRef c) {
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

ColorRef fromQColor(const QColor& c) {
    return MakeColorRef(c.red(), c.green(), c.blue());
}

// The space a font keeps above its capitals, which the row height adds to the
// text height so that rows do not look cramped. Many Linux fonts keep almost
// none, so at least a third of the em is taken, as the usual desktop fonts of
// other systems keep.
int internalLeading(const QFont& font) {
    const QFontMetrics fm(font);
    const int em = QFontInfo(font).pixelSize();
    return std::max({0, fm.height() - em, em / 3});
}

int lineHeight(const QFont& font) {
    return QFontMetrics(font).height() + internalLeading(font);
}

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

constexpr int kTextMargin = 5;

} // namespace

CDataGrid::CDataGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CDataGrid::~CDataGrid() {
    if (m_created)
        --g_instances;
}

int CDataGrid::instanceCount() {
    return g_instances;
}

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
    m_editor->installEventFilter(this);

    createFonts();
    updateScrollBars();
    return true;
}

void CDataGrid::createFonts() {
    const QFont source = parentWidget() ? parentWidget()->font() : QApplication::font();
    const int points = source.pointSize();
    if (points > 0) {
        m_headerFont = source;
        m_headerFont.setPointSize(points + 2);
        m_cellFont = source;
        m_cellFont.setPointSize(points + 1);
        m_boldFont = m_cellFont;
        m_boldFont.setWeight(source.weight() >= QFont::Bold ? QFont::Black : QFont::Bold);
    } else {
        m_headerFont = QFont(QStringLiteral("Arial"), 10);
        m_cellFont = QFont(QStringLiteral("Arial"), 9);
        m_boldFont = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    }
    m_headerHeight = lineHeight(m_headerFont);
    m_rowHeight = std::max(3, lineHeight(m_cellFont));
    if (m_editor)
        m_editor->setFont(m_cellFont);

    // The start page's fonts come from the message font.
    QFont message = QApplication::font("QMessageBox");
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
    const QColor light = palette().color(m_coloredGridLines ? QPalette::Light : QPalette::Button);
    return toQColor(DarkenColor(fromQColor(light), 20));
}

// ---- columns

std::vector<ColumnWidth> CDataGrid::widths() const {
    std::vector<ColumnWidth> w;
    w.reserve(m_columns.size());
    for (const Column& c : m_columns)
        w.push_back(c.width);
    return w;
}

void CDataGrid::setWidths(const std::vector<ColumnWidth>& w) {
    for (std::size_t i = 0; i < w.size() && i < m_columns.size(); ++i)
        m_columns[i].width = w[i];
}

bool CDataGrid::defineColumns(const std::vector<ColumnDef>& defs, bool recompute) {
    if (!m_created || defs.size() != m_columns.size())
        return false;
    const std::vector<ColumnWidth> w =
        DefineColumns(defs, maximumViewportSize().width(), recompute, widths());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        Column& c = m_columns[i];
        c.header = defs[i].header.left(kMaxHeaderText);
        c.width = w[i];
        c.definedFill = defs[i].width == 0;
        c.headerAlign = CellAlign::Center;
        c.pressed = false;
    }
    m_pressedHeader = -1;
    updateScrollBars();
    placeEditor();
    viewport()->update();
    return true;
}

std::vector<int> CDataGrid::columnWidths() const {
    std::vector<int> out;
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
    return m_created && row >= 0 && row < rowCount() && column >= 0 && column < columnCount();
}

int CDataGrid::addRow(const QString& firstText, qint64 itemValue, ColorRef background, ColorRef text) {
    if (!m_created || rowCount() >= kMaxRows)
        return -1;
    Row row;
    row.cells.resize(m_columns.size());
    if (!row.cells.empty())
        row.cells[0].text = firstText.left(kMaxCellText);
    row.itemValue = itemValue;
    row.background = background;
    row.text = text;
    row.focusedBackground = FocusedSelectionBackground(background);
    m_rows.push_back(std::move(row));
    updateScrollBars();
    viewport()->update();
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
    if (align)
        cell.align = *align;
    viewport()->update(cellRect(row, column).adjusted(-1, -1, 1, 1));
    return true;
}

QString CDataGrid::cellText(int row, int column) const {
    return validCell(row, column) ? m_rows[std::size_t(row)].cells[std::size_t(column)].text : QString();
}

bool CDataGrid::setCellAttribute(int row, int column, GridCellAttribute kind, qint64 value, qint64 value2) {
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
    n.grid = this;
    return m_owner ? m_owner->onGridNotify(n) : 0;
}

void CDataGrid::command(DGC code) {
    if (m_owner)
        m_owner->onGridCommand(this, code);
}

void CDataGrid::beep() {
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

QRect CDataGrid::cellRect(int row, int column) const {
    if (row < 0 || column < 0 || column >= columnCount())
        return QRect();
    const int x = ColumnLeft(widths(), column) - scrollX();
    const int y = RowTop(row, m_headerHeight, m_rowHeight) - scrollY();
    return QRect(x, y, std::max(0, m_columns[std::size_t(column)].width.width - 1), m_rowHeight - 2);
}

bool CDataGrid::cellWhollyVisible(int row, int column) const {
    const QRect r = cellRect(row, column);
    return !r.isEmpty() && r.top() >= m_headerHeight && r.bottom() < viewport()->height() && r.left() >= 0 &&
           r.right() < viewport()->width();
}

bool CDataGrid::isRowVisible(int row) const {
    if (!m_created || row < 0 || row >= rowCount())
        return false;
    const int top = RowTop(row, m_headerHeight, m_rowHeight) - scrollY();
    return top >= m_headerHeight && top + m_rowHeight - 2 <= viewport()->height() - 1;
}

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
                                                   ShareFillColumns(w, clientWidth);
                                                   contentW = TotalWidth(w);
                                                   return contentW;
                                               });
    setWidths(w);
    setVerticalScrollBarPolicy(needs.vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(needs.horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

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

void CDataGrid::scrollContentsBy(int, int) {
    placeEditor();
    viewport()->update();
}

void CDataGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        if (m_created) {
            createFonts();
            refreshLayout();
        }
    }
}

bool CDataGrid::setMode(int mode, bool force) {
    if (!m_created || (mode != ModeTable && mode != ModeStartPage))
        return false;
    if (mode == m_mode && !force)
        return true;
    if (mode == ModeStartPage) {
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

// ---- editing

bool CDataGrid::hasFocusWithin() const {
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

QLineEdit* CDataGrid::editorIfEditing() const {
    return m_editing ? m_editor : nullptr;
}

bool CDataGrid::isEditorInView() const {
    return m_editing && m_editor->isVisible() && viewport()->rect().contains(m_editor->geometry());
}

void CDataGrid::placeEditor() {
    if (!m_editing)
        return;
    if (cellWhollyVisible(m_editRow, m_editCol)) {
        m_editor->setGeometry(cellRect(m_editRow, m_editCol));
    } else {
        // Out of sight but still holding the focus and the typed text, so that
        // the edit stays pending and comes back when the cell is scrolled in.
        const QRect r = cellRect(m_editRow, m_editCol);
        m_editor->setGeometry(QRect(QPoint(-r.width() - 100, -r.height() - 100), r.size()));
    }
}

bool CDataGrid::beginEdit(int row, int column, EditTrigger trigger, const QString* ownerText) {
    if (!validCell(row, column) || m_mode != ModeTable)
        return false;
    if (m_editing)
        commitEdit();
    if (!validCell(row, column) || !m_editingAllowed)
        return false;
    if (m_rows[std::size_t(row)].cells[std::size_t(column)].readOnly)
        return false;
    if (m_columns[std::size_t(column)].width.width < kMinEditableWidth)
        return false;
    if ((trigger == EditTrigger::DoubleClick || trigger == EditTrigger::Menu) &&
        !cellWhollyVisible(row, column))
        return false;
    if (row != m_curRow || column != m_curCol) {
        moveCurrent(row, column, false);
        // The owner hears of the move and may have rebuilt the rows.
        if (!validCell(row, column))
            return false;
    }
    ensureCurrentCellVisible(true);

    QString text;
    if (trigger == EditTrigger::Char && ownerText) {
        text = *ownerText;
    } else {
        DataGridNotify n;
        n.code = DGN_BEGIN_EDIT;
        n.row = row;
        n.column = column;
        n.editor = m_editor;
        n.text = m_rows[std::size_t(row)].cells[std::size_t(column)].text;
        notify(n);
        text = n.text;
        if (!validCell(row, column))
            return false;
    }
    m_editor->setText(text.left(kMaxCellText));
    if (trigger == EditTrigger::Char)
        m_editor->end(false);
    else
        m_editor->selectAll();
    m_editing = true;
    m_editRow = row;
    m_editCol = column;
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void CDataGrid::endEditCommon() {
    m_editing = false;
    if (m_editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editor->hide();
}

void CDataGrid::commitEdit() {
    if (!m_editing)
        return;
    const int row = m_editRow;
    const int column = m_editCol;
    const QString text = m_editor->text().left(kMaxCellText);
    endEditCommon();
    if (!validCell(row, column))
        return;
    m_rows[std::size_t(row)].cells[std::size_t(column)].text = text;

    DataGridNotify n;
    n.code = DGN_CELL_CHANGED;
    n.row = row;
    n.column = column;
    n.itemValue = m_rows[std::size_t(row)].itemValue;
    n.text = text;
    notify(n);
    if (validCell(row, column))
        m_rows[std::size_t(row)].cells[std::size_t(column)].text = n.text.left(kMaxCellText);
    viewport()->update();
}

void CDataGrid::cancelEdit() {
    if (!m_editing)
        return;
    endEditCommon();
    viewport()->update();
}

bool CDataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool ctrlBreak = (key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) &&
                                   (key->modifiers() & Qt::ControlModifier);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                commitEdit();
                return true;
            }
            if (key->key() == Qt::Key_Escape || ctrlBreak) {
                cancelEdit();
                return true;
            }
        } else if (event->type() == QEvent::ShortcutOverride) {
            // Enter and Escape belong to the editor, not to the dialog's buttons.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto* focus = static_cast<QFocusEvent*>(event);
            if (m_editing && focus->reason() != Qt::PopupFocusReason)
                commitEdit();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- keyboard

void CDataGrid::keyPressEvent(QKeyEvent* event) {
    // Keys the editor leaves alone (Up, Down, Page Up, the menu key ...) come
    // here through the viewport; acting on them would move the cursor or run
    // commands away from the cell being typed.
    if (m_editing) {
        event->ignore();
        return;
    }
    if (m_mode != ModeTable || !m_created || m_curRow < 0 || m_curRow >= rowCount()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursorBy(NavKey::Left);
        return;
    case Qt::Key_Right:
        moveCursorBy(NavKey::Right);
        return;
    case Qt::Key_Up:
        moveCursorBy(NavKey::Up);
        return;
    case Qt::Key_Down:
        moveCursorBy(NavKey::Down);
        return;
    case Qt::Key_Home:
        moveCursorBy(NavKey::Home);
        return;
    case Qt::Key_End:
        moveCursorBy(NavKey::End);
        return;
    case Qt::Key_PageUp:
        moveCursorBy(NavKey::PageUp);
        return;
    case Qt::Key_PageDown:
        moveCursorBy(NavKey::PageDown);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        if (!beginEdit(m_curRow, m_curCol, EditTrigger::Key)) {
            DataGridNotify n;
            n.code = DGN_EDIT_REFUSED;
            n.row = m_curRow;
            n.column = m_curCol;
            notify(n);
        }
        return;
    case Qt::Key_Menu:
        openCellMenuAtCurrent();
        return;
    case Qt::Key_F10:
        if (mods & Qt::ShiftModifier) {
            openCellMenuAtCurrent();
            return;
        }
        break;
    default:
        break;
    }

    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_requireReturn || m_curCol < 0)
            return;
        DataGridNotify n;
        n.code = DGN_CHAR;
        n.row = m_curRow;
        n.column = m_curCol;
        n.character = typed.at(0);
        if (notify(n) != 0) {
            const QString text = n.text;
            if (!beginEdit(m_curRow, m_curCol, EditTrigger::Char, &text)) {
                DataGridNotify refused;
                refused.code = DGN_EDIT_REFUSED;
                refused.row = m_curRow;
                refused.column = m_curCol;
                notify(refused);
            }
        }
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void CDataGrid::openCellMenuAtCurrent() {
    if (!validCell(m_curRow, m_curCol))
        return;
    ensureCurrentCellVisible(true);
    const QRect r = cellRect(m_curRow, m_curCol);
    openCellMenu(m_curRow, m_curCol, viewport()->mapToGlobal(r.topLeft()));
}

void CDataGrid::moveCursorBy(NavKey key) {
    const int page = PageRows(viewport()->height(), m_headerHeight, m_rowHeight);
    const Cell to = Navigate(Cell{m_curRow, std::max(0, m_curCol)}, key, rowCount(), columnCount(), page);
    if (to.row == m_curRow && to.column == m_curCol) {
        // Nothing to move at the edge, but the cell may be scrolled away.
        ensureCurrentCellVisible(true);
        return;
    }
    if (to.row != m_curRow)
        moveCurrent(to.row, to.column, false);
    else
        m_curCol = to.column;
    ensureCurrentCellVisible(false);
    command(DGC_SELCHANGE);
    viewport()->update();
}

void CDataGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CDataGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- mouse

void CDataGrid::mousePressEvent(QMouseEvent* event) {
    if (m_mode == ModeStartPage || !m_created)
        return;
    commitEdit();
    const QPoint pos = event->position().toPoint();
    const std::vector<ColumnWidth> w = widths();
    if (pos.y() < m_headerHeight) {
        if (event->button() != Qt::LeftButton)
            return;
        const int separator = m_resizeAllowed ? SeparatorAt(w, pos.x() + scrollX()) : -1;
        if (separator >= 0) {
            m_dragging = true;
            m_dragColumn = separator;
            return;
        }
        const int column = ColumnAt(w, pos.x() + scrollX());
        if (column >= 0) {
            m_columns[std::size_t(column)].pressed = true;
            m_pressedHeader = column;
            viewport()->update(0, 0, viewport()->width(), m_headerHeight);
        }
        return;
    }
    const int row = RowAt(pos.y() + scrollY(), m_headerHeight, m_rowHeight, rowCount());
    const int column = ColumnAt(w, pos.x() + scrollX());
    if (!validCell(row, column))
        return;
    moveCurrent(row, column, true);
    command(DGC_SELCHANGE);
    setFocus(Qt::MouseFocusReason);
}

void CDataGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_mode == ModeStartPage) {
        if (event->button() == Qt::LeftButton)
            startPageRelease(pos);
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        m_dragColumn = -1;
        command(DGC_COLRESIZED);
        return;
    }
    const std::vector<ColumnWidth> w = widths();
    if (m_pressedHeader >= 0) {
        const int pressed = m_pressedHeader;
        m_columns[std::size_t(pressed)].pressed = false;
        m_pressedHeader = -1;
        viewport()->update(0, 0, viewport()->width(), m_headerHeight);
        if (pos.y() < m_headerHeight && ColumnAt(w, pos.x() + scrollX()) == pressed)
            command(DGC_HEADERCLICK);
        return;
    }
    if (event->button() != Qt::RightButton)
        return;
    if (pos.y() < m_headerHeight) {
        openHeaderMenu(ColumnAt(w, pos.x() + scrollX()), viewport()->mapToGlobal(pos));
        return;
    }
    const int row = RowAt(pos.y() + scrollY(), m_headerHeight, m_rowHeight, rowCount());
    const int column = ColumnAt(w, pos.x() + scrollX());
    if (validCell(row, column))
        openCellMenu(row, column, viewport()->mapToGlobal(pos));
}

void CDataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_mode == ModeStartPage || !m_created)
        return;
    mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton || pos.y() < m_headerHeight || m_dragging)
        return;
    const int row = RowAt(pos.y() + scrollY(), m_headerHeight, m_rowHeight, rowCount());
    const int column = ColumnAt(widths(), pos.x() + scrollX());
    if (!validCell(row, column))
        return;
    if (!beginEdit(row, column, EditTrigger::DoubleClick)) {
        DataGridNotify n;
        n.code = DGN_EDIT_REFUSED;
        n.row = row;
        n.column = column;
        notify(n);
    }
}

void CDataGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_mode == ModeStartPage) {
        startPageMouseMove(pos);
        return;
    }
    if (m_dragging) {
        std::vector<ColumnWidth> w = widths();
        const int left = ColumnLeft(w, m_dragColumn) - scrollX();
        if (DragColumn(w, m_dragColumn, left, pos.x(), viewport()->width())) {
            setWidths(w);
            updateScrollBars();
            placeEditor();
            viewport()->update();
        }
        return;
    }
    const bool onSeparator = m_resizeAllowed && event->buttons() == Qt::NoButton &&
                             pos.y() < m_headerHeight && SeparatorAt(widths(), pos.x() + scrollX()) >= 0;
    if (onSeparator)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

void CDataGrid::wheelEvent(QWheelEvent* event) {
    if (m_mode == ModeStartPage)
        return;
    // Touchpads and fine wheels send parts of a notch; keep the rest for the
    // next event so that they scroll too.
    m_wheelRest += event->angleDelta().y();
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        verticalScrollBar()->setValue(scrollY() - notches * (m_rowHeight - 1));
    event->accept();
}

bool CDataGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave && m_mode == ModeStartPage)
        startPageMouseMove(QPoint(-1, -1));
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- menus

namespace {

QAction* addCommand(QMenu& menu, const QString& text, const QKeySequence& keys, int code) {
    QString label = text;
    if (!keys.isEmpty())
        label += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
    QAction* action = menu.addAction(label);
    action->setData(code);
    return action;
}

} // namespace

void CDataGrid::openCellMenu(int row, int column, const QPoint& globalPos) {
    if (!validCell(row, column))
        return;
    QMenu menu(this);
    QAction* edit = addCommand(menu, S(Str::GridMenuEdit), QKeySequence(Qt::Key_Enter), GridCmdEdit);
    menu.setDefaultAction(edit);
    const CellData& cell = m_rows[std::size_t(row)].cells[std::size_t(column)];
    edit->setEnabled(m_editingAllowed && !cell.readOnly &&
                     m_columns[std::size_t(column)].width.width >= kMinEditableWidth);
    menu.addSeparator();
    const struct {
        Str text;
        QKeySequence keys;
        int code;
        bool separatorAfter;
    } items[] = {
        {Str::GridMenuCut, QKeySequence(Qt::CTRL | Qt::Key_X), GridCmdCut, false},
        {Str::GridMenuCopy, QKeySequence(Qt::CTRL | Qt::Key_C), GridCmdCopy, false},
        {Str::GridMenuPaste, QKeySequence(Qt::CTRL | Qt::Key_V), GridCmdPaste, false},
        {Str::GridMenuDelete, QKeySequence(Qt::Key_Delete), GridCmdDelete, true},
        {Str::GridMenuDuplicateLine, QKeySequence(Qt::CTRL | Qt::Key_D), GridCmdDuplicateLine, true},
        {Str::GridMenuCutLine, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), GridCmdCutLine, false},
        {Str::GridMenuCopyLine, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), GridCmdCopyLine, false},
        {Str::GridMenuPasteLine, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), GridCmdPasteLine, true},
        {Str::GridMenuCopyMonth, QKeySequence(), GridCmdCopyMonth, false},
    };
    for (const auto& item : items) {
        QAction* action = addCommand(menu, S(item.text), item.keys, item.code);
        DataGridNotify query;
        query.code = DGN_QUERY_COMMAND;
        query.command = item.code;
        query.row = row;
        query.column = column;
        action->setEnabled(notify(query) != 0);
        if (item.separatorAfter)
            menu.addSeparator();
    }

    QAction* chosen = m_menuRunner ? m_menuRunner(menu, globalPos) : menu.exec(globalPos);
    if (!chosen || !chosen->isEnabled())
        return;
    // The menu runs its own event loop: the rows may have been rebuilt meanwhile.
    if (!validCell(row, column)) {
        beep();
        return;
    }
    const int code = chosen->data().toInt();
    if (code == GridCmdEdit) {
        if (!beginEdit(row, column, EditTrigger::Menu))
            beep();
        return;
    }
    DataGridNotify run;
    run.code = DGN_COMMAND;
    run.command = code;
    run.row = row;
    run.column = column;
    if (notify(run) == 0)
        beep();
}

void CDataGrid::openHeaderMenu(int column, const QPoint& globalPos) {
    if (!m_created)
        return;
    QMenu menu(this);
    addCommand(menu, S(Str::GridMenuResetColumns), QKeySequence(), GridCmdResetColumns);
    QAction* chosen = m_menuRunner ? m_menuRunner(menu, globalPos) : menu.exec(globalPos);
    if (!chosen)
        return;
    DataGridNotify run;
    run.code = DGN_COMMAND;
    run.command = GridCmdResetColumns;
    run.row = -1;
    run.column = column;
    if (notify(run) == 0)
        beep();
}

// ---- painting

void CDataGrid::paintEvent(QPaintEvent* event) {
    // The backing store paints off screen and shows the result in one step,
    // so there is no flicker to guard against here.
    QPainter painter(viewport());
    paintContents(painter, event->rect());
}

void CDataGrid::paintContents(QPainter& p, const QRect& clip) {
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
    while (firstCol < columnCount() && ColumnLeft(w, firstCol + 1) - sx <= clip.left())
        ++firstCol;
    const int firstColLeft = ColumnLeft(w, firstCol);

    // Rows above the first visible one are skipped by arithmetic.
    const int firstRow =
        std::max(FirstVisibleRow(sy + std::max(0, clip.top() - m_headerHeight), m_rowHeight), 0);
    const QFontMetrics cellMetrics(m_cellFont);
    const QFontMetrics boldMetrics(m_boldFont);
    for (int r = firstRow; r < rowCount(); ++r) {
        const int top = RowTop(r, m_headerHeight, m_rowHeight) - sy;
        if (top - 1 > clip.bottom() || top - 1 >= client.height())
            break;
        const Row& row = m_rows[std::size_t(r)];
        const QColor background = toQColor(row.selected && focused ? row.focusedBackground : row.background);
        const QColor text = toQColor(row.text);
        int left = firstColLeft - sx;
        for (int c = firstCol; c < columnCount(); ++c) {
            const int width = w[std::size_t(c)].width;
            if (left - 1 > clip.right())
                break;
            const QRect outline(left - 1, top - 1, width, m_rowHeight - 1);
            const QRect inside(left, top, width - 1, m_rowHeight - 2);
            p.fillRect(inside, background);
            p.setPen(linePen);
            p.drawRect(outline);
            const CellData& cell = row.cells[std::size_t(c)];
            if (!cell.text.isEmpty()) {
                const bool bold = cell.fontFlags & kCellFontBold;
                p.setFont(bold ? m_boldFont : m_cellFont);
                p.setPen(text);
                const QRect textRect = inside.adjusted(kTextMargin, 0, -kTextMargin, 0);
                const QString shown = (bold ? boldMetrics : cellMetrics)
                                          .elidedText(cell.text, Qt::ElideRight, textRect.width());
                p.drawText(textRect, int(toQt(cell.align) | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
            }
            if (focused && r == m_curRow && c == m_curCol) {
                QPen dotted(text, 0, Qt::DotLine);
                p.setPen(dotted);
                p.drawRect(inside.adjusted(0, 0, -1, -1));
            }
            left += width;
        }
    }
    if (clip.top() < m_headerHeight)
        paintHeader(p);
}

void CDataGrid::paintHeader(QPainter& p) {
    const std::vector<ColumnWidth> w = widths();
    const int sx = scrollX();
    const int clientW = viewport()->width();
    const QFontMetrics metrics(m_headerFont);
    p.setFont(m_headerFont);
    int left = -sx;
    for (int c = 0; c < columnCount(); ++c) {
        const int width = w[std::size_t(c)].width;
        if (left + width > 0 && left < clientW) {
            const Column& column = m_columns[std::size_t(c)];
            const QRect r(left, 0, width, m_headerHeight);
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
            const QRect textRect = r.adjusted(kTextMargin, 0, -kTextMargin, 0)
                                       .translated(column.pressed ? 1 : 0, column.pressed ? 1 : 0);
            const QString header = column.header.isEmpty() ? QStringLiteral(" ") : column.header;
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(textRect, int(toQt(column.headerAlign) | Qt::AlignVCenter) | Qt::TextSingleLine,
                       metrics.elidedText(header, Qt::ElideRight, textRect.width()));
        }
        left += width;
    }
    if (left < clientW) {
        QStyleOptionHeader rest;
        rest.initFrom(this);
        rest.rect = QRect(left, 0, clientW - left, m_headerHeight);
        rest.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_HeaderEmptyArea, &rest, &p, this);
    }
}

// ---- start page

void CDataGrid::setStartPage(const QString& title, const QString& emptyTitle, const QString& linkText,
                             const std::vector<StartPageItem>& items) {
    m_startTitle = title;
    m_startEmptyTitle = emptyTitle;
    m_startLink = linkText;
    m_startItems.clear();
    for (const StartPageItem& item : items)
        m_startItems.push_back(StartEntry{item, false});
    m_startLinkHover = false;
    m_startHover = -1;
    layoutStartPage();
    if (m_mode == ModeStartPage)
        viewport()->update();
}

void CDataGrid::enterStartPage() {
    if (m_startPicture.isNull()) {
        const QImage picture(QStringLiteral(":/pictures/startpage.png"));
        if (!picture.isNull()) {
            QPixmap onWindow(picture.size());
            onWindow.fill(palette().color(QPalette::Base));
            QPainter p(&onWindow);
            p.drawImage(0, 0, picture);
            p.end();
            m_startPicture = onWindow;
        }
    }
    createFonts();
    updateScrollBars();
    layoutStartPage();
}

void CDataGrid::layoutStartPage() {
    const QFontMetrics regular(m_startFont);
    const QFontMetrics bold(m_startBold);
    StartPageMetrics m;
    m.client = viewport()->size();
    const QString& title = m_startItems.empty() ? m_startEmptyTitle : m_startTitle;
    m.title = QSize(bold.horizontalAdvance(title), bold.height());
    for (const StartEntry& e : m_startItems)
        m.items.push_back(QSize(regular.horizontalAdvance(e.item.text), regular.height()));
    m.lineHeight = regular.height();
    m.ellipsis = QSize(regular.horizontalAdvance(QStringLiteral("...")), regular.height());
    m.link = QSize(regular.horizontalAdvance(m_startLink), regular.height());
    m_startPlacement = LayoutStartPage(m);
    for (std::size_t i = 0; i < m_startItems.size(); ++i)
        if (m_startPlacement.items[i].isEmpty())
            m_startItems[i].hover = false;
    if (m_startHover >= 0 && m_startPlacement.items[std::size_t(m_startHover)].isEmpty())
        m_startHover = -1;
}

void CDataGrid::paintStartPage(QPainter& p, const QRect& clip) {
    p.fillRect(clip, palette().color(QPalette::Base));
    if (!m_startPicture.isNull())
        p.drawPixmap(0, 0, m_startPicture);

    const StartPagePlacement& place = m_startPlacement;
    const QString& title = m_startItems.empty() ? m_startEmptyTitle : m_startTitle;
    p.setFont(m_startBold);
    p.setPen(palette().color(QPalette::ToolTipText));
    p.drawText(place.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);

    auto drawLink = [&](const QRect& r, const QString& text, bool hover) {
        p.setFont(hover ? m_startUnderline : m_startFont);
        p.setPen(palette().color(hover ? QPalette::Link : QPalette::Text));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    for (std::size_t i = 0; i < m_startItems.size(); ++i)
        if (!place.items[i].isEmpty())
            drawLink(place.items[i], m_startItems[i].item.text, m_startItems[i].hover);
    if (place.overflow) {
        p.setFont(m_startFont);
        p.setPen(palette().color(QPalette::Text));
        p.drawText(place.ellipsis, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QStringLiteral("..."));
    }
    drawLink(place.link, m_startLink, m_startLinkHover);
}

void CDataGrid::startPageMouseMove(const QPoint& pos) {
    const int hit = StartPageHitTest(m_startPlacement, pos);
    for (std::size_t i = 0; i < m_startItems.size(); ++i) {
        const bool hover = hit == int(i);
        if (m_startItems[i].hover != hover) {
            m_startItems[i].hover = hover;
            viewport()->update(m_startPlacement.items[i]);
        }
    }
    const bool linkHover = hit == kStartPageHitLink;
    if (m_startLinkHover != linkHover) {
        m_startLinkHover = linkHover;
        viewport()->update(m_startPlacement.link);
    }
    m_startHover = hit;
    if (hit != -1)
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void CDataGrid::startPageRelease(const QPoint& pos) {
    const int hit = StartPageHitTest(m_startPlacement, pos);
    if (hit == -1)
        return;
    // A double click releases twice, and the owner's answer (a dialog, the
    // table's pending input) runs event loops: while one click is on its way
    // or being served, further releases are dropped, so that a double click
    // on the link opens one dialog.
    if (m_startClickPending)
        return;
    const int kind = hit == kStartPageHitLink ? StartPageClickLink : StartPageClickItem;
    const qint64 value = hit >= 0 ? m_startItems[std::size_t(hit)].item.value : 0;
    m_startClickPending = true;
    // Posted, so that the owner may rebuild the grid from inside its handler.
    QTimer::singleShot(0, this, [this, kind, value] {
        if (m_mode == ModeStartPage) {
            DataGridNotify n;
            n.code = DGN_START_PAGE_CLICK;
            n.kind = kind;
            n.itemValue = value;
            if (notify(n) == 0)
                beep();
        }
        m_startClickPending = false;
    });
}
