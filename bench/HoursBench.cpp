// Hours calculation speed: one day, one hours text, and one month of an
// employee's time sheet on databases of a thousand and of a million records.
#include "base/Clock.h"
#include "hours/DayRow.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Schema.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

namespace E = Schema::Employee;
namespace J = Schema::Job;
namespace R = Schema::Record;
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Sets 8-hour weekdays, 4-hour Saturdays, a mandatory lunch and 8 autobilled holiday hours. The
// shown month is July 2001 with the default US holidays, which takes in the 4th.
JobCalcSettings EightHourJob() {
    JobCalcSettings s;
    s.weekdayLength = 8;
    s.saturdayLength = 4;
    s.sundayLength = 0;
    s.holidayLength = 0;
    s.useMandatoryLunch = true;
    s.minimumLunch = 0.5;
    s.lunchThreshold = 6;
    s.autobillHolidays = true;
    s.autobillHours = 8;
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    SetShownMonth(s, DateTime::fromQDate(QDate(2001, 7, 1)), defs);
    return s;
}

// Clock times sit on one fixed date; the day being calculated comes separately as the date
// argument.
DateTime At(int h, int m) {
    return DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(h, m));
}

void BM_CalcDayHours(benchmark::State& state) {
    const JobCalcSettings settings = EightHourJob();
    struct Day {
        DateTime in, lunchIn, lunchOut, out, date;
    };
    // The four days are Monday 2 July with lunch; an overnight 22:00–6:00 shift on Wednesday 4
    // July; six hours on Saturday the 7th; and Sunday the 8th with lunch out before lunch in.
    const Day days[] = {
        {At(9, 0), At(12, 0), At(12, 30), At(18, 30), DateTime::fromQDate(QDate(2001, 7, 2))},
        {At(22, 0), {}, {}, At(6, 0), DateTime::fromQDate(QDate(2001, 7, 4))},
        {At(9, 0), {}, {}, At(15, 0), DateTime::fromQDate(QDate(2001, 7, 7))},
        {At(9, 0), At(13, 0), At(12, 0), At(17, 0), DateTime::fromQDate(QDate(2001, 7, 8))},
    };
    size_t i = 0;
    for (auto _ : state) {
        // i++ & 3 cycles through the four days.
        const Day& d = days[i++ & 3];
        _CALC_HRS_ERROR problem;
        benchmark::DoNotOptimize(
            CalcDayHours(d.in, d.out, settings, d.date, d.lunchIn, d.lunchOut, &problem));
    }
}
BENCHMARK(BM_CalcDayHours);

void BM_FormatHours(benchmark::State& state) {
    // 500 / 60 = 8.333…, and 8.9999999 lies just under a whole hour; i++ & 7 cycles through all
    // eight values.
    const double values[] = {8, 8.5, 8.25, 500 / 60.0, 8.9999999, 0, 12.75, 0.05};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatHours(values[i++ & 7], true, kUs));
}
BENCHMARK(BM_FormatHours);

// A database of `records` day records: employees of one job, each with a
// record on every day from 2000-01-01 on. A thousand records are one
// employee's 1000 days; a million are 100 employees' 10,000 days (27 years).
class MonthDatabase {
  public:
    // 1000 records give 1 employee with 1000 days; 1,000,000 give 100 employees with 10,000 days
    // each.
    explicit MonthDatabase(int records) : m_db(kUs) {
        const int employees = records >= 100000 ? 100 : 1;
        const int days = records / employees;
        QString error;
        SystemClock clock;
        if (!OpenDatabase(m_db, m_dir.filePath(QStringLiteral("bench.qmkhldb")), CurrentDatabaseInfo(), 0,
                          clock, &error))
            qFatal("open: %s", qPrintable(error));
        run(QStringLiteral("INSERT INTO `%1` (`%2`) VALUES ('Office')").arg(J::kTable, J::kName));
        run(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                           "INSERT INTO `%2` (`%3`, `%4`) SELECT 'Employee ' || x, '' FROM n")
                .arg(QString::number(employees), E::kTable, E::kLastName, E::kFirstName));
        const qint64 firstDay = DateTime::fromQDate(QDate(2000, 1, 1)).toSeconds();
        const qint64 typed = DateTime::fromQDate(QDate(2026, 12, 12)).toSeconds();
        // Every day 9:00 to 17:30 with a half-hour lunch; comments on every fifth day.
        run(QStringLiteral("BEGIN TRANSACTION"));
        // Row x is employee (x % employees) + 1 on day x / employees, at 30 seconds past midnight.
        // With 100 employees, x = 250 is employee 51 on day 2. The offsets 32400, 43200, 45000 and
        // 63000 are 9:00, 12:00, 12:30 and 17:30.
        run(QStringLiteral(
                "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                "INSERT INTO `%5` (%6) "
                "SELECT 1, (x % %2) + 1, %3 + (x / %2) * 86400 + 30, %4 + 32400, %4 + 43200, %4 + 45000, "
                "%4 + 63000, 'a, b', CASE WHEN x % 5 = 0 THEN 'note' ELSE '' END FROM n")
                .arg(QString::number(qint64(employees) * days - 1), QString::number(employees),
                     QString::number(firstDay), QString::number(typed), R::kTable,
                     Schema::ColumnList({R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn,
                                         R::kLunchOut, R::kTimeOut, R::kItemized, R::kComments})));
        run(QStringLiteral("COMMIT TRANSACTION"));
    }

    Database& db() { return m_db; }

    void run(const QString& sql) {
        QString error;
        if (!m_db.Execute(sql, &error))
            qFatal("%s: %s", qPrintable(sql), qPrintable(error));
    }

  private:
    QTemporaryDir m_dir;
    Database m_db;
};

// Keeps one database per size, built on first use and kept for the whole process.
MonthDatabase& DatabaseOf(int records) {
    static std::map<int, std::unique_ptr<MonthDatabase>> databases;
    auto& slot = databases[records];
    if (!slot)
        slot = std::make_unique<MonthDatabase>(records);
    return *slot;
}

// One month as the main window loads it: a day row for every day, then the totals.
void RunMonth(benchmark::State& state, bool monthIndex) {
    MonthDatabase& data = DatabaseOf(static_cast<int>(state.range(0)));
    if (monthIndex) {
        // Because the databases are shared, this remakes the index that the variant without it
        // drops, whichever of the two runs first.
        if (!EnsureMonthQueryIndex(data.db())) {
            state.SkipWithError("the month index was not made");
            return;
        }
    } else {
        // Dropping the month index leaves only the schema's own indexes for this variant.
        data.run(QStringLiteral("DROP INDEX IF EXISTS `it3month`"));
    }
    JobCalcSettings settings = EightHourJob();
    QList<DayRow> rows;
    for (auto _ : state) {
        if (!FillMonthRows(settings, data.db(), 1, 1, false, kUs, rows))
            state.SkipWithError("month query failed");
        benchmark::DoNotOptimize(MonthTotals(settings, data.db(), 1, 1));
    }
    // July 2001 has 31 days, so a full month load yields 31 rows and some hours.
    if (rows.size() != 31 || settings.monthHours <= 0)
        state.SkipWithError("unexpected month");
}

void BM_MonthRowsAndTotals(benchmark::State& state) {
    RunMonth(state, true);
}
void BM_MonthRowsAndTotals_SchemaIndexesOnly(benchmark::State& state) {
    RunMonth(state, false);
}
// Each variant runs on the thousand-record and the million-record database.
BENCHMARK(BM_MonthRowsAndTotals)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonthRowsAndTotals_SchemaIndexesOnly)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
} // namespace
