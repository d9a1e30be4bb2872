#include "base/StringTable.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

// Widget benchmarks need an application object; they run on the offscreen
// platform unless another one is asked for.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
        std::fprintf(stderr, "the string table did not load\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
