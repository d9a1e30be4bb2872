/*
 * Offers a combo box of colour themes, each entry drawn as a framed strip in its scheme's weekday
 * colours with its name. Records live in m_items keyed by an id that each entry stores under
 * kIdRole; itemAt goes from a row to its record. The popup delegate and paintEvent for the closed
 * box both draw through PaintThemePickerItem. fillForScheme lists the themes reached from Theme(0)
 * by NextTheme and selects the one equal to the job's scheme, adding one custom item when none
 * matches; applyEditedScheme then moves the selection to a matching theme or keeps the custom item
 * in step with the edit.
 */
#include "grid/ui/CThemePickerComboBox.h"

#include "base/StringTable.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

// Role under which each entry keeps its id; addItem also stores the id as the entry's user data.
constexpr int kIdRole = Qt::UserRole + 1;

QColor toQColor(ColorRef c) {
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

// IDs are handed out process-wide so that an ID once removed is not confused
// with a new item in another picker's bookkeeping.
int g_nextId = 1;

class ThemeItemDelegate : public QStyledItemDelegate {
  public:
    explicit ThemeItemDelegate(CThemePickerComboBox* picker)
        : QStyledItemDelegate(picker), m_picker(picker) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Rows without a record fall back to the default painting.
        const _THEME_PICKER_ITEM* item = m_picker->itemAt(index.row());
        if (!item) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        PaintThemePickerItem(*painter, option.rect, *item, m_picker->font(), option.palette,
                             option.state & QStyle::State_Selected, option.state & QStyle::State_HasFocus);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height follows the picker's font plus room for the frame, whatever height the style
        // suggests.
        size.setHeight(QFontMetrics(m_picker->font()).height() + 10);
        return size;
    }

  private:
    CThemePickerComboBox* m_picker;
};

} // namespace

void PaintThemePickerItem(QPainter& p, const QRect& rect, const _THEME_PICKER_ITEM& item, const QFont& font,
                          const QPalette& palette, bool selected, bool focused) {
    p.save();
    p.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    if (focused) {
        p.setPen(QPen(palette.color(QPalette::Text), 0, Qt::DotLine));
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    // The frame is inset two pixels from the item rectangle, and the colour fill one more pixel
    // inside the frame.
    const QRect frame = rect.adjusted(2, 2, -2, -2);
    p.setPen(QPen(palette.color(QPalette::Dark), 0));
    p.drawRect(frame.adjusted(0, 0, -1, -1));
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    p.fillRect(inner, toQColor(item.scheme[_COLOR_SCHEME::WeekdayBackground]));

    QFont smaller = font;
    // The name is drawn one point smaller; a font of one point or less, or one sized in pixels
    // (pointSize -1), stays as it is.
    if (smaller.pointSize() > 1)
        smaller.setPointSize(smaller.pointSize() - 1);
    p.setFont(smaller);
    p.setPen(toQColor(item.scheme[_COLOR_SCHEME::WeekdayText]));
    const QRect textRect = inner.adjusted(2, 0, -2, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(smaller).elidedText(item.name, Qt::ElideRight, textRect.width()));
    p.restore();
}

CThemePickerComboBox::CThemePickerComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new ThemeItemDelegate(this));
}

int CThemePickerComboBox::nextFreeId() const {
    // Skips ids this picker still holds and restarts at 1 if the counter has become non-positive;
    // the counter then moves past the id returned.
    while (g_nextId <= 0 || findItemId(g_nextId) >= 0)
        g_nextId = g_nextId <= 0 ? 1 : g_nextId + 1;
    return g_nextId++;
}

int CThemePickerComboBox::addSchemeItem(const QString& name, const _COLOR_SCHEME& scheme) {
    const int id = nextFreeId();
    // The record is stored before the entry; the return value is the new row.
    m_items[id] = _THEME_PICKER_ITEM{id, scheme, name};
    addItem(name, id);
    setItemData(count() - 1, id, kIdRole);
    return count() - 1;
}

const _THEME_PICKER_ITEM* CThemePickerComboBox::itemAt(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    // An entry with no id data reads as 0, which has no record, so the result is nullptr.
    const auto found = m_items.find(itemData(index, kIdRole).toInt());
    return found == m_items.end() ? nullptr : &found->second;
}

int CThemePickerComboBox::itemId(int index) const {
    const _THEME_PICKER_ITEM* item = itemAt(index);
    // 0 stands for no item.
    return item ? item->id : 0;
}

bool CThemePickerComboBox::schemeAt(int index, _COLOR_SCHEME* scheme) const {
    const _THEME_PICKER_ITEM* item = itemAt(index);
    if (!item)
        return false;
    // A null scheme pointer only tests whether the row has a record.
    if (scheme)
        *scheme = item->scheme;
    return true;
}

bool CThemePickerComboBox::selectedScheme(_COLOR_SCHEME* scheme) const {
    return schemeAt(currentIndex(), scheme);
}

bool CThemePickerComboBox::setItemScheme(int index, const _COLOR_SCHEME& scheme) {
    const _THEME_PICKER_ITEM* item = itemAt(index);
    if (!item)
        return false;
    // Written through m_items by id since item is const; both the closed box and the open popup
    // are repainted.
    m_items[item->id].scheme = scheme;
    update();
    if (view())
        view()->viewport()->update();
    return true;
}

bool CThemePickerComboBox::removeItemById(int id) {
    const int index = findItemId(id);
    if (index < 0)
        return false;
    removeItem(index);
    m_items.erase(id);
    // Removing the custom item clears m_customId.
    if (id == m_customId)
        m_customId = 0;
    return true;
}

int CThemePickerComboBox::findItemId(int id) const {
    // Only positive ids are ever handed out, so anything else is never found.
    if (id <= 0)
        return -1;
    for (int i = 0; i < count(); ++i)
        if (itemData(i, kIdRole).toInt() == id)
            return i;
    return -1;
}

void CThemePickerComboBox::fillForScheme(const _COLOR_SCHEME& jobScheme) {
    // Entries, records and the custom id are all reset before refilling.
    clear();
    m_items.clear();
    m_customId = 0;
    _COLOR_SCHEME theme = Theme(0);
    int number = 1;
    for (;;) {
        addSchemeItem(SF(Str::ThemeName, {QString::number(number)}), theme);
        bool wrapped = false;
        // Stops when NextTheme fails or wraps to the start, so each theme is listed once, numbered
        // from 1.
        if (!NextTheme(theme, &theme, &wrapped) || wrapped)
            break;
        ++number;
    }
    for (int i = 0; i < count(); ++i) {
        // The first equal theme wins; itemAt is non-null here because every row was just added
        // with its record.
        if (itemAt(i)->scheme == jobScheme) {
            setCurrentIndex(i);
            return;
        }
    }
    // No theme matches, so the job's own scheme becomes the custom item and is selected.
    const int custom = addSchemeItem(S(Str::ThemeCustom), jobScheme);
    m_customId = itemId(custom);
    setCurrentIndex(custom);
}

void CThemePickerComboBox::applyEditedScheme(const _COLOR_SCHEME& edited) {
    for (int i = 0; i < count(); ++i) {
        // An edit equal to a listed theme other than the custom one selects that theme and drops
        // the custom item; the theme's id is kept because removing the custom row may shift row
        // numbers.
        if (itemId(i) != m_customId && itemAt(i)->scheme == edited) {
            const int keep = itemId(i);
            if (m_customId)
                removeItemById(m_customId);
            setCurrentIndex(findItemId(keep));
            return;
        }
    }
    // Otherwise the custom item takes the edit in place, or is created when there is none.
    int custom = findItemId(m_customId);
    if (custom >= 0) {
        setItemScheme(custom, edited);
    } else {
        custom = addSchemeItem(S(Str::ThemeCustom), edited);
        m_customId = itemId(custom);
    }
    setCurrentIndex(custom);
}

void CThemePickerComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // Text and icon are cleared so the style draws only the box frame and arrow; the item is then
    // painted into the edit field.
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const _THEME_PICKER_ITEM* item = itemAt(currentIndex());
    if (!item)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    // The closed box never shows the item as selected; its focus rectangle follows the box's own
    // focus.
    PaintThemePickerItem(painter, field, *item, font(), palette(), false, hasFocus());
}
