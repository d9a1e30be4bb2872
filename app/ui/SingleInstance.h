#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

// Keeps the program to one instance per user. The first instance holds a lock
// file and listens on a local socket; a later start finds the lock, asks the
// running instance to come to the front, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `folder` is a per-user folder that holds the lock file.
    explicit SingleInstance(const QString& folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the only instance. False when another one
    // runs; it has then been asked to bring its window forward. When no lock
    // can be made in the folder, true unless a running instance answers.
    bool claim();

  signals:
    void activationRequested();

  private:
    void listen();
    // Asks a running instance to come forward; false when none answers.
    bool activateRunning();

    QString m_serverName;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

// What a second start asks of the running program: restore its main window
// when it is minimised (its dialogs are hidden with it), and bring the topmost
// open dialog, or else the main window, to the front.
void BringProgramForward();
