#include "app/ui/CHourlogDlg.h"

#include "app/Help.h"
#include "app/Preferences.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CPreferences.h"
#include "app/ui/CSettingsHoli.h"
#include "app/ui/CSettingsPrinting.h"
#include "base/AppInfo.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Printout.h"
#include "exchange/ui/PdfPrintout.h"
#include "grid/TimeSheetTyping.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "hours/ui/CAddSite.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/ui/CAddEmployee.h"
#include "store/ui/CEditEmployee.h"
#include "store/ui/CForceRemoveDlg.h"
#include "exchange/Backups.h"
#include "exchange/ui/CImport.h"
#include "exchange/ui/CExport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
bool isTimeColumn(int column) {
    return column >= SheetColTimeIn && column <= SheetColTimeOut;
}

QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    const int w = std::max(28, b->fontMetrics().horizontalAdvance(text) + 16);
    b->setFixedWidth(w);
    return b;
}
} // namespace

CHourlogDlg::CHourlogDlg(const AppContext& ctx, StartUpState& state, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_state(state),
      m_sheet(state.db, ctx.userLocale, *ctx.clock, *ctx.prompter, m_clipboard) {
    setWindowTitle(S(Str::MainTitle));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    m_shownDate = ctx.clock->today();
    m_sheet.onPasswordWanted = [this] { startFlash(); };
    // The grid is still busy with the edit that caused the save: reload after it.
    m_sheet.postReload = [this](int row) { QTimer::singleShot(0, this, [this, row] { reloadRow(row); }); };
    m_flashTimer.setInterval(70);
    connect(&m_flashTimer, &QTimer::timeout, this, &CHourlogDlg::flashTick);
    buildControls();
    buildShortcuts();
}

CHourlogDlg::~CHourlogDlg() = default;

// ---- building the window

void CHourlogDlg::buildControls() {
    auto* jobLabel = new QLabel(S(Str::MwJob), this);
    m_jobs = new QComboBox(this);
    m_jobs->setMinimumContentsLength(18);
    m_jobs->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    jobLabel->setBuddy(m_jobs);
    m_jobAdd = smallButton(S(Str::MwPlus), this);
    m_jobRemove = smallButton(S(Str::MwMinus), this);
    m_jobEdit = smallButton(S(Str::MwDots), this);

    auto* empLabel = new QLabel(S(Str::MwEmployee), this);
    m_employees = new QComboBox(this);
    m_employees->setMinimumContentsLength(18);
    m_employees->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    empLabel->setBuddy(m_employees);
    m_empAdd = smallButton(S(Str::MwPlus), this);
    m_empRemove = smallButton(S(Str::MwMinus), this);
    m_empEdit = smallButton(S(Str::MwDots), this);

    m_passwordLabel = new QLabel(S(Str::MwPassword), this);
    m_password = new CEdit2(this);
    m_password->setFixedWidth(120);
    m_passwordLabel->setBuddy(m_password);
    m_logon = smallButton(S(Str::MwLogon), this);
    m_logoff = new QPushButton(S(Str::MwLogoffButton), this);
    m_logoff->setAutoDefault(false);

    auto* prevMonth = smallButton(S(Str::MwPrevMonth), this);
    auto* nextMonth = smallButton(S(Str::MwNextMonth), this);
    auto* prevYear = smallButton(S(Str::MwPrevYear), this);
    auto* nextYear = smallButton(S(Str::MwNextYear), this);
    QFont big = font();
    big.setWeight(QFont::Bold);
    big.setPointSizeF(big.pointSizeF() + 6); // 8 dialog units taller
    m_monthLabel = new QLabel(this);
    m_monthLabel->setFont(big);
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_monthLabel->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("September")) + 12);
    m_yearLabel = new QLabel(this);
    m_yearLabel->setFont(big);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    m_yearLabel->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("0000")) + 12);
    auto* today = new QPushButton(S(Str::MwToday), this);
    today->setAutoDefault(false);
    m_readOnlyLabel = new QLabel(this);
    QPalette red = m_readOnlyLabel->palette();
    red.setColor(QPalette::WindowText, QColor(228, 0, 0));
    m_readOnlyLabel->setPalette(red);
    QFont boldFont = font();
    boldFont.setBold(true);
    m_readOnlyLabel->setFont(boldFont);
    m_readOnlyLabel->setMinimumWidth(QFontMetrics(boldFont).horizontalAdvance(S(Str::MwReadOnly)) + 8);

    auto* about = new QPushButton(S(Str::MwAboutButton), this);
    about->setAutoDefault(false);
    m_more = new QPushButton(S(Str::MwMore), this);
    m_more->setAutoDefault(false);
    m_print = new QPushButton(S(Str::MwPrint), this);
    m_print->setAutoDefault(false);
    m_close = new QPushButton(S(Str::MwClose), this);
    m_close->setDefault(true);

    m_grid = new CDataGrid(this);
    m_grid->create(this, SheetColumnCount);
    m_grid->setPrompter(m_ctx.prompter);
    m_grid->setRequireReturn(m_state.settings.requireReturnInGrid);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    const int paneMin[8] = {0, 120, 120, 110, 110, 150, 40, 40};
    for (int i = 0; i < 8; ++i) {
        m_panes[i] = new QLabel(this);
        m_panes[i]->setMinimumWidth(paneMin[i]);
        m_statusBar->addWidget(m_panes[i], i == 0 ? 1 : 0);
    }

    auto* row1 = new QHBoxLayout;
    row1->addWidget(jobLabel);
    row1->addWidget(m_jobs, 1);
    row1->addWidget(m_jobAdd);
    row1->addWidget(m_jobRemove);
    row1->addWidget(m_jobEdit);
    row1->addSpacing(12);
    row1->addWidget(empLabel);
    row1->addWidget(m_employees, 1);
    row1->addWidget(m_empAdd);
    row1->addWidget(m_empRemove);
    row1->addWidget(m_empEdit);
    row1->addSpacing(12);
    row1->addWidget(m_passwordLabel);
    row1->addWidget(m_password);
    row1->addWidget(m_logon);
    row1->addWidget(m_logoff);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(prevMonth);
    row2->addWidget(m_monthLabel);
    row2->addWidget(nextMonth);
    row2->addSpacing(12);
    row2->addWidget(prevYear);
    row2->addWidget(m_yearLabel);
    row2->addWidget(nextYear);
    row2->addSpacing(12);
    row2->addWidget(today);
    row2->addSpacing(12);
    row2->addWidget(m_readOnlyLabel);
    row2->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(about);
    bottom->addWidget(m_more);
    bottom->addStretch(1);
    bottom->addWidget(m_print);
    bottom->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_statusBar);

    // Tab order follows the layout: top row, navigation, grid, bottom buttons.
    QWidget* order[] = {m_jobs,    m_jobAdd,   m_jobRemove, m_jobEdit, m_employees, m_empAdd,  m_empRemove,
                        m_empEdit, m_password, m_logon,     m_logoff,  prevMonth,   nextMonth, prevYear,
                        nextYear,  today,      m_grid,      about,     m_more,      m_print,   m_close};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(m_jobs, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        const int id = m_jobs->itemData(index).toInt();
        if (id == -1)
            addJob();
        else
            jobChanged(id, false);
    });
    connect(m_employees, &QComboBox::activated, this, [this](int index) {
        if (m_filling)
            return;
        const int id = m_employees->itemData(index).toInt();
        if (id == -1)
            addEmployee();
        else
            employeeChosen(id);
    });
    connect(m_jobAdd, &QPushButton::clicked, this, &CHourlogDlg::addJob);
    connect(m_jobRemove, &QPushButton::clicked, this, &CHourlogDlg::removeJob);
    connect(m_jobEdit, &QPushButton::clicked, this, &CHourlogDlg::editJob);
    connect(m_empAdd, &QPushButton::clicked, this, &CHourlogDlg::addEmployee);
    connect(m_empRemove, &QPushButton::clicked, this, &CHourlogDlg::removeEmployee);
    connect(m_empEdit, &QPushButton::clicked, this, &CHourlogDlg::editEmployee);
    connect(m_logon, &QPushButton::clicked, this, &CHourlogDlg::logon);
    connect(m_logoff, &QPushButton::clicked, this, &CHourlogDlg::logoff);
    connect(prevMonth, &QPushButton::clicked, this, &CHourlogDlg::previousMonth);
    connect(nextMonth, &QPushButton::clicked, this, &CHourlogDlg::nextMonth);
    connect(prevYear, &QPushButton::clicked, this, &CHourlogDlg::previousYear);
    connect(nextYear, &QPushButton::clicked, this, &CHourlogDlg::nextYear);
    connect(today, &QPushButton::clicked, this, &CHourlogDlg::showToday);
    connect(about, &QPushButton::clicked, this, &CHourlogDlg::showAbout);
    connect(m_more, &QPushButton::clicked, this, &CHourlogDlg::showMoreMenu);
    connect(m_print, &QPushButton::clicked, this, [this] { printSheet(PrintSheet); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        if (onStartPage())
            accept();
        else
            logoff();
    });
}

void CHourlogDlg::buildShortcuts() {
    auto add = [this](const QKeySequence& keys, auto fn, QWidget* on = nullptr,
                      Qt::ShortcutContext context = Qt::WindowShortcut) {
        auto* s = new QShortcut(keys, on ? on : this);
        s->setContext(context);
        connect(s, &QShortcut::activated, this, fn);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_K), [this] { showPreferences(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), [this] { enterPassword(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Slash), [this] { showAbout(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { logoff(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Period), [this] { nextMonth(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Right), [this] { nextMonth(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] { previousMonth(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Left), [this] { previousMonth(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Period), [this] { nextYear(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Greater), [this] { nextYear(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right), [this] { nextYear(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Comma), [this] { previousYear(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Less), [this] { previousYear(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left), [this] { previousYear(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_M), [this] { showMoreMenu(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_T), [this] { showToday(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printSheet(PrintSheet); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [this] { printEmptySheet(); });
    add(QKeySequence(Qt::Key_F1), [this] { openManual(); });

    // The grid's own shortcuts, active while it has the focus.
    struct GridKey {
        QKeySequence keys;
        int code;
    };
    const GridKey gridKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_C), SheetCmdCopy},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), SheetCmdCopyLine},
        {QKeySequence(Qt::CTRL | Qt::Key_X), SheetCmdCut},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), SheetCmdCutLine},
        {QKeySequence(Qt::Key_Backspace), SheetCmdDelete},
        {QKeySequence(Qt::Key_Delete), SheetCmdDelete},
        {QKeySequence(Qt::CTRL | Qt::Key_D), SheetCmdDuplicateLine},
        {QKeySequence(Qt::CTRL | Qt::Key_V), SheetCmdPaste},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), SheetCmdPasteLine},
    };
    for (const GridKey& k : gridKeys) {
        auto* s = new QShortcut(k.keys, m_grid);
        s->setContext(Qt::WidgetShortcut);
        const int code = k.code;
        connect(s, &QShortcut::activated, this, [this, code] { runGridShortcut(code); });
    }
}

void CHourlogDlg::measureDefaultColumns() {
    // Today's date is drawn in bold and the headers in the header font, so
    // measure with those; otherwise today's row and the headers get cut.
    QFont boldCell = m_grid->cellFont();
    boldCell.setBold(true);
    const QFontMetrics dateMetrics(boldCell);
    int dateWidth = 0;
    for (const QString& text : DateWidthSamples(m_ctx.userLocale))
        dateWidth = std::max(dateWidth, dateMetrics.horizontalAdvance(text));
    m_dateWidth = dateWidth + 12;
    const QFontMetrics cellMetrics(m_grid->cellFont());
    const QFontMetrics headerMetrics(m_grid->headerFont());
    int timeWidth = 0;
    for (const QString& text : TimeWidthSamples(m_ctx.userLocale))
        timeWidth = std::max(timeWidth, cellMetrics.horizontalAdvance(text));
    for (Str header : {Str::ColTimeIn, Str::ColLunchIn, Str::ColLunchOut, Str::ColTimeOut})
        timeWidth = std::max(timeWidth, headerMetrics.horizontalAdvance(S(header)));
    m_timeWidth = static_cast<int>(timeWidth * 1.15);
}

bool CHourlogDlg::initialize() {
    if (!LoadApplicationHolidays(m_state.db, m_holidayDefs, nullptr)) {
        // LoadApplicationHolidays has put the built-in list in place.
    }
    measureDefaultColumns();
    m_grid->defineColumns(DefaultSheetColumns(m_dateWidth, m_timeWidth, S(Str::ColItemized)), true);
    setShownDate(m_shownDate);
    if (!startUpSelection(false))
        return false;
    // The window may shrink to its designed width by that width / 2.5.
    m_initialWidth = sizeHint().width();
    setMinimumSize(m_initialWidth, static_cast<int>(m_initialWidth / 2.5));
    const WindowRect& r = m_state.settings.windowRect;
    setGeometry(r.left, r.top, r.width(), r.height());
    return true;
}

// ---- selection

bool CHourlogDlg::startUpSelection(bool afterImport) {
    if (afterImport) {
        LoadApplicationHolidays(m_state.db, m_holidayDefs, nullptr);
        updateMonthLabels();
    }
    const bool autoLoad = !afterImport && m_state.settings.autoLoadLastEmployee;
    if (!autoLoad)
        showStartPage();

    int wantedJob = m_state.settings.selSiteId;
    if (!afterImport && m_state.defaultJobId != 0)
        wantedJob = m_state.defaultJobId;
    if (!fillJobList(wantedJob))
        m_ctx.prompter->message(S(Str::MwErrLoadJobs), PromptIcon::Error);

    if (m_sheet.jobId == -1) {
        auto settings = m_ctx.openSettings();
        const bool firstRun = ReadSettingInt(*settings, QStringLiteral("RanOnce"), 0) == 0;
        WriteSettingInt(*settings, QStringLiteral("RanOnce"), 1);
        const int newJob = runJobDialog(-1, firstRun);
        if (newJob == -1)
            return false;
        if (!fillJobList(newJob)) {
            m_ctx.prompter->message(S(Str::MwErrLoadJobs), PromptIcon::Error);
            return false;
        }
    }

    if (!fillEmployeeList(m_state.settings.selEmployeeId))
        m_ctx.prompter->message(S(Str::MwErrLoadEmployees), PromptIcon::Error);
    if (autoLoad && m_employeeId != -1)
        employeeChosen(m_employeeId);
    else if (autoLoad)
        showStartPage();
    updateReadOnlyDisplay();
    m_grid->ensureCurrentCellVisible(false);
    refreshStatus();
    m_grid->setFocus();
    return true;
}

bool CHourlogDlg::fillJobList(int wantedJobId) {
    QList<PickerEntry> jobs;
    const bool ok = ListJobs(m_state.db, m_ctx.userLocale, jobs, nullptr);
    m_filling = true;
    m_jobs->clear();
    int selected = -1;
    for (const PickerEntry& e : jobs) {
        m_jobs->addItem(e.text, e.id);
        if (e.id == wantedJobId)
            selected = m_jobs->count() - 1;
    }
    if (m_jobs->count() == 0)
        m_jobs->addItem(fillPrintf(S(Str::MwPlaceholder), {S(Str::MwAddNewJob)}), -1);
    else if (selected == -1)
        selected = 0;
    m_jobs->setCurrentIndex(std::max(selected, 0));
    m_filling = false;
    const int jobId = m_jobs->currentData().toInt();
    jobChanged(jobId, true);
    return ok;
}

bool CHourlogDlg::fillEmployeeList(int wantedEmployeeId) {
    QList<PickerEntry> employees;
    const bool ok = ListEmployees(m_state.db, m_ctx.userLocale, employees, nullptr);
    m_filling = true;
    m_employees->clear();
    int selected = -1;
    for (const PickerEntry& e : employees) {
        m_employees->addItem(e.text, e.id);
        if (e.id == wantedEmployeeId)
            selected = m_employees->count() - 1;
    }
    if (employees.isEmpty()) {
        m_employees->addItem(fillPrintf(S(Str::MwPlaceholder), {S(Str::MwAddNewEmployee)}), -1);
        selected = 0;
    }
    m_employees->setCurrentIndex(selected);
    m_filling = false;
    m_employeeId = selected >= 0 ? m_employees->itemData(selected).toInt() : -1;
    m_state.settings.selEmployeeId = m_employeeId;
    if (employees.isEmpty() || !m_sheetView)
        showStartPage();
    updateReadOnlyDisplay();
    return ok;
}

bool CHourlogDlg::selectJob(int jobId) {
    const int index = m_jobs->findData(jobId);
    if (index < 0)
        return false;
    m_jobs->setCurrentIndex(index);
    jobChanged(jobId, false);
    return true;
}

void CHourlogDlg::jobChanged(int jobId, bool force) {
    commitPendingEdit();
    const bool changed = jobId != m_sheet.jobId;
    if (changed) {
        saveLayout();
        m_sheet.jobId = jobId;
        m_state.settings.selSiteId = jobId;
    }
    JobRecord job;
    if (jobId != -1 && LoadJob(m_state.db, jobId, job, nullptr)) {
        m_jobName = job.name;
        m_sheet.colors = job.colors;
    } else {
        m_jobName.clear();
        m_sheet.colors = DefaultColorScheme();
    }
    LoadJobCalcSettings(m_state.db, jobId, m_sheet.calc, nullptr);
    SetShownMonth(m_sheet.calc, DateTime::fromQDate(m_shownDate), m_holidayDefs);
    if (changed || force) {
        m_grid->setHeaderText(SheetColItemized, m_sheet.calc.itemizedColumnName);
        if (m_sheetView)
            loadMonth(true);
    }
    refreshStatus();
}

bool CHourlogDlg::selectEmployee(int employeeId) {
    const int index = m_employees->findData(employeeId);
    if (index < 0 || employeeId == -1)
        return false;
    m_employees->setCurrentIndex(index);
    employeeChosen(employeeId);
    return true;
}

void CHourlogDlg::employeeChosen(int employeeId) {
    commitPendingEdit();
    const bool switched = !m_sheetView;
    if (switched)
        showTimeSheetView();
    const bool changed = employeeId != m_sheet.employeeId || switched;
    m_employeeId = employeeId;
    m_state.settings.selEmployeeId = employeeId;
    if (changed) {
        saveLayout();
        EmployeeRecord employee;
        if (LoadEmployee(m_state.db, employeeId, employee, nullptr)) {
            m_employeeName = DisplayName(employee);
            m_sheet.readOnly = HasPassword(employee);
        } else {
            // Without the record there is no telling whether a password
            // protects it: keep the sheet locked.
            m_employeeName.clear();
            m_sheet.readOnly = true;
        }
        m_sheet.employeeId = employeeId;
    }
    updateReadOnlyDisplay();
    loadMonth(true);
    m_grid->setFocus();
}

// ---- the month

void CHourlogDlg::loadMonth(bool withLayout) {
    if (!m_sheetView)
        return;
    m_grid->setUpdatesEnabled(false);
    if (withLayout)
        applyLayout();
    SetShownMonth(m_sheet.calc, DateTime::fromQDate(m_shownDate), m_holidayDefs);
    if (!m_sheet.LoadMonth(m_employeeId))
        m_ctx.prompter->sound(PromptSound::Error);
    fillGridFromSheet();
    m_grid->setUpdatesEnabled(true);
    refreshStatus();
}

void CHourlogDlg::fillGridFromSheet() {
    const int keepRow = m_grid->currentRow();
    const int keepColumn = m_grid->currentColumn();
    m_grid->clearRows();
    for (int i = 0; i < m_sheet.rowCount(); ++i) {
        const SheetRow& r = m_sheet.rows()[i];
        m_grid->addRow(r.cells[SheetColDate], i, r.background, r.text);
        fillGridRow(i);
    }
    if (m_sheet.rowCount() > 0) {
        int row = keepRow;
        if (row < 0 || row >= m_sheet.rowCount()) {
            const QDate today = m_ctx.clock->today();
            row = (today.year() == m_shownDate.year() && today.month() == m_shownDate.month())
                      ? today.day() - 1
                      : 0;
        }
        m_grid->setCurrentCell(std::min(row, m_sheet.rowCount() - 1),
                               keepColumn < 0 ? SheetColTimeIn : keepColumn);
        m_grid->ensureCurrentCellVisible(false);
    }
}

void CHourlogDlg::fillGridRow(int row) {
    const SheetRow& r = m_sheet.rows()[row];
    for (int c = 0; c < SheetColumnCount; ++c) {
        m_grid->setCellText(row, c, r.cells[std::size_t(c)], SheetCellAlignment(c));
        m_grid->setCellReadOnly(row, c, r.readOnly[std::size_t(c)]);
    }
    m_grid->setCellFontFlags(row, SheetColDate, r.boldDate ? kCellFontBold : 0);
    m_grid->setRowColors(row, r.background, r.text);
}

void CHourlogDlg::reloadRow(int row) {
    if (!m_sheetView || row < 0 || row >= m_sheet.rowCount())
        return;
    m_sheet.ReloadRow(row);
    fillGridRow(row);
    refreshStatus();
}

void CHourlogDlg::applyLayout() {
    auto defs = DefaultSheetColumns(m_dateWidth, m_timeWidth, m_sheet.calc.itemizedColumnName);
    SheetColumnWidths widths{};
    bool found = false;
    if (m_employeeId != -1 && m_sheet.jobId != -1 &&
        LoadLayout(m_state.db, m_employeeId, m_sheet.jobId, widths, found) && found) {
        for (std::size_t i = 0; i < widths.size(); ++i)
            defs[i].width = std::max(2, widths[i]);
    }
    m_grid->defineColumns(defs, true);
}

void CHourlogDlg::saveLayout() {
    if (!m_sheetView || m_sheet.employeeId == -1 || m_sheet.jobId == -1)
        return;
    const std::vector<int> w = m_grid->columnWidths();
    SaveLayout(m_state.db, m_sheet.employeeId, m_sheet.jobId, QList<int>(w.begin(), w.end()));
}

void CHourlogDlg::resetColumns() {
    if (onStartPage()) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    m_grid->defineColumns(DefaultSheetColumns(m_dateWidth, m_timeWidth, m_sheet.calc.itemizedColumnName),
                          true);
    const std::vector<int> w = m_grid->columnWidths();
    if (!SaveLayout(m_state.db, m_sheet.employeeId, m_sheet.jobId, QList<int>(w.begin(), w.end())))
        m_ctx.prompter->sound(PromptSound::Error);
}

// ---- views

bool CHourlogDlg::onStartPage() const {
    return !m_sheetView;
}

void CHourlogDlg::showStartPage() {
    commitPendingEdit();
    std::vector<StartPageItem> items;
    QList<PickerEntry> employees;
    ListEmployees(m_state.db, m_ctx.userLocale, employees, nullptr);
    for (const PickerEntry& e : employees)
        items.push_back({e.text, e.id});
    m_grid->clearRows();
    m_grid->setStartPage(S(Str::GridStartTitle), S(Str::GridStartEmptyTitle), S(Str::MwStartLink), items);
    m_grid->setMode(CDataGrid::ModeStartPage, true);
    m_sheetView = false;
    m_sheet.LoadMonth(-1);
    m_sheet.employeeId = -1;
    m_sheet.readOnly = false;
    m_close->setText(S(Str::MwClose));
    m_print->setEnabled(false);
    m_logoff->setVisible(false);
    updateReadOnlyDisplay();
}

void CHourlogDlg::showTimeSheetView() {
    m_sheetView = true;
    m_grid->setMode(CDataGrid::ModeTable, true);
    m_close->setText(S(Str::MwLogoff));
    m_logoff->setVisible(true);
    m_print->setEnabled(true);
}

void CHourlogDlg::logoff() {
    if (!m_sheetView)
        return;
    commitPendingEdit();
    m_flashTimer.stop();
    m_password->setHighlight(false);
    m_password->clear();
    saveLayout();
    const int index = m_employees->findData(-1);
    m_filling = true;
    m_employees->setCurrentIndex(index);
    m_filling = false;
    m_employeeId = -1;
    m_state.settings.selEmployeeId = -1;
    showStartPage();
    refreshStatus();
    m_grid->setFocus();
}

void CHourlogDlg::logon() {
    const QString typed = m_password->text();
    if (typed.isEmpty()) {
        m_grid->setFocus();
        return;
    }
    m_password->clear();
    if (m_employeeId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    const UnlockResult r = UnlockSheet(m_state.db, *m_ctx.prompter, m_employeeId, typed, *m_ctx.clock);
    if (r == UnlockResult::WrongPassword) {
        startFlash();
        m_password->setFocus();
        return;
    }
    if (r == UnlockResult::Unlocked) {
        m_sheet.readOnly = false;
        // Unlocking opens the editable cells without reading the month again.
        for (int row = 0; row < m_grid->rowCount(); ++row)
            for (int c = 0; c < SheetColumnCount; ++c)
                if (IsEditableSheetColumn(c))
                    m_grid->setCellReadOnly(row, c, false);
    }
    updateReadOnlyDisplay();
    m_grid->setFocus();
}

void CHourlogDlg::enterPassword() {
    if (!m_sheetView || !m_sheet.readOnly) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    m_password->setFocus();
}

void CHourlogDlg::updateReadOnlyDisplay() {
    const bool locked = m_sheetView && m_sheet.readOnly;
    m_readOnlyLabel->setText(locked ? S(Str::MwReadOnly) : QString());
    m_passwordLabel->setVisible(locked);
    m_password->setVisible(locked);
    m_logon->setVisible(locked);
    const bool haveEmployee = m_employeeId != -1;
    m_empRemove->setEnabled(haveEmployee);
    m_empEdit->setEnabled(haveEmployee && !m_sheet.readOnly);
    m_close->setText(m_sheetView ? S(Str::MwLogoff) : S(Str::MwClose));
}

// ---- navigation

void CHourlogDlg::commitPendingEdit() {
    if (m_grid->isEditing())
        m_grid->commitEdit();
}

void CHourlogDlg::setShownDate(const QDate& date) {
    commitPendingEdit();
    m_shownDate = date;
    updateMonthLabels();
    SetShownMonth(m_sheet.calc, DateTime::fromQDate(m_shownDate), m_holidayDefs);
    if (m_sheetView)
        loadMonth(false);
    else
        refreshStatus();
}

void CHourlogDlg::moveMonths(int months) {
    setShownDate(ShiftShownDate(m_shownDate, months));
}

void CHourlogDlg::showToday() {
    setShownDate(m_ctx.clock->today());
}

void CHourlogDlg::updateMonthLabels() {
    m_monthLabel->setText(m_ctx.userLocale.standaloneMonthName(m_shownDate.month(), QLocale::LongFormat));
    m_yearLabel->setText(QString::number(m_shownDate.year()));
}

// ---- status bar

void CHourlogDlg::refreshStatus() {
    StatusInput in;
    in.startPage = !m_sheetView;
    in.employeeName = m_employeeName;
    in.jobName = m_jobName;
    in.calc = &m_sheet.calc;
    const int row = m_grid->currentRow();
    if (m_sheetView && row >= 0 && row < m_sheet.rowCount()) {
        const _WORKDAY_ITEM_DATA& item = m_sheet.rows()[row].item;
        in.currentRowDate = QDate(item.year, item.month, item.day);
    }
    const StatusTexts t = ComputeStatusTexts(in, m_ctx.userLocale);
    for (int i = 0; i < 8; ++i)
        m_panes[i]->setText(t.panes[std::size_t(i)]);
}

QString CHourlogDlg::statusText(int pane) const {
    return pane >= 0 && pane < 8 ? m_panes[std::size_t(pane)]->text() : QString();
}

// ---- the password box flash

void CHourlogDlg::startFlash() {
    if (m_flashTimer.isActive())
        return;
    m_blink = 8;
    m_flashTimer.start();
}

void CHourlogDlg::flashTick() {
    m_password->setHighlight(!m_password->highlight());
    if (--m_blink < 0) {
        m_flashTimer.stop();
        m_password->setHighlight(false);
    }
}

// ---- grid notifications

int CHourlogDlg::onGridNotify(DataGridNotify& n) {
    switch (n.code) {
    case DGN_QUERY_COMMAND:
        if (n.command == GridCmdResetColumns)
            return m_sheetView ? 1 : 0;
        return m_sheet.CanRunCommand(n.command, n.row, n.column) ? 1 : 0;
    case DGN_COMMAND:
        if (n.command == GridCmdResetColumns) {
            resetColumns();
            return 1;
        }
        return m_sheet.RunCommand(n.command, n.row, n.column) ? 1 : 0;
    case DGN_CELL_CHANGED:
        return m_sheet.SaveCell(n.row, n.column, n.text) ? 1 : 0;
    case DGN_BEGIN_EDIT:
        if (n.column == SheetColComments)
            n.text = m_sheet.StripHolidayPrefix(n.row, n.text);
        return 1;
    case DGN_CHAR:
        if (TimeSheetCharStartsEdit(n.character, n.column, m_grid->cellText(n.row, n.column),
                                    m_state.settings.requireReturnInGrid)) {
            n.text = QString(n.character);
            return 1;
        }
        return 0;
    case DGN_EDIT_REFUSED:
        if (m_sheet.readOnly && isTimeColumn(n.column))
            startFlash();
        return 0;
    case DGN_CURSOR_MOVED:
        if (n.selected == 1)
            refreshStatus();
        return 0;
    case DGN_START_PAGE_CLICK:
        if (n.kind == StartPageClickItem) {
            if (!selectEmployee(int(n.itemValue))) {
                m_ctx.prompter->sound(PromptSound::Error);
                return 0;
            }
            return 1;
        }
        if (n.kind == StartPageClickLink) {
            addEmployee();
            return 1;
        }
        return 0;
    }
    return 0;
}

void CHourlogDlg::onGridCommand(CDataGrid*, DGC code) {
    if (code == DGC_SELCHANGE)
        refreshStatus();
}

void CHourlogDlg::runGridShortcut(int code) {
    if (!m_sheetView)
        return;
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (!m_sheet.RunCommand(code, row, column))
        m_ctx.prompter->sound(PromptSound::Error);
}

// ---- jobs and employees

void CHourlogDlg::addJob() {
    const int jobId = runJobDialog(-1, false);
    if (jobId == -1) {
        // Cancelled: the list still shows what it showed.
        m_jobs->setCurrentIndex(std::max(0, m_jobs->findData(m_sheet.jobId)));
        return;
    }
    if (!fillJobList(jobId))
        m_ctx.prompter->message(S(Str::JobsReloadFailed), PromptIcon::Error);
    m_grid->setFocus();
}

int CHourlogDlg::runJobDialog(int jobId, bool firstRun) {
    CAddSite dlg(m_ctx, m_state.settings, m_state.db, m_state.persistentRowId, jobId, firstRun, this);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    m_state.defaultJobId = dlg.defaultJobId();
    return dlg.jobId();
}

void CHourlogDlg::editJob() {
    if (m_sheet.jobId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    saveLayout();
    if (runJobDialog(m_sheet.jobId, false) == -1)
        return;
    // Refilling the list reloads the month with the edited rules.
    if (!fillJobList(m_sheet.jobId))
        m_ctx.prompter->message(S(Str::JobsReloadFailed), PromptIcon::Error);
    m_grid->setFocus();
}

void CHourlogDlg::removeJob() {
    JobRemovalHooks hooks;
    hooks.reloadJobs = [this] {
        m_sheet.jobId = -1;
        return fillJobList(-1);
    };
    hooks.refresh = [this] { refreshStatus(); };
    RemoveJob(m_state.db, *m_ctx.prompter, m_sheet.jobId, hooks);
    m_grid->setFocus();
}

void CHourlogDlg::addEmployee() {
    CAddEmployee dlg(m_ctx, m_state.db, this);
    const int employeeId = dlg.exec() == QDialog::Accepted ? dlg.employeeId() : -1;
    if (employeeId == -1) {
        m_filling = true;
        m_employees->setCurrentIndex(m_employees->findData(m_employeeId));
        m_filling = false;
        return;
    }
    if (!fillEmployeeList(m_employeeId))
        m_ctx.prompter->message(S(Str::MwErrReloadEmployees), PromptIcon::Error);
    selectEmployee(employeeId);
}

void CHourlogDlg::editEmployee() {
    if (m_employeeId == -1 || m_sheet.readOnly || !m_sheetView) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    CEditEmployee dlg(m_ctx, m_state.db, m_employeeId, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The employee stays logged on: only the name may have changed.
    if (!fillEmployeeList(m_employeeId))
        m_ctx.prompter->message(S(Str::MwErrReloadEmployees), PromptIcon::Error);
    EmployeeRecord employee;
    if (LoadEmployee(m_state.db, m_employeeId, employee, nullptr))
        m_employeeName = DisplayName(employee);
    refreshStatus();
    m_grid->setFocus();
}

void CHourlogDlg::removeEmployee() {
    if (onStartPage())
        return;
    if (m_employeeId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    EmployeeRemovalHooks hooks;
    hooks.reloadEmployees = [this] {
        m_sheet.employeeId = -1;
        m_employeeId = -1;
        showStartPage();
        return fillEmployeeList(-1);
    };
    hooks.refresh = [this] { refreshStatus(); };
    RemoveEmployee(m_state.db, *m_ctx.prompter, m_employeeId, *m_ctx.clock, m_ctx.userLocale, hooks);
    m_grid->setFocus();
}

void CHourlogDlg::forceEmployeeRemoval() {
    if (onStartPage())
        return;
    if (m_employeeId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    CForceRemoveDlg dlg(m_ctx, m_state.db, m_employeeId, this);
    if (dlg.exec() == CForceRemoveDlg::StartRemoval)
        removeEmployee();
}

// ---- menu, preferences, about

std::unique_ptr<QMenu> CHourlogDlg::buildMoreMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const bool sheet = m_sheetView;
    const bool haveEmployee = m_employeeId != -1;
    bool employeeHasPassword = false;
    if (haveEmployee) {
        EmployeeRecord e;
        employeeHasPassword = LoadEmployee(m_state.db, m_employeeId, e, nullptr) && HasPassword(e);
    }
    auto item = [this](QMenu* m, Str text, bool enabled, auto fn) {
        QAction* a = m->addAction(S(text));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    item(menu.get(), Str::MenuPreferences, true, [this] { showPreferences(); });
    item(menu.get(), Str::MenuResetColumns, sheet, [this] { resetColumns(); });
    menu->addSeparator();
    item(menu.get(), Str::MenuManual, true, [this] { openManual(); });
    item(menu.get(), Str::MenuFeedback, true, [this] { sendFeedback(); });
    item(menu.get(), Str::MenuUpdates, true, [this] { openUpdates(); });
    item(menu.get(), Str::MenuBugReport, true, [this] { sendProblemReport(); });
    item(menu.get(), Str::MenuAbout, true, [this] { showAbout(); });
    menu->addSeparator();
    item(menu.get(), Str::MenuImport, true, [this] { importDatabase(-1); });
    item(menu.get(), Str::MenuExport, true, [this] { exportDatabase(); });
    item(menu.get(), Str::MenuEmpty, true, [this] { importDatabase(2); });
    menu->addSeparator();
    QMenu* job = menu->addMenu(S(Str::MenuJob));
    item(job, Str::MenuEditJob, true, [this] { editJob(); });
    item(job, Str::MenuAddJob, true, [this] { addJob(); });
    item(job, Str::MenuRemoveJob, true, [this] { removeJob(); });
    job->addSeparator();
    const bool haveJob = m_sheet.jobId != -1;
    item(job, Str::MenuJobPrintEmpty, haveJob, [this] { printSheet(PrintEmptyUnnamed); });
    QMenu* emp = menu->addMenu(S(Str::MenuEmployee));
    item(emp, Str::MenuEditEmployee, haveEmployee && !m_sheet.readOnly && sheet, [this] { editEmployee(); });
    item(emp, Str::MenuAddEmployee, true, [this] { addEmployee(); });
    item(emp, Str::MenuRemoveEmployee, haveEmployee && sheet, [this] { removeEmployee(); });
    item(emp, Str::MenuForceRemoval, sheet && haveEmployee && employeeHasPassword,
         [this] { forceEmployeeRemoval(); });
    emp->addSeparator();
    item(emp, Str::MenuEnterPassword, m_sheet.readOnly && sheet, [this] { enterPassword(); });
    item(emp, Str::MenuLogoff, sheet, [this] { logoff(); });
    emp->addSeparator();
    item(emp, Str::MenuEmpPrintEmpty, haveJob, [this] { printEmptySheet(); });
    item(emp, Str::MenuPrint, sheet, [this] { printSheet(PrintSheet); });
    item(emp, Str::PrintMenuSavePdf, sheet, [this] { savePdf(); });
    return menu;
}

void CHourlogDlg::showMoreMenu() {
    auto menu = buildMoreMenu();
    bool passwordChosen = false;
    connect(menu.get(), &QMenu::triggered, this,
            [&](QAction* a) { passwordChosen = a->text() == S(Str::MenuEnterPassword); });
    menu->exec(m_more->mapToGlobal(QPoint(0, m_more->height())));
    if (!passwordChosen)
        m_grid->setFocus();
}

void CHourlogDlg::exportDatabase() {
    commitPendingEdit();
    saveLayout();
    ExportCurrent current;
    current.jobId = m_sheet.jobId;
    current.employeeId = m_employeeId;
    current.day = m_shownDate.day();
    current.month = m_shownDate.month();
    current.year = m_shownDate.year();
    CExport dlg(m_ctx, m_state.db, current,
                [this] { return OpenDatabaseChecked(m_state.db, m_ctx, m_state.databasePath, false, false); }, this);
    if (dlg.exec() == CExport::Fatal)
        closeAfterFatalError();
}

void CHourlogDlg::closeAfterFatalError() {
    m_ctx.prompter->message(
        SF(Str::MwFatalAfterImport, {S(Str::MainTitle), QString::fromLatin1(AppInfo::kSupportAddress)}),
        PromptIcon::Error);
    // The database is gone: nothing may be saved on the way out.
    m_shutDown = true;
    done(QDialog::Rejected);
}

void CHourlogDlg::showPreferences() {
    commitPendingEdit();
    CPreferencesSheet sheet(this);
    sheet.addPage(new CSettingsGeneral(m_ctx, m_state.settings, m_state.db), S(Str::PrefsGeneral));
    sheet.addPage(new CSettingsPrinting(m_ctx, m_state.settings), S(Str::PrefsPrinting));
    sheet.addPage(new CSettingsHoli(m_ctx, m_state.db, m_holidayDefs), S(Str::PrefsHolidays));
    if (sheet.exec() != QDialog::Accepted)
        return;
    m_grid->setRequireReturn(m_state.settings.requireReturnInGrid);
    updateMonthLabels();
    if (m_sheetView) // rebuilds the shown year's holidays from the confirmed list
        loadMonth(false);
}

void CHourlogDlg::importDatabase(int mode, const QString& path) {
    commitPendingEdit();
    saveLayout();
    CImport dlg(m_ctx, MakeImportServices(m_ctx, m_state), mode, true, path, this);
    const int result = dlg.exec();
    if (result == CImport::Fatal) {
        closeAfterFatalError();
        return;
    }
    if (result != QDialog::Accepted) {
        m_grid->setFocus();
        return;
    }
    // Everything shown came from the old database: nothing of it may be
    // saved into the new one.
    m_grid->clearRows();
    m_sheetView = false;
    m_sheet.employeeId = -1;
    m_sheet.jobId = -1;
    m_employeeId = -1;
    m_state.settings.selEmployeeId = -1;
    if (!startUpSelection(true))
        reject();
}

bool CHourlogDlg::openImportFile(const QString& path) {
    DatabaseInfo info;
    if (path.isEmpty() || ReadImportFileInfo(path, m_ctx.tempFolder, info) == InfoSource::Unreadable) {
        m_ctx.prompter->sound(PromptSound::Error);
        return false;
    }
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    importDatabase(0, path);
    return true;
}

void CHourlogDlg::openCommandLineFiles() {
    const QStringList paths = std::exchange(m_commandLineFiles, {});
    for (const QString& path : paths) {
        DatabaseInfo info;
        if (ReadImportFileInfo(path, m_ctx.tempFolder, info) != InfoSource::Unreadable) {
            openImportFile(path);
            return;
        }
    }
    m_ctx.prompter->sound(PromptSound::Error);
}

// ---- dropped files

namespace {
// The first local file of a drag, or empty.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
} // namespace

void CHourlogDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!isEnabled() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    activateWindow();
}

void CHourlogDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (!isEnabled() || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CHourlogDlg::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) {
        m_ctx.prompter->sound(PromptSound::Error);
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drag source waits for the drop to end: the dialog comes after it.
    QTimer::singleShot(0, this, [this, path] { openImportFile(path); });
}

// ---- printing and help

namespace {
HelpServices SystemHelpServices() {
    HelpServices services;
    services.openPage = [](const QString& address, int* code) { return OpenSitePage(address, false, code); };
    services.sendMail = [](const QString& to, const QString& subject, const QString& body, QString* error) {
        return SendMailWithAttachment(to, subject, body, QString(), error);
    };
    services.errorText = [](int code) { return SystemErrorText(code); };
    return services;
}
} // namespace

void CHourlogDlg::printSheet(int mode) {
    commitPendingEdit();
    if (m_sheetView)
        saveLayout();
    PrintoutSource source{m_sheet.jobId, m_employeeId, m_shownDate, &m_holidayDefs};
    PrintHooks hooks;
    hooks.onStartPage = onStartPage();
    hooks.addEmployee = [this] { addEmployee(); };
    hooks.openPage = [](const QString& address, int* code) { return OpenSitePage(address, true, code); };
    QString written;
    {
        WaitCursor wait(*m_ctx.prompter);
        (void)PrintMonthSheet(m_state.db, m_ctx, m_state.settings, source, mode, hooks, &written);
    }
    if (!written.isEmpty() && !m_writtenPages.contains(written))
        m_writtenPages << written;
    m_grid->setFocus();
}

void CHourlogDlg::printEmptySheet() {
    if (m_sheet.jobId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    printSheet(m_employeeId != -1 ? PrintEmptyNamed : PrintEmptyUnnamed);
}

void CHourlogDlg::savePdf() {
    commitPendingEdit();
    PrintoutSource source{m_sheet.jobId, m_employeeId, m_shownDate, &m_holidayDefs};
    PrintHooks hooks;
    hooks.onStartPage = onStartPage();
    hooks.addEmployee = [this] { addEmployee(); };
    PrintResult result = PrintResult::NotRun;
    const std::optional<QString> page =
        PreparePrintoutPage(m_state.db, m_ctx, m_state.settings, source, PrintSheet, hooks, &result);
    if (!page) {
        m_grid->setFocus();
        return;
    }
    const QString suggested =
        QDir(m_ctx.documentsFolder)
            .filePath(QStringLiteral("%1 - %2 %3.pdf")
                          .arg(m_employeeName, m_ctx.userLocale.monthName(m_shownDate.month()),
                               QString::number(m_shownDate.year())));
    std::optional<QString> chosen =
        m_ctx.prompter->saveFileName(QString(S(Str::PrintMenuSavePdf)).remove(u'&'), suggested,
                                     {S(Str::PrintPdfFiles) + QStringLiteral(" (*.pdf)"),
                                      S(Str::PrintAllFiles) + QStringLiteral(" (*.*)")});
    if (chosen && !chosen->isEmpty()) {
        QString path = *chosen;
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        QString error;
        WaitCursor wait(*m_ctx.prompter);
        if (!WritePrintoutPdf(*page, path, PrintoutPageSize(m_ctx.userLocale), &error))
            m_ctx.prompter->message(SF(Str::PrintPdfFailed, {QDir::toNativeSeparators(path), error}),
                                    PromptIcon::Error);
    }
    m_grid->setFocus();
}

void CHourlogDlg::openManual() {
    QString written;
    (void)OpenUserGuide(m_ctx, SystemHelpServices(), &written);
    if (!written.isEmpty() && !m_writtenPages.contains(written))
        m_writtenPages << written;
}

void CHourlogDlg::openUpdates() {
    (void)OpenUpdatePage(m_ctx, SystemHelpServices());
}
void CHourlogDlg::sendFeedback() {
    (void)SendFeedback(m_ctx, SystemHelpServices());
}
void CHourlogDlg::sendProblemReport() {
    (void)SendProblemReport(m_ctx, SystemHelpServices());
}

void CHourlogDlg::showAbout() {
    CAboutDlg about(this);
    about.exec();
    m_grid->setFocus();
}

// ---- window events

void CHourlogDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_commandLineFiles.isEmpty())
        QTimer::singleShot(0, this, [this] { openCommandLineFiles(); });
    if (!m_state.settings.placementValid) {
        m_state.settings.placementValid = true;
        if (m_state.settings.windowMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void CHourlogDlg::recordPlacement() {
    if (!m_state.settings.placementValid)
        return;
    Settings& s = m_state.settings;
    s.windowMaximized = isMaximized();
    if (!isMinimized() && !isMaximized()) {
        const QRect g = geometry();
        s.windowRect = WindowRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
}

void CHourlogDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    refreshStatus();
    recordPlacement();
}

void CHourlogDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    recordPlacement();
}

void CHourlogDlg::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        recordPlacement();
}

void CHourlogDlg::keyPressEvent(QKeyEvent* event) {
    QWidget* focus = focusWidget();
    const bool inGrid = focus && (focus == m_grid || m_grid->isAncestorOf(focus));
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // Enter presses the focused button; anywhere else it runs the default
        // button: close on the start page, log off on a sheet.
        if (auto* button = qobject_cast<QAbstractButton*>(focus); button && button != m_close)
            button->click();
        else
            m_close->click();
        return;
    }
    // The grid keeps Escape: it cancels an edit there and must not close the window.
    if (event->key() == Qt::Key_Escape && inGrid) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CHourlogDlg::done(int result) {
    shutdown();
    QDialog::done(result);
}

void CHourlogDlg::shutdown() {
    if (m_shutDown)
        return;
    m_shutDown = true;
    commitPendingEdit();
    WaitCursor wait(*m_ctx.prompter);
    m_flashTimer.stop();
    m_password->setHighlight(false);
    saveLayout();
    recordPlacement();
    // The browser has long read the pages it was given.
    for (const QString& page : std::as_const(m_writtenPages))
        QFile::remove(page);
    m_writtenPages.clear();
}
