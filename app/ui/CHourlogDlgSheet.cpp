/*
 * Runs the hour log window's selection, views and navigation. It fills the job and employee
 * pickers from the database and switches between a start page that lists the employees and a month
 * time sheet grid. It keeps column widths for each employee and job pair, unlocks
 * password-protected sheets and keeps the status bar current. The methods share m_sheetView, the
 * m_filling guard, m_shownDate and m_sheet, which holds the ids, the read-only flag and the calc
 * settings. Most entry points commit a pending cell edit first and save the layout before the ids
 * change, so typing and widths reach the sheet they belong to.
 */
#include "app/ui/CHourlogDlg.h"

#include "app/ui/CEdit2.h"
#include "app/ui/KeyboardLocks.h"
#include "base/StringTable.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "store/Employees.h"
#include "store/Jobs.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// The main window's selection of job and employee, the month it shows, the
// start page and time sheet views, logon, navigation and the status bar.

// ---- selection

bool CHourlogDlg::startUpSelection(bool afterImport) {
    if (afterImport) {
        // A table that cannot be read leaves the built-in list in place.
        (void)LoadApplicationHolidays(m_state.db, m_holidayDefs, nullptr);
        updateMonthLabels();
    }
    // Only a normal start may open the last employee's sheet; after an import the start page is
    // always shown first.
    const bool autoLoad = !afterImport && m_state.settings.autoLoadLastEmployee;
    if (!autoLoad)
        showStartPage();

    int wantedJob = m_state.settings.selSiteId;
    // A default job id set in m_state wins over the saved selection, except after an import.
    if (!afterImport && m_state.defaultJobId != 0)
        wantedJob = m_state.defaultJobId;
    if (!fillJobList(wantedJob))
        m_ctx.prompter->message(S(Str::MwErrLoadJobs), PromptIcon::Error);

    // A job id of -1 after filling means no job exists and only the placeholder is listed. The
    // user must create one, and cancelling the job dialog ends start-up with false.
    if (m_sheet.jobId == -1) {
        auto settings = m_ctx.openSettings();
        // RanOnce reads 0 only before the first write below, so firstRun is true just once per
        // settings store.
        const bool firstRun = ReadSettingInt(*settings, QStringLiteral("RanOnce"), 0) == 0;
        // Not kept, the welcome shows again next time; the exit's save of the
        // settings tells of a store that cannot be written.
        (void)WriteSettingInt(*settings, QStringLiteral("RanOnce"), 1);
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
    // With auto-load, a remembered employee still in the list opens straight into their sheet;
    // otherwise the start page stays.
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
    // m_filling stays true while the picker is cleared and refilled, so code that checks it can
    // tell these index changes apart from the user's.
    m_filling = true;
    m_jobs->clear();
    int selected = -1;
    for (const PickerEntry& e : jobs) {
        m_jobs->addItem(e.text, e.id);
        if (e.id == wantedJobId)
            selected = m_jobs->count() - 1;
    }
    // An empty table gets a placeholder entry with id -1. A wanted id that is not listed falls
    // back to the first job: for ids {5, 9} and a wanted 7, job 5 is chosen.
    if (m_jobs->count() == 0)
        m_jobs->addItem(fillPrintf(S(Str::MwPlaceholder), {S(Str::MwAddNewJob)}), -1);
    else if (selected == -1)
        selected = 0;
    // The max covers the placeholder case, where selected is still -1.
    m_jobs->setCurrentIndex(std::max(selected, 0));
    m_filling = false;
    const int jobId = m_jobs->currentData().toInt();
    // force makes jobChanged reset the header and reload the month even when the job id did not
    // change.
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
    // Unlike the job list, an employee that is not found leaves selected at -1. That clears the
    // picker's current entry and makes m_employeeId -1.
    if (employees.isEmpty()) {
        m_employees->addItem(fillPrintf(S(Str::MwPlaceholder), {S(Str::MwAddNewEmployee)}), -1);
        selected = 0;
    }
    m_employees->setCurrentIndex(selected);
    m_filling = false;
    m_employeeId = selected >= 0 ? m_employees->itemData(selected).toInt() : -1;
    m_state.settings.selEmployeeId = m_employeeId;
    // The start page is shown when there is no employee, or when the sheet is not already showing.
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
    // saveLayout runs before m_sheet.jobId changes, so the widths go to the pair that was shown.
    const bool changed = jobId != m_sheet.jobId;
    if (changed) {
        saveLayout();
        m_sheet.jobId = jobId;
        m_state.settings.selSiteId = jobId;
    }
    JobRecord job;
    const bool jobRead = jobId != -1 && LoadJob(m_state.db, jobId, job, nullptr);
    if (jobRead) {
        m_jobName = job.name;
        m_sheet.colors = job.colors;
    } else {
        m_jobName.clear();
        m_sheet.colors = DefaultColorScheme();
    }
    // Without a job the sheet counts with the 24-hour settings; a job that
    // cannot be read would be counted so too, and the user is told.
    const bool settingsRead = LoadJobCalcSettings(m_state.db, jobId, m_sheet.calc, nullptr);
    if (jobId != -1 && (!jobRead || !settingsRead))
        m_ctx.prompter->message(S(Str::MwErrLoadJobs), PromptIcon::Error);
    // The calc settings were just replaced, so the shown month and holidays are set on them again.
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
    // The placeholder's id -1 is never accepted as a choice.
    if (index < 0 || employeeId == -1)
        return false;
    m_employees->setCurrentIndex(index);
    employeeChosen(employeeId);
    return true;
}

void CHourlogDlg::employeeChosen(int employeeId) {
    commitPendingEdit();
    // Coming from the start page counts as a change even for the same employee, so the name and
    // lock are read again.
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
            // An employee with a password opens read-only until logon unlocks the sheet.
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
    // The month is reloaded each time, together with the layout stored for this employee.
    loadMonth(true);
    m_grid->setFocus();
}

// ---- the month

void CHourlogDlg::loadMonth(bool withLayout) {
    if (!m_sheetView)
        return;
    // Updates stay off while the rows are rebuilt, so the grid repaints once at the end.
    m_grid->setUpdatesEnabled(false);
    if (withLayout)
        applyLayout();
    SetShownMonth(m_sheet.calc, DateTime::fromQDate(m_shownDate), m_holidayDefs);
    // A failed load only sounds; the grid then shows whatever the sheet now holds.
    if (!m_sheet.LoadMonth(m_employeeId))
        m_ctx.prompter->sound(PromptSound::Error);
    fillGridFromSheet();
    m_grid->setUpdatesEnabled(true);
    refreshStatus();
}

void CHourlogDlg::fillGridFromSheet() {
    // The current cell is kept across the refill when it still fits the new month.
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
        // An out-of-range row falls to today's row if the shown month is the current one, else to
        // row 0. On the 14th of the shown month this gives row 13; the min below keeps it within
        // the rows.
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
        // Each cell takes its text, read-only flag and alignment from the sheet row.
        m_grid->setCellText(row, c, r.cells[std::size_t(c)], SheetCellAlignment(c));
        m_grid->setCellReadOnly(row, c, r.readOnly[std::size_t(c)]);
    }
    m_grid->setCellFontFlags(row, SheetColDate, r.boldDate ? kCellFontBold : 0);
    m_grid->setRowColors(row, r.background, r.text);
}

void CHourlogDlg::reloadRow(int row) {
    if (!m_sheetView || row < 0 || row >= m_sheet.rowCount())
        return;
    if (!m_sheet.ReloadRow(row))                   // shows the row through showReloadedRow
        m_ctx.prompter->sound(PromptSound::Error); // it may not show what is stored
}

void CHourlogDlg::showReloadedRow(int row) {
    // The grid's own row count is checked too, since the sheet can hold rows the grid has not yet
    // been given.
    if (!m_sheetView || row < 0 || row >= m_sheet.rowCount() || row >= m_grid->rowCount())
        return;
    fillGridRow(row);
    refreshStatus();
}

void CHourlogDlg::applyLayout() {
    measureDefaultColumns();
    // The defaults come from the measured date and time widths. A stored layout then overrides
    // every stored column, with each width at least 2: a stored 0 becomes 2.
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
    // Widths are stored under m_sheet's ids, the sheet actually shown, not under the picker's
    // m_employeeId.
    if (!m_sheetView || m_sheet.employeeId == -1 || m_sheet.jobId == -1)
        return;
    const std::vector<int> w = m_grid->columnWidths();
    // The widths are a convenience and nothing typed is lost when they cannot
    // be kept: the error sound tells it, wherever the save came from.
    if (!SaveLayout(m_state.db, m_sheet.employeeId, m_sheet.jobId, QList<int>(w.begin(), w.end())))
        m_ctx.prompter->sound(PromptSound::Error);
}

void CHourlogDlg::resetColumns() {
    // The start page has no columns to reset, so the request only sounds.
    if (onStartPage()) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    measureDefaultColumns();
    m_grid->defineColumns(DefaultSheetColumns(m_dateWidth, m_timeWidth, m_sheet.calc.itemizedColumnName),
                          true);
    // Saving the defaults replaces the stored widths, so the reset lasts.
    saveLayout();
}

// ---- views

bool CHourlogDlg::onStartPage() const {
    return !m_sheetView;
}

void CHourlogDlg::showStartPage() {
    commitPendingEdit();
    m_grid->clearRows();
    m_sheetView = false;
    // The page lists the employees as they are now; while the window is not
    // up yet (start-up), it is built once, as it shows.
    m_startPageStale = true;
    // A start page that is stale and not yet visible is built later through buildStartPage.
    if (isVisible())
        buildStartPage();
    (void)m_sheet.LoadMonth(-1); // empties the sheet: nothing is read
    m_sheet.employeeId = -1;
    m_sheet.readOnly = false;
    m_close->setText(S(Str::MwClose));
    m_print->setEnabled(false);
    m_logoff->setVisible(false);
    m_employeeName.clear();
    updateReadOnlyDisplay();
    // Whatever led here (log off, a removed employee, an import), the panes
    // must not keep the sheet that went.
    refreshStatus();
}

void CHourlogDlg::buildStartPage() {
    // The page is rebuilt at most once for each time it is marked stale, and only while it is the
    // view shown.
    if (m_sheetView || !m_startPageStale)
        return;
    m_startPageStale = false;
    std::vector<StartPageItem> items;
    QList<PickerEntry> employees;
    ListEmployees(m_state.db, m_ctx.userLocale, employees, nullptr);
    for (const PickerEntry& e : employees)
        items.push_back({e.text, e.id});
    m_grid->setStartPage(S(Str::GridStartTitle), S(Str::GridStartEmptyTitle), S(Str::MwStartLink), items);
    m_grid->setMode(CDataGrid::ModeStartPage, true);
}

void CHourlogDlg::showTimeSheetView() {
    m_sheetView = true;
    // The start page must be rebuilt when it is shown again, and showStartPage marks it stale.
    m_startPageStale = false;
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
    // findData(-1) picks the placeholder entry; without one it gives -1, which leaves no employee
    // current.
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
    // An empty box only returns the focus to the grid.
    if (typed.isEmpty()) {
        m_grid->setFocus();
        return;
    }
    // The typed text is cleared before any check, so it never stays in the box.
    m_password->clear();
    if (m_employeeId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    // A wrong password flashes the box and keeps the focus there. Unlocked opens the editable
    // cells, and any other result only refreshes the display.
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
    // The lock display and password box show only for a read-only sheet in the time sheet view.
    const bool locked = m_sheetView && m_sheet.readOnly;
    m_readOnlyLabel->setText(locked ? S(Str::MwReadOnly) : QString());
    m_passwordLabel->setVisible(locked);
    m_password->setVisible(locked);
    m_logon->setVisible(locked);
    // As the More menu's Remove Employee and Edit Employee: only for the
    // employee whose time sheet is shown.
    const bool haveEmployee = m_employeeId != -1 && m_sheetView;
    m_empRemove->setEnabled(haveEmployee);
    // Editing the employee also needs the sheet unlocked.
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
    // The sheet view reloads without re-applying the layout, so the column widths stay as the user
    // left them.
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
    // A row date is given only when the current row is within the sheet.
    if (m_sheetView && row >= 0 && row < m_sheet.rowCount()) {
        const _WORKDAY_ITEM_DATA& item = m_sheet.rows()[row].item;
        in.currentRowDate = QDate(item.year, item.month, item.day);
    }
    in.capsLock = m_locks->capsLock();
    in.numLock = m_locks->numLock();
    const StatusTexts t = ComputeStatusTexts(in, m_ctx.userLocale);
    // There are eight panes; panes 6 and 7 hold the CAPS and NUM indicators.
    for (int i = 0; i < 8; ++i) {
        const QString& text = t.panes[std::size_t(i)];
        m_panes[i]->setText(text);
        // CAPS and NUM take room only while their lock is on: the names need it more.
        if (i >= 6)
            m_panes[i]->setVisible(!text.isEmpty());
    }
}

QString CHourlogDlg::statusText(int pane) const {
    // A pane outside 0–7 gives an empty string.
    return pane >= 0 && pane < 8 ? m_panes[std::size_t(pane)]->text() : QString();
}

// ---- the password box flash

void CHourlogDlg::startFlash() {
    // A second wrong password while flashing does not restart the count.
    if (m_flashTimer.isActive())
        return;
    // Each tick toggles the highlight and counts down. Starting at 8, the ninth tick takes the
    // count to -1, so there are nine toggles and the highlight is then forced off.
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
