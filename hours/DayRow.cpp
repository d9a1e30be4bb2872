#include "hours/DayRow.h"

#include "grid/TimeInput.h"
#include "hours/HoursText.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QRegularExpression>

namespace {
namespace R = Schema::Record;

// Column positions of a day record in a "SELECT *" result.
struct RecordColumns {
    int id, date, timeIn, timeOut, lunchIn, lunchOut, comments, itemized;

    explicit RecordColumns(const Database& db)
        : id(db.ColumnIndex(R::kId)), date(db.ColumnIndex(R::kDate)), timeIn(db.ColumnIndex(R::kTimeIn)),
          timeOut(db.ColumnIndex(R::kTimeOut)), lunchIn(db.ColumnIndex(R::kLunchIn)),
          lunchOut(db.ColumnIndex(R::kLunchOut)), comments(db.ColumnIndex(R::kComments)),
          itemized(db.ColumnIndex(R::kItemized)) {}
};

DateTime ReadDateTime(const Database& db, int column) {
    DateTime value;
    if (column < 0 || !db.ColumnDateTime(column, value))
        return DateTime();
    return value;
}

QString ReadText(const Database& db, int column) {
    QString value;
    if (column >= 0)
        db.ColumnText(column, value);
    return value;
}

QDate FirstOfMonth(const QDate& anyDay) {
    return QDate(anyDay.year(), anyDay.month(), 1);
}

// The four times, the date and the record as CalcDayHours needs them.
struct RecordTimes {
    DateTime date, timeIn, timeOut, lunchIn, lunchOut;

    RecordTimes(const Database& db, const RecordColumns& c)
        : date(ReadDateTime(db, c.date)), timeIn(ReadDateTime(db, c.timeIn)),
          timeOut(ReadDateTime(db, c.timeOut)), lunchIn(ReadDateTime(db, c.lunchIn)),
          lunchOut(ReadDateTime(db, c.lunchOut)) {}

    DayHours calc(const JobCalcSettings& settings, _CALC_HRS_ERROR* problem) const {
        return CalcDayHours(timeIn, timeOut, settings, date, lunchIn, lunchOut, problem);
    }
};
} // namespace

QStringList DayRow::cellTexts() const {
    return {timeIn, lunchIn, lunchOut, timeOut, hoursText, overtimeText, itemized, comments};
}

QString DayTimeText(const DateTime& time, const QLocale& locale) {
    if (!time.isValid())
        return {};
    return TimeCellText(time.time(), locale);
}

QString MonthQuerySql(int employeeId, int jobId, const QDate& anyDay) {
    const QDate first = FirstOfMonth(anyDay);
    const DateTime from = DateTime::fromQDate(first);
    const DateTime to = DateTime::fromQDate(first.addDays(first.daysInMonth()));
    return QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3 AND `%4`=%5 AND `%6`>=%7 AND `%8`<%9")
        .arg(R::kTable, R::kEmployee, QString::number(employeeId), R::kJob, QString::number(jobId), R::kDate,
             Database::DateTimeLiteral(from), R::kDate, Database::DateTimeLiteral(to));
}

bool EnsureMonthQueryIndex(Database& db, QString* error) {
    return db.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `%2`(`%3`, `%4`, `%5`)")
                          .arg(R::kMonthIndex, R::kTable, R::kEmployee, R::kJob, R::kDate),
                      error);
}

bool FillDayRow(JobCalcSettings& settings, Database& db, bool rowReady, bool htmlMode, const QLocale& locale,
                DayRow& row, _CALC_HRS_ERROR* problem) {
    row.hours = 0;
    row.overtime = 0;
    row.hasData = false;
    row.lunchApplied = false;
    row.recordId = -1;
    row.isHoliday = false;
    row.timeIn.clear();
    row.lunchIn.clear();
    row.lunchOut.clear();
    row.timeOut.clear();
    row.hoursText.clear();
    row.overtimeText.clear();
    row.itemized.clear();
    row.comments.clear();
    if (problem)
        *problem = {kCalcProblemNone, DateTime::fromQDate(row.date())};

    if (const _HOLIDAY_INFO* holiday = FindHoliday(settings.holidays, row.month, row.day)) {
        row.isHoliday = true;
        row.holidayBackground = settings.holidayBackground;
        row.holidayText = settings.holidayText;
        row.comments = holiday->name;
        if (settings.autobillHolidays && settings.autobillHours >= 0) {
            row.hasData = true;
            row.hours = settings.autobillHours;
            row.overtime = 0;
            row.hoursText = FormatHours(settings.autobillHours, true, locale);
        }
    }

    int state = rowReady ? Database::Row : Database::NoRow;
    const RecordColumns columns(db);
    if (row.matchByDate) {
        const QDate wanted = row.date();
        while (state == Database::Row && ReadDateTime(db, columns.date).date() != wanted)
            state = db.NextRow();
    }
    if (state != Database::Row)
        return false;

    const RecordTimes times(db, columns);
    row.hasData = true;
    int id = -1;
    if (columns.id >= 0 && db.ColumnInt(columns.id, id))
        row.recordId = id;
    const QString comments = ReadText(db, columns.comments);
    if (!row.comments.isEmpty() && !comments.isEmpty())
        row.comments += QStringLiteral(": ");
    row.comments += comments;
    row.timeIn = DayTimeText(times.timeIn, locale);
    row.lunchIn = DayTimeText(times.lunchIn, locale);
    row.lunchOut = DayTimeText(times.lunchOut, locale);
    row.timeOut = DayTimeText(times.timeOut, locale);

    const DayHours day = times.calc(settings, problem);
    // Times that give nothing keep a holiday's automatic hours.
    if (day.hours >= 0 || day.overtime >= 0) {
        row.hours = day.hours;
        row.overtime = day.overtime;
    }
    row.hoursText = FormatHours(row.hours, true, locale);
    row.overtimeText = FormatHours(row.overtime, true, locale);
    row.lunchApplied = day.lunchApplied;
    settings.lunchSeen = settings.lunchSeen || day.lunchApplied;
    if (day.lunchApplied) {
        const QString mark = QString::fromLatin1(htmlMode ? kLunchMarkHtml : kLunchMarkGrid);
        if (!row.hoursText.isEmpty())
            row.hoursText += mark;
        else if (!row.overtimeText.isEmpty())
            row.overtimeText += mark;
    }
    row.itemized = ReadText(db, columns.itemized);
    return true;
}

bool FillMonthRows(JobCalcSettings& settings, Database& db, int employeeId, int jobId, bool htmlMode,
                   const QLocale& locale, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems,
                   QString* error) {
    rows.clear();
    const QDate first = FirstOfMonth(settings.shownDate.date());
    if (!first.isValid())
        return false;
    Database::StatementGuard guard(db);
    const int result = db.Query(MonthQuerySql(employeeId, jobId, first), error);
    if (result == Database::Failed)
        return false;

    bool readable = result == Database::Row;
    rows.reserve(first.daysInMonth());
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        DayRow row;
        row.day = day;
        row.month = first.month();
        row.year = first.year();
        // A failed rewind ends the scan: the remaining days show no record.
        if (readable && day > 1)
            readable = db.Rewind();
        _CALC_HRS_ERROR problem;
        FillDayRow(settings, db, readable, htmlMode, locale, row, problems ? &problem : nullptr);
        if (problems && problem.kind != kCalcProblemNone)
            problems->push_back(problem);
        rows.push_back(row);
    }
    return true;
}

double MonthTotals(JobCalcSettings& settings, Database& db, int jobId, int employeeId, QString* error) {
    settings.monthHours = 0;
    settings.monthOvertime = 0;
    const QDate first = FirstOfMonth(settings.shownDate.date());
    Database::StatementGuard guard(db);
    int state = first.isValid() ? db.Query(MonthQuerySql(employeeId, jobId, first), error) : Database::Failed;
    if (state == Database::Failed) {
        settings.monthHours = -1;
        return settings.monthHours;
    }

    QList<int> pendingDays; // holidays of the month still to bill automatically
    if (settings.autobillHolidays)
        for (const _HOLIDAY_INFO& h : settings.holidays)
            if (h.month == first.month())
                pendingDays.push_back(h.day);

    if (state == Database::Row) {
        const RecordColumns columns(db);
        for (; state == Database::Row; state = db.NextRow()) {
            const RecordTimes times(db, columns);
            const DayHours day = times.calc(settings, nullptr);
            if (day.hours >= 0)
                settings.monthHours += day.hours;
            if (day.overtime >= 0)
                settings.monthOvertime += day.overtime;
            if (settings.autobillHolidays && (day.hours >= 0 || day.overtime >= 0))
                pendingDays.removeAll(times.date.date().day());
        }
    }
    if (settings.autobillHolidays && settings.autobillHours >= 0)
        settings.monthHours += settings.autobillHours * pendingDays.size();
    return settings.monthHours;
}

int CountItemized(const QString& itemized) {
    int count = 0;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    for (const QString& item : itemized.split(separators, Qt::SkipEmptyParts)) {
        for (const char32_t c : item.toUcs4()) {
            if (QChar::isLetter(c) || QChar::isDigit(c)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

PrintTotals SumPrintTotals(const QList<DayRow>& rows) {
    PrintTotals totals;
    for (const DayRow& row : rows) {
        totals.itemizedCount += CountItemized(row.itemized);
        if (!row.hasData)
            continue;
        if (row.hours > 0 || row.overtime > 0)
            ++totals.daysWorked;
        if (row.hours >= 0)
            totals.hours += row.hours;
        if (row.overtime >= 0)
            totals.overtime += row.overtime;
        totals.lunchNote = totals.lunchNote || row.lunchApplied;
    }
    return totals;
}

PrintTotalTexts FormatPrintTotals(const PrintTotals& totals, const QLocale& locale) {
    return {totals.daysWorked > 0 ? QString::number(totals.daysWorked) : QString(),
            FormatHours(totals.hours, true, locale), FormatHours(totals.overtime, true, locale),
            totals.itemizedCount > 0 ? QString::number(totals.itemizedCount) : QString()};
}
