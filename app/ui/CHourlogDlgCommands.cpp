/*
 * The main window's command handlers, which all work on the shared view state: m_sheet (the shown
 * job, employee and rows), m_employeeId, m_sheetView and m_state. Grid notifications and shortcuts
 * go to the TimeSheet, apart from column reset and start-page clicks, which the window handles
 * itself. Job and employee commands run a dialog and then refill the matching combo list. Import
 * and export stop the background month index before their dialog and restart it afterwards, and
 * close the window on a Fatal result. Commands that change what is shown first call
 * commitPendingEdit, and often saveLayout, so the typed cell and the column widths reach the old
 * view.
 */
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
#include "exchange/Backups.h"
#include "exchange/Printout.h"
#include "exchange/ui/CExport.h"
#include "exchange/ui/CImport.h"
#include "exchange/ui/PdfPrintout.h"
#include "grid/TimeSheetTyping.h"
#include "hours/ui/CAddSite.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/ui/CAddEmployee.h"
#include "store/ui/CEditEmployee.h"
#include "store/ui/CForceRemoveDlg.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// The main window's commands: the grid's notifications and shortcuts, the
// job and employee commands, the More menu, the preferences and the About box.

namespace {
// Inclusive range: every column numbered from SheetColTimeIn to SheetColTimeOut counts as a time
// column.
bool isTimeColumn(int column) {
    return column >= SheetColTimeIn && column <= SheetColTimeOut;
}
} // namespace

// ---- grid notifications

int CHourlogDlg::onGridNotify(DataGridNotify& n) {
    // The grid reads 1 as handled or allowed and 0 as refused; any code not listed here also
    // returns 0.
    switch (n.code) {
    case DGN_QUERY_COMMAND:
        // Column reset is the window's command, not the sheet's, so it is offered only while the
        // time sheet is shown.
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
        // The editor opens on the comment text with the holiday prefix stripped, so the prefix is
        // never edited as part of the comment.
        if (n.column == SheetColComments)
            n.text = m_sheet.StripHolidayPrefix(n.row, n.text);
        return 1;
    case DGN_CHAR:
        // A typed key opens the editor only when TimeSheetCharStartsEdit allows it for this
        // column, cell text and the require-Return setting; that key then becomes the editor's
        // first text.
        if (TimeSheetCharStartsEdit(n.character, n.column, m_grid->cellText(n.row, n.column),
                                    m_state.settings.requireReturnInGrid)) {
            n.text = QString(n.character);
            return 1;
        }
        return 0;
    case DGN_EDIT_REFUSED:
        // Only a refused time cell on a read-only sheet flashes; other refusals stay silent.
        if (m_sheet.readOnly && isTimeColumn(n.column))
            startFlash();
        return 0;
    case DGN_CURSOR_MOVED:
        // The status is refreshed only when the notification reports selected equal to 1.
        if (n.selected == 1)
            refreshStatus();
        return 0;
    case DGN_START_PAGE_CLICK:
        // Clicking an employee item selects that employee, and a failure beeps; the link runs Add
        // Employee; any other kind returns 0.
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

// Only selection changes refresh the status bar; other grid commands are ignored.
void CHourlogDlg::onGridCommand(CDataGrid*, DGC code) {
    if (code == DGC_SELCHANGE)
        refreshStatus();
}

void CHourlogDlg::runGridShortcut(int code) {
    // Shortcuts do nothing on the start page; on the sheet they act on the current cell and beep
    // when the sheet refuses.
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
    // Refilling with the new job's ID makes it the selected job.
    if (!fillJobList(jobId))
        m_ctx.prompter->message(S(Str::JobsReloadFailed), PromptIcon::Error);
    m_grid->setFocus();
}

int CHourlogDlg::runJobDialog(int jobId, bool firstRun) {
    CAddSite dlg(m_ctx, m_state.settings, m_state.db, m_state.persistentRowId, jobId, firstRun, this);
    if (dlg.exec() != QDialog::Accepted)
        return -1;
    // The default job is taken from the dialog only when it is accepted.
    m_state.defaultJobId = dlg.defaultJobId();
    return dlg.jobId();
}

void CHourlogDlg::editJob() {
    // Editing needs a selected job; the edit and layout are saved first because refilling the list
    // reloads the month.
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
        // The job ID is cleared before the refill so that nothing stays tied to the removed job.
        m_sheet.jobId = -1;
        return fillJobList(-1);
    };
    hooks.refresh = [this] { refreshStatus(); };
    // The command has told the user how it ended, and the hooks have shown it.
    (void)RemoveJob(m_state.db, *m_ctx.prompter, m_sheet.jobId, hooks);
    m_grid->setFocus();
}

void CHourlogDlg::addEmployee() {
    CAddEmployee dlg(m_ctx, m_state.db, this);
    // Cancel and an accepted dialog without an employee both give -1.
    const int employeeId = dlg.exec() == QDialog::Accepted ? dlg.employeeId() : -1;
    if (employeeId == -1) {
        // m_filling is raised around the index change, as it is during list filling.
        m_filling = true;
        m_employees->setCurrentIndex(m_employees->findData(m_employeeId));
        m_filling = false;
        return;
    }
    // The refill keeps the current employee; the new one is then selected, and the result of that
    // selection is not checked.
    if (!fillEmployeeList(m_employeeId))
        m_ctx.prompter->message(S(Str::MwErrReloadEmployees), PromptIcon::Error);
    selectEmployee(employeeId);
}

void CHourlogDlg::editEmployee() {
    // Same conditions as the enabling of Edit Employee in the More menu.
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
    // If the record cannot be loaded, the old display name stays.
    if (LoadEmployee(m_state.db, m_employeeId, employee, nullptr))
        m_employeeName = DisplayName(employee);
    refreshStatus();
    m_grid->setFocus();
}

void CHourlogDlg::removeEmployee() {
    // Removal needs a selected employee and the time sheet view.
    if (m_employeeId == -1 || onStartPage()) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    commitPendingEdit();
    EmployeeRemovalHooks hooks;
    hooks.reloadEmployees = [this] {
        // Both employee IDs are cleared and the start page shown before the refill, so the grid no
        // longer shows the removed employee.
        m_sheet.employeeId = -1;
        m_employeeId = -1;
        showStartPage();
        return fillEmployeeList(-1);
    };
    hooks.refresh = [this] { refreshStatus(); };
    // The command has told the user how it ended, and the hooks have shown it.
    (void)RemoveEmployee(m_state.db, *m_ctx.prompter, m_employeeId, *m_ctx.clock, m_ctx.userLocale, hooks);
    m_grid->setFocus();
}

void CHourlogDlg::forceEmployeeRemoval() {
    if (m_employeeId == -1 || onStartPage()) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    CForceRemoveDlg dlg(m_ctx, m_state.db, m_employeeId, this);
    // Only the StartRemoval result goes on to the normal removal, which checks its own conditions
    // again.
    if (dlg.exec() == CForceRemoveDlg::StartRemoval)
        removeEmployee();
}

// ---- menu, preferences, about

std::unique_ptr<QMenu> CHourlogDlg::buildMoreMenu() {
    // Every enabled flag is worked out once here, so a built menu shows the state at the moment it
    // was built.
    auto menu = std::make_unique<QMenu>(this);
    const bool sheet = m_sheetView;
    const bool haveEmployee = m_employeeId != -1;
    bool employeeHasPassword = false;
    if (haveEmployee) {
        EmployeeRecord e;
        // A failed load counts as having no password, which disables Force Removal.
        employeeHasPassword = LoadEmployee(m_state.db, m_employeeId, e, nullptr) && HasPassword(e);
    }
    // Adds an action to menu m, sets whether it is enabled and connects it to fn; the action is
    // returned but not used here.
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
    // The Job submenu always prints the sheet without a name, while the Employee submenu's entry
    // goes through printEmptySheet, which adds the name when an employee is selected.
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
    // The triggered handler records, by comparing the action's text, whether Enter Password was
    // chosen; in that case the grid does not take the focus back afterwards.
    bool passwordChosen = false;
    connect(menu.get(), &QMenu::triggered, this,
            [&](QAction* a) { passwordChosen = a->text() == S(Str::MenuEnterPassword); });
    // The menu opens under the More button's lower left corner; exec blocks, and the unique_ptr
    // deletes the menu on return.
    menu->exec(m_more->mapToGlobal(QPoint(0, m_more->height())));
    if (!passwordChosen)
        m_grid->setFocus();
}

void CHourlogDlg::exportDatabase() {
    commitPendingEdit();
    saveLayout();
    // The export dialog receives the shown job, employee and date.
    ExportCurrent current;
    current.jobId = m_sheet.jobId;
    current.employeeId = m_employeeId;
    current.day = m_shownDate.day();
    current.month = m_shownDate.month();
    current.year = m_shownDate.year();
    // The database export closes the file and copies it: no other connection
    // may be writing to it then.
    m_state.monthIndex.stop();
    CExport dlg(
        m_ctx, m_state.db, current,
        [this] { return OpenDatabaseChecked(m_state.db, m_ctx, m_state.databasePath, false, false); }, this);
    // Any result other than Fatal restarts the index build, a cancelled export included.
    if (dlg.exec() == CExport::Fatal) {
        closeAfterFatalError();
        return;
    }
    startMonthIndexBuild();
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
    // Three pages are added; the holiday page works directly on m_holidayDefs.
    sheet.addPage(new CSettingsGeneral(m_ctx, m_state.settings, m_state.db), S(Str::PrefsGeneral));
    sheet.addPage(new CSettingsPrinting(m_ctx, m_state.settings), S(Str::PrefsPrinting));
    sheet.addPage(new CSettingsHoli(m_ctx, m_state.db, m_holidayDefs), S(Str::PrefsHolidays));
    if (sheet.exec() != QDialog::Accepted)
        return;
    // The new settings are applied only after the sheet is accepted: the Return rule goes to the
    // grid and the month labels are redrawn.
    m_grid->setRequireReturn(m_state.settings.requireReturnInGrid);
    updateMonthLabels();
    if (m_sheetView) // rebuilds the shown year's holidays from the confirmed list
        loadMonth(false);
}

void CHourlogDlg::importDatabase(int mode, const QString& path) {
    commitPendingEdit();
    saveLayout();
    // The import backs the file up and replaces it: no other connection may
    // be writing to it then. The new file gets its index in turn.
    m_state.monthIndex.stop();
    // Mode -1 reopens the mode used last time; path fills the file field.
    CImport dlg(m_ctx, MakeImportServices(m_ctx, m_state), mode, true, path, this);
    const int result = dlg.exec();
    if (result == CImport::Fatal) {
        closeAfterFatalError();
        return;
    }
    // The index is restarted for every result other than Fatal, and that happens before acceptance
    // is checked.
    startMonthIndexBuild();
    if (result != QDialog::Accepted) {
        m_grid->setFocus();
        return;
    }
    // Everything shown came from the old database: nothing of it may be
    // saved into the new one.
    m_grid->clearRows();
    // The view, both employee IDs, the job and the saved employee choice are reset before the
    // start-up selection runs on the new file; if that selection fails, the window is rejected.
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
    // An empty path, or a file whose information cannot be read, beeps and returns false.
    if (path.isEmpty() || ReadImportFileInfo(path, m_ctx.tempFolder, info) == InfoSource::Unreadable) {
        m_ctx.prompter->sound(PromptSound::Error);
        return false;
    }
    // The window is brought forward before the import dialog opens over it.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    importDatabase(0, path);
    return true;
}

void CHourlogDlg::openCommandLineFiles() {
    // std::exchange empties the stored list, so these files are handled once; the first readable
    // file opens, the rest are ignored, and when none can be read, an empty list included, the
    // user hears one beep.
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
    // Only the first URL is looked at: when it is not a local file the result is empty, even if
    // later URLs are local.
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    return !urls.isEmpty() && urls.first().isLocalFile() ? urls.first().toLocalFile() : QString();
}
} // namespace

void CHourlogDlg::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag with URLs is accepted as a copy while the window is enabled; whether it holds a
    // usable local file is checked only at the drop.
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
    // Help pages are opened with false as the second argument, whereas printSheet's hook passes
    // true.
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
    // The layout is saved only while the time sheet is shown.
    if (m_sheetView)
        saveLayout();
    PrintoutSource source{m_sheet.jobId, m_employeeId, m_shownDate, &m_holidayDefs};
    PrintHooks hooks;
    hooks.onStartPage = onStartPage();
    hooks.addEmployee = [this] { addEmployee(); };
    hooks.openPage = [](const QString& address, int* code) { return OpenSitePage(address, true, code); };
    QString written;
    {
        // The wait cursor lasts only as long as the print call.
        WaitCursor wait(*m_ctx.prompter);
        (void)PrintMonthSheet(m_state.db, m_ctx, m_state.settings, source, mode, hooks, &written);
    }
    // Each written file is recorded only once, so it can be removed at close.
    if (!written.isEmpty() && !m_writtenPages.contains(written))
        m_writtenPages << written;
    m_grid->setFocus();
}

void CHourlogDlg::printEmptySheet() {
    if (m_sheet.jobId == -1) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    // Named when an employee is selected, for example an empty sheet carrying that employee's
    // name.
    printSheet(m_employeeId != -1 ? PrintEmptyNamed : PrintEmptyUnnamed);
}

void CHourlogDlg::savePdf() {
    commitPendingEdit();
    PrintoutSource source{m_sheet.jobId, m_employeeId, m_shownDate, &m_holidayDefs};
    PrintHooks hooks;
    hooks.onStartPage = onStartPage();
    hooks.addEmployee = [this] { addEmployee(); };
    PrintResult result = PrintResult::NotRun;
    // The page is prepared before the file dialog; when it cannot be prepared (no page), no file
    // is asked for.
    const std::optional<QString> page =
        PreparePrintoutPage(m_state.db, m_ctx, m_state.settings, source, PrintSheet, hooks, &result);
    if (!page) {
        m_grid->setFocus();
        return;
    }
    // For month 3 in an English locale this gives "<employee> - March <year>.pdf" inside the
    // documents folder.
    const QString suggested =
        QDir(m_ctx.documentsFolder)
            .filePath(QStringLiteral("%1 - %2 %3.pdf")
                          .arg(m_employeeName, m_ctx.userLocale.monthName(m_shownDate.month()),
                               QString::number(m_shownDate.year())));
    std::optional<QString> chosen =
        m_ctx.prompter->saveFileName(QString(S(Str::PrintMenuSavePdf)).remove(u'&'), suggested,
                                     {S(Str::PrintPdfFiles) + QStringLiteral(" (*.pdf)"),
                                      S(Str::PrintAllFiles) + QStringLiteral(" (*.*)")},
                                     QStringLiteral("pdf"));
    if (chosen && !chosen->isEmpty()) {
        QString path = *chosen;
        // A name without a suffix gets ".pdf": "report" becomes "report.pdf", while "report.txt"
        // is kept as it is.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".pdf");
        QString error;
        WaitCursor wait(*m_ctx.prompter);
        // On failure the message shows the path with native separators and the writer's error
        // text.
        if (!WritePrintoutPdf(*page, path, PrintoutPageSize(m_ctx.userLocale), &error))
            m_ctx.prompter->message(SF(Str::PrintPdfFailed, {QDir::toNativeSeparators(path), error}),
                                    PromptIcon::Error);
    }
    m_grid->setFocus();
}

void CHourlogDlg::openManual() {
    QString written;
    (void)OpenUserGuide(m_ctx, SystemHelpServices(), &written);
    // The guide file is recorded once, in the same way as a printout.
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
    // The grid gets the focus back when the About box closes.
    m_grid->setFocus();
}
