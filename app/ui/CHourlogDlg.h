#pragma once

#include "app/MainWindowCore.h"
#include "app/StartUp.h"
#include "grid/ui/CDataGrid.h"
#include "hours/DayRecords.h"
#include "store/HolidayStore.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <memory>

class CEdit2;
class KeyboardLocks;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

// The main time sheet window: the job and employee pickers, logon, month and
// year navigation, the grid with its status bar, and the commands.
class CHourlogDlg : public QDialog, public CDataGridOwner {
    Q_OBJECT
  public:
    CHourlogDlg(const AppContext& ctx, StartUpState& state, QWidget* parent = nullptr);
    ~CHourlogDlg() override;

    // Loads the holidays, builds the grid and runs the start-up selection.
    // False when the program should end (the first-run job dialog was cancelled).
    bool initialize();

    // Commands, as the buttons, the menu and the shortcuts run them.
    void nextMonth() { moveMonths(1); }
    void previousMonth() { moveMonths(-1); }
    void nextYear() { moveMonths(12); }
    void previousYear() { moveMonths(-12); }
    void showToday();
    void logon();
    void logoff();
    bool selectEmployee(int employeeId);
    bool selectJob(int jobId);
    void addJob();
    void editJob();
    void removeJob();
    void addEmployee();
    void editEmployee();
    void removeEmployee();
    void forceEmployeeRemoval();
    void resetColumns();
    void showPreferences();
    void showAbout();
    void enterPassword();
    // The import dialog in `mode` (-1: the mode used last time) with `path`
    // in its file field; afterwards the window shows the new database, or
    // closes when the database can no longer be used.
    void importDatabase(int mode, const QString& path = QString());
    // A file dropped on the window or named on the command line: opens the
    // import dialog on it when it holds a database, else beeps. False when it does not.
    bool openImportFile(const QString& path);
    // The program's arguments, taken as files to import once the window shows.
    void setCommandLineFiles(const QStringList& paths) { m_commandLineFiles = paths; }
    // Printing: the shown month (mode 0), an empty sheet with the selected
    // employee's name or without one, and the shown month as a PDF file.
    void printSheet(int mode);
    void printEmptySheet();
    void savePdf();
    void openManual();
    void openUpdates();
    void sendFeedback();
    void sendProblemReport();
    // The Export Database dialog; ends the program when the database could not be reopened.
    void exportDatabase();

    // State the tests and the shortcuts look at.
    bool onStartPage() const;
    bool isReadOnly() const { return m_sheet.readOnly; }
    bool isFlashing() const { return m_flashTimer.isActive(); }
    int selectedJobId() const { return m_sheet.jobId; }
    int selectedEmployeeId() const { return m_employeeId; }
    QDate shownDate() const { return m_shownDate; }
    void setShownDate(const QDate& date);
    QString statusText(int pane) const;
    // The printout and guide files written this session (removed at close).
    const QStringList& writtenPages() const { return m_writtenPages; }
    QPushButton* printButton() const { return m_print; }
    CDataGrid* grid() const { return m_grid; }
    CEdit2* passwordBox() const { return m_password; }
    QComboBox* jobList() const { return m_jobs; }
    QComboBox* employeeList() const { return m_employees; }
    QPushButton* defaultButton() const { return m_close; }
    QLabel* readOnlyLabel() const { return m_readOnlyLabel; }
    QLabel* statusPane(int pane) const { return m_panes.at(std::size_t(pane)); }
    const TimeSheet& sheet() const { return m_sheet; }
    // Builds the More menu with its enabling rules (for showing it, and for tests).
    std::unique_ptr<QMenu> buildMoreMenu();

    int onGridNotify(DataGridNotify& n) override;
    void onGridCommand(CDataGrid* grid, DGC code) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void moveMonths(int months);
    // Saves what the user is typing in a cell before the view changes under it.
    void commitPendingEdit();
    // The job dialog for a new job (-1) or an existing one; the job's ID, or -1 when cancelled.
    int runJobDialog(int jobId, bool firstRun);
    void buildControls();
    void buildShortcuts();
    void measureDefaultColumns();
    bool startUpSelection(bool afterImport);
    bool fillJobList(int wantedJobId);
    bool fillEmployeeList(int wantedEmployeeId);
    void jobChanged(int jobId, bool force);
    void employeeChosen(int employeeId);
    void loadMonth(bool withLayout);
    void fillGridFromSheet();
    void fillGridRow(int row);
    void reloadRow(int row);
    void showReloadedRow(int row);
    void applyLayout();
    void saveLayout();
    // Leaves the time sheet for the start page; the page itself is built
    // by buildStartPage, at once when the window is up, else as it shows.
    void showStartPage();
    void buildStartPage();
    void showTimeSheetView();
    void updateReadOnlyDisplay();
    void updateMonthLabels();
    void refreshStatus();
    void recordPlacement();
    void startFlash();
    void flashTick();
    void runGridShortcut(int code);
    void showMoreMenu();
    void shutdown();
    // Builds the month query's index in the background (see MonthIndexBuild).
    void startMonthIndexBuild();
    static constexpr int kMonthIndexDelayMs = 250;
    void openCommandLineFiles();
    // The database can no longer be used: tells the user and closes the window.
    void closeAfterFatalError();

    const AppContext& m_ctx;
    StartUpState& m_state;
    TimeSheet m_sheet;
    QList<_HOLIDAY_DEF> m_holidayDefs;
    QDate m_shownDate;
    int m_employeeId = -1;
    QString m_employeeName;
    QString m_jobName;
    bool m_sheetView = false;      // the time sheet is shown rather than the start page
    bool m_startPageStale = false; // the start page is wanted but not built yet
    int m_dateWidth = 200;         // until measureDefaultColumns has measured them
    int m_timeWidth = 88;
    bool m_columnsMeasured = false;
    int m_initialWidth = 0;
    bool m_shutDown = false;
    QStringList m_writtenPages;
    bool m_filling = false;
    QStringList m_commandLineFiles;

    QTimer m_flashTimer;
    int m_blink = 0;

    QComboBox* m_jobs = nullptr;
    QPushButton* m_jobAdd = nullptr;
    QPushButton* m_jobRemove = nullptr;
    QPushButton* m_jobEdit = nullptr;
    QComboBox* m_employees = nullptr;
    QPushButton* m_empAdd = nullptr;
    QPushButton* m_empRemove = nullptr;
    QPushButton* m_empEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    CEdit2* m_password = nullptr;
    QPushButton* m_logon = nullptr;
    QPushButton* m_logoff = nullptr;
    QLabel* m_monthLabel = nullptr;
    QLabel* m_yearLabel = nullptr;
    QLabel* m_readOnlyLabel = nullptr;
    QPushButton* m_more = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_close = nullptr;
    CDataGrid* m_grid = nullptr;
    QStatusBar* m_statusBar = nullptr;
    KeyboardLocks* m_locks = nullptr;
    std::array<QLabel*, 8> m_panes{};
};
