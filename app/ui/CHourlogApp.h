#pragma once

#include <QApplication>

class CHourlogApp {
public:
    CHourlogApp(int& argc, char** argv);
    int run();

private:
    QApplication m_app;
};
