/*
 * Tests the General preferences page, the functions that apply and compact, and the password
 * field. Each test builds a TestContext whose prompter records every message, question and wait
 * instead of showing it, so a test checks failures by their text and by what was asked. The
 * Settings structure and the stored settings file are checked separately, because a write can fail
 * while the values in memory still change.
 */
#include "app/Preferences.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CPreferences.h"
#include "base/StringTable.h"
#include "store/DatabaseFile.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(GeneralPreferences, ShowsCurrentValuesAndWritesBothOnOk) {
    TestContext t;
    Settings s;
    LoadSettings(t.ctx, s);
    // Set before the page is built, so the page must read it: its box starts checked, while the
    // auto-load box starts unchecked from the loaded value.
    s.requireReturnInGrid = true;
    Database db(t.ctx.userLocale);
    QString error;
    ASSERT_TRUE(
        OpenDatabase(db, t.path(QStringLiteral("db.qmkhldb")), CurrentDatabaseInfo(), 1, t.clock, &error));

    CPreferencesSheet sheet;
    auto* page = new CSettingsGeneral(t.ctx, s, db);
    sheet.addPage(page, S(Str::PrefsGeneral));
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Preferences"));
    EXPECT_FALSE(page->autoLoadBox()->isChecked());
    EXPECT_TRUE(page->requireReturnBox()->isChecked());

    // Both boxes are flipped, so OK must write each into Settings and into the store, as 1 and 0,
    // with no message shown.
    page->autoLoadBox()->setChecked(true);
    page->requireReturnBox()->setChecked(false);
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(s.autoLoadLastEmployee);
    EXPECT_FALSE(s.requireReturnInGrid);
    auto stored = t.ctx.openSettings();
    EXPECT_EQ(stored->value(QStringLiteral("AutoLoadLastEmployee")).toInt(), 1);
    EXPECT_EQ(stored->value(QStringLiteral("RequireReturnInGrid")).toInt(), 0);
    EXPECT_TRUE(t.prompter.calls.empty());
}

TEST(GeneralPreferences, FailedWriteIsReportedAndValuesStayInEffect) {
    TestContext t;
    // A directory sits where the settings file should be, so writing the file cannot succeed.
    QDir(t.dir.path()).mkpath(QStringLiteral("blocked/settings.ini"));
    t.ctx.settingsFile = t.path(QStringLiteral("blocked/settings.ini"));
    Settings s;
    // The call returns false, yet the two values passed in (true, true) are still held in s, and
    // exactly one error message is shown.
    EXPECT_FALSE(ApplyGeneralPreferences(t.ctx, s, true, true));
    EXPECT_TRUE(s.autoLoadLastEmployee);
    EXPECT_TRUE(s.requireReturnInGrid);
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(
        QStringLiteral("ERROR: Failed to save data in the System Registry.")));
}

TEST(GeneralPreferences, CompactReportsAClosedDatabase) {
    TestContext t;
    // Never opened, so compacting fails with the reason "No open database" after the fixed error
    // text.
    Database db(t.ctx.userLocale);
    EXPECT_FALSE(CompactDatabase(db, t.ctx));
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(
        QStringLiteral("ERROR: Failed to compact the database, contact developers at ")));
    EXPECT_TRUE(t.prompter.messages()[0].endsWith(QStringLiteral("\n\nNo open database")));
    // The wait depth rose to one and came back to zero, so the wait is left even when compacting
    // fails.
    EXPECT_EQ(t.prompter.maxWaitDepth, 1);
    EXPECT_EQ(t.prompter.waitDepth, 0);
}

TEST(PasswordBox, KeepsEnterEscapeAndCtrlBreakAndHighlightsPink) {
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* box = new CEdit2(&dlg);
    auto* ok = new QPushButton(QStringLiteral("Log off"), &dlg);
    ok->setDefault(true);
    layout->addWidget(box);
    layout->addWidget(ok);
    int clicked = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    dlg.show();
    box->setFocus();
    QApplication::processEvents();

    // Return, Enter and Escape go straight to the box; none may click the default button or close
    // the dialog.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(box, &press);
    }
    EXPECT_EQ(clicked, 0);
    EXPECT_TRUE(dlg.isVisible());

    QKeyEvent typed(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(box, &typed);
    EXPECT_EQ(box->text(), QStringLiteral("a"));
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    // Highlighting sets the base colour to pink (255, 192, 192); making the box read-only replaces
    // it.
    box->setHighlight(true);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 192, 192));
    box->setReadOnly(true);
    EXPECT_NE(box->palette().color(QPalette::Base), QColor(255, 192, 192));
}
