// Fills a time sheet database with many day records, for measuring start-up
// and month loads on a large file:
//   qm_fill_database <database file> <employees> <years>
// Each employee gets a record for every weekday of the years before today.
#include "base/AppInfo.h"
#include "base/Clock.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

namespace E = Schema::Employee;
namespace J = Schema::Job;
namespace R = Schema::Record;

// QCoreApplication is enough, since no widget is made.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Exactly three arguments are needed; a wrong count prints the usage and exits with 2, apart
    // from status 1 for a failed open or statement.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database file> <employees> <years>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    // toInt gives 0 for text that is not a number, so a bad count means no employees, or records
    // starting on January 1 of the current year, rather than an error.
    const int employees = QByteArray(argv[2]).toInt();
    const int years = QByteArray(argv[3]).toInt();
    SystemClock clock;
    Database db(QLocale::system());
    QString error;
    if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, clock, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Runs one statement; on failure it prints the statement and the error and ends the process
    // with status 1, so no later statement runs. When id is given, Execute writes the new row's id
    // into it, as the job and employee inserts need.
    auto run = [&](const QString& sql, int* id = nullptr) {
        if (!db.Execute(sql, id, &error)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(error));
            std::exit(1);
        }
    };
    // Every insert runs inside one transaction, committed once after the last record.
    run(QStringLiteral("BEGIN TRANSACTION"));
    int jobId = 0;
    run(QStringLiteral("INSERT INTO `%1` (%2) VALUES ('Big Office', 0)")
            .arg(J::kTable, Schema::ColumnList({J::kName, J::kFlags})),
        &jobId);
    const QString recordColumns =
        Schema::ColumnList({R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn, R::kLunchOut,
                            R::kTimeOut, R::kItemized, R::kComments});
    const QDate today = QDate::currentDate();
    // With today 2026-12-09 and years 2, the records run from 2024-01-01 through 2026-12-08.
    const QDate first(today.year() - years, 1, 1);
    qint64 records = 0;
    for (int e = 0; e < employees; ++e) {
        int employeeId = 0;
        // Employees are named "Worker 0", "Worker 1" and so on, with first name Test and the
        // encrypted EmptyPasswordHash() as their password hash.
        run(QStringLiteral("INSERT INTO `%1` (%2) VALUES ('Worker %3', 'Test', %4)")
                .arg(E::kTable, Schema::ColumnList({E::kLastName, E::kFirstName, E::kPasswordHash}),
                     QString::number(e), db.EncryptText(EmptyPasswordHash())),
            &employeeId);
        // The bound d < today leaves today out; Qt numbers Saturday 6 and Sunday 7, so only Monday
        // to Friday get a record.
        for (QDate d = first; d < today; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5)
                continue;
            const QString day = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(0, 0, 30)));
            const QString in = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(8, 0)));
            const QString out = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(16, 30)));
            // Each record runs from 8:00 to 16:30 for the single job, with both lunch columns Null
            // and empty itemized and comment texts.
            run(QStringLiteral("INSERT INTO `%1` (%2) VALUES(%3, %4, %5, %6, Null, Null, %7, '', '')")
                    .arg(R::kTable, recordColumns, QString::number(jobId), QString::number(employeeId), day,
                         in, out));
            ++records;
        }
    }
    run(QStringLiteral("COMMIT TRANSACTION"));
    std::printf("%lld day records for %d employees in %s\n", static_cast<long long>(records), employees,
                qPrintable(path));
    return 0;
}
