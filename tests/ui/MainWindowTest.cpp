#include "app/StartUp.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CHourlogDlg.h"
#include "base/StringTable.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {
void key(QWidget* w, int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        const int k =
            c.isDigit() ? Qt::Key_0 + c.digitValue() : (c == u':' ? Qt::Key_Colon : Qt::Key_unknown);
        key(w, k, Qt::NoModifier, QString(c));
    }
}

// Answers the next modal dialog that opens with `act`.
void whenDialogOpens(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenDialogOpens(act);
            return;
        }
        act(modal);
    });
}

// A time sheet database with one job and two employees, one of them locked.
struct Office {
    TestContext t;
    StartUpState state{t.ctx.userLocale};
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
    ASSERT_TRUE(w.grid()->setCurrentCell(row, column));
    typeText(w.grid(), first);
    ASSERT_NE(w.grid()->editorIfEditing(), nullptr);
}

void typeTime(CHourlogDlg& w, int row, int column, const QString& text) {
    startTyping(w, row, column, text.left(1));
    QLineEdit* editor = w.grid()->editorIfEditing();
    ASSERT_NE(editor, nullptr);
    typeText(editor, text.mid(1));
    key(editor, Qt::Key_Return);
    QApplication::processEvents(); // the posted reload of the row
}
} // namespace

TEST(MainWindow, FreshDatabaseOpensTheFirstRunJobDialogAndCancelEndsTheProgram) {
    TestContext t;
    StartUpState state(t.ctx.userLocale);
    ASSERT_TRUE(PrepareStartUp(t.ctx, state));
    CHourlogDlg w(t.ctx, state);
    QString seenTitle;
    whenDialogOpens([&](QWidget* dlg) {
        seenTitle = dlg->windowTitle();
        // Leave it up long enough for its first-run message.
        QTimer::singleShot(300, dlg, [dlg] { static_cast<QDialog*>(dlg)->reject(); });
    });
    EXPECT_FALSE(w.initialize());
    EXPECT_TRUE(seenTitle.startsWith(QStringLiteral("Add New Job"))) << seenTitle.toStdString();
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(
        QStringLiteral("This is the first time that you run this program.")));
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
    EXPECT_EQ(w.grid()->rowCount(), 31);
    EXPECT_EQ(w.statusText(1), QStringLiteral("Ann Lee"));
    EXPECT_EQ(w.statusText(2), QStringLiteral("Harbor Café"));

    typeTime(w, 8, SheetColTimeIn, QStringLiteral("9:00"));
    typeTime(w, 8, SheetColTimeOut, QStringLiteral("10:00"));
    EXPECT_EQ(w.grid()->cellText(8, SheetColHours), QStringLiteral("1"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 1 hr"));

    typeTime(w, 8, SheetColTimeOut, QStringLiteral("17:30"));
    EXPECT_EQ(w.grid()->cellText(8, SheetColHours), QStringLiteral("8.5"));
    EXPECT_EQ(w.statusText(3), QStringLiteral("Total: 8.5 hrs"));
    EXPECT_TRUE(w.statusText(4).startsWith(QStringLiteral("Over: ")));

    // What the grid shows is what was stored.
    ASSERT_EQ(o.state.db.Query(QStringLiteral("SELECT count(*) FROM `t3`")), 1);
    int records = 0;
    o.state.db.ColumnInt(0, records);
    o.state.db.Finalize();
    EXPECT_EQ(records, 1);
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

    ASSERT_TRUE(w.grid()->setCurrentCell(3, SheetColTimeIn));
    typeText(w.grid(), QStringLiteral("1"));
    EXPECT_EQ(w.grid()->editorIfEditing(), nullptr);
    EXPECT_TRUE(w.isFlashing());

    // A wrong password keeps the sheet locked and the focus in the box.
    w.passwordBox()->setText(QStringLiteral("guess"));
    w.logon();
    EXPECT_TRUE(w.isReadOnly());

    w.grid()->setCellText(3, SheetColComments, QStringLiteral("marker not in the database"));
    w.passwordBox()->setText(QStringLiteral("secret"));
    w.logon();
    EXPECT_FALSE(w.isReadOnly());
    EXPECT_EQ(w.readOnlyLabel()->text(), QString());
    EXPECT_TRUE(w.passwordBox()->isHidden());
    EXPECT_FALSE(w.grid()->cellReadOnly(3, SheetColTimeIn));
    // Not reloaded: the marker is still there.
    EXPECT_EQ(w.grid()->cellText(3, SheetColComments), QStringLiteral("marker not in the database"));
    EXPECT_TRUE(o.t.prompter.messages().isEmpty());
}

TEST(MainWindow, MonthAndYearStepsKeepTheDayWithinTheMonth) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.setShownDate(QDate(2012, 1, 31));
    w.nextMonth();
    EXPECT_EQ(w.shownDate(), QDate(2012, 2, 29));
    w.nextYear();
    EXPECT_EQ(w.shownDate(), QDate(2013, 2, 28));
    w.previousMonth();
    EXPECT_EQ(w.shownDate(), QDate(2013, 1, 28));
    w.showToday();
    EXPECT_EQ(w.shownDate(), QDate(2026, 12, 9));
}

TEST(MainWindow, EnterLogsOffOnASheetAndClosesOnTheStartPage) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    ASSERT_TRUE(w.selectEmployee(o.annId));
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
        auto defs = DefaultSheetColumns(150, 77, QStringLiteral("Itemized"));
        defs[7].width = 321;
        w.grid()->defineColumns(defs, true);
        w.accept(); // closing saves the layout
    }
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
    w.nextMonth();
    QApplication::processEvents();
    w.previousMonth();
    EXPECT_EQ(w.grid()->cellText(2, SheetColTimeIn), QStringLiteral("8:00 AM"));
}

TEST(MainWindow, TheLastEmployeeStaysSelectedBehindTheStartPage) {
    Office o;
    o.state.settings.selEmployeeId = o.bobId;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    EXPECT_TRUE(w.onStartPage());
    EXPECT_EQ(w.employeeList()->currentData().toInt(), o.bobId);
    w.accept();
    EXPECT_EQ(o.state.settings.selEmployeeId, o.bobId);
    // Removing from the start page does nothing.
    w.removeEmployee();
    EXPECT_TRUE(o.t.prompter.calls.empty());
}

TEST(MainWindow, EnterPressesTheFocusedButton) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    w.setShownDate(QDate(2020, 5, 5));
    QPushButton* today = nullptr;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("&Today"))
            today = b;
    ASSERT_NE(today, nullptr);
    today->setFocus();
    key(today, Qt::Key_Return);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.shownDate(), QDate(2026, 12, 9));
}

namespace {
// The enabled state of a More menu item, looked up by its text in the menu or its sub-menus.
std::optional<bool> menuItemEnabled(QMenu* menu, Str text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == S(text))
            return a->isEnabled();
        if (a->menu())
            if (auto found = menuItemEnabled(a->menu(), text))
                return found;
    }
    return std::nullopt;
}
} // namespace

TEST(MainWindow, MoreMenuFollowsTheViewAndTheLock) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    struct Item {
        Str text;
        bool onStartPage;
        bool onLockedSheet;
    };
    const Item items[] = {
        {Str::MenuPreferences, true, true},     {Str::MenuResetColumns, false, true},
        {Str::MenuAbout, true, true},           {Str::MenuAddJob, true, true},
        {Str::MenuExport, true, true},
        {Str::MenuEditEmployee, false, false},  {Str::MenuAddEmployee, true, true},
        {Str::MenuRemoveEmployee, false, true}, {Str::MenuForceRemoval, false, true},
        {Str::MenuEnterPassword, false, true},  {Str::MenuLogoff, false, true},
        {Str::MenuPrint, false, true},          {Str::PrintMenuSavePdf, false, true},
        {Str::MenuManual, true, true},          {Str::MenuFeedback, true, true},
        {Str::MenuUpdates, true, true},         {Str::MenuBugReport, true, true},
        {Str::MenuJobPrintEmpty, true, true},   {Str::MenuEmpPrintEmpty, true, true},
    };
    auto start = w.buildMoreMenu();
    ASSERT_TRUE(w.selectEmployee(o.bobId));
    auto locked = w.buildMoreMenu();
    for (const Item& i : items) {
        EXPECT_EQ(menuItemEnabled(start.get(), i.text), i.onStartPage) << StringTable::name(i.text);
        EXPECT_EQ(menuItemEnabled(locked.get(), i.text), i.onLockedSheet) << StringTable::name(i.text);
    }
}
