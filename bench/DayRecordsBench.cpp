// Job removal on a database of a million day records: 100 employees with
// 10,000 days each (27 years), 10 of them on the job that is removed
// (100,000 records), 90 on another job. The month load and the cell save
// are measured beside their floors in SheetBench.cpp.
#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/StringTable.h"
#include "bench/BenchPrompter.h"
#include "hours/DayRow.h"
#include "hours/JobCalc.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "store/Jobs.h"
#include "store/Schema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

namespace E = Schema::Employee;
namespace J = Schema::Job;
namespace R = Schema::Record;

// These are the nine record columns that addRecords fills, in the same order as its SELECT list.
QString RecordColumns() {
    return Schema::ColumnList({R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn, R::kLunchOut,
                               R::kTimeOut, R::kItemized, R::kComments});
}

const QLocale kUs(QLocale::English, QLocale::UnitedStates);
// With 10 employees on the removed job and 90 on the shown job, 100 × 10,000 gives 1,000,000
// records, 100,000 of them on the removed job.
constexpr int kDaysPerEmployee = 10000;
constexpr int kRemovedJobEmployees = 10;
constexpr int kShownJobEmployees = 90;
// This is the date of the first record; 10,000 days from here run to about the middle of 2027.
const QDate kFirstDay(2000, 1, 1);

// A user who agrees to everything and types no password.
BenchPrompter agreeingUser() {
    // The user answers Yes to every question, gives an empty password and accepts every
    // confirmation word.
    BenchPrompter p(PromptAnswer::Yes);
    p.passwordAnswer = QString();
    p.confirmAnswer = true;
    return p;
}

// A failed statement prints its SQL and the error, then aborts, so no benchmark runs on a
// half-built file.
void Run(Database& db, const QString& sql) {
    QString error;
    if (!db.Execute(sql, &error)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(error));
        std::abort();
    }
}

// The million-record file, built once per process.
class MillionRecords {
  public:
    // The file is built on the first call, which comes before the timed loop, and is then kept for
    // the whole process.
    static MillionRecords& instance() {
        static MillionRecords data;
        return data;
    }

    Database db{kUs};
    // A fixed clock gives the database layer the same time in every run.
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    int shownJob = 0;
    int removedJob = 0;
    int firstShownEmployee = 0;

    // (Re)creates the job that the removal benchmark deletes, with its records.
    void addRemovedJob() {
        // The removed job carries only a name and six colors, with no begin or end times, unlike
        // Office.
        Run(db, QStringLiteral("INSERT INTO `%1` (%2) VALUES ('Removed', 1, 2, 3, 4, 5, 6)")
                    .arg(J::kTable, Schema::ColumnList({J::kName, J::kColors[0], J::kColors[1], J::kColors[2],
                                                        J::kColors[3], J::kColors[4], J::kColors[5]})));
        // The id changes each time the job is recreated, so the benchmark reads removedJob again
        // on every iteration.
        removedJob = lastId();
        addRecords(removedJob, 1, kRemovedJobEmployees);
    }

  private:
    // The steps run in order: string table, file, month index, 100 employees, Office with its 90
    // employees' records, then the removed job with its 10.
    MillionRecords() {
        loadStringTable();
        QString error;
        if (!OpenDatabase(db, m_dir.filePath(QStringLiteral("bench.qmkhldb")), CurrentDatabaseInfo(), 0,
                          clock, &error)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(error));
            std::abort();
        }
        if (!EnsureMonthQueryIndex(db, &error)) {
            std::fprintf(stderr, "index: %s\n", qPrintable(error));
            std::abort();
        }
        // Every employee gets the encrypted empty password hash and the encrypted empty removal
        // date, both made by this connection.
        const QString noPassword = db.EncryptText(EmptyPasswordHash());
        const QString noDate = db.EncryptDateTime(DateTime());
        // The recursive CTE yields x = 1..100, naming the employees "Employee 1" to "Employee
        // 100".
        Run(db, QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                               "INSERT INTO `%2` (%3) SELECT 'Employee ' || x, '', %4, %5 FROM n")
                    .arg(QString::number(kRemovedJobEmployees + kShownJobEmployees), E::kTable,
                         Schema::ColumnList({E::kLastName, E::kFirstName, E::kPasswordHash, E::kRemovalDate}),
                         noPassword, noDate));
        Run(db, QStringLiteral("INSERT INTO `%1` (%2) VALUES ('Office', %3, %4, 1, 2, 3, 4, 5, 6)")
                    .arg(J::kTable,
                         Schema::ColumnList({J::kName, J::kBegin[0], J::kEnd[0], J::kColors[0], J::kColors[1],
                                             J::kColors[2], J::kColors[3], J::kColors[4], J::kColors[5]}),
                         Database::DateTimeLiteral(At(9, 0)), Database::DateTimeLiteral(At(17, 0))));
        shownJob = lastId();
        // This takes the employee ids to be 1..100 in insert order: ids 1..10 go to the removed
        // job and 11..100 to Office.
        firstShownEmployee = kRemovedJobEmployees + 1;
        addRecords(shownJob, firstShownEmployee, kShownJobEmployees);
        addRemovedJob();
    }

    static void loadStringTable() {
        StringTable& table = StringTable::instance();
        if (!table.isLoaded() && !table.loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
            std::fprintf(stderr, "the string table did not load\n");
            std::abort();
        }
    }

    static DateTime At(int h, int m) { return DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(h, m)); }

    // Reads the row id of the last insert on this connection and aborts if no value can be read.
    int lastId() {
        int id = 0;
        const bool read =
            db.Query(QStringLiteral("SELECT last_insert_rowid()")) == Database::Row && db.ColumnInt(0, id);
        (void)db.Finalize(); // the step was checked
        if (!read) {
            std::fprintf(stderr, "last_insert_rowid() not read\n");
            std::abort();
        }
        return id;
    }

    void addRecords(int job, int firstEmployee, int employees) {
        // Each record's date is its day at 0:00:30; record x adds x × 86400 seconds, one day each.
        const qint64 firstDay = DateTime::fromDateAndTime(kFirstDay, QTime(0, 0, 30)).toSeconds();
        // One transaction wraps every employee's 10,000 inserts, so the 90 Office employees'
        // 900,000 rows commit once.
        Run(db, QStringLiteral("BEGIN TRANSACTION"));
        for (int e = firstEmployee; e < firstEmployee + employees; ++e) {
            // x runs 0..9999, so x = 1 is 2000-01-02 at 0:00:30. The times are 9:00, 12:00, 12:30
            // and 17:30, all on 2026-12-12.
            Run(db,
                QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                               "INSERT INTO `%2` (%3) "
                               "SELECT %4, %5, %6 + x*86400, %7, %8, %9, %10, 'item ' || x, 'note' FROM n")
                    .arg(QString::number(kDaysPerEmployee - 1), R::kTable, RecordColumns(),
                         QString::number(job), QString::number(e), QString::number(firstDay),
                         Database::DateTimeLiteral(At(9, 0)), Database::DateTimeLiteral(At(12, 0)),
                         Database::DateTimeLiteral(At(12, 30)), Database::DateTimeLiteral(At(17, 30))));
        }
        Run(db, QStringLiteral("COMMIT"));
    }

    QTemporaryDir m_dir;
};

// Removing a job of 100,000 day records (10 employees): the questions, the
// delete with its cascade and the compaction of the million-record file.
void BM_RemoveJob(benchmark::State& state) {
    MillionRecords& data = MillionRecords::instance();
    BenchPrompter prompter = agreeingUser();
    for (auto _ : state) {
        // The agreeing user lets every question through. A result other than Removed marks the run
        // as failed, but the loop goes on.
        if (RemoveJob(data.db, prompter, data.removedJob, {}) != RemoveJobResult::Removed)
            state.SkipWithError("job not removed");
        // Rebuilding the job and its 100,000 records is kept out of the timing, so each timed
        // iteration removes a full job.
        state.PauseTiming();
        data.addRemovedJob();
        state.ResumeTiming();
    }
}
// The iteration count is fixed at three.
BENCHMARK(BM_RemoveJob)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
