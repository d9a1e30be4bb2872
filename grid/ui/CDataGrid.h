#pragma once

#include "grid/ColorScheme.h"
#include "grid/GridCodes.h"
#include "grid/GridLayout.h"
#include "grid/StartPageLayout.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class CDataGrid;
class Prompter;
class QLineEdit;
class QMenu;
class QAction;

// The record that goes with a notification. Which fields are filled depends
// on the code; the owner answers through its return value or, where the code
// says so, by changing `text`.
struct DataGridNotify {
    DGN code = DGN_COMMAND;
    CDataGrid* grid = nullptr;
    int row = -1;
    int column = -1;
    int selected = 0;            // DGN_CURSOR_MOVED: 0 for the old cell, 1 for the new
    int command = 0;             // DGN_QUERY_COMMAND, DGN_COMMAND: GridCommand code
    qint64 itemValue = 0;        // DGN_CELL_CHANGED: the row's item value; DGN_START_PAGE_CLICK: the item's
    int kind = 0;                // DGN_START_PAGE_CLICK: StartPageClickKind
    QChar character;             // DGN_CHAR
    QLineEdit* editor = nullptr; // DGN_BEGIN_EDIT
    // DGN_CELL_CHANGED: the committed text, the owner may replace it.
    // DGN_BEGIN_EDIT: the cell's text, the owner may replace what goes into the editor.
    // DGN_CHAR: empty; the owner puts the editor's first text here when it accepts.
    QString text;
};

// The window that owns a grid: it gives the cells their meaning.
class CDataGridOwner {
  public:
    virtual ~CDataGridOwner() = default;
    // Every DGN_ notification. The return value is the answer where the code
    // has one (enable a command, command succeeded, accept a character).
    virtual int onGridNotify(DataGridNotify& n) = 0;
    // The plain DGC_ notifications.
    virtual void onGridCommand(CDataGrid* grid, DGC code) {
        (void)grid;
        (void)code;
    }
};

// An entry of the start page's list: the text shown and the owner's value
// (the time sheet uses the employee ID).
struct StartPageItem {
    QString text;
    qint64 value = 0;
};

// A general table widget: texts, flags and colours in rows and columns, a
// cell cursor, in-place editing, column resizing and a context menu. It
// knows nothing of time sheets; its owner decides what the cells mean. A
// second mode shows the start page instead of the table.
class CDataGrid : public QAbstractScrollArea {
    Q_OBJECT
  public:
    enum Mode { ModeTable = 0, ModeStartPage = 1 };
    enum class EditTrigger { Key, Char, DoubleClick, Menu };
    // Shows a menu at a global position and returns the chosen action (or none).
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;

    explicit CDataGrid(QWidget* parent = nullptr);
    ~CDataGrid() override;

    // Sets the grid up for `owner` with `columnCount` columns (at most 1000),
    // each " " and 50 pixels wide. Fails when 20 grids exist already.
    bool create(CDataGridOwner* owner, int columnCount, const QRect& geometry = QRect());
    bool isCreated() const { return m_created; }
    static int instanceCount();

    // Columns.
    bool defineColumns(const std::vector<gridlayout::ColumnDef>& defs, bool recompute);
    // The widths to store: only for a grid of exactly nine columns, 0 for a
    // column defined as a fill column.
    std::vector<int> columnWidths() const;
    int columnWidth(int column) const;
    int columnLeft(int column) const;
    bool columnIsFill(int column) const;
    QString headerText(int column) const;
    bool setHeaderText(int column, const QString& text);

    // Rows.
    int addRow(const QString& firstText, qint64 itemValue, ColorRef background, ColorRef text);
    void clearRows();
    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_columns.size()); }

    // Cells.
    bool setCellText(int row, int column, const QString& text, std::optional<CellAlign> align = std::nullopt);
    QString cellText(int row, int column) const;
    // Kinds of GridCellAttribute; value2 is the text colour for row colours.
    bool setCellAttribute(int row, int column, GridCellAttribute kind, qint64 value, qint64 value2 = 0);
    bool setCellAlignment(int row, int column, CellAlign align);
    CellAlign cellAlignment(int row, int column) const;
    bool setCellReadOnly(int row, int column, bool readOnly);
    bool cellReadOnly(int row, int column) const;
    bool setCellFontFlags(int row, int column, int flags);
    int cellFontFlags(int row, int column) const;
    bool setRowColors(int row, ColorRef background, ColorRef text);
    // Background, text and focused-selection background of a row.
    bool rowColors(int row, ColorRef* background, ColorRef* text,
                   ColorRef* focusedBackground = nullptr) const;
    bool rowSelected(int row) const;
    bool setItemValue(int row, qint64 value);
    qint64 itemValue(int row) const; // -1 for a row out of range

    // The cell cursor.
    int currentRow() const { return m_curRow; }
    int currentColumn() const { return m_curCol; }
    bool setCurrentCell(int row, int column);
    void ensureCurrentCellVisible(bool repaint);
    bool isRowVisible(int row) const;
    // The editor while an edit is pending, else null.
    QLineEdit* editorIfEditing() const;
    // True while the editor shows over its cell (false when scrolled away).
    bool isEditorInView() const;
    bool isEditing() const { return m_editing; }
    bool beginEdit(int row, int column, EditTrigger trigger, const QString* ownerText = nullptr);
    void commitEdit();
    void cancelEdit();
    void focusGrid();

    // Mode and layout.
    bool setMode(int mode, bool force = false);
    int mode() const { return m_mode; }
    void refreshLayout();

    // Options (all on at creation) and the owner's preference flag.
    void setEditingAllowed(bool on) { m_editingAllowed = on; }
    void setColumnResizeAllowed(bool on) { m_resizeAllowed = on; }
    // "RequireReturnInGrid": typed characters never start an edit.
    void setRequireReturn(bool on) { m_requireReturn = on; }
    bool requireReturn() const { return m_requireReturn; }

    // The start page.
    // Starts decoding the start page picture on a thread of its own, so that
    // it is ready when a start page first shows; a program calls it early,
    // and waitForStartPicture before its application object goes. Without
    // it the first start page decodes the picture itself.
    static void preloadStartPicture();
    static void waitForStartPicture();
    void setStartPage(const QString& title, const QString& emptyTitle, const QString& linkText,
                      const std::vector<StartPageItem>& items);
    const StartPagePlacement& startPagePlacement() const { return m_startPlacement; }
    int startPageHover() const { return m_startHover; }

    // Geometry in viewport coordinates. A cell's text keeps this distance from
    // the cell's left and right sides.
    static constexpr int kCellTextMargin = 5;
    int headerHeight() const { return m_headerHeight; }
    int rowHeight() const { return m_rowHeight; }
    QRect cellRect(int row, int column) const; // the inside of the cell, without its grid lines
    QFont headerFont() const { return m_headerFont; }
    QFont cellFont() const { return m_cellFont; }
    QColor gridLineColor() const;

    // Seams: where menus run (tests pick an item) and who beeps.
    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }
    void openCellMenu(int row, int column, const QPoint& globalPos);
    void openHeaderMenu(int column, const QPoint& globalPos);

    // Paints what the viewport shows into any device (the paint event and
    // off-screen rendering both come here).
    void paintContents(QPainter& painter, const QRect& clip);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    struct Column {
        QString header = QStringLiteral(" ");
        gridlayout::ColumnWidth width{50, false};
        CellAlign headerAlign = CellAlign::Left;
        bool definedFill = false;
        bool pressed = false;
    };
    struct CellData {
        QString text;
        CellAlign align = CellAlign::Right;
        bool readOnly = true;
        int fontFlags = 0;
    };
    struct Row {
        std::vector<CellData> cells;
        bool selected = false;
        qint64 itemValue = 0;
        ColorRef background = 0;
        ColorRef text = 0;
        ColorRef focusedBackground = 0;
    };
    struct StartEntry {
        StartPageItem item;
        bool hover = false;
    };

    bool validCell(int row, int column) const;
    int notify(DataGridNotify& n);
    void command(DGC code);
    void beep();
    void createFonts();
    void updateScrollBars();
    std::vector<gridlayout::ColumnWidth> widths() const;
    void setWidths(const std::vector<gridlayout::ColumnWidth>& w);
    void moveCursorBy(gridlayout::NavKey key);
    void openCellMenuAtCurrent();
    void moveCurrent(int row, int column, bool alwaysNotify);
    void placeEditor();
    bool hasFocusWithin() const;
    bool cellWhollyVisible(int row, int column) const;
    int scrollX() const;
    int scrollY() const;
    void endEditCommon();

    void paintTable(QPainter& p, const QRect& clip);
    void paintHeader(QPainter& p);
    void paintStartPage(QPainter& p, const QRect& clip);
    void layoutStartPage();
    void enterStartPage();
    void startPageMouseMove(const QPoint& pos);
    void startPageRelease(const QPoint& pos);

    bool m_created = false;
    CDataGridOwner* m_owner = nullptr;
    Prompter* m_prompter = nullptr;
    MenuRunner m_menuRunner;
    int m_mode = ModeTable;

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    int m_curRow = -1;
    int m_curCol = -1;

    QLineEdit* m_editor = nullptr;
    bool m_editing = false;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_layoutBusy = false;

    int m_dragColumn = -1;
    bool m_dragging = false;
    int m_pressedHeader = -1;
    int m_wheelRest = 0; // wheel turn short of a whole notch

    QFont m_headerFont;
    QFont m_cellFont;
    QFont m_boldFont;
    int m_headerHeight = 20;
    int m_rowHeight = 18;

    bool m_editingAllowed = true;
    bool m_headerButtons = true;
    bool m_resizeAllowed = true;
    bool m_coloredGridLines = true;
    bool m_requireReturn = false;

    // Start page.
    QString m_startTitle;
    QString m_startEmptyTitle;
    QString m_startLink;
    std::vector<StartEntry> m_startItems;
    bool m_startLinkHover = false;
    int m_startHover = -1;
    bool m_startClickPending = false; // a click is posted to the owner or being served
    QFont m_startFont;
    QFont m_startBold;
    QFont m_startUnderline;
    QPixmap m_startPicture;
    StartPagePlacement m_startPlacement;
};
