/*
 * Checks the path helpers: NormalizePath trims surrounding whitespace, keeps at most one trailing
 * separator and adds one on request, and the existence checks trim their input before asking the
 * file system.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Paths, NormalizePath) {
    const QString sep = QString(NativeSeparator());
    struct Case {
        QString in;
        bool trailing;
        QString want;
    } cases[] = {
        {QStringLiteral(" \t/data/sheets\\\r\n"), false, QStringLiteral("/data/sheets")},
        {QStringLiteral("/data/sheets//"), false, QStringLiteral("/data/sheets/")}, // one separator only
        {QStringLiteral("/data/sheets"), true, QStringLiteral("/data/sheets") + sep},
        {QStringLiteral("/data/sheets/"), true, QStringLiteral("/data/sheets/")},
        {QStringLiteral("C:\\Data\\"), true, QStringLiteral("C:\\Data\\")},
        {QStringLiteral("   "), true, QString()},
        {QString(), false, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePath(c.in, c.trailing), c.want) << c.in.toStdString();
}

TEST(Paths, ExistingFolderAndFile) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Leading blanks plus a trailing separator and blank still name the folder, so the check trims
    // before testing.
    EXPECT_TRUE(IsExistingFolder(QStringLiteral("  ") + dir.path() + QStringLiteral("/ ")));
    EXPECT_FALSE(IsExistingFolder(f.fileName()));
    EXPECT_TRUE(IsExistingFile(f.fileName() + QStringLiteral("\n")));
    EXPECT_FALSE(IsExistingFile(dir.path()));
    EXPECT_FALSE(IsExistingFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsExistingFolder(QString()));
}
