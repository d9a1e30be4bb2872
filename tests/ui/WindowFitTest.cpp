#include "app/StartUp.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CHourlogDlg.h"
#include "app/ui/CPreferences.h"
#include "app/ui/CSettingsHoli.h"
#include "app/ui/CSettingsPrinting.h"
#include "app/ui/MessageBoxPrompter.h"
#include "base/Prompter.h"
#include "base/Settings.h"
#include "exchange/ExportChoices.h"
#include "exchange/ui/CExport.h"
#include "exchange/ui/CImport.h"
#include "grid/ui/CEditColorScheme.h"
#include "hours/DayRecords.h"
#include "hours/HoursCalc.h"
#include "hours/HoursText.h"
#include "hours/ui/CAddSite.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/ui/CAddEmployee.h"
#include "store/ui/CConfirmation.h"
#include "store/ui/CEditEmployee.h"
#include "store/ui/CForceRemoveDlg.h"
#include "store/ui/CPassword.h"
#include "support/TestContext.h"
#include "support/WaitUntil.h"
#include "tests/ui/GridTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

// Every window at the sizes that common screens give it: nothing a user must
// read is cut. These tests run on an off-screen screen of 1280x900 (once at a
// scale factor of 1 and once at 2, as on a high-density screen), see
// CMakeLists.txt; the main window is given the placement that each screen
// size would give it.

namespace {
struct Screen {
    int width;
    int height;
};
constexpr Screen kScreens[] = {{1024, 768}, {1280, 900}, {1000, 700}};

std::string screenName(const Screen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) + " at scale " +
           std::to_string(qApp->devicePixelRatio());
}

// The screen the tests run on holds the largest of the placements.
bool onDesktopScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->availableGeometry().contains(QRect(0, 0, 1280, 900));
}

WindowRect placementFor(const Screen& s) {
    return ComputeWindowPlacement(QRect(0, 0, s.width, s.height), {kNotSet, kNotSet, kNotSet, kNotSet});
}

// Answers the next modal dialog that opens with `act`; fails the test when none
// opens within a few seconds.
void whenDialogOpens(std::function<void(QWidget*)> act, QDeadlineTimer deadline = QDeadlineTimer(5000)) {
    QTimer::singleShot(1, [act, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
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

void key(QWidget* w, int k, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Types a time into a cell as a user does: its first character on the grid,
// the rest in the editor, then Enter.
void typeTime(CHourlogDlg& w, int row, int column, const QString& text) {
    ASSERT_TRUE(w.grid()->setCurrentCell(row, column));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int k = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_Colon;
        QWidget* target = i == 0 ? static_cast<QWidget*>(w.grid()) : w.grid()->editorIfEditing();
        ASSERT_NE(target, nullptr);
        key(target, k, QString(c));
    }
    ASSERT_NE(w.grid()->editorIfEditing(), nullptr);
    key(w.grid()->editorIfEditing(), Qt::Key_Return);
    QApplication::processEvents(); // the posted reload of the row
}

// The room a text has in a label: its contents less the label's margin.
int labelRoom(const QLabel* label) {
    return label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0).width();
}

// The room a combo box gives the text of its current item.
int comboRoom(const QComboBox* combo) {
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.currentText = combo->currentText();
    return combo->style()
        ->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
        .width();
}

// What a window needs beside its title for the title to show whole in a
// window manager's title bar: the window icon on its left, three buttons on
// its right and the margins between them, about six line heights, measured in
// the bold title font.
int widthForTitle(const QString& title) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(title) + 6 * fm.height();
}

// A database with a job whose name is as long as the names people give, with
// a mandatory lunch, and two employees, one of them behind a password.
struct Office {
    TestContext t;
    StartUpState state{t.ctx.userLocale};
    int jobId = -1;
    int annId = -1;
    int bobId = -1;

    explicit Office(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates)) : t(locale) {
        EXPECT_TRUE(PrepareStartUp(t.ctx, state));
        JobRecord job;
        job.name = QStringLiteral("Acme Plumbing");
        job.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(9, 0));
        job.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(17, 0));
        job.flags = kJobFlagMandatoryLunch;
        job.lunchMinutes = 30;
        job.lunchThresholdMinutes = 360;
        EXPECT_TRUE(state.db.Execute(InsertJobSql(job), &jobId, nullptr));
        annId = AddEmployee(state.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                    .employeeId;
        bobId = AddEmployee(state.db, t.prompter,
                            {QStringLiteral("O'Neil"), QStringLiteral("Bob"), QStringLiteral("secret")})
                    .employeeId;
        EXPECT_GT(annId, 0);
        EXPECT_GT(bobId, 0);
        t.clock.set(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    }

    void placeFor(const Screen& s) {
        t.ctx.workArea = QRect(0, 0, s.width, s.height);
        state.settings.windowRect = placementFor(s);
    }
};

// The grid's text of a row's cell fits between the cell's text margins, in
// the font the grid draws it with.
void expectCellTextFits(const CDataGrid& grid, int row, int column) {
    QFont font = grid.cellFont();
    font.setBold(grid.cellFontFlags(row, column) & kCellFontBold);
    const QString text = grid.cellText(row, column);
    const int room = grid.cellRect(row, column).width() - 2 * CDataGrid::kCellTextMargin;
    EXPECT_LE(QFontMetrics(font).horizontalAdvance(text), room) << text.toStdString();
}
} // namespace

TEST(WindowFit, TheMainWindowTakesEachScreensPlacementAndCutsNoText) {
    ASSERT_TRUE(onDesktopScreen()) << "run as the window_fit tests, on their screen";
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screenName(screen));
        Office o;
        o.placeFor(screen);
        const WindowRect placement = placementFor(screen);
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        showActive(&w);
        // The placement wins over any minimum of the window's own.
        EXPECT_EQ(w.geometry(), QRect(placement.left, placement.top, placement.width(), placement.height()));

        // A day with a mandatory lunch fills every sheet pane.
        ASSERT_TRUE(w.selectEmployee(o.annId));
        EXPECT_EQ(w.grid()->horizontalScrollBar()->value(), 0) << "the grid opened scrolled sideways";
        const int row = w.shownDate().day() - 1;
        typeTime(w, row, SheetColTimeIn, QStringLiteral("9:00"));
        typeTime(w, row, SheetColTimeOut, QStringLiteral("17:00"));
        ASSERT_TRUE(WaitUntil([&] { return w.statusText(0) == LunchNoteText(true); }));
        QApplication::processEvents();
        // The lunch note and the amounts always show whole. The names give way
        // first, and only on a screen smaller than 1024x768: they show whole in
        // the lists above.
        const int lastWhole = screen.width >= 1024 ? 5 : 0;
        for (int i = 0; i < 6; ++i) {
            const QLabel* pane = w.statusPane(i);
            SCOPED_TRACE("pane " + std::to_string(i) + " " + pane->text().toStdString());
            ASSERT_FALSE(pane->text().isEmpty());
            if (i <= lastWhole || i >= 3) {
                EXPECT_LE(pane->fontMetrics().horizontalAdvance(pane->text()), labelRoom(pane));
            }
        }
        for (const QComboBox* list : {w.jobList(), w.employeeList()})
            EXPECT_LE(list->fontMetrics().horizontalAdvance(list->currentText()), comboRoom(list))
                << list->currentText().toStdString();
        const QComboBox* jobs = w.jobList();
        EXPECT_EQ(jobs->currentText(), QStringLiteral("Acme Plumbing"));
        const int jobRoom = comboRoom(jobs);

        // The password box shows for a locked sheet; the job name keeps its room.
        ASSERT_TRUE(w.selectEmployee(o.bobId));
        QApplication::processEvents();
        ASSERT_TRUE(w.passwordBox()->isVisible());
        EXPECT_EQ(comboRoom(jobs), jobRoom);
        const QLabel* readOnly = w.readOnlyLabel();
        EXPECT_LE(readOnly->fontMetrics().horizontalAdvance(readOnly->text()), labelRoom(readOnly));

        if (screen.width == 1280) {
            // Known and kept: the columns keep their designed widths, so on this
            // screen the Comments column is left at its minimum behind a
            // horizontal scroll bar.
            std::cout << "[ note     ] " << screenName(screen) << ": Comments column "
                      << w.grid()->columnWidth(SheetColComments) << " px, horizontal scroll bar "
                      << (w.grid()->horizontalScrollBar()->isVisible() ? "shown" : "hidden") << "\n";
        }
        w.reject();
    }
}

// Every date of a year, in the locales whose long dates are longest, shows
// whole in the Date column.
TEST(WindowFit, TheDateColumnHoldsEveryDateOfTheYear) {
    const QLocale locales[] = {QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Portuguese, QLocale::Brazil)};
    for (const QLocale& locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        Office o(locale);
        o.placeFor(kScreens[0]);
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        showActive(&w);
        ASSERT_TRUE(w.selectEmployee(o.annId));
        w.setShownDate(QDate(2026, 1, 1));
        for (int month = 1; month <= 12; ++month) {
            ASSERT_EQ(w.shownDate().month(), month);
            QApplication::processEvents();
            EXPECT_EQ(w.grid()->horizontalScrollBar()->value(), 0);
            for (int row = 0; row < w.shownDate().daysInMonth(); ++row)
                expectCellTextFits(*w.grid(), row, SheetColDate);
            w.nextMonth();
        }
        w.reject();
    }
}

TEST(WindowFit, SmallDialogsShowTheirWholeTitle) {
    Office o;
    CAboutDlg about;
    CPassword password(QStringLiteral("Password Required"), QStringLiteral("For Ann"), false);
    CConfirmation confirmation(QStringLiteral("Job Removal: Acme Plumbing"), QStringLiteral("It goes."),
                               QStringLiteral("REMOVE"));
    CAddEmployee addEmployee(o.t.ctx, o.state.db);
    CEditEmployee editEmployee(o.t.ctx, o.state.db, o.bobId);
    CForceRemoveDlg forceRemove(o.t.ctx, o.state.db, o.bobId);
    CEditColorScheme scheme(DefaultColorScheme(), o.t.clipboard);
    CAddSite addJob(o.t.ctx, o.state.settings, o.state.db, o.state.persistentRowId, -1, false);
    CAddSite editJob(o.t.ctx, o.state.settings, o.state.db, o.state.persistentRowId, o.jobId, false);
    ExportCurrent current;
    current.jobId = o.jobId;
    current.employeeId = o.annId;
    CExport exportDlg(o.t.ctx, o.state.db, current, [] { return true; });
    CImport importDlg(o.t.ctx, MakeImportServices(o.t.ctx, o.state), 0, true, QString());
    QList<_HOLIDAY_DEF> holidays;
    CPreferencesSheet preferences;
    preferences.addPage(new CSettingsGeneral(o.t.ctx, o.state.settings, o.state.db),
                        QStringLiteral("General"));
    preferences.addPage(new CSettingsPrinting(o.t.ctx, o.state.settings), QStringLiteral("Printing"));
    preferences.addPage(new CSettingsHoli(o.t.ctx, o.state.db, holidays), QStringLiteral("Holidays"));
    QWidget* dialogs[] = {&about,  &password, &confirmation, &addEmployee, &editEmployee, &forceRemove,
                          &scheme, &addJob,   &editJob,      &exportDlg,   &importDlg,    &preferences};
    for (QWidget* dialog : dialogs) {
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        dialog->show();
        QApplication::processEvents();
        EXPECT_GE(dialog->width(), widthForTitle(dialog->windowTitle()));
        dialog->hide();
    }

    // The message boxes carry the program's name as their title, however short their text.
    QWidget owner;
    MessageBoxPrompter prompter;
    prompter.setParentWidget(&owner);
    int boxWidth = 0;
    QString boxTitle;
    whenDialogOpens([&](QWidget* box) {
        boxWidth = box->width();
        boxTitle = box->windowTitle();
        static_cast<QMessageBox*>(box)->accept();
    });
    prompter.message(QStringLiteral("Saved."), PromptIcon::Information);
    ASSERT_FALSE(boxTitle.isEmpty());
    EXPECT_GE(boxWidth, widthForTitle(boxTitle)) << boxTitle.toStdString();
}

// The very first start asks for a job before the window shows; the dialog
// opens over the place where the window will be.
TEST(WindowFit, TheFirstRunJobDialogOpensOverItsWindow) {
    ASSERT_TRUE(onDesktopScreen()) << "run as the window_fit tests, on their screen";
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screenName(screen));
        TestContext t;
        StartUpState state(t.ctx.userLocale);
        ASSERT_TRUE(PrepareStartUp(t.ctx, state));
        t.ctx.workArea = QRect(0, 0, screen.width, screen.height);
        state.settings.windowRect = placementFor(screen);
        const WindowRect& p = state.settings.windowRect;
        const QPoint windowCentre = QRect(p.left, p.top, p.width(), p.height()).center();
        CHourlogDlg w(t.ctx, state);
        QRect dialogFrame;
        whenDialogOpens([&](QWidget* dlg) {
            dialogFrame = dlg->frameGeometry();
            static_cast<QDialog*>(dlg)->reject();
        });
        EXPECT_FALSE(w.initialize());
        ASSERT_TRUE(dialogFrame.isValid());
        // Centred within a window frame's thickness.
        EXPECT_LE((dialogFrame.center() - windowCentre).manhattanLength(), 2 * 40)
            << "dialog at " << dialogFrame.x() << "," << dialogFrame.y() << " size " << dialogFrame.width()
            << "x" << dialogFrame.height() << ", window centre " << windowCentre.x() << ","
            << windowCentre.y();
    }
}
