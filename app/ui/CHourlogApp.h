#pragma once

#include "app/ui/MessageBoxPrompter.h"
#include "base/AppContext.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <future>

// The application object: prepares the process-wide state, keeps the program
// to one instance, opens the database, runs the main window and writes the
// exit settings.
class CHourlogApp {
  public:
    CHourlogApp(int& argc, char** argv, const QElapsedTimer& sinceStart);
    // The whole life of the program; returns the process exit code.
    int run();

  private:
    QApplication m_app;
    SystemClock m_clock;
    MessageBoxPrompter m_prompter;
    AppContext m_ctx;
    QElapsedTimer m_sinceStart;
    // The window icon, being decoded; destroyed (waited for) before the
    // application object.
    std::future<QImage> m_icon;
};
