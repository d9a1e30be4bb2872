// The time sheet against plain SQLite on the same file, each measure
// BM_<Measure> beside its floor BM_<Measure>_Floor (same arguments), so that
// one run gives the ratios:
// - the month load (rows and totals, TimeSheet::LoadMonth) against the month
//   query alone, prepared and stepped to its end through the raw C API;
// - one typed time saved (its transaction, the row and the totals read back)
//   against one UPDATE of that cell sent through the raw C API.
// The files live on /dev/shm when there is one, so that only the processor
// is measured.
#include "base/Clock.h"
#include "base/StringTable.h"
#include "base/TextClipboard.h"
#include "bench/BenchPrompter.h"
#include "hours/DayRecords.h"
#include "hours/DayRow.h"
#include "hours/Holidays.h"
#include "hours/JobCalc.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Schema.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

namespace E = Schema::Employee;
namespace J = Schema::Job;
namespace R = Schema::Record;

const QLocale kUs(QLocale::English, QLocale::UnitedStates);

class NoClipboard : public TextClipboard {
  public:
    bool setText(const QString&) override { return true; }
    std::optional<QString> text() const override { return std::nullopt; }
};

QString ShmTemplate() {
    const QString shm = QStringLiteral("/dev/shm");
    if (QDir(shm).exists())
        return shm + QStringLiteral("/qm_bench-XXXXXX");
    return QDir::tempPath() + QStringLiteral("/qm_bench-XXXXXX");
}

// A database of `records` day records of one job, every day from 2000-01-01
// on, 9:00 to 17:30 with a half-hour lunch and a comment every fifth day:
// up to 100,000 records one employee's, beyond that 100 employees'
// (a million records are 10,000 days each, 27 years). The month index is
// there, as the program makes it. Built once per size and process.
class SheetFile {
  public:
    static SheetFile& of(int records) {
        static std::map<int, std::unique_ptr<SheetFile>> files;
        auto& slot = files[records];
        if (!slot)
            slot = std::make_unique<SheetFile>(records);
        return *slot;
    }

    explicit SheetFile(int records) : m_dir(ShmTemplate()), db(kUs) {
        StringTable& table = StringTable::instance();
        if (!table.isLoaded() && !table.loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
            std::fprintf(stderr, "the string table did not load\n");
            std::abort();
        }
        employees = records > 100000 ? 100 : 1;
        const int days = records / employees;
        // The month shown: the last whole month of the records.
        const QDate lastDay = QDate(2000, 1, 1).addDays(days - 1);
        shownMonth = QDate(lastDay.year(), lastDay.month(), 1).addMonths(-1);

        QString error;
        if (!OpenDatabase(db, path(), CurrentDatabaseInfo(), 1, clock, &error))
            fail("open", error);
        if (!EnsureMonthQueryIndex(db, &error))
            fail("month index", error);
        const DateTime nine = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(9, 0));
        const DateTime fiveThirty = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(17, 30));
        run(QStringLiteral(
                "INSERT INTO `%1` (%2) VALUES ('Office', %3, %4, %5, 30, 360, 8, 1, 2, 3, 4, 5, 6)")
                .arg(J::kTable,
                     Schema::ColumnList({J::kName, J::kBegin[0], J::kEnd[0], J::kFlags, J::kLunchMinutes,
                                         J::kLunchThresholdMinutes, J::kHolidayHours, J::kColors[0],
                                         J::kColors[1], J::kColors[2], J::kColors[3], J::kColors[4],
                                         J::kColors[5]}),
                     Database::DateTimeLiteral(nine), Database::DateTimeLiteral(fiveThirty),
                     QString::number(kJobFlagAutobillHolidays | kJobFlagMandatoryLunch)));
        const QString noPassword = db.EncryptText(EmptyPasswordHash());
        const QString noDate = db.EncryptDateTime(DateTime());
        run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                           "INSERT INTO `%2` (%3) SELECT 'Employee ' || x, '', %4, %5 FROM n")
                .arg(QString::number(employees), E::kTable,
                     Schema::ColumnList({E::kLastName, E::kFirstName, E::kPasswordHash, E::kRemovalDate}),
                     noPassword, noDate));
        const qint64 firstDay = DateTime::fromDateAndTime(QDate(2000, 1, 1), QTime(0, 0, 30)).toSeconds();
        const qint64 typed = DateTime::fromQDate(QDate(2026, 12, 12)).toSeconds();
        run(QStringLiteral("BEGIN TRANSACTION"));
        run(QStringLiteral(
                "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                "INSERT INTO `%5` (%6) "
                "SELECT 1, (x % %2) + 1, %3 + (x / %2) * 86400, %4 + 32400, %4 + 43200, %4 + 45000, "
                "%4 + 63000, 'a, b', CASE WHEN x % 5 = 0 THEN 'note' ELSE '' END FROM n")
                .arg(QString::number(qint64(employees) * days - 1), QString::number(employees),
                     QString::number(firstDay), QString::number(typed), R::kTable,
                     Schema::ColumnList({R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn,
                                         R::kLunchOut, R::kTimeOut, R::kItemized, R::kComments})));
        run(QStringLiteral("COMMIT TRANSACTION"));
    }

    ~SheetFile() {
        if (raw)
            sqlite3_close(raw);
    }

    QString path() const { return m_dir.filePath(QStringLiteral("bench.qmkhldb")); }

    // A second connection to the file through the plain C API, for the floors.
    sqlite3* rawConnection() {
        if (!raw &&
            sqlite3_open_v2(path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail("raw open", QString::fromUtf8(sqlite3_errmsg(raw)));
        return raw;
    }

    void run(const QString& sql) {
        QString error;
        if (!db.Execute(sql, &error))
            fail(qPrintable(sql), error);
    }

    [[noreturn]] static void fail(const char* what, const QString& error) {
        std::fprintf(stderr, "%s: %s\n", what, qPrintable(error));
        std::abort();
    }

    QTemporaryDir m_dir;
    FixedClock clock{QDateTime(QDate(2026, 12, 12), QTime(10, 30))};
    Database db;
    sqlite3* raw = nullptr;
    int employees = 1;
    QDate shownMonth;
};

// The main window's sheet on the file: the first employee's shown month.
struct Sheet {
    SheetFile& file;
    BenchPrompter prompter{PromptAnswer::Yes};
    NoClipboard clipboard;
    TimeSheet sheet{file.db, kUs, file.clock, prompter, clipboard};

    explicit Sheet(SheetFile& f) : file(f) {
        sheet.jobId = 1;
        if (!LoadJobCalcSettings(file.db, 1, sheet.calc))
            SheetFile::fail("job", QString());
        QList<_HOLIDAY_DEF> defs;
        DefaultUsHolidays(defs);
        SetShownMonth(sheet.calc, DateTime::fromQDate(file.shownMonth), defs);
    }
};

void BM_MonthLoad(benchmark::State& state) {
    Sheet s(SheetFile::of(int(state.range(0))));
    for (auto _ : state) {
        if (!s.sheet.LoadMonth(1))
            state.SkipWithError("month not loaded");
    }
    if (s.sheet.rowCount() < 28 || s.sheet.calc.monthHours <= 0)
        state.SkipWithError("unexpected month");
}

// The floor: the month query, prepared, stepped to its end and finalized.
void BM_MonthLoad_Floor(benchmark::State& state) {
    SheetFile& file = SheetFile::of(int(state.range(0)));
    sqlite3* raw = file.rawConnection();
    const QByteArray sql = MonthQuerySql(1, 1, file.shownMonth).toUtf8();
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            state.SkipWithError("prepare failed");
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            ++rows;
        sqlite3_finalize(stmt);
    }
    if (rows < 28)
        state.SkipWithError("unexpected month");
}
// About 1.4k records (one employee's 46 months) and a million.
BENCHMARK(BM_MonthLoad)->Arg(1400)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthLoad_Floor)->Arg(1400)->Arg(1000000)->Unit(benchmark::kMicrosecond);

constexpr int kSaveRow = 9; // the tenth day of the shown month

// A different time for every save, 8:00 to 9:59 in turn, as typing goes:
// no statement text comes round again soon.
constexpr int kTypedTimes = 120;
QTime TypedTime(int i) {
    return QTime(8 + (i % kTypedTimes) / 60, i % 60);
}

// One typed time: the update and the removal of an emptied record in one
// transaction, the row and the totals read back.
void BM_SaveCell(benchmark::State& state) {
    Sheet s(SheetFile::of(int(state.range(0))));
    if (!s.sheet.LoadMonth(1) || s.sheet.rows()[kSaveRow].item.recordId == -1)
        state.SkipWithError("month not loaded");
    QStringList typed;
    for (int i = 0; i < kTypedTimes; ++i)
        typed << TypedTime(i).toString(QStringLiteral("h:mm"));
    int i = 0;
    for (auto _ : state) {
        if (!s.sheet.SaveCell(kSaveRow, SheetColTimeIn, typed[i++ % kTypedTimes]))
            state.SkipWithError("cell not saved");
    }
}

// The floor: one UPDATE of the same cell, sent as a text.
void BM_SaveCell_Floor(benchmark::State& state) {
    SheetFile& file = SheetFile::of(int(state.range(0)));
    int recordId = -1;
    {
        Sheet s(file);
        if (!s.sheet.LoadMonth(1))
            state.SkipWithError("month not loaded");
        recordId = s.sheet.rows()[kSaveRow].item.recordId;
    }
    sqlite3* raw = file.rawConnection();
    QList<QByteArray> updates;
    for (int i = 0; i < kTypedTimes; ++i)
        updates << QStringLiteral("UPDATE `%1` SET `%2`=%3 WHERE `%4`=%5")
                       .arg(R::kTable, R::kTimeIn,
                            Database::DateTimeLiteral(
                                DateTime::fromDateAndTime(file.clock.today(), TypedTime(i))),
                            R::kId, QString::number(recordId))
                       .toUtf8();
    int i = 0;
    for (auto _ : state) {
        if (sqlite3_exec(raw, updates[i++ % kTypedTimes].constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            state.SkipWithError("update failed");
    }
}
BENCHMARK(BM_SaveCell)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveCell_Floor)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace
