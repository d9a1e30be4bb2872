#include "app/ui/SingleInstance.h"

#include "base/AppInfo.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QWidget>

namespace {
using AppInfo::kInstanceKey;
}

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
    QDir().mkpath(folder);
    const QString lockPath =
        QDir(folder).filePath(QString::fromLatin1(kInstanceKey) + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    // The socket name is per user: it is derived from the per-user folder.
    const QByteArray hash =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    m_serverName = QStringLiteral("quillmark-%1-%2")
                       .arg(QString::fromLatin1(kInstanceKey), QString::fromLatin1(hash.toHex().left(16)));
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains("activate"))
                    emit activationRequested();
            });
        }
    });
}

SingleInstance::~SingleInstance() {
    m_server.close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::claim() {
    if (m_lock->tryLock(0)) {
        listen();
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError) {
        // No lock can be made in the folder (it cannot be created or written).
        // Only a running instance's answer can tell then; with none, run, so
        // that the user sees what is wrong instead of nothing at all.
        if (activateRunning())
            return false;
        listen();
        return true;
    }
    activateRunning();
    return false;
}

void SingleInstance::listen() {
    QLocalServer::removeServer(m_serverName); // a socket left by a crashed instance
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_serverName);
}

bool SingleInstance::activateRunning() {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write("activate\n");
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

void BringProgramForward() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && w->isMinimized()) // a maximised window stays maximised
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    QWidget* target = QApplication::activeModalWidget();
    if (!target) {
        for (QWidget* w : windows)
            if (w->isVisible() && w->isEnabled() && (!target || w->isModal()))
                target = w;
    }
    if (!target)
        return;
    target->raise();
    target->activateWindow();
}
