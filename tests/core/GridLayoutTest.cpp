/*
 * Tests the grid's column and row geometry, keyboard paging, scroll-bar decisions, the start page
 * placement and which typed characters open a time-sheet cell for editing. Column tests build
 * definitions with defs, where a positive width is pixels, a negative one a percentage of the
 * client width and zero a fill column. They then run DefineColumns, ShareFillColumns or DragColumn
 * and compare only the widths through justWidths. Row tests rely on rows overlapping by one pixel,
 * so each row after the header advances by the row height minus one. Start page tests feed
 * StartPageMetrics to LayoutStartPage and check the rectangles, partly through StartPageHitTest.
 */
#include "grid/GridLayout.h"
#include "grid/StartPageLayout.h"
#include "grid/TimeSheetTyping.h"

#include <gtest/gtest.h>

using namespace gridlayout;

namespace {

// Drops the fill flags so that a case can compare widths alone.
std::vector<int> justWidths(const std::vector<ColumnWidth>& w) {
    std::vector<int> out;
    for (const ColumnWidth& c : w)
        out.push_back(c.width);
    return out;
}

// Every definition gets the same header text, because only the width matters to the cases: 100 is
// pixels, -25 is 25 percent and 0 is fill.
std::vector<ColumnDef> defs(std::initializer_list<int> widths) {
    std::vector<ColumnDef> out;
    for (int w : widths)
        out.push_back(ColumnDef{QStringLiteral("h"), w});
    return out;
}

} // namespace

// Worked: in the time sheet case the fixed widths sum to 200 + 4*88 + 2*54 + 210 = 870, leaving
// 1100 - 870 = 230 for the fill. With {1, -1, 0} at 100 the share is 100 - 1 - 1 = 98, and only
// afterwards are both fixed columns raised to 2. With {100, 0, 0} at 301 the two fills split 201
// as 100 and 101. With {300, 0, 0} at 350 the share of 25 is raised to 70.
TEST(GridLayout, DefineColumnsPixelsPercentAndFill) {
    struct Case {
        const char* what;
        std::vector<ColumnDef> defs;
        int client;
        std::vector<int> expected;
    } cases[] = {
        {"pixels and one fill", defs({100, 50, 0}), 400, {100, 50, 250}},
        // The share is worked out from the widths as asked; the minimum comes after.
        {"pixels at least 2", defs({1, -1, 0}), 100, {2, 2, 98}},
        {"percent of the client", defs({-25, -50, 0}), 400, {100, 200, 100}},
        {"two fills share, last takes the rest", defs({100, 0, 0}), 301, {100, 100, 101}},
        {"fills keep 70 with too little room", defs({300, 0, 0}), 350, {300, 70, 70}},
        {"fill share never below zero", defs({500, 0}), 300, {500, 70}},
        {"no fill", defs({10, 20}), 1000, {10, 20}},
        // The time sheet's default table at an 1100-pixel client.
        {"time sheet",
         defs({200, 88, 88, 88, 88, 54, 54, 210, 0}),
         1100,
         {200, 88, 88, 88, 88, 54, 54, 210, 230}},
    };
    for (const Case& c : cases) {
        // The third argument asks for a full recompute, so no current widths are passed.
        const std::vector<ColumnWidth> got = DefineColumns(c.defs, c.client, true);
        EXPECT_EQ(justWidths(got), c.expected) << c.what;
        // Each column's fill flag must follow its definition: only a zero width makes a fill
        // column.
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].fill, c.defs[i].width == 0) << c.what;
    }
}

// Without recompute the fixed columns keep 120 and 33 from current, and the fill takes 500 - 153 =
// 347. With recompute they become 100 and 10 percent of 500 = 50, leaving 350.
TEST(GridLayout, WithoutRecomputeFixedColumnsKeepTheirWidths) {
    const std::vector<ColumnWidth> current{{120, false}, {33, false}, {200, true}};
    const std::vector<ColumnWidth> got = DefineColumns(defs({100, -10, 0}), 500, false, current);
    EXPECT_EQ(justWidths(got), (std::vector<int>{120, 33, 347}));
    EXPECT_EQ(justWidths(DefineColumns(defs({100, -10, 0}), 500, true, current)),
              (std::vector<int>{100, 50, 350}));
}

TEST(GridLayout, DraggingAColumnResharesTheFillColumns) {
    std::vector<ColumnWidth> w{{100, false}, {100, false}, {0, true}, {0, true}};
    // 500 minus the fixed 200 leaves 300, split as 150 and 150.
    ShareFillColumns(w, 500);
    EXPECT_EQ(justWidths(w), (std::vector<int>{100, 100, 150, 150}));
    // Second column's left edge is at 100; the pointer at 160 makes it 60 wide.
    ASSERT_TRUE(DragColumn(w, 1, 100, 160, 500));
    // After the drag the fills split 500 - 100 - 60 = 340 as 170 each.
    EXPECT_EQ(justWidths(w), (std::vector<int>{100, 60, 170, 170}));
    ASSERT_TRUE(DragColumn(w, 1, 100, 50, 500)); // left of the edge: at least 2
    EXPECT_EQ(w[1].width, 2);
    EXPECT_FALSE(DragColumn(w, 1, 100, 2001, 500)); // pointer beyond 2000 is ignored
    ASSERT_TRUE(DragColumn(w, 0, 0, 400, 500));
    // Column 0 grows to 400, so the fills would get (500 - 402) / 2 = 49 and are raised to their
    // minimum of 70.
    EXPECT_EQ(justWidths(w), (std::vector<int>{400, 2, 70, 70}));
    // Index 7 is past the four columns, so the drag is refused.
    EXPECT_FALSE(DragColumn(w, 7, 0, 10, 500));
}

TEST(GridLayout, ColumnGeometryAndSeparators) {
    // Right edges sit at 50, 80, 83 and 143. The cases show that a separator is hit within 2
    // pixels of a column's right edge.
    const std::vector<ColumnWidth> w{{50, false}, {30, false}, {3, false}, {60, true}};
    EXPECT_EQ(ColumnLeft(w, 2), 80);
    EXPECT_EQ(TotalWidth(w), 143);
    EXPECT_EQ(SeparatorAt(w, 48), 0);
    EXPECT_EQ(SeparatorAt(w, 52), 0);
    EXPECT_EQ(SeparatorAt(w, 53), -1);
    // At 81, both the edge at 80 and the one at 83 are within 2 pixels.
    EXPECT_EQ(SeparatorAt(w, 81), 2); // the narrow column's edge wins over its neighbour's
    EXPECT_EQ(SeparatorAt(w, 20), -1);
    EXPECT_EQ(ColumnAt(w, 0), 0);
    // Column 1 spans 50 to 79, so 79 is its last pixel.
    EXPECT_EQ(ColumnAt(w, 79), 1);
    // 143 is the total width, one past the last column.
    EXPECT_EQ(ColumnAt(w, 143), -1);
    EXPECT_EQ(ColumnAt(w, -1), -1);
}

TEST(GridLayout, RowsOverlapByOnePixel) {
    // Row r starts at header + r * (height - 1), so row 3 starts at 24 + 3*19 = 81.
    EXPECT_EQ(RowTop(0, 24, 20), 24);
    EXPECT_EQ(RowTop(3, 24, 20), 24 + 57);
    // 31 rows of 19 visible pixels each, below the 24-pixel header.
    EXPECT_EQ(ContentHeight(31, 24, 20), 24 + 31 * 19);
    EXPECT_EQ(RowAt(23, 24, 20, 31), -1);
    EXPECT_EQ(RowAt(24 + 19, 24, 20, 31), 1);
    // 24 + 589 is just past row 30, the last row.
    EXPECT_EQ(RowAt(24 + 31 * 19, 24, 20, 31), -1);
    // A scroll offset of 138 divided by the 19-pixel step gives 7.
    EXPECT_EQ(FirstVisibleRow(19 * 7 + 5, 20), 7);
}

TEST(GridLayout, PagingArithmetic) {
    // (client height - header height) / (row height - 1)
    EXPECT_EQ(PageRows(300, 24, 20), 14);
    // (30 - 24) / 19 is 0, and the result is raised to at least one row.
    EXPECT_EQ(PageRows(30, 24, 20), 1);
    EXPECT_EQ(ScrollPageRows(300, 20), 13);

    struct Case {
        Cell from;
        NavKey key;
        Cell to;
    } cases[] = {
        {{0, 0}, NavKey::Left, {0, 0}},      {{0, 8}, NavKey::Right, {0, 8}},
        {{0, 3}, NavKey::Up, {0, 3}},        {{30, 3}, NavKey::Down, {30, 3}},
        {{5, 3}, NavKey::Home, {0, 3}},      {{5, 3}, NavKey::End, {30, 3}},
        {{5, 2}, NavKey::PageDown, {19, 2}}, {{25, 2}, NavKey::PageDown, {30, 2}},
        {{20, 2}, NavKey::PageUp, {6, 2}},   {{3, 2}, NavKey::PageUp, {0, 2}},
    };
    for (const Case& c : cases) {
        // The call uses 31 rows, 9 columns and a page of 14 rows. PageDown from 5 lands on 19,
        // while from 25 it is held at the last row, 30. PageUp from 3 is held at row 0. A move
        // past an edge leaves the cell where it is.
        const Cell got = Navigate(c.from, c.key, 31, 9, 14);
        EXPECT_EQ(got.row, c.to.row) << int(c.key) << " from " << c.from.row;
        EXPECT_EQ(got.column, c.to.column) << int(c.key) << " from " << c.from.row;
    }
}

TEST(GridLayout, ScrollBarsSettleWhenOneBarCallsForTheOther) {
    // Content 500 high in a 400x300 area: the vertical bar takes 20 pixels of
    // width, which makes 390-pixel columns overflow and brings the horizontal bar.
    int calls = 0;
    // The callback gets a client width and returns the total column width at that width. Counting
    // its calls shows that the decision is checked again after the vertical bar narrows the
    // client.
    ScrollNeeds n = DecideScrollBars(400, 300, 20, 20, 500, [&](int) {
        ++calls;
        return 390;
    });
    EXPECT_TRUE(n.vertical);
    EXPECT_TRUE(n.horizontal);
    // The client is 400 - 20 for the vertical bar and 300 - 20 for the horizontal one.
    EXPECT_EQ(n.clientWidth, 380);
    EXPECT_EQ(n.clientHeight, 280);

    // Fill columns that follow the client width never need a horizontal bar.
    n = DecideScrollBars(400, 300, 20, 20, 500, [](int clientWidth) { return clientWidth; });
    EXPECT_TRUE(n.vertical);
    EXPECT_FALSE(n.horizontal);

    // 290 fits in 300 and 100 fits in 400, so neither bar is needed.
    n = DecideScrollBars(400, 300, 20, 20, 290, [](int) { return 100; });
    EXPECT_FALSE(n.vertical);
    EXPECT_FALSE(n.horizontal);
    // Only the first callback increments calls.
    EXPECT_GE(calls, 2);
}

TEST(StartPageLayout, ListFitsAndLinkSitsUnderTheLastItem) {
    StartPageMetrics m;
    m.client = QSize(1000, 600);
    m.title = QSize(200, 16);
    m.items = {QSize(80, 15), QSize(120, 15)};
    m.lineHeight = 15;
    m.ellipsis = QSize(12, 15);
    m.link = QSize(110, 15);
    // Worked: item 0 sits at y 70 + 16 + 8 = 94 and item 1 at 94 + 15 + 2 = 111. The link sits at
    // 111 + 15 + 8 = 134, with its left edge at 810 - 110 = 700.
    const StartPagePlacement p = LayoutStartPage(m);
    EXPECT_EQ(p.title, QRect(610, 70, 200, 16));
    EXPECT_EQ(p.items[0], QRect(630, 94, 80, 15));   // 8 below the title, 20 in
    EXPECT_EQ(p.items[1], QRect(630, 111, 120, 15)); // 2 below the one before
    EXPECT_FALSE(p.overflow);
    EXPECT_EQ(p.link, QRect(810 - 110, 134, 110, 15)); // right edge on the title's
    EXPECT_EQ(StartPageHitTest(p, QPoint(640, 100)), 0);
    // Item 1 covers x 630 to 749 and y 111 to 125 inclusive, so this point is its bottom-right
    // pixel.
    EXPECT_EQ(StartPageHitTest(p, QPoint(749, 125)), 1);
    EXPECT_EQ(StartPageHitTest(p, QPoint(760, 140)), kStartPageHitLink);
    // x 620 lies left of the items' 630.
    EXPECT_EQ(StartPageHitTest(p, QPoint(620, 100)), -1);
}

TEST(StartPageLayout, OverflowEndsWithDotsAndKeepsTheLink) {
    StartPageMetrics m;
    m.client = QSize(1000, 200);
    m.title = QSize(200, 16);
    m.items.assign(10, QSize(80, 15));
    m.lineHeight = 15;
    m.ellipsis = QSize(12, 15);
    m.link = QSize(110, 15);
    // Worked: the item at 128 fits since 128 + 57 = 185 < 200, while 145 + 57 = 202 does not, so
    // the dots take the fourth item's place.
    const StartPagePlacement p = LayoutStartPage(m);
    // Items start at 94 and step by 17; an item at y needs y + 30 + 15 + 12 < 200.
    ASSERT_TRUE(p.overflow);
    EXPECT_EQ(p.shownItems, 3); // y = 94, 111, 128; the next at 145 does not fit
    EXPECT_EQ(p.ellipsis.topLeft(), QPoint(630, 145));
    // Items that are not shown get empty rectangles.
    EXPECT_TRUE(p.items[3].isEmpty());
    EXPECT_TRUE(p.items[9].isEmpty());
    EXPECT_EQ(p.link.top(), 145 + 15 + 8);
    // The link spans 168 to 182, inside the 200-pixel client.
    EXPECT_LE(p.link.bottom(), 200);
    EXPECT_EQ(StartPageHitTest(p, QPoint(640, 150)), -1); // the dots are not a link
}

TEST(StartPageLayout, EmptyListPutsTheLinkUnderTheTitle) {
    StartPageMetrics m;
    m.client = QSize(1000, 600);
    m.title = QSize(250, 16);
    m.lineHeight = 15;
    m.link = QSize(110, 15);
    const StartPagePlacement p = LayoutStartPage(m);
    EXPECT_FALSE(p.overflow);
    // With no items the link takes the first item's place at y 94, and its right edge is at the
    // title's 610 + 250 = 860.
    EXPECT_EQ(p.link, QRect(860 - 110, 94, 110, 15));
}

// A window narrower than the picture and the texts (the default window on a
// 1024x768 screen): the texts move left to show whole, the picture shrinks to
// the room left of them and keeps its shape; a wide window keeps both in place.
TEST(StartPageLayout, NarrowWindowShowsTheTextsWholeBesideASmallerPicture) {
    StartPageMetrics m;
    m.title = QSize(190, 16);
    m.items = {QSize(60, 15), QSize(230, 15)};
    m.lineHeight = 15;
    m.ellipsis = QSize(12, 15);
    m.link = QSize(130, 15);
    m.picture = QSize(600, 420);

    m.client = QSize(1000, 600);
    StartPagePlacement p = LayoutStartPage(m);
    EXPECT_EQ(p.title.left(), 610);
    // At a width of 1000 the picture keeps its 600 by 420 size at the origin.
    EXPECT_EQ(p.picture, QRect(0, 0, 600, 420));

    m.client = QSize(690, 470);
    p = LayoutStartPage(m);
    // The widest item is 230, plus its 20 indent, plus a 12-pixel margin from the right: 690 - 12
    // - 250 = 428.
    EXPECT_EQ(p.title.left(), 690 - 12 - (20 + 230));
    for (const QRect& r : p.items)
        EXPECT_LE(r.right(), 690 - 12);
    EXPECT_LE(p.link.right(), 690 - 12);
    EXPECT_EQ(p.picture.topLeft(), QPoint(0, 0));
    EXPECT_EQ(p.picture.width(), p.title.left() - 10);
    // Worked: the width is 428 - 10 = 418 and the height is 420 * 418 / 600 = 292 in integer
    // division.
    EXPECT_EQ(p.picture.height(), 420 * p.picture.width() / 600);
    EXPECT_EQ(StartPageHitTest(p, p.items[1].center()), 1);
}

TEST(TimeSheetTyping, WhichCharactersStartAnEdit) {
    struct Case {
        char16_t ch;
        int column;
        const char* cell;
        bool requireReturn;
        bool starts;
    } cases[] = {
        {u'7', 1, "", false, true},       {u'7', 4, "9:00 AM", false, true}, {u'a', 2, "", false, false},
        {u':', 3, "", false, false},      {u'x', 7, "", false, true},        {u'#', 8, "  ", false, true},
        {u'~', 8, "", false, true},       {u'x', 8, "note", false, false},   {u' ', 8, "", false, false},
        {u'\u00e9', 8, "", false, false}, {u'5', 0, "", false, false},       {u'5', 5, "", false, false},
        {u'7', 1, "", true, false},       {u'x', 7, "", true, false},
    };
    // Digits start an edit in columns 1 and 4, and a letter does in column 7, while a letter in
    // column 2 and a colon in column 3 do not. In column 8 a symbol starts one on an empty or
    // blank cell, but a letter does not on a cell holding text, and neither a space nor a
    // non-ASCII letter does. Columns 0 and 5 take nothing here, and with requireReturn set no case
    // starts an edit.
    for (const Case& c : cases)
        EXPECT_EQ(TimeSheetCharStartsEdit(QChar(c.ch), c.column, QString::fromUtf8(c.cell), c.requireReturn),
                  c.starts)
            << char(c.ch) << " column " << c.column;
}
