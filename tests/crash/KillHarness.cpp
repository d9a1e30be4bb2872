/*
 * Runs a piece of work in a forked child and ends it with SIGKILL, either just before a chosen
 * system call that changes files or after a chosen delay, then reports how the child ended and
 * what it wrote to a pipe. RunKilledAtOperation traces the child with ptrace and counts
 * file-changing calls at their entry; RunKilledAfter only watches a clock. The child sends lines
 * with Tell, which collect in KillOutcome::said for SaidLines to split. Calibrate runs the work
 * uninterrupted to learn its operation count and, when soaking, its duration. KillRounds then
 * drives seeded rounds, picks a kill point for each and prints a tally when destroyed.
 */
#include "crash/KillHarness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The system calls that change what is on disk. A write counts only when it
// goes to a file (not to the pipe, a terminal or an event counter).
enum class Call { Other, FileWrite, Change, Open };

// Open and openat are only candidates here, settled later by their flags; write calls are settled
// by where their descriptor points.
Call classify(long nr) {
    switch (nr) {
    case SYS_write:
    case SYS_pwrite64:
    case SYS_writev:
    case SYS_pwritev:
#ifdef SYS_pwritev2
    case SYS_pwritev2:
#endif
        return Call::FileWrite;
    case SYS_fsync:
    case SYS_fdatasync:
    case SYS_sync_file_range:
    case SYS_ftruncate:
    case SYS_truncate:
    case SYS_fallocate:
    case SYS_rename:
    case SYS_renameat:
#ifdef SYS_renameat2
    case SYS_renameat2:
#endif
    case SYS_unlink:
    case SYS_unlinkat:
    case SYS_link:
    case SYS_linkat:
    case SYS_mkdir:
    case SYS_mkdirat:
    case SYS_rmdir:
    case SYS_creat:
#ifdef SYS_copy_file_range
    case SYS_copy_file_range:
#endif
        return Call::Change;
    case SYS_open:
    case SYS_openat:
        return Call::Open;
    default:
        return Call::Other;
    }
}

// Looks up the descriptor through the traced thread's /proc fd link. For example, a link to
// /tmp/t/db counts, /dev/pts/0 does not, /dev/shm/t/db does, and "pipe:[…]" does not because it
// does not start with '/'. Descriptors 0 to 2 and the harness pipe never count.
bool writesToAFile(pid_t tid, unsigned long long fd, int pipeFd) {
    if (fd <= 2 || fd == static_cast<unsigned long long>(pipeFd))
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/fd/%llu", int(tid), fd);
    char target[512];
    // readlink adds no terminator, so one byte is kept back for it; a longer target is cut short.
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return false;
    target[n] = '\0';
    // Devices (a terminal, /dev/null) are no files; shared memory is where the
    // tests keep theirs.
    const bool device = std::strncmp(target, "/dev/", 5) == 0 && std::strncmp(target, "/dev/shm/", 9) != 0;
    return target[0] == '/' && !device && std::strncmp(target, "/proc/", 6) != 0;
}

// The open flags argument of open (second) and openat (third).
bool opensForChange(long nr, const __ptrace_syscall_info& info) {
    // Only O_CREAT or O_TRUNC make an open count, so a plain O_WRONLY|O_APPEND open is not a
    // moment of its own.
    const unsigned long long flags = nr == SYS_open ? info.entry.args[1] : info.entry.args[2];
    return (flags & (O_CREAT | O_TRUNC)) != 0;
}

// With block false, a zero-timeout poll before each read makes it return as soon as the pipe is
// empty. With block true, it reads until EOF, which comes only once every write end is closed; the
// parent closes its own copy right after fork for this reason.
void drain(int fd, QByteArray& out, bool block) {
    char buffer[4096];
    for (;;) {
        if (!block) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0)
                return;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        out.append(buffer, n);
    }
}

void finishOutcome(KillOutcome& outcome, int status) {
    outcome.status = status;
    // Only SIGKILL counts as killed. An exit code of 3 or a SIGSEGV makes childFailed true, a kill
    // does not.
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    outcome.childFailed = !outcome.killed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The child's side: room in the pipe for everything it says, then the work.
[[noreturn]] void runChild(int fds[2], const ChildWork& work, bool traced) {
    ::close(fds[0]);
    // The child stops itself after PTRACE_TRACEME so the parent can set its options before any of
    // the work runs.
    if (traced) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
    }
    work(fds[1]);
    ::close(fds[1]);
    ::_exit(0);
}

} // namespace

// killBefore counts from 1. With 0 it never matches, because ++operations is at least 1, so the
// child runs to the end and operations holds the total; Calibrate relies on this. If pipe fails, a
// default outcome is returned.
KillOutcome RunKilledAtOperation(const ChildWork& work, long killBefore) {
    KillOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0)
        return outcome;
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(fds, work, true);
    ::close(fds[1]);

    // TRACESYSGOOD marks syscall stops as SIGTRAP|0x80, EXITKILL kills the child if the tracer
    // dies, and TRACECLONE follows new threads. The final call resumes the child up to its next
    // syscall.
    int status = 0;
    ::waitpid(pid, &status, __WALL); // the child's own stop
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACECLONE));
    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
    bool killSent = false;
    for (;;) {
        // Waits on -1 with __WALL so stops from every traced thread arrive here, not only those of
        // the main pid.
        const pid_t tid = ::waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (tid == pid && (WIFEXITED(status) || WIFSIGNALED(status)))
            break;
        if (!WIFSTOPPED(status))
            continue; // a thread of the child ended
        drain(fds[0], outcome.said, false);
        int deliver = 0;
        const int sig = WSTOPSIG(status);
        // Only entry stops are examined, so each call is counted once even though it also stops at
        // exit.
        if (sig == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, tid, reinterpret_cast<void*>(sizeof info), &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY) {
                const long nr = long(info.entry.nr);
                const Call call = classify(nr);
                bool counts = call == Call::Change;
                if (call == Call::FileWrite)
                    counts = writesToAFile(tid, info.entry.args[0], fds[1]);
                else if (call == Call::Open)
                    counts = opensForChange(nr, info);
                // Example: with killBefore 3, two counted calls run and the third is stopped at
                // its entry. Once killSent is set, the short-circuit stops the counting. The
                // continue leaves that thread stopped, without PTRACE_SYSCALL, until SIGKILL ends
                // it.
                if (counts && !killSent && ++outcome.operations == killBefore) {
                    // Stopped at the call's entry: it never runs.
                    ::kill(pid, SIGKILL);
                    killSent = true;
                    continue;
                }
            }
        } else if (sig == SIGTRAP && (status >> 16) != 0) {
            // a new thread: it is traced from now on too
        } else if (sig != SIGTRAP && sig != SIGSTOP) {
            // Other signals are handed back on resume. SIGTRAP and SIGSTOP are swallowed, and new
            // traced threads start with such a stop.
            deliver = sig;
        }
        ::ptrace(PTRACE_SYSCALL, tid, nullptr, reinterpret_cast<void*>(long(deliver)));
    }
    // Once the main pid has ended, this reads whatever is left, up to EOF.
    drain(fds[0], outcome.said, true);
    ::close(fds[0]);
    finishOutcome(outcome, status);
    return outcome;
}

// Untraced. The loop checks the child with WNOHANG and waits on the pipe for at most 5 ms at a
// time. Example: for 12,300 us it waits 5 ms twice; with 800 us left, ms is 0, so it sleeps 800 us
// and then stops. A child that ends first is not killed.
KillOutcome RunKilledAfter(const ChildWork& work, std::chrono::microseconds delay) {
    KillOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0)
        return outcome;
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    const pid_t pid = ::fork();
    if (pid == 0)
        runChild(fds, work, false);
    ::close(fds[1]);
    const auto deadline = Clock::now() + delay;
    int status = 0;
    bool ended = false;
    for (;;) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        // Short waits: the child's end is noticed by waitpid, not by the pipe.
        const int ms = int(std::min<long long>(left.count() / 1000, 5));
        if (ms <= 0) {
            ::usleep(useconds_t(left.count()));
            continue;
        }
        if (::poll(&p, 1, ms) > 0)
            drain(fds[0], outcome.said, false);
    }
    // The blocking waitpid reaps the killed child and yields its SIGKILL status.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    drain(fds[0], outcome.said, true);
    ::close(fds[0]);
    finishOutcome(outcome, status);
    return outcome;
}

// Appends the newline that SaidLines splits on, and loops over partial writes. It gives up
// silently on an error or a zero write.
void Tell(int fd, const QByteArray& line) {
    QByteArray bytes = line;
    bytes.append('\n');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

void Tell(int fd, const QString& line) {
    Tell(fd, line.toUtf8());
}

// Example: "a\nb\n" splits to a, b and an empty string, and the empty string is dropped. An empty
// buffer gives no lines.
QStringList SaidLines(const KillOutcome& outcome) {
    QStringList lines = QString::fromUtf8(outcome.said).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The traced run with killBefore 0 gives the operation count and the lines said. The duration is
// measured only when soaking, after reset, from an untraced run capped at two minutes.
Calibration Calibrate(const ChildWork& work, const std::function<void()>& reset) {
    Calibration c;
    const KillOutcome run = RunKilledAtOperation(work, 0);
    c.operations = run.operations;
    // Untraced, as the kills by time run it, from the same start.
    if (KillRounds::soaking()) {
        if (reset)
            reset();
        const auto start = Clock::now();
        (void)RunKilledAfter(work, std::chrono::minutes(2));
        c.duration = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    }
    c.said = run.said;
    EXPECT_FALSE(run.killed || run.childFailed) << "the uninterrupted child ended with status " << run.status;
    return c;
}

namespace {
// Unset or empty gives the fallback; text that is not a number parses as 0.
std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        return fallback;
    return std::strtoull(v, nullptr, 10);
}

// Gives 0 outside a test. A round passes when this count has not grown since the round began.
int failureParts() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? info->result()->total_part_count() : 0;
}
} // namespace

// A QM_CRASH_SECONDS value above 0 switches to a soak bounded by time instead of by kill count.
bool KillRounds::soaking() {
    return envNumber("QM_CRASH_SECONDS", 0) > 0;
}

KillRounds::KillRounds(std::string path) : m_path(std::move(path)) {
    m_firstSeed =
        envNumber("QM_CRASH_SEED", std::random_device{}() | (std::uint64_t(std::random_device{}()) << 32));
    m_wanted = long(envNumber("QM_CRASH_KILLS", 5));
    m_every = envNumber("QM_CRASH_EVERY", 0) != 0;
    m_deadline = Clock::now() + std::chrono::seconds(envNumber("QM_CRASH_SECONDS", 0));
}

// Counts a round as passed only if it was opened and no test part results were added while it ran.
void KillRounds::closeRound() {
    if (m_open && failureParts() == m_parts)
        ++m_passed;
    m_open = false;
}

KillRounds::~KillRounds() {
    closeRound();
    std::printf(
        "[kill harness] %-24s %4d kills (%d by time) of %ld moments, %d ran to the end, %d of %d rounds "
        "passed every check; first seed %llu\n",
        m_path.c_str(), m_kills, m_killsByTime, m_moments, m_finished, m_passed, m_rounds,
        static_cast<unsigned long long>(m_firstSeed));
    std::fflush(stdout);
}

// In soak mode the deadline never ends round 0. Each round's seed is the first seed plus the
// round, so seed 100 gives 103 in round 3.
bool KillRounds::next() {
    closeRound();
    ++m_round;
    if (soaking() ? Clock::now() >= m_deadline && m_round > 0 : m_round >= m_wanted)
        return false;
    m_open = true;
    m_parts = failureParts();
    ++m_rounds;
    m_seed = m_firstSeed + std::uint64_t(m_round);
    m_random.seed(m_seed);
    return true;
}

// Both bounds are inclusive; an empty or single-value range gives low.
long KillRounds::pick(long low, long high) {
    if (high <= low)
        return low;
    return std::uniform_int_distribution<long>(low, high)(m_random);
}

// While soaking, odd rounds kill by time and even rounds by operation.
bool KillRounds::byTime() const {
    return soaking() && (m_round % 2) == 1;
}

// The sign of m_killAt records the mode: negative means a delay in microseconds, positive means an
// operation number. Example: for a duration of 10,000 us, pick(0, 7500) might give 4200, so
// m_killAt is -4200. With QM_CRASH_EVERY, 40 operations and round 45, it is 45 % 40 + 1 = 6.
KillOutcome KillRounds::run(const ChildWork& work, long operations, std::chrono::microseconds duration) {
    KillOutcome outcome;
    m_moments = operations;
    if (byTime()) {
        m_killAt = -pick(0, std::max<long>(1, long(duration.count()) * 3 / 4));
        outcome = RunKilledAfter(work, std::chrono::microseconds(-m_killAt));
    } else {
        // QM_CRASH_EVERY=1 goes through every moment in turn instead.
        m_killAt = m_every ? long(m_round % std::max(1L, operations)) + 1 : pick(1, std::max(1L, operations));
        outcome = RunKilledAtOperation(work, m_killAt);
    }
    // A child that ends before its kill point counts as finished, not killed.
    if (outcome.killed) {
        ++m_kills;
        if (byTime())
            ++m_killsByTime;
    } else
        ++m_finished;
    EXPECT_FALSE(outcome.childFailed)
        << where() << ": the child failed on its own, status " << outcome.status;
    return outcome;
}

// Builds the failure message, which names the seed to replay and the kill point in the form
// m_killAt encodes.
std::string KillRounds::where() const {
    std::string s = m_path + ", seed " + std::to_string(m_seed) +
                    " (QM_CRASH_SEED=" + std::to_string(m_seed) + " QM_CRASH_KILLS=1 repeats it), ";
    if (m_killAt >= 0)
        s += "killed before file operation " + std::to_string(m_killAt);
    else
        s += "killed after " + std::to_string(-m_killAt) + " us";
    return s;
}
