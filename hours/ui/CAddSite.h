#pragma once

#include "hours/JobForm.h"

#include <QDialog>
#include <QList>
#include <array>

struct AppContext;
struct Settings;
class CThemePickerComboBox;
class Database;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The add/edit job dialog: the job's name, its workday for each kind of day,
// the mandatory lunch, holiday hours, the Itemized title, the printout
// option, its colours and whether it is the default job at start-up.
class CAddSite : public QDialog {
    Q_OBJECT
  public:
    // `jobId` -1 adds a new job. `firstRun` shows the first-run message once
    // the dialog is up. An edited job that cannot be read is told to the user
    // at once and exec() then returns Rejected without showing the dialog.
    CAddSite(const AppContext& ctx, Settings& settings, Database& db, int persistentRowId, int jobId,
             bool firstRun, QWidget* parent = nullptr);
    ~CAddSite() override;

    bool isLoaded() const { return m_loaded; }
    JobDialogMode mode() const { return m_state.mode; }
    // After OK: the saved job's ID, and the database's default job.
    int jobId() const { return m_state.jobId; }
    int defaultJobId() const { return m_defaultJobId; }

    // What the fields hold now, as the core checks read them.
    JobFormValues values() const;

    int exec() override;
    void accept() override;

    // The fields, for the tests and for the focus after a refusal.
    QLineEdit* nameEdit() const { return m_name; }
    QCheckBox* dayBox(int type) const { return m_dayBox[std::size_t(type)]; }
    QLineEdit* beginEdit(int type) const { return m_begin[std::size_t(type)]; }
    QLineEdit* endEdit(int type) const { return m_end[std::size_t(type)]; }
    QLabel* lengthLabel(int type) const { return m_length[std::size_t(type)]; }
    QCheckBox* mandatoryLunchBox() const { return m_lunchBox; }
    QLineEdit* lunchHoursEdit() const { return m_lunchHours; }
    QLineEdit* lunchMinutesEdit() const { return m_lunchMinutes; }
    QLineEdit* thresholdHoursEdit() const { return m_thresholdHours; }
    QLineEdit* thresholdMinutesEdit() const { return m_thresholdMinutes; }
    QCheckBox* autobillBox() const { return m_autobill; }
    QLineEdit* holidayHoursEdit() const { return m_holidayHours; }
    QCheckBox* renameItemizedBox() const { return m_rename; }
    QLineEdit* itemizedNameEdit() const { return m_itemized; }
    QCheckBox* printOnlyDaysWorkedBox() const { return m_printOnly; }
    CThemePickerComboBox* themePicker() const { return m_picker; }
    QPushButton* editColorsButton() const { return m_editColors; }
    QCheckBox* defaultJobBox() const { return m_defaultBox; }
    QPushButton* okButton() const { return m_ok; }
    // The widget the core names for a refused field.
    QWidget* fieldWidget(JobField field, int dayType) const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void buildFields();
    void fill(const JobFormValues& values);
    void updateStates();
    void updateLength(int type);
    void tidyTime(QLineEdit* edit, int type, bool isEnd);
    QTime readTime(int type, bool isEnd) const;
    void editColors();

    const AppContext& m_ctx;
    Settings& m_settings;
    Database& m_db;
    int m_persistentRowId;
    bool m_firstRun;
    bool m_loaded = true;
    bool m_firstRunShown = false;
    int m_defaultJobId = 0;
    JobDialogState m_state;

    QLineEdit* m_name = nullptr;
    std::array<QCheckBox*, JobDayTypeCount> m_dayBox{};
    std::array<QLabel*, JobDayTypeCount> m_fromLabel{};
    std::array<QLineEdit*, JobDayTypeCount> m_begin{};
    std::array<QLabel*, JobDayTypeCount> m_toLabel{};
    std::array<QLineEdit*, JobDayTypeCount> m_end{};
    std::array<QLabel*, JobDayTypeCount> m_length{};
    QCheckBox* m_lunchBox = nullptr;
    QLabel* m_lunchLabel = nullptr;
    QLineEdit* m_lunchHours = nullptr;
    QLineEdit* m_lunchMinutes = nullptr;
    QLabel* m_thresholdLabel = nullptr;
    QLineEdit* m_thresholdHours = nullptr;
    QLineEdit* m_thresholdMinutes = nullptr;
    QList<QWidget*> m_lunchWidgets; // the lunch lengths with their captions and units
    QCheckBox* m_autobill = nullptr;
    QLineEdit* m_holidayHours = nullptr;
    QLabel* m_holidayUnit = nullptr;
    QCheckBox* m_rename = nullptr;
    QLineEdit* m_itemized = nullptr;
    QCheckBox* m_printOnly = nullptr;
    CThemePickerComboBox* m_picker = nullptr;
    QPushButton* m_editColors = nullptr;
    QCheckBox* m_defaultBox = nullptr;
    QPushButton* m_ok = nullptr;
};
