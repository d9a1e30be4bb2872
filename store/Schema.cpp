/*
 * Describes the tables t1 to t6 as constant arrays of columns and references and turns them into
 * CREATE TABLE and CREATE INDEX statements. tableSql writes one table's columns with their type,
 * size, key, null and reference clauses; CreateTable adds the indexes and reports whether the
 * table was new; CreateMissingTables runs it over all six, creating referenced tables first. t0
 * comes from a fixed statement instead, and TableExists asks sqlite_master.
 */
#include "store/Schema.h"

#include "store/Database.h"

#include <array>
#include <span>

namespace Schema {
namespace {
// Column flags.
enum ColumnFlag : unsigned {
    PrimaryKey = 1, // " PRIMARY KEY AUTOINCREMENT"
    Indexed = 2,    // an index is created after the table
    NotNull = 4,    // " NOT NULL"
    Unique = 8,     // " UNIQUE", and the index is unique
};

// Reference flags.
enum ReferenceFlag : unsigned {
    OnDeleteCascade = 2, // " ON DELETE CASCADE"
    OnUpdateCascade = 4, // " ON UPDATE CASCADE"
};

// One column of a table description; tableSql writes the columns in array order and adds a length
// in parentheses only when size is above 0.
struct Column {
    int position;
    Name name;
    const char* type;
    int size; // 0: none
    unsigned flags;
};

// A reference from a column of this table to a column of another, with ReferenceFlag bits.
struct Reference {
    Name column; // matched ignoring case
    Name table;
    Name refColumn;
    unsigned flags;
};

struct Table {
    Name name;
    std::span<const Column> columns;
    std::span<const Reference> references;
};

constexpr unsigned PK = PrimaryKey;
constexpr unsigned NN = NotNull;
constexpr unsigned IX = Indexed;
constexpr unsigned kCascade = 3; // every reference here: ON DELETE CASCADE only

// The column tables of t1 .. t6; t0 has its own fixed statement.
namespace E = Employee;
constexpr Column kEmployeeColumns[] = {
    {0, E::kId, "INTEGER", 0, PK},         {1, E::kLastName, "VARCHAR", 256, 0},
    {2, E::kFirstName, "VARCHAR", 256, 0}, {3, E::kPasswordHash, "BLOB", 0, 0},
    {4, E::kRemovalDate, "BLOB", 0, 0},
};

namespace J = Job;
constexpr Column kJobColumns[] = {
    {0, J::kId, "INTEGER", 0, PK},
    {1, J::kName, "VARCHAR", 512, NN},
    {2, J::kBegin[0], "INTEGER", 0, 0},
    {3, J::kEnd[0], "INTEGER", 0, 0},
    {4, J::kBegin[1], "INTEGER", 0, 0},
    {5, J::kEnd[1], "INTEGER", 0, 0},
    {6, J::kBegin[2], "INTEGER", 0, 0},
    {7, J::kEnd[2], "INTEGER", 0, 0},
    {8, J::kBegin[3], "INTEGER", 0, 0},
    {9, J::kEnd[3], "INTEGER", 0, 0},
    {10, J::kFlags, "INTEGER", 0, 0},
    {11, J::kLunchMinutes, "INTEGER", 0, 0},
    {12, J::kLunchThresholdMinutes, "INTEGER", 0, 0},
    {13, J::kHolidayHours, "REAL", 0, 0},
    {14, J::kItemizedName, "VARCHAR", 256, 0},
    {15, J::kColors[0], "INTEGER", 0, 0},
    {16, J::kColors[1], "INTEGER", 0, 0},
    {17, J::kColors[2], "INTEGER", 0, 0},
    {18, J::kColors[3], "INTEGER", 0, 0},
    {19, J::kColors[4], "INTEGER", 0, 0},
    {20, J::kColors[5], "INTEGER", 0, 0},
};

namespace R = Record;
constexpr Column kRecordColumns[] = {
    {0, R::kId, "INTEGER", 0, PK},
    {1, R::kJob, "INTEGER", 0, NN | IX},
    {2, R::kEmployee, "INTEGER", 0, NN | IX},
    {3, R::kDate, "INTEGER", 0, NN | IX},
    {4, R::kTimeIn, "INTEGER", 0, 0},
    {5, R::kTimeOut, "INTEGER", 0, 0},
    {6, R::kLunchIn, "INTEGER", 0, 0},
    {7, R::kLunchOut, "INTEGER", 0, 0},
    {8, R::kComments, "VARCHAR", 4096, 0},
    {9, R::kItemized, "VARCHAR", 512, 0},
};
// Each day record refers to a job and an employee, both references declared ON DELETE CASCADE.
constexpr Reference kRecordReferences[] = {
    {R::kJob, J::kTable, J::kId, kCascade},
    {R::kEmployee, E::kTable, E::kId, kCascade},
};

namespace L = Layout;
constexpr Column kLayoutColumns[] = {
    {0, L::kId, "INTEGER", 0, PK},        {1, L::kEmployee, "INTEGER", 0, NN | IX},
    {2, L::kWidths[0], "INTEGER", 0, 0},  {3, L::kWidths[1], "INTEGER", 0, 0},
    {4, L::kWidths[2], "INTEGER", 0, 0},  {5, L::kWidths[3], "INTEGER", 0, 0},
    {6, L::kWidths[4], "INTEGER", 0, 0},  {7, L::kWidths[5], "INTEGER", 0, 0},
    {8, L::kWidths[6], "INTEGER", 0, 0},  {9, L::kWidths[7], "INTEGER", 0, 0},
    {10, L::kJob, "INTEGER", 0, NN | IX},
};
constexpr Reference kLayoutReferences[] = {
    {L::kEmployee, E::kTable, E::kId, kCascade},
    {L::kJob, J::kTable, J::kId, kCascade},
};

namespace H = Holiday;
constexpr Column kHolidayColumns[] = {
    {0, H::kId, "INTEGER", 0, PK},     {1, H::kKind, "INTEGER", 0, 0}, {2, H::kOrdinal, "INTEGER", 0, 0},
    {3, H::kWeekday, "INTEGER", 0, 0}, {4, H::kDate, "INTEGER", 0, 0}, {5, H::kName, "VARCHAR", 256, 0},
};

namespace P = Persistent;
constexpr Column kPersistentColumns[] = {
    {0, P::kId, "INTEGER", 0, PK},       {1, P::kDefaultJob, "INTEGER", 0, 0},
    {2, P::kUnused[0], "INTEGER", 0, 0}, {3, P::kUnused[1], "INTEGER", 0, 0},
    {4, P::kUnused[2], "INTEGER", 0, 0}, {5, P::kUnused[3], "INTEGER", 0, 0},
};

// Each table pairs its name with its column and reference arrays; an empty span means the table
// has no references.
const Table kEmployee{E::kTable, kEmployeeColumns, {}};
const Table kJob{J::kTable, kJobColumns, {}};
const Table kRecord{R::kTable, kRecordColumns, kRecordReferences};
const Table kLayout{L::kTable, kLayoutColumns, kLayoutReferences};
const Table kHoliday{H::kTable, kHolidayColumns, {}};
const Table kPersistent{P::kTable, kPersistentColumns, {}};

// The statement that creates `table`.
QString tableSql(const Table& table) {
    QString sql = QStringLiteral("CREATE TABLE `%1` (").arg((table.name));
    bool first = true;
    // For the record table's job column this writes "`f1` INTEGER NOT NULL REFERENCES `t2`(`f0`)
    // ON DELETE CASCADE"; the Indexed flag adds nothing here.
    for (const Column& column : table.columns) {
        if (!first)
            sql += QLatin1String(", ");
        first = false;
        sql += QLatin1Char('`') + (column.name) + QLatin1String("` ") + QLatin1String(column.type);
        if (column.size > 0)
            sql += QLatin1Char('(') + QString::number(column.size) + QLatin1Char(')');
        if (column.flags & PrimaryKey)
            sql += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
        if (column.flags & NotNull)
            sql += QLatin1String(" NOT NULL");
        if (column.flags & Unique)
            sql += QLatin1String(" UNIQUE");
        for (const Reference& ref : table.references) {
            // A column gets a clause for each reference whose column name matches it, ignoring
            // case.
            if (QString(ref.column).compare(column.name, Qt::CaseInsensitive) != 0)
                continue;
            sql += QStringLiteral(" REFERENCES `%1`(`%2`)").arg((ref.table), (ref.refColumn));
            if (ref.flags & OnDeleteCascade)
                sql += QLatin1String(" ON DELETE CASCADE");
            if (ref.flags & OnUpdateCascade)
                sql += QLatin1String(" ON UPDATE CASCADE");
        }
    }
    sql += QLatin1Char(')');
    return sql;
}

// 1: the table exists already (nothing done); 0: created with all its
// indexes; -1: failed. An index that fails makes the result -1 but the
// remaining indexes are still attempted.
int CreateTable(Database& db, const Table& table, QString* error) {
    // An existing table is left as it is; its columns and indexes are not checked.
    if (TableExists(db, table.name, error))
        return 1;
    if (!db.Execute(tableSql(table), error))
        return -1;
    int result = 0;
    for (const Column& column : table.columns) {
        if (!(column.flags & Indexed))
            continue;
        // Index names are "i", the table name and the number from NextIndexNumber, so a
        // record-table index starts with "it3"; Unique columns get UNIQUE added.
        const QString sql =
            QStringLiteral("CREATE %1INDEX `i%2%3` ON `%4`(`%5`)")
                .arg((column.flags & Unique) ? QStringLiteral("UNIQUE ") : QString(), (table.name),
                     QString::number(db.NextIndexNumber()), (table.name), (column.name));
        if (!db.Execute(sql, error))
            result = -1; // the remaining indexes are still worth having
    }
    return result;
}

} // namespace

bool CreateMissingTables(Database& db, bool* holidaysCreated, QString* error) {
    if (holidaysCreated)
        *holidaysCreated = false;
    // Employees and jobs come before the record and layout tables whose references point at them.
    const std::array<const Table*, 6> order = {&kEmployee, &kJob,        &kRecord,
                                               &kLayout,   &kPersistent, &kHoliday};
    for (const Table* table : order) {
        const int r = CreateTable(db, *table, error);
        if (r < 0)
            return false;
        // Only a table created just now (0) sets the flag; an existing one (1) leaves it false.
        if (table == &kHoliday && r == 0 && holidaysCreated)
            *holidaysCreated = true;
    }
    return true;
}

QString CreateTableSql(Name table) {
    for (const Table* t : {&kEmployee, &kJob, &kRecord, &kLayout, &kHoliday, &kPersistent})
        if (t->name == table)
            return tableSql(*t);
    // t0 has no column array and gets its fixed statement; any other unknown name yields an empty
    // text.
    return table == Info::kTable ? CreateInfoTableSql() : QString();
}

QString ColumnList(std::initializer_list<Name> names) {
    QString list;
    for (const Name name : names) {
        // Example: {"ff", "fg"} gives "`ff`, `fg`"; an empty list gives an empty text.
        if (!list.isEmpty())
            list += QLatin1String(", ");
        list += QLatin1Char('`') + name + QLatin1Char('`');
    }
    return list;
}

QString CreateInfoTableSql() {
    // Every column but the key is a BLOB, which per Schema.h holds an enciphered value.
    return QStringLiteral("CREATE TABLE `%1` (`%2` INTEGER PRIMARY KEY AUTOINCREMENT, `%3` BLOB, `%4` BLOB, "
                          "`%5` BLOB, `%6` BLOB, `%7` BLOB)")
        .arg(Info::kTable, Info::kId, Info::kProduct, Info::kVersion, Info::kTypeTag, Info::kCreated,
             Info::kLastBackup);
}

bool TableExists(Database& db, Name name, QString* error) {
    // The name is escaped by QuoteText and placed in single quotes; only an entry of type 'table'
    // counts.
    const int r = db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'")
                               .arg(Database::QuoteText(QString(name))),
                           error);
    (void)db.Finalize(error); // the query's own failure is in `error` and reads as no table
    return r == Database::Row;
}

} // namespace Schema
