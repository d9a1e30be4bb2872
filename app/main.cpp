/*
 * The clock starts before the application object, so start-up timing includes its construction.
 */
#include "app/ui/CHourlogApp.h"

#include <QElapsedTimer>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    CHourlogApp app(argc, argv, sinceStart);
    return app.run();
}
