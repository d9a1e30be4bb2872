/*
 * Writes time sheet rows as SQL text through Database::Execute. Times become DateTime literals,
 * text is quoted with QuoteText, and each insert returns the id that Execute gives back.
 * QueryCount runs a one-number query and always finalizes it. Failures are recorded through gtest
 * EXPECT macros and do not stop the test.
 */
#include "support/TimeSheetDb.h"

#include "store/DatabaseFile.h"

#include <gtest/gtest.h>

namespace {
QString TimeLiteral(const std::optional<QTime>& time) {
    // An unset time is stored as the literal of an empty DateTime.
    if (!time)
        return Database::DateTimeLiteral(DateTime());
    // The day the value was typed: only the time of day carries meaning.
    return Database::DateTimeLiteral(DateTime::fromDateAndTime(QDate(2026, 12, 12), *time));
}

QString Quoted(const QString& text) {
    return u'\'' + Database::QuoteText(text) + u'\'';
}
} // namespace

int QueryCount(Database& db, const QString& sql) {
    QString error;
    const int rc = db.Query(sql, &error);
    EXPECT_EQ(rc, Database::Row) << sql.toStdString() << ": " << error.toStdString();
    // n starts at -1, so a query that gives no row returns -1. Finalize runs on both paths.
    int n = -1;
    if (rc == Database::Row) {
        EXPECT_TRUE(db.ColumnInt(0, n)) << sql.toStdString();
    }
    (void)db.Finalize(); // the step was checked
    return n;
}

TimeSheetDb::TimeSheetDb(TestContext& t, const QString& fileName) : db(t.ctx.userLocale) {
    opened = OpenDatabase(db, t.path(fileName), CurrentDatabaseInfo(), 0, *t.ctx.clock, &openError);
    EXPECT_TRUE(opened) << openError.toStdString();
}

int TimeSheetDb::exec(const QString& sql) {
    int id = 0;
    QString error;
    EXPECT_TRUE(db.Execute(sql, &id, &error)) << sql.toStdString() << ": " << error.toStdString();
    return id;
}

int TimeSheetDb::addJob(const Job& job) {
    // The first arg call with nine strings fills %1 to %9. Each later single arg then fills the
    // lowest placeholder left, %10 up to %20. holidayHours uses the C locale with six decimals, so
    // 7.5 becomes "7.500000" whatever the user's locale is.
    return exec(QStringLiteral(
                    "INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`, `fb`, "
                    "`fc`, `fd`, `fe`, `ff`, `fg`, `fh`, `fi`, `fj`, `fk`) VALUES (%1, %2, %3, %4, %5, %6, "
                    "%7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17, %18, %19, %20)")
                    .arg(Quoted(job.name), TimeLiteral(job.weekdayBegin), TimeLiteral(job.weekdayEnd),
                         TimeLiteral(job.saturdayBegin), TimeLiteral(job.saturdayEnd),
                         TimeLiteral(job.sundayBegin), TimeLiteral(job.sundayEnd),
                         TimeLiteral(job.holidayBegin), TimeLiteral(job.holidayEnd))
                    .arg(job.flags)
                    .arg(job.lunchMinutes)
                    .arg(job.lunchThresholdMinutes)
                    .arg(QLocale::c().toString(job.holidayHours, 'f', 6), Quoted(job.itemizedName))
                    .arg(job.colours[0])
                    .arg(job.colours[1])
                    .arg(job.colours[2])
                    .arg(job.colours[3])
                    .arg(job.colours[4])
                    .arg(job.colours[5]));
}

int TimeSheetDb::addEmployee(const QString& last, const QString& first) {
    // Columns f3 and f4 are always left NULL.
    return exec(QStringLiteral("INSERT INTO `t1` (`f1`, `f2`, `f3`, `f4`) VALUES (%1, %2, NULL, NULL)")
                    .arg(Quoted(last), Quoted(first)));
}

int TimeSheetDb::addRecord(int jobId, int employeeId, const QDate& date, const Record& r) {
    // VALUES follow the listed column order, so timeOut goes to f5, itemized to f9 and comments to
    // f8. The date is stored at 00:00:30 of that day.
    return exec(QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8`) "
                               "VALUES(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                    .arg(jobId)
                    .arg(employeeId)
                    .arg(Database::DateTimeLiteral(DateTime::fromDateAndTime(date, QTime(0, 0, 30))),
                         TimeLiteral(r.timeIn), TimeLiteral(r.lunchIn), TimeLiteral(r.lunchOut),
                         TimeLiteral(r.timeOut), Quoted(r.itemized), Quoted(r.comments)));
}
