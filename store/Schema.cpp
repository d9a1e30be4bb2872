#include "store/Schema.h"

#include "store/Database.h"

#include <array>

namespace Schema {
namespace {
constexpr unsigned PK = PrimaryKey;
constexpr unsigned NN = NotNull;
constexpr unsigned IX = Indexed;
constexpr unsigned kCascade = 3; // every reference here: ON DELETE CASCADE only

// t1, employees: last name, first name, enciphered password hash,
// enciphered date of a delayed removal.
constexpr Column kEmployeeColumns[] = {
    {0, "f0", "INTEGER", 0, PK}, {1, "f1", "VARCHAR", 256, 0}, {2, "f2", "VARCHAR", 256, 0},
    {3, "f3", "BLOB", 0, 0},     {4, "f4", "BLOB", 0, 0},
};

// t2, jobs: name; workday begin and end for weekdays (f2, f3), Saturdays
// (f4, f5), Sundays (f6, f7), holidays (f8, f9); option flags; mandatory
// lunch minutes; minimum workday minutes for it; hours billed for a holiday;
// the "Itemized" column name; weekday, Sunday and holiday colours.
constexpr Column kJobColumns[] = {
    {0, "f0", "INTEGER", 0, PK}, {1, "f1", "VARCHAR", 512, NN}, {2, "f2", "INTEGER", 0, 0},
    {3, "f3", "INTEGER", 0, 0},  {4, "f4", "INTEGER", 0, 0},    {5, "f5", "INTEGER", 0, 0},
    {6, "f6", "INTEGER", 0, 0},  {7, "f7", "INTEGER", 0, 0},    {8, "f8", "INTEGER", 0, 0},
    {9, "f9", "INTEGER", 0, 0},  {10, "fa", "INTEGER", 0, 0},   {11, "fb", "INTEGER", 0, 0},
    {12, "fc", "INTEGER", 0, 0}, {13, "fd", "REAL", 0, 0},      {14, "fe", "VARCHAR", 256, 0},
    {15, "ff", "INTEGER", 0, 0}, {16, "fg", "INTEGER", 0, 0},   {17, "fh", "INTEGER", 0, 0},
    {18, "fi", "INTEGER", 0, 0}, {19, "fj", "INTEGER", 0, 0},   {20, "fk", "INTEGER", 0, 0},
};

// t3, day records: job, employee, day; time in, time out, lunch in, lunch
// out; comments; itemized text.
constexpr Column kRecordColumns[] = {
    {0, "f0", "INTEGER", 0, PK},      {1, "f1", "INTEGER", 0, NN | IX}, {2, "f2", "INTEGER", 0, NN | IX},
    {3, "f3", "INTEGER", 0, NN | IX}, {4, "f4", "INTEGER", 0, 0},       {5, "f5", "INTEGER", 0, 0},
    {6, "f6", "INTEGER", 0, 0},       {7, "f7", "INTEGER", 0, 0},       {8, "f8", "VARCHAR", 4096, 0},
    {9, "f9", "VARCHAR", 512, 0},
};
constexpr Reference kRecordReferences[] = {
    {"f1", "t2", "f0", kCascade},
    {"f2", "t1", "f0", kCascade},
};

// t4, grid layouts: employee, widths of grid columns 0..7, job.
constexpr Column kLayoutColumns[] = {
    {0, "f0", "INTEGER", 0, PK}, {1, "f1", "INTEGER", 0, NN | IX},  {2, "f2", "INTEGER", 0, 0},
    {3, "f3", "INTEGER", 0, 0},  {4, "f4", "INTEGER", 0, 0},        {5, "f5", "INTEGER", 0, 0},
    {6, "f6", "INTEGER", 0, 0},  {7, "f7", "INTEGER", 0, 0},        {8, "f8", "INTEGER", 0, 0},
    {9, "f9", "INTEGER", 0, 0},  {10, "fa", "INTEGER", 0, NN | IX},
};
constexpr Reference kLayoutReferences[] = {
    {"f1", "t1", "f0", kCascade},
    {"fa", "t2", "f0", kCascade},
};

// t5, holiday definitions: kind, ordinal, weekday, date in 2000, name.
constexpr Column kHolidayColumns[] = {
    {0, "f0", "INTEGER", 0, PK}, {1, "f1", "INTEGER", 0, 0}, {2, "f2", "INTEGER", 0, 0},
    {3, "f3", "INTEGER", 0, 0},  {4, "f4", "INTEGER", 0, 0}, {5, "f5", "VARCHAR", 256, 0},
};

// t6, persistent values: the default job; f2..f5 are written as 0 and not read.
constexpr Column kPersistentColumns[] = {
    {0, "f0", "INTEGER", 0, PK}, {1, "f1", "INTEGER", 0, 0}, {2, "f2", "INTEGER", 0, 0},
    {3, "f3", "INTEGER", 0, 0},  {4, "f4", "INTEGER", 0, 0}, {5, "f5", "INTEGER", 0, 0},
};

const Table kEmployee{kEmployeeTable, kEmployeeColumns, {}};
const Table kJob{kJobTable, kJobColumns, {}};
const Table kRecord{kRecordTable, kRecordColumns, kRecordReferences};
const Table kLayout{kLayoutTable, kLayoutColumns, kLayoutReferences};
const Table kHoliday{kHolidayTable, kHolidayColumns, {}};
const Table kPersistent{kPersistentTable, kPersistentColumns, {}};

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}
} // namespace

const Table& EmployeeTable() {
    return kEmployee;
}
const Table& JobTable() {
    return kJob;
}
const Table& RecordTable() {
    return kRecord;
}
const Table& LayoutTable() {
    return kLayout;
}
const Table& HolidayTable() {
    return kHoliday;
}
const Table& PersistentTable() {
    return kPersistent;
}

QString CreateTableSql(const Table& table) {
    QString sql = QStringLiteral("CREATE TABLE `%1` (").arg(latin1(table.name));
    bool first = true;
    for (const Column& column : table.columns) {
        if (!first)
            sql += QLatin1String(", ");
        first = false;
        sql += QLatin1Char('`') + latin1(column.name) + QLatin1String("` ") + latin1(column.type);
        if (column.size > 0)
            sql += QLatin1Char('(') + QString::number(column.size) + QLatin1Char(')');
        if (column.flags & PrimaryKey)
            sql += QLatin1String(" PRIMARY KEY AUTOINCREMENT");
        if (column.flags & NotNull)
            sql += QLatin1String(" NOT NULL");
        if (column.flags & Unique)
            sql += QLatin1String(" UNIQUE");
        for (const Reference& ref : table.references) {
            if (latin1(ref.column).compare(latin1(column.name), Qt::CaseInsensitive) != 0)
                continue;
            sql += QStringLiteral(" REFERENCES `%1`(`%2`)").arg(latin1(ref.table), latin1(ref.refColumn));
            if (ref.flags & OnDeleteCascade)
                sql += QLatin1String(" ON DELETE CASCADE");
            if (ref.flags & OnUpdateCascade)
                sql += QLatin1String(" ON UPDATE CASCADE");
        }
    }
    sql += QLatin1Char(')');
    return sql;
}

QString CreateInfoTableSql() {
    return QStringLiteral("CREATE TABLE `%1` (`%2` INTEGER PRIMARY KEY AUTOINCREMENT, `%3` BLOB, `%4` BLOB, "
                          "`%5` BLOB, `%6` BLOB, `%7` BLOB)")
        .arg(latin1(kInfoTable), QStringLiteral("f0"), QStringLiteral("f1"), QStringLiteral("f2"),
             QStringLiteral("f3"), QStringLiteral("f4"), QStringLiteral("f5"));
}

bool TableExists(Database& db, const QString& name, QString* error) {
    const int r = db.Query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1'")
                               .arg(Database::QuoteText(name)),
                           error);
    db.Finalize(error);
    return r == Database::Row;
}

int CreateTable(Database& db, const Table& table, QString* error) {
    if (TableExists(db, latin1(table.name), error))
        return 1;
    if (!db.Execute(CreateTableSql(table), error))
        return -1;
    int result = 0;
    for (const Column& column : table.columns) {
        if (!(column.flags & Indexed))
            continue;
        const QString sql =
            QStringLiteral("CREATE %1INDEX `i%2%3` ON `%4`(`%5`)")
                .arg((column.flags & Unique) ? QStringLiteral("UNIQUE ") : QString(), latin1(table.name),
                     QString::number(db.NextIndexNumber()), latin1(table.name), latin1(column.name));
        if (!db.Execute(sql, error))
            result = -1; // the remaining indexes are still worth having
    }
    return result;
}

bool CreateMissingTables(Database& db, bool* holidaysCreated, QString* error) {
    if (holidaysCreated)
        *holidaysCreated = false;
    const std::array<const Table*, 6> order = {&kEmployee, &kJob,        &kRecord,
                                               &kLayout,   &kPersistent, &kHoliday};
    for (const Table* table : order) {
        const int r = CreateTable(db, *table, error);
        if (r < 0)
            return false;
        if (table == &kHoliday && r == 0 && holidaysCreated)
            *holidaysCreated = true;
    }
    return true;
}

} // namespace Schema
