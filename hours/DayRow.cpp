/*
 * Turns stored day records into what the grid and the printout show for each day of a month, and
 * into the month totals. ReadMonthRecords and ReadDayRecord read records from the Database into
 * DayRecord values. CalcRecords runs the hours calculation once per record. FillRows then builds
 * one DayRow per calendar day by handing each day's first record and its calculation to FillRow,
 * which also adds holiday names and automatic holiday hours. AddUpMonth reuses the same
 * calculations for the totals it writes into the settings, and DayRowTexts caches formatted times
 * and hours so that a month's repeated values are formatted only once.
 */
#include "hours/DayRow.h"

#include "grid/TimeInput.h"
#include "hours/HoursText.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QRegularExpression>
#include <array>
#include <utility>
#include <vector>

namespace {
namespace R = Schema::Record;

// Column positions of a day record in a "SELECT *" result, looked up once
// per result.
struct RecordColumns {
    // Each index is what Database::ColumnIndex returned; a negative one makes that field read as
    // unset or empty instead of failing the record.
    int id, date, timeIn, timeOut, lunchIn, lunchOut, comments, itemized;

    explicit RecordColumns(const Database& db)
        : id(db.ColumnIndex(R::kId)), date(db.ColumnIndex(R::kDate)), timeIn(db.ColumnIndex(R::kTimeIn)),
          timeOut(db.ColumnIndex(R::kTimeOut)), lunchIn(db.ColumnIndex(R::kLunchIn)),
          lunchOut(db.ColumnIndex(R::kLunchOut)), comments(db.ColumnIndex(R::kComments)),
          itemized(db.ColumnIndex(R::kItemized)) {}
};

// A missing or unreadable column gives a default DateTime, which the rest of the code treats as
// "not set" through isValid.
DateTime ReadDateTime(const Database& db, int column) {
    DateTime value;
    if (column < 0 || !db.ColumnDateTime(column, value))
        return DateTime();
    return value;
}

QString ReadText(const Database& db, int column) {
    QString value;
    if (column >= 0)
        (void)db.ColumnText(column, value); // NULL reads as an empty text
    return value;
}

// The record the result set stands on.
DayRecord ReadRecord(const Database& db, const RecordColumns& c) {
    DayRecord r;
    // id stays -1 when the id column is missing or cannot be read as an integer.
    int id = -1;
    if (c.id >= 0 && db.ColumnInt(c.id, id))
        r.id = id;
    r.date = ReadDateTime(db, c.date);
    r.timeIn = ReadDateTime(db, c.timeIn);
    r.lunchIn = ReadDateTime(db, c.lunchIn);
    r.lunchOut = ReadDateTime(db, c.lunchOut);
    r.timeOut = ReadDateTime(db, c.timeOut);
    r.comments = ReadText(db, c.comments);
    r.itemized = ReadText(db, c.itemized);
    return r;
}

QDate FirstOfMonth(const QDate& anyDay) {
    return QDate(anyDay.year(), anyDay.month(), 1);
}

// The record's own date is passed so that the calculation works on that day; `problem` receives
// the calculation's complaint, if any.
DayHours CalcRecord(const DayRecord& r, const JobCalcSettings& settings, _CALC_HRS_ERROR* problem) {
    return CalcDayHours(r.timeIn, r.timeOut, settings, r.date, r.lunchIn, r.lunchOut, problem);
}

// `hours` is the record's calculation (CalcRecord).
bool FillRow(JobCalcSettings& settings, const DayRecord* record, const DayHours* hours,
             const DayRowTexts& texts, DayRow& row, _CALC_HRS_ERROR* problem) {
    // Every field is reset first because a caller may reuse a DayRow. Only day, month and year
    // survive, since row.date() and the holiday lookup below need them.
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

    // The holiday is applied before the record so that its name leads the comments and its
    // automatic hours stand when the record's times give none. With autobilling on and
    // autobillHours 8, a holiday without a record shows 8 hours and counts as having data.
    if (const _HOLIDAY_INFO* holiday = FindHoliday(settings.holidays, row.month, row.day)) {
        row.isHoliday = true;
        row.holidayBackground = settings.holidayBackground;
        row.holidayText = settings.holidayText;
        row.comments = holiday->name;
        if (settings.autobillHolidays && settings.autobillHours >= 0) {
            row.hasData = true;
            row.hours = settings.autobillHours;
            row.overtime = 0;
            row.hoursText = texts.hours(settings.autobillHours);
        }
    }
    // Without a record `hours` is never read, so callers pass null for both; with a record,
    // `hours` must point at that record's calculation.
    if (!record)
        return false;

    row.hasData = true;
    row.recordId = record->id;
    // The separator appears only when both parts exist: holiday name "N" and comments "off" give
    // "N: off", a holiday without comments stays "N", and a plain day keeps just its comments.
    if (!row.comments.isEmpty() && !record->comments.isEmpty())
        row.comments += QStringLiteral(": ");
    row.comments += record->comments;
    row.timeIn = texts.time(record->timeIn);
    row.lunchIn = texts.time(record->lunchIn);
    row.lunchOut = texts.time(record->lunchOut);
    row.timeOut = texts.time(record->timeOut);

    const DayHours& day = *hours;
    if (problem)
        *problem = {day.problem, record->date};
    // Times that give nothing keep a holiday's automatic hours.
    if (day.hours >= 0 || day.overtime >= 0) {
        row.hours = day.hours;
        row.overtime = day.overtime;
    }
    row.hoursText = texts.hours(row.hours);
    row.overtimeText = texts.hours(row.overtime);
    row.lunchApplied = day.lunchApplied;
    // lunchSeen is only ever raised here, so it collects over every row filled with the same
    // settings until the caller clears it.
    settings.lunchSeen = settings.lunchSeen || day.lunchApplied;
    // The mark goes on the hours text, or on the overtime text when the hours write blank, so that
    // it sits on a shown number; when both are blank it is dropped.
    if (day.lunchApplied) {
        if (!row.hoursText.isEmpty())
            row.hoursText += texts.lunchMark();
        else if (!row.overtimeText.isEmpty())
            row.overtimeText += texts.lunchMark();
    }
    row.itemized = record->itemized;
    return true;
}
// The calculation of every record, in the list's order.
std::vector<DayHours> CalcRecords(const JobCalcSettings& settings, const QList<DayRecord>& records) {
    std::vector<DayHours> hours;
    hours.reserve(std::size_t(records.size()));
    for (const DayRecord& record : records)
        hours.push_back(CalcRecord(record, settings, nullptr));
    return hours;
}

// The month totals' one rule: every record counts; a holiday of the month
// that the job bills automatically counts unless a record of that day gave
// hours or overtime.
double AddUpMonth(JobCalcSettings& settings, const QList<DayRecord>& records,
                  const std::vector<DayHours>& hours) {
    // The totals start from zero so that repeated calls do not pile up.
    settings.monthHours = 0;
    settings.monthOvertime = 0;
    const QDate first = FirstOfMonth(settings.shownDate.date());

    // A holiday day appears once per definition in that month; removeAll below clears every copy
    // of a day at once.
    QList<int> pendingDays; // holidays of the month still to bill automatically
    if (settings.autobillHolidays)
        for (const _HOLIDAY_INFO& h : settings.holidays)
            if (h.month == first.month())
                pendingDays.push_back(h.day);

    // Every record in the list counts, including a second record on a day that FillRows does not
    // show. A record that gave hours or overtime cancels its day's automatic billing: with
    // autobillHours 8, two holidays in the month and a record giving 4 hours on one of them,
    // monthHours is the records' sum plus 8.
    for (qsizetype i = 0; i < records.size(); ++i) {
        const DayHours& day = hours[std::size_t(i)];
        if (day.hours >= 0)
            settings.monthHours += day.hours;
        if (day.overtime >= 0)
            settings.monthOvertime += day.overtime;
        if (settings.autobillHolidays && (day.hours >= 0 || day.overtime >= 0))
            pendingDays.removeAll(records[i].date.date().day());
    }
    // A negative autobillHours adds nothing, matching FillRow, which then shows no automatic
    // hours.
    if (settings.autobillHolidays && settings.autobillHours >= 0)
        settings.monthHours += settings.autobillHours * pendingDays.size();
    return settings.monthHours;
}

bool FillRows(JobCalcSettings& settings, const QList<DayRecord>& records, const std::vector<DayHours>& hours,
              const DayRowTexts& texts, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems) {
    rows.clear();
    const QDate first = FirstOfMonth(settings.shownDate.date());
    // An invalid shown date leaves `rows` empty, since they were cleared above.
    if (!first.isValid())
        return false;
    // Each day's record: the first of the list on that day.
    std::array<qsizetype, 32> dayRecord;
    // -1 marks a day without a record. Records outside the shown month are skipped, and only the
    // first record of each day is kept, so the list's order decides which of two records on one
    // day is shown.
    dayRecord.fill(-1);
    for (qsizetype i = 0; i < records.size(); ++i) {
        int year = 0, month = 0, day = 0;
        records[i].date.date().getDate(&year, &month, &day);
        if (year == first.year() && month == first.month() && dayRecord[day] < 0)
            dayRecord[day] = i;
    }
    rows.reserve(first.daysInMonth());
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        DayRow row;
        row.day = day;
        row.month = first.month();
        row.year = first.year();
        _CALC_HRS_ERROR problem;
        const qsizetype i = dayRecord[day];
        // The record and its calculation share the index i, which is why CalcRecords keeps the
        // list's order.
        FillRow(settings, i < 0 ? nullptr : &records[i], i < 0 ? nullptr : &hours[std::size_t(i)], texts, row,
                problems ? &problem : nullptr);
        // Only real problems are collected, so `problems` holds at most one entry per day, in day
        // order.
        if (problems && problem.kind != kCalcProblemNone)
            problems->push_back(problem);
        rows.push_back(row);
    }
    return true;
}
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
    // The upper bound is the next month's first day, excluded by `<`. Records at any time of the
    // last day are therefore included, and none of the next month's are.
    const DateTime to = DateTime::fromQDate(first.addDays(first.daysInMonth()));
    return QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3 AND `%4`=%5 AND `%6`>=%7 AND `%8`<%9")
        .arg(R::kTable, R::kEmployee, QString::number(employeeId), R::kJob, QString::number(jobId), R::kDate,
             Database::DateTimeLiteral(from), R::kDate, Database::DateTimeLiteral(to));
}

bool EnsureMonthQueryIndex(Database& db, QString* error) {
    // IF NOT EXISTS makes the call harmless to repeat on a file that already has the index.
    return db.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS `%1` ON `%2`(`%3`, `%4`, `%5`)")
                          .arg(R::kMonthIndex, R::kTable, R::kEmployee, R::kJob, R::kDate),
                      error);
}

bool ReadMonthRecords(Database& db, int employeeId, int jobId, const QDate& anyDay, QList<DayRecord>& records,
                      QString* error) {
    records.clear();
    const QDate first = FirstOfMonth(anyDay);
    if (!first.isValid())
        return false;
    Database::StatementGuard guard(db);
    // Row means a first row is ready; any state other than Row or Failed means the result holds no
    // rows. Column indexes are looked up once, when a row exists, and reused for every row.
    int state = db.Query(MonthQuerySql(employeeId, jobId, first), error);
    if (state == Database::Row) {
        const RecordColumns columns(db);
        for (; state == Database::Row; state = db.NextRow(error))
            records.push_back(ReadRecord(db, columns));
    }
    // A failure of any NextRow, not only of the first query, throws away everything read so far.
    if (state == Database::Failed) {
        // Part of a month would show wrong totals as if they were right.
        records.clear();
        return false;
    }
    return true;
}

bool ReadDayRecord(Database& db, int recordId, DayRecord& record, bool& found, QString* error) {
    found = false;
    Database::StatementGuard guard(db);
    const int state = db.Query(
        QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3").arg(R::kTable, R::kId, QString::number(recordId)),
        error);
    // Only the first row is read. A query that finds no row still returns true, with `found` left
    // false; only Failed gives false.
    if (state == Database::Row) {
        record = ReadRecord(db, RecordColumns(db));
        found = true;
    }
    return state != Database::Failed;
}

DayRowTexts::DayRowTexts(const QLocale& locale, bool htmlMode)
    : m_times(locale), m_hours(locale),
      m_lunchMark(QString::fromLatin1(htmlMode ? kLunchMarkHtml : kLunchMarkGrid)) {}

QString DayRowTexts::time(const DateTime& value) const {
    if (!value.isValid())
        return {};
    const QTime t = value.time();
    // Times are keyed by minute of the day because the written text has no seconds, so 9:30:15 and
    // 9:30:40 share one cached text.
    const int minute = t.hour() * 60 + t.minute();
    for (const auto& [m, text] : m_written)
        if (m == minute)
            return text;
    QString text = m_times.text(t);
    // The cache stops growing at kWrittenKept (64) entries. Later values are still written but not
    // kept, which keeps each lookup a short linear scan.
    if (m_written.size() < kWrittenKept)
        m_written.emplace_back(minute, text);
    return text;
}

QString DayRowTexts::hours(double value) const {
    // Only exactly equal values reuse a text; repeated calculations of the same times give such
    // values.
    for (const auto& [h, text] : m_writtenHours)
        if (h == value)
            return text;
    QString text = m_hours.text(value, true);
    if (m_writtenHours.size() < kWrittenKept)
        m_writtenHours.emplace_back(value, text);
    return text;
}

bool FillDayRow(JobCalcSettings& settings, const DayRecord* record, const DayRowTexts& texts, DayRow& row,
                _CALC_HRS_ERROR* problem) {
    // Nothing is calculated without a record; FillRow then reads neither `hours` nor its problem.
    const DayHours hours = record ? CalcRecord(*record, settings, nullptr) : DayHours();
    return FillRow(settings, record, record ? &hours : nullptr, texts, row, problem);
}

bool FillDayRow(JobCalcSettings& settings, const DayRecord* record, bool htmlMode, const QLocale& locale,
                DayRow& row, _CALC_HRS_ERROR* problem) {
    return FillDayRow(settings, record, DayRowTexts(locale, htmlMode), row, problem);
}

bool FillMonthRows(JobCalcSettings& settings, const QList<DayRecord>& records, bool htmlMode,
                   const QLocale& locale, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems) {
    // CalcRecords runs once, and FillRows picks its results by the records' indexes.
    return FillRows(settings, records, CalcRecords(settings, records), DayRowTexts(locale, htmlMode), rows,
                    problems);
}

bool FillMonthRowsAndTotals(JobCalcSettings& settings, const QList<DayRecord>& records,
                            const DayRowTexts& texts, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems) {
    // One set of calculations feeds both the rows and the totals, so each record is calculated
    // once and the two cannot disagree.
    const std::vector<DayHours> hours = CalcRecords(settings, records);
    if (!FillRows(settings, records, hours, texts, rows, problems))
        return false;
    AddUpMonth(settings, records, hours);
    return true;
}

bool FillMonthRows(JobCalcSettings& settings, Database& db, int employeeId, int jobId, bool htmlMode,
                   const QLocale& locale, QList<DayRow>& rows, QList<_CALC_HRS_ERROR>* problems,
                   QString* error) {
    rows.clear();
    QList<DayRecord> records;
    if (!ReadMonthRecords(db, employeeId, jobId, settings.shownDate.date(), records, error))
        return false;
    return FillMonthRows(settings, records, htmlMode, locale, rows, problems);
}

double MonthTotals(JobCalcSettings& settings, const QList<DayRecord>& records) {
    return AddUpMonth(settings, records, CalcRecords(settings, records));
}

double MonthTotals(JobCalcSettings& settings, Database& db, int jobId, int employeeId, QString* error) {
    QList<DayRecord> records;
    if (!ReadMonthRecords(db, employeeId, jobId, settings.shownDate.date(), records, error)) {
        // -1 marks totals that could not be read, kept apart from a real zero.
        settings.monthHours = -1;
        settings.monthOvertime = 0;
        return settings.monthHours;
    }
    return MonthTotals(settings, records);
}

int CountItemized(const QString& itemized) {
    int count = 0;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // "a, ;b;--" splits into "a", " ", "b" and "--"; only "a" and "b" hold a letter or digit, so
    // the count is 2. toUcs4 lets letters outside the basic plane count as well.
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
        // Itemized entries count on every row, even one without data; the other totals count only
        // rows with a record or automatic hours.
        totals.itemizedCount += CountItemized(row.itemized);
        if (!row.hasData)
            continue;
        // A day counts as worked only when it gave positive hours or overtime; negative values,
        // meaning nothing, stay out of the sums.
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
    // Zero days and zero items give empty texts.
    return {totals.daysWorked > 0 ? QString::number(totals.daysWorked) : QString(),
            FormatHours(totals.hours, true, locale), FormatHours(totals.overtime, true, locale),
            totals.itemizedCount > 0 ? QString::number(totals.itemizedCount) : QString()};
}
