#pragma once

#include "grid/ColorScheme.h"

#include <QComboBox>
#include <map>

// One entry of the theme picker: a positive ID unique in the picker, the six
// colours and the name shown.
struct _THEME_PICKER_ITEM {
    int id = 0;
    _COLOR_SCHEME scheme;
    QString name;
};

// The "Colors:" drop-down of the job dialog: each entry is drawn as a swatch
// of its weekday background with its name in the weekday text colour.
class CThemePickerComboBox : public QComboBox {
    Q_OBJECT
  public:
    explicit CThemePickerComboBox(QWidget* parent = nullptr);

    // Appends an item; returns its index, or -1.
    int addSchemeItem(const QString& name, const _COLOR_SCHEME& scheme);
    bool schemeAt(int index, _COLOR_SCHEME* scheme) const;
    bool selectedScheme(_COLOR_SCHEME* scheme) const;
    // Gives an item new colours and repaints it.
    bool setItemScheme(int index, const _COLOR_SCHEME& scheme);
    bool removeItemById(int id);
    int findItemId(int id) const; // the index of an item ID, or -1
    int itemId(int index) const;  // 0 for a bad index

    // Lists the themes in sequence and selects the one equal to the job's
    // scheme, or a "Custom" item holding it.
    void fillForScheme(const _COLOR_SCHEME& jobScheme);
    // After the scheme editor ended with OK: selects the theme equal to the
    // edited scheme (dropping the custom item), or puts the scheme into the
    // custom item, adding one when there is none.
    void applyEditedScheme(const _COLOR_SCHEME& edited);
    int customItemId() const { return m_customId; }

    const _THEME_PICKER_ITEM* itemAt(int index) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int nextFreeId() const;

    std::map<int, _THEME_PICKER_ITEM> m_items; // by ID
    int m_customId = 0;
};

// Draws one picker entry (shared by the list and the closed box).
void PaintThemePickerItem(QPainter& painter, const QRect& rect, const _THEME_PICKER_ITEM& item,
                          const QFont& font, const QPalette& palette, bool selected, bool focused);
