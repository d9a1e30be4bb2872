#pragma once

#include <QString>
#include <initializer_list>

class Database;

// The tables of a time sheet database and their columns. The names are short
// codes kept from the file format; everything else names them through these
// constants, which statements put in back-quotes.
namespace Schema {

using Name = QLatin1String;

// t0, the information record that identifies the file.
namespace Info {
inline constexpr Name kTable{"t0"};
inline constexpr Name kId{"f0"};
inline constexpr Name kProduct{"f1"};    // enciphered product name
inline constexpr Name kVersion{"f2"};    // enciphered version of the file format
inline constexpr Name kTypeTag{"f3"};    // enciphered type tag
inline constexpr Name kCreated{"f4"};    // enciphered creation time (UTC)
inline constexpr Name kLastBackup{"f5"}; // enciphered time of the last backup
} // namespace Info

// t1, employees.
namespace Employee {
inline constexpr Name kTable{"t1"};
inline constexpr Name kId{"f0"};
inline constexpr Name kLastName{"f1"};
inline constexpr Name kFirstName{"f2"};
inline constexpr Name kPasswordHash{"f3"}; // enciphered
inline constexpr Name kRemovalDate{"f4"};  // enciphered date of a delayed removal
} // namespace Employee

// t2, jobs.
namespace Job {
inline constexpr Name kTable{"t2"};
inline constexpr Name kId{"f0"};
inline constexpr Name kName{"f1"};
// Workday begin and end for weekdays, Saturdays, Sundays and holidays.
inline constexpr Name kBegin[4] = {Name("f2"), Name("f4"), Name("f6"), Name("f8")};
inline constexpr Name kEnd[4] = {Name("f3"), Name("f5"), Name("f7"), Name("f9")};
inline constexpr Name kFlags{"fa"};
inline constexpr Name kLunchMinutes{"fb"};          // mandatory lunch
inline constexpr Name kLunchThresholdMinutes{"fc"}; // minimum workday for it
inline constexpr Name kHolidayHours{"fd"};          // hours billed for a holiday
inline constexpr Name kItemizedName{"fe"};          // the job's name for the Itemized column
// Weekday, Sunday and holiday background and text colours (ColorScheme order).
inline constexpr Name kColors[6] = {Name("ff"), Name("fg"), Name("fh"), Name("fi"), Name("fj"), Name("fk")};
} // namespace Job

// t3, day records.
namespace Record {
inline constexpr Name kTable{"t3"};
inline constexpr Name kId{"f0"};
inline constexpr Name kJob{"f1"};
inline constexpr Name kEmployee{"f2"};
inline constexpr Name kDate{"f3"};
inline constexpr Name kTimeIn{"f4"};
inline constexpr Name kTimeOut{"f5"};
inline constexpr Name kLunchIn{"f6"};
inline constexpr Name kLunchOut{"f7"};
inline constexpr Name kComments{"f8"};
inline constexpr Name kItemized{"f9"};
// The index the month query uses.
inline constexpr Name kMonthIndex{"it3month"};
} // namespace Record

// t4, grid layouts per employee and job.
namespace Layout {
inline constexpr Name kTable{"t4"};
inline constexpr Name kId{"f0"};
inline constexpr Name kEmployee{"f1"};
// Widths of grid columns 0..7.
inline constexpr Name kWidths[8] = {Name("f2"), Name("f3"), Name("f4"), Name("f5"),
                                    Name("f6"), Name("f7"), Name("f8"), Name("f9")};
inline constexpr Name kJob{"fa"};
} // namespace Layout

// t5, holiday definitions.
namespace Holiday {
inline constexpr Name kTable{"t5"};
inline constexpr Name kId{"f0"};
inline constexpr Name kKind{"f1"};
inline constexpr Name kOrdinal{"f2"};
inline constexpr Name kWeekday{"f3"};
inline constexpr Name kDate{"f4"}; // a date in 2000
inline constexpr Name kName{"f5"};
} // namespace Holiday

// t6, persistent values.
namespace Persistent {
inline constexpr Name kTable{"t6"};
inline constexpr Name kId{"f0"};
inline constexpr Name kDefaultJob{"f1"};
// Written as 0 and never read.
inline constexpr Name kUnused[4] = {Name("f2"), Name("f3"), Name("f4"), Name("f5")};
} // namespace Persistent

// The statement that creates the table named `table`; empty for a name that
// is not one of the tables above.
QString CreateTableSql(Name table);

// "`a`, `b`, `c`": the names in back-quotes, as a statement lists columns.
QString ColumnList(std::initializer_list<Name> names);

// The fixed statement that creates the information table t0.
QString CreateInfoTableSql();

// True when a table of that name exists; false when not and on failure.
[[nodiscard]] bool TableExists(Database& db, Name name, QString* error = nullptr);

// Creates t1, t2, t3, t4, t6, t5 where missing, stopping at the first
// failure. `holidaysCreated` tells whether t5 was created just now.
[[nodiscard]] bool CreateMissingTables(Database& db, bool* holidaysCreated, QString* error = nullptr);

} // namespace Schema
