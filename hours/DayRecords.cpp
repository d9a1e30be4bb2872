#include "hours/DayRecords.h"

#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/TextClipboard.h"
#include "base/UserText.h"
#include "grid/TimeInput.h"
#include "hours/HoursText.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <algorithm>
#include <utility>

namespace {

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + Database::QuoteText(text) + QLatin1Char('\'');
}

namespace R = Schema::Record;
namespace L = Schema::Layout;

// Stored column of each grid column, empty for the ones not stored.
Schema::Name StoredColumn(int column) {
    switch (column) {
    case SheetColTimeIn:
        return R::kTimeIn;
    case SheetColLunchIn:
        return R::kLunchIn;
    case SheetColLunchOut:
        return R::kLunchOut;
    case SheetColTimeOut:
        return R::kTimeOut;
    case SheetColItemized:
        return R::kItemized;
    case SheetColComments:
        return R::kComments;
    default:
        return {};
    }
}

bool IsTimeColumn(int column) {
    return column >= SheetColTimeIn && column <= SheetColTimeOut;
}

QString TabsAsSpaces(QString text) {
    return text.replace(u'\t', QStringLiteral("    "));
}

// A record's day as stored: thirty seconds past midnight.
DateTime RecordDate(const _WORKDAY_ITEM_DATA& item) {
    return DateTime::fromDateAndTime(QDate(item.year, item.month, item.day), QTime(0, 0, 30));
}

// A typed or pasted cell text as it is stored: without the control
// characters the store cannot keep, then cut to the column's limit by the
// store's one rule; `cut` is set when anything was lost to the limit. A text
// of nothing but blanks (line breaks, tabs, wide spaces) is stored empty: the
// sheet shows it as nothing, and the removal of a record left empty only
// looks past plain spaces.
QString StoredText(const QString& typed, int limit, bool& cut) {
    const QString text = WithoutControlCharacters(typed);
    QString kept = Database::LimitText(text, limit);
    if (kept.size() != text.size())
        cut = true;
    if (kept.trimmed().isEmpty())
        kept.clear();
    return kept;
}

QString InsertSql(int jobId, int employeeId, const DateTime& date, const std::array<QString, 4>& times,
                  const QString& itemized, const QString& comments) {
    return QStringLiteral("INSERT INTO `%1` (`%2`, `%3`, `%4`, `%5`, `%6`, `%7`, `%8`, `%9`, `%10`) "
                          "VALUES(%11, %12, %13, %14, %15, %16, %17, %18, %19)")
        .arg(R::kTable, R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn, R::kLunchOut, R::kTimeOut,
             R::kItemized, R::kComments, QString::number(jobId), QString::number(employeeId),
             Database::DateTimeLiteral(date), times[0], times[1], times[2], times[3], Quoted(itemized),
             Quoted(comments));
}

} // namespace

bool IsEditableSheetColumn(int column) {
    return IsTimeColumn(column) || column == SheetColItemized || column == SheetColComments;
}

CellAlign SheetCellAlignment(int column) {
    if (column == SheetColDate)
        return CellAlign::Right;
    if (column == SheetColItemized || column == SheetColComments)
        return CellAlign::Left;
    return CellAlign::Center;
}

TimeSheet::TimeSheet(Database& db, const QLocale& userLocale, const Clock& clock, Prompter& prompter,
                     TextClipboard& clipboard)
    : m_db(db), m_locale(userLocale), m_texts(userLocale, false), m_clock(clock), m_prompter(prompter),
      m_clipboard(clipboard) {}

void TimeSheet::passwordWanted() {
    if (onPasswordWanted)
        onPasswordWanted();
}

void TimeSheet::requestReload(int row) {
    if (postReload)
        postReload(row);
    else if (!ReloadRow(row)) // the row may not show what is stored
        m_prompter.sound(PromptSound::Error);
}

void TimeSheet::refillRow(int row, const DayRow& day, const QDate& today) {
    SheetRow& r = m_rows[row];
    r.day = day;
    r.item.recordId = day.recordId;
    r.cells[SheetColTimeIn] = day.timeIn;
    r.cells[SheetColLunchIn] = day.lunchIn;
    r.cells[SheetColLunchOut] = day.lunchOut;
    r.cells[SheetColTimeOut] = day.timeOut;
    r.cells[SheetColHours] = day.hoursText;
    r.cells[SheetColOvertime] = day.overtimeText;
    r.cells[SheetColItemized] = day.itemized;
    r.cells[SheetColComments] = day.comments;
    for (int c = 0; c < SheetColumnCount; ++c)
        r.readOnly[std::size_t(c)] = !IsEditableSheetColumn(c) || readOnly;

    const QDate date = day.date();
    r.isToday = date == today;
    r.boldDate = r.isToday;
    DayKind kind = DayKind::Weekday;
    if (day.isHoliday)
        kind = DayKind::Holiday;
    else if (date.dayOfWeek() == Qt::Sunday)
        kind = DayKind::Sunday;
    else if (date.dayOfWeek() == Qt::Saturday)
        kind = DayKind::Saturday;
    const RowColors colours = DayRowColors(colors, kind, r.isToday);
    r.background = colours.background;
    r.text = colours.text;
}

// One month query gives the rows and the totals.
bool TimeSheet::LoadMonth(int employee) {
    m_rows.clear();
    employeeId = employee;
    calc.lunchSeen = false;
    if (employee == -1)
        return true;

    QList<DayRecord> records;
    QList<DayRow> days;
    // The first reload reads the month again with its note (see currentMonth):
    // the note costs a statement that a load alone does not need.
    m_month = {};
    if (!ReadMonthRecords(m_db, employee, jobId, calc.shownDate.date(), records) ||
        !FillMonthRowsAndTotals(calc, records, m_texts, days))
        return false;
    const QDate today = m_clock.today();
    if (days.isEmpty() || m_dateTexts.size() != days.size() || m_dateTextsMonth != days.first().date()) {
        // The Date texts stay while the month does: another employee or job
        // shows the same days.
        const QString dateFormat = DayDateFormat(m_locale);
        m_dateTexts.clear();
        for (const DayRow& day : days)
            m_dateTexts << DayDateText(day.date(), m_locale, dateFormat);
        m_dateTextsMonth = days.isEmpty() ? QDate() : days.first().date();
    }
    m_rows.reserve(days.size());
    for (const DayRow& day : days) {
        SheetRow row;
        row.item = {day.recordId, day.day, day.month, day.year};
        row.cells[SheetColDate] = m_dateTexts[day.day - 1];
        m_rows.append(std::move(row));
        refillRow(int(m_rows.size()) - 1, day, today);
    }
    return true;
}

QDate TimeSheet::shownMonth() const {
    const QDate shown = calc.shownDate.date();
    return QDate(shown.year(), shown.month(), 1);
}

// The month's records, noting what they were read from: the engine's count
// of other connections' commits, taken before the query (a commit between
// the two only makes the note older than the records), and this
// connection's count of changed rows.
bool TimeSheet::readMonth(QList<DayRecord>& records) {
    m_month = {};
    qint64 version = 0;
    const bool versioned = m_db.DataVersion(version);
    if (!ReadMonthRecords(m_db, employeeId, jobId, calc.shownDate.date(), records))
        return false;
    if (versioned) {
        m_month.known = true;
        m_month.version = version;
        m_month.changes = m_db.TotalChanges();
        m_month.employeeId = employeeId;
        m_month.jobId = jobId;
        m_month.first = shownMonth();
        m_month.records = records;
    }
    return true;
}

// The month's records as stored now. While nothing but this sheet's cell
// saves wrote since the month was read (no other connection committed,
// this one changed only what those saves changed, and the month, job and
// employee are the same), the records the saves wrote are read again by
// their IDs; otherwise the whole month is read again.
bool TimeSheet::currentMonth(QList<DayRecord>& records) {
    qint64 version = 0;
    if (!m_month.known || m_month.employeeId != employeeId || m_month.jobId != jobId ||
        m_month.first != shownMonth() || m_db.TotalChanges() != m_month.changes ||
        !m_db.DataVersion(version) || version != m_month.version)
        return readMonth(records);
    for (int id : std::as_const(m_month.written)) {
        DayRecord record;
        bool found = false;
        if (!ReadDayRecord(m_db, id, record, found))
            return readMonth(records);
        auto at = std::find_if(m_month.records.begin(), m_month.records.end(),
                               [id](const DayRecord& r) { return r.id == id; });
        if (at != m_month.records.end() && found)
            *at = record;
        else if (at != m_month.records.end())
            m_month.records.erase(at);
        else if (found)
            m_month.records.append(record);
    }
    m_month.written.clear();
    records = m_month.records;
    return true;
}

// The row shows the record it was saved to (not the first of its day, as a
// load would); the month's records give that record and the totals. A
// record that is not among the month's (or a month that cannot be read) is
// looked for by its ID alone.
bool TimeSheet::ReloadRow(int row) {
    if (!validRow(row))
        return false;
    const _WORKDAY_ITEM_DATA& item = m_rows[row].item;
    DayRow day;
    day.day = item.day;
    day.month = item.month;
    day.year = item.year;

    QList<DayRecord> records;
    const bool monthRead = currentMonth(records);
    const DayRecord* record = nullptr;
    for (const DayRecord& r : records)
        if (r.id == item.recordId) {
            record = &r;
            break;
        }
    bool ok = true;
    DayRecord byId;
    if (!record) {
        bool found = false;
        ok = ReadDayRecord(m_db, item.recordId, byId, found);
        if (found)
            record = &byId;
    }
    FillDayRow(calc, record, m_texts, day);
    refillRow(row, day, m_clock.today());
    if (monthRead) {
        MonthTotals(calc, records);
    } else {
        calc.monthHours = -1; // as MonthTotals gives for a month it cannot read
        calc.monthOvertime = 0;
    }
    if (onRowReloaded)
        onRowReloaded(row);
    return ok;
}

bool TimeSheet::recordExists(int recordId, bool& exists) {
    Database::StatementGuard guard(m_db);
    const int rc = m_db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`=%4")
                                  .arg(R::kId, R::kTable, R::kId, QString::number(recordId)));
    exists = rc == Database::Row;
    return rc != Database::Failed;
}

bool TimeSheet::DeleteIfEmpty(int recordId) {
    int changed = 0;
    return deleteIfEmpty(recordId, changed) && changed >= 1;
}

bool TimeSheet::deleteIfEmpty(int recordId, int& changed) {
    return m_db.ExecuteCounted(
        QStringLiteral("DELETE FROM `%1` WHERE `%2`=%3 AND `%4` IS NULL AND `%5` IS NULL AND "
                       "`%6` IS NULL AND `%7` IS NULL AND Trim(`%8`)='' AND Trim(`%9`)=''")
            .arg(R::kTable, R::kId, QString::number(recordId), R::kTimeIn, R::kTimeOut, R::kLunchIn,
                 R::kLunchOut, R::kComments, R::kItemized),
        changed);
}

// The update and the removal of a record it left empty are one transaction:
// a crash between the two would leave a record that holds nothing, which the
// sheet shows as a blank day but every export and the day count still see.
bool TimeSheet::updateRecord(int recordId, const QString& update, int* updated) {
    if (!m_db.Execute(QStringLiteral("BEGIN TRANSACTION")))
        return false;
    int changed = 0;
    int updatedRows = 0;
    if (!m_db.ExecuteCounted(update, updatedRows) || !deleteIfEmpty(recordId, changed) ||
        !m_db.Execute(QStringLiteral("COMMIT TRANSACTION"))) {
        (void)m_db.Execute(QStringLiteral("ROLLBACK TRANSACTION")); // the failure above is the one to report
        return false;
    }
    if (updated)
        *updated = updatedRows;
    return true;
}

// Saving a cell: a time is read by the typing rules and put on today's date; a
// text is cut to its column's length. The one column is updated when the day
// has a record, else a record is inserted. A record left with nothing in it
// is removed. The row is always reloaded, so the grid shows what is stored.
bool TimeSheet::SaveCell(int row, int column, const QString& text) {
    if (!validRow(row) || column < 0 || column >= SheetColumnCount)
        return false;
    if (readOnly) {
        passwordWanted();
        requestReload(row);
        return false;
    }
    const Schema::Name stored = StoredColumn(column);
    if (stored.isEmpty()) { // Date, Hrs and Over are not typed: the edit is dropped
        requestReload(row);
        return true;
    }

    QString value; // the SQL value
    bool empty = false;
    bool cut = false;
    if (IsTimeColumn(column)) {
        RowTimes times;
        for (int c = SheetColTimeIn; c <= SheetColTimeOut; ++c)
            times[std::size_t(c - 1)] = ReadLocaleTime(m_rows[row].cells[std::size_t(c)], m_locale);
        const TypedTime typed = ReadTypedTime(text, column, times, m_locale);
        if (typed.kind == TypedTime::Unreadable) {
            // A typo must not wipe the stored time: keep it and say no.
            m_prompter.sound(PromptSound::Error);
            requestReload(row);
            return false;
        }
        empty = typed.kind == TypedTime::Empty;
        value = Database::DateTimeLiteral(empty ? DateTime()
                                                : DateTime::fromDateAndTime(m_clock.today(), typed.time));
    } else {
        const QString t =
            StoredText(text, column == SheetColItemized ? kItemizedMaxLength : kCommentsMaxLength, cut);
        empty = t.trimmed().isEmpty();
        value = Quoted(t);
    }

    _WORKDAY_ITEM_DATA& item = m_rows[row].item;
    // Whether the month as last read is still what is stored, before this write.
    const bool monthKnown = m_month.known && m_db.TotalChanges() == m_month.changes;
    bool ok = true;
    bool exists = false;
    if (item.recordId != -1) {
        // The update tells whether the record is still there (another
        // instance may have removed it): it changes one row or none.
        int updated = 0;
        // One arg() call: the user's text must not be scanned for markers again.
        ok = updateRecord(item.recordId,
                          QStringLiteral("UPDATE `%1` SET `%2`=%3 WHERE `%4`=%5")
                              .arg(R::kTable, stored, value, R::kId, QString::number(item.recordId)),
                          &updated);
        exists = updated > 0;
    }
    if (ok && !exists && !empty) {
        std::array<QString, 4> times = {QStringLiteral("Null"), QStringLiteral("Null"),
                                        QStringLiteral("Null"), QStringLiteral("Null")};
        QString itemized, comments;
        // Insert order of the times: in, lunch in, lunch out, out.
        if (IsTimeColumn(column))
            times[std::size_t(column - 1)] = value;
        else if (column == SheetColItemized)
            itemized = StoredText(text, kItemizedMaxLength, cut);
        else
            comments = StoredText(text, kCommentsMaxLength, cut);
        int newId = 0;
        ok = m_db.Execute(InsertSql(jobId, employeeId, RecordDate(item), times, itemized, comments), &newId,
                          nullptr);
        if (ok)
            item.recordId = newId;
    }
    // (No record and nothing to store: there is nothing to write.)

    // This sheet's own change: the next reload reads the record again
    // rather than the whole month, unless something else wrote meanwhile.
    m_month.known = monthKnown;
    if (monthKnown) {
        m_month.changes = m_db.TotalChanges();
        if (item.recordId != -1 && !m_month.written.contains(item.recordId))
            m_month.written.append(item.recordId);
    }
    requestReload(row);
    if (!ok)
        m_prompter.sound(PromptSound::Error);
    else if (cut)
        m_prompter.sound(PromptSound::Warning);
    return ok;
}

QString TimeSheet::HolidayName(int row) const {
    if (!validRow(row))
        return {};
    const _WORKDAY_ITEM_DATA& item = m_rows[row].item;
    const _HOLIDAY_INFO* holiday = FindHoliday(calc.holidays, item.month, item.day);
    return holiday ? holiday->name : QString();
}

namespace {
// Loading shows a holiday's comments as "name: comments", or the name alone
// when there are none. Only that is taken off: a comment that merely starts
// with the name ("Christmas shopping") is the user's own text.
QString StripNamePrefix(const QString& name, const QString& comments) {
    if (name.isEmpty())
        return comments;
    const QString withColon = name + QStringLiteral(": ");
    if (comments.startsWith(withColon))
        return comments.mid(withColon.size());
    if (comments == name)
        return QString();
    return comments;
}
} // namespace

QString TimeSheet::StripHolidayPrefix(int row, const QString& comments) const {
    return StripNamePrefix(HolidayName(row), comments);
}

bool TimeSheet::copyToClipboard(const QString& text, int sourceRow) {
    if (!m_clipboard.setText(text))
        return false;
    m_copiedText = text;
    m_copiedHoliday = HolidayName(sourceRow);
    return true;
}

// The holiday name to take off the comments pasted into `row`. Text this
// sheet copied carries the name of the day it came from, which is what has
// to go; other text can only carry the name of the day it lands on.
QString TimeSheet::pastedHolidayName(int row, const QString& clipboardText) const {
    if (!m_copiedText.isNull() && clipboardText == m_copiedText)
        return m_copiedHoliday;
    return HolidayName(row);
}

bool TimeSheet::SaveLine(int row, const QStringList& texts, bool timesOnly, bool testMode) {
    return saveLine(row, texts, timesOnly, testMode, HolidayName(row));
}

bool TimeSheet::saveLine(int row, const QStringList& texts, bool timesOnly, bool testMode,
                         const QString& holidayName) {
    if (readOnly) {
        if (testMode)
            return false;
        passwordWanted();
        return true;
    }
    if (texts.size() != SheetColumnCount || !validRow(row) || jobId == -1 || employeeId == -1)
        return false;
    _WORKDAY_ITEM_DATA& item = m_rows[row].item;
    bool exists = false;
    if (!recordExists(item.recordId, exists))
        return false;
    if (testMode)
        return true;

    std::array<QString, 4> times;
    bool allEmpty = true;
    for (int c = SheetColTimeIn; c <= SheetColTimeOut; ++c) {
        const QString t = texts[c].trimmed();
        DateTime value;
        if (!t.isEmpty()) {
            const QTime time = ReadLocaleTime(t, m_locale);
            if (!time.isValid()) {
                // Not a time: refuse the line rather than wipe a stored time.
                m_prompter.sound(PromptSound::Error);
                requestReload(row);
                return false;
            }
            value = DateTime::fromDateAndTime(m_clock.today(), time);
            allEmpty = false;
        }
        times[std::size_t(c - 1)] = Database::DateTimeLiteral(value);
    }
    bool cut = false;
    QString itemized, comments;
    if (!timesOnly) {
        itemized = StoredText(texts[SheetColItemized], kItemizedMaxLength, cut);
        comments = StoredText(StripNamePrefix(holidayName, texts[SheetColComments]), kCommentsMaxLength, cut);
        allEmpty = allEmpty && itemized.trimmed().isEmpty() && comments.trimmed().isEmpty();
    }

    bool ok = true;
    if (exists) {
        QString sql;
        if (timesOnly)
            sql = QStringLiteral("UPDATE `%1` SET `%2`=%3, `%4`=%5, `%6`=%7, `%8`=%9  WHERE `%10`=%11")
                      .arg(R::kTable, R::kTimeIn, times[0], R::kLunchIn, times[1], R::kLunchOut, times[2],
                           R::kTimeOut, times[3], R::kId, QString::number(item.recordId));
        else
            sql = QStringLiteral("UPDATE `%1` SET `%2`=%3, `%4`=%5, `%6`=%7, `%8`=%9, `%10`=%11, `%12`=%13  "
                                 "WHERE `%14`=%15")
                      .arg(R::kTable, R::kTimeIn, times[0], R::kLunchIn, times[1], R::kLunchOut, times[2],
                           R::kTimeOut, times[3], R::kItemized, Quoted(itemized), R::kComments,
                           Quoted(comments), R::kId, QString::number(item.recordId));
        ok = updateRecord(item.recordId, sql);
    } else if (!allEmpty) {
        int newId = 0;
        ok = m_db.Execute(InsertSql(jobId, employeeId, RecordDate(item), times, itemized, comments), &newId,
                          nullptr);
        if (ok)
            item.recordId = newId;
    }
    const bool shown = ReloadRow(row);
    if (!ok || !shown)
        m_prompter.sound(PromptSound::Error);
    else if (cut)
        m_prompter.sound(PromptSound::Warning);
    return ok;
}

bool TimeSheet::ClearLine(int row) {
    if (readOnly) {
        passwordWanted();
        return true;
    }
    if (!validRow(row))
        return false;
    bool ok = true;
    if (m_rows[row].item.recordId != -1)
        ok = m_db.Execute(QStringLiteral("DELETE FROM `%1` WHERE `%2`=%3")
                              .arg(R::kTable, R::kId, QString::number(m_rows[row].item.recordId)));
    // A row that cannot be read back may not show what is stored: the command fails.
    const bool shown = ReloadRow(row);
    return ok && shown;
}

QString TimeSheet::LineText(int row) const {
    if (!validRow(row))
        return {};
    QStringList cells;
    for (const QString& c : m_rows[row].cells)
        cells << TabsAsSpaces(c);
    return cells.join(u'\t');
}

bool TimeSheet::LineIsEmpty(int row) const {
    if (!validRow(row))
        return true;
    const SheetRow& r = m_rows[row];
    for (int c = SheetColTimeIn; c <= SheetColTimeOut; ++c)
        if (!r.cells[std::size_t(c)].trimmed().isEmpty())
            return false;
    // The holiday's name is the calendar's, not something the user entered.
    return r.cells[SheetColItemized].trimmed().isEmpty() &&
           StripHolidayPrefix(row, r.cells[SheetColComments]).trimmed().isEmpty();
}

QString TimeSheet::MonthAsText() const {
    QString text;
    for (int r = 0; r < m_rows.size(); ++r)
        text += LineText(r) + QStringLiteral("\r\n");
    return text;
}

// Duplicate Line: an empty line takes the times of the nearest filled line
// above it; a filled line gives its times to the next line. -1 when there is
// no target row.
int TimeSheet::duplicateTarget(int row, int* source) const {
    if (!validRow(row))
        return -1;
    if (LineIsEmpty(row)) {
        int above = row - 1;
        while (above >= 0 && LineIsEmpty(above))
            --above;
        if (source)
            *source = above;
        return row;
    }
    if (source)
        *source = row;
    return row + 1;
}

namespace {

// A pasted line: one line of nine tab-separated texts. A line end that came
// with it (from a spreadsheet or a copied month) is not part of the last text.
QStringList PastedLine(QString text) {
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\t');
}

bool ChangesData(int code) {
    return code == SheetCmdCut || code == SheetCmdPaste || code == SheetCmdDelete ||
           code == SheetCmdCutLine || code == SheetCmdPasteLine || code == SheetCmdClearLine ||
           code == SheetCmdDuplicateLine;
}

} // namespace

bool TimeSheet::CanRunCommand(int code, int row, int column) const {
    const bool rowExists = validRow(row);
    const bool cellExists = rowExists && column >= 0 && column < SheetColumnCount;
    auto* self = const_cast<TimeSheet*>(this); // SaveLine's test mode reads only
    switch (code) {
    case SheetCmdCut:
        return !readOnly && cellExists && IsEditableSheetColumn(column);
    case SheetCmdCopy:
        return cellExists;
    case SheetCmdPaste:
        return !readOnly && rowExists && IsEditableSheetColumn(column) && m_clipboard.text().has_value();
    case SheetCmdDelete:
        return !readOnly && rowExists && IsEditableSheetColumn(column);
    case SheetCmdCutLine:
    case SheetCmdClearLine:
        return !readOnly && rowExists;
    case SheetCmdCopyLine:
        return rowExists;
    case SheetCmdPasteLine: {
        if (readOnly)
            return false;
        const std::optional<QString> text = m_clipboard.text();
        return text && self->SaveLine(row, PastedLine(*text), false, true);
    }
    case SheetCmdDuplicateLine: {
        const int target = duplicateTarget(row, nullptr);
        return target >= 0 && self->SaveLine(target, LineText(row).split(u'\t'), true, true);
    }
    case SheetCmdCopyMonth:
        return !m_rows.isEmpty();
    default:
        return false;
    }
}

bool TimeSheet::RunCommand(int code, int row, int column) {
    WaitCursor wait(m_prompter);
    if (readOnly && ChangesData(code)) {
        // Reached by a shortcut: ask for the password instead of writing.
        passwordWanted();
        return true;
    }
    if (!CanRunCommand(code, row, column))
        return false;
    switch (code) {
    case SheetCmdCut:
        if (!copyToClipboard(TabsAsSpaces(m_rows[row].cells[std::size_t(column)]), row))
            return false;
        return SaveCell(row, column, QString());
    case SheetCmdCopy:
        return copyToClipboard(TabsAsSpaces(m_rows[row].cells[std::size_t(column)]), row);
    case SheetCmdPaste: {
        QString text = m_clipboard.text().value_or(QString());
        if (column == SheetColComments)
            text = StripNamePrefix(pastedHolidayName(row, text), text);
        return SaveCell(row, column, text);
    }
    case SheetCmdDelete:
        return SaveCell(row, column, QString());
    case SheetCmdCutLine:
        if (!copyToClipboard(LineText(row), row))
            return false;
        return ClearLine(row);
    case SheetCmdCopyLine:
        return copyToClipboard(LineText(row), row);
    case SheetCmdPasteLine: {
        const QString clip = m_clipboard.text().value_or(QString());
        const QStringList texts = PastedLine(clip);
        if (texts.size() != SheetColumnCount)
            return false;
        return saveLine(row, texts, false, false, pastedHolidayName(row, clip));
    }
    case SheetCmdClearLine:
        return ClearLine(row);
    case SheetCmdDuplicateLine: {
        int source = -1;
        const int target = duplicateTarget(row, &source);
        if (source < 0 || !validRow(target) || (target != row && !LineIsEmpty(target)))
            return false;
        return SaveLine(target, LineText(source).split(u'\t'), true);
    }
    case SheetCmdCopyMonth:
        return copyToClipboard(MonthAsText(), -1);
    default:
        return false;
    }
}

bool LoadLayout(Database& db, int employeeId, int jobId, SheetColumnWidths& widths, bool& found,
                QString* error) {
    found = false;
    if (employeeId == -1 || jobId == -1)
        return true;
    Database::StatementGuard guard(db);
    const int rc = db.Query(
        QStringLiteral("SELECT * FROM `%1` WHERE `%2`=%3 AND `%4`=%5")
            .arg(L::kTable, L::kEmployee, QString::number(employeeId), L::kJob, QString::number(jobId)),
        error);
    if (rc == Database::Row) {
        for (int c = 0; c < int(widths.size()); ++c) {
            const int index = db.ColumnIndex(L::kWidths[c]);
            int w = 0;
            if (index >= 0 && !db.ColumnInt(index, w))
                w = 0; // an unreadable width falls back to the default
            widths[std::size_t(c)] = w;
        }
        found = true;
    }
    return rc != Database::Failed;
}

bool SaveLayout(Database& db, int employeeId, int jobId, const QList<int>& gridWidths, QString* error) {
    if (gridWidths.size() != SheetColumnCount || employeeId == -1 || jobId == -1)
        return false;
    int rc = Database::Failed;
    {
        Database::StatementGuard guard(db);
        rc = db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`=%4 AND `%5`=%6")
                          .arg(L::kId, L::kTable, L::kEmployee, QString::number(employeeId), L::kJob,
                               QString::number(jobId)),
                      error);
    }
    if (rc == Database::Failed)
        return false;
    QStringList w;
    for (int c = 0; c < SheetColumnCount - 1; ++c)
        w << QString::number(gridWidths[c]);
    QString sql;
    if (rc == Database::Row) {
        QStringList sets;
        for (int c = 0; c < SheetColumnCount - 1; ++c)
            sets << QStringLiteral("`%1`=%2").arg(L::kWidths[c], w[c]);
        sql = QStringLiteral("UPDATE `%1` SET %2 WHERE `%3`=%4 AND `%5`=%6")
                  .arg(L::kTable, sets.join(QStringLiteral(", ")), L::kEmployee, QString::number(employeeId),
                       L::kJob, QString::number(jobId));
    } else {
        QStringList columns;
        for (int c = 0; c < SheetColumnCount - 1; ++c)
            columns << QLatin1Char('`') + L::kWidths[c] + QLatin1Char('`');
        sql = QStringLiteral("INSERT INTO `%1` (`%2`, %3, `%4`) VALUES (%5, %6, %7)")
                  .arg(L::kTable, L::kEmployee, columns.join(QStringLiteral(", ")), L::kJob,
                       QString::number(employeeId), w.join(QStringLiteral(", ")), QString::number(jobId));
    }
    return db.Execute(sql, error);
}
