#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <thread>

// Builds the month query's index (see EnsureMonthQueryIndex) on a thread and
// a connection of its own, so that a large file needs no wait before its
// window shows. The file stays in use meanwhile: the month query finds its
// records without the index, only slower, and a change saved through another
// connection waits for the build to end (the connections' busy timeout)
// instead of failing. Stopping rolls the build back, so the file holds either
// the whole index or none; the index is only speed, a later start builds it.
class MonthIndexBuild {
  public:
    enum class State { Idle, Running, Built, Failed, Stopped };

    MonthIndexBuild() = default;
    ~MonthIndexBuild();
    MonthIndexBuild(const MonthIndexBuild&) = delete;
    MonthIndexBuild& operator=(const MonthIndexBuild&) = delete;

    // Starts building the index of the database file at `path`; a build
    // under way is stopped first. Quick when the index is there already.
    void start(const QString& path);
    // Stops a build under way and waits for its thread: returns as soon as
    // the engine has rolled the build back (or finished it). Nothing to do
    // when no build runs.
    void stop();
    // Waits for a build under way to end by itself.
    void wait();
    [[nodiscard]] State state() const;

  private:
    struct Shared {
        std::atomic<bool> stopping{false};
        std::atomic<State> state{State::Running};
    };
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
