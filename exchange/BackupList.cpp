/*
 * Walks a folder on a thread of its own and hands each readable backup, and then the end of the
 * walk, to a receiver's thread as queued calls. Each start creates a fresh Shared block that both
 * the worker and the walking thread hold, so a thread that is left to run on keeps its own state
 * alive. Stop sets the stop flag and drops the receiver under the same mutex that post takes, then
 * waits for finish. Queued calls check the flag again when they run, so nothing is delivered after
 * a stop.
 */
#include "exchange/BackupList.h"

#include "exchange/Backups.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

// State held jointly by the worker and the walking thread; the mutex guards finished and receiver,
// and the condition variable carries the end of the walk to stop.
struct BackupListWorker::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    // Atomic because the walk and the queued calls read it without the lock; stop writes it under
    // the lock.
    std::atomic<bool> stopped{false};
    bool finished = false;
    QPointer<QObject> receiver;
    ItemHandler onItem;
    DoneHandler onDone;

    // Hands `call` to the receiver's thread unless the walk was stopped; the
    // lock makes sure the receiver cannot be let go of meanwhile.
    template <typename F> bool post(std::shared_ptr<Shared> self, F call) {
        std::lock_guard lock(mutex);
        if (stopped || !receiver)
            return false;
        QMetaObject::invokeMethod(
            receiver.data(),
            [self = std::move(self), call = std::move(call)] {
                // Checked again on the receiver's thread: an item queued before a stop but run
                // after it is dropped here.
                if (!self->stopped)
                    call(*self);
            },
            Qt::QueuedConnection);
        return true;
    }

    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        ended.notify_all();
    }
};

namespace {
void walk(std::shared_ptr<BackupListWorker::Shared> shared, QString folder, QString tempFolder) {
    // Hidden and system entries are listed too; folders come back but are skipped below, and
    // subfolders are not entered.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        // Polled between entries, so a file being read is still finished before the walk ends.
        if (shared->stopped) {
            shared->finish();
            return;
        }
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir() || !IsBackupCandidateName(info.fileName()))
            continue;
        _BACKUP_LIST_ITEM item;
        item.path = path;
        if (ReadImportFileInfo(path, tempFolder, item.info) == InfoSource::Unreadable)
            continue;
        shared->post(shared, [item = std::move(item)](BackupListWorker::Shared& s) { s.onItem(item); });
    }
    // The end is announced only for a walk that was not stopped, but finish runs on every way out,
    // so the wait in stop can end.
    if (!shared->stopped)
        shared->post(shared, [](BackupListWorker::Shared& s) { s.onDone(); });
    shared->finish();
}
} // namespace

BackupListWorker::~BackupListWorker() {
    stop();
}

void BackupListWorker::start(const QString& folder, const QString& tempFolder, QObject* receiver,
                             ItemHandler onItem, DoneHandler onDone) {
    stop();
    // A new block for each walk, so a thread left over from an earlier walk cannot deliver into
    // this one.
    m_shared = std::make_shared<Shared>();
    m_shared->receiver = receiver;
    m_shared->onItem = std::move(onItem);
    m_shared->onDone = std::move(onDone);
    m_thread = std::thread(walk, m_shared, folder, tempFolder);
}

bool BackupListWorker::stop(int timeoutMs) {
    if (!m_shared)
        return true;
    bool inTime = false;
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->stopped = true;
        // Once this is cleared, any later post finds no receiver and queues nothing.
        m_shared->receiver = nullptr;
        inTime = m_shared->ended.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                          [this] { return m_shared->finished; });
    }
    if (inTime)
        m_thread.join();
    else
        m_thread.detach(); // it owns a share of everything it still uses
    // Drops only the worker's share; a detached thread keeps its own until walk returns.
    m_shared.reset();
    return inTime;
}

// True from start until the walk calls finish; false after a stop, because stop resets the block.
bool BackupListWorker::isRunning() const {
    if (!m_shared)
        return false;
    std::lock_guard lock(m_shared->mutex);
    return !m_shared->finished;
}
