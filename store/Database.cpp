/*
 * Wraps one SQLite connection. Open sets it up, and Execute runs statements that yield no row.
 * Query, NextRow and the Column readers walk the single open statement in m_stmt until Finalize, a
 * StatementGuard or the next Execute or Query releases it. Released statements are reset and kept
 * by their text in m_kept, capped at kKeptStatements with the oldest finalized first; a kept
 * statement whose step reports a preparation error is prepared anew. Values can be enciphered into
 * blob literals with a key from SetKey and read back as text or DateTime through the user locale,
 * and the UTF8CI collation compares texts with that locale's case-insensitive collator.
 */
#include "store/Database.h"

#include "base/StringTable.h"
#include "base/UserText.h"
#include "store/EncryptedValue.h"
#include "store/SHA1.h"

#include <QDateTime>
#include <QStringDecoder>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace {
// Fed to SHA-1 to derive the value-encryption key.
constexpr char16_t kPassPhrase[] = u"470315926608174253981";

// How many prepared statements the connection keeps for their next run.
constexpr std::size_t kKeptStatements = 16;

// A kept statement's step fails so when the engine cannot prepare it again
// (its table has gone); any other failure, a busy file above all, is the
// statement's own and is not tried again.
bool isPrepareError(int rc) {
    // Masks down to the primary result code in the low byte, because Open turns on extended codes
    // and an extended variant of SQLITE_ERROR or SQLITE_SCHEMA must still count.
    return (rc & 0xFF) == SQLITE_ERROR || (rc & 0xFF) == SQLITE_SCHEMA;
}

// Writes only when a target is given; callers pass nullptr to drop the message.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// Lone surrogates cannot be written as UTF-8.
bool isWellFormedUtf16(QStringView text) {
    // Walks the UTF-16 units: a high surrogate must be followed by a low one, and the pair is
    // skipped as one character, while a low surrogate met on its own fails. For example, units
    // D83D DE00 pass, but D83D 0041 fails at the first unit.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text[i + 1].isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// Builds a QString from raw UTF-16 bytes in native order; an odd trailing byte is dropped, so 5
// bytes give 2 units. Zero bytes give an empty string without touching data.
QString fromUtf16Bytes(const void* data, int bytes) {
    QString s(bytes / 2, Qt::Uninitialized);
    if (bytes >= 2)
        std::memcpy(s.data(), data, static_cast<std::size_t>(bytes / 2) * 2);
    return s;
}

// Assembles payload bytes 0..7 into a 64-bit pattern, lowest byte first, and reinterprets it as a
// double, mirroring writeLittleEndian in EncryptReal and EncryptDateTime.
double readDouble(const QByteArray& payload) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(payload[i]);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Uses the same byte order as readDouble, with the bits taken as a two's-complement integer.
qint64 readInt64(const QByteArray& payload) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<uint8_t>(payload[i]);
    return static_cast<qint64>(bits);
}

// The locale's short date with the year written in full, so that the text
// of a stored date-time reads back as the same date.
QString fullYearDateFormat(const QLocale& locale) {
    // Only a two-digit year is widened, and a format that already has yyyy is left alone. For
    // example, "M/d/yy" becomes "M/d/yyyy".
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// Produces the layout that parseDateTimeText tries first (full-year short date, a space, short
// time), so ColumnEncryptedText output parses back.
QString dateTimeText(const QLocale& locale, const DateTime& value) {
    return locale.toString(value.date(), fullYearDateFormat(locale)) + QLatin1Char(' ') +
           locale.toString(value.time(), QLocale::ShortFormat);
}

// Reads a date-time typed in the user's locale: with or without a time, the
// year in full or in two digits (taken as 1930 .. 2029), or ISO 8601.
QDateTime parseDateTimeText(const QLocale& locale, const QString& text) {
    // Tries the date formats in the order full-year, short, long. For each one, the date with the
    // short and then the long time is tried before the date alone, which gets midnight. The first
    // valid result wins, and ISO 8601 is the last attempt, which yields an invalid QDateTime when
    // nothing matches.
    const QString fullDate = fullYearDateFormat(locale);
    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    const QString longDate = locale.dateFormat(QLocale::LongFormat);
    const QString times[] = {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)};
    for (const QString& date : {fullDate, shortDate, longDate}) {
        // Only a format with yy but no yyyy reads two-digit years, and Qt places those in
        // 1900..1999. The window lifts years below 1930 by a century, so "05" read as 1905 becomes
        // 2005 while "45" stays 1945.
        const bool twoDigitYear = date.contains(QLatin1String("yy")) && !date.contains(QLatin1String("yyyy"));
        auto window = [twoDigitYear](QDateTime dt) {
            if (twoDigitYear && dt.isValid() && dt.date().year() < 1930)
                dt = QDateTime(dt.date().addYears(100), dt.time());
            return dt;
        };
        for (const QString& time : times) {
            const QDateTime dt = locale.toDateTime(text, date + QLatin1Char(' ') + time);
            if (dt.isValid())
                return window(dt);
        }
        const QDate day = locale.toDate(text, date);
        if (day.isValid())
            return window(QDateTime(day, QTime(0, 0)));
    }
    return QDateTime::fromString(text, Qt::ISODate);
}

// Writes the 64-bit pattern lowest byte first, the order readDouble and readInt64 expect.
void writeLittleEndian(uint64_t bits, uint8_t* out) {
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>((bits >> (8 * i)) & 0xFF);
}
} // namespace

// The collator backs the UTF8CI collation (see collate), so its case setting decides how that
// collation treats case.
Database::Database(const QLocale& userLocale) : m_userLocale(userLocale), m_collator(userLocale) {
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The random bits of enciphered values only make equal values look
    // different; they are ignored when reading.
    const auto now = static_cast<qint64>(std::time(nullptr));
    // Both the seed and the number of discarded values come from the clock; the discard is between
    // 118 and 629 values, depending on the low nine bits of the time.
    m_random.seed(
        static_cast<std::minstd_rand::result_type>(static_cast<qint64>(static_cast<double>(now) * 1.7263)));
    m_random.discard(static_cast<unsigned long long>((now & 0x1FF) + 118));
}

Database::~Database() {
    (void)Close(nullptr); // nobody is left to tell of a failure
}

// Reports SQLITE_MISUSE while no connection is open, so engineError still has a code to show.
int Database::EngineCode() const {
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_MISUSE;
}

QString Database::EngineMessage() const {
    if (!m_db)
        return QString::fromUtf8(sqlite3_errstr(SQLITE_MISUSE));
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(m_db)));
}

// Fills a message format's two fields with the code and message of the engine's last failure on
// this connection.
QString Database::engineError(Str format) const {
    return SF(format, {QString::number(EngineCode()), EngineMessage()});
}

bool Database::Open(const QString& path, bool create, QString* error) {
    if (m_db)
        (void)Close(nullptr); // the old connection is forgotten either way
    // A NUL would silently cut the name and open another file.
    if (!isWellFormedUtf16(path) || path.contains(QChar(0))) {
        setError(error, SF(Str::DbPathNotUtf8, {path}));
        return false;
    }
    // Well-formed UTF-16 without NUL converts to UTF-8 exactly, which is what sqlite3_open_v2
    // expects for the name.
    QByteArray name = path.toUtf8();
    // Keep a relative name that starts like a URI a plain file name.
    if (name.startsWith("file:"))
        name.prepend("./");
    // A connection is used by one thread at a time (a worker opens its own),
    // so the engine need not lock it around every call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    // sqlite3_open_v2 can return a handle even on failure, and that handle carries the detailed
    // message. Without a handle, only the return code can be described.
    if (rc != SQLITE_OK) {
        if (m_db)
            setError(error, engineError(Str::DbOpenFailed));
        else
            setError(error,
                     SF(Str::DbOpenFailed, {QString::number(rc), QString::fromUtf8(sqlite3_errstr(rc))}));
        return false;
    }
    // Extended codes are what EngineCode reports and what isPrepareError masks down.
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection to the file (the month index build, the command-line
    // program) may hold it locked for a moment: wait for it, up to half a
    // minute, rather than fail.
    sqlite3_busy_timeout(m_db, 30000);
    // Passing this as context lets collate reach m_collator. SQLITE_UTF16 makes the engine hand
    // over native-order UTF-16 bytes. On failure the handle stays open for the caller to close.
    if (sqlite3_create_collation_v2(m_db, "UTF8CI", SQLITE_UTF16, this, &Database::collate, nullptr) !=
        SQLITE_OK) {
        setError(error, engineError(Str::DbOpenFailed));
        return false;
    }
    if (!Execute(QStringLiteral("PRAGMA foreign_keys = ON"), error))
        return false;
    // m_path is set only after every step has succeeded, so FilePath stays empty for a half-open
    // connection.
    m_path = path;
    return true;
}

// The path is cleared first, so FilePath is empty even when closing fails. The open statement and
// all kept statements are finalized before sqlite3_close, which refuses to close while any
// prepared statement remains.
bool Database::Close(QString* error) {
    m_path.clear();
    if (!m_db)
        return true;
    finalizeQuietly();
    finalizeKept();
    const int rc = sqlite3_close(m_db);
    bool ok = true;
    if (rc != SQLITE_OK) {
        setError(error, engineError(Str::DbCloseFailed));
        // Let the engine free the connection once whatever holds it is gone.
        sqlite3_close_v2(m_db);
        ok = false;
    }
    m_db = nullptr;
    return ok;
}

// The bytes of each word are reversed: a digest word 0x01020304 becomes key bytes 04 03 02 01, and
// five words give the 20 key bytes.
QByteArray Database::DeriveKey() {
    const SHA1::Digest words = SHA1::digestWords(kPassPhrase);
    QByteArray key(20, Qt::Uninitialized);
    // Each word little-endian, not the big-endian order of the digest text.
    for (int w = 0; w < 5; ++w)
        for (int i = 0; i < 4; ++i)
            key[4 * w + i] = static_cast<char>((words[w] >> (8 * i)) & 0xFF);
    return key;
}

// The key does not depend on the file: it needs only an open connection, and Close leaves it in
// place.
bool Database::SetKey(QString* error) {
    if (!m_db) {
        setError(error, S(Str::DbNoOpenDatabase));
        return false;
    }
    m_key = DeriveKey();
    return true;
}

// Searches the kept statements newest first and removes a match from m_kept, so the caller owns it
// until release puts it back. std::next(k).base() is the forward iterator erase needs for the
// reverse one.
bool Database::prepare(const QString& sql, sqlite3_stmt*& stmt, bool& kept, QString* error) {
    stmt = nullptr;
    kept = false;
    for (auto k = m_kept.rbegin(); k != m_kept.rend(); ++k) {
        if (k->sql == sql) {
            stmt = k->stmt;
            m_kept.erase(std::next(k).base());
            kept = true;
            return true;
        }
    }
    return prepareNew(sql, stmt, error);
}

// The length is in bytes, twice the UTF-16 unit count, and SQLITE_PREPARE_PERSISTENT hints that
// the statement will be reused. A text that holds only blanks or comments succeeds with a null
// stmt.
bool Database::prepareNew(const QString& sql, sqlite3_stmt*& stmt, QString* error) {
    stmt = nullptr;
    if (sqlite3_prepare16_v3(m_db, sql.utf16(), static_cast<int>(sql.size() * 2), SQLITE_PREPARE_PERSISTENT,
                             &stmt, nullptr) != SQLITE_OK) {
        setError(error, engineError(Str::DbPrepareFailed));
        sqlite3_finalize(stmt);
        stmt = nullptr;
        return false;
    }
    return true;
}

// The reset returns the last step's error for a statement that failed, and such a statement is
// finalized rather than kept. When the list is full, the front entry, the least recently released,
// is finalized to make room at the back.
int Database::release(sqlite3_stmt* stmt, QString sql) {
    const int rc = sqlite3_reset(stmt);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return rc;
    }
    if (m_kept.size() >= kKeptStatements) {
        sqlite3_finalize(m_kept.front().stmt);
        m_kept.erase(m_kept.begin());
    }
    m_kept.push_back({std::move(sql), stmt});
    return SQLITE_OK;
}

void Database::finalizeKept() {
    for (const KeptStatement& kept : m_kept)
        sqlite3_finalize(kept.stmt);
    m_kept.clear();
}

// Ignores the code release returns, so an error text the caller already holds is not overwritten.
void Database::finalizeQuietly() {
    if (!m_stmt)
        return;
    release(m_stmt, std::move(m_stmtSql)); // one whose reset fails is finalized
    m_stmt = nullptr;
    m_stmtSql.clear();
}

// Appends rather than replaces, with a line break when error already has text, so a failure
// reported earlier stays in front.
bool Database::Finalize(QString* error) {
    if (!m_stmt)
        return true;
    const int rc = release(m_stmt, std::move(m_stmtSql));
    m_stmt = nullptr;
    m_stmtSql.clear();
    if (rc == SQLITE_OK)
        return true;
    if (error) {
        const QString prefix = error->isEmpty() ? QString() : QStringLiteral("\n");
        *error += SF(Str::DbFinalizeFailed, {prefix, QString::number(EngineCode()), EngineMessage()});
    }
    return false;
}

bool Database::checkStatementText(const QString& sql, QString* error) {
    // The engine pairs half a character with whatever follows it, a closing
    // quote included, and would run the rest of a text literal as SQL.
    if (isWellFormedUtf16(sql))
        return true;
    // EILSEQ, the errno for an illegal character sequence, fills the message's number field.
    setError(error, SF(Str::DbTextToUtf8Failed, {QString::number(EILSEQ)}));
    return false;
}

bool Database::Execute(const QString& sql, QString* error) {
    return Execute(sql, nullptr, error);
}

bool Database::Execute(const QString& sql, int* newRowId, QString* error) {
    if (!m_db) {
        setError(error, S(Str::DbNoOpenDatabase));
        return false;
    }
    // The connection has one open statement at a time, so any open query is finalized first, and a
    // failure there ends the call.
    if (!Finalize(error))
        return false;
    if (!checkStatementText(sql, error))
        return false;
    sqlite3_stmt* stmt = nullptr;
    bool kept = false;
    if (!prepare(sql, stmt, kept, error))
        return false;
    if (stmt) { // null for a text without a statement: nothing to do
        int rc = sqlite3_step(stmt);
        if (kept && isPrepareError(rc)) {
            // A failed statement changed nothing. Run anew, so that the
            // error is the one a fresh preparation gives (a kept statement
            // whose table has gone fails its step, a new one its preparation).
            sqlite3_finalize(stmt);
            if (!prepareNew(sql, stmt, error))
                return false;
            rc = sqlite3_step(stmt);
        }
        // SQLITE_ROW also lands here, so a statement that yields a row fails and is finalized
        // rather than kept.
        if (rc != SQLITE_DONE) {
            setError(error, engineError(Str::DbStepFailed));
            sqlite3_finalize(stmt);
            return false;
        }
        // Kept under its text, so the next Execute of the same text skips preparation.
        release(stmt, sql);
    }
    // sqlite3_last_insert_rowid gives the connection's most recent successful insert, narrowed to
    // int.
    if (newRowId)
        *newRowId = static_cast<int>(sqlite3_last_insert_rowid(m_db));
    return true;
}

bool Database::ExecuteCounted(const QString& sql, int& changedRows, QString* error) {
    if (!Execute(sql, error))
        return false;
    // sqlite3_changes counts the rows changed by the connection's most recent INSERT, UPDATE or
    // DELETE.
    changedRows = sqlite3_changes(m_db);
    return true;
}

int Database::Query(const QString& sql, QString* error) {
    if (!m_db) {
        setError(error, S(Str::DbNoOpenDatabase));
        return Failed;
    }
    if (!Finalize(error))
        return Failed;
    if (!checkStatementText(sql, error))
        return Failed;
    bool kept = false;
    if (!prepare(sql, m_stmt, kept, error))
        return Failed;
    if (!m_stmt)
        return NoRow;
    // The text is stored with the open statement so that Finalize or finalizeQuietly can keep it
    // under the right key.
    m_stmtSql = sql;
    // A kept statement is stepped here so that a preparation error can be retried with a fresh
    // one. A newly prepared statement goes straight to NextRow for its first step.
    if (kept) {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return Row;
        if (rc == SQLITE_DONE)
            return NoRow;
        if (!isPrepareError(rc)) {
            setError(error, engineError(Str::DbStepFailed));
            finalizeQuietly();
            return Failed;
        }
        // As in Execute: a failure is reported as a fresh statement meets it.
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        m_stmtSql.clear();
        if (!prepareNew(sql, m_stmt, error))
            return Failed;
        m_stmtSql = sql;
    }
    return NextRow(error);
}

// A failed step finalizes the statement, so HasOpenQuery turns false and a later NextRow reports
// that no query is open.
int Database::NextRow(QString* error) {
    if (!m_stmt) {
        setError(error, S(Str::DbNoOpenQuery));
        return Failed;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return Row;
    if (rc == SQLITE_DONE)
        return NoRow;
    setError(error, engineError(Str::DbStepFailed));
    finalizeQuietly();
    return Failed;
}

// Resetting puts the statement before its first row, and the step makes that row current again for
// the Column readers.
bool Database::Rewind(QString* error) {
    if (!m_stmt) {
        setError(error, S(Str::DbNoOpenQuery));
        return false;
    }
    sqlite3_reset(m_stmt);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    setError(error, engineError(Str::DbStepFailed));
    finalizeQuietly();
    return false;
}

bool Database::DataVersion(qint64& version, QString* error) {
    version = 0;
    StatementGuard guard(*this);
    return Query(QStringLiteral("PRAGMA data_version"), error) == Row && ColumnInt64(0, version, error);
}

qint64 Database::TotalChanges() const {
    return m_db ? sqlite3_total_changes64(m_db) : 0;
}

int Database::ColumnCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

// Compares each result column's name with name, ignoring case, and returns the first hit, so a
// duplicated name resolves to the leftmost column.
int Database::ColumnIndex(QAnyStringView name) const {
    if (!m_stmt)
        return -1;
    const int count = sqlite3_column_count(m_stmt);
    for (int i = 0; i < count; ++i) {
        const auto* columnName = static_cast<const char16_t*>(sqlite3_column_name16(m_stmt, i));
        if (columnName && QAnyStringView::compare(QStringView(columnName), name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Database::checkColumn(int index, QString* error) const {
    if (!m_stmt) {
        setError(error, S(Str::DbNoOpenQuery));
        return false;
    }
    if (index < 0 || index >= sqlite3_column_count(m_stmt)) {
        setError(error, SF(Str::DbNoSuchColumn, {QString::number(index)}));
        return false;
    }
    return true;
}

// A bad index or no open query also gives false, the same answer as for a non-NULL value.
bool Database::ColumnIsNull(int index) const {
    return checkColumn(index, nullptr) && sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

bool Database::ColumnText(int index, QString& value, QString* error) const {
    value.clear();
    if (!checkColumn(index, error))
        return false;
    const int type = sqlite3_column_type(m_stmt, index);
    // NULL fails with an empty value and leaves error untouched.
    if (type == SQLITE_NULL)
        return false;
    if (type == SQLITE_TEXT && sqlite3_value_encoding(sqlite3_column_value(m_stmt, index)) == SQLITE_UTF8) {
        // Most stored texts are plain ASCII: taken as stored, without the
        // engine's conversion (which would also change the value's form).
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        const int length = sqlite3_column_bytes(m_stmt, index);
        // utf8 may be null only for an empty value. When every byte is below 0x80, UTF-8 and
        // Latin-1 agree, so fromLatin1 is exact.
        if ((utf8 || length == 0) &&
            std::all_of(utf8, utf8 + length, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            value = QString::fromLatin1(utf8, length);
            return true;
        }
    }
    // Other texts and non-text values are converted by the engine to UTF-16. A null pointer with a
    // nonzero length means the conversion itself failed.
    const void* text = sqlite3_column_text16(m_stmt, index);
    const int bytes = sqlite3_column_bytes16(m_stmt, index);
    if (!text && bytes > 0) {
        setError(error, engineError(Str::DbStepFailed));
        return false;
    }
    value = fromUtf16Bytes(text, bytes);
    return true;
}

// The engine converts values of other types; NULL reads as 0, and the same holds for ColumnInt64
// and ColumnDouble.
bool Database::ColumnInt(int index, int& value, QString* error) const {
    if (!checkColumn(index, error))
        return false;
    value = sqlite3_column_int(m_stmt, index);
    return true;
}

bool Database::ColumnInt64(int index, qint64& value, QString* error) const {
    if (!checkColumn(index, error))
        return false;
    value = sqlite3_column_int64(m_stmt, index);
    return true;
}

bool Database::ColumnDouble(int index, double& value, QString* error) const {
    if (!checkColumn(index, error))
        return false;
    value = sqlite3_column_double(m_stmt, index);
    return true;
}

bool Database::ColumnDateTime(int index, DateTime& value, QString* error) const {
    value = DateTime();
    if (!checkColumn(index, error))
        return false;
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        value = DateTime::fromSeconds(sqlite3_column_int64(m_stmt, index));
        if (value.isValid())
            return true;
        // An INTEGER that DateTime cannot hold falls through to the same error as TEXT, REAL or
        // BLOB.
        break;
    default:
        break;
    }
    setError(error, SF(Str::DbColumnNotDateTime, {QString::number(index)}));
    return false;
}

// A NULL or empty blob leaves value empty and still succeeds.
bool Database::ColumnBlob(int index, QByteArray& value, QString* error) const {
    value.clear();
    if (!checkColumn(index, error))
        return false;
    const void* data = sqlite3_column_blob(m_stmt, index);
    const int bytes = sqlite3_column_bytes(m_stmt, index);
    if (data && bytes > 0)
        value = QByteArray(static_cast<const char*>(data), bytes);
    return true;
}

// For example, a valid value whose toSeconds is 86400 yields the literal 86400, which
// ColumnDateTime reads back as INTEGER.
QString Database::DateTimeLiteral(const DateTime& value) {
    if (!value.isValid())
        return QStringLiteral("Null");
    return QString::number(value.toSeconds());
}

QString Database::QuoteText(QStringView text) {
    // The program's rule for control characters: a NUL would end the
    // statement inside the literal.
    const QString clean = WithoutControlCharacters(text);
    // text now views clean, a local that outlives the loop.
    text = clean;
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // For example, O'Brien becomes O''Brien.
        if (c == u'\'') {
            out += QLatin1String("''");
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c.isSurrogate()) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += c;
        }
    }
    return out;
}

// Lone surrogates are dropped and not counted. A pair needs room for both of its units: with
// maxUnits 3 and "ab" followed by a pair, out has size 2, 2 + 2 exceeds 3, and the result is "ab".
QString Database::LimitText(QStringView text, qsizetype maxUnits) {
    QString out;
    out.reserve(std::min(text.size(), maxUnits));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (out.size() + 2 > maxUnits)
                break;
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate()) {
            if (out.size() + 1 > maxUnits)
                break;
            out += c;
        }
    }
    return out;
}

QString Database::Encrypt(int type, const void* data, std::size_t size, QString* error) {
    // Keeps bits 9..14 of the next generator value in bits 2..7, so the two lowest bits of
    // randomBits are always zero.
    const auto randomBits = static_cast<uint8_t>((m_random() >> 7) & 0xFC);
    QByteArray bytes;
    // On failure, encipher sets the message and the caller gets an empty text.
    if (!EncryptedValue::encipher(m_key, type, data, size, randomBits, bytes, error))
        return QString();
    return EncryptedValue::blobLiteral(bytes);
}

QString Database::EncryptText(QStringView text, qsizetype length, QString* error) {
    // The cut is in UTF-16 units before the check, so a cut through a surrogate pair fails rather
    // than enciphering half a character.
    if (length >= 0 && length < text.size())
        text = text.left(length);
    if (!isWellFormedUtf16(text)) {
        setError(error, SF(Str::DbTextToUtf8Failed, {QString::number(EILSEQ)}));
        return QString();
    }
    const QByteArray utf8 = text.toUtf8();
    return Encrypt(EncryptedValue::Text, utf8.constData(), static_cast<std::size_t>(utf8.size()), error);
}

QString Database::EncryptDateTime(const DateTime& value, QString* error) {
    // An invalid DateTime gets an empty payload, which both deciphering readers take as not set.
    if (!value.isValid())
        return Encrypt(EncryptedValue::DateTime, nullptr, 0, error);
    uint64_t bits;
    // Stores the day count as a double, with its bit pattern written lowest byte first, the same
    // layout EncryptReal uses.
    const double days = value.days();
    std::memcpy(&bits, &days, sizeof bits);
    uint8_t payload[8];
    writeLittleEndian(bits, payload);
    return Encrypt(EncryptedValue::DateTime, payload, sizeof payload, error);
}

QString Database::EncryptReal(double value, QString* error) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    uint8_t payload[8];
    writeLittleEndian(bits, payload);
    return Encrypt(EncryptedValue::Real, payload, sizeof payload, error);
}

QString Database::EncryptInt64(qint64 value, QString* error) {
    uint8_t payload[8];
    writeLittleEndian(static_cast<uint64_t>(value), payload);
    return Encrypt(EncryptedValue::Int64, payload, sizeof payload, error);
}

// Needs SetKey first. The column's bytes, read as a blob whatever their type, go to
// EncryptedValue::decipher, which returns the type tag and payload.
bool Database::decipherColumn(int index, int& type, QByteArray& payload, QString* error) const {
    if (m_key.isEmpty()) {
        setError(error, S(Str::DbNoKey));
        return false;
    }
    if (!checkColumn(index, error))
        return false;
    const void* data = sqlite3_column_blob(m_stmt, index);
    const int bytes = sqlite3_column_bytes(m_stmt, index);
    if (!data || bytes <= 0) {
        // No bytes: either nothing is stored or the engine could not hand them over.
        if (sqlite3_errcode(m_db) == SQLITE_NOMEM)
            setError(error, engineError(Str::DbStepFailed));
        else
            setError(error, S(Str::DbNoDataToDecrypt));
        return false;
    }
    return EncryptedValue::decipher(m_key, QByteArrayView(static_cast<const char*>(data), bytes), type,
                                    payload, error);
}

bool Database::ColumnEncryptedText(int index, QString& value, QString* error) const {
    value.clear();
    int type = 0;
    QByteArray payload;
    if (!decipherColumn(index, type, payload, error))
        return false;
    switch (type) {
    case EncryptedValue::Text: {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        QString text = decoder(payload);
        // Invalid UTF-8 fails the read instead of yielding replacement characters.
        if (decoder.hasError()) {
            setError(error, SF(Str::DbTextFromUtf8Failed, {QString::number(EILSEQ)}));
            return false;
        }
        value = text;
        return true;
    }
    case EncryptedValue::Real:
        // %f gives six decimals, so 2.5 reads as "2.500000".
        value = QString::asprintf("%f", readDouble(payload));
        return true;
    case EncryptedValue::Int64:
        value = QString::number(readInt64(payload));
        return true;
    // Any other type, the date-time one included, is read as a day count. An empty payload leaves
    // value empty and succeeds.
    default: {
        const DateTime dt = payload.isEmpty() ? DateTime() : DateTime::fromDays(readDouble(payload));
        if (dt.isValid())
            value = dateTimeText(m_userLocale, dt);
        return true;
    }
    }
}

bool Database::ColumnEncryptedDateTime(int index, DateTime& value, QString* error) const {
    value = DateTime();
    int type = 0;
    QByteArray payload;
    if (!decipherColumn(index, type, payload, error))
        return false;
    switch (type) {
    case EncryptedValue::DateTime:
        if (!payload.isEmpty())
            value = DateTime::fromDays(readDouble(payload));
        return true;
    case EncryptedValue::Real:
        value = DateTime::fromDays(readDouble(payload));
        return true;
    case EncryptedValue::Int64:
        // An integer payload is taken as a whole number of days.
        value = DateTime::fromDays(static_cast<double>(readInt64(payload)));
        return true;
    // Text is trimmed and parsed by parseDateTimeText. An empty text means not set, and a text
    // that does not parse fails with that text in the message.
    default: {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString text = QString(decoder(payload)).trimmed();
        if (decoder.hasError()) {
            setError(error, SF(Str::DbTextFromUtf8Failed, {QString::number(EILSEQ)}));
            return false;
        }
        if (text.isEmpty())
            return true;
        value = DateTime::fromQDateTime(parseDateTimeText(m_userLocale, text));
        if (!value.isValid()) {
            setError(error, SF(Str::DbTextNotDateTime, {text}));
            return false;
        }
        return true;
    }
    }
}

// lenA and lenB are byte counts of native UTF-16. Both sides are case-folded before the locale's
// collator compares them, and the result is reduced to -1, 0 or 1.
int Database::collate(void* self, int lenA, const void* a, int lenB, const void* b) {
    auto* db = static_cast<Database*>(self);
    const QString left = fromUtf16Bytes(a, lenA).toCaseFolded();
    const QString right = fromUtf16Bytes(b, lenB).toCaseFolded();
    const int r = db->m_collator.compare(left, right);
    return r == 0 ? 0 : (r > 0 ? 1 : -1);
}
