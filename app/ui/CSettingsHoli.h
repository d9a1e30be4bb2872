#pragma once

#include "app/ui/CPreferences.h"
#include "hours/Holidays.h"

#include <QList>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// The Holidays page: the list of holiday definitions, edited in a working
// copy that becomes the program's when the preferences are confirmed.
class CSettingsHoli : public PreferencesPage {
    Q_OBJECT
  public:
    // `appDefs` is the program's list: read now, replaced on apply().
    CSettingsHoli(const AppContext& ctx, Database& db, QList<_HOLIDAY_DEF>& appDefs,
                  QWidget* parent = nullptr);
    bool leave() override;
    void apply() override;

    // Commands, as the buttons and the More menu run them.
    void addHoliday();
    void removeHoliday();
    void resetToDefaults();
    void loadHolidays();
    void saveHolidays();
    void contributeHolidays();
    // The More menu with its enabling (for showing it, and for tests).
    std::unique_ptr<QMenu> buildMoreMenu();

    const QList<_HOLIDAY_DEF>& workingList() const { return m_list; }
    int selectedIndex() const;
    void selectIndex(int index);

    QTreeWidget* list() const { return m_view; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* moreButton() const { return m_more; }
    QLineEdit* nameEdit() const { return m_name; }
    QRadioButton* fixedRadio() const { return m_fixed; }
    QRadioButton* relativeRadio() const { return m_relative; }
    QDateEdit* datePicker() const { return m_date; }
    QComboBox* ordinalBox() const { return m_ordinal; }
    QComboBox* weekdayBox() const { return m_weekday; }
    QComboBox* monthBox() const { return m_month; }

    // The id counter that runs while the program runs.
    static HolidayIdCounter& idCounter();

  private:
    void refill(int selectIndex);
    void showSelected();
    void updateEnabling();
    void refreshRow(int index);
    // Applies the fields of `kind` to the selected definition.
    void applyKind(int kind);
    void placeChanged(int index);
    int currentYear() const;

    const AppContext& m_ctx;
    Database& m_db;
    QList<_HOLIDAY_DEF>& m_appDefs;
    QList<_HOLIDAY_DEF> m_list;
    bool m_updating = false;
    bool m_accepted = false;

    QTreeWidget* m_view;
    QPushButton* m_add;
    QPushButton* m_remove;
    QPushButton* m_more;
    QLineEdit* m_name;
    QRadioButton* m_fixed;
    QRadioButton* m_relative;
    QDateEdit* m_date;
    QComboBox* m_ordinal;
    QComboBox* m_weekday;
    QComboBox* m_month;
};
