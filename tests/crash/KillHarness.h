#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

// Runs real work in a forked child and kills it with SIGKILL at a chosen
// moment, so that a test can look at what the work left on disk.
//
// Two ways of choosing the moment:
//  - by count: the child runs under ptrace and is killed just before its Nth
//    system call that changes a file (a write to a file, a sync, a truncate,
//    a rename, an unlink, a file created or truncated by open). Between two
//    such calls nothing on disk changes, so killing before each of them in
//    turn reaches every state a kill can leave; N picked at random reaches a
//    random one, and the same N reaches the same one again.
//  - by time: the child runs untraced and is killed after a random delay, as
//    a user's kill -9 or a crash would hit it.
//
// The child talks to the parent through a pipe: it reports each change only
// after the call that writes it has returned success, so that whatever the
// parent has read is acknowledged and must be in the file.

struct KillOutcome {
    QByteArray said;          // everything the child wrote to its pipe
    bool killed = false;      // false: the child ran to its end first
    long operations = 0;      // file-changing system calls it made (by count only)
    bool childFailed = false; // the child ended on its own with a non-zero status
    int status = 0;
};

using ChildWork = std::function<void(int fd)>;

// Runs `work` in a child under ptrace and kills it just before its
// `killBefore`th file-changing system call; 0 lets it run to its end (the
// count of its calls then tells how many moments there are).
KillOutcome RunKilledAtOperation(const ChildWork& work, long killBefore);

// Runs `work` in a child and kills it after `delay` (or when it ends first).
KillOutcome RunKilledAfter(const ChildWork& work, std::chrono::microseconds delay);

// Writes a line to the parent: the child's acknowledgement channel. Only call
// it after the change it reports has been written.
void Tell(int fd, const QByteArray& line);
void Tell(int fd, const QString& line);

// The lines the child wrote, without their line ends.
QStringList SaidLines(const KillOutcome& outcome);

// How many kills a path gets and where its random moments come from.
//
//   QM_CRASH_SEED=<n>      the first seed (otherwise a random one, printed)
//   QM_CRASH_KILLS=<n>     kills per path (default 5)
//   QM_CRASH_SECONDS=<s>   soak: keep killing each path for this long instead
//   QM_CRASH_EVERY=1       kill before the 1st, 2nd, ... operation in turn
//
// Every failure names the round's seed; QM_CRASH_SEED with QM_CRASH_KILLS=1
// runs that very round again.
class KillRounds {
  public:
    explicit KillRounds(std::string path);
    ~KillRounds();

    // True while another round is due; sets up the round's seed.
    bool next();
    std::uint64_t seed() const { return m_seed; }
    // A generator for this round, seeded with seed().
    std::mt19937_64& random() { return m_random; }
    // A number in [low, high].
    long pick(long low, long high);
    // Chooses this round's kill: every other round in a soak goes by time.
    bool byTime() const;

    // Runs the round's child, killed at a random one of `operations` moments
    // (by count) or after a random part of `duration` (by time).
    KillOutcome run(const ChildWork& work, long operations, std::chrono::microseconds duration);

    // The trace every check of the round carries.
    std::string where() const;

    static bool soaking();

  private:
    void closeRound();

    std::string m_path;
    std::uint64_t m_firstSeed = 0;
    std::uint64_t m_seed = 0;
    std::mt19937_64 m_random;
    int m_round = -1;
    int m_kills = 0;
    int m_finished = 0;
    int m_passed = 0; // rounds that added no failure
    int m_rounds = 0;
    int m_parts = 0;
    bool m_open = false;
    int m_killsByTime = 0;
    long m_killAt = 0;
    long m_moments = 0;
    long m_wanted = 5;
    bool m_every = false;
    std::chrono::steady_clock::time_point m_deadline;
};

// Counts a child's run to its end: how many file operations and (when
// soaking) how long it takes untraced, after `reset` has put its files back.
struct Calibration {
    long operations = 0;
    std::chrono::microseconds duration{0};
    QByteArray said;
};
Calibration Calibrate(const ChildWork& work, const std::function<void()>& reset = {});
