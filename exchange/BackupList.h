#pragma once

#include "store/DatabaseFile.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

// One row of the import dialog's backups list: a file and its information record.
struct _BACKUP_LIST_ITEM {
    QString path;
    DatabaseInfo info;
};

// Fills the backups list from a thread of its own: it walks a folder, reads
// the information record of each ".zip" and ".db" file on connections of its
// own (never the program's database) and hands each readable one, and then
// the end, to a receiver on the receiver's thread. Items of a worker that has
// been stopped are never delivered, even when they were already on their way.
class BackupListWorker {
  public:
    using ItemHandler = std::function<void(const _BACKUP_LIST_ITEM&)>;
    using DoneHandler = std::function<void()>;

    BackupListWorker() = default;
    ~BackupListWorker();
    BackupListWorker(const BackupListWorker&) = delete;
    BackupListWorker& operator=(const BackupListWorker&) = delete;

    // Stops a running walk, then starts one over `folder`. `onItem` and
    // `onDone` run on `receiver`'s thread; nothing is delivered once the
    // receiver is gone.
    void start(const QString& folder, const QString& tempFolder, QObject* receiver, ItemHandler onItem,
               DoneHandler onDone);

    // Sets the stop event and waits up to `timeoutMs` for the thread to end.
    // A thread still reading a large file then is left to finish on its own:
    // it delivers nothing more and touches nothing of its owner. True when
    // it had ended in time (or none was running).
    bool stop(int timeoutMs = 5000);

    [[nodiscard]] bool isRunning() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
