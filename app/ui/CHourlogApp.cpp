#include "app/ui/CHourlogApp.h"

#include "app/AppInfo.h"

#include <QDialog>

CHourlogApp::CHourlogApp(int& argc, char** argv) : m_app(argc, argv) {}

int CHourlogApp::run() {
    QDialog w;
    w.setWindowTitle(QString::fromLatin1(AppInfo::kProductName));
    w.exec();
    return 0;
}
