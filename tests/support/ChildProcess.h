#pragma once

#include <QByteArray>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a forked copy of the test process and returns what it wrote
// to its pipe. The child ends with _exit, so nothing of the test runs twice;
// `status` receives the wait status (a kill shows as WIFSIGNALED).
inline QByteArray RunInChild(const std::function<void(int fd)>& work, int* status = nullptr) {
    int fds[2];
    if (::pipe(fds) != 0)
        return QByteArray();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        work(fds[1]);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(fds[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    if (status)
        *status = st;
    return out;
}

inline void WriteToParent(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}
