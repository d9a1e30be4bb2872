/*
 * Builds the import dialog, with three modes picked by radio buttons: a file, a backup chosen from
 * a list, or a blank database. Each mode enables only its own inputs, and a backup-destination
 * group is disabled when backing up is not possible. A worker fills the backups list in the
 * background, calling addItem for each backup it finds and listDone at the end. runImport gathers
 * the choices into an ImportRequest for RunImport, then either closes the dialog or restores the
 * controls. The worker is stopped before each refill, import, close and destruction.
 */
#include "exchange/ui/CImport.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Settings.h"
#include "base/StringTable.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Column 0 of each row carries the full path, because the visible text is only the file name.
constexpr int kPathRole = Qt::UserRole;
// addItem's binary search reads this value to keep the rows in order.
constexpr int kTimeRole = Qt::UserRole + 1; // the export time in days; absent when never exported

// Shows a cell's whole text as a tip only when the column cuts it.
class CutTextTips : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returns true for tooltip events, so the view's default tip never appears. Example: a 200 px
    // cell with a 2 px focus margin leaves 200 - 2*(2+1) = 194 px, so a 210 px text gets a tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events, such as What's This, go to the default handling.
        if (event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        // The copy is needed because `option` is const, and initStyleOption fills in the index's
        // text and font metrics.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const int room =
            option.rect.width() - 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        if (opt.fontMetrics.horizontalAdvance(opt.text) > room)
            QToolTip::showText(event->globalPos(), opt.text, view);
        else
            QToolTip::hideText();
        return true;
    }
};

// cleanPath runs before the case-insensitive compare, so "C:/B/../x.zip" matches "c:/x.zip".
bool samePath(const QString& a, const QString& b) {
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

// With auto-default off, Enter triggers the IMPORT default button rather than whichever plain
// button has focus.
QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}
} // namespace

CImport::CImport(const AppContext& ctx, ImportServices services, int mode, bool canBackUp,
                 const QString& filePath, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_services(std::move(services)), m_canBackUp(canBackUp) {
    QString title = S(Str::ImpTitle);
    // With no visible parent, the dialog becomes a top-level window and names the product in its
    // title.
    if (!parent || !parent->isVisible()) {
        // No main window to find it by: it stands on its own in the task bar.
        title += fillPrintf(S(Str::ImpTitleSuffix), {QString::fromLatin1(AppInfo::kProductName)});
        setWindowFlag(Qt::Window);
    }
    setWindowTitle(title);

    // The button ids 0 to 2 equal the mode numbers that mode() and setMode() use.
    auto* group = new QButtonGroup(this);
    const Str captions[3] = {Str::ImpModeFile, Str::ImpModeBackup, Str::ImpModeBlank};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = new QRadioButton(S(captions[i]), this);
        group->addButton(m_modes[i], i);
    }
    // A switch toggles two buttons, one off and one on; only the one turned on updates, so the
    // update runs once per change.
    connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            updateEnabling();
    });

    m_file = new QLineEdit(filePath, this);
    m_browseFile = plainButton(S(Str::ImpBrowseFile), this);
    m_listLocationLabel = new QLabel(S(Str::ImpLocation), this);
    m_listFolder = new QLineEdit(this);
    m_listFolder->setReadOnly(true);
    m_browseList = plainButton(S(Str::ImpBrowseList), this);
    m_list = new QTreeWidget(this);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({S(Str::ImpColFile), S(Str::ImpColDate), S(Str::ImpColVersion)});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setItemDelegate(new CutTextTips(m_list));
    m_list->setTextElideMode(Qt::ElideRight);
    // Column widths come from sample texts measured in the dialog's font, plus padding.
    const QFontMetrics fm = fontMetrics();
    m_list->setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("Quillmark_Hourlog_Dec_06_2026 (10).zip")) +
                                  12);
    m_list->setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("12/31/2026 12:00 AM ")) + 24);
    m_list->header()->setStretchLastSection(true);
    m_list->setMinimumHeight(fm.lineSpacing() * 9);

    auto* backups = new QGroupBox(S(Str::ImpBackupsGroup), this);
    m_backupNote = new QLabel(backups);
    m_backupNote->setWordWrap(true);
    m_backupLocationLabel = new QLabel(S(Str::ImpLocation), backups);
    m_backupFolder = new QLineEdit(backups);
    m_backupFolder->setReadOnly(true);
    m_browseBackup = plainButton(S(Str::ImpBrowseDest), backups);
    m_keepLabel = new QLabel(S(Str::ImpKeepMax), backups);
    m_maxBackups = new QLineEdit(backups);
    // The length limit and validator keep entries within 0..9999, but the field can still be
    // empty; runImport reads empty as 0.
    m_maxBackups->setMaxLength(4);
    m_maxBackups->setValidator(new QIntValidator(0, 9999, m_maxBackups));
    m_maxBackups->setFixedWidth(fm.horizontalAdvance(QStringLiteral("00000")) + 12);
    m_keepLabel->setBuddy(m_maxBackups);
    m_keepTail = new QLabel(S(Str::ImpKeepMaxTail), backups);

    m_status = new QLabel(this);
    QPalette green = m_status->palette();
    green.setColor(QPalette::WindowText, QColor(0, 128, 0));
    m_status->setPalette(green);
    m_import = new QPushButton(S(Str::ImpButton), this);
    // Makes IMPORT the button that Enter presses.
    m_import->setDefault(true);
    auto* cancel = plainButton(S(Str::ImpCancel), this);

    connect(m_browseFile, &QPushButton::clicked, this, &CImport::browseFile);
    connect(m_browseList, &QPushButton::clicked, this, &CImport::browseListFolder);
    connect(m_browseBackup, &QPushButton::clicked, this, &CImport::browseBackupFolder);
    connect(m_import, &QPushButton::clicked, this, &CImport::runImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Layout: each mode with its inputs indented below it.
    const int indent = fm.averageCharWidth() * 4;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_modes[0]);
    auto* fileRow = new QHBoxLayout;
    fileRow->addSpacing(indent);
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(m_browseFile);
    layout->addLayout(fileRow);
    layout->addWidget(m_modes[1]);
    auto* listRow = new QHBoxLayout;
    listRow->addSpacing(indent);
    listRow->addWidget(m_listLocationLabel);
    listRow->addWidget(m_listFolder, 1);
    listRow->addWidget(m_browseList);
    layout->addLayout(listRow);
    auto* listBox = new QHBoxLayout;
    listBox->addSpacing(indent);
    listBox->addWidget(m_list, 1);
    // Stretch factor 1 gives the list all extra vertical space.
    layout->addLayout(listBox, 1);
    layout->addWidget(m_modes[2]);

    auto* backupLayout = new QGridLayout(backups);
    backupLayout->addWidget(m_backupNote, 0, 0, 1, 3);
    backupLayout->addWidget(m_backupLocationLabel, 1, 0);
    backupLayout->addWidget(m_backupFolder, 1, 1);
    backupLayout->addWidget(m_browseBackup, 1, 2);
    auto* keepRow = new QHBoxLayout;
    keepRow->addWidget(m_keepLabel);
    keepRow->addWidget(m_maxBackups);
    keepRow->addWidget(m_keepTail);
    keepRow->addStretch(1);
    backupLayout->addLayout(keepRow, 2, 0, 1, 3);
    backupLayout->setColumnStretch(1, 1);
    layout->addWidget(backups);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_import);
    bottom->addWidget(cancel);
    layout->addLayout(bottom);
    // About 84 average characters wide, at the layout's preferred height.
    resize(fm.averageCharWidth() * 84, sizeHint().height());

    // Values.
    const ImportSettings settings = LoadImportSettings(ctx);
    // Both folders start at the backups folder but change independently afterwards.
    const QString folder = BackupsFolder(ctx);
    m_listFolderPath = folder;
    m_backupFolderPath = folder;
    showFolder(m_listFolder, folder);
    showFolder(m_backupFolder, folder);
    m_maxBackups->setText(QString::number(settings.maxBackups));

    QPalette notePalette = m_backupNote->palette();
    if (m_canBackUp) {
        m_backupNote->setText(S(Str::ImpBackupNote));
        // The Shadow colour gives the note a muted look.
        notePalette.setColor(QPalette::WindowText, notePalette.color(QPalette::Shadow));
    } else {
        m_backupNote->setText(S(Str::ImpNoBackupWarning));
        notePalette.setColor(QPalette::WindowText, QColor(128, 0, 0));
        // The label stays readable while the inputs around it are disabled.
        notePalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 0, 0));
    }
    m_backupNote->setPalette(notePalette);
    // These inputs are enabled only when backing up is possible; updateEnabling never touches
    // them.
    for (QWidget* w : {static_cast<QWidget*>(m_backupLocationLabel), static_cast<QWidget*>(m_backupFolder),
                       static_cast<QWidget*>(m_browseBackup), static_cast<QWidget*>(m_keepLabel),
                       static_cast<QWidget*>(m_maxBackups), static_cast<QWidget*>(m_keepTail)})
        w->setEnabled(m_canBackUp);

    // -1 picks the saved mode. Listing starts whatever the mode, so the list is ready if the user
    // switches to it.
    setMode(mode < 0 ? settings.mainSel : mode);
    fillList();
}

// Stops the worker before the widgets it fills are destroyed.
CImport::~CImport() {
    m_worker.stop();
}

// Accept, reject and Fatal all pass through here, so the worker stops before any close.
void CImport::done(int result) {
    m_worker.stop();
    QDialog::done(result);
}

// Returns -1 only when no button is checked.
int CImport::mode() const {
    for (int i = 0; i < 3; ++i)
        if (m_modes[i]->isChecked())
            return i;
    return -1;
}

// Out-of-range values check nothing, but the enabling and focus still follow whatever mode() then
// reports.
void CImport::setMode(int mode) {
    if (mode >= 0 && mode < 3)
        m_modes[mode]->setChecked(true);
    updateEnabling();
    switch (this->mode()) {
    case 0:
        // Places the cursor at the end of the path so that typing extends it.
        m_file->setFocus();
        m_file->setCursorPosition(m_file->text().size());
        break;
    case 1:
        m_list->setFocus();
        break;
    default:
        m_import->setFocus();
        break;
    }
}

// Mode 2 disables both the file inputs and the list inputs.
void CImport::updateEnabling() {
    const int m = mode();
    m_file->setEnabled(m == 0);
    m_browseFile->setEnabled(m == 0);
    for (QWidget* w : {static_cast<QWidget*>(m_listLocationLabel), static_cast<QWidget*>(m_listFolder),
                       static_cast<QWidget*>(m_browseList), static_cast<QWidget*>(m_list)})
        w->setEnabled(m == 1);
}

// The field shows DisplayFolder's form of the path, and the tooltip shows the full native path.
// Cursor 0 keeps the start of a long path visible.
void CImport::showFolder(QLineEdit* field, const QString& folder) {
    field->setText(DisplayFolder(QDir::toNativeSeparators(folder), WellKnownFolders()));
    field->setToolTip(QDir::toNativeSeparators(folder));
    field->setCursorPosition(0);
}

// Reads the path stored under kPathRole, not the displayed name.
QString CImport::selectedBackup() const {
    const auto items = m_list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->data(0, kPathRole).toString();
}

// ---- the backups list

void CImport::setListFolder(const QString& folder) {
    m_listFolderPath = NormalizePath(folder, false);
    showFolder(m_listFolder, m_listFolderPath);
    fillList();
}

// The selection is saved before clearing so its row can be selected again when it reappears. An
// empty selection leaves an earlier remembered path in place.
void CImport::fillList() {
    m_worker.stop();
    const QString selected = selectedBackup();
    if (!selected.isEmpty())
        m_rememberedPath = selected;
    m_list->clear();
    m_listComplete = false;
    // Each found backup goes to addItem and the end to listDone.
    m_worker.start(
        m_listFolderPath, m_ctx.tempFolder, this, [this](const _BACKUP_LIST_ITEM& item) { addItem(item); },
        [this] { listDone(); });
}

void CImport::addItem(const _BACKUP_LIST_ITEM& item) {
    auto* row = new QTreeWidgetItem;
    row->setText(0, QFileInfo(item.path).fileName());
    row->setText(1, RecordTimeText(item.info.lastBackup, m_ctx.userLocale));
    row->setText(2, item.info.version);
    row->setData(0, kPathRole, item.path);
    const bool timed = item.info.lastBackup.isValid();
    if (timed)
        row->setData(0, kTimeRole, item.info.lastBackup.days());
    // Newest first, those never exported at the end: before the first row
    // that is older (or has no time).
    int at = m_list->topLevelItemCount();
    // The rows are ordered by descending time, with untimed rows last, so the test "timed and >=
    // days" holds on a prefix. Example: times [30, 20, 20, none] and a new 20 give mid=2 (lo=3),
    // then mid=3 (hi=3), so the row lands at 3: after the equal times and before the untimed row.
    if (timed) {
        int lo = 0;
        int hi = at;
        const double days = item.info.lastBackup.days();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const QVariant t = m_list->topLevelItem(mid)->data(0, kTimeRole);
            if (t.isValid() && t.toDouble() >= days)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    m_list->insertTopLevelItem(at, row);
    // Reselects only when nothing is selected, so a choice the user already made is kept; clearing
    // makes it happen once.
    if (!m_rememberedPath.isEmpty() && m_list->selectedItems().isEmpty() &&
        samePath(m_rememberedPath, item.path)) {
        m_list->setCurrentItem(row);
        m_rememberedPath.clear();
    }
    emit backupListed();
}

// When nothing is selected, the first row, the newest, is selected.
void CImport::listDone() {
    m_listComplete = true;
    if (m_list->selectedItems().isEmpty() && m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    emit backupListComplete();
}

// ---- buttons

void CImport::browseFile() {
    // A file path in the field opens the picker in that file's folder.
    QString start = NormalizePath(m_file->text(), false);
    if (!start.isEmpty() && !QFileInfo(start).isDir())
        start = QFileInfo(start).absolutePath();
    const QStringList filters = {S(Str::ImpSupportedFiles) + QStringLiteral(" (*.zip *.db)"),
                                 S(Str::ImpAllFiles) + QStringLiteral(" (*)")};
    const auto chosen = m_ctx.prompter->openFileName(S(Str::ImpTitle), start, filters);
    // Cancelling the picker leaves the field unchanged.
    if (!chosen)
        return;
    m_file->setText(QDir::toNativeSeparators(*chosen));
    m_file->setFocus();
    m_file->setCursorPosition(m_file->text().size());
}

void CImport::browseListFolder() {
    const auto chosen = m_ctx.prompter->folderName(S(Str::ImpPickListFolder), m_listFolderPath);
    if (chosen)
        setListFolder(*chosen);
}

void CImport::browseBackupFolder() {
    const auto chosen = m_ctx.prompter->folderName(S(Str::ImpPickDestFolder), m_backupFolderPath);
    if (!chosen)
        return;
    m_backupFolderPath = NormalizePath(*chosen, false);
    showFolder(m_backupFolder, m_backupFolderPath);
}

void CImport::runImport() {
    // Read before stop(), which interrupts the listing.
    const bool listWasComplete = m_listComplete;
    m_worker.stop();
    m_status->setText(S(Str::ImpStatusImporting));
    m_import->setEnabled(false);
    // RunImport is called directly below, so repaint() paints the status now rather than after it
    // returns.
    m_status->repaint();

    ImportRequest request;
    request.mode = static_cast<ImportMode>(mode());
    // Modes other than File take the selected backup, which is empty when none is selected.
    request.filePath = request.mode == ImportMode::File ? m_file->text() : selectedBackup();
    request.canBackUp = m_canBackUp;
    request.backupFolder = m_backupFolderPath;
    // "  12 " gives 12, while an empty or negative entry gives 0.
    request.maxBackups = std::max(0, m_maxBackups->text().trimmed().toInt());
    const ImportOutcome out = RunImport(m_ctx, m_services, request);

    switch (out.result) {
    case ImportResult::Done:
        accept();
        return;
    case ImportResult::Fatal:
        done(Fatal);
        return;
    case ImportResult::Failed:
        break;
    }
    // On failure the dialog stays open with IMPORT enabled again, and focus moves to the input the
    // outcome points to.
    m_status->clear();
    m_import->setEnabled(true);
    if (out.focus == ImportFocus::File)
        (request.mode == ImportMode::Backup ? static_cast<QWidget*>(m_list) : static_cast<QWidget*>(m_file))
            ->setFocus();
    else if (out.focus == ImportFocus::BackupFolder)
        m_browseBackup->setFocus();
    // The list was stopped half-way for the import: finish it.
    if (!listWasComplete)
        fillList();
}
