/*
 * GoogleTest cases for the main time-sheet window. They cover the first run, typing times into the
 * grid and the totals that follow, locked sheets and passwords, stepping by month and year,
 * keyboard handling, saved column layouts, building the start page, the states of the More menu
 * and the employee buttons, line commands, and the status-bar panes. Most tests build an Office,
 * call initialize on a CHourlogDlg, show it, and drive it with key events sent straight to chosen
 * widgets. Modal dialogs are answered from a timer by whenDialogOpens. The fake prompter's record
 * shows which messages and sounds occurred.
 */
#include "app/StartUp.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CHourlogDlg.h"
#include "base/StringTable.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "support/TestContext.h"
#include "support/TimeSheetDb.h"
#include "support/WaitUntil.h"
#include "tests/ui/GridTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {
// Sends press and release straight to w without looking up focus, so the event reaches exactly the
// widget given.
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// Only digits and ':' get real key codes; any other character is sent as Key_unknown carrying its
// text. For "9:30" the keys sent are 9, colon, 3 and 0.
void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int k =
            c.isDigit() ? Qt::Key_0 + c.digitValue() : (c == u':' ? Qt::Key_Colon : Qt::Key_unknown);
        key(w, k, Qt::NoModifier, QString(c));
    }
}

// Answers the next modal dialog that opens with `act`; gives up (and fails
// the test) when none opens within a few seconds.
void whenDialogOpens(std::function<void(QWidget*)> act, QDeadlineTimer deadline = QDeadlineTimer(5000)) {
    // Checks every millisecond from the event loop until a modal widget is active or the deadline
    // passes. The deadline is captured once and passed on, so all retries share it instead of
    // restarting the five seconds.
    QTimer::singleShot(1, [act, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal) {
            act(modal);
            return;
        }
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "no dialog opened";
            return;
        }
        whenDialogOpens(act, deadline);
    });
}

// A time sheet database with one job and two employees, one of them locked.
struct Office {
    TestContext t;
    StartUpState state{t.ctx.userLocale};
    // Ids filled in by the constructor; the EXPECT_GT checks flag an insert that reported none.
    int jobId = -1;
    int annId = -1;
    int bobId = -1;

    Office() {
        EXPECT_TRUE(PrepareStartUp(t.ctx, state));
        JobRecord job;
        job.name = QStringLiteral("Harbor Café");
        // A nine-hour weekday, so that 9:00 to 17:30 is all regular time.
        job.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(9, 0));
        job.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(18, 0));
        EXPECT_TRUE(state.db.Execute(InsertJobSql(job), &jobId, nullptr));
        annId = AddEmployee(state.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                    .employeeId;
        // This employee gets a password, which makes the sheet open read-only until logon, as the
        // locked-sheet tests rely on.
        bobId = AddEmployee(state.db, t.prompter,
                            {QStringLiteral("O'Neil"), QStringLiteral("Bob"), QStringLiteral("secret")})
                    .employeeId;
        EXPECT_GT(annId, 0);
        EXPECT_GT(bobId, 0);
        // 12 December 2026 is a Saturday; use a plain Wednesday instead.
        t.clock.set(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    }
};

// Starts an edit of a cell the way a user does: by typing its first character on the grid.
void startTyping(CHourlogDlg& w, int row, int column, const QString& first) {
    // Typing the first character on the grid must open the editor. If the cell refuses, the
    // assertion fails and returns from this helper.
    ASSERT_TRUE(w.grid()->setCurrentCell(row, column));
    typeText(w.grid(), first);
    ASSERT_NE(w.grid()->editorIfEditing(), nullptr);
}

// The first character opens the editor, the rest is typed into it, and Return commits. For
// "17:30", "1" goes to the grid and "7:30" goes to the editor.
void typeTime(CHourlogDlg& w, int row, int column, const QString& text) {
    startTyping(w, row, column, text.left(1));
    QLineEdit* editor = w.grid()->editorIfEditing();
    ASSERT_NE(editor, nullptr);
    typeText(editor, text.mid(1));
    key(editor, Qt::Key_Return);
    QApplication::processEvents(); // the posted reload of the row
}
} // namespace

namespace {
// The enabled state of a More menu item, looked up by its text in the menu or its sub-menus.
std::optional<bool> menuItemEnabled(QMenu* menu, Str text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == S(text))
            return a->isEnabled();
        // Sub-menus are searched depth first, and the first item with matching text decides the
        // result.
        if (a->menu())
            if (auto found = menuItemEnabled(a->menu(), text))
                return found;
    }
    return std::nullopt;
}
} // namespace

TEST(MainWindow, FreshDatabaseOpensTheFirstRunJobDialogAndCancelEndsTheProgram) {
    TestContext t;
    StartUpState state(t.ctx.userLocale);
    ASSERT_TRUE(PrepareStartUp(t.ctx, state));
    CHourlogDlg w(t.ctx, state);
    QString seenTitle;
    // initialize opens the first-run Add New Job dialog modally. The callback records the title
    // and cancels the dialog, which makes initialize return false.
    whenDialogOpens([&](QWidget* dlg) {
        seenTitle = dlg->windowTitle();
        // Leave it up until it has shown its first-run message.
        EXPECT_TRUE(WaitUntil([&] { return !t.prompter.messages().isEmpty(); }));
        static_cast<QDialog*>(dlg)->reject();
    });
    EXPECT_FALSE(w.initialize());
    EXPECT_TRUE(seenTitle.startsWith(QStringLiteral("Add New Job"))) << seenTitle.toStdString();
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(
        QStringLiteral("This is the first time that you run this program.")));
    // Even a cancelled first run records that the program has run once.
    EXPECT_EQ(t.ctx.openSettings()->value(QStringLiteral("RanOnce")).toInt(), 1);
}

TEST(MainWindow, TypedTimesShowTheRowHoursAndTheMonthTotals) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    EXPECT_TRUE(w.onStartPage());
    EXPECT_EQ(w.defaultButton()->text(), QStringLiteral("Close"));
    EXPECT_EQ(w.jobList()->currentText(), QStringLiteral("Harbor Café"));

    ASSERT_TRUE(w.selectEmployee(o.annId));
    EXPECT_FALSE(w.onStartPage());
    EXPECT_EQ(w.defaultButton()->text(), QStringLiteral("Log off"));
    // One row per day of the shown month, which has 31 days.
    EXPECT_EQ(w.grid()->rowCount(), 31);
    EXPECT_EQ(w.statusText(1), QStringLiteral("Ann Lee"));
    EXPECT_EQ(w.statusText(2), QStringLiteral("Harbor Café"));

    typeTime(w, 8, SheetColTimeIn, QStringLiteral("9:00"));
    typeTime(w, 8, SheetColTimeOut, QStringLiteral("10:00"));
    // 9:00 to 10:00 shows as "1", and a single hour uses the singular "hr".
    EXPECT_EQ(w.grid()->cellText(8, SheetColHours), QStringLiteral("1"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 1 hr"));

    // Retyping only the time out updates the same row: 9:00 to 17:30 gives 8.5 hours, and the
    // total switches to the plural "hrs". Only the prefix of the Over pane is checked.
    typeTime(w, 8, SheetColTimeOut, QStringLiteral("17:30"));
    EXPECT_EQ(w.grid()->cellText(8, SheetColHours), QStringLiteral("8.5"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 8.5 hrs"));
    EXPECT_TRUE(w.statusText(4).startsWith(QStringLiteral("Over: ")));

    // What the grid shows is what was stored.
    EXPECT_EQ(QueryCount(o.state.db, QStringLiteral("SELECT count(*) FROM `t3`")), 1);
}

TEST(MainWindow, LockedSheetRefusesTypingFlashesAndUnlocksWithoutReloading) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    ASSERT_TRUE(w.selectEmployee(o.bobId));
    EXPECT_TRUE(w.isReadOnly());
    EXPECT_EQ(w.readOnlyLabel()->text(), QStringLiteral("READ-ONLY"));
    EXPECT_FALSE(w.passwordBox()->isHidden());

    // On the locked sheet, typing opens no editor, and the window flashes instead.
    ASSERT_TRUE(w.grid()->setCurrentCell(3, SheetColTimeIn));
    typeText(w.grid(), QStringLiteral("1"));
    EXPECT_EQ(w.grid()->editorIfEditing(), nullptr);
    EXPECT_TRUE(w.isFlashing());

    // A wrong password keeps the sheet locked and the focus in the box.
    w.passwordBox()->setText(QStringLiteral("guess"));
    // logon reads the password box, and a wrong password leaves the sheet read-only.
    w.logon();
    EXPECT_TRUE(w.isReadOnly());

    // This text is set only in the grid and never saved, so a reload from the database would lose
    // it.
    w.grid()->setCellText(3, SheetColComments, QStringLiteral("marker not in the database"));
    w.passwordBox()->setText(QStringLiteral("secret"));
    w.logon();
    EXPECT_FALSE(w.isReadOnly());
    EXPECT_EQ(w.readOnlyLabel()->text(), QString());
    EXPECT_TRUE(w.passwordBox()->isHidden());
    EXPECT_FALSE(w.grid()->cellReadOnly(3, SheetColTimeIn));
    // Not reloaded: the marker is still there.
    EXPECT_EQ(w.grid()->cellText(3, SheetColComments), QStringLiteral("marker not in the database"));
    // Neither the wrong password nor the right one raised a message.
    EXPECT_TRUE(o.t.prompter.messages().isEmpty());
}

TEST(MainWindow, MonthAndYearStepsKeepTheDayWithinTheMonth) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    // Each step clamps the day to the target month. The 31st moves to the 29th of a 29-day
    // February, then to the 28th a year on. Going back a month keeps the 28th and does not return
    // to the 31st.
    w.setShownDate(QDate(2012, 1, 31));
    w.nextMonth();
    EXPECT_EQ(w.shownDate(), QDate(2012, 2, 29));
    w.nextYear();
    EXPECT_EQ(w.shownDate(), QDate(2013, 2, 28));
    w.previousMonth();
    EXPECT_EQ(w.shownDate(), QDate(2013, 1, 28));
    // Today comes from the context clock that Office set.
    w.showToday();
    EXPECT_EQ(w.shownDate(), QDate(2026, 12, 9));
}

TEST(MainWindow, EnterLogsOffOnASheetAndClosesOnTheStartPage) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    ASSERT_TRUE(w.selectEmployee(o.annId));
    // Return sent to the job list logs off while a sheet is open. A second Return, now on the
    // start page, closes the window with Accepted.
    key(w.jobList(), Qt::Key_Return);
    EXPECT_TRUE(w.onStartPage());
    EXPECT_TRUE(w.isVisible());
    key(w.jobList(), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

TEST(MainWindow, ColumnLayoutOfAJobAndEmployeeSurvivesARestart) {
    Office o;
    {
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        w.show();
        ASSERT_TRUE(w.selectEmployee(o.annId));
        // Column 7 is widened to 321 and column 1 is set to 77. accept saves this layout for the
        // job and employee shown.
        auto defs = DefaultSheetColumns(150, 77, QStringLiteral("Itemized"));
        defs[7].width = 321;
        w.grid()->defineColumns(defs, true);
        w.accept(); // closing saves the layout
    }
    // With automatic loading on, initialize reopens the last employee's sheet, so the saved widths
    // apply without a click.
    o.state.settings.autoLoadLastEmployee = true;
    CHourlogDlg again(o.t.ctx, o.state);
    ASSERT_TRUE(again.initialize());
    EXPECT_FALSE(again.onStartPage());
    EXPECT_EQ(again.selectedEmployeeId(), o.annId);
    EXPECT_EQ(again.grid()->columnWidth(7), 321);
    EXPECT_EQ(again.grid()->columnWidth(1), 77);
}

TEST(MainWindow, EscapeInTheGridNeverClosesTheWindow) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    ASSERT_TRUE(w.selectEmployee(o.annId));
    startTyping(w, 2, SheetColTimeIn, QStringLiteral("7"));
    // The first Escape cancels the edit and drops the typed 7. The second, on the grid with no
    // editor open, must not close the window.
    key(w.grid()->editorIfEditing(), Qt::Key_Escape);
    EXPECT_EQ(w.grid()->editorIfEditing(), nullptr);
    key(w.grid(), Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.grid()->cellText(2, SheetColTimeIn), QString());
}

TEST(MainWindow, TypingInProgressIsSavedWhenTheMonthChanges) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    ASSERT_TRUE(w.selectEmployee(o.annId));
    startTyping(w, 2, SheetColTimeIn, QStringLiteral("8"));
    // Changing the month while the editor is open commits the "8". Coming back shows it as stored,
    // as 8:00 AM.
    w.nextMonth();
    QApplication::processEvents();
    w.previousMonth();
    EXPECT_EQ(w.grid()->cellText(2, SheetColTimeIn), QStringLiteral("8:00 AM"));
}

TEST(MainWindow, TheLastEmployeeStaysSelectedBehindTheStartPage) {
    Office o;
    // The saved selection is shown in the employee list behind the start page, and accept writes
    // it back unchanged.
    o.state.settings.selEmployeeId = o.bobId;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    EXPECT_TRUE(w.onStartPage());
    EXPECT_EQ(w.employeeList()->currentData().toInt(), o.bobId);
    w.accept();
    EXPECT_EQ(o.state.settings.selEmployeeId, o.bobId);
}

// The start page is built as the window shows, with the employees of that
// moment, and not at all when the last employee's sheet opens at start.
TEST(MainWindow, TheStartPageIsBuiltWhenItShows) {
    Office o;
    {
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        EXPECT_TRUE(w.onStartPage());
        // initialize alone builds no start page. Showing the window builds it with the employees
        // present at that moment, which is two.
        EXPECT_NE(w.grid()->mode(), CDataGrid::ModeStartPage);
        EXPECT_TRUE(w.grid()->startPagePlacement().items.empty());
        w.show();
        EXPECT_EQ(w.grid()->mode(), CDataGrid::ModeStartPage);
        EXPECT_EQ(w.grid()->startPagePlacement().items.size(), 2u);
        // Once up, a start page the user comes back to is rebuilt at once.
        ASSERT_TRUE(w.selectEmployee(o.annId));
        EXPECT_EQ(w.grid()->mode(), CDataGrid::ModeTable);
        EXPECT_GT(
            AddEmployee(o.state.db, o.t.prompter, {QStringLiteral("Ruiz"), QStringLiteral("Cal"), QString()})
                .employeeId,
            0);
        // The employee added while a sheet was open appears on the start page that logoff builds.
        w.logoff();
        EXPECT_EQ(w.grid()->mode(), CDataGrid::ModeStartPage);
        EXPECT_EQ(w.grid()->startPagePlacement().items.size(), 3u);
        w.accept();
    }
    o.state.settings.autoLoadLastEmployee = true;
    o.state.settings.selEmployeeId = o.annId;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    EXPECT_FALSE(w.onStartPage());
    EXPECT_EQ(w.grid()->mode(), CDataGrid::ModeTable);
    // When the last employee's sheet opens at start, no start-page items are ever built.
    EXPECT_TRUE(w.grid()->startPagePlacement().items.empty());
    EXPECT_EQ(w.grid()->rowCount(), 31);
}

// The employee "-" and "..." buttons follow the More menu's Remove Employee
// and Edit Employee: off on the start page, where the commands only beep.
TEST(MainWindow, EmployeeButtonsFollowTheMoreMenu) {
    Office o;
    o.state.settings.selEmployeeId = o.annId;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    // Among the buttons with the same caption, the right-hand one of exactly two is taken as the
    // employees' button; otherwise null is returned.
    auto button = [&](const QString& text) {
        // The second of each ("+", "-", "...") belongs to the employees.
        QList<QPushButton*> found;
        for (QPushButton* b : w.findChildren<QPushButton*>())
            if (b->text() == text)
                found << b;
        std::sort(found.begin(), found.end(), [&](QPushButton* a, QPushButton* b) {
            return a->mapTo(&w, QPoint()).x() < b->mapTo(&w, QPoint()).x();
        });
        return found.size() == 2 ? found[1] : nullptr;
    };
    QPushButton* remove = button(QStringLiteral("-"));
    QPushButton* edit = button(QStringLiteral("..."));
    ASSERT_NE(remove, nullptr);
    ASSERT_NE(edit, nullptr);

    struct State {
        const char* what;
        bool removeOn, editOn;
    };
    // Each check builds a fresh More menu and compares both buttons and both menu items against
    // the same expected state.
    auto expect = [&](const State& s) {
        auto menu = w.buildMoreMenu();
        EXPECT_EQ(remove->isEnabled(), s.removeOn) << s.what;
        EXPECT_EQ(edit->isEnabled(), s.editOn) << s.what;
        EXPECT_EQ(menuItemEnabled(menu.get(), Str::MenuRemoveEmployee), s.removeOn) << s.what;
        EXPECT_EQ(menuItemEnabled(menu.get(), Str::MenuEditEmployee), s.editOn) << s.what;
    };
    EXPECT_TRUE(w.onStartPage());
    EXPECT_EQ(w.employeeList()->currentData().toInt(), o.annId);
    expect({"start page", false, false});
    // Run anyway (as a shortcut would), the commands beep and change nothing.
    w.removeEmployee();
    w.editEmployee();
    EXPECT_EQ(o.t.prompter.count(FakePrompter::Kind::Sound), 2);
    EXPECT_EQ(o.t.prompter.calls.size(), 2u);

    ASSERT_TRUE(w.selectEmployee(o.annId));
    expect({"open sheet", true, true});
    ASSERT_TRUE(w.selectEmployee(o.bobId));
    // On a locked sheet, removal is allowed but editing is not.
    expect({"locked sheet", true, false});
    w.logoff();
    expect({"after log off", false, false});
}

TEST(MainWindow, EnterPressesTheFocusedButton) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    // A date far from today, so that the Today button's effect can be seen.
    w.setShownDate(QDate(2020, 5, 5));
    QPushButton* today = nullptr;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Today"))
            today = b;
    ASSERT_NE(today, nullptr);
    today->setFocus();
    // Return on a focused button presses that button instead of the default one, so the window
    // stays open and jumps to today.
    key(today, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.shownDate(), QDate(2026, 12, 9));
}

TEST(MainWindow, MoreMenuFollowsTheViewAndTheLock) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    struct Item {
        Str text;
        bool onStartPage;
        bool onLockedSheet;
    };
    // Each entry says whether the item is enabled on the start page and on a locked sheet. Edit
    // Employee is the only item off in both; the other sheet-only items are off on the start page.
    const Item items[] = {
        {Str::MenuPreferences, true, true},   {Str::MenuResetColumns, false, true},
        {Str::MenuAbout, true, true},         {Str::MenuAddJob, true, true},
        {Str::MenuExport, true, true},        {Str::MenuEditEmployee, false, false},
        {Str::MenuAddEmployee, true, true},   {Str::MenuRemoveEmployee, false, true},
        {Str::MenuForceRemoval, false, true}, {Str::MenuEnterPassword, false, true},
        {Str::MenuLogoff, false, true},       {Str::MenuPrint, false, true},
        {Str::PrintMenuSavePdf, false, true}, {Str::MenuManual, true, true},
        {Str::MenuFeedback, true, true},      {Str::MenuUpdates, true, true},
        {Str::MenuBugReport, true, true},     {Str::MenuJobPrintEmpty, true, true},
        {Str::MenuEmpPrintEmpty, true, true},
    };
    // One menu is built on the start page and one on the locked sheet, and both are compared
    // afterwards.
    auto start = w.buildMoreMenu();
    ASSERT_TRUE(w.selectEmployee(o.bobId));
    auto locked = w.buildMoreMenu();
    for (const Item& i : items) {
        EXPECT_EQ(menuItemEnabled(start.get(), i.text), i.onStartPage) << StringTable::name(i.text);
        EXPECT_EQ(menuItemEnabled(locked.get(), i.text), i.onLockedSheet) << StringTable::name(i.text);
    }
}

namespace {
// How a line command reaches the window: its item in the cell menu, or its
// shortcut typed on the grid.
enum class Way { Menu, Shortcut };

void runLineCommand(CHourlogDlg& w, Way way, int code, int row) {
    ASSERT_TRUE(w.grid()->setCurrentCell(row, SheetColTimeIn));
    if (way == Way::Menu) {
        // Replaces the popup with a runner that returns the action whose data equals the command
        // code, so the cell menu runs its command without blocking.
        w.grid()->setMenuRunner([code](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && a->data().toInt() == code)
                    return a;
            return nullptr;
        });
        w.grid()->openCellMenu(row, SheetColTimeIn, QPoint());
        return;
    }
    const struct {
        int code;
        Qt::Key key;
    } keys[] = {
        {SheetCmdCutLine, Qt::Key_X}, {SheetCmdPasteLine, Qt::Key_V}, {SheetCmdDuplicateLine, Qt::Key_D}};
    for (const auto& k : keys)
        if (k.code == code) {
            // Duplicate uses Ctrl, while cut and paste use Ctrl+Shift.
            const Qt::KeyboardModifiers mods =
                code == SheetCmdDuplicateLine ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier;
            w.grid()->setFocus();
            QTest::keyClick(w.grid(), k.key, mods);
            return;
        }
    // FAIL inside a void helper marks the test failed and returns from the helper.
    FAIL() << "no shortcut for command " << code;
}

// The time in, time out and hours of one row, compared as one list.
QStringList rowTimes(CHourlogDlg& w, int row) {
    return {w.grid()->cellText(row, SheetColTimeIn), w.grid()->cellText(row, SheetColTimeOut),
            w.grid()->cellText(row, SheetColHours)};
}
} // namespace

// Every line command shows its result at once in the grid's cells and the
// month total, whether it came from the cell menu or from its shortcut; no
// event has to run in between.
TEST(MainWindow, LineCommandsShowTheirResultAtOnce) {
    // Both ways run the whole scenario on a fresh Office, and SCOPED_TRACE labels any failure with
    // the way used.
    for (Way way : {Way::Menu, Way::Shortcut}) {
        SCOPED_TRACE(way == Way::Menu ? "cell menu" : "shortcut");
        Office o;
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        showActive(&w);
        ASSERT_TRUE(w.selectEmployee(o.annId));
        typeTime(w, 8, SheetColTimeIn, QStringLiteral("9:00"));
        typeTime(w, 8, SheetColTimeOut, QStringLiteral("17:30"));
        const QStringList worked = {QStringLiteral("9:00 AM"), QStringLiteral("5:30 PM"),
                                    QStringLiteral("8.5")};
        const QStringList blank = {QString(), QString(), QString()};
        ASSERT_EQ(rowTimes(w, 8), worked);
        ASSERT_EQ(w.statusText(3), QStringLiteral("Total: 8.5 hrs"));

        runLineCommand(w, way, SheetCmdDuplicateLine, 8); // onto the next day
        EXPECT_EQ(rowTimes(w, 9), worked);
        // Duplicate copies the 8.5 hours onto row 9, and the total doubles to 17.
        EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 17 hrs"));

        runLineCommand(w, way, SheetCmdCutLine, 8);
        // Cut blanks row 8 and takes its hours out of the total.
        EXPECT_EQ(rowTimes(w, 8), blank);
        EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 8.5 hrs"));

        runLineCommand(w, way, SheetCmdPasteLine, 14); // a Tuesday, as the cut day
        EXPECT_EQ(rowTimes(w, 14), worked);
        EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 17 hrs"));

        // Clear Line has neither item nor key; the window runs it as any command.
        DataGridNotify clear;
        clear.code = DGN_COMMAND;
        clear.command = SheetCmdClearLine;
        clear.row = 9;
        clear.column = SheetColTimeIn;
        // The window answers 1 for a command it has handled.
        EXPECT_EQ(w.onGridNotify(clear), 1);
        EXPECT_EQ(rowTimes(w, 9), blank);
        EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 8.5 hrs"));

        // Enter on the cut row's cell now has nothing stale to write back.
        ASSERT_TRUE(w.grid()->setCurrentCell(8, SheetColTimeIn));
        key(w.grid(), Qt::Key_Return);
        ASSERT_NE(w.grid()->editorIfEditing(), nullptr);
        key(w.grid()->editorIfEditing(), Qt::Key_Return);
        EXPECT_TRUE(WaitUntil([&] { return w.statusText(3) == QStringLiteral("Total: 8.5 hrs"); }));
        EXPECT_EQ(QueryCount(o.state.db, QStringLiteral("SELECT count(*) FROM `t3`")), 1);
        EXPECT_EQ(o.t.prompter.count(FakePrompter::Kind::Sound), 0);
    }
}

// Whatever brings back the start page (log off, removing the shown employee)
// leaves no name, job or total of the sheet that went in the status bar.
TEST(MainWindow, TheStartPageClearsTheStatusBar) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    // Panes 0 to 5 hold the sheet's texts; panes 6 and 7 hold the lock indicators, which the next
    // test checks.
    auto sheetPanes = [&] {
        QStringList panes;
        for (int i = 0; i < 6; ++i)
            panes << w.statusText(i);
        return panes;
    };
    const QStringList empty(6, QString());

    ASSERT_TRUE(w.selectEmployee(o.annId));
    typeTime(w, 3, SheetColTimeIn, QStringLiteral("9:00"));
    typeTime(w, 3, SheetColTimeOut, QStringLiteral("10:00"));
    ASSERT_EQ(w.statusText(1), QStringLiteral("Ann Lee"));
    w.logoff();
    EXPECT_EQ(sheetPanes(), empty);

    ASSERT_TRUE(w.selectEmployee(o.annId));
    ASSERT_EQ(w.statusText(3), QStringLiteral("Total: 1 hr"));
    // Confirms the removal prompt, and drained checks that the answer was used.
    o.t.prompter.confirmations = {true};
    w.removeEmployee();
    EXPECT_TRUE(o.t.prompter.drained());
    EXPECT_TRUE(w.onStartPage());
    EXPECT_EQ(w.employeeList()->findData(o.annId), -1);
    EXPECT_EQ(sheetPanes(), empty);
}

// CAPS and NUM follow the lock keys pressed in the window. The offscreen
// platform cannot be asked for the lock state, so the window counts presses.
TEST(MainWindow, CapsAndNumShowWhileTheirLocksAreOn) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    showActive(&w);
    ASSERT_TRUE(w.selectEmployee(o.annId));
    QWindow* window = w.windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(w.statusText(6), QString());
    EXPECT_EQ(w.statusText(7), QString());

    // Key clicks go to the window handle, the way real key input arrives, so the window's count of
    // lock presses sees them.
    QTest::keyClick(window, Qt::Key_CapsLock);
    EXPECT_EQ(w.statusText(6), QStringLiteral("CAPS"));
    EXPECT_EQ(w.statusText(7), QString());
    QTest::keyClick(window, Qt::Key_NumLock);
    EXPECT_EQ(w.statusText(7), QStringLiteral("NUM"));
    // They stay on the start page, where every other pane is empty.
    w.logoff();
    EXPECT_EQ(w.statusText(6), QStringLiteral("CAPS"));
    EXPECT_EQ(w.statusText(7), QStringLiteral("NUM"));
    // A second press of the same lock key clears its indicator, while the other indicator stays as
    // it was.
    QTest::keyClick(window, Qt::Key_CapsLock);
    EXPECT_EQ(w.statusText(6), QString());
    EXPECT_EQ(w.statusText(7), QStringLiteral("NUM"));
    QTest::keyClick(window, Qt::Key_NumLock);
    EXPECT_EQ(w.statusText(7), QString());
}
