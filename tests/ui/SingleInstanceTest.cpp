#include "app/ui/SingleInstance.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SingleInstance, ASecondStartHandsOverToTheFirstAndEnds) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.claim());
    QElapsedTimer waited;
    waited.start();
    while (activations == 0 && waited.elapsed() < 5000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_EQ(activations, 1);
}

// A folder that cannot hold the lock file (here a file stands where it should
// be) must not keep the program from starting without a word.
TEST(SingleInstance, AFolderThatCannotHoldTheLockStillStarts) {
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    SingleInstance only(blocker + QStringLiteral("/data"));
    EXPECT_TRUE(only.claim());
}
