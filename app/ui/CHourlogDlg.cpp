#include "app/ui/CHourlogDlg.h"

#include "app/ui/CEdit2.h"
#include "app/ui/KeyboardLocks.h"
#include "base/StringTable.h"
#include "base/ui/QtTextClipboard.h"
#include "exchange/Printout.h"
#include "hours/Holidays.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

// The main window's construction, its controls and shortcuts, and its window
// events. The selection, the month and the views are in CHourlogDlgSheet.cpp,
// the commands (grid notifications, jobs, employees, the menu) in
// CHourlogDlgCommands.cpp.

namespace {
// A status bar pane. It asks for the room of its text (or of `room`, a text
// it keeps room for, whichever is wider) but may be made narrower down to an
// ellipsis, so that the bar never holds the window wider than its placement;
// a cut text shows whole in the tooltip. Amounts keep no room for larger
// amounts: on a small screen that room would be taken from the names.
class StatusPane : public QLabel {
  public:
    // How narrow a pane may become: a name or a note down to an ellipsis, an
    // amount down to its own text, a keyboard word never below its room.
    enum class Shrink { ToEllipsis, ToText, Never };
    StatusPane(const QString& room, Shrink shrink, QWidget* parent)
        : QLabel(parent), m_room(room), m_shrink(shrink) {
        setTextFormat(Qt::PlainText); // names as typed, never markup
    }
    QSize sizeHint() const override {
        const QFontMetrics fm = fontMetrics();
        const int w = std::max(fm.horizontalAdvance(text()), fm.horizontalAdvance(m_room));
        return {w + margins(), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override {
        const QFontMetrics fm = fontMetrics();
        const int w = m_shrink == Shrink::Never    ? fm.horizontalAdvance(m_room)
                      : m_shrink == Shrink::ToText ? fm.horizontalAdvance(text())
                                                   : fm.horizontalAdvance(QStringLiteral("\u2026"));
        return {w + margins(), QLabel::minimumSizeHint().height()};
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            const QRect r = contentsRect().adjusted(margin(), 0, -margin(), 0);
            if (fontMetrics().horizontalAdvance(text()) > r.width())
                QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QLabel::event(e);
    }

  private:
    int margins() const { return 2 * margin() + frameWidth() * 2 + 6; }
    QString m_room;
    Shrink m_shrink;
};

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
      m_sheet(state.db, ctx.userLocale, *ctx.clock, *ctx.prompter, ClipboardOf(ctx)) {
    setWindowTitle(S(Str::MainTitle));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setAcceptDrops(true);
    m_shownDate = ctx.clock->today();
    m_sheet.onPasswordWanted = [this] { startFlash(); };
    // The grid is still busy with the edit that caused the save: reload after it.
    m_sheet.postReload = [this](int row) { QTimer::singleShot(0, this, [this, row] { reloadRow(row); }); };
    // Every reload of a row, whatever started it, reaches the grid and the totals.
    m_sheet.onRowReloaded = [this](int row) { showReloadedRow(row); };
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
    // Wide enough for most names, narrow enough that the window can take a
    // small screen's placement; the lists grow with the window.
    m_jobs->setMinimumContentsLength(12);
    m_jobs->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    jobLabel->setBuddy(m_jobs);
    m_jobAdd = smallButton(S(Str::MwPlus), this);
    m_jobRemove = smallButton(S(Str::MwMinus), this);
    m_jobEdit = smallButton(S(Str::MwDots), this);

    auto* empLabel = new QLabel(S(Str::MwEmployee), this);
    m_employees = new QComboBox(this);
    m_employees->setMinimumContentsLength(12);
    m_employees->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    empLabel->setBuddy(m_employees);
    m_empAdd = smallButton(S(Str::MwPlus), this);
    m_empRemove = smallButton(S(Str::MwMinus), this);
    m_empEdit = smallButton(S(Str::MwDots), this);

    m_passwordLabel = new QLabel(S(Str::MwPassword), this);
    m_password = new CEdit2(this);
    m_password->setFixedWidth(fontMetrics().averageCharWidth() * 12);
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
    auto* today = smallButton(S(Str::MwToday), this);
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

    m_locks = new KeyboardLocks(this);
    connect(m_locks, &KeyboardLocks::changed, this, &CHourlogDlg::refreshStatus);
    m_statusBar = new QStatusBar(this);
    m_statusBar->setSizeGripEnabled(false);
    for (int i = 0; i < 8; ++i) {
        // The names give way first; the lunch note and the amounts keep their
        // words, the keyboard panes the room of theirs.
        const auto shrink = i >= 6             ? StatusPane::Shrink::Never
                            : i == 0 || i >= 3 ? StatusPane::Shrink::ToText
                                               : StatusPane::Shrink::ToEllipsis;
        const QString room = i == 6 ? S(Str::StatusCaps) : i == 7 ? S(Str::StatusNum) : QString();
        m_panes[i] = new StatusPane(room, shrink, this);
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
    row1->addWidget(m_logoff);

    auto* row2 = new QHBoxLayout;
    row2->addWidget(prevMonth);
    row2->addWidget(m_monthLabel);
    row2->addWidget(nextMonth);
    row2->addSpacing(8);
    row2->addWidget(prevYear);
    row2->addWidget(m_yearLabel);
    row2->addWidget(nextYear);
    row2->addSpacing(8);
    row2->addWidget(today);
    row2->addSpacing(8);
    row2->addWidget(m_readOnlyLabel);
    // The logon controls come and go with the lock: beside READ-ONLY they take
    // room from the free end of the row, never from the job and employee names.
    row2->addWidget(m_passwordLabel);
    row2->addWidget(m_password);
    row2->addWidget(m_logon);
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
    QWidget* order[] = {m_jobs,     m_jobAdd, m_jobRemove, m_jobEdit, m_employees, m_empAdd, m_empRemove,
                        m_empEdit,  m_logoff, prevMonth,   nextMonth, prevYear,    nextYear, today,
                        m_password, m_logon,  m_grid,      about,     m_more,      m_print,  m_close};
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
    // Hundreds of texts to lay out: done once, when a time sheet first
    // needs the widths, not while the start page is on its way.
    if (m_columnsMeasured)
        return;
    m_columnsMeasured = true;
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
    // A table that cannot be read leaves the built-in list in place.
    (void)LoadApplicationHolidays(m_state.db, m_holidayDefs, nullptr);
    // The start page shows no columns: the measured widths come with the
    // first time sheet (applyLayout).
    m_grid->defineColumns(DefaultSheetColumns(m_dateWidth, m_timeWidth, S(Str::ColItemized)), true);
    setShownDate(m_shownDate);
    // In its place before the start-up selection, so that the first-run job
    // dialog opens over where the window will show, not in a corner.
    const WindowRect& placement = m_state.settings.windowRect;
    setGeometry(placement.left, placement.top, placement.width(), placement.height());
    if (!startUpSelection(false))
        return false;
    // The window may shrink to its designed width by that width / 2.5, or to
    // the placement when that is narrower (a small screen): the controls give
    // way down to their own minimum.
    m_initialWidth = std::max(std::min(sizeHint().width(), placement.width()), minimumSizeHint().width());
    setMinimumSize(m_initialWidth, static_cast<int>(m_initialWidth / 2.5));
    setGeometry(placement.left, placement.top, placement.width(), placement.height());
    return true;
}

// ---- window events

void CHourlogDlg::showEvent(QShowEvent* event) {
    buildStartPage();
    QDialog::showEvent(event);
    if (!m_commandLineFiles.isEmpty())
        QTimer::singleShot(0, this, [this] { openCommandLineFiles(); });
    // The month may have been scrolled into view while the grid had no size
    // yet; now that it has, the dates show from their left edge.
    if (m_sheetView && !event->spontaneous()) {
        m_grid->horizontalScrollBar()->setValue(0);
        m_grid->ensureCurrentCellVisible(false);
    }
    if (!m_state.settings.placementValid) {
        m_state.settings.placementValid = true;
        if (m_state.settings.windowMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        // The month index of a large file takes a second or more to build:
        // once the window has painted, on a thread of its own.
        QTimer::singleShot(kMonthIndexDelayMs, this, [this] { startMonthIndexBuild(); });
    }
}

void CHourlogDlg::startMonthIndexBuild() {
    if (!m_shutDown && m_state.db.IsOpen())
        m_state.monthIndex.start(m_state.databasePath);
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
    // A build under way is rolled back: the next start builds the index.
    m_state.monthIndex.stop();
    m_flashTimer.stop();
    m_password->setHighlight(false);
    saveLayout();
    recordPlacement();
    // The browser has long read the pages it was given.
    for (const QString& page : std::as_const(m_writtenPages))
        QFile::remove(page);
    m_writtenPages.clear();
}
