// The floor for start-up measurements: the least a Qt Widgets program does to
// show a window. It starts its clock where the program's main() does, shows
// one dialog and reports the moment the way the program does with
// QUILLMARK_STARTUP_REPORT set, then closes (bench/startup_time.sh).

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QDialog window;
    window.setWindowTitle(QStringLiteral("Minimal window"));
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A minimal Qt Widgets window."), &window));
    window.resize(800, 600);
    QTimer::singleShot(0, &window, [&] {
        std::fprintf(stderr, "main window shown after %lld ms\n",
                     static_cast<long long>(sinceStart.elapsed()));
        window.reject();
    });
    window.exec();
    return 0;
}
