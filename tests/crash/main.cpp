#include "support/TestContext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The kills leave the same files on any file system; in memory the
    // thousands of syncs of a run cost nothing.
    if (qEnvironmentVariableIsEmpty("QM_CRASH_TMPDIR") && QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    else if (!qEnvironmentVariableIsEmpty("QM_CRASH_TMPDIR"))
        qputenv("TMPDIR", qgetenv("QM_CRASH_TMPDIR"));
    QCoreApplication app(argc, argv);
    // Nothing a test does may reach the real user's settings or data.
    QCoreApplication::setOrganizationName(QStringLiteral("from Velmont tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark - Time Sheet tests"));
    ::testing::InitGoogleTest(&argc, argv);
    loadStringTableForTests();
    return RUN_ALL_TESTS();
}
