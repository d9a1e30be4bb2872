/*
 * Builds the test context. AppContext is pointed at the fixed clock, the fake prompter and
 * clipboard, and the appdata, documents and temp folders made inside the temporary directory. The
 * settings file is only named here, not created. The string table is loaded through a helper that
 * reads it at most once per process.
 */
#include "support/TestContext.h"

#include "base/StringTable.h"

#include <QDir>
#include <gtest/gtest.h>

TestContext::TestContext(const QLocale& locale, int countryCode) {
    ctx.userLocale = locale;
    ctx.countryCode = countryCode;
    ctx.workArea = QRect(0, 0, 1000, 700);
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.clipboard = &clipboard;
    QDir root(dir.path());
    root.mkpath(QStringLiteral("appdata"));
    root.mkpath(QStringLiteral("documents"));
    root.mkpath(QStringLiteral("temp"));
    ctx.appDataFolder = root.filePath(QStringLiteral("appdata"));
    ctx.documentsFolder = root.filePath(QStringLiteral("documents"));
    ctx.tempFolder = root.filePath(QStringLiteral("temp"));
    ctx.settingsFile = root.filePath(QStringLiteral("settings.ini"));
    loadStringTableForTests();
}

void loadStringTableForTests() {
    StringTable& table = StringTable::instance();
    // Later contexts return here once the table reports it is loaded, so the resource is read only
    // the first time.
    if (table.isLoaded())
        return;
    QString missing;
    if (!table.loadFile(QString::fromLatin1(StringTable::kResourcePath), &missing))
        ADD_FAILURE() << "string table incomplete: " << missing.toStdString();
}
