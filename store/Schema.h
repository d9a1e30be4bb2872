#pragma once

#include <QString>
#include <span>

class Database;

// The tables of a time sheet database. Table and column names are short
// codes; their meaning is documented with each column table in Schema.cpp.
namespace Schema {

inline constexpr const char* kInfoTable = "t0";       // database information
inline constexpr const char* kEmployeeTable = "t1";   // employees
inline constexpr const char* kJobTable = "t2";        // jobs
inline constexpr const char* kRecordTable = "t3";     // day records
inline constexpr const char* kLayoutTable = "t4";     // grid layouts per employee and job
inline constexpr const char* kHolidayTable = "t5";    // holiday definitions
inline constexpr const char* kPersistentTable = "t6"; // persistent values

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

struct Column {
    int position;
    const char* name;
    const char* type;
    int size; // 0: none
    unsigned flags;
};

struct Reference {
    const char* column; // matched ignoring case
    const char* table;
    const char* refColumn;
    unsigned flags;
};

struct Table {
    const char* name;
    std::span<const Column> columns;
    std::span<const Reference> references;
};

// The column tables of t1 .. t6 (t0 has its own fixed statement).
const Table& EmployeeTable();
const Table& JobTable();
const Table& RecordTable();
const Table& LayoutTable();
const Table& HolidayTable();
const Table& PersistentTable();

// The statement that creates `table`.
QString CreateTableSql(const Table& table);
// The fixed statement that creates the information table t0.
QString CreateInfoTableSql();

// True when a table of that name exists; false when not and on failure.
bool TableExists(Database& db, const QString& name, QString* error = nullptr);

// 1: the table exists already (nothing done); 0: created with all its
// indexes; -1: failed. An index that fails makes the result -1 but the
// remaining indexes are still attempted.
int CreateTable(Database& db, const Table& table, QString* error = nullptr);

// Creates t1, t2, t3, t4, t6, t5 where missing, stopping at the first
// failure. `holidaysCreated` tells whether t5 was created just now.
bool CreateMissingTables(Database& db, bool* holidaysCreated, QString* error = nullptr);

} // namespace Schema
