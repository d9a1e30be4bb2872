/*
 * Drives a CDataGrid set up as a month time sheet with 31 rows and nine columns inside a 1000 by
 * 400 window. Each test starts with only some cells editable and the cursor on row 0, column 1. A
 * RecordingOwner logs each notification the grid sends as a string, and its answer callback lets a
 * test accept, refuse or rewrite notifications such as BEGIN_EDIT, CHAR, CELL_CHANGED and
 * QUERY_COMMAND. Tests send keys, mouse and wheel events to the viewport and compare the log, the
 * editor state, scroll positions and geometry. Menus run through setMenuRunner, so a test picks an
 * action without a real popup, and a FakePrompter counts beeps.
 */
#include "GridTestSupport.h"
#include "app/MainWindowCore.h"
#include "base/StringTable.h"
#include "support/FakePrompter.h"

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace gridlayout;

namespace {

// The stored widths come back as {200, 88, 88, 88, 88, 54, 54, 210, 0}; a width of 0 marks a
// column that takes the remaining room.
std::vector<ColumnDef> timeSheetColumns() {
    return DefaultSheetColumns(200, 88, S(Str::ColItemized));
}

class GridTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1000, 400);
        grid = new CDataGrid(window.get());
        // All later calls need a created grid, so setup stops here if create fails.
        ASSERT_TRUE(grid->create(&owner, 9, QRect(0, 0, 1000, 400)));
        grid->setPrompter(&prompter);
        ASSERT_TRUE(grid->defineColumns(timeSheetColumns(), true));
        // Row d gets item value 100 + d, which is why edits on row 2 are reported with item=102.
        for (int d = 0; d < 31; ++d) {
            ASSERT_EQ(grid->addRow(QStringLiteral("Day %1").arg(d + 1), 100 + d, 0xFFFFFF, 0x141414), d);
            // New cells are read-only, so only these columns are opened for editing; the date
            // column 0 and columns 5 and 6 stay read-only.
            for (int c : {1, 2, 3, 4, 7, 8})
                grid->setCellReadOnly(d, c, false);
        }
        grid->setCellText(2, 1, QStringLiteral("9:00 AM"), CellAlign::Center);
        // The window must be shown and active for the grid to take the focus asserted below.
        showActive(window.get());
        ASSERT_TRUE(grid->setCurrentCell(0, 1));
        grid->focusGrid();
        ASSERT_TRUE(grid->hasFocus());
        // Setup's own cursor and selection notifications are dropped so each test's log starts
        // empty.
        owner.log.clear();
    }

    QPoint cellCenter(int row, int column) const { return grid->cellRect(row, column).center(); }
    void key(int k, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier) {
        sendKey(grid, k, text, mods);
    }
    QWidget* vp() const { return grid->viewport(); }

    RecordingOwner owner;
    FakePrompter prompter;
    std::unique_ptr<QWidget> window;
    CDataGrid* grid = nullptr;
};

} // namespace

TEST_F(GridTest, FillColumnTakesTheRestAndWidthsAreReportedForStorage) {
    const int client = grid->viewport()->width();
    int fixed = 0;
    for (int c = 0; c < 8; ++c)
        fixed += grid->columnWidth(c);
    EXPECT_EQ(grid->columnWidth(8), client - fixed);
    // The fill column is stored as 0, not as its current pixel width, so it keeps filling when
    // restored at another size.
    EXPECT_EQ(grid->columnWidths(), (std::vector<int>{200, 88, 88, 88, 88, 54, 54, 210, 0}));
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible()); // 31 rows do not fit in 400 pixels
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
}

// With column 0 at 400 and two fill columns, the leftover room is too small, so each fill column
// gets 70 and the horizontal scroll bar covers the overflow.
TEST_F(GridTest, TwoFillColumnsWithTooLittleRoomKeep70AndScrollSideways) {
    std::vector<ColumnDef> defs = timeSheetColumns();
    defs[0].width = 400;
    defs[7].width = 0;
    ASSERT_TRUE(grid->defineColumns(defs, true));
    EXPECT_EQ(grid->columnWidth(7), 70);
    EXPECT_EQ(grid->columnWidth(8), 70);
    EXPECT_TRUE(grid->horizontalScrollBar()->isVisible());
    // The scroll range ends where column 8 ends: its left edge plus 70, minus the viewport width.
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), grid->columnLeft(8) + 70 - grid->viewport()->width());
    EXPECT_EQ(grid->columnWidths()[7], 0);
}

TEST_F(GridTest, KeyboardNavigationStopsAtTheEdges) {
    key(Qt::Key_Up);
    key(Qt::Key_Left);
    key(Qt::Key_Left);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 0);
    // Left and Right stay in the row: no cursor notification, only the selection change.
    EXPECT_EQ(owner.log, (QStringList{"SELCHANGE"}));
    owner.log.clear();

    key(Qt::Key_Down);
    // Down reports the old cell with sel=0, then the new cell with sel=1, then SELCHANGE, and only
    // the new row stays selected.
    EXPECT_EQ(owner.log, (QStringList{"CURSOR_MOVED 0,0 sel=0", "CURSOR_MOVED 1,0 sel=1", "SELCHANGE"}));
    EXPECT_TRUE(grid->rowSelected(1));
    EXPECT_FALSE(grid->rowSelected(0));

    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_End);
    EXPECT_EQ(grid->currentRow(), 30);
    EXPECT_EQ(grid->currentColumn(), 2); // Home and End keep the column
    EXPECT_TRUE(grid->isRowVisible(30));
    // Down and PageDown on the last row have nowhere to go and leave the cursor on row 30.
    key(Qt::Key_Down);
    key(Qt::Key_PageDown);
    EXPECT_EQ(grid->currentRow(), 30);
    key(Qt::Key_Home);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 2);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);

    // PageDown moves by the number of whole rows that fit under the header; at least 3 are needed
    // so the jump is distinct from a single step.
    const int page = PageRows(grid->viewport()->height(), grid->headerHeight(), grid->rowHeight());
    ASSERT_GT(page, 2);
    key(Qt::Key_PageDown);
    EXPECT_EQ(grid->currentRow(), page);
    EXPECT_TRUE(grid->isRowVisible(page));
    key(Qt::Key_PageUp);
    EXPECT_EQ(grid->currentRow(), 0);
    for (int i = 0; i < 20; ++i)
        key(Qt::Key_Right);
    // Twenty presses of Right stop at the last column, 8.
    EXPECT_EQ(grid->currentColumn(), 8);
}

TEST_F(GridTest, EnterEditsCommitsAndTheOwnerMayReplaceBothTexts) {
    grid->setCurrentCell(2, 1);
    owner.log.clear();
    // Text set on BEGIN_EDIT is what the editor shows, and text set on CELL_CHANGED is what the
    // cell finally keeps; returning 1 accepts both.
    owner.answer = [](DataGridNotify& n) {
        if (n.code == DGN_BEGIN_EDIT)
            n.text = QStringLiteral("9:00");
        if (n.code == DGN_CELL_CHANGED)
            n.text = QStringLiteral("10:30 AM");
        return 1;
    };
    key(Qt::Key_Return);
    QLineEdit* editor = grid->editorIfEditing();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(grid->isEditorInView());
    EXPECT_EQ(editor->text(), QStringLiteral("9:00"));
    // The editor starts with all its text selected, so the typed "10" replaces "9:00".
    EXPECT_EQ(editor->selectedText(), QStringLiteral("9:00"));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(editor->maxLength(), kMaxCellText);
    const QRect cell = grid->cellRect(2, 1);
    // The editor sits exactly on the cell rectangle, which is one pixel narrower than the column
    // and two lower than the row.
    EXPECT_EQ(editor->geometry(), cell);
    EXPECT_EQ(cell.width(), grid->columnWidth(1) - 1);
    EXPECT_EQ(cell.height(), grid->rowHeight() - 2);

    key(Qt::Key_1, QStringLiteral("1"));
    key(Qt::Key_0, QStringLiteral("0"));
    key(Qt::Key_Enter);
    // BEGIN_EDIT carries the cell's stored text and CELL_CHANGED the typed text; only after the
    // owner's answer does the cell hold "10:30 AM".
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 2,1 '9:00 AM'", "CELL_CHANGED 2,1 item=102 '10'"}));
    EXPECT_EQ(grid->editorIfEditing(), nullptr);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(grid->cellText(2, 1), QStringLiteral("10:30 AM"));
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(GridTest, CommitWithTheSameTextStillNotifiesAndEscapeCancels) {
    grid->setCellText(0, 1, QStringLiteral("8:00 AM"));
    owner.answer = [](DataGridNotify&) { return 1; };
    // Space opens the editor too, and Return at once commits the unchanged text, which is still
    // reported.
    key(Qt::Key_Space);
    key(Qt::Key_Return);
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,1 '8:00 AM'", "CELL_CHANGED 0,1 item=100 '8:00 AM'"}));

    owner.log.clear();
    key(Qt::Key_Return);
    key(Qt::Key_X, QStringLiteral("x"));
    // Escape drops the typed x without a CELL_CHANGED and gives the focus back to the grid.
    key(Qt::Key_Escape);
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,1 '8:00 AM'"}));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("8:00 AM"));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(GridTest, LosingTheFocusCommits) {
    auto* other = new QLineEdit(window.get());
    other->setGeometry(0, 0, 10, 10);
    other->show();
    key(Qt::Key_Return);
    key(Qt::Key_7, QStringLiteral("7"));
    // Moving the focus to another widget commits the open edit with the typed "7".
    other->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,1 ''", "CELL_CHANGED 0,1 item=100 '7'"}));
    EXPECT_EQ(grid->cellText(0, 1), QStringLiteral("7"));
    EXPECT_TRUE(other->hasFocus()); // the commit does not take the focus back
}

TEST_F(GridTest, RefusedEditsAreReportedOnlyForEnterSpaceDoubleClickAndAcceptedCharacters) {
    // Date is read-only: Enter, Space and a double click are refused.
    key(Qt::Key_Left);
    owner.log.clear();
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    doubleClick(vp(), cellCenter(3, 0));
    // Each press of the double click moves the cursor, logged as a sel=0 and sel=1 pair, before
    // the refusal for row 3.
    EXPECT_EQ(owner.withoutQueries(),
              (QStringList{"EDIT_REFUSED 0,0", "EDIT_REFUSED 0,0", "CURSOR_MOVED 0,0 sel=0",
                           "CURSOR_MOVED 3,0 sel=1", "SELCHANGE", "CURSOR_MOVED 3,0 sel=0",
                           "CURSOR_MOVED 3,0 sel=1", "SELCHANGE", "EDIT_REFUSED 3,0"}));
    EXPECT_FALSE(grid->isEditing());

    // The owner refuses a letter on a time column: no edit and no refusal notice.
    grid->setCurrentCell(3, 1);
    owner.log.clear();
    owner.answer = [](DataGridNotify&) { return 0; };
    key(Qt::Key_A, QStringLiteral("a"));
    // A character refused by the owner (answer 0) is logged only as CHAR, without EDIT_REFUSED.
    EXPECT_EQ(owner.log, (QStringList{"CHAR 'a' at 3,1"}));
    EXPECT_FALSE(grid->isEditing());

    // The owner accepts, but the cell is read-only: refused.
    grid->setCellReadOnly(3, 1, true);
    owner.log.clear();
    owner.answer = [](DataGridNotify& n) {
        n.text = QStringLiteral("5");
        return 1;
    };
    key(Qt::Key_5, QStringLiteral("5"));
    // The owner's acceptance does not override the read-only flag, so EDIT_REFUSED follows the
    // CHAR.
    EXPECT_EQ(owner.log, (QStringList{"CHAR '5' at 3,1", "EDIT_REFUSED 3,1"}));
}

TEST_F(GridTest, AcceptedCharacterStartsAnEditWithTheOwnersTextAndTheCaretAtTheEnd) {
    owner.answer = [](DataGridNotify& n) {
        if (n.code == DGN_CHAR)
            n.text = QStringLiteral("9");
        return 1;
    };
    key(Qt::Key_9, QStringLiteral("9"));
    QLineEdit* editor = grid->editorIfEditing();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("9"));
    // An edit started by typing puts the caret after the owner's text with nothing selected, so
    // the next key appends and the commit carries "93".
    EXPECT_FALSE(editor->hasSelectedText());
    EXPECT_EQ(editor->cursorPosition(), 1);
    key(Qt::Key_3, QStringLiteral("3"));
    key(Qt::Key_Return);
    // Typing starts no DGN_BEGIN_EDIT: the owner gave the text already.
    EXPECT_EQ(owner.log, (QStringList{"CHAR '9' at 0,1", "CELL_CHANGED 0,1 item=100 '93'"}));

    // With "RequireReturnInGrid" set nothing is offered to the owner.
    owner.log.clear();
    grid->setRequireReturn(true);
    // With setRequireReturn(true), a typed digit sends no CHAR and opens no editor; only Return,
    // Space or a double click can start an edit.
    key(Qt::Key_4, QStringLiteral("4"));
    EXPECT_TRUE(owner.log.isEmpty());
    EXPECT_FALSE(grid->isEditing());
}

TEST_F(GridTest, NarrowColumnCannotBeEdited) {
    std::vector<ColumnDef> defs = timeSheetColumns();
    defs[1].width = 8;
    // A column 8 pixels wide is refused, while 9 pixels is wide enough to edit.
    ASSERT_TRUE(grid->defineColumns(defs, true));
    key(Qt::Key_Return);
    EXPECT_EQ(owner.log, (QStringList{"EDIT_REFUSED 0,1"}));
    defs[1].width = 9;
    ASSERT_TRUE(grid->defineColumns(defs, true));
    key(Qt::Key_Return);
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(GridTest, EditorFollowsTheCellAndHidesWhileScrolledAway) {
    key(Qt::Key_Return);
    key(Qt::Key_4, QStringLiteral("4"));
    ASSERT_TRUE(grid->isEditorInView());
    // Scrolling the edited row out of view keeps the edit open but hides the editor; scrolling
    // back puts it again exactly on the cell.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_TRUE(grid->isEditing());
    EXPECT_FALSE(grid->isEditorInView());
    grid->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(grid->isEditorInView());
    EXPECT_EQ(grid->editorIfEditing()->geometry(), grid->cellRect(0, 1));
    key(Qt::Key_Return);
    EXPECT_EQ(owner.log.last(), QStringLiteral("CELL_CHANGED 0,1 item=100 '4'"));
}

TEST_F(GridTest, KeysTheEditorLeavesAloneDoNotMoveTheGridUnderIt) {
    bool menuOpened = false;
    grid->setMenuRunner([&](QMenu&, const QPoint&) -> QAction* {
        menuOpened = true;
        return nullptr;
    });
    key(Qt::Key_Return);
    key(Qt::Key_8, QStringLiteral("8"));
    // While editing, these keys go to the editor: the cursor stays on row 0 and no menu runs.
    for (int k : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Menu})
        key(k);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_FALSE(menuOpened);
    ASSERT_TRUE(grid->isEditorInView());
    key(Qt::Key_Return);
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,1 ''", "CELL_CHANGED 0,1 item=100 '8'"}));
}

TEST_F(GridTest, ClearingTheRowsOrShowingTheStartPageCommitsThePendingEdit) {
    int rowsSeen = -1;
    owner.answer = [&](DataGridNotify& n) {
        if (n.code == DGN_CELL_CHANGED)
            rowsSeen = n.grid->rowCount();
        return 1;
    };
    key(Qt::Key_Return);
    key(Qt::Key_7, QStringLiteral("7"));
    grid->clearRows();
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,1 ''", "CELL_CHANGED 0,1 item=100 '7'"}));
    EXPECT_EQ(rowsSeen, 31); // told while the row still exists
    EXPECT_FALSE(grid->isEditing());
    EXPECT_FALSE(grid->editorIfEditing());

    owner.log.clear();
    grid->addRow(QStringLiteral("Day 1"), 100, 0xFFFFFF, 0);
    grid->setCellReadOnly(0, 8, false);
    grid->setCurrentCell(0, 8);
    owner.log.clear();
    key(Qt::Key_Return);
    key(Qt::Key_N, QStringLiteral("n"));
    // Switching to the start page commits the pending edit, like clearing the rows does.
    ASSERT_TRUE(grid->setMode(CDataGrid::ModeStartPage));
    EXPECT_EQ(owner.log, (QStringList{"BEGIN_EDIT 0,8 ''", "CELL_CHANGED 0,8 item=100 'n'"}));
}

TEST_F(GridTest, KeysAtTheEdgeStillBringTheCurrentCellIntoView) {
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_FALSE(grid->isRowVisible(0));
    // Up on row 0 moves nothing and sends no notification, yet still scrolls row 0 back into view.
    key(Qt::Key_Up);
    EXPECT_TRUE(grid->isRowVisible(0));
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(owner.log.isEmpty()); // nothing moved
}

TEST_F(GridTest, WheelTurnsShortOfANotchAddUp) {
    auto turn = [&](int delta) {
        QWheelEvent e(QPointF(100, 100), QPointF(vp()->mapToGlobal(QPoint(100, 100))), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
    };
    // A standard wheel notch is 120, so two turns of -40 leave the grid still and the third
    // completes one notch, scrolling rowHeight - 1 pixels; -360 then adds three notches, four in
    // all.
    turn(-40);
    turn(-40);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    turn(-40);
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->rowHeight() - 1);
    turn(-360);
    EXPECT_EQ(grid->verticalScrollBar()->value(), 4 * (grid->rowHeight() - 1));
}

TEST_F(GridTest, OwnerRebuildingTheRowsMeanwhileIsSafe) {
    // The rows are rebuilt while the cell menu is open: its command has no cell left.
    owner.answer = [](DataGridNotify&) { return 1; };
    // The runner clears the rows before returning Copy, so the command has no row to act on: no
    // COMMAND is sent and the grid beeps once.
    grid->setMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        grid->clearRows();
        for (QAction* a : menu.actions())
            if (a->data().toInt() == GridCmdCopy && !a->isSeparator())
                return a;
        return nullptr;
    });
    grid->openCellMenu(6, 7, QPoint());
    EXPECT_TRUE(owner.withoutQueries().filter(QStringLiteral("COMMAND")).isEmpty());
    EXPECT_EQ(prompter.count(FakePrompter::Kind::Sound), 1);

    // The rows are rebuilt when the cursor moves to the cell about to be edited.
    for (int d = 0; d < 31; ++d)
        grid->addRow(QString(), d, 0, 0);
    grid->setCellReadOnly(5, 1, false);
    grid->setCurrentCell(0, 1);
    owner.answer = [&](DataGridNotify& n) {
        // The rows vanish when the new cell is reported as selected, so beginEdit finds no row 5,
        // returns false and sends no BEGIN_EDIT.
        if (n.code == DGN_CURSOR_MOVED && n.selected == 1)
            grid->clearRows();
        return 1;
    };
    owner.log.clear();
    EXPECT_FALSE(grid->beginEdit(5, 1, CDataGrid::EditTrigger::Key));
    EXPECT_FALSE(grid->isEditing());
    EXPECT_TRUE(owner.log.filter(QStringLiteral("BEGIN_EDIT")).isEmpty()); // no edit of a row that is gone
}

TEST_F(GridTest, ClickMovesTheCursorAndDoubleClickEdits) {
    click(vp(), cellCenter(0, 3));
    // The click moves the cursor from the setup cell 0,1 to 0,3 in the usual deselect, select,
    // SELCHANGE order.
    EXPECT_EQ(owner.log, (QStringList{"CURSOR_MOVED 0,1 sel=0", "CURSOR_MOVED 0,3 sel=1", "SELCHANGE"}));
    owner.log.clear();
    doubleClick(vp(), cellCenter(4, 7));
    ASSERT_TRUE(grid->isEditing());
    EXPECT_EQ(owner.log.last(), QStringLiteral("BEGIN_EDIT 4,7 ''"));
    // A press anywhere commits first.
    owner.log.clear();
    click(vp(), cellCenter(5, 7));
    // The commit comes before any cursor notification of the new press and carries row 4's item
    // value 104 and the empty text.
    EXPECT_EQ(owner.log.first(), QStringLiteral("CELL_CHANGED 4,7 item=104 ''"));
    EXPECT_FALSE(grid->isEditing());
}

TEST_F(GridTest, HeaderPressAndReleaseReportsAClick) {
    const QPoint header(grid->columnLeft(2) + 20, grid->headerHeight() / 2);
    click(vp(), header);
    EXPECT_EQ(owner.log, (QStringList{"HEADERCLICK"}));
    // Released elsewhere: no click.
    owner.log.clear();
    // A header press released over a cell sends no HEADERCLICK.
    sendMouse(vp(), QEvent::MouseButtonPress, header);
    sendMouse(vp(), QEvent::MouseButtonRelease, cellCenter(3, 3));
    EXPECT_TRUE(owner.log.isEmpty());
}

TEST_F(GridTest, DraggingASeparatorResizesAndTheFillColumnFollows) {
    const int edge = grid->columnLeft(1) + grid->columnWidth(1);
    const int fillBefore = grid->columnWidth(8);
    // A point one pixel right of the separator is still on it and shows the split cursor, while 20
    // pixels to its left shows the arrow.
    const QPoint onEdge(edge + 1, grid->headerHeight() / 2);
    sendMouse(vp(), QEvent::MouseMove, onEdge);
    EXPECT_EQ(vp()->cursor().shape(), Qt::SplitHCursor);
    sendMouse(vp(), QEvent::MouseMove, QPoint(edge - 20, grid->headerHeight() / 2));
    EXPECT_EQ(vp()->cursor().shape(), Qt::ArrowCursor);

    sendMouse(vp(), QEvent::MouseButtonPress, onEdge);
    // Dragging 31 pixels right widens column 1 from 88 to 119, and the fill column shrinks by the
    // same 31.
    sendMouse(vp(), QEvent::MouseMove, QPoint(edge + 31, 200), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(grid->columnWidth(1), 88 + 31);
    EXPECT_EQ(grid->columnWidth(8), fillBefore - 31);
    sendMouse(vp(), QEvent::MouseMove, QPoint(grid->columnLeft(1) - 50, 200), Qt::NoButton, Qt::LeftButton);
    // Dragging past the column's left edge does not go below 2 pixels.
    EXPECT_EQ(grid->columnWidth(1), 2);
    sendMouse(vp(), QEvent::MouseButtonRelease, QPoint(grid->columnLeft(1) - 50, 200));
    // A single COLRESIZED is sent on release, not during the moves, and the stored width is the
    // clamped 2.
    EXPECT_EQ(owner.log, (QStringList{"COLRESIZED"}));
    EXPECT_EQ(grid->columnWidths()[1], 2);
}

TEST_F(GridTest, CellMenuAsksForEachCommandAndRunsTheChosenOne) {
    QStringList seen;
    int chosenCode = GridCmdCopy;
    grid->setMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        QAction* pick = nullptr;
        for (QAction* a : menu.actions()) {
            seen << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? "" : " (off)"));
            if (!a->isSeparator() && a->data().toInt() == chosenCode)
                pick = a;
        }
        // The first action, Edit, must be the menu's default.
        EXPECT_EQ(menu.defaultAction(), menu.actions().first());
        return pick;
    });
    // Only Paste is reported as unavailable, so only that entry shows " (off)".
    owner.answer = [](DataGridNotify& n) {
        if (n.code == DGN_QUERY_COMMAND)
            return n.command == GridCmdPaste ? 0 : 1;
        return 1;
    };
    sendMouse(vp(), QEvent::MouseButtonPress, cellCenter(6, 7), Qt::RightButton);
    sendMouse(vp(), QEvent::MouseButtonRelease, cellCenter(6, 7), Qt::RightButton);
    // The menu has 14 entries, separators included, and the owner is asked about nine commands.
    ASSERT_EQ(seen.size(), 14);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("&Edit\t")));
    EXPECT_EQ(seen[1], QStringLiteral("-"));
    EXPECT_TRUE(seen[2].startsWith(QStringLiteral("Cu&t\t")));
    EXPECT_EQ(seen[4], QStringLiteral("&Paste\tCtrl+V (off)"));
    EXPECT_EQ(seen[6], QStringLiteral("-"));
    EXPECT_EQ(seen[8], QStringLiteral("-"));
    EXPECT_TRUE(seen[10].startsWith(QStringLiteral("Cop&y Line\t")));
    EXPECT_EQ(seen[12], QStringLiteral("-"));
    EXPECT_EQ(seen[13], QStringLiteral("Copy Entire &Month"));
    EXPECT_EQ(owner.log.filter(QStringLiteral("QUERY_COMMAND")).size(), 9);
    // Copy runs as COMMAND 2 at the clicked cell; the owner accepts, so there is no beep.
    EXPECT_EQ(owner.withoutQueries().last(), QStringLiteral("COMMAND 2 at 6,7"));
    EXPECT_EQ(prompter.count(FakePrompter::Kind::Sound), 0);

    // A command the owner cannot carry out beeps.
    owner.answer = [](DataGridNotify& n) { return n.code == DGN_QUERY_COMMAND ? 1 : 0; };
    chosenCode = GridCmdDelete;
    // Shift+F10 opens the same menu at the current cell, which the right click moved to 6,7.
    key(Qt::Key_F10, QString(), Qt::ShiftModifier);
    EXPECT_EQ(owner.withoutQueries().last(), QStringLiteral("COMMAND 4 at 6,7"));
    EXPECT_EQ(prompter.count(FakePrompter::Kind::Sound), 1);

    // The menu's Edit starts editing the cell under the click.
    chosenCode = GridCmdEdit;
    owner.answer = [](DataGridNotify&) { return 1; };
    // The Menu key opens the menu too, and choosing Edit starts editing the current cell.
    key(Qt::Key_Menu);
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(GridTest, HeaderMenuResetsColumns) {
    grid->setMenuRunner([](QMenu& menu, const QPoint&) -> QAction* {
        EXPECT_EQ(menu.actions().size(), 1);
        return menu.actions().first();
    });
    owner.answer = [](DataGridNotify&) { return 1; };
    const QPoint header(grid->columnLeft(5) + 5, 5);
    sendMouse(vp(), QEvent::MouseButtonPress, header, Qt::RightButton);
    sendMouse(vp(), QEvent::MouseButtonRelease, header, Qt::RightButton);
    // The header menu has one action; it is reported as COMMAND 11 with row -1 for the header and
    // the column that was clicked.
    EXPECT_EQ(owner.log, (QStringList{"COMMAND 11 at -1,5"}));
}

TEST_F(GridTest, SelectedRowPaintsInTheFocusedBackground) {
    grid->setRowColors(0, MakeColorRef(200, 100, 50), MakeColorRef(0, 0, 0));
    ColorRef focused = 0;
    ASSERT_TRUE(grid->rowColors(0, nullptr, nullptr, &focused));
    // The focused background is the row background XORed with 0x101010, so (200, 100, 50) becomes
    // (216, 116, 34).
    EXPECT_EQ(focused, MakeColorRef(200, 100, 50) ^ 0x101010u);

    auto pixel = [&](int row) {
        QImage image(vp()->size(), QImage::Format_RGB32);
        QPainter p(&image);
        // Paints the viewport contents into an image and samples column 5 of the given row.
        grid->paintContents(p, image.rect());
        p.end();
        return image.pixelColor(grid->cellRect(row, 5).center() + QPoint(0, 1));
    };
    EXPECT_EQ(pixel(0), QColor(200 ^ 0x10, 100 ^ 0x10, 50 ^ 0x10));
    EXPECT_EQ(pixel(1), QColor(255, 255, 255));
    // Without the focus, the selected row paints its plain background.
    grid->clearFocus();
    EXPECT_EQ(pixel(0), QColor(200, 100, 50));
}

TEST_F(GridTest, TheLongestCommentSurvivesAnEditUnchanged) {
    // The comment is 11 + 4096 characters long, and the test expects it to pass through the editor
    // and CELL_CHANGED unchanged.
    const QString comment = QStringLiteral("Christmas: ") + QString(4096, QLatin1Char('c'));
    grid->setCellText(3, 8, comment);
    ASSERT_TRUE(grid->setCurrentCell(3, 8));
    QString committed;
    owner.answer = [&](DataGridNotify& n) {
        if (n.code == DGN_CELL_CHANGED)
            committed = n.text;
        return 1;
    };
    key(Qt::Key_Return);
    ASSERT_NE(grid->editorIfEditing(), nullptr);
    key(Qt::Key_Return);
    EXPECT_EQ(committed, comment);
    EXPECT_EQ(grid->cellText(3, 8), comment);
}

TEST_F(GridTest, OperationsOutOfRangeFailAndChangeNothing) {
    EXPECT_FALSE(grid->setCellText(31, 0, QStringLiteral("x")));
    EXPECT_FALSE(grid->setCellText(0, 9, QStringLiteral("x")));
    EXPECT_FALSE(grid->setCurrentCell(-1, 0));
    EXPECT_FALSE(grid->setItemValue(40, 1));
    EXPECT_EQ(grid->itemValue(40), -1);
    EXPECT_FALSE(grid->setRowColors(31, 0, 0));
    // A single-column definition is refused, and the existing columns and cursor are kept.
    EXPECT_FALSE(grid->defineColumns({{QStringLiteral("one"), 10}}, true));
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->cellText(0, 9), QString());

    // Text longer than kMaxCellText is truncated to exactly kMaxCellText characters.
    grid->setCellText(1, 8, QString(kMaxCellText + 100, QLatin1Char('z')));
    EXPECT_EQ(grid->cellText(1, 8).size(), kMaxCellText);
    EXPECT_TRUE(grid->setCellAttribute(1, 1, GridAttrAlignment, int(CellAlign::Left)));
    EXPECT_EQ(grid->cellAlignment(1, 1), CellAlign::Left);
    EXPECT_TRUE(grid->setCellAttribute(1, 0, GridAttrFontFlags, kCellFontBold));
    EXPECT_EQ(grid->cellFontFlags(1, 0), kCellFontBold);
    // GridAttrRowColors sets the background and foreground of the whole row, although it is
    // addressed through a cell.
    EXPECT_TRUE(grid->setCellAttribute(1, 0, GridAttrRowColors, 0x112233, 0x445566));
    ColorRef bg = 0, fg = 0;
    grid->rowColors(1, &bg, &fg);
    EXPECT_EQ(bg, 0x112233u);
    EXPECT_EQ(fg, 0x445566u);
    // A new row: right-aligned, read-only cells.
    EXPECT_EQ(grid->cellAlignment(30, 8), CellAlign::Right);
    EXPECT_TRUE(grid->cellReadOnly(30, 0));

    grid->clearRows();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->currentRow(), -1);
    key(Qt::Key_Down); // no current row: keys do nothing
    EXPECT_TRUE(owner.withoutQueries().isEmpty());
}

// Checks two caps: addRow returns -1 once kMaxRows rows exist, and at most kMaxInstances grids can
// be created at once. A grid whose create failed also refuses rows.
TEST(GridLimits, RowTableAndInstanceRegistryAreBounded) {
    RecordingOwner owner;
    CDataGrid grid;
    ASSERT_TRUE(grid.create(&owner, 2, QRect(0, 0, 300, 200)));
    for (int i = 0; i < kMaxRows; ++i)
        ASSERT_EQ(grid.addRow(QString(), i, 0, 0), i);
    EXPECT_EQ(grid.addRow(QStringLiteral("one too many"), 0, 0, 0), -1);
    EXPECT_EQ(grid.rowCount(), kMaxRows);

    // Grids still alive elsewhere count toward the cap, so the loop fills only the places that
    // remain.
    const int before = CDataGrid::instanceCount();
    std::vector<std::unique_ptr<CDataGrid>> grids;
    for (int i = before; i < kMaxInstances; ++i) {
        grids.push_back(std::make_unique<CDataGrid>());
        ASSERT_TRUE(grids.back()->create(&owner, 1));
    }
    CDataGrid extra;
    EXPECT_FALSE(extra.create(&owner, 1));
    EXPECT_EQ(extra.addRow(QString(), 0, 0, 0), -1);
    // Destroying the last grid frees a place, so the grid that failed to create can now be
    // created.
    grids.pop_back();
    EXPECT_TRUE(extra.create(&owner, 1)); // a destroyed grid frees its place
}
