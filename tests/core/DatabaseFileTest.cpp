/*
 * Checks how OpenDatabase creates, identifies and reopens the time-sheet database file, and how
 * the information and persistent-value records are read and written. The fixture puts every file
 * in its own temporary directory and passes one FixedClock both to opening and to
 * WriteDatabaseInfo, so each stored creation time can be compared with kNow or with a set number
 * of seconds after it. The tests check that a new file gets exactly the expected tables, indexes
 * and rows, that a second open leaves its bytes unchanged, and that deletes cascade. They also
 * check that files made by other means fail with fixed messages and are not altered, and that a
 * folder that cannot take the file leaves nothing behind. The helpers column and count always
 * finalize their query, so no statement is left open when a test goes on to Execute or Close.
 */
#include "store/DatabaseFile.h"
#include "base/Clock.h"
#include "base/StringTable.h"
#include "store/Database.h"
#include "store/EncryptedValue.h"
#include "store/HolidayStore.h"
#include "store/Schema.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The moment the fixture's clock reports until a test calls advanceSeconds. Stored creation times
// are compared with it to show whether a call wrote a new time or kept the old one.
const QDateTime kNow(QDate(2026, 12, 12), QTime(10, 30));

class DatabaseFileTest : public ::testing::Test {
  protected:
    // With no name this gives the default database file name inside the temporary directory, so
    // each test starts from an empty folder and never shares a file with another test.
    QString path(const QString& name = QString::fromLatin1(kDatabaseFileName)) const {
        return dir.filePath(name);
    }

    // Opens (creating when missing) the way start-up does.
    bool open(Database& db, const QString& file, int countryCode = 1, QString* error = nullptr) {
        // CurrentDatabaseInfo is what a new file's information record is written from. Country
        // code 1 is the default; of the codes tried in HolidaysOnlyForTheUnitedStatesCountryCode,
        // only 1 gives holiday rows.
        return OpenDatabase(db, file, CurrentDatabaseInfo(), countryCode, clock, error);
    }

    // Collects the first column of every row. The loop runs only while Query or NextRow returns
    // Row, so NoRow gives an empty list and Failed ends it after the expectation above reports the
    // error.
    QStringList column(Database& db, const QString& sql) {
        QStringList values;
        QString error;
        int r = db.Query(sql, &error);
        // EXPECT_NE is used here rather than ASSERT, so the loop still runs and Finalize is still
        // reached after a failed query.
        EXPECT_NE(r, Database::Failed) << error.toStdString();
        while (r == Database::Row) {
            QString value;
            (void)db.ColumnText(0, value); // NULL reads as an empty text
            values << value;
            r = db.NextRow();
        }
        // Finalize runs on every path, including NoRow, so a later Query, Execute or Close in the
        // test finds no statement open.
        EXPECT_TRUE(db.Finalize());
        return values;
    }

    int count(Database& db, const char* table) {
        // The table name is put between backquotes without quoting, so only the fixed table names
        // of these tests are passed in.
        return QueryCount(db, QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(QLatin1String(table)));
    }

    // Reads the whole file so that a test can compare its content before and after opening,
    // reading and closing, and show that nothing was written to disk.
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // The directory and every file made in it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    // Shared by open and WriteDatabaseInfo, so every creation time written in a test comes from
    // this clock.
    FixedClock clock{kNow};
};

} // namespace

TEST_F(DatabaseFileTest, NewFileHoldsTheSchemaExactly) {
    Database db;
    QString error;
    ASSERT_TRUE(open(db, path(), 1, &error)) << error.toStdString();
    EXPECT_EQ(db.FilePath(), path());
    // LIKE 't_' matches "t" followed by exactly one character. This leaves out sqlite_sequence,
    // which SQLite creates for the AUTOINCREMENT keys.
    const QStringList tables = column(
        db,
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' AND name LIKE 't_' ORDER BY name"));
    const QStringList expected = {
        "CREATE TABLE `t0` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` BLOB, `f2` BLOB, `f3` BLOB, `f4` "
        "BLOB, `f5` "
        "BLOB)",
        "CREATE TABLE `t1` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(256), `f2` VARCHAR(256), "
        "`f3` BLOB, "
        "`f4` BLOB)",
        "CREATE TABLE `t2` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` VARCHAR(512) NOT NULL, `f2` "
        "INTEGER, `f3` "
        "INTEGER, `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` INTEGER, `f9` INTEGER, `fa` "
        "INTEGER, "
        "`fb` INTEGER, `fc` INTEGER, `fd` REAL, `fe` VARCHAR(256), `ff` INTEGER, `fg` INTEGER, `fh` INTEGER, "
        "`fi` "
        "INTEGER, `fj` INTEGER, `fk` INTEGER)",
        "CREATE TABLE `t3` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES "
        "`t2`(`f0`) ON "
        "DELETE CASCADE, `f2` INTEGER NOT NULL REFERENCES `t1`(`f0`) ON DELETE CASCADE, `f3` INTEGER NOT "
        "NULL, `f4` "
        "INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, `f8` VARCHAR(4096), `f9` VARCHAR(512))",
        "CREATE TABLE `t4` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER NOT NULL REFERENCES "
        "`t1`(`f0`) ON "
        "DELETE CASCADE, `f2` INTEGER, `f3` INTEGER, `f4` INTEGER, `f5` INTEGER, `f6` INTEGER, `f7` INTEGER, "
        "`f8` "
        "INTEGER, `f9` INTEGER, `fa` INTEGER NOT NULL REFERENCES `t2`(`f0`) ON DELETE CASCADE)",
        "CREATE TABLE `t5` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` "
        "INTEGER, `f4` "
        "INTEGER, `f5` VARCHAR(256))",
        "CREATE TABLE `t6` (`f0` INTEGER PRIMARY KEY AUTOINCREMENT, `f1` INTEGER, `f2` INTEGER, `f3` "
        "INTEGER, `f4` "
        "INTEGER, `f5` INTEGER)",
    };
    // The stored SQL is compared as exact text. Any change to a column's name, type, order or
    // constraint in the schema makes this fail.
    EXPECT_EQ(tables, expected);
    // Five indexes are expected: on the two reference columns of t3 and of t4, and on t3.f3.
    EXPECT_EQ(column(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type='index' ORDER BY name")),
              (QStringList{"CREATE INDEX `it31` ON `t3`(`f1`)", "CREATE INDEX `it32` ON `t3`(`f2`)",
                           "CREATE INDEX `it33` ON `t3`(`f3`)", "CREATE INDEX `it44` ON `t4`(`f1`)",
                           "CREATE INDEX `it45` ON `t4`(`fa`)"}));
    // Here it is 5, the number of indexes created by this open. After a second open of a complete
    // file, SecondOpenChangesNothing expects 0, so the counter counts only the indexes created,
    // not the ones found.
    EXPECT_EQ(db.IndexCounter(), 5);

    DatabaseInfo info;
    ASSERT_TRUE(ReadDatabaseInfo(db, info, &error)) << error.toStdString();
    EXPECT_EQ(info.productName, QStringLiteral("Quillmark - Time Sheet"));
    EXPECT_EQ(info.typeTag, QStringLiteral("QMKHL"));
    EXPECT_EQ(info.version, QStringLiteral("1.2.3"));
    // The creation time is the fixed clock's moment, compared in UTC so the local time zone plays
    // no part.
    EXPECT_EQ(info.created.toQDateTime(Qt::UTC), kNow.toUTC());
    // A new file has no backup time yet.
    EXPECT_FALSE(info.lastBackup.isValid());
    // A new file holds one information row and six holiday rows for code 1. The persistent-values
    // table stays empty until WritePersistentValues runs.
    EXPECT_EQ(count(db, "t0"), 1);
    EXPECT_EQ(count(db, "t5"), 6);
    EXPECT_EQ(count(db, "t6"), 0);
}

TEST_F(DatabaseFileTest, HolidaysOnlyForTheUnitedStatesCountryCode) {
    // Each code gets its own file, so the holiday rows of one run cannot show up in another. Code
    // 1 must give six definitions, and 44 and 0 must give none.
    for (int code : {1, 44, 0}) {
        Database db;
        const QString file = path(QStringLiteral("c%1.db").arg(code));
        ASSERT_TRUE(open(db, file, code));
        QList<_HOLIDAY_DEF> defs;
        ASSERT_TRUE(LoadHolidayDefs(db, defs, nullptr));
        EXPECT_EQ(defs.size(), code == 1 ? 6 : 0) << code;
    }
}

TEST_F(DatabaseFileTest, SecondOpenChangesNothing) {
    {
        Database db;
        ASSERT_TRUE(open(db, path()));
    }
    // Taken after the first connection has closed at the end of the block above, so the snapshot
    // holds everything that open wrote.
    const QByteArray before = bytesOf(path());
    Database db;
    QString error;
    // The clock moves a day ahead. The check below shows that the reopen keeps the stored creation
    // time instead of writing a new one.
    clock.advanceSeconds(86400);
    ASSERT_TRUE(open(db, path(), 1, &error));
    EXPECT_TRUE(error.isEmpty());
    bool holidaysCreated = true;
    // On a complete file this creates nothing: holidaysCreated is set to false and the index
    // counter stays 0.
    EXPECT_TRUE(Schema::CreateMissingTables(db, &holidaysCreated, &error));
    EXPECT_FALSE(holidaysCreated);
    EXPECT_EQ(db.IndexCounter(), 0);
    DatabaseInfo info;
    ASSERT_TRUE(ReadDatabaseInfo(db, info, &error));
    EXPECT_EQ(info.created.toQDateTime(Qt::UTC), kNow.toUTC());
    EXPECT_EQ(count(db, "t5"), 6);

    // Asked again while open: nothing happens, and it says so.
    EXPECT_TRUE(open(db, path(QStringLiteral("other.db")), 1, &error));
    EXPECT_EQ(error, QStringLiteral("The database is already open"));
    // The second open returned before touching the file system, since the other file was never
    // created.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other.db"))));
    EXPECT_TRUE(db.Close());
    // The comparison comes after Close, so anything the reopen or the refused open had written
    // would show in the bytes.
    EXPECT_EQ(bytesOf(path()), before);
}

TEST_F(DatabaseFileTest, DeletingAJobOrEmployeeCascades) {
    Database db;
    ASSERT_TRUE(open(db, path()));
    // t1 gets rows 1 and 2 and t2 gets rows 10 and 20. t3 and t4 each get one row for every pair,
    // so a delete on either parent side removes exactly half of what is left.
    const char* setup[] = {
        "INSERT INTO `t1` (`f0`, `f1`) VALUES (1, 'Ann'), (2, 'Bob')",
        "INSERT INTO `t2` (`f0`, `f1`) VALUES (10, 'Shop'), (20, 'Office')",
        "INSERT INTO `t3` (`f1`, `f2`, `f3`) VALUES (10, 1, 0), (10, 2, 0), (20, 1, 0), (20, 2, 0)",
        "INSERT INTO `t4` (`f1`, `fa`) VALUES (1, 10), (2, 10), (1, 20), (2, 20)",
    };
    QString error;
    for (const char* sql : setup)
        ASSERT_TRUE(db.Execute(QString::fromLatin1(sql), &error)) << error.toStdString();
    // A record for a job that does not exist is refused.
    EXPECT_FALSE(db.Execute(QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`) VALUES (99, 1, 0)"), &error));
    // 787 is SQLite's extended code for a failed foreign-key constraint. The refusal shows that
    // foreign keys are enforced on the connection OpenDatabase returns.
    EXPECT_TRUE(error.startsWith(u"step: (787) FOREIGN KEY constraint failed")) << error.toStdString();

    int changed = 0;
    ASSERT_TRUE(db.ExecuteCounted(QStringLiteral("DELETE FROM `t2` WHERE `f0`=10"), changed, &error));
    // The count is 1, the t2 row deleted directly; the rows removed from t3 and t4 by the cascade
    // are not counted.
    EXPECT_EQ(changed, 1);
    // Only the rows that point to t2 row 20 are left in both child tables.
    EXPECT_EQ(column(db, QStringLiteral("SELECT DISTINCT `f1` FROM `t3`")), QStringList{"20"});
    EXPECT_EQ(column(db, QStringLiteral("SELECT DISTINCT `fa` FROM `t4`")), QStringList{"20"});
    ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM `t1` WHERE `f0`=1"), &error));
    // After t1 row 1 is deleted as well, only the one row linking t1 row 2 to t2 row 20 remains in
    // each child table.
    EXPECT_EQ(column(db, QStringLiteral("SELECT `f2` FROM `t3`")), QStringList{"2"});
    EXPECT_EQ(column(db, QStringLiteral("SELECT `f1` FROM `t4`")), QStringList{"2"});
}

TEST_F(DatabaseFileTest, BadFilesFailClearlyAndStayUntouched) {
    // Files made by other means, each with what opening and identifying it must say.
    const QString notSqlite = path(QStringLiteral("notes.qmkhldb"));
    {
        QFile f(notSqlite);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 20 bytes repeated 300 times gives 6000 bytes of plain text, which does not begin with an
        // SQLite header.
        f.write(QByteArray("Monday 8:00 - 17:00\n").repeated(300));
    }
    const QString noInfo = path(QStringLiteral("noinfo.qmkhldb"));
    {
        Database db;
        // Opened through Database directly, with create set, but with no key and no schema, so
        // this file has a t1 table and no t0.
        ASSERT_TRUE(db.Open(noInfo, true, nullptr));
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE `t1` (`f0` INTEGER)")));
    }
    const QString emptyInfo = path(QStringLiteral("emptyinfo.qmkhldb"));
    {
        Database db;
        ASSERT_TRUE(open(db, emptyInfo));
        // The full schema is kept and only the single information row is removed.
        ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM `t0`")));
    }
    const QString otherTag = path(QStringLiteral("othertag.qmkhldb"));
    {
        // The record is written the normal way through OpenDatabase, but with a different type
        // tag, so it reads without error and only the tag tells it apart.
        DatabaseInfo info = CurrentDatabaseInfo();
        info.typeTag = QStringLiteral("LEDGER");
        Database db;
        ASSERT_TRUE(OpenDatabase(db, otherTag, info, 1, clock, nullptr));
    }
    const QString otherKey = path(QStringLiteral("otherkey.qmkhldb"));
    {
        Database db;
        ASSERT_TRUE(open(db, otherKey));
        // 20 bytes, the same size as the derived key, but different bytes, so values enciphered
        // with it fail the checksum when read with the normal key.
        const QByteArray key = QByteArray("another key of twenty", 20);
        QStringList literals;
        for (const char* text : {"Quillmark - Time Sheet", "1.2.3", "QMKHL"}) {
            QByteArray bytes;
            ASSERT_TRUE(EncryptedValue::encipher(key, EncryptedValue::Text, text, std::strlen(text), 0, bytes,
                                                 nullptr));
            literals << EncryptedValue::blobLiteral(bytes);
        }
        // Overwrites the three text fields in the order name, version, type tag.
        ASSERT_TRUE(db.Execute(QStringLiteral("UPDATE `t0` SET `f1`=%1, `f2`=%2, `f3`=%3")
                                   .arg(literals[0], literals[1], literals[2])));
    }

    // Every openError is empty, so each file opens and all failures come from reading the record.
    // The loop still handles a failed open.
    struct Case {
        QString file;
        QString openError; // empty: the file opens
        QString readError; // empty: the record reads, with another type tag
    } cases[] = {
        {notSqlite, QString(), QStringLiteral("prepare: (26) file is not a database")},
        {noInfo, QString(), QStringLiteral("prepare: (1) no such table: t0")},
        {emptyInfo, QString(), QStringLiteral("The database information record is missing")},
        {otherKey, QString(), QStringLiteral("Malformed encrypted data")},
        {otherTag, QString(), QString()},
    };
    for (const Case& c : cases) {
        const QByteArray before = bytesOf(c.file);
        const std::string name = QFileInfo(c.file).fileName().toStdString();
        Database db;
        QString error;
        DatabaseInfo info;
        const bool opened = open(db, c.file, 1, &error);
        EXPECT_EQ(opened, c.openError.isEmpty()) << name;
        if (!opened) {
            EXPECT_EQ(error, c.openError) << name;
            EXPECT_FALSE(db.IsOpen()) << name;
        } else {
            const bool read = ReadDatabaseInfo(db, info, &error);
            EXPECT_EQ(read, c.readError.isEmpty()) << name;
            if (!read) {
                EXPECT_EQ(error, c.readError) << name;
            } else {
                // Only the record with the LEDGER tag gets here. Its tag must differ from QMKHL
                // when compared without regard to case.
                EXPECT_NE(info.typeTag.compare(QLatin1String("QMKHL"), Qt::CaseInsensitive), 0) << name;
            }
        }
        EXPECT_TRUE(db.Close());
        // Opening, reading and closing a bad file must leave its bytes unchanged and leave no
        // SQLite rollback journal beside it.
        EXPECT_EQ(bytesOf(c.file), before) << name;
        EXPECT_FALSE(QFile::exists(c.file + QStringLiteral("-journal"))) << name;

        DatabaseInfo other;
        error.clear();
        // ReadDatabaseFileInfo opens the path on its own, here with the full check. It must give
        // the same result and message as reading through an open connection, and it must not alter
        // the file either.
        EXPECT_EQ(ReadDatabaseFileInfo(c.file, other, true, &error), c.readError.isEmpty()) << name;
        if (!c.readError.isEmpty()) {
            EXPECT_EQ(error, c.readError) << name;
        }
        EXPECT_EQ(bytesOf(c.file), before) << name;
    }
}

TEST_F(DatabaseFileTest, EmptyFileIsSetUpInPlace) {
    // A file of 0 bytes holds nothing: it is treated like a missing file.
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Database db;
    QString error;
    // The zero-byte file opens, and the schema, information row and holidays are built in it.
    ASSERT_TRUE(open(db, path(), 1, &error)) << error.toStdString();
    DatabaseInfo info;
    EXPECT_TRUE(ReadDatabaseInfo(db, info, &error));
    EXPECT_EQ(count(db, "t5"), 6);
}

TEST_F(DatabaseFileTest, FolderThatCannotTakeTheFile) {
    // "plain" is an ordinary file, so a path that uses it as a folder can never be created.
    QFile plain(path(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A missing folder is not made by open, and a path under a plain file cannot be, so both must
    // fail.
    QStringList files = {path(QStringLiteral("missing/") + QLatin1String(kDatabaseFileName)),
                         path(QStringLiteral("plain/") + QLatin1String(kDatabaseFileName))};
    if (geteuid() != 0) { // permissions do not stop root
        QDir(dir.path()).mkdir(QStringLiteral("locked"));
        // Owner read and execute without write, so no new file can be created inside the folder.
        QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        files << path(QStringLiteral("locked/") + QLatin1String(kDatabaseFileName));
    }
    for (const QString& file : files) {
        Database db;
        QString error;
        EXPECT_FALSE(open(db, file, 1, &error)) << file.toStdString();
        // All three cases give SQLite's code 14, unable to open the database file, with the same
        // message.
        EXPECT_EQ(error, QStringLiteral("Failed to open database: (14) unable to open database file"));
        EXPECT_FALSE(db.IsOpen());
        // A failed open leaves no file behind.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(DatabaseFileTest, InformationRecordWrites) {
    Database db;
    ASSERT_TRUE(open(db, path()));
    QString error;
    // An existing row keeps its times and takes the new texts.
    ASSERT_TRUE(db.Execute(
        QStringLiteral("UPDATE `t0` SET `f5`=%1").arg(db.EncryptDateTime(DateTime::fromDays(40000)))));
    DatabaseInfo info = CurrentDatabaseInfo();
    info.version = QStringLiteral("9.9");
    // The clock moves an hour ahead so that a rewritten creation time would differ from kNow.
    clock.advanceSeconds(3600);
    ASSERT_TRUE(WriteDatabaseInfo(db, info, clock, &error)) << error.toStdString();
    DatabaseInfo read;
    ASSERT_TRUE(ReadDatabaseInfo(db, read, &error));
    EXPECT_EQ(read.version, QStringLiteral("9.9"));
    // The creation time stays kNow even though the clock has moved; only the texts are replaced.
    EXPECT_EQ(read.created.toQDateTime(Qt::UTC), kNow.toUTC());
    EXPECT_EQ(read.lastBackup, DateTime::fromDays(40000));

    // An information table without its row is made again with a fresh creation time.
    ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM `t0`")));
    ASSERT_TRUE(WriteDatabaseInfo(db, info, clock, &error)) << error.toStdString();
    ASSERT_TRUE(ReadDatabaseInfo(db, read, &error));
    // The rebuilt row takes the clock's current time: kNow plus 3600 seconds.
    EXPECT_EQ(read.created.toQDateTime(Qt::UTC), kNow.addSecs(3600).toUTC());
    EXPECT_FALSE(read.lastBackup.isValid());
    // Exactly one row exists after the rewrite, so writing into an empty table inserts one row and
    // no more.
    EXPECT_EQ(count(db, "t0"), 1);

    EXPECT_TRUE(db.Close());
    // Once the connection is closed, both writing and reading report that the database is not
    // open.
    EXPECT_FALSE(WriteDatabaseInfo(db, info, clock, &error));
    EXPECT_EQ(error, QStringLiteral("Database is not open"));
    EXPECT_FALSE(ReadDatabaseInfo(db, info, &error));
    EXPECT_EQ(error, QStringLiteral("Database is not open"));
}

TEST_F(DatabaseFileTest, FullCheckReadsEveryTable) {
    {
        Database db;
        ASSERT_TRUE(open(db, path()));
        // t4 is replaced by a table that keeps only f0 and f1, while the information table stays
        // intact.
        ASSERT_TRUE(db.Execute(QStringLiteral("DROP TABLE `t4`")));
        ASSERT_TRUE(db.Execute(QStringLiteral("CREATE TABLE `t4` (`f0` INTEGER, `f1` INTEGER)")));
    }
    DatabaseInfo info;
    QString error;
    // Without the full check only the information record is read, so the damaged t4 goes
    // unnoticed.
    EXPECT_TRUE(ReadDatabaseFileInfo(path(), info, false, &error));
    EXPECT_EQ(info.typeTag, QStringLiteral("QMKHL"));
    EXPECT_FALSE(ReadDatabaseFileInfo(path(), info, true, &error));
    // The full check reads every table's columns, and stops at f2, the first column the new t4
    // lacks.
    EXPECT_EQ(error, QStringLiteral("prepare: (1) no such column: f2"));
    // A missing file fails to read and is not created by the reader.
    EXPECT_FALSE(ReadDatabaseFileInfo(path(QStringLiteral("absent.db")), info, false, &error));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("absent.db"))));
}

TEST_F(DatabaseFileTest, PersistentValuesKeepOneRow) {
    Database db;
    ASSERT_TRUE(open(db, path()));
    QString error;
    // -5 is set so the test can see whether the read changed the values.
    int rowId = -5, jobId = -5;
    ASSERT_TRUE(ReadPersistentValues(db, rowId, jobId, &error));
    EXPECT_EQ(rowId, -5); // no row: left as they were
    EXPECT_EQ(jobId, -5);

    // The caller keeps the row ID of start-up (0) through several changes.
    for (int job : {7, 12, 0}) {
        // Even though row ID 0 is passed every time, t6 keeps a single row, which reads back with
        // ID 1.
        ASSERT_TRUE(WritePersistentValues(db, 0, job, &error)) << error.toStdString();
        ASSERT_TRUE(ReadPersistentValues(db, rowId, jobId, &error));
        EXPECT_EQ(jobId, job);
        EXPECT_EQ(rowId, 1);
        EXPECT_EQ(count(db, "t6"), 1);
    }
    ASSERT_TRUE(WritePersistentValues(db, rowId, 3, &error));
    // f1 is joined with a comma and f2 to f5 are joined with nothing. Job 3 with four zero fields
    // therefore reads "3,0000".
    EXPECT_EQ(column(db, QStringLiteral("SELECT `f1` || ',' || `f2` || `f3` || `f4` || `f5` FROM `t6`")),
              QStringList{"3,0000"});

    ASSERT_TRUE(db.Execute(QStringLiteral("DROP TABLE `t6`")));
    // With t6 dropped, reading fails with SQLite's prepare message and writing fails as well.
    EXPECT_FALSE(ReadPersistentValues(db, rowId, jobId, &error));
    EXPECT_EQ(error, QStringLiteral("prepare: (1) no such table: t6"));
    EXPECT_FALSE(WritePersistentValues(db, 1, 2, &error));
}
