/*
 * Tests how holiday definitions are stored in table t5 and read back. The fixture opens a new
 * database file in a temporary folder with a fixed clock. SaveHolidayDefs replaces all rows as one
 * unit, and LoadHolidayDefs reads them in order, moving dates into the year 2000 and refusing the
 * whole load on any row it cannot use. Some rows are written with raw SQL to reach values that the
 * save path does not produce, and triggers make single inserts fail so that rollback can be
 * checked.
 */
#include "store/HolidayStore.h"
#include "base/Clock.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class HolidayStoreTest : public ::testing::Test {
  protected:
    // Each test gets a new database file, so no rows carry over.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(
            OpenDatabase(db, dir.filePath(QStringLiteral("h.db")), CurrentDatabaseInfo(), 44, clock, &error))
            << error.toStdString();
    }

    // Builds a definition dated in 2000 at midnight, matching what a load returns.
    static _HOLIDAY_DEF def(int kind, int ordinal, int weekday, int month, int day, const QString& name) {
        _HOLIDAY_DEF d;
        d.kind = kind;
        d.ordinal = ordinal;
        d.weekday = weekday;
        d.date = DateTime::fromQDate(QDate(2000, month, day));
        d.name = name;
        return d;
    }

    // Fails the calling test if loading fails, and returns the names in stored order.
    QStringList names() {
        QList<_HOLIDAY_DEF> defs;
        QString error;
        EXPECT_TRUE(LoadHolidayDefs(db, defs, &error)) << error.toStdString();
        QStringList out;
        for (const _HOLIDAY_DEF& d : defs)
            out << d.name;
        return out;
    }

    QTemporaryDir dir;
    FixedClock clock{QDateTime(QDate(2026, 1, 5), QTime(9, 0))};
    Database db;
};

} // namespace

TEST(HolidayDefaults, TheSixUnitedStatesHolidays) {
    // The list starts with one blank entry and ends with exactly six, so DefaultUsHolidays
    // replaces the contents rather than appending.
    QList<_HOLIDAY_DEF> defs{_HOLIDAY_DEF{}};
    DefaultUsHolidays(defs);
    struct Expected {
        const char* name;
        int kind, ordinal, weekday, month, day;
    } expected[] = {
        {"New Year's Day", 1, 0, 0, 1, 1},    {"Memorial Day", 2, 5, 1, 5, 1},
        {"Independence Day", 1, 0, 0, 7, 4},  {"Labor Day", 2, 0, 1, 9, 1},
        {"Thanksgiving Day", 2, 3, 4, 11, 1}, {"Christmas", 1, 0, 0, 12, 25},
    };
    ASSERT_EQ(defs.size(), 6);
    QSet<int> ids;
    for (int i = 0; i < 6; ++i) {
        const _HOLIDAY_DEF& d = defs[i];
        const Expected& e = expected[i];
        EXPECT_EQ(d.name, QLatin1String(e.name));
        EXPECT_EQ(d.kind, e.kind) << e.name;
        EXPECT_EQ(d.ordinal, e.ordinal) << e.name;
        EXPECT_EQ(d.weekday, e.weekday) << e.name;
        // A relative definition stores the first of its month; Memorial Day, for example, is
        // ordinal 5, weekday 1, month 5, day 1.
        EXPECT_EQ(d.date.date(), QDate(2000, e.month, e.day)) << e.name;
        EXPECT_EQ(d.date.time(), QTime(0, 0)) << e.name;
        ids.insert(d.id);
    }
    EXPECT_EQ(ids.size(), 6);
}

TEST_F(HolidayStoreTest, SaveAndLoadKeepOrderAndFields) {
    const QList<_HOLIDAY_DEF> saved = {
        def(1, 0, 0, 12, 25, QStringLiteral("Boxing Day's eve; `x`")),
        def(1, 3, 6, 2, 29, QStringLiteral("Leap Day")), // fixed keeps its former ordinal and weekday
        def(2, 5, 1, 5, 1, QStringLiteral("\u05d9\u05d5\u05dd \U0001F389")),
        def(2, 4, 0, 3, 1, QString()),
    };
    QString error;
    ASSERT_TRUE(SaveHolidayDefs(db, saved, &error)) << error.toStdString();
    QList<_HOLIDAY_DEF> loaded;
    ASSERT_TRUE(LoadHolidayDefs(db, loaded, &error)) << error.toStdString();
    ASSERT_EQ(loaded.size(), saved.size());
    QSet<int> ids;
    for (int i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(loaded[i].name, saved[i].name);
        EXPECT_EQ(loaded[i].kind, saved[i].kind);
        EXPECT_EQ(loaded[i].ordinal, saved[i].ordinal);
        EXPECT_EQ(loaded[i].weekday, saved[i].weekday);
        EXPECT_EQ(loaded[i].date, saved[i].date);
        ids.insert(loaded[i].id);
    }
    EXPECT_EQ(ids.size(), 4);

    // Saving again replaces every row; an empty list empties the table.
    ASSERT_TRUE(SaveHolidayDefs(db, {saved[1]}, &error));
    EXPECT_EQ(names(), QStringList{"Leap Day"});
    ASSERT_TRUE(SaveHolidayDefs(db, {}, &error));
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(HolidayStoreTest, LoadPlacesDatesInTheYear2000) {
    // Rows written by other versions may carry other years or days.
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES "
                                          "(1, 0, 0, %1, 'Fixed'), (2, 5, 1, %2, 'Relative')")
                               .arg(Database::DateTimeLiteral(
                                        DateTime::fromQDateTime(QDateTime(QDate(2013, 7, 4), QTime(13, 30)))),
                                    Database::DateTimeLiteral(DateTime::fromQDate(QDate(2011, 5, 17))))));
    QList<_HOLIDAY_DEF> defs;
    // A null error pointer is accepted.
    ASSERT_TRUE(LoadHolidayDefs(db, defs, nullptr));
    ASSERT_EQ(defs.size(), 2);
    // The year becomes 2000 and the time midnight, and the relative row also has its day reset to
    // 1.
    EXPECT_EQ(defs[0].date.toQDateTime(), QDateTime(QDate(2000, 7, 4), QTime(0, 0)));
    EXPECT_EQ(defs[1].date.toQDateTime(), QDateTime(QDate(2000, 5, 1), QTime(0, 0)));
}

TEST_F(HolidayStoreTest, LoadRefusesRowsItCannotUse) {
    const QString may = Database::DateTimeLiteral(DateTime::fromQDate(QDate(2000, 5, 1)));
    struct Case {
        const char* what;
        QString values; // f0, f1 .. f5
    } cases[] = {
        {"kind 0", QStringLiteral("1, 0, 0, 0, %1, 'a'").arg(may)},
        {"kind 3", QStringLiteral("1, 3, 0, 0, %1, 'a'").arg(may)},
        {"kind 2^32 + 1", QStringLiteral("1, 4294967297, 0, 0, %1, 'a'").arg(may)},
        {"ordinal 6", QStringLiteral("1, 2, 6, 0, %1, 'a'").arg(may)},
        {"ordinal -1", QStringLiteral("1, 2, -1, 0, %1, 'a'").arg(may)},
        {"weekday 7", QStringLiteral("1, 2, 0, 7, %1, 'a'").arg(may)},
        {"weekday -1", QStringLiteral("1, 1, 0, -1, %1, 'a'").arg(may)},
        {"id -1", QStringLiteral("-1, 1, 0, 0, %1, 'a'").arg(may)},
        {"no date", QStringLiteral("1, 1, 0, 0, Null, 'a'")},
        {"date as text", QStringLiteral("1, 1, 0, 0, 'May 1', 'a'")},
    };
    // Worked: 4294967297 is 2^32 + 1, which would read as kind 1 if cut to 32 bits, so the load
    // must see the full value to refuse it.
    for (const Case& c : cases) {
        QString error;
        ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM `t5`")));
        // A good row first: the bad one must still fail the whole load.
        ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `t5` VALUES (5, 1, 0, 0, %1, 'good')").arg(may)));
        ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `t5` VALUES (%1)").arg(c.values), &error))
            << c.what << ": " << error.toStdString();
        // The list starts non-empty to show that a failed load leaves it empty.
        QList<_HOLIDAY_DEF> defs{_HOLIDAY_DEF{}};
        error.clear();
        EXPECT_FALSE(LoadHolidayDefs(db, defs, &error)) << c.what;
        EXPECT_TRUE(defs.isEmpty()) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        // A failed load must not leave its query open.
        EXPECT_FALSE(db.HasOpenQuery()) << c.what;
    }
    QList<_HOLIDAY_DEF> defs;
    ASSERT_TRUE(db.Execute(QStringLiteral("DROP TABLE `t5`")));
    QString error;
    EXPECT_FALSE(LoadHolidayDefs(db, defs, &error));
    // A missing table is reported with the engine's prepare error.
    EXPECT_EQ(error, QStringLiteral("prepare: (1) no such table: t5"));
}

TEST_F(HolidayStoreTest, FailedSaveKeepsTheFormerHolidays) {
    QList<_HOLIDAY_DEF> us;
    DefaultUsHolidays(us);
    ASSERT_TRUE(SaveHolidayDefs(db, us, nullptr));
    const QStringList before = names();
    ASSERT_EQ(before.size(), 6);

    // The engine refuses one row, or silently skips it.
    ASSERT_TRUE(
        db.Execute(QStringLiteral("CREATE TRIGGER `refuse` BEFORE INSERT ON `t5` WHEN NEW.`f5`='boom' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // RAISE(IGNORE) drops the row without an error, so only a count of changed rows can reveal it.
    ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TRIGGER `skip` BEFORE INSERT ON `t5` WHEN NEW.`f5`='skip' "
                                          "BEGIN SELECT RAISE(IGNORE); END")));
    struct Case {
        QString badName;
        QString error;
    } cases[] = {
        {QStringLiteral("boom"), QStringLiteral("step: (1811) refused")},
        {QStringLiteral("skip"), QStringLiteral("No record was changed in the database")},
    };
    for (const Case& c : cases) {
        const QList<_HOLIDAY_DEF> next = {def(1, 0, 0, 3, 17, QStringLiteral("first")),
                                          def(1, 0, 0, 4, 1, c.badName),
                                          def(1, 0, 0, 5, 5, QStringLiteral("last"))};
        QString error;
        // The middle row fails after first has been written, yet the table must still hold the six
        // defaults.
        EXPECT_FALSE(SaveHolidayDefs(db, next, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(names(), before);
        // No transaction is left open.
        EXPECT_TRUE(db.Execute(QStringLiteral("BEGIN TRANSACTION"), &error)) << error.toStdString();
        EXPECT_TRUE(db.Execute(QStringLiteral("ROLLBACK TRANSACTION")));
    }

    // A definition that could not be read back is refused before anything is written.
    _HOLIDAY_DEF bad = def(2, 6, 1, 5, 1, QStringLiteral("Sixth Monday"));
    QString error;
    // Ordinal 6 would be refused on load, so the save rejects it before anything is written.
    EXPECT_FALSE(SaveHolidayDefs(db, {us[0], bad}, &error));
    EXPECT_EQ(error,
              QStringLiteral("The Holiday 'Sixth Monday' is not a valid definition and was not saved"));
    bad = def(1, 0, 0, 1, 1, QStringLiteral("No date"));
    bad.date = DateTime();
    // An undated definition is refused as well, and the stored names stay as before.
    EXPECT_FALSE(SaveHolidayDefs(db, {bad}, &error));
    EXPECT_EQ(names(), before);
}
