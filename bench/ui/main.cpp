#include "base/StringTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Widget benchmarks need an application object; they run on the offscreen
// platform unless another one is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
