/*
 * Builds and runs the Holidays page, a two-column list of holiday definitions above an editor for
 * the selected definition's name and either its fixed date or its ordinal-weekday-in-month rule.
 * Every edit goes into m_list, a copy of the program's list taken at construction, and apply()
 * hands that copy to ApplyHolidayDefs only after leave() has accepted it. refill() rebuilds the
 * whole view from m_list and then selects a row, which runs showSelected() to copy that definition
 * into the fields. The field signals lead back through applyKind() or the name handler, which
 * write into m_list, redraw the row and move it to its sorted place. The m_updating flag is raised
 * whenever the code itself sets fields or rows, so the signals those changes raise write nothing
 * back.
 */
#include "app/ui/CSettingsHoli.h"

#include "base/StringTable.h"
#include "exchange/HolidayContribute.h"
#include "hours/HolidayFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Once the working list holds this many definitions, the Add button is disabled and addHoliday()
// only beeps.
constexpr int kMaxAddable = 366;

// Keeps the Date column at 48 per cent of the list's width less the scroll bar.
class HolidayListView : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QTreeWidget::resizeEvent(event);
        const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        // The visible scroll bar's width is added back before the style's extent is taken off, so
        // the Date column keeps one width whether or not the bar shows. With a viewport of 400, a
        // visible 16-pixel bar and an extent of 16, the column gets (416 - 16) * 48 / 100 = 192.
        const int width =
            viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
        setColumnWidth(0, (width - scroll) * 48 / 100);
    }
};

// With auto-default off, Enter in the dialog never presses this button. The width is the text's
// advance plus 16 pixels of padding, and never less than 28.
QPushButton* SmallButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    b->setFixedWidth(std::max(28, b->fontMetrics().horizontalAdvance(text) + 16));
    return b;
}
} // namespace

// Created on first use and shared by every instance of the page, so the add, reset and load
// commands all draw ids from one counter for the whole run.
HolidayIdCounter& CSettingsHoli::idCounter() {
    static HolidayIdCounter counter;
    return counter;
}

CSettingsHoli::CSettingsHoli(const AppContext& ctx, Database& db, QList<_HOLIDAY_DEF>& appDefs,
                             QWidget* parent)
    : PreferencesPage(parent), m_ctx(ctx), m_db(db), m_appDefs(appDefs), m_list(appDefs) {
    auto* listGroup = new QGroupBox(S(Str::HoliPageListGroup), this);
    m_view = new HolidayListView(listGroup);
    m_view->setColumnCount(2);
    m_view->setHeaderLabels({S(Str::HoliPageColDate), S(Str::HoliPageColName)});
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setAllColumnsShowFocus(true);
    m_view->header()->setStretchLastSection(true);
    m_view->header()->setSectionsMovable(false);
    m_add = SmallButton(S(Str::HoliPageAdd), listGroup);
    m_remove = SmallButton(S(Str::HoliPageRemove), listGroup);
    m_more = new QPushButton(S(Str::HoliPageMore), listGroup);
    m_more->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_more);
    auto* listLayout = new QVBoxLayout(listGroup);
    listLayout->addWidget(m_view, 1);
    listLayout->addLayout(buttons);

    auto* defGroup = new QGroupBox(S(Str::HoliPageDefGroup), this);
    auto* nameLabel = new QLabel(S(Str::HoliPageName), defGroup);
    m_name = new QLineEdit(defGroup);
    m_name->setMaxLength(_HOLIDAY_DEF::kMaxNameLength);
    nameLabel->setBuddy(m_name);
    m_fixed = new QRadioButton(S(Str::HoliPageFixed), defGroup);
    m_relative = new QRadioButton(S(Str::HoliPageRelative), defGroup);
    m_date = new QDateEdit(defGroup);
    // The locale's own month-day pattern is used when HolidayMonthDayFormat supplies one.
    // Otherwise the full month name goes before or after the day number, whichever order the
    // locale puts first.
    const MonthDayFormat md = HolidayMonthDayFormat(ctx.userLocale);
    m_date->setDisplayFormat(!md.format.isEmpty()
                                 ? md.format
                                 : (md.monthFirst ? QStringLiteral("MMMM d") : QStringLiteral("d MMMM")));
    // Fixed dates live in a leap year, so 29 February can be picked.
    m_date->setDateRange(QDate(_HOLIDAY_DEF::kYear, 1, 1), QDate(_HOLIDAY_DEF::kYear, 12, 31));
    // Each ordinal item carries its number, 0 to 5, as data, and showSelected() and applyKind()
    // work with that data rather than with the row.
    m_ordinal = new QComboBox(defGroup);
    for (int o = 0; o <= 5; ++o)
        m_ordinal->addItem(HolidayOrdinalText(o), o);
    m_weekday = new QComboBox(defGroup);
    const int first = ctx.userLocale.firstDayOfWeek(); // Qt: Monday 1 .. Sunday 7
    // The weekdays start at the locale's first day, and each item stores Qt's day number modulo 7,
    // so Sunday is 0 and Monday to Saturday are 1 to 6. With Sunday first, first is 7: i = 0 gives
    // qtDay = (6 + 0) % 7 + 1 = 7, stored as 0, and i = 1 gives 1, Monday.
    for (int i = 0; i < 7; ++i) {
        const int qtDay = (first - 1 + i) % 7 + 1;
        m_weekday->addItem(ctx.userLocale.dayName(qtDay, QLocale::LongFormat), qtDay % 7);
    }
    m_month = new QComboBox(defGroup);
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(ctx.userLocale.monthName(m, QLocale::LongFormat), m);
    auto* in = new QLabel(S(Str::HoliPageIn), defGroup);

    auto* grid = new QGridLayout(defGroup);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(m_name, 0, 1, 1, 4);
    grid->addWidget(m_fixed, 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(m_relative, 2, 0);
    grid->addWidget(m_ordinal, 2, 1);
    grid->addWidget(m_weekday, 2, 2);
    grid->addWidget(in, 2, 3);
    grid->addWidget(m_month, 2, 4);
    // The empty column 5 takes all the extra width, so the fields keep their natural widths on the
    // left.
    grid->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listGroup, 1);
    layout->addWidget(defGroup);

    // Fixed is checked before any signal is connected, so the radio pair starts with a state and
    // nothing is written back. refill(-1) then selects no row, which clears the name and disables
    // the editor.
    m_fixed->setChecked(true);
    refill(-1);

    connect(m_view, &QTreeWidget::currentItemChanged, this, [this] { showSelected(); });
    connect(m_add, &QPushButton::clicked, this, &CSettingsHoli::addHoliday);
    connect(m_remove, &QPushButton::clicked, this, &CSettingsHoli::removeHoliday);
    // The menu is built afresh on each click, so Save and Contribute are enabled from the list as
    // it is now. exec() blocks until the menu closes, and the unique_ptr then deletes it.
    connect(m_more, &QPushButton::clicked, this, [this] {
        auto menu = buildMoreMenu();
        menu->exec(m_more->mapToGlobal(QPoint(0, m_more->height())));
    });
    // textEdited fires only for typing, not for setText(), so the name goes straight into the
    // selected definition and its row is redrawn.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int i = selectedIndex();
        if (m_updating || i < 0)
            return;
        m_list[i].name = text;
        refreshRow(i);
    });
    // A picked date counts only while Fixed is chosen.
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (!m_updating && m_fixed->isChecked())
            applyKind(_HOLIDAY_DEF::Fixed);
    });
    // Any of the three relative choosers writes the rule once Relative is chosen, but applyKind()
    // stores nothing until all three have a choice.
    for (QComboBox* box : {m_ordinal, m_weekday, m_month})
        connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!m_updating && m_relative->isChecked())
                applyKind(_HOLIDAY_DEF::Relative);
        });
    // Both buttons emit toggled on each switch, but only the button that turns on applies its
    // kind, taking the fields as they stand.
    connect(m_fixed, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_updating && on)
            applyKind(_HOLIDAY_DEF::Fixed);
    });
    connect(m_relative, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_updating && on)
            applyKind(_HOLIDAY_DEF::Relative);
    });
}

// The year for which the row texts and the leave() check work out their dates.
int CSettingsHoli::currentYear() const {
    return m_ctx.clock->today().year();
}

// A current item that is not selected counts as no selection. The row number doubles as the m_list
// index because refill() and placeChanged() keep the view and the list in the same order.
int CSettingsHoli::selectedIndex() const {
    QTreeWidgetItem* item = m_view->currentItem();
    return item && item->isSelected() ? m_view->indexOfTopLevelItem(item) : -1;
}

// An out-of-range index, -1 included, clears both the current item and the selection.
// showSelected() is called directly in both cases because currentItemChanged does not fire when
// the current item stays the same.
void CSettingsHoli::selectIndex(int index) {
    if (index < 0 || index >= m_view->topLevelItemCount()) {
        m_view->setCurrentItem(nullptr);
        m_view->clearSelection();
        showSelected();
        return;
    }
    QTreeWidgetItem* item = m_view->topLevelItem(index);
    m_view->setCurrentItem(item);
    item->setSelected(true);
    m_view->scrollToItem(item);
    showSelected();
}

// Each row stores the definition's id under Qt::UserRole in the Date column. m_updating stays
// raised while clear() and the new rows change the current item, so showSelected() does not run
// against a half-built view.
void CSettingsHoli::refill(int select) {
    m_updating = true;
    m_view->clear();
    for (const _HOLIDAY_DEF& def : m_list) {
        auto* item = new QTreeWidgetItem(m_view);
        item->setText(0, HolidayDateText(def, m_ctx.userLocale, currentYear()));
        item->setText(1, def.name);
        item->setData(0, Qt::UserRole, def.id);
    }
    m_updating = false;
    selectIndex(select);
}

// Redraws one row's texts from m_list without moving it, and ignores an index that has no row.
void CSettingsHoli::refreshRow(int index) {
    if (QTreeWidgetItem* item = m_view->topLevelItem(index)) {
        item->setText(0, HolidayDateText(m_list[index], m_ctx.userLocale, currentYear()));
        item->setText(1, m_list[index].name);
    }
}

// Add depends only on the list's size. The date picker is enabled only for a selected Fixed
// definition and the three choosers only for a selected Relative one.
void CSettingsHoli::updateEnabling() {
    const int i = selectedIndex();
    const bool selected = i >= 0;
    m_add->setEnabled(m_list.size() < kMaxAddable);
    m_remove->setEnabled(selected);
    m_name->setEnabled(selected);
    m_fixed->setEnabled(selected);
    m_relative->setEnabled(selected);
    const bool fixed = selected && m_list[i].kind == _HOLIDAY_DEF::Fixed;
    const bool relative = selected && m_list[i].kind == _HOLIDAY_DEF::Relative;
    m_date->setEnabled(fixed);
    m_ordinal->setEnabled(relative);
    m_weekday->setEnabled(relative);
    m_month->setEnabled(relative);
}

// The fields are set under m_updating, so the signals raised by setChecked, setDate and
// setCurrentIndex write nothing back. With no selection only the name is cleared, and the other
// fields keep their values but are disabled by updateEnabling().
void CSettingsHoli::showSelected() {
    if (m_updating)
        return;
    m_updating = true;
    const int i = selectedIndex();
    if (i >= 0) {
        const _HOLIDAY_DEF& def = m_list[i];
        m_name->setText(def.name);
        const QDate date = def.date.isValid() ? def.date.date() : QDate();
        // A relative definition keeps its month in def.date. The picker is given today's month and
        // day in kYear, so switching the definition to Fixed has a date to take.
        if (def.kind == _HOLIDAY_DEF::Relative) {
            m_relative->setChecked(true);
            const QDate today = m_ctx.clock->today();
            m_date->setDate(QDate(_HOLIDAY_DEF::kYear, today.month(), today.day()));
            // findData returns -1 for a value that no item carries, which leaves that chooser
            // empty.
            m_ordinal->setCurrentIndex(m_ordinal->findData(def.ordinal));
            m_weekday->setCurrentIndex(m_weekday->findData(def.weekday));
            m_month->setCurrentIndex(date.isValid() ? m_month->findData(date.month()) : -1);
        } else {
            m_fixed->setChecked(true);
            if (date.isValid())
                m_date->setDate(QDate(_HOLIDAY_DEF::kYear, date.month(), date.day()));
            // A fixed definition empties all three choosers, so a later switch to Relative waits
            // for a full choice.
            for (QComboBox* box : {m_ordinal, m_weekday, m_month})
                box->setCurrentIndex(-1);
        }
    } else {
        m_name->clear();
    }
    m_updating = false;
    updateEnabling();
}

// Fixed stores the picked month and day in kYear. Relative needs all three choosers set; if any is
// -1, the definition keeps its old kind and only the enabling is refreshed. Otherwise the month is
// stored as day 1 of that month in kYear.
void CSettingsHoli::applyKind(int kind) {
    const int i = selectedIndex();
    if (i < 0)
        return;
    _HOLIDAY_DEF& def = m_list[i];
    if (kind == _HOLIDAY_DEF::Fixed) {
        const QDate picked = m_date->date();
        def.kind = _HOLIDAY_DEF::Fixed;
        def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, picked.month(), picked.day()));
    } else {
        if (m_ordinal->currentIndex() < 0 || m_weekday->currentIndex() < 0 || m_month->currentIndex() < 0) {
            updateEnabling();
            return;
        }
        def.kind = _HOLIDAY_DEF::Relative;
        def.ordinal = m_ordinal->currentData().toInt();
        def.weekday = m_weekday->currentData().toInt();
        def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, m_month->currentData().toInt(), 1));
    }
    // The row is redrawn before it is moved, so it carries its new texts to its new place.
    refreshRow(i);
    placeChanged(i);
    updateEnabling();
}

// Moves the definition and its row together to the place HolidaySortedPlace gives, keeping row
// numbers equal to list indices. m_updating covers the take and insert, so the current-item
// changes they cause do not reload the fields.
void CSettingsHoli::placeChanged(int index) {
    const int place = HolidaySortedPlace(m_list, m_list[index], index);
    if (place == index)
        return;
    const _HOLIDAY_DEF def = m_list.takeAt(index);
    m_list.insert(place, def);
    m_updating = true;
    QTreeWidgetItem* item = m_view->takeTopLevelItem(index);
    m_view->insertTopLevelItem(place, item);
    m_view->setCurrentItem(item);
    item->setSelected(true);
    m_view->scrollToItem(item);
    m_updating = false;
}

// A new definition is Fixed on today's month and day in kYear, unnamed, and gets its id from the
// shared counter. It goes in at its sorted place, the view is rebuilt with it selected, and focus
// moves to the name field.
void CSettingsHoli::addHoliday() {
    if (m_list.size() >= kMaxAddable) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    _HOLIDAY_DEF def;
    def.id = idCounter().next(m_list);
    def.kind = _HOLIDAY_DEF::Fixed;
    const QDate today = m_ctx.clock->today();
    def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, today.month(), today.day()));
    const int place = HolidaySortedPlace(m_list, def);
    m_list.insert(place, def);
    refill(place);
    m_name->setFocus();
}

// With no selected row the command only beeps. After a removal the first row is selected, or none
// once the list is empty.
void CSettingsHoli::removeHoliday() {
    const int i = selectedIndex();
    if (i < 0) {
        m_ctx.prompter->sound(PromptSound::Error);
        return;
    }
    m_list.removeAt(i);
    refill(m_list.isEmpty() ? -1 : 0);
}

// The view is rebuilt, with no row selected, only when the command reports that it changed the
// list.
void CSettingsHoli::resetToDefaults() {
    if (ResetToDefaultHolidays(m_list, idCounter(), *m_ctx.prompter))
        refill(-1);
}

void CSettingsHoli::loadHolidays() {
    if (LoadHolidaysCommand(m_list, idCounter(), m_ctx))
        refill(-1);
}

// Saving leaves the list as it is, so the view is not rebuilt and the result is not used.
void CSettingsHoli::saveHolidays() {
    (void)SaveHolidaysCommand(m_list, m_ctx);
}

void CSettingsHoli::contributeHolidays() {
    (void)ContributeHolidays(m_list, m_ctx);
}

std::unique_ptr<QMenu> CSettingsHoli::buildMoreMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(S(Str::HoliMenuReset), this, &CSettingsHoli::resetToDefaults);
    menu->addSeparator();
    menu->addAction(S(Str::HoliMenuLoad), this, &CSettingsHoli::loadHolidays);
    // Save and Contribute have nothing to act on in an empty list, so both are disabled then.
    menu->addAction(S(Str::HoliMenuSave), this, &CSettingsHoli::saveHolidays)->setEnabled(!m_list.isEmpty());
    menu->addSeparator();
    menu->addAction(S(Str::HoliMenuContribute), this, &CSettingsHoli::contributeHolidays)
        ->setEnabled(!m_list.isEmpty());
    return menu;
}

// CheckHolidayList prompts the user itself. On refusal with a row to point to, that row is
// selected and the list takes focus. The outcome is kept in m_accepted for apply().
bool CSettingsHoli::leave() {
    const HolidayListCheck check = CheckHolidayList(m_list, *m_ctx.prompter, m_ctx.userLocale, currentYear());
    if (!check.accepted && check.selectIndex >= 0) {
        selectIndex(check.selectIndex);
        m_view->setFocus();
    }
    m_accepted = check.accepted;
    return check.accepted;
}

void CSettingsHoli::apply() {
    // Every visit ends with leave(); a page never shown has nothing new.
    if (m_accepted)
        (void)ApplyHolidayDefs(m_db, m_appDefs, m_list, *m_ctx.prompter);
}
