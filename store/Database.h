#pragma once

#include "store/DateTime.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QCollator>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <random>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
enum class Str : int;

// The one connection to a time sheet database file: one SQLite connection and
// at most one open statement. Statements that ran through are kept prepared,
// the most recently used few by their text, so that a text sent again (the
// month query, a transaction's BEGIN and COMMIT) is not parsed again. Statements are complete SQL texts built
// by the callers (identifiers in back-quotes, texts through QuoteText, date-times through DateTimeLiteral,
// enciphered values as blob literals).
//
// Every operation returns its outcome and, on failure, puts a message into
// the optional `error` text, leaving it untouched on success. Nothing is
// thrown and nothing is shown to the user from here.
class Database {
  public:
    // Query, NextRow results.
    enum QueryResult : int { NoRow = 0, Row = 1, Failed = 2 };

    // `userLocale` drives the UTF8CI collation and the date-time texts of
    // enciphered values.
    explicit Database(const QLocale& userLocale = QLocale());
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Closes an open connection first; opens `path` read-write (and creates it
    // with `create`), turns on extended result codes, registers UTF8CI and
    // foreign keys. The engine reads the file lazily, so a file that is not
    // a database is only refused by the first statement. On failure the
    // connection may be left half-open: the caller closes it.
    [[nodiscard]] bool Open(const QString& path, bool create, QString* error = nullptr);
    // Finalizes the open statement and closes; the handle is forgotten even
    // when closing fails. The key is kept.
    [[nodiscard]] bool Close(QString* error = nullptr);
    [[nodiscard]] bool IsOpen() const { return m_db != nullptr; }
    // The path of the open file; empty while closed.
    const QString& FilePath() const { return m_path; }

    // Derives the value-encryption key; false only when not open.
    [[nodiscard]] bool SetKey(QString* error = nullptr);
    [[nodiscard]] bool HasKey() const { return !m_key.isEmpty(); }

    // Prepares, steps once and finalizes; a statement that yields a row fails.
    [[nodiscard]] bool Execute(const QString& sql, QString* error = nullptr);
    // As above, then reports the new row's ID (0 when there is none).
    [[nodiscard]] bool Execute(const QString& sql, int* newRowId, QString* error);
    // As Execute, then reports the number of rows the statement changed.
    [[nodiscard]] bool ExecuteCounted(const QString& sql, int& changedRows, QString* error = nullptr);

    // Prepares and steps to the first row: Row (statement stays open), NoRow,
    // or Failed (statement finalized).
    [[nodiscard]] int Query(const QString& sql, QString* error = nullptr);
    // Row, NoRow, or Failed (also with no open statement; finalized on failure).
    [[nodiscard]] int NextRow(QString* error = nullptr);
    // Resets the open statement and steps again; true on a row or the end.
    [[nodiscard]] bool Rewind(QString* error = nullptr);
    // Finalizes the open statement when it leaves scope, whichever way the
    // scope is left; a reader that steps through a query holds one.
    class StatementGuard {
      public:
        explicit StatementGuard(Database& db) : m_db(db) {}
        ~StatementGuard() { m_db.finalizeQuietly(); }
        StatementGuard(const StatementGuard&) = delete;
        StatementGuard& operator=(const StatementGuard&) = delete;

      private:
        Database& m_db;
    };

    // Finalizes the open statement if any; a failure is appended to `error`.
    [[nodiscard]] bool Finalize(QString* error = nullptr);
    [[nodiscard]] bool HasOpenQuery() const { return m_stmt != nullptr; }

    // Zero-based index of the result column named `name` ignoring case, or -1.
    [[nodiscard]] int ColumnIndex(QAnyStringView name) const;
    [[nodiscard]] int ColumnCount() const;
    [[nodiscard]] bool ColumnIsNull(int index) const;
    // False and an empty text for NULL.
    [[nodiscard]] bool ColumnText(int index, QString& value, QString* error = nullptr) const;
    [[nodiscard]] bool ColumnInt(int index, int& value, QString* error = nullptr) const;
    [[nodiscard]] bool ColumnInt64(int index, qint64& value, QString* error = nullptr) const;
    [[nodiscard]] bool ColumnDouble(int index, double& value, QString* error = nullptr) const;
    // INTEGER seconds to a valid DateTime; NULL gives "not set" and success;
    // any other storage class fails.
    [[nodiscard]] bool ColumnDateTime(int index, DateTime& value, QString* error = nullptr) const;
    // The stored bytes of a BLOB column (empty for NULL).
    [[nodiscard]] bool ColumnBlob(int index, QByteArray& value, QString* error = nullptr) const;

    // Decimal seconds for SQL, or "Null" when not set.
    static QString DateTimeLiteral(const DateTime& value);
    // Doubles every single quote; the caller adds the surrounding quotes.
    // Half of a character (a lone surrogate) becomes U+FFFD: the engine would
    // otherwise read it together with the closing quote. Control characters
    // other than tab, line feed and carriage return are left out (see
    // WithoutControlCharacters), so no text can end the statement early.
    static QString QuoteText(QStringView text);
    // At most `maxUnits` UTF-16 units of `text`, never cutting a character in
    // two and without the halves of characters a length-limited field leaves.
    static QString LimitText(QStringView text, qsizetype maxUnits);

    // Blob literals of enciphered values; an empty text on failure.
    // `length` is in UTF-16 units, -1 for the whole text.
    QString EncryptText(QStringView text, qsizetype length = -1, QString* error = nullptr);
    QString EncryptDateTime(const DateTime& value, QString* error = nullptr);
    QString EncryptReal(double value, QString* error = nullptr);
    QString EncryptInt64(qint64 value, QString* error = nullptr);
    // Any value type with its raw data (see EncryptedValue).
    QString Encrypt(int type, const void* data, std::size_t size, QString* error = nullptr);

    // Deciphers a BLOB column: text as stored, real as "%f", integer in
    // decimal, date-time as the user locale's short date and time.
    [[nodiscard]] bool ColumnEncryptedText(int index, QString& value, QString* error = nullptr) const;
    // Deciphers a BLOB column into a DateTime: date-time as stored, real or
    // integer as a day count, text parsed in the user locale.
    [[nodiscard]] bool ColumnEncryptedDateTime(int index, DateTime& value, QString* error = nullptr) const;

    // The engine's count that changes whenever another connection commits
    // a change to the file (PRAGMA data_version); false when it cannot be read.
    [[nodiscard]] bool DataVersion(qint64& version, QString* error = nullptr);
    // The number of rows this connection's statements have changed since it opened.
    [[nodiscard]] qint64 TotalChanges() const;

    // Numbers the indexes created through this connection.
    [[nodiscard]] int IndexCounter() const { return m_indexCounter; }
    // Advances the counter and returns its new value.
    [[nodiscard]] int NextIndexNumber() { return ++m_indexCounter; }

    const QLocale& UserLocale() const { return m_userLocale; }
    // The raw connection, for the few callers that need an engine call not
    // wrapped here. Null while closed.
    sqlite3* Handle() const { return m_db; }

    // The connection's current extended error code and message as "(%d) %s" fields.
    [[nodiscard]] int EngineCode() const;
    QString EngineMessage() const;

    // The key derived by SetKey: SHA-1 of the pass phrase, digest words little-endian.
    static QByteArray DeriveKey();

  private:
    // A prepared statement for `sql`, from the kept ones or newly prepared;
    // `stmt` is null for a text without a statement.
    // `kept` tells which.
    [[nodiscard]] bool prepare(const QString& sql, sqlite3_stmt*& stmt, bool& kept, QString* error);
    [[nodiscard]] bool prepareNew(const QString& sql, sqlite3_stmt*& stmt, QString* error);
    // Resets a statement that ran and keeps it for its text; one that failed
    // is finalized. Returns the engine's code of the reset.
    int release(sqlite3_stmt* stmt, QString sql);
    void finalizeKept();
    void finalizeQuietly(); // for the ways out of a failure: that failure is the one to report
    [[nodiscard]] bool decipherColumn(int index, int& type, QByteArray& payload, QString* error) const;
    [[nodiscard]] bool checkColumn(int index, QString* error) const;
    [[nodiscard]] static bool checkStatementText(const QString& sql, QString* error);
    QString engineError(Str format) const;
    [[nodiscard]] static int collate(void* self, int lenA, const void* a, int lenB, const void* b);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_stmtSql; // the text of the open statement
    struct KeptStatement {
        QString sql;
        sqlite3_stmt* stmt;
    };
    std::vector<KeptStatement> m_kept; // the most recently used last
    QByteArray m_key;
    QString m_path;
    int m_indexCounter = 0;
    QLocale m_userLocale;
    QCollator m_collator;
    std::minstd_rand m_random;
};
