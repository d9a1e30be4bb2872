#pragma once

#include "base/AppContext.h"
#include "support/FakeClipboard.h"
#include "support/FakePrompter.h"

#include <QTemporaryDir>

// A complete AppContext inside a temporary folder: its own settings file,
// data, documents and temporary folders, a fixed clock, a scripted user and a
// clipboard in memory.
struct TestContext {
    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    FakePrompter prompter;
    FakeClipboard clipboard;
    AppContext ctx;

    explicit TestContext(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates),
                         int countryCode = 1);

    QString path(const QString& name) const { return dir.filePath(name); }
};

// Loads the program's string table from the resource once per process.
void loadStringTableForTests();
