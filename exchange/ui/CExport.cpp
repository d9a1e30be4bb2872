/*
 * Shows a modal dialog offering three exports: the database to a file, the database by e-mail, or
 * CSV. The constructor builds the widgets, restores the choices from LoadExportChoices and
 * connects every control to updateStates, which enables and hides controls for the current option
 * and CSV settings. runExport marks the dialog busy and hands off to RunCsvExport, EmailDatabase
 * or ExportDatabaseToFile. Progress callbacks repaint through keepPainting, which throttles to one
 * pass per 100 ms. A successful export saves the option. Database exports close the dialog, while
 * CSV keeps it open.
 */
#include "exchange/ui/CExport.h"

#include "base/AppContext.h"
#include "base/Prompter.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/CsvExport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The pickers' "no date": the earliest date they take, shown as an empty field.
const QDate kNoDate(1752, 9, 14);

// Each item carries its int value as item data, so itemValue and selectValue work by value, not
// position. The list order is the display order.
QComboBox* comboOf(QWidget* parent, std::initializer_list<std::pair<int, Str>> entries) {
    auto* box = new QComboBox(parent);
    for (const auto& [value, text] : entries)
        box->addItem(S(text), value);
    return box;
}

// An invalid date shows as the minimum date, which the special value text paints as blank.
QDateEdit* picker(QWidget* parent, const QDate& date) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(date.isValid() ? date : kNoDate);
    return edit;
}
} // namespace

CExport::CExport(const AppContext& ctx, Database& db, const ExportCurrent& current,
                 std::function<bool()> reopen, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_db(db), m_current(current) {
    setWindowTitle(S(Str::ExpTitle));
    m_env.reopen = std::move(reopen);
    // Progress is shown in thousandths. For example, 3 MiB done of 12 MiB gives 250, and a total
    // of 0 shows 0. The label gives KiB rounded down. The callback always returns true, so the
    // dialog never stops a database export.
    m_env.progress = [this](qint64 done, qint64 total) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(total > 0 ? int(done * 1000 / total) : 0);
        m_progress->setFormat(
            SF(Str::ExpProgressBytes, {QString::number(done / 1024), QString::number(total / 1024)}));
        keepPainting();
        return true;
    };

    const ExportChoices remembered = LoadExportChoices(ctx);

    // The three ways out.
    auto* fileOption = new QRadioButton(S(Str::ExpOptFile), this);
    auto* mailOption = new QRadioButton(S(Str::ExpOptEmail), this);
    auto* csvOption = new QRadioButton(S(Str::ExpOptCsv), this);
    // Button ids are the export option values, so checkedId gives the option directly and a
    // remembered option picks its button.
    m_options = new QButtonGroup(this);
    m_options->addButton(fileOption, ExportDatabaseFile);
    m_options->addButton(mailOption, ExportDatabaseMail);
    m_options->addButton(csvOption, ExportCsv);

    m_dbFileLabel = new QLabel(S(Str::ExpDbFileLabel), this);
    m_dbFile = new QLineEdit(this);
    m_dbFile->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    m_dbFileLabel->setBuddy(m_dbFile);
    m_dbBrowse = new QPushButton(S(Str::ExpBrowseDb), this);
    m_dbBrowse->setAutoDefault(false);

    // The CSV branch.
    m_csvPanel = new QWidget(this);
    m_what = comboOf(m_csvPanel, {{ExportWorkdays, Str::ExpWhatWorkdays},
                                  {ExportJobs, Str::ExpWhatJobs},
                                  {ExportEmployees, Str::ExpWhatEmployees}});
    m_jobs = comboOf(m_csvPanel, {{1, Str::ExpJobsCurrent}, {2, Str::ExpJobsAll}});
    m_employees = comboOf(m_csvPanel, {{1, Str::ExpEmpCurrent}, {2, Str::ExpEmpAll}});
    // Value 4 is the specific range, which updateStates checks to enable the date pickers.
    m_dates = comboOf(
        m_csvPanel,
        {{1, Str::ExpDatesMonth}, {2, Str::ExpDatesYear}, {3, Str::ExpDatesAll}, {4, Str::ExpDatesSpecific}});
    m_saveAs = comboOf(m_csvPanel, {{1, Str::ExpSaveCsv}});
    m_sortBy =
        comboOf(m_csvPanel,
                {{0, Str::ExpSortNone}, {1, Str::ExpSortName}, {2, Str::ExpSortDate}, {3, Str::ExpSortId}});
    m_sortDir = comboOf(m_csvPanel, {{1, Str::ExpSortAsc}, {2, Str::ExpSortDesc}});
    m_from = picker(m_csvPanel, remembered.csv.from);
    m_to = picker(m_csvPanel, remembered.csv.to);
    m_today = new QPushButton(S(Str::ExpToday), m_csvPanel);
    m_today->setAutoDefault(false);
    m_csvFile = new QLineEdit(m_csvPanel);
    m_csvBrowse = new QPushButton(S(Str::ExpBrowseCsv), m_csvPanel);
    m_csvBrowse->setAutoDefault(false);
    m_openFile = new QCheckBox(S(Str::ExpOpenFile), m_csvPanel);

    auto* whatLabel = new QLabel(S(Str::ExpWhatLabel), m_csvPanel);
    whatLabel->setBuddy(m_what);
    auto* filterLabel = new QLabel(S(Str::ExpFilterLabel), m_csvPanel);
    auto* fromLabel = new QLabel(S(Str::ExpFromLabel), m_csvPanel);
    fromLabel->setBuddy(m_from);
    auto* toLabel = new QLabel(S(Str::ExpToLabel), m_csvPanel);
    toLabel->setBuddy(m_to);
    auto* saveAsLabel = new QLabel(S(Str::ExpSaveAsLabel), m_csvPanel);
    saveAsLabel->setBuddy(m_saveAs);
    auto* sortLabel = new QLabel(S(Str::ExpSortLabel), m_csvPanel);
    sortLabel->setBuddy(m_sortBy);
    auto* fileLabel = new QLabel(S(Str::ExpCsvFileLabel), m_csvPanel);
    fileLabel->setBuddy(m_csvFile);

    auto* csvGrid = new QGridLayout(m_csvPanel);
    csvGrid->setContentsMargins(fontMetrics().averageCharWidth() * 3, 0, 0, 0);
    csvGrid->addWidget(whatLabel, 0, 0);
    csvGrid->addWidget(m_what, 0, 1, 1, 3);
    csvGrid->addWidget(filterLabel, 1, 0);
    auto* filters = new QHBoxLayout;
    filters->addWidget(m_jobs);
    filters->addWidget(m_employees);
    filters->addWidget(m_dates);
    filters->addStretch(1);
    csvGrid->addLayout(filters, 1, 1, 1, 3);
    auto* range = new QHBoxLayout;
    range->addWidget(fromLabel);
    range->addWidget(m_from);
    range->addWidget(toLabel);
    range->addWidget(m_to);
    range->addWidget(m_today);
    range->addStretch(1);
    csvGrid->addLayout(range, 2, 1, 1, 3);
    csvGrid->addWidget(saveAsLabel, 3, 0);
    csvGrid->addWidget(m_saveAs, 3, 1, 1, 3);
    csvGrid->addWidget(sortLabel, 4, 0);
    auto* sort = new QHBoxLayout;
    sort->addWidget(m_sortBy);
    sort->addWidget(m_sortDir);
    sort->addStretch(1);
    csvGrid->addLayout(sort, 4, 1, 1, 3);
    csvGrid->addWidget(fileLabel, 5, 0);
    csvGrid->addWidget(m_csvFile, 5, 1, 1, 2);
    csvGrid->addWidget(m_csvBrowse, 5, 3);
    csvGrid->addWidget(m_openFile, 6, 1, 1, 3);
    csvGrid->setColumnStretch(2, 1);

    m_warningIcon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_warningIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    m_warningIcon->setAlignment(Qt::AlignTop);
    m_warningText = new QLabel(S(Str::ExpCsvWarning), this);
    m_warningText->setWordWrap(true);
    // Room for the warning whether it shows or not, so the dialog keeps its size.
    auto* warningRow = new QWidget(this);
    auto* warning = new QHBoxLayout(warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->addWidget(m_warningIcon);
    warning->addWidget(m_warningText, 1);
    // Tall enough for the icon or three lines of text, whichever is larger.
    warningRow->setMinimumHeight(std::max(iconSize, fontMetrics().lineSpacing() * 3));
    QSizePolicy keep = m_warningIcon->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_warningIcon->setSizePolicy(keep);
    keep = m_warningText->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_warningText->setSizePolicy(keep);

    m_status = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(true);
    // Hidden until busy, but it keeps its space so the bottom row does not shift.
    QSizePolicy keepBar = m_progress->sizePolicy();
    keepBar.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepBar);
    m_progress->hide();
    m_export = new QPushButton(S(Str::ExpExportButton), this);
    m_export->setDefault(true);
    m_cancel = new QPushButton(S(Str::ExpCancelButton), this);
    m_cancel->setAutoDefault(false);

    auto* dbRow = new QHBoxLayout;
    dbRow->setContentsMargins(fontMetrics().averageCharWidth() * 3, 0, 0, 0);
    dbRow->addWidget(m_dbFileLabel);
    dbRow->addWidget(m_dbFile, 1);
    dbRow->addWidget(m_dbBrowse);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_export);
    bottom->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileOption);
    layout->addLayout(dbRow);
    layout->addWidget(mailOption);
    layout->addWidget(csvOption);
    layout->addWidget(m_csvPanel);
    layout->addWidget(warningRow);
    layout->addLayout(bottom);

    // The remembered choices.
    selectValue(m_what, remembered.csv.what);
    selectValue(m_jobs, remembered.csv.jobs);
    selectValue(m_employees, remembered.csv.employees);
    selectValue(m_dates, remembered.csv.dates);
    selectValue(m_saveAs, remembered.csv.saveAs);
    selectValue(m_sortBy, remembered.csv.sortBy);
    selectValue(m_sortDir, remembered.csv.sortDir);
    m_openFile->setChecked(remembered.csv.openFile);
    // Falls back to the file option when the remembered value matches no button.
    QAbstractButton* chosen = m_options->button(remembered.option);
    (chosen ? chosen : fileOption)->setChecked(true);

    // idToggled fires for the button turning off as well. Reacting only to "on" runs updateStates
    // once per change.
    connect(m_options, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateStates();
    });
    for (QComboBox* box : {m_what, m_jobs, m_employees, m_dates, m_saveAs, m_sortBy, m_sortDir})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { updateStates(); });
    connect(m_today, &QPushButton::clicked, this, &CExport::setToday);
    connect(m_csvBrowse, &QPushButton::clicked, this, &CExport::browseCsv);
    connect(m_dbBrowse, &QPushButton::clicked, this, &CExport::browseDatabase);
    connect(m_export, &QPushButton::clicked, this, &CExport::runExport);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Brings the enabled states in line with the restored choices.
    updateStates();
}

QRadioButton* CExport::optionButton(int option) const {
    return qobject_cast<QRadioButton*>(m_options->button(option));
}

int CExport::chosenOption() const {
    return m_options->checkedId();
}

int CExport::itemValue(const QComboBox* box) {
    const QVariant v = box->currentData();
    // Gives -1 when the box has no current item.
    return v.isValid() ? v.toInt() : -1;
}

void CExport::selectValue(QComboBox* box, int value) {
    // An unknown value leaves the current selection unchanged.
    const int index = box->findData(value);
    if (index >= 0)
        box->setCurrentIndex(index);
}

QDate CExport::pickerDate(const QDateEdit* edit) const {
    const QDate d = edit->date();
    // Maps the blank minimum date back to an invalid date.
    return d == kNoDate ? QDate() : d;
}

CsvChoices CExport::csvChoices() const {
    CsvChoices c;
    c.what = itemValue(m_what);
    c.jobs = itemValue(m_jobs);
    c.employees = itemValue(m_employees);
    c.dates = itemValue(m_dates);
    c.saveAs = itemValue(m_saveAs);
    c.sortBy = itemValue(m_sortBy);
    c.sortDir = itemValue(m_sortDir);
    c.from = pickerDate(m_from);
    c.to = pickerDate(m_to);
    c.openFile = m_openFile->isChecked();
    return c;
}

// Database file widgets are enabled only for the file option, and the CSV panel only for CSV.
void CExport::updateStates() {
    const int option = chosenOption();
    const bool csv = option == ExportCsv;
    const bool file = option == ExportDatabaseFile;
    m_dbFileLabel->setEnabled(file);
    m_dbFile->setEnabled(file);
    m_dbBrowse->setEnabled(file);
    m_csvPanel->setEnabled(csv);

    const int what = itemValue(m_what);
    const bool workdays = what == ExportWorkdays;
    // Jobs shows for workdays and jobs, employees for workdays and employees. For example,
    // choosing jobs hides the employees box and disables the dates box and the pickers.
    m_jobs->setVisible(workdays || what == ExportJobs);
    m_employees->setVisible(workdays || what == ExportEmployees);
    m_dates->setEnabled(workdays);
    // The pickers and "today" are enabled only for workdays with the specific-range choice, value
    // 4.
    const bool range = workdays && itemValue(m_dates) == 4;
    m_from->setEnabled(range);
    m_to->setEnabled(range);
    m_today->setEnabled(range);
    // The direction hides when sorting is "none" (value 0).
    m_sortDir->setVisible(itemValue(m_sortBy) != 0);
    m_warningIcon->setVisible(csv);
    m_warningText->setVisible(csv);
}

void CExport::setToday() {
    // Both ends take the date from the context's clock.
    const QDate today = m_ctx.clock->today();
    m_from->setDate(today);
    m_to->setDate(today);
}

void CExport::browseCsv() {
    // folderName returns an empty optional on cancel, which leaves the field unchanged. The chosen
    // folder, the time and the user's locale build the file name.
    const auto folder =
        m_ctx.prompter->folderName(S(Str::ExpCsvFolderTitle), FolderOfPath(m_csvFile->text()));
    if (!folder)
        return;
    m_csvFile->setText(
        QDir::toNativeSeparators(CsvExportPath(*folder, m_ctx.clock->now(), m_ctx.userLocale)));
    m_csvFile->setFocus();
    // Moves the cursor to the end so the file name is in view.
    m_csvFile->end(false);
}

void CExport::browseDatabase() {
    const auto folder = m_ctx.prompter->folderName(S(Str::ExpDbFolderTitle), FolderOfPath(m_dbFile->text()));
    if (!folder)
        return;
    m_dbFile->setText(
        QDir::toNativeSeparators(DatabaseExportPath(*folder, m_ctx.clock->today(), m_ctx.userLocale)));
    m_dbFile->setFocus();
    m_dbFile->end(false);
}

void CExport::keepPainting() {
    // Repaints at most every 100 ms. An invalid clock, as set by setBusy, forces an immediate
    // repaint.
    if (m_paintClock.isValid() && m_paintClock.elapsed() < 100)
        return;
    m_paintClock.start();
    // Paint only: the dialog is modal and takes no input while it works.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CExport::keepOption(int option) {
    // A convenience, and the export is done: the error sound tells that it was not kept.
    if (!SaveExportOption(m_ctx, option))
        m_ctx.prompter->sound(PromptSound::Error);
}

void CExport::setBusy(bool busy) {
    // Both buttons are disabled while busy, so the dialog can be neither restarted nor cancelled
    // mid-work.
    m_export->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_status->setText(busy ? S(Str::ExpWorking) : QString());
    m_progress->setVisible(busy);
    if (busy) {
        // A range of 0 to 0 shows an indeterminate bar until the first progress callback sets a
        // real range.
        m_progress->setRange(0, 0);
        m_progress->setFormat(QString());
        m_paintClock.invalidate();
        keepPainting();
    }
}

void CExport::runExport() {
    const int option = chosenOption();
    setBusy(true);
    if (option == ExportCsv) {
        CsvExportRequest request{csvChoices(), m_current, m_csvFile->text()};
        CsvExportHooks hooks;
        hooks.progress = [this](qint64 rows) {
            m_progress->setFormat(SF(Str::ExpProgressRows, {QString::number(rows)}));
            keepPainting();
        };
        // Opens the written CSV through its file URL. On failure the code is turned into the
        // system's error text for the caller.
        hooks.openFile = [](const QString& path, int* code, QString* text) {
            if (OpenSitePage(QUrl::fromLocalFile(path).toString(), false, code))
                return true;
            *text = SystemErrorText(*code);
            return false;
        };
        // The CSV export reports its own result. The dialog stays open either way and only records
        // the option on success.
        const CsvExportOutcome outcome = RunCsvExport(m_db, m_ctx, request, hooks);
        if (outcome.exported)
            keepOption(ExportCsv);
        setBusy(false);
        if (outcome.focusFile)
            m_csvFile->setFocus();
        return;
    }
    bool focusField = false;
    // Only ExportDatabaseToFile can set focusField. For e-mail it stays false.
    const int result = option == ExportDatabaseMail
                           ? EmailDatabase(m_db, m_ctx, m_env)
                           : ExportDatabaseToFile(m_db, m_ctx, m_env, m_dbFile->text(), true, &focusField);
    if (result == DbExportDone) {
        keepOption(option);
        accept();
        return;
    }
    // A fatal result closes the dialog with the Fatal code rather than reject.
    if (result == DbExportFatal) {
        done(Fatal);
        return;
    }
    // Any other result leaves the dialog open for another try, with focus on the path field when
    // the export asked for it.
    setBusy(false);
    if (focusField)
        m_dbFile->setFocus();
}
