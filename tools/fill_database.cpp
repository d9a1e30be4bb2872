// Fills a time sheet database with many day records, for measuring start-up
// and month loads on a large file:
//   qm_fill_database <database file> <employees> <years>
// Each employee gets a record for every weekday of the years before today.
#include "base/AppInfo.h"
#include "base/Clock.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"

#include <QCoreApplication>
#include <QDate>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <database file> <employees> <years>\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int employees = QByteArray(argv[2]).toInt();
    const int years = QByteArray(argv[3]).toInt();
    SystemClock clock;
    Database db(QLocale::system());
    QString error;
    if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, clock, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto run = [&](const QString& sql, int* id = nullptr) {
        if (!db.Execute(sql, id, &error)) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(sql), qPrintable(error));
            std::exit(1);
        }
    };
    run(QStringLiteral("BEGIN TRANSACTION"));
    int jobId = 0;
    run(QStringLiteral("INSERT INTO `t2` (`f1`, `fa`) VALUES ('Big Office', 0)"), &jobId);
    const QDate today = QDate::currentDate();
    const QDate first(today.year() - years, 1, 1);
    qint64 records = 0;
    for (int e = 0; e < employees; ++e) {
        int employeeId = 0;
        run(QStringLiteral("INSERT INTO `t1` (`f1`, `f2`, `f3`) VALUES ('Worker %1', 'Test', %2)")
                .arg(e)
                .arg(db.EncryptText(EmptyPasswordHash())),
            &employeeId);
        for (QDate d = first; d < today; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5)
                continue;
            const QString day = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(0, 0, 30)));
            const QString in = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(8, 0)));
            const QString out = Database::DateTimeLiteral(DateTime::fromDateAndTime(d, QTime(16, 30)));
            run(QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8`) "
                               "VALUES(%1, %2, %3, %4, Null, Null, %5, '', '')")
                    .arg(jobId)
                    .arg(employeeId)
                    .arg(day, in, out));
            ++records;
        }
    }
    run(QStringLiteral("COMMIT TRANSACTION"));
    std::printf("%lld day records for %d employees in %s\n", static_cast<long long>(records), employees,
                qPrintable(path));
    return 0;
}
