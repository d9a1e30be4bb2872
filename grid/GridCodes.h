#pragma once

// Codes the grid control reports to its owner. They live apart from the
// widget so that the owner's command rules can be written and tested without
// one.

// Notifications sent with a payload; the owner answers through its return
// value or by filling the payload.
enum DGN {
    DGN_QUERY_COMMAND = 1, // before the cell menu opens, once per command: nonzero enables it
    DGN_COMMAND,           // a menu command was chosen: zero means it failed
    DGN_CELL_CHANGED,      // an edit was committed: the owner may replace the text
    DGN_BEGIN_EDIT,        // editing starts: the owner may replace the editor's text
    DGN_CURSOR_MOVED,      // the current row changed (old row with selected 0, new with 1)
    DGN_EDIT_REFUSED,      // Enter, Space, a typed character or a double click could not start an edit
    DGN_CHAR,              // a character was typed while not editing: nonzero starts an edit
    DGN_START_PAGE_CLICK,  // posted: a start page link was clicked
};

// Plain notifications without an answer.
enum DGC {
    DGC_SELCHANGE = 1,   // the current cell moved by keyboard or mouse
    DGC_ROWADDED = 3,    // a row was added
    DGC_COLRESIZED = 5,  // a column-resize drag ended
    DGC_HEADERCLICK = 6, // a pressed column header was released
};

// Command codes of the cell and header menus (and of the owner's shortcuts).
enum GridCommand {
    GridCmdEdit = 0, // handled by the grid itself
    GridCmdCut = 1,
    GridCmdCopy = 2,
    GridCmdPaste = 3,
    GridCmdDelete = 4,
    GridCmdCutLine = 5,
    GridCmdCopyLine = 6,
    GridCmdPasteLine = 7,
    GridCmdDuplicateLine = 9,
    GridCmdCopyMonth = 10,
    GridCmdResetColumns = 11,
};

// What a start page click hit.
enum StartPageClickKind {
    StartPageClickItem = 1, // a list item, with its item value
    StartPageClickLink = 2, // the trailing link
};

// Cell attribute kinds of the set-cell-attribute operation.
enum GridCellAttribute {
    GridAttrText = 0,
    GridAttrAlignment = 1,
    GridAttrMakeCurrent = 2,
    GridAttrReadOnly = 3,
    GridAttrRowColors = 4,
    GridAttrFontFlags = 5,
};

enum class CellAlign { Left, Center, Right };
constexpr int kCellFontBold = 0x1;
