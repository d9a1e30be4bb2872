/*
 * Checks that the string table loads whole from its bundled resource, that a table read from
 * incomplete text is refused and names the missing key, and that printf-style filling works.
 */
#include "base/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, ResourceIsCompleteAndEntryZeroIsOne) {
    StringTable table;
    QString missing;
    ASSERT_TRUE(table.loadFile(QString::fromLatin1(StringTable::kResourcePath), &missing))
        << missing.toStdString();
    EXPECT_EQ(table.get(Str::One), QStringLiteral("1"));
    EXPECT_EQ(table.get(Str::DbInitFailed),
              QStringLiteral("ERROR: Failed to initialize or load the database file:"));
}

TEST(StringTable, IncompleteTableNamesTheMissingEntry) {
    StringTable table;
    QString missing;
    EXPECT_FALSE(table.loadText(QStringLiteral("One = 1\nFatalStringTable = x\n"), &missing));
    EXPECT_EQ(missing, QStringLiteral("LocaleSetupFailed"));
    EXPECT_FALSE(table.isLoaded());
}

TEST(StringTable, EscapesAndPrintfFilling) {
    // %s and %d each take the next string in order and %% becomes one %, so three arguments fill
    // three places.
    EXPECT_EQ(fillPrintf(QStringLiteral("%s\n\n%s (%d) 100%%"),
                         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("7")}),
              QStringLiteral("a\n\nb (7) 100%"));
    EXPECT_EQ(S(Str::PersistentLoadFailed).count(u'\n'), 2);
}
