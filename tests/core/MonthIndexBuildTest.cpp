#include "hours/MonthIndexBuild.h"
#include "app/StartUp.h"
#include "hours/DayRecords.h"
#include "hours/Holidays.h"
#include "hours/JobCalc.h"
#include "store/Employees.h"
#include "support/FakeClipboard.h"
#include "support/TimeSheetDb.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using State = MonthIndexBuild::State;

// One job with March 2026 of one employee on screen, among `others`
// employees with 2000 days each, and no month index yet.
struct BigSheet {
    TestContext t;
    TimeSheetDb store;
    FakeClipboard clipboard;
    TimeSheet sheet;
    int job = -1;
    int employee = -1;

    explicit BigSheet(int others)
        : store(t), sheet(store.db, t.ctx.userLocale, t.clock, t.prompter, clipboard) {
        TimeSheetDb::Job def;
        def.weekdayBegin = QTime(9, 0);
        def.weekdayEnd = QTime(17, 0);
        job = store.addJob(def);
        employee =
            AddEmployee(store.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                .employeeId;
        const qint64 firstDay = DateTime::fromDateAndTime(QDate(2020, 1, 1), QTime(0, 0, 30)).toSeconds();
        store.exec(QStringLiteral("BEGIN"));
        for (int i = 0; i < others; ++i) {
            const int other = store.addEmployee(QStringLiteral("Other %1").arg(i));
            store.exec(
                QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<1999) "
                               "INSERT INTO `t3` (`f1`, `f2`, `f3`, `f8`, `f9`) "
                               "SELECT %1, %2, %3 + x*86400, 'note', '' FROM n")
                    .arg(job)
                    .arg(other)
                    .arg(firstDay));
        }
        store.exec(QStringLiteral("COMMIT"));
        sheet.jobId = job;
        EXPECT_TRUE(LoadJobCalcSettings(store.db, job, sheet.calc));
        QList<_HOLIDAY_DEF> defs;
        DefaultUsHolidays(defs);
        SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(2026, 3, 1)), defs);
    }

    QString path() const { return store.db.FilePath(); }
    bool hasIndex() {
        return store.count(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name='it3month'")) == 1;
    }
    bool sound() {
        return store.db.Query(QStringLiteral("PRAGMA integrity_check")) == Database::Row && [this] {
            QString verdict;
            EXPECT_TRUE(store.db.ColumnText(0, verdict));
            EXPECT_TRUE(store.db.Finalize());
            return verdict == QStringLiteral("ok");
        }();
    }
};

// Another connection in the middle of a read keeps the build from committing
// until it ends, so that what the test does meanwhile happens during the build.
struct Reader {
    Database db;
    explicit Reader(const QString& path) {
        EXPECT_TRUE(db.Open(path, false));
        EXPECT_TRUE(db.Execute(QStringLiteral("BEGIN")));
        EXPECT_EQ(db.Query(QStringLiteral("SELECT count(*) FROM `t3`")), Database::Row);
        EXPECT_TRUE(db.Finalize());
    }
    void end() { EXPECT_TRUE(db.Execute(QStringLiteral("COMMIT"))); }
};

} // namespace

TEST(MonthIndexBuild, TheSheetLoadsAndSavesWhileTheIndexIsBuilt) {
    BigSheet s(20);
    ASSERT_FALSE(s.hasIndex());
    MonthIndexBuild build;
    Reader reader(s.path());
    build.start(s.path());
    // The read ends a little later, on a thread of its own: the saves below
    // wait for the build's commit, which waits for the read.
    std::thread later([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        reader.end();
    });
    EXPECT_EQ(build.state(), State::Running);
    ASSERT_TRUE(s.sheet.LoadMonth(s.employee));
    ASSERT_EQ(s.sheet.rowCount(), 31);
    const QStringList typed = {QStringLiteral("8:00 AM"), QStringLiteral("12:00 PM"),
                               QStringLiteral("12:30 PM"), QStringLiteral("5:00 PM")};
    const int columns[] = {SheetColTimeIn, SheetColLunchIn, SheetColLunchOut, SheetColTimeOut};
    for (int row : {1, 2, 9}) {
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(s.sheet.SaveCell(row, columns[i], typed[i])) << row << " " << i;
        ASSERT_TRUE(s.sheet.ReloadRow(row));
    }
    later.join();
    build.wait();
    EXPECT_EQ(build.state(), State::Built);
    EXPECT_TRUE(s.hasIndex());
    EXPECT_TRUE(s.sound());
    // What was saved during the build is in the file, and the month reads
    // the same through the index.
    ASSERT_TRUE(s.sheet.LoadMonth(s.employee));
    for (int row : {1, 2, 9})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(s.sheet.rows()[row].cells[std::size_t(columns[i])], typed[i]) << row << " " << i;
    EXPECT_EQ(s.store.count(QStringLiteral("SELECT count(*) FROM `t3` WHERE `f2`=%1").arg(s.employee)), 3);

    // A second start finds the index there and ends at once.
    build.start(s.path());
    build.wait();
    EXPECT_EQ(build.state(), State::Built);
}

// Quitting while the index is built: the build stops without waiting for
// the read that keeps it from committing, and leaves no index and a sound
// file; stopped at any moment, the file holds the whole index or none.
TEST(MonthIndexBuild, StoppingLeavesTheWholeIndexOrNone) {
    BigSheet s(40);
    {
        MonthIndexBuild build;
        Reader reader(s.path());
        build.start(s.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        build.stop();
        EXPECT_EQ(build.state(), State::Stopped);
        reader.end();
    }
    EXPECT_FALSE(s.hasIndex());
    EXPECT_TRUE(s.sound());

    for (int delayMs : {0, 5, 20, 60, 150}) {
        {
            MonthIndexBuild build;
            build.start(s.path());
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        } // the destructor stops it
        EXPECT_TRUE(s.sound()) << delayMs;
        if (s.hasIndex())
            break;
    }
    EXPECT_EQ(s.store.count(QStringLiteral("SELECT count(*) FROM `t3`")), 80000);

    // The file opens as at start-up, and the sheet still saves.
    StartUpState state(s.t.ctx.userLocale);
    ASSERT_TRUE(OpenDatabaseChecked(state.db, s.t.ctx, s.path(), false, false));
    ASSERT_TRUE(s.sheet.LoadMonth(s.employee));
    EXPECT_TRUE(s.sheet.SaveCell(4, SheetColTimeIn, QStringLiteral("7:30 AM")));
}
