/*
 * Handles in-place editing, the keyboard, the mouse and the cell and header context menus of the
 * grid. A single QLineEdit is shown over the cell being edited, and m_editing, m_editRow and
 * m_editCol record that pending edit; the editor's key and focus events pass through eventFilter,
 * which commits or cancels it. Key and mouse handlers move the cell cursor, start edits or open
 * menus, and tell the owner through notify and command. Owner notifications and menus can rebuild
 * the rows, so cell indexes are checked again with validCell after each of them. A new edit or a
 * mouse press first commits any pending edit.
 */
#include "grid/ui/CDataGrid.h"

#include "base/StringTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

// In-place editing, the keyboard, the mouse and the cell and header menus.

using namespace gridlayout;

// ---- editing

bool CDataGrid::hasFocusWithin() const {
    // The editor counts too, because during an edit the keyboard focus sits in the editor rather
    // than in the grid itself.
    return hasFocus() || (m_editor && m_editor->hasFocus());
}

QLineEdit* CDataGrid::editorIfEditing() const {
    return m_editing ? m_editor : nullptr;
}

bool CDataGrid::isEditorInView() const {
    // placeEditor parks the editor at negative coordinates when its cell is not wholly visible, so
    // this gives false then, even though the editor is still shown.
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
        // For an 80x17 cell the editor goes to (-180, -117) with its size kept, which puts it
        // wholly above and left of the viewport.
        m_editor->setGeometry(QRect(QPoint(-r.width() - 100, -r.height() - 100), r.size()));
    }
}

bool CDataGrid::beginEdit(int row, int column, EditTrigger trigger, const QString* ownerText) {
    // This is checked before and again after committing a pending edit, because commitEdit
    // notifies the owner, who may rebuild the rows.
    if (!validCell(row, column) || m_mode != ModeTable)
        return false;
    if (m_editing)
        commitEdit();
    if (!validCell(row, column) || !m_editingAllowed)
        return false;
    if (m_rows[std::size_t(row)].cells[std::size_t(column)].readOnly)
        return false;
    // Columns narrower than kMinEditableWidth cannot be edited; the cell menu's Edit item applies
    // the same test.
    if (m_columns[std::size_t(column)].width.width < kMinEditableWidth)
        return false;
    // Double-click and menu edits need the whole cell in view; key and character edits instead
    // scroll the current cell into view below.
    if ((trigger == EditTrigger::DoubleClick || trigger == EditTrigger::Menu) &&
        !cellWhollyVisible(row, column))
        return false;
    if (row != m_curRow || column != m_curCol) {
        moveCurrent(row, column, false);
        // The owner hears of the move and may have rebuilt the rows.
        if (!validCell(row, column))
            return false;
    }
    // Scrolls first, so the editor placed below lands on a visible cell rather than being parked
    // off-screen.
    ensureCurrentCellVisible(true);

    QString text;
    // On the character path the owner already supplied the editor's text with DGN_CHAR, so
    // DGN_BEGIN_EDIT is not sent; a Char trigger without ownerText still asks the owner.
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
    // A typed character leaves the caret at the end so typing continues after it; the other
    // triggers select everything so the first key replaces the text.
    if (trigger == EditTrigger::Char)
        m_editor->end(false);
    else
        m_editor->selectAll();
    // Set before placeEditor, which does nothing while m_editing is false.
    m_editing = true;
    m_editRow = row;
    m_editCol = column;
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    return true;
}

void CDataGrid::endEditCommon() {
    // Cleared first: setFocus below takes the focus from the editor, and the resulting FocusOut
    // reaches eventFilter, which commits only while m_editing is true, so the edit is not
    // committed twice.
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
    // Row, column and text are taken before endEditCommon hides the editor and clears the editing
    // state.
    const QString text = m_editor->text().left(kMaxCellText);
    endEditCommon();
    // If the rows changed while the edit was pending and the cell is gone, the typed text is
    // dropped and the owner hears nothing.
    if (!validCell(row, column))
        return;
    // Stored before notifying, so the owner already finds the new text in the grid during
    // DGN_CELL_CHANGED.
    m_rows[std::size_t(row)].cells[std::size_t(column)].text = text;

    DataGridNotify n;
    n.code = DGN_CELL_CHANGED;
    n.row = row;
    n.column = column;
    n.itemValue = m_rows[std::size_t(row)].itemValue;
    n.text = text;
    notify(n);
    // The owner may have rewritten n.text, for example to reformat it; that version replaces the
    // stored text, again cut to kMaxCellText, if the cell still exists.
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
            // Ctrl+Break may arrive as either Key_Pause or Key_Cancel; with Ctrl held, both cancel
            // like Escape.
            const bool ctrlBreak = (key->key() == Qt::Key_Pause || key->key() == Qt::Key_Cancel) &&
                                   (key->modifiers() & Qt::ControlModifier);
            // Returning true consumes the key, so the editor itself never sees Return or Escape.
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
                // Accepting the override makes Qt deliver these keys as a KeyPress to the editor
                // instead of firing shortcuts such as a dialog's default button; the KeyPress
                // branch above then handles them.
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto* focus = static_cast<QFocusEvent*>(event);
            // Losing the focus to a popup keeps the edit pending; any other focus loss commits it.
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
        // Ignoring the event lets the key propagate to the parent widget rather than act on the
        // grid.
        event->ignore();
        return;
    }
    // Without a valid current row there is nothing to navigate or edit, so the base class handles
    // the key.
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
        // With Ctrl or Alt these keys fall to the typed-text check, which also excludes Ctrl and
        // Alt, so they end in the base class.
        if (mods & (Qt::ControlModifier | Qt::AltModifier))
            break;
        // DGN_EDIT_REFUSED lets the owner react when an edit cannot start, for instance on a
        // read-only cell.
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
    // Shift+F10 opens the cell menu like the menu key; plain F10 goes on to the base class.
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
        // With m_requireReturn set, printable characters are swallowed here and never reach the
        // base class.
        if (m_requireReturn || m_curCol < 0)
            return;
        DataGridNotify n;
        n.code = DGN_CHAR;
        n.row = m_curRow;
        n.column = m_curCol;
        n.character = typed.at(0);
        // Returning 0 drops the character silently; an accepted character that beginEdit still
        // refuses becomes DGN_EDIT_REFUSED.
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
    // The cell is scrolled into view first, so the menu opens at the cell's top-left corner on
    // screen.
    openCellMenu(m_curRow, m_curCol, viewport()->mapToGlobal(r.topLeft()));
}

void CDataGrid::moveCursorBy(NavKey key) {
    const int page = PageRows(viewport()->height(), m_headerHeight, m_rowHeight);
    // A cursor without a column (-1) navigates as if it stood in column 0; the page size comes
    // from the viewport height.
    const Cell to = Navigate(Cell{m_curRow, std::max(0, m_curCol)}, key, rowCount(), columnCount(), page);
    if (to.row == m_curRow && to.column == m_curCol) {
        // Nothing to move at the edge, but the cell may be scrolled away.
        ensureCurrentCellVisible(true);
        return;
    }
    // A change of row goes through moveCurrent; a move within the same row only sets the column.
    // Both end in DGC_SELCHANGE and one repaint.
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
    // Focus changes how the cursor and selected rows are drawn (rows keep a focused-selection
    // background), so the viewport is repainted.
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
    // Any press in table mode commits a pending edit first, header presses included.
    commitEdit();
    const QPoint pos = event->position().toPoint();
    const std::vector<ColumnWidth> w = widths();
    if (pos.y() < m_headerHeight) {
        if (event->button() != Qt::LeftButton)
            return;
        // A separator hit wins over a header press; hit tests add the scroll offset to convert
        // viewport x into content x.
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
            // Only the header strip is repainted to show the pressed state.
            viewport()->update(0, 0, viewport()->width(), m_headerHeight);
        }
        return;
    }
    // A click below the last row or right of the last column gives an invalid cell and is ignored.
    const int row = RowAt(pos.y() + scrollY(), m_headerHeight, m_rowHeight, rowCount());
    const int column = ColumnAt(w, pos.x() + scrollX());
    if (!validCell(row, column))
        return;
    // Passes alwaysNotify as true, where the keyboard path passes false.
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
    // The end of a drag reports DGC_COLRESIZED once, not on each mouse move.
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
        // DGC_HEADERCLICK is sent only when the button is released over the same column inside the
        // header strip.
        if (pos.y() < m_headerHeight && ColumnAt(w, pos.x() + scrollX()) == pressed)
            command(DGC_HEADERCLICK);
        return;
    }
    // Context menus open on the right button's release, not its press.
    if (event->button() != Qt::RightButton)
        return;
    if (pos.y() < m_headerHeight) {
        // The column is -1 right of the last column and is handed on as it is to the owner's
        // DGN_COMMAND.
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
    // Runs the press handling again so the cursor moves to the clicked cell and a separator starts
    // a drag; a header or separator double-click then stops before editing.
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
        // The dragged column's left edge is converted to viewport coordinates; DragColumn adjusts
        // w and returns true when a width changed.
        if (DragColumn(w, m_dragColumn, left, pos.x(), viewport()->width())) {
            setWidths(w);
            updateScrollBars();
            // Keeps a pending editor over its cell as column edges move.
            placeEditor();
            viewport()->update();
        }
        return;
    }
    // The split cursor shows only with no button held, over a header separator, when resizing is
    // allowed.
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
    // 120 units make one notch. Three events of 40 scroll once, on the third; -200 gives -1 notch
    // and keeps -80. With 18-pixel rows, two notches toward the user (-240) raise the scroll value
    // by 34.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches != 0)
        verticalScrollBar()->setValue(scrollY() - notches * (m_rowHeight - 1));
    event->accept();
}

bool CDataGrid::viewportEvent(QEvent* event) {
    // Leaving the viewport clears the start page's hover by passing a point outside everything.
    if (event->type() == QEvent::Leave && m_mode == ModeStartPage)
        startPageMouseMove(QPoint(-1, -1));
    return QAbstractScrollArea::viewportEvent(event);
}

// ---- menus

namespace {

QAction* addCommand(QMenu& menu, const QString& text, const QKeySequence& keys, int code) {
    QString label = text;
    // The shortcut is only shown as text after a tab; the command code goes into the action's
    // data, which identifies the chosen item.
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
    // Enabled by the same rules beginEdit applies, except the visibility test, which beginEdit
    // makes when the item is chosen.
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
        // The owner enables each item by answering DGN_QUERY_COMMAND with a nonzero value.
        action->setEnabled(notify(query) != 0);
        if (item.separatorAfter)
            menu.addSeparator();
    }

    // A set menu runner replaces the blocking exec, so tests can pick an item.
    QAction* chosen = m_menuRunner ? m_menuRunner(menu, globalPos) : menu.exec(globalPos);
    // A disabled action returned by a runner is ignored like no choice.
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
    // The owner returns 0 when the command fails, which gives a beep.
    if (notify(run) == 0)
        beep();
}

void CDataGrid::openHeaderMenu(int column, const QPoint& globalPos) {
    if (!m_created)
        return;
    QMenu menu(this);
    // The menu has one item, so any chosen action means resetting the columns.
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
