#pragma once

#include "exchange/BackupList.h"
#include "exchange/Import.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Import Database": replaces the current database with a file or exported
// archive, a previous backup from the backups folder, or a new empty one,
// after backing the current one up.
class CImport : public QDialog {
    Q_OBJECT
  public:
    // exec() result when the database could not be closed or opened again.
    static constexpr int Fatal = 2;

    // `mode` 0, 1 or 2, or -1 for the mode used last time; `canBackUp` is
    // false when start-up could not open the database; `filePath` goes into
    // the file field.
    CImport(const AppContext& ctx, ImportServices services, int mode, bool canBackUp, const QString& filePath,
            QWidget* parent = nullptr);
    ~CImport() override;

    void done(int result) override;

    // The "&IMPORT" button.
    void runImport();
    // The three Browse buttons.
    void browseFile();
    void browseListFolder();
    void browseBackupFolder();
    // Shows the backups of another folder.
    void setListFolder(const QString& folder);

    // For tests and the benchmark.
    int mode() const;
    QRadioButton* modeButton(int mode) const { return m_modes[mode]; }
    QLineEdit* fileField() const { return m_file; }
    QLineEdit* listFolderField() const { return m_listFolder; }
    QLineEdit* backupFolderField() const { return m_backupFolder; }
    QLineEdit* maxBackupsField() const { return m_maxBackups; }
    QLabel* backupLabel() const { return m_backupNote; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* importButton() const { return m_import; }
    QTreeWidget* backupsList() const { return m_list; }
    QPushButton* browseFileButton() const { return m_browseFile; }
    QPushButton* browseListButton() const { return m_browseList; }
    QPushButton* browseBackupButton() const { return m_browseBackup; }
    const QString& listFolder() const { return m_listFolderPath; }
    const QString& backupFolder() const { return m_backupFolderPath; }
    bool listComplete() const { return m_listComplete; }
    bool workerRunning() const { return m_worker.isRunning(); }
    // The selected backup's path; empty when none.
    QString selectedBackup() const;

  signals:
    // A row was added to the backups list / the list is complete.
    void backupListed();
    void backupListComplete();

  private:
    void setMode(int mode);
    void updateEnabling();
    void fillList();
    void addItem(const _BACKUP_LIST_ITEM& item);
    void listDone();
    void showFolder(QLineEdit* field, const QString& folder);

    const AppContext& m_ctx;
    ImportServices m_services;
    bool m_canBackUp;
    QString m_listFolderPath;
    QString m_backupFolderPath;
    QString m_rememberedPath; // the backup to select again once it is listed
    bool m_listComplete = false;
    BackupListWorker m_worker;

    QRadioButton* m_modes[3] = {};
    QLineEdit* m_file = nullptr;
    QPushButton* m_browseFile = nullptr;
    QLabel* m_listLocationLabel = nullptr;
    QLineEdit* m_listFolder = nullptr;
    QPushButton* m_browseList = nullptr;
    QTreeWidget* m_list = nullptr;
    QLabel* m_backupNote = nullptr;
    QLabel* m_backupLocationLabel = nullptr;
    QLineEdit* m_backupFolder = nullptr;
    QPushButton* m_browseBackup = nullptr;
    QLabel* m_keepLabel = nullptr;
    QLineEdit* m_maxBackups = nullptr;
    QLabel* m_keepTail = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_import = nullptr;
};
