/*
 * Tests the grid's start-page mode, in which the grid shows a title, a list of employees and an
 * add link instead of its rows. The fixture creates a CDataGrid reporting to a RecordingOwner,
 * gives it a FakePrompter, adds one table row, shows it and clears the owner's log. enter() then
 * supplies the texts and a list of the given length and switches the mode. The tests read
 * startPagePlacement() for the layout, move and click the mouse on the rectangles it gives, and
 * compare the notifications the owner logged.
 */
#include "GridTestSupport.h"
#include "base/StringTable.h"
#include "support/FakePrompter.h"

#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Item i is named "Employee i+1" and carries the value 500 + i, so items[1] reports value=501 when
// clicked.
std::vector<StartPageItem> employees(int count) {
    std::vector<StartPageItem> out;
    for (int i = 0; i < count; ++i)
        out.push_back({QStringLiteral("Employee %1").arg(i + 1), 500 + i});
    return out;
}

struct StartPage : ::testing::Test {
    void SetUp() override {
        grid.resize(1000, 300);
        ASSERT_TRUE(grid.create(&owner, 9));
        grid.setPrompter(&prompter);
        grid.addRow(QStringLiteral("a row"), 0, 0xFFFFFF, 0);
        showActive(&grid);
        // Setup itself may reach the owner, so the log is emptied to leave only what each test
        // causes.
        owner.log.clear();
    }
    void enter(int count) {
        grid.setStartPage(S(Str::GridStartTitle), S(Str::GridStartEmptyTitle), S(Str::GridStartAddLink),
                          employees(count));
        // The texts and items are set first so that the mode switch lays out the page with them.
        ASSERT_TRUE(grid.setMode(CDataGrid::ModeStartPage));
    }
    RecordingOwner owner;
    FakePrompter prompter;
    CDataGrid grid;
};

} // namespace

TEST_F(StartPage, LongListEndsWithDotsAndTheLinkStillShows) {
    enter(40);
    const StartPagePlacement& p = grid.startPagePlacement();
    EXPECT_FALSE(grid.verticalScrollBar()->isVisible());
    ASSERT_TRUE(p.overflow);
    EXPECT_GT(p.shownItems, 0);
    EXPECT_LT(p.shownItems, 40);
    // The rectangle at index shownItems is the first one not laid out, so it is empty, while the
    // ellipsis takes its place.
    EXPECT_TRUE(p.items[std::size_t(p.shownItems)].isEmpty());
    EXPECT_GT(p.link.top(), p.ellipsis.bottom());
    EXPECT_LE(p.link.bottom(), grid.viewport()->height());
    EXPECT_EQ(p.link.right(), p.title.right());

    // Taller window: more employees fit.
    const int before = p.shownItems;
    grid.resize(1000, 700);
    // The resize is delivered through the event loop, and the placement is recomputed only then.
    QApplication::processEvents();
    EXPECT_GT(grid.startPagePlacement().shownItems, before);
}

TEST_F(StartPage, EmptyListShowsTheEmptyTitleAndTheLink) {
    enter(0);
    const StartPagePlacement& p = grid.startPagePlacement();
    EXPECT_FALSE(p.overflow);
    // QRect::bottom() is top + height - 1, so the link starts 8 pixels below the last pixel of the
    // title.
    EXPECT_EQ(p.link.top(), p.title.bottom() + 1 + 8);
    // The empty title is drawn in the bold message-box font, so its rectangle must be exactly as
    // wide as that font measures the text.
    const int expected = QFontMetrics([] {
                             QFont f = QApplication::font("QMessageBox");
                             f.setBold(true);
                             return f;
                         }())
                             .horizontalAdvance(S(Str::GridStartEmptyTitle));
    EXPECT_EQ(p.title.width(), expected);
}

TEST_F(StartPage, HoverShowsAHandAndAClickIsPostedToTheOwner) {
    enter(3);
    const StartPagePlacement& p = grid.startPagePlacement();
    QWidget* vp = grid.viewport();
    sendMouse(vp, QEvent::MouseMove, p.items[1].center());
    EXPECT_EQ(grid.startPageHover(), 1);
    EXPECT_EQ(vp->cursor().shape(), Qt::PointingHandCursor);
    sendMouse(vp, QEvent::MouseMove, QPoint(5, 5));
    EXPECT_EQ(grid.startPageHover(), -1);
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);

    owner.answer = [](DataGridNotify&) { return 1; };
    click(vp, p.items[1].center());
    // The click reaches the owner only through a posted event, so the log stays empty until events
    // are processed.
    EXPECT_TRUE(owner.log.isEmpty()) << "the click is posted, not sent";
    QApplication::processEvents();
    EXPECT_EQ(owner.log, (QStringList{"START_PAGE_CLICK kind=1 value=501"}));

    owner.log.clear();
    owner.answer = [](DataGridNotify&) { return 0; }; // e.g. the employee was removed meanwhile
    click(vp, p.link.center());
    click(vp, QPoint(700, 5)); // the title is not a link
    QApplication::processEvents();
    EXPECT_EQ(owner.log, (QStringList{"START_PAGE_CLICK kind=2 value=0"}));
    // Only the link click, answered with 0, makes a sound; the click on the title produces neither
    // a notification nor a sound.
    EXPECT_EQ(prompter.count(FakePrompter::Kind::Sound), 1);
}

TEST_F(StartPage, DoubleClickOnALinkReachesTheOwnerOnce) {
    enter(3);
    const StartPagePlacement& p = grid.startPagePlacement();
    int dialogs = 0;
    // While the link is being served, the answer runs the event loop as a modal dialog would, so
    // the second click of the double click arrives mid-service and must not start a second
    // notification.
    owner.answer = [&](DataGridNotify& n) {
        if (n.kind == StartPageClickLink) {
            ++dialogs;
            QApplication::processEvents(); // a modal dialog runs its own loop
        }
        return 1;
    };
    doubleClick(grid.viewport(), p.link.center());
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(owner.log, (QStringList{"START_PAGE_CLICK kind=2 value=0"}));

    // Once served, the next click goes through again.
    click(grid.viewport(), p.items[0].center());
    QApplication::processEvents();
    EXPECT_EQ(owner.log.last(), QStringLiteral("START_PAGE_CLICK kind=1 value=500"));
}

TEST_F(StartPage, BackToTheTableShowsTheRowsAgain) {
    enter(2);
    EXPECT_EQ(grid.mode(), CDataGrid::ModeStartPage);
    ASSERT_TRUE(grid.setMode(CDataGrid::ModeTable));
    // The row added in SetUp is still there after the start page was shown.
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.mode(), CDataGrid::ModeTable);
    // A mode value the grid does not know is refused.
    EXPECT_FALSE(grid.setMode(7));
}
