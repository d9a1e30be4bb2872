#pragma once

#include "store/Database.h"
#include "support/TestContext.h"

#include <QDate>
#include <QTime>
#include <optional>

// The number that a query of one number (SELECT count(*) ...) gives; fails the
// test and gives -1 when the query does not give a row.
int QueryCount(Database& db, const QString& sql);

// A fresh time sheet database inside a test context, with helpers that write
// jobs, employees and day records the way the program stores them.
class TimeSheetDb {
  public:
    explicit TimeSheetDb(TestContext& t, const QString& fileName = QStringLiteral("timesheet.qmkhldb"));

    Database db;
    bool opened = false;
    QString openError;

    struct Job {
        QString name = QStringLiteral("Office");
        std::optional<QTime> weekdayBegin, weekdayEnd, saturdayBegin, saturdayEnd;
        std::optional<QTime> sundayBegin, sundayEnd, holidayBegin, holidayEnd;
        int flags = 0;
        int lunchMinutes = 0;
        int lunchThresholdMinutes = 0;
        double holidayHours = 0;
        QString itemizedName;
        quint32 colours[6] = {0xFFFFFF, 0, 0xEEEEEE, 0x0000FF, 0xCCFFCC, 0x008000};
    };
    int addJob(const Job& job);
    int addEmployee(const QString& last, const QString& first = QString());

    struct Record {
        std::optional<QTime> timeIn, lunchIn, lunchOut, timeOut;
        QString itemized, comments;
    };
    // Stored at 00:00:30 of `date`; times on another day, as when they are
    // entered later, since only their time of day counts.
    int addRecord(int jobId, int employeeId, const QDate& date, const Record& record);

    // Executes a statement and fails the test when it fails.
    int exec(const QString& sql);
    // The number a query of one number gives (SELECT count(*) ...).
    int count(const QString& sql) { return QueryCount(db, sql); }
};
