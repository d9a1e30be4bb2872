/*
 * Writes a chosen part of the time sheet database to a CSV file. RunCsvExport checks the path and
 * its folder, asks before overwriting, saves the choices, turns them into SQL through
 * BuildCsvQuery, and hands the query to WriteCsvExport. WriteCsvExport runs the query and passes
 * the statement, already on its first row, to writeWorkdays or writeRecords. Those writers read
 * each row before stepping and push the lines through CsvFile, which converts them to UTF-8,
 * buffers them and writes them to a ReplacingFile. Each problem is collected in a WriteState and
 * reported in a single message once the writing has ended.
 */
#include "exchange/CsvExport.h"

#include "base/AppContext.h"
#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Prompter.h"
#include "base/ReplacingFile.h"
#include "base/StringTable.h"
#include "store/Database.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringEncoder>
#include <new>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace {
// The support address that goes into the corruption and search-failure messages.
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);
// Day records report progress once every 4096 rows. Jobs and employees report after every row.
constexpr qint64 kProgressEvery = 4096;
// The buffer is written to the file once it holds at least 1 << 20 = 1048576 bytes.
constexpr qsizetype kFlushAt = 1 << 20;

// The message pointer is optional: with null, the text is dropped.
void setMessage(QString* message, const QString& text) {
    if (message)
        *message = text;
}

namespace E = Schema::Employee;
namespace J = Schema::Job;
namespace R = Schema::Record;

// Backtick-quotes a schema name so that it can be used as an identifier in the SQL text.
QString column(Schema::Name name) {
    return QLatin1Char('`') + name + QLatin1Char('`');
}

// Appends `n` in decimal, zero-padded to `width` digits.
void appendNumber(QString& line, qint64 n, int width = 0) {
    // The digits are built from the end of the buffer backwards. 24 places cover the 20 digits of
    // the largest quint64, a sign and the padding widths used here (at most 4).
    char digits[24];
    int pos = sizeof digits;
    const bool negative = n < 0;
    // Negating in unsigned arithmetic keeps the most negative qint64 correct, where negating the
    // signed value would overflow.
    quint64 u = negative ? 0 - quint64(n) : quint64(n);
    // A do-while loop, so that zero still yields the digit "0".
    do {
        digits[--pos] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    // The width counts digits only, and the sign goes before the padding: n = -5 with width 2
    // gives "-05".
    while (int(sizeof digits) - pos < width)
        digits[--pos] = '0';
    if (negative)
        digits[--pos] = '-';
    line.append(QLatin1StringView(digits + pos, qsizetype(sizeof digits) - pos));
}

// Rounds toward negative infinity, where C++ division truncates: floorDiv(-1, 86400) is -1, not 0,
// so an instant just before 1970 falls on the previous day.
qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Calendar date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 z, qint64& y, int& m, int& d) {
    // Shifts the count so that day 0 is 0000-03-01 and each year starts in March, which puts the
    // leap day at the end of the year. Tracing z = 0: z becomes 719468, era 4, doe 135080, yoe
    // 369, doy 306, mp 10, d 1, m 1, and y becomes 1970.
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Year of the 400-year era, 0 to 399, with its leap days taken out before dividing by 365.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March, 0 to 11: mp 10 and 11 are January and February.
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    if (m <= 2)
        ++y;
}

// The file being written: lines are converted to UTF-8 into a buffer that
// goes to the file a megabyte at a time.
class CsvFile {
  public:
    // The ReplacingFile builds the output under another name and puts it in place only on commit.
    explicit CsvFile(const QString& path) : m_file(path) {}

    bool open(int* code) {
        if (!m_file.open(code))
            return false;
        // The extra 4096 bytes beyond the flush size let the line that crosses the threshold fit
        // without reallocating.
        m_buffer.reserve(kFlushAt + 4096);
        // The buffer starts with the UTF-8 byte order mark, so it leads the file ahead of the
        // header.
        m_buffer.append("\xEF\xBB\xBF", 3);
        return true;
    }
    // False with `converted` false when the line has no UTF-8 form (half of
    // a character), with `converted` true on a file error.
    bool writeLine(const QString& line, bool& converted, int* code) {
        // A new stateless encoder for each line means nothing is carried over from the previous
        // line.
        QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype used = m_buffer.size();
        // requiredSpace for the line plus two units leaves room for the CR LF appended after the
        // encoded text.
        m_buffer.resize(used + encoder.requiredSpace(line.size() + 2));
        char* end = encoder.appendToBuffer(m_buffer.data() + used, line);
        if (encoder.hasError()) {
            // On a conversion error the buffer goes back to its size before the line, so no
            // partial line ever reaches the file.
            m_buffer.resize(used);
            converted = false;
            return false;
        }
        *end++ = '\r';
        *end++ = '\n';
        // Shrinks the buffer from the worst-case size to the bytes actually written.
        m_buffer.resize(end - m_buffer.constData());
        converted = true;
        if (m_buffer.size() >= kFlushAt)
            return flush(code);
        return true;
    }
    bool flush(int* code) {
        // The buffer is cleared whether or not the write succeeded.
        const bool ok = m_file.write(m_buffer, code);
        m_buffer.clear();
        return ok;
    }
    // The && means a failed final flush skips the commit.
    bool commit(int* code) { return flush(code) && m_file.commit(code); }
    void discard() { m_file.discard(); }

  private:
    ReplacingFile m_file;
    QByteArray m_buffer;
};

// How writing ended.
struct WriteState {
    // Reading failures do not stop the writing: the row is written with a default value, and the
    // file is still committed.
    bool valueFailed = false; // some value of some row could not be read
    bool stepFailed = false;  // stepping to the next row failed
    QString unconvertible;    // the line that had no UTF-8 form
    bool fileFailed = false;
    // The system error code from ReplacingFile, shown in the write-failure message.
    int fileError = 0;
};

// The statement must already be on a row. False only when a line could not be converted or
// written; reading failures just set flags in st.
bool writeWorkdays(Database& db, CsvFile& file, WriteState& st, const CsvProgress& progress) {
    // The file's column order: ID, job, employee, date, the times as typed, itemized, comments.
    static constexpr Schema::Name names[] = {R::kId,       R::kJob,     R::kEmployee, R::kDate,
                                             R::kTimeIn,   R::kLunchIn, R::kLunchOut, R::kTimeOut,
                                             R::kItemized, R::kComments};
    // Because the query is SELECT *, columns are found by name. A negative index means the column
    // is missing, and that counts as a read failure.
    int idx[10];
    for (int i = 0; i < 10; ++i)
        idx[i] = db.ColumnIndex(names[i]);
    QString line;
    line.reserve(512);
    QString text;
    qint64 rows = 0;
    int r = Database::Row;
    while (r == Database::Row) {
        line.clear();
        // The ID, the job and the employee. A failed read leaves v at 0, and 0 is written.
        for (int i = 0; i < 3; ++i) {
            qint64 v = 0;
            if (idx[i] < 0 || !db.ColumnInt64(idx[i], v))
                st.valueFailed = true;
            appendNumber(line, v);
            line += u',';
        }
        // Index 3 is written as a date and indexes 4 to 7 as times. A failed read leaves the
        // DateTime unset, which is written as NULL.
        for (int i = 3; i < 8; ++i) {
            DateTime v;
            if (idx[i] < 0 || !db.ColumnDateTime(idx[i], v))
                st.valueFailed = true;
            if (i == 3)
                AppendCsvDate(line, v);
            else
                AppendCsvTime(line, v);
            line += u',';
        }
        for (int i = 8; i < 10; ++i) {
            // NULL is an empty text here: a day with times only has no comment.
            if (idx[i] < 0 || (!db.ColumnText(idx[i], text) && !db.ColumnIsNull(idx[i])))
                st.valueFailed = true;
            AppendCsvField(line, text);
            // The comma goes only between the itemized text and the comments, so a line has no
            // trailing comma.
            if (i == 8)
                line += u',';
        }
        bool converted = true;
        // The line that could not be converted is kept so that the message can quote it.
        if (!file.writeLine(line, converted, &st.fileError)) {
            if (converted)
                st.fileFailed = true;
            else
                st.unconvertible = line;
            return false;
        }
        // For example, calls come at 4096 and 8192 rows. The call after the loop reports the final
        // total.
        if (++rows % kProgressEvery == 0 && progress)
            progress(rows);
        r = db.NextRow();
    }
    // A failed step ends the loop like the last row. The rows read so far are still committed, and
    // the failure is reported afterwards.
    if (r == Database::Failed)
        st.stepFailed = true;
    if (progress)
        progress(rows);
    return true;
}

// The field order must match the Jobs header in CsvHeader: a begin/end pair for each day type,
// then the flags and the two lunch values, the holiday hours, the itemized name and the colours as
// integers.
QString jobLine(const JobRecord& j) {
    QString line;
    appendNumber(line, j.id);
    line += u',';
    AppendCsvField(line, j.name);
    for (int t = 0; t < JobDayTypeCount; ++t) {
        line += u',';
        AppendCsvTime(line, j.begin[std::size_t(t)]);
        line += u',';
        AppendCsvTime(line, j.end[std::size_t(t)]);
    }
    for (int v : {j.flags, j.lunchMinutes, j.lunchThresholdMinutes}) {
        line += u',';
        appendNumber(line, v);
    }
    line += u',';
    AppendCsvReal(line, j.holidayHours);
    line += u',';
    AppendCsvField(line, j.itemizedName);
    for (int c = 0; c < _COLOR_SCHEME::Count; ++c) {
        line += u',';
        appendNumber(line, qint64(j.colors.colors[std::size_t(c)]));
    }
    return line;
}

// The employee line: ID, last name, first name, a 0/1 password flag, and the removal date (NULL
// when it is not set).
QString employeeLine(const EmployeeRecord& e) {
    QString line;
    appendNumber(line, e.id);
    line += u',';
    AppendCsvField(line, e.lastName);
    line += u',';
    AppendCsvField(line, e.firstName);
    // Whether there is a password, never the password's hash.
    line += HasPassword(e) ? QLatin1String(",1,") : QLatin1String(",0,");
    AppendCsvDate(line, e.removalDate);
    return line;
}

// The open statement selects only the IDs. They are all gathered first and the statement is
// finalized, because LoadJob and LoadEmployee run statements of their own on the same database.
bool writeRecords(Database& db, CsvTable table, CsvFile& file, WriteState& st, const CsvProgress& progress) {
    // One statement at a time: the IDs first, then each record whole.
    QList<int> ids;
    int r = Database::Row;
    while (r == Database::Row) {
        int id = 0;
        // Column 0 is the only column the jobs and employees queries select.
        if (db.ColumnInt(0, id))
            ids.append(id);
        else
            st.valueFailed = true;
        r = db.NextRow();
    }
    if (r == Database::Failed)
        st.stepFailed = true;
    (void)db.Finalize(); // the steps were checked
    qint64 rows = 0;
    for (int id : ids) {
        QString line;
        if (table == CsvTable::Jobs) {
            JobRecord job;
            // A record that fails to load is skipped and marks a read failure; the other records
            // are still written.
            if (!LoadJob(db, id, job, nullptr)) {
                st.valueFailed = true;
                continue;
            }
            line = jobLine(job);
        } else {
            EmployeeRecord employee;
            if (!LoadEmployee(db, id, employee, nullptr)) {
                st.valueFailed = true;
                continue;
            }
            line = employeeLine(employee);
        }
        bool converted = true;
        if (!file.writeLine(line, converted, &st.fileError)) {
            if (converted)
                st.fileFailed = true;
            else
                st.unconvertible = line;
            return false;
        }
        if (progress)
            progress(++rows);
    }
    return true;
}

// The message holds the path, the numeric code and that code's text.
QString writeFailedText(const QString& path, int code) {
    return SF(Str::CsvWriteFailed, {path, QString::number(code), ErrorCodeText(code)});
}
} // namespace

// Choice codes: for jobs and employees, 1 means the current one and 2 means all. Dates: 1 is the
// current month, 2 the current year, 3 all, 4 a range. Sort direction: 1 is ascending, 2
// descending.
bool BuildCsvQuery(const CsvChoices& c, const ExportCurrent& current, CsvQuery& query, QString* message) {
    QString direction;
    // Direction checks run only after the filters have been checked, so a bad filter is reported
    // first.
    auto sortDirection = [&]() {
        if (c.sortDir == 1)
            direction = QStringLiteral(" ASC");
        else if (c.sortDir == 2)
            direction = QStringLiteral(" DESC");
        else {
            setMessage(message, S(Str::CsvBadSortDir));
            return false;
        }
        return true;
    };

    if (c.what == ExportWorkdays) {
        QStringList conditions;
        if (c.jobs == 1) {
            // -1 means that no job is current.
            if (current.jobId == -1) {
                setMessage(message, S(Str::CsvNoJob));
                return false;
            }
            // IDs are numbers, so they are written straight into the SQL text.
            conditions << column(R::kJob) + QLatin1Char('=') + QString::number(current.jobId);
        } else if (c.jobs != 2) {
            setMessage(message, S(Str::CsvBadJobsSel));
            return false;
        }
        if (c.employees == 1) {
            if (current.employeeId == -1) {
                setMessage(message, S(Str::CsvNoEmployee));
                return false;
            }
            conditions << column(R::kEmployee) + QLatin1Char('=') + QString::number(current.employeeId);
        } else if (c.employees != 2) {
            setMessage(message, S(Str::CsvBadEmpSel));
            return false;
        }
        DateTime from, to;
        switch (c.dates) {
        case 1:
        case 2: {
            const bool month = c.dates == 1;
            // The first day is built before the check. An out-of-range month makes it invalid, and
            // that is caught below, as is a negative year.
            const QDate first = month ? QDate(current.year, current.month, 1) : QDate(current.year, 1, 1);
            if ((month && (current.month < 1 || current.month > 12)) || current.year < 0 ||
                !first.isValid()) {
                setMessage(message, S(Str::CsvNoDate));
                return false;
            }
            const QDate last =
                month ? QDate(current.year, current.month, first.daysInMonth()) : QDate(current.year, 12, 31);
            from = DateTime::fromDateAndTime(first, QTime(0, 0, 0));
            to = DateTime::fromDateAndTime(last, QTime(23, 59, 59));
            break;
        }
        // All dates: `from` stays unset, so no date condition is added.
        case 3:
            break;
        case 4:
            if (!c.from.isValid()) {
                setMessage(message, S(Str::CsvBadFrom));
                return false;
            }
            if (!c.to.isValid()) {
                setMessage(message, S(Str::CsvBadTo));
                return false;
            }
            from = DateTime::fromDateAndTime(c.from, QTime(0, 0, 0));
            to = DateTime::fromDateAndTime(c.to, QTime(23, 59, 59));
            break;
        default:
            setMessage(message, S(Str::CsvBadDatesSel));
            return false;
        }
        // `from` is set only in cases 1, 2 and 4, and always together with `to`.
        if (from.isValid())
            conditions << QStringLiteral("%1>=%2 AND %1<=%3")
                              .arg(column(R::kDate), Database::DateTimeLiteral(from),
                                   Database::DateTimeLiteral(to));
        // SELECT * is used because writeWorkdays looks its columns up by name.
        QString sql = QStringLiteral("SELECT * FROM ") + column(R::kTable);
        if (!conditions.isEmpty())
            sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
        if (!sortDirection())
            return false;
        // sortBy 0 and 1 add no ORDER BY; values above 3 are refused.
        if (c.sortBy > 3) {
            setMessage(message, S(Str::CsvBadSortBy));
            return false;
        }
        // Day records have no name: sorting by name keeps the database's order.
        if (c.sortBy == 2)
            sql += QLatin1String(" ORDER BY ") + column(R::kDate) + direction;
        else if (c.sortBy == 3)
            sql += QLatin1String(" ORDER BY ") + column(R::kId) + direction;
        query = {CsvTable::Workdays, sql};
        return true;
    }

    if (c.what == ExportJobs || c.what == ExportEmployees) {
        const bool jobs = c.what == ExportJobs;
        // One filter code and one current ID, taken from whichever table is chosen.
        const int filter = jobs ? c.jobs : c.employees;
        const int currentId = jobs ? current.jobId : current.employeeId;
        const Schema::Name id = jobs ? J::kId : E::kId;
        // Jobs sort by their name, employees by their last name.
        const Schema::Name name = jobs ? J::kName : E::kLastName;
        QString sql =
            QStringLiteral("SELECT %1 FROM %2").arg(column(id), column(jobs ? J::kTable : E::kTable));
        if (filter == 1) {
            if (currentId == -1) {
                setMessage(message, S(jobs ? Str::CsvNoJob : Str::CsvNoEmployee));
                return false;
            }
            sql += QStringLiteral(" WHERE %1=%2").arg(column(id), QString::number(currentId));
        } else if (filter != 2) {
            setMessage(message, S(Str::CsvBadSelection));
            return false;
        }
        if (!sortDirection())
            return false;
        if (c.sortBy == 1)
            sql += QLatin1String(" ORDER BY ") + column(name) + direction;
        else if (c.sortBy == 3)
            sql += QLatin1String(" ORDER BY ") + column(id) + direction;
        else if (c.sortBy != 0 && c.sortBy != 2) {
            setMessage(message, S(Str::CsvBadSelection));
            return false;
        }
        query = {jobs ? CsvTable::Jobs : CsvTable::Employees, sql};
        return true;
    }
    setMessage(message, S(Str::CsvBadSelection));
    return false;
}

// The first pass decides how to quote and the second writes. For example, a"b becomes "a""b", a b
// becomes "a b", and an empty text becomes "", which is different from a bare NULL.
void AppendCsvField(QString& line, QStringView text) {
    bool quote = text.isEmpty();
    bool doubleQuote = false;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'"':
            doubleQuote = true;
            break;
        case u' ':
        case u'\t':
        case u'\r':
        case u'\n':
        case u',':
        case u';':
            quote = true;
            break;
        default:
            break;
        }
    }
    if (doubleQuote) {
        line += u'"';
        for (QChar ch : text) {
            if (ch == u'"')
                line += u'"';
            line += ch;
        }
        line += u'"';
    } else if (quote) {
        line += u'"';
        line += text;
        line += u'"';
    } else {
        line += text;
    }
}

// Seconds become a day number through floorDiv. toSeconds() = -1 gives day -1, which is
// 1969-12-31.
void AppendCsvDate(QString& line, const DateTime& value) {
    if (!value.isValid()) {
        line += QLatin1String("NULL");
        return;
    }
    qint64 y = 0;
    int m = 0, d = 0;
    civilFromDays(floorDiv(value.toSeconds(), 86400), y, m, d);
    // The year is zero-padded to four digits: year 5 is written as 0005.
    appendNumber(line, y, 4);
    line += u'-';
    appendNumber(line, m, 2);
    line += u'-';
    appendNumber(line, d, 2);
}

// Unset values become NULL. The floored day keeps the second of the day between 0 and 86399 even
// before 1970. Seconds are dropped: 45296 gives 12:34:00.
void AppendCsvTime(QString& line, const DateTime& value) {
    if (!value.isValid()) {
        line += QLatin1String("NULL");
        return;
    }
    const qint64 seconds = value.toSeconds();
    const qint64 ofDay = seconds - floorDiv(seconds, 86400) * 86400;
    appendNumber(line, ofDay / 3600, 2);
    line += u':';
    appendNumber(line, (ofDay % 3600) / 60, 2);
    line += QLatin1String(":00");
}

// QString::number ignores the locale: 7.5 becomes 7.500000.
void AppendCsvReal(QString& line, double value) {
    line += QString::number(value, 'f', 6);
}

// Each header's column order must match the fields that writeWorkdays, jobLine and employeeLine
// write.
QString CsvHeader(CsvTable table) {
    switch (table) {
    case CsvTable::Workdays:
        return QStringLiteral(
            "id,job_id,employee_id,date,time_in,lunch_in,lunch_out,time_out,itemized,comments");
    case CsvTable::Jobs:
        return QStringLiteral(
            "id,job_name,workday_length_weekdays_from,workday_length_weekdays_to,workday_length_saturdays_"
            "from,"
            "workday_length_saturdays_to,workday_length_sundays_from,workday_length_sundays_to,"
            "workday_length_holidays_from,workday_length_holidays_to,flags_selection,mandatory_lunch_break_"
            "minutes,"
            "mandatory_lunch_break_minimum_minutes,autobill_holidays_hours,itemized_name,color_bkgnd_"
            "weekdays,"
            "color_text_weekdays,color_bkgnd_sundays,color_text_sundays,color_bkgnd_holidays,color_text_"
            "holidays");
    case CsvTable::Employees:
        return QStringLiteral(
            "id,employee_last_name,employee_first_name,employee_password,delayed_delete_date");
    }
    // Reached only for a value outside the three enumerators; the result is an empty string.
    return QString();
}

bool WriteCsvExport(Database& db, Prompter& prompter, const CsvQuery& query, const QString& path,
                    const CsvProgress& progress) {
    // Query leaves the statement on its first row, and the writers read that row before calling
    // NextRow.
    const int first = db.Query(query.sql);
    if (first == Database::Failed) {
        prompter.message(SF(Str::CsvSearchFailed, {QString(), kSupport}), PromptIcon::Error);
        return false;
    }
    if (first == Database::NoRow) {
        (void)db.Finalize(); // nothing was read
        prompter.message(S(Str::CsvNoData), PromptIcon::Information);
        return false;
    }

    WriteState st;
    CsvFile file(path);
    // A memory fault while lines and buffers grow is caught here. The unfinished file is discarded
    // and the statement finalized.
    try {
        bool converted = true;
        // Any failure with the header, conversion included, counts as a file failure.
        if (!file.open(&st.fileError) || !file.writeLine(CsvHeader(query.table), converted, &st.fileError)) {
            st.fileFailed = true;
        } else if (query.table == CsvTable::Workdays) {
            writeWorkdays(db, file, st, progress);
        } else {
            writeRecords(db, query.table, file, st, progress);
        }
        (void)db.Finalize(); // the writers have checked every step
        // A file that cannot be finished leaves the one that was there before.
        if (!st.fileFailed && !file.commit(&st.fileError))
            st.fileFailed = true;
    } catch (const std::bad_alloc&) {
        (void)db.Finalize(); // the memory fault is the one to report
        file.discard();
        prompter.message(fillPrintf(QStringLiteral("%s\n\n%s"), {S(Str::CsvMemoryFault), path}),
                         PromptIcon::Error);
        return false;
    }
    // Only one message is shown. The order is: file failure, then the unconvertible line, then
    // read failures.
    if (st.fileFailed) {
        file.discard();
        prompter.message(writeFailedText(path, st.fileError), PromptIcon::Error);
        return false;
    }
    // unconvertible stays null unless a conversion failed.
    if (!st.unconvertible.isNull()) {
        const QString detail =
            fillPrintf(QStringLiteral("%s '%s'"), {S(Str::CsvUtf8Failed), st.unconvertible});
        prompter.message(SF(Str::CsvCorrupted, {detail, kSupport}), PromptIcon::Error);
        return false;
    }
    if (st.stepFailed || st.valueFailed) {
        prompter.message(SF(Str::CsvCorrupted, {QString(), kSupport}), PromptIcon::Error);
        return false;
    }
    return true;
}

// A missing folder gives ENOENT. On POSIX systems, making files needs both write and search
// permission on the folder.
bool FolderIsAccessible(const QString& folder, int* errorCode) {
    if (!IsExistingFolder(folder)) {
        if (errorCode)
            *errorCode = ENOENT;
        return false;
    }
#ifndef Q_OS_WIN
    // errno is cleared so that a value left from earlier is never reported. EACCES stands in when
    // access sets none.
    errno = 0;
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        if (errorCode)
            *errorCode = errno != 0 ? errno : EACCES;
        return false;
    }
#else
    if (!QFileInfo(folder).isWritable()) {
        if (errorCode)
            *errorCode = EACCES;
        return false;
    }
#endif
    return true;
}

// The order is: path, folder, overwrite question, saving the choices, query, writing, opening. A
// refusal returns the default outcome, with focusFile set only for the path and folder checks.
CsvExportOutcome RunCsvExport(Database& db, const AppContext& ctx, const CsvExportRequest& request,
                              const CsvExportHooks& hooks) {
    Prompter& prompter = *ctx.prompter;
    CsvExportOutcome out;
    // The trimmed path is used for every later step.
    const QString path = request.path.trimmed();
    if (path.isEmpty()) {
        out.focusFile = true;
        prompter.message(S(Str::CsvNoFile), PromptIcon::Error);
        return out;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!FolderIsAccessible(folder, nullptr)) {
        out.focusFile = true;
        prompter.message(SF(Str::CsvFolderBad, {QDir::toNativeSeparators(folder)}), PromptIcon::Error);
        return out;
    }
    // Any answer other than Yes, No and Cancel included, ends the export without a message.
    if (QFileInfo::exists(path) &&
        prompter.question(SF(Str::CsvFileExists, {path}), PromptButtons::YesNoCancel, PromptAnswer::No,
                          PromptIcon::Warning) != PromptAnswer::Yes)
        return out;
    // The choices are a convenience and the export goes on: the error sound tells that they were not kept.
    if (!SaveCsvChoices(ctx, request.choices))
        prompter.sound(PromptSound::Error);

    CsvQuery query;
    QString message;
    if (!BuildCsvQuery(request.choices, request.current, query, &message)) {
        prompter.message(message, PromptIcon::Error);
        return out;
    }
    {
        // The block limits the wait cursor to the query and the writing, so it has ended before
        // the file is opened.
        WaitCursor wait(prompter);
        if (!WriteCsvExport(db, prompter, query, path, hooks.progress))
            return out;
    }
    // When opening fails, the file has been written but exported stays false and a warning is
    // shown.
    if (request.choices.openFile && hooks.openFile) {
        int code = 0;
        QString text;
        if (!hooks.openFile(path, &code, &text)) {
            // An empty text from the hook is replaced by the code's usual text.
            if (text.isEmpty())
                text = ErrorCodeText(code);
            prompter.message(SF(Str::CsvOpenFailed, {path, QString::number(code), text}),
                             PromptIcon::Warning);
            return out;
        }
    }
    out.exported = true;
    return out;
}
