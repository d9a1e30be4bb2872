#include "support/TestContext.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Off screen always; a test run may name a screen configuration for it.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QStringLiteral("offscreen")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("from Velmont tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark - Time Sheet tests"));
    ::testing::InitGoogleTest(&argc, argv);
    loadStringTableForTests();
    return RUN_ALL_TESTS();
}
