/*
 * Builds the add/edit job dialog's widgets, fills them from the core's JobFormValues, reads them
 * back through values(), and hands OK to SaveJobForm. The constructor picks the mode from `jobId`,
 * reads the database's default job, and takes its starting values from the settings (add) or the
 * stored job (edit). fill() writes those values into the widgets. After that, box toggles and time
 * edits keep the enabling and the length labels current. m_state and m_defaultJobId are passed by
 * reference into SaveJobForm, so the core can change the saved job's ID and the default job. When
 * the core refuses, it names a field, and fieldWidget maps that field back to the widget that gets
 * the focus.
 */
#include "hours/ui/CAddSite.h"

#include "base/AppContext.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "base/ui/QtTextClipboard.h"
#include "base/ui/WindowTitle.h"
#include "grid/TimeInput.h"
#include "grid/ui/CEditColorScheme.h"
#include "grid/ui/CThemePickerComboBox.h"
#include "store/DatabaseFile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Indexed by day type in buildFields, so the order of these captions is the order of the day rows.
constexpr Str kDayBoxTexts[] = {Str::JobWeekdaysBox, Str::JobSaturdaysBox, Str::JobSundaysBox,
                                Str::JobHolidaysBox};

// A field for a small whole number (hours or minutes of a length).
QLineEdit* NumberEdit(QWidget* parent, int chars) {
    // maxLength caps how many characters can be typed. The width fits chars + 2 zeros plus 12 px
    // of frame, so 3 chars gives the width of "00000" + 12.
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(chars);
    edit->setAlignment(Qt::AlignRight);
    const QFontMetrics fm = edit->fontMetrics();
    edit->setFixedWidth(fm.horizontalAdvance(QString(chars + 2, u'0')) + 12);
    return edit;
}

QLabel* NoteLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // The explanatory lines are drawn in the system's dark shadow colour, a
    // step back from the captions.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Shadow));
    label->setPalette(pal);
    return label;
}

// A null widget is ignored; fieldWidget returns null for JobField::None or a day type out of
// range. A line edit also gets its text selected, so the user can retype over it.
void Focus(QWidget* widget) {
    if (!widget)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
}

} // namespace

CAddSite::CAddSite(const AppContext& ctx, Settings& settings, Database& db, int persistentRowId, int jobId,
                   bool firstRun, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_settings(settings), m_db(db), m_persistentRowId(persistentRowId),
      m_firstRun(firstRun) {
    // -1 is the only ID that selects add mode; any other value is edited as a stored job.
    m_state.mode = jobId == -1 ? JobDialogMode::Add : JobDialogMode::Edit;
    m_state.jobId = jobId;

    // With no parent, the main window counts as not shown.
    const bool mainWindowVisible = parent && parent->window()->isVisible();
    setWindowTitle(JobDialogTitle(m_state.mode, mainWindowVisible));
    // Must run before fill() and values(), which write to and read from the widgets it creates.
    buildFields();

    // The database holds the default job; a failed read leaves "none".
    int rowId = 0;
    // Only the default job's ID is kept; the row ID read here is dropped, and SaveJobForm gets
    // `persistentRowId` from the constructor instead.
    if (!ReadPersistentValues(m_db, rowId, m_defaultJobId, nullptr))
        m_defaultJobId = 0;

    JobFormValues values;
    if (m_state.mode == JobDialogMode::Add) {
        values = NewJobFormFromSettings(m_settings, m_ctx.userLocale);
        // Kept in m_state.current as well as in the values, because fill() and SaveJobForm fall
        // back to these colours when the picker cannot resolve a scheme.
        m_state.current.colors = FreeSchemeForNewJob(m_db, FreeSchemeRunCounter());
        values.colors = m_state.current.colors;
        m_ok->setText(S(Str::JobAddButton));
    } else {
        JobRecord job;
        // A failed read leaves `values` at its defaults and m_loaded false, so exec() later
        // returns Rejected without showing the dialog.
        m_loaded = OpenJobForEdit(m_db, *m_ctx.prompter, jobId, job);
        if (m_loaded) {
            m_state.current = job;
            values = JobFormFromRecord(job, m_defaultJobId, m_ctx.userLocale);
        }
    }
    // Recorded before the user can change the box, so that SaveJobForm can tell whether the
    // default job changed.
    m_state.wasDefault = values.defaultJob;
    fill(values);
    m_name->setFocus();
}

CAddSite::~CAddSite() {
    // The focused field loses the focus while the children are destroyed; its
    // signals must not reach this half-destroyed dialog.
    for (QObject* child : children())
        disconnect(child, nullptr, this, nullptr);
}

void CAddSite::buildFields() {
    m_name = new QLineEdit(this);
    m_name->setMaxLength(JobRecord::kMaxNameLength);
    auto* nameLabel = new QLabel(S(Str::JobNameLabel), this);
    nameLabel->setBuddy(m_name);
    auto* daysNote = NoteLabel(S(Str::JobDaysNote), this);

    const QFontMetrics fm = fontMetrics();
    // The hint shows 9:00 in the user's format. The time fields are sized for 22:58, a wide time,
    // plus four average characters.
    const QString sample = TimeCellText(QTime(9, 0), m_ctx.userLocale);
    const QString hint = SF(Str::JobTimeHint, {sample});
    const int timeWidth =
        fm.horizontalAdvance(TimeCellText(QTime(22, 58), m_ctx.userLocale)) + fm.averageCharWidth() * 4;
    // The length column takes the wider of two labels: an unused day, and a used day whose begin
    // and end are equal. This keeps the column from jumping as the labels change.
    const int lengthWidth =
        std::max(fm.horizontalAdvance(WorkdayLengthLabel(false, {}, {}, m_ctx.userLocale)),
                 fm.horizontalAdvance(WorkdayLengthLabel(true, QTime(0, 0), QTime(0, 0), m_ctx.userLocale)));

    auto* days = new QGridLayout;
    days->setHorizontalSpacing(fm.averageCharWidth() * 2);
    // Each day type is one grid row: box, "from", begin, "to", end and length in columns 0 to 5.
    // Column 6 takes the spare width.
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        m_dayBox[i] = new QCheckBox(S(kDayBoxTexts[t]), this);
        m_fromLabel[i] = new QLabel(S(Str::JobFromLabel), this);
        m_begin[i] = new QLineEdit(this);
        m_toLabel[i] = new QLabel(S(Str::JobToLabel), this);
        m_end[i] = new QLineEdit(this);
        m_length[i] = new QLabel(this);
        m_length[i]->setMinimumWidth(lengthWidth);
        for (QLineEdit* edit : {m_begin[i], m_end[i]}) {
            edit->setFixedWidth(timeWidth);
            edit->setToolTip(hint);
        }
        days->addWidget(m_dayBox[i], t, 0);
        days->addWidget(m_fromLabel[i], t, 1);
        days->addWidget(m_begin[i], t, 2);
        days->addWidget(m_toLabel[i], t, 3);
        days->addWidget(m_end[i], t, 4);
        days->addWidget(m_length[i], t, 5);

        // A toggle changes both the row's enabling and its length label, since the label depends
        // on whether the day is used.
        connect(m_dayBox[i], &QCheckBox::toggled, this, [this, t] {
            updateStates();
            updateLength(t);
        });
        // The length follows each keystroke. The text itself is reformatted only on
        // editingFinished, so typing is never rewritten mid-entry.
        connect(m_begin[i], &QLineEdit::textChanged, this, [this, t] { updateLength(t); });
        connect(m_end[i], &QLineEdit::textChanged, this, [this, t] { updateLength(t); });
        connect(m_begin[i], &QLineEdit::editingFinished, this,
                [this, t] { tidyTime(m_begin[std::size_t(t)], t, false); });
        // The end field is tidied as an end time, which readTime reads against the begin field of
        // the same row.
        connect(m_end[i], &QLineEdit::editingFinished, this,
                [this, t] { tidyTime(m_end[std::size_t(t)], t, true); });
    }
    days->setColumnStretch(6, 1);

    // The mandatory lunch: its length, then the workday it applies from.
    m_lunchBox = new QCheckBox(S(Str::JobMandatoryLunchBox), this);
    m_lunchLabel = new QLabel(S(Str::JobLunchLabel), this);
    // Hours take up to 3 characters and minutes up to 4.
    m_lunchHours = NumberEdit(this, 3);
    auto* lunchHr = new QLabel(S(Str::JobHoursUnit), this);
    m_lunchMinutes = NumberEdit(this, 4);
    auto* lunchMin = new QLabel(S(Str::JobMinutesUnit), this);
    m_thresholdLabel = new QLabel(S(Str::JobThresholdLabel), this);
    m_thresholdHours = NumberEdit(this, 3);
    auto* thresholdHr = new QLabel(S(Str::JobHoursUnit), this);
    m_thresholdMinutes = NumberEdit(this, 4);
    auto* thresholdMin = new QLabel(S(Str::JobMinutesUnit), this);
    m_lunchLabel->setBuddy(m_lunchHours);
    m_thresholdLabel->setBuddy(m_thresholdHours);
    auto* lunch = new QGridLayout;
    lunch->setContentsMargins(fm.averageCharWidth() * 4, 0, 0, 0);
    lunch->addWidget(m_lunchLabel, 0, 0);
    lunch->addWidget(m_lunchHours, 0, 1);
    lunch->addWidget(lunchHr, 0, 2);
    lunch->addWidget(m_lunchMinutes, 0, 3);
    lunch->addWidget(lunchMin, 0, 4);
    lunch->addWidget(m_thresholdLabel, 1, 0);
    lunch->addWidget(m_thresholdHours, 1, 1);
    lunch->addWidget(thresholdHr, 1, 2);
    lunch->addWidget(m_thresholdMinutes, 1, 3);
    lunch->addWidget(thresholdMin, 1, 4);
    lunch->setColumnStretch(5, 1);
    // Both lunch rows, with their captions and units, are enabled or disabled together by
    // updateStates.
    m_lunchWidgets = {m_lunchLabel,     m_lunchHours,     lunchHr,     m_lunchMinutes,     lunchMin,
                      m_thresholdLabel, m_thresholdHours, thresholdHr, m_thresholdMinutes, thresholdMin};

    m_autobill = new QCheckBox(S(Str::JobAutobillBox), this);
    // Up to 6 characters, typed in the user's locale.
    m_holidayHours = NumberEdit(this, 6);
    m_holidayUnit = new QLabel(S(Str::JobHolidayHoursUnit), this);
    auto* autobill = new QHBoxLayout;
    autobill->addWidget(m_autobill);
    autobill->addWidget(m_holidayHours);
    autobill->addWidget(m_holidayUnit);
    autobill->addStretch(1);

    m_rename = new QCheckBox(S(Str::JobRenameItemizedBox), this);
    m_itemized = new QLineEdit(this);
    m_itemized->setMaxLength(JobRecord::kMaxItemizedNameLength);
    auto* rename = new QHBoxLayout;
    rename->addWidget(m_rename);
    rename->addWidget(m_itemized, 1);
    auto* itemizedNote = NoteLabel(S(Str::JobItemizedNote), this);

    m_printOnly = new QCheckBox(S(Str::JobPrintOnlyWorkedBox), this);

    auto* colorsLabel = new QLabel(S(Str::JobColorsLabel), this);
    m_picker = new CThemePickerComboBox(this);
    colorsLabel->setBuddy(m_picker);
    m_editColors = new QPushButton(QStringLiteral("..."), this);
    m_editColors->setToolTip(S(Str::SchemeDlgTitle));
    m_editColors->setFixedWidth(fm.horizontalAdvance(QStringLiteral("....")) + 16);
    connect(m_editColors, &QPushButton::clicked, this, &CAddSite::editColors);
    auto* colors = new QHBoxLayout;
    colors->addWidget(colorsLabel);
    colors->addWidget(m_picker, 1);
    colors->addWidget(m_editColors);

    m_defaultBox = new QCheckBox(S(Str::JobDefaultBox), this);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // As the default button, OK is what Enter presses.
    m_ok->setDefault(true);
    // Goes to the accept() override, which can refuse and keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &CAddSite::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // These boxes change only enabling; the day boxes are connected separately because they also
    // change the length labels.
    for (QCheckBox* box : {m_lunchBox, m_autobill, m_rename})
        connect(box, &QCheckBox::toggled, this, &CAddSite::updateStates);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nameRow);
    layout->addSpacing(fm.height() / 2);
    layout->addWidget(daysNote);
    layout->addLayout(days);
    layout->addSpacing(fm.height() / 2);
    layout->addWidget(m_lunchBox);
    layout->addLayout(lunch);
    layout->addSpacing(fm.height() / 2);
    layout->addLayout(autobill);
    layout->addLayout(rename);
    layout->addWidget(itemizedNote);
    layout->addWidget(m_printOnly);
    layout->addSpacing(fm.height() / 2);
    layout->addLayout(colors);
    layout->addWidget(m_defaultBox);
    layout->addSpacing(fm.height() / 2);
    layout->addWidget(buttons);
    // Fixes the dialog at its layout's size; FitWidthToTitle then adjusts its width.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FitWidthToTitle(this);
}

// A day box emits toggled only when its state changes, and may fire before the row's times are
// set. That is why the enabling and all lengths are recomputed at the end, once every field holds
// its value.
void CAddSite::fill(const JobFormValues& v) {
    m_name->setText(v.name);
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        m_dayBox[i]->setChecked(v.dayUsed[i]);
        m_begin[i]->setText(TimeCellText(v.begin[i], m_ctx.userLocale));
        m_end[i]->setText(TimeCellText(v.end[i], m_ctx.userLocale));
    }
    m_lunchBox->setChecked(v.mandatoryLunch);
    m_lunchHours->setText(v.lunchHours);
    m_lunchMinutes->setText(v.lunchMinutes);
    m_thresholdHours->setText(v.thresholdHours);
    m_thresholdMinutes->setText(v.thresholdMinutes);
    m_autobill->setChecked(v.autobill);
    m_holidayHours->setText(v.holidayHours);
    m_rename->setChecked(v.renameItemized);
    m_itemized->setText(v.itemizedName);
    m_printOnly->setChecked(v.printOnlyDaysWorked);
    // When the values have no colours, the picker shows the job's current colours.
    m_picker->fillForScheme(v.colors.value_or(m_state.current.colors));
    m_defaultBox->setChecked(v.defaultJob);
    updateStates();
    for (int t = 0; t < JobDayTypeCount; ++t)
        updateLength(t);
}

// Times go through readTime, so unreadable text arrives as an invalid QTime; colours stay empty
// when the picker cannot resolve its selection.
JobFormValues CAddSite::values() const {
    JobFormValues v;
    v.name = m_name->text();
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        v.dayUsed[i] = m_dayBox[i]->isChecked();
        v.begin[i] = readTime(t, false);
        v.end[i] = readTime(t, true);
    }
    v.mandatoryLunch = m_lunchBox->isChecked();
    v.thresholdHours = m_thresholdHours->text();
    v.thresholdMinutes = m_thresholdMinutes->text();
    v.lunchHours = m_lunchHours->text();
    v.lunchMinutes = m_lunchMinutes->text();
    v.autobill = m_autobill->isChecked();
    v.holidayHours = m_holidayHours->text();
    v.renameItemized = m_rename->isChecked();
    v.itemizedName = m_itemized->text();
    v.printOnlyDaysWorked = m_printOnly->isChecked();
    _COLOR_SCHEME scheme;
    if (m_picker->selectedScheme(&scheme))
        v.colors = scheme;
    v.defaultJob = m_defaultBox->isChecked();
    return v;
}

// The pickers read a time the way the grid's time cells do, so "9" is 9:00
// and, on a 12-hour clock, "5" after a morning start is 5 PM.
QTime CAddSite::readTime(int type, bool isEnd) const {
    const std::size_t i = std::size_t(type);
    // The begin time is read first with an empty row and put in row[0], so that the end is read
    // relative to it; the begin itself is read with no context.
    RowTimes row{};
    if (isEnd)
        row[0] = readTime(type, false);
    const TypedTime typed = ReadTypedTime((isEnd ? m_end[i] : m_begin[i])->text(),
                                          isEnd ? TimeColumnOut : TimeColumnIn, row, m_ctx.userLocale);
    // Any result other than a time, including empty or unreadable text, becomes an invalid QTime.
    return typed.kind == TypedTime::Time ? typed.time : QTime();
}

// Shows a readable time in the locale's own form once the field is left, so
// that the user sees what was understood; unreadable text stays for fixing.
void CAddSite::tidyTime(QLineEdit* edit, int type, bool isEnd) {
    const QTime time = readTime(type, isEnd);
    if (time.isValid())
        edit->setText(TimeCellText(time, m_ctx.userLocale));
}

void CAddSite::updateStates() {
    for (int t = 0; t < JobDayTypeCount; ++t) {
        const std::size_t i = std::size_t(t);
        const bool on = m_dayBox[i]->isChecked();
        // Only the captions and time fields follow the box; the box and the length label stay
        // enabled.
        for (QWidget* w : {static_cast<QWidget*>(m_fromLabel[i]), static_cast<QWidget*>(m_begin[i]),
                           static_cast<QWidget*>(m_toLabel[i]), static_cast<QWidget*>(m_end[i])})
            w->setEnabled(on);
    }
    const bool lunch = m_lunchBox->isChecked();
    for (QWidget* w : m_lunchWidgets)
        w->setEnabled(lunch);
    m_holidayHours->setEnabled(m_autobill->isChecked());
    m_holidayUnit->setEnabled(m_autobill->isChecked());
    m_itemized->setEnabled(m_rename->isChecked());
}

void CAddSite::updateLength(int type) {
    const std::size_t i = std::size_t(type);
    // Both times are read fresh from the fields, so the label matches what tidyTime and values()
    // would read.
    m_length[i]->setText(WorkdayLengthLabel(m_dayBox[i]->isChecked(), readTime(type, false),
                                            readTime(type, true), m_ctx.userLocale));
}

void CAddSite::editColors() {
    _COLOR_SCHEME scheme;
    // With no resolvable scheme there is nothing to edit: an error sound plays and no dialog
    // opens.
    if (!m_picker->selectedScheme(&scheme)) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    CEditColorScheme dialog(scheme, ClipboardOf(m_ctx), this);
    dialog.setPrompter(m_ctx.prompter);
    // The picker is touched only when the editor was accepted and the scheme actually differs.
    if (dialog.exec() == Accepted && !(dialog.scheme() == scheme))
        m_picker->applyEditedScheme(dialog.scheme());
}

QWidget* CAddSite::fieldWidget(JobField field, int dayType) const {
    // The day type is bounds-checked, so a Begin or End refusal without a valid day gives null.
    const bool dayOk = dayType >= 0 && dayType < JobDayTypeCount;
    switch (field) {
    case JobField::Name:
        return m_name;
    case JobField::Begin:
        return dayOk ? m_begin[std::size_t(dayType)] : nullptr;
    case JobField::End:
        return dayOk ? m_end[std::size_t(dayType)] : nullptr;
    case JobField::ThresholdHours:
        return m_thresholdHours;
    case JobField::LunchHours:
        return m_lunchHours;
    case JobField::LunchMinutes:
        return m_lunchMinutes;
    case JobField::HolidayHours:
        return m_holidayHours;
    case JobField::None:
        break;
    }
    return nullptr;
}

int CAddSite::exec() {
    // An edited job that could not be read: result() is set too, so it also reports Rejected.
    if (!m_loaded) {
        setResult(Rejected);
        return Rejected;
    }
    return QDialog::exec();
}

void CAddSite::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only in add mode, and at most once per dialog even if it is shown again.
    if (m_firstRun && !m_firstRunShown && m_state.mode == JobDialogMode::Add) {
        m_firstRunShown = true;
        // Shown once the dialog is up, so that the message stands over it.
        QTimer::singleShot(100, this,
                           [this] { m_ctx.prompter->message(S(Str::JobFirstRun), PromptIcon::Information); });
    }
}

void CAddSite::accept() {
    // The settings store is opened for this OK only and released when accept() returns.
    const std::unique_ptr<QSettings> store = m_ctx.openSettings();
    const JobFormResult r =
        SaveJobForm(m_db, *m_ctx.prompter, m_settings, *store, m_ctx.userLocale, m_ctx.clock->today(),
                    m_state, values(), m_persistentRowId, m_defaultJobId);
    // A refusal, or a question the user declined, keeps the dialog open with the focus on the
    // field the core names.
    if (!r.accepted) {
        Focus(fieldWidget(r.focus, r.dayType));
        return;
    }
    QDialog::accept();
}
