#include "support/TestContext.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Nothing a test does may reach the real user's settings or data.
    QCoreApplication::setOrganizationName(QStringLiteral("from Velmont tests"));
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark - Time Sheet tests"));
    ::testing::InitGoogleTest(&argc, argv);
    loadStringTableForTests();
    return RUN_ALL_TESTS();
}
