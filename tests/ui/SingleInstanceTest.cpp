#include "app/ui/SingleInstance.h"
#include "support/WaitUntil.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SingleInstance, ASecondStartHandsOverToTheFirstAndEnds) {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_TRUE(first.claim());
    int activations = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { ++activations; });

    SingleInstance second(dir.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(WaitUntil([&] { return activations > 0; }));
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

// The main window was minimised while a dialog of it was open: a second start
// brings the window back, keeping it maximised, and puts the dialog on top.
TEST(SingleInstance, BringingForwardRestoresAMinimisedMainWindow) {
    QWidget main;
    main.showMaximized();
    QDialog dialog(&main);
    dialog.setModal(true);
    dialog.show();
    main.setWindowState(main.windowState() | Qt::WindowMinimized);
    ASSERT_TRUE(main.isMinimized());

    BringProgramForward();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isMaximized());
    EXPECT_TRUE(dialog.isVisible());
    dialog.hide();
}
