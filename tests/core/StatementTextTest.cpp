// The statements the program sends are part of the file format that other
// copies of the program and older files rely on: these pin a few of them in
// full, as the engine receives them.
#include "hours/DayRecords.h"
#include "hours/DayRow.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/HolidayStore.h"
#include "store/Jobs.h"
#include "store/Schema.h"
#include "support/TestContext.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Records every statement the connection runs, in order.
class StatementLog {
  public:
    explicit StatementLog(Database& db) : m_db(db) {
        // SQLITE_TRACE_STMT makes SQLite call traced as each statement starts, passing this object
        // as the context pointer. Only statements run after construction are logged, which is why
        // WritesAreSentAsBefore creates its log after its setup inserts.
        sqlite3_trace_v2(db.Handle(), SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    // A mask of 0 with no callback removes the trace, so the connection never calls back into a
    // destroyed log. The log must not outlive db, which it holds by reference.
    ~StatementLog() { sqlite3_trace_v2(m_db.Handle(), 0, nullptr, nullptr); }
    // Copies are forbidden because SQLite holds the address of this very object as its context.
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    // The statements since the last call.
    QStringList take() {
        QStringList out;
        // Swapping hands back the collected list and leaves the log empty, so a later take returns
        // only statements run after this one.
        out.swap(m_statements);
        return out;
    }

  private:
    static int traced(unsigned, void* self, void* stmt, void*) {
        // sqlite3_sql gives the text the statement was prepared from, so the log holds exactly
        // what the program composed, double spaces included.
        static_cast<StatementLog*>(self)->m_statements
            << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    Database& m_db;
    QStringList m_statements;
};

class StatementTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loadStringTableForTests();
        // gtest builds the fixture anew for each test, so each test opens its own file at a path
        // from its own TestContext.
        ASSERT_TRUE(db.Open(t.path(QStringLiteral("pin.qmkhldb")), true));
    }
    TestContext t;
    Database db{QLocale(QLocale::English, QLocale::UnitedStates)};
};

TEST_F(StatementTextTest, TablesAndIndexesAreCreatedAsBefore) {
    // Logging starts before the schema calls so every CREATE they issue is captured.
    StatementLog log(db);
    bool holidaysCreated = false;
    // holidaysCreated only receives a result here; the test does not check it.
    ASSERT_TRUE(Schema::CreateMissingTables(db, &holidaysCreated));
    ASSERT_TRUE(db.Execute(Schema::CreateInfoTableSql()));
    ASSERT_TRUE(EnsureMonthQueryIndex(db));
    QStringList created;
    // Only statements beginning with CREATE are kept, so queries or transactions the calls may run
    // stay out of the comparison.
    for (const QString& sql : log.take())
        if (sql.startsWith(QLatin1String("CREATE")))
            created << sql;
    // Entries are in call order: the tables from CreateMissingTables come first, with each table's
    // indexes right after it, and the last two entries come from the info-table and month-index
    // calls.
    const QStringList expected = {
        "CREATE TABLE `t1` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` VARCHAR(256), "
        "`f3` BLOB, `f4` BLOB)",
        "CREATE TABLE `t2` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(512) NOT NULL, `f2` "
        "INTEGER, "
        "`f3` INTEGER, `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` INTEGER, `f9` INTEGER, "
        "`fa` INTEGER, `fb` INTEGER, `fc` INTEGER, `fd` REAL, `fe` VARCHAR(256), `ff` INTEGER, `fg` INTEGER, "
        "`fh` INTEGER, `fi` INTEGER, `fj` INTEGER, `fk` INTEGER)",
        "CREATE TABLE `t3` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES "
        "`t2`(`f0`) ON DELETE CASCADE, `f2` INTEGER NOT NULL REFERENCES `t1`(`f0`) ON DELETE CASCADE, `f3` "
        "INTEGER NOT NULL, `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` VARCHAR(4096), `f9` "
        "VARCHAR(512))",
        "CREATE INDEX `it31` ON `t3`(`f1`)",
        "CREATE INDEX `it32` ON `t3`(`f2`)",
        "CREATE INDEX `it33` ON `t3`(`f3`)",
        "CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES "
        "`t1`(`f0`) ON DELETE CASCADE, `f2` INTEGER, `f3` INTEGER, `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, "
        "`f7` INTEGER, `f8` INTEGER, `f9` INTEGER, `fa` INTEGER NOT NULL REFERENCES `t2`(`f0`) ON DELETE "
        "CASCADE)",
        "CREATE INDEX `it44` ON `t4`(`f1`)",
        "CREATE INDEX `it45` ON `t4`(`fa`)",
        "CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` "
        "INTEGER, "
        "`f4` INTEGER, `f5` INTEGER)",
        "CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` "
        "INTEGER, "
        "`f4` INTEGER, `f5` VARCHAR(256))",
        "CREATE TABLE `t0` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` BLOB, `f2` BLOB, `f3` BLOB, `f4` "
        "BLOB, "
        "`f5` BLOB)",
        "CREATE INDEX IF NOT EXISTS `it3month` ON `t3`(`f2`, `f1`, `f3`)",
    };
    // Comparing whole lists also pins the order of tables and indexes and shows that no extra
    // CREATE is sent.
    EXPECT_EQ(created, expected);
}

TEST_F(StatementTextTest, WritesAreSentAsBefore) {
    // Tables are made before any log exists, so only the writes below are recorded.
    ASSERT_TRUE(Schema::CreateMissingTables(db, nullptr));
    JobRecord job;
    job.id = 1;
    job.name = QStringLiteral("Bob's");
    // Begin and end are 28800 seconds apart, an 8-hour day, and are written as whole seconds into
    // f2 and f3. The six time fields after them are left unset and come out as Null.
    job.begin[JobWeekdays] = DateTime::fromSeconds(1797066000);
    job.end[JobWeekdays] = DateTime::fromSeconds(1797094800);
    job.flags = 5;
    job.lunchMinutes = 30;
    job.lunchThresholdMinutes = 360;
    job.holidayHours = 8;
    job.itemizedName = QStringLiteral("Parts");
    job.colors = {{16777215, 0, 15658734, 255, 13434828, 32768}};
    // The apostrophe is doubled inside the quotes ('Bob''s') because the value is written into the
    // text, not bound. holidayHours is written with six decimals (8.000000), and the six colors
    // fill ff to fk in order.
    EXPECT_EQ(
        InsertJobSql(job),
        "INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`, `fb`, `fc`, `fd`, "
        "`fe`, `ff`, `fg`, `fh`, `fi`, `fj`, `fk`) VALUES ('Bob''s', 1797066000, 1797094800, Null, Null, "
        "Null, Null, Null, Null, 5, 30, 360, 8.000000, 'Parts', 16777215, 0, 15658734, 255, 13434828, "
        "32768)");
    // The update sets the same twenty columns with the same formatting and picks the row by f0,
    // the job's id.
    EXPECT_EQ(UpdateJobSql(job),
              "UPDATE `t2` SET `f1`='Bob''s', `f2`=1797066000, `f3`=1797094800, `f4`=Null, `f5`=Null, "
              "`f6`=Null, `f7`=Null, `f8`=Null, `f9`=Null, `fa`=5, `fb`=30, `fc`=360, `fd`=8.000000, "
              "`fe`='Parts', `ff`=16777215, `fg`=0, `fh`=15658734, `fi`=255, `fj`=13434828, `fk`=32768 "
              "WHERE `f0`=1");
    // The bounds are half-open, from the first second of the date's month to the first second of
    // the next. Here 1772323200 − 1769904000 = 2419200 s, the 28 days of that February, and both
    // bounds are multiples of 86400, so they are day starts in UTC seconds.
    EXPECT_EQ(MonthQuerySql(3, 4, QDate(2026, 2, 14)),
              "SELECT * FROM `t3` WHERE `f2`=3 AND `f1`=4 AND `f3`>=1769904000 AND `f3`<1772323200");

    // The job and a t1 row are inserted for real because the layout rows below refer to t1 and t2
    // through non-null cascading keys and need rows to point at.
    ASSERT_TRUE(db.Execute(InsertJobSql(job)));
    ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO `t1` (`f1`) VALUES ('Ann')")));
    StatementLog log(db);
    const QList<int> widths = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    // Saving the same layout twice shows both paths: a select that finds nothing followed by an
    // insert, then a select that finds the row followed by an update.
    ASSERT_TRUE(SaveLayout(db, 1, 1, widths));
    ASSERT_TRUE(SaveLayout(db, 1, 1, widths));
    // No t6 row has f0 0, so the first call checks for any row and, finding none, inserts one
    // holding 7. The second call finds row 1, the id autoincrement gave that insert, and updates
    // it.
    ASSERT_TRUE(WritePersistentValues(db, 0, 7, nullptr));
    ASSERT_TRUE(WritePersistentValues(db, 1, 1, nullptr));
    _HOLIDAY_DEF def;
    def.kind = _HOLIDAY_DEF::Fixed;
    def.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, 1, 1));
    def.name = QStringLiteral("New Year's Day");
    // Holidays are replaced wholesale inside one transaction: every t5 row is deleted, then each
    // definition is inserted. The date is written as seconds (946684800) and the name's apostrophe
    // is doubled.
    ASSERT_TRUE(SaveHolidayDefs(db, {def}, nullptr));
    const QStringList expected = {
        "SELECT `f0` FROM `t4` WHERE `f1`=1 AND `fa`=1",
        "INSERT INTO `t4` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`) VALUES (1, 10, 11, "
        "12, "
        "13, 14, 15, 16, 17, 1)",
        "SELECT `f0` FROM `t4` WHERE `f1`=1 AND `fa`=1",
        "UPDATE `t4` SET `f2`=10, `f3`=11, `f4`=12, `f5`=13, `f6`=14, `f7`=15, `f8`=16, `f9`=17 WHERE `f1`=1 "
        "AND `fa`=1",
        "SELECT `f0` FROM `t6` WHERE `f0`=0",
        "SELECT `f0` FROM `t6`",
        "INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (7, 0, 0, 0, 0)",
        "SELECT `f0` FROM `t6` WHERE `f0`=1",
        "UPDATE `t6` SET `f1`=1  WHERE `f0`=1",
        "BEGIN TRANSACTION",
        "DELETE FROM `t5`",
        "INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (1, 0, 0, 946684800, 'New Year''s Day')",
        "COMMIT TRANSACTION",
    };
    EXPECT_EQ(log.take(), expected);
}

} // namespace
