#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// Runs the event loop until `done()` holds, for at most `timeoutMs`; returns
// whether it came to hold. Tests wait for what they expect, never for a fixed
// time, so they are as fast as the machine and fail clearly when it never comes.
template <class Predicate> bool WaitUntil(Predicate done, int timeoutMs = 5000) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
