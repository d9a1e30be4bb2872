#include "hours/MonthIndexBuild.h"

#include "hours/DayRow.h"
#include "store/Database.h"

#include <sqlite3.h>

namespace {
// How long the build waits for another connection's write to end before it
// gives up for this session: 10 ms at a time, 30 s in all.
constexpr int kBusyWaits = 3000;

// Called by the engine every thousand steps of the build: non-zero ends it.
int stopRequested(void* stopping) {
    return static_cast<std::atomic<bool>*>(stopping)->load() ? 1 : 0;
}

int waitForLock(void* stopping, int count) {
    if (static_cast<std::atomic<bool>*>(stopping)->load() || count >= kBusyWaits)
        return 0;
    sqlite3_sleep(10);
    return 1;
}

bool build(const QString& path, std::atomic<bool>& stopping) {
    Database db;
    bool ok = db.Open(path, false, nullptr);
    if (ok) {
        sqlite3_progress_handler(db.Handle(), 1000, &stopRequested, &stopping);
        sqlite3_busy_handler(db.Handle(), &waitForLock, &stopping);
        // A cache that holds the new index whole: the engine then writes the
        // file only as it commits, and other connections' reads are kept out
        // for that moment only instead of from the first page it would spill.
        ok = db.Execute(QStringLiteral("PRAGMA cache_size = -65536")) && EnsureMonthQueryIndex(db);
    }
    (void)db.Close(nullptr); // the index is committed or not: `ok` tells
    return ok;
}
} // namespace

MonthIndexBuild::~MonthIndexBuild() {
    stop();
}

void MonthIndexBuild::start(const QString& path) {
    stop();
    auto shared = std::make_shared<Shared>();
    m_shared = shared;
    m_thread = std::thread([shared, path] {
        const bool built = build(path, shared->stopping);
        shared->state = built ? State::Built : shared->stopping ? State::Stopped : State::Failed;
    });
}

void MonthIndexBuild::stop() {
    if (!m_thread.joinable())
        return;
    m_shared->stopping = true;
    m_thread.join();
}

void MonthIndexBuild::wait() {
    if (m_thread.joinable())
        m_thread.join();
}

MonthIndexBuild::State MonthIndexBuild::state() const {
    return m_shared ? m_shared->state.load() : State::Idle;
}
