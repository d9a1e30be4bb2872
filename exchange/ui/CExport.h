#pragma once

#include "exchange/DatabaseExport.h"
#include "exchange/ExportChoices.h"

#include <QDialog>
#include <QElapsedTimer>

struct AppContext;
class Database;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// "Export Database": the whole database as a file or by e-mail, or selected
// data as a CSV file. The dialog collects the choices and shows progress; the
// work and every message are in the exchange core.
class CExport : public QDialog {
    Q_OBJECT
  public:
    // exec()'s result when the database could not be reopened: the program
    // cannot go on.
    static constexpr int Fatal = 2;

    CExport(const AppContext& ctx, Database& db, const ExportCurrent& current, std::function<bool()> reopen,
            QWidget* parent = nullptr);

    // The EXPORT button.
    void runExport();
    // The two Browse buttons and Today.
    void browseCsv();
    void browseDatabase();
    void setToday();

    // Controls, for the tests and the screenshots.
    QRadioButton* optionButton(int option) const;
    QComboBox* whatBox() const { return m_what; }
    QComboBox* jobsBox() const { return m_jobs; }
    QComboBox* employeesBox() const { return m_employees; }
    QComboBox* datesBox() const { return m_dates; }
    QComboBox* saveAsBox() const { return m_saveAs; }
    QComboBox* sortByBox() const { return m_sortBy; }
    QComboBox* sortDirBox() const { return m_sortDir; }
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    QPushButton* todayButton() const { return m_today; }
    QLineEdit* csvFileEdit() const { return m_csvFile; }
    QPushButton* csvBrowseButton() const { return m_csvBrowse; }
    QLineEdit* databaseFileEdit() const { return m_dbFile; }
    QPushButton* databaseBrowseButton() const { return m_dbBrowse; }
    QCheckBox* openFileBox() const { return m_openFile; }
    QLabel* warningIcon() const { return m_warningIcon; }
    QLabel* warningText() const { return m_warningText; }
    QLabel* statusLine() const { return m_status; }
    QProgressBar* progressBar() const { return m_progress; }
    QPushButton* exportButton() const { return m_export; }

    // The choices as the controls hold them.
    int chosenOption() const;
    CsvChoices csvChoices() const;
    // Hands the prepared message to the mail program; tests replace it.
    DatabaseExportEnv& environment() { return m_env; }

  private:
    void updateStates();
    void setBusy(bool busy);
    // Remembers the option that was used for the next time.
    void keepOption(int option);
    // Repaints the dialog while the work runs, at most every 100 ms.
    void keepPainting();
    static int itemValue(const QComboBox* box);
    static void selectValue(QComboBox* box, int value);
    QDate pickerDate(const QDateEdit* edit) const;

    const AppContext& m_ctx;
    Database& m_db;
    ExportCurrent m_current;
    DatabaseExportEnv m_env;
    QElapsedTimer m_paintClock;

    QButtonGroup* m_options = nullptr;
    QLineEdit* m_dbFile = nullptr;
    QPushButton* m_dbBrowse = nullptr;
    QLabel* m_dbFileLabel = nullptr;
    QWidget* m_csvPanel = nullptr;
    QComboBox* m_what = nullptr;
    QComboBox* m_jobs = nullptr;
    QComboBox* m_employees = nullptr;
    QComboBox* m_dates = nullptr;
    QComboBox* m_saveAs = nullptr;
    QComboBox* m_sortBy = nullptr;
    QComboBox* m_sortDir = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QPushButton* m_today = nullptr;
    QLineEdit* m_csvFile = nullptr;
    QPushButton* m_csvBrowse = nullptr;
    QCheckBox* m_openFile = nullptr;
    QLabel* m_warningIcon = nullptr;
    QLabel* m_warningText = nullptr;
    QLabel* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_cancel = nullptr;
};
