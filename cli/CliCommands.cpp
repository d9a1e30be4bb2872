/*
 * Runs quillmark-cli. RunCli parses the arguments into Args, answers --version and --help before
 * any settings are read, then loads the settings, resolves the database path and looks the command
 * up in a table of allowed options and positional counts; only after checkOptions passes does the
 * matching cmd function run. Every command gets a Session holding the context, prompter, both
 * streams, the settings and the path; those reading the program's database go through
 * openDatabase, which neither creates nor converts a file. Errors are written to the error stream,
 * and each command returns CliOk or CliFailed, or CliUsage through usage.
 */
#include "cli/CliCommands.h"

#include "app/MainWindowCore.h"
#include "app/StartUp.h"
#include "base/AppInfo.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "base/TextClipboard.h"
#include "cli/CliPrompter.h"
#include "exchange/Backups.h"
#include "exchange/CsvExport.h"
#include "exchange/DatabaseExport.h"
#include "exchange/ExportChoices.h"
#include "exchange/Import.h"
#include "exchange/Printout.h"
#include "exchange/Zip.h"
#include "exchange/ui/PdfPrintout.h"
#include "hours/DayRecords.h"
#include "hours/DayRow.h"
#include "hours/Holidays.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/Schema.h"
#include "store/Versions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

namespace {

// The options that take a value; every other "--name" is a flag.
const QSet<QString> kValued = {QStringLiteral("db"),    QStringLiteral("job"),  QStringLiteral("employee"),
                               QStringLiteral("month"), QStringLiteral("year"), QStringLiteral("from"),
                               QStringLiteral("to"),    QStringLiteral("sort"), QStringLiteral("out"),
                               QStringLiteral("what"),  QStringLiteral("keep")};

// The command is the first word not starting with "--"; every later such word is positional,
// valued options land in values and all other options in flags.
struct Args {
    QString command;
    QStringList positional;
    QMap<QString, QString> values;
    QSet<QString> flags;

    // True for an option given either with a value or as a flag.
    bool has(const QString& name) const { return values.contains(name) || flags.contains(name); }
    QString value(const QString& name) const { return values.value(name); }
};

bool parseArgs(const QStringList& in, Args& a, QString* error) {
    for (int i = 0; i < in.size(); ++i) {
        const QString& arg = in[i];
        // A bare "--" is not an option; it becomes the command or a positional argument.
        if (arg.startsWith(QLatin1String("--")) && arg.size() > 2) {
            QString name = arg.mid(2);
            std::optional<QString> inlineValue;
            // Requiring eq > 0 means "--=x" keeps "=x" as its name, which becomes a flag and is
            // later refused by checkOptions.
            if (const int eq = name.indexOf(QLatin1Char('=')); eq > 0) {
                inlineValue = name.mid(eq + 1);
                name.truncate(eq);
            }
            if (kValued.contains(name)) {
                if (inlineValue) {
                    // A repeated option keeps its last value: "--month 2026-11 --month 2026-12"
                    // gives 2026-12.
                    a.values[name] = *inlineValue;
                } else if (i + 1 < in.size()) {
                    // The next word is taken whatever it is, so "--out --json" sets out to
                    // "--json".
                    a.values[name] = in[++i];
                } else {
                    *error = QStringLiteral("the option --%1 needs a value").arg(name);
                    return false;
                }
            } else if (inlineValue) {
                *error = QStringLiteral("the option --%1 takes no value").arg(name);
                return false;
            } else {
                a.flags.insert(name);
            }
        } else if (a.command.isEmpty()) {
            a.command = arg;
        } else {
            a.positional << arg;
        }
    }
    return true;
}

// Refuses options a command does not know, and more positional arguments
// than it takes.
bool checkOptions(const Args& a, const QSet<QString>& allowed, int maxPositional, QString* error) {
    // Every command accepts --db and --help; --version is absent here, so "jobs --version" is
    // refused.
    static const QSet<QString> global = {QStringLiteral("db"), QStringLiteral("help")};
    // Valued options are checked before flags, and the first unknown one found is the one
    // reported.
    for (const QString& name : a.values.keys() + a.flags.values()) {
        if (!allowed.contains(name) && !global.contains(name)) {
            *error = QStringLiteral("%1 does not take the option --%2").arg(a.command, name);
            return false;
        }
    }
    if (a.positional.size() > maxPositional) {
        *error = QStringLiteral("unexpected argument: %1").arg(a.positional.value(maxPositional));
        return false;
    }
    return true;
}

bool parseId(const QString& text, int& id) {
    bool ok = false;
    id = text.toInt(&ok);
    // Text that is not a number, and any negative number, is refused: "-1" and "abc" both fail.
    return ok && id >= 0;
}

// "YYYY-MM".
bool parseMonth(const QString& text, int& year, int& month) {
    // Exactly four digits, a dash and two digits: "2026-1" does not match, and "2026-13" matches
    // but fails the month range below.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    year = m.captured(1).toInt();
    month = m.captured(2).toInt();
    // Years before 1900 are refused as well as months outside 1 to 12.
    return year >= 1900 && month >= 1 && month <= 12;
}

bool parseYear(const QString& text, int& year) {
    static const QRegularExpression re(QStringLiteral("^\\d{4}$"));
    if (!re.match(text).hasMatch())
        return false;
    // The pattern limits the year to four digits, so accepted years run from 1900 to 9999.
    year = text.toInt();
    return year >= 1900;
}

QDate parseDate(const QString& text) {
    // Empty or malformed text gives an invalid QDate, which callers test with isValid.
    return QDate::fromString(text, Qt::ISODate);
}

QString utcText(const DateTime& utc) {
    // An invalid time, such as a file never backed up, prints "never" instead of an empty date.
    if (!utc.isValid())
        return QStringLiteral("never");
    return utc.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

// What every command needs of the program's database.
struct Session {
    AppContext& ctx;
    CliPrompter& prompter;
    QTextStream& out;
    QTextStream& err;
    // Empty until RunCli calls LoadSettings, which happens only after --help and --version have
    // been answered.
    Settings settings;
    QString databasePath;
};

// The program's database file: --db (a file, or a folder holding the
// program's file name), else the database folder rule of the settings.
QString resolveDatabasePath(const Args& a, const AppContext& ctx, const Settings& settings) {
    // contains rather than has, so an empty "--db=" yields an empty path, which openDatabase then
    // reports as missing.
    if (a.values.contains(QStringLiteral("db"))) {
        const QString given = a.value(QStringLiteral("db"));
        // For a folder, the program's file name is appended to the cleaned folder path.
        if (QFileInfo(given).isDir())
            return DatabaseFilePath(QDir::cleanPath(given));
        return given;
    }
    return DatabaseFilePath(DatabaseFolder(ctx, settings.databaseFolderPath));
}

// Opens the program's database the way start-up does, but never creates
// one and never converts an older file (the program does that when it opens
// it). Every refusal has been told on standard error.
bool openDatabase(Session& s, Database& db) {
    // Tested before opening, so a missing file is reported and never created.
    if (!QFileInfo(s.databasePath).isFile()) {
        s.err << "error: there is no database at " << QDir::toNativeSeparators(s.databasePath) << Qt::endl;
        return false;
    }
    if (!OpenDatabaseChecked(db, s.ctx, s.databasePath, false, false))
        return false;
    // The month query's index, as the program builds it; only speed depends on
    // it, so a file where it cannot be added is read without it.
    (void)EnsureMonthQueryIndex(db, nullptr);
    return true;
}

int usage(Session& s, const QString& text) {
    s.err << "quillmark-cli: " << text << Qt::endl << "Try 'quillmark-cli --help'." << Qt::endl;
    // Exits with CliUsage, which the help text describes as status 2.
    return CliUsage;
}

bool isZipFile(const QString& path) {
    QFile f(path);
    // Reads only the first four bytes and compares them with the zip signature; an unreadable file
    // or one shorter than four bytes is not an archive.
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArrayLiteral("PK\x03\x04");
}

bool countRows(Database& db, Schema::Name table, qint64& count) {
    // count stays -1 whenever the query or the read fails.
    count = -1;
    const int r = db.Query(QStringLiteral("SELECT COUNT(*) FROM `%1`").arg(table), nullptr);
    // ColumnInt64 runs only when the query produced a row, through the short circuit.
    const bool ok = r == Database::Row && db.ColumnInt64(0, count, nullptr);
    (void)db.Finalize(nullptr); // the step was checked
    return ok;
}

// ---- info -------------------------------------------------------------------

int cmdInfo(Session& s, const Args& a) {
    // The positional FILE when given, otherwise the resolved database path.
    QString path = a.positional.value(0);
    if (path.isEmpty())
        path = s.databasePath;
    if (!QFileInfo(path).isFile()) {
        s.err << "error: there is no file at " << QDir::toNativeSeparators(path) << Qt::endl;
        return CliFailed;
    }

    // The extraction folder lives under the temp folder, and QTemporaryDir deletes it with its
    // contents when the command returns.
    QTemporaryDir extractDir(QDir(s.ctx.tempFolder).filePath(QStringLiteral("quillmark-cli-XXXXXX")));
    QString dbFile = path;
    const bool archive = isZipFile(path);
    if (archive) {
        // On success dbFile is replaced by the path of the extracted entry; an archive with no
        // entry or several entries fails here.
        if (!extractDir.isValid() || !UnzipSingleFile(path, extractDir.path(), &dbFile)) {
            s.err << "error: " << QDir::toNativeSeparators(path)
                  << " is not an archive holding exactly one database file" << Qt::endl;
            return CliFailed;
        }
    }

    s.out << "File: " << QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()) << Qt::endl;
    if (archive)
        s.out << "Archive entry: " << QFileInfo(dbFile).fileName() << Qt::endl;

    DatabaseInfo info;
    QString error;
    if (!ReadDatabaseFileInfo(dbFile, info, true, &error)) {
        s.err << "error: not a database of " << AppInfo::kProductName << ": " << error << Qt::endl;
        return CliFailed;
    }
    s.out << "Product: " << info.productName << Qt::endl
          << "Type: " << info.typeTag << Qt::endl
          << "Version: " << info.version << Qt::endl
          << "Created: " << utcText(info.created) << Qt::endl
          << "Last backup or export: " << utcText(info.lastBackup) << Qt::endl;

    // sound starts from the type tag, compared case-insensitively; every later check can only
    // clear it.
    bool sound =
        info.typeTag.compare(QString::fromLatin1(AppInfo::kDatabaseTypeTag), Qt::CaseInsensitive) == 0;
    // A positive order means the file is newer than this program and fails; an older file only
    // earns a note and can still be sound.
    const int versionOrder = CompareVersions(info.version, CurrentDatabaseInfo().version);
    if (versionOrder > 0) {
        s.err << "error: the file is of a newer version than " << CurrentDatabaseInfo().version << Qt::endl;
        sound = false;
    } else if (versionOrder < 0) {
        s.out << "Note: an older version; the program converts it when it opens it" << Qt::endl;
    }

    // Opened directly rather than through openDatabase, so any path or extracted entry works and
    // no month index is added to it.
    Database db(s.ctx.userLocale);
    if (!db.Open(dbFile, false, &error)) {
        s.err << "error: " << error << Qt::endl;
        return CliFailed;
    }
    qint64 jobs = -1, employees = -1, records = -1;
    // The short circuit stops at the first count that fails, and then no counts are printed at
    // all.
    const bool counted = countRows(db, Schema::Job::kTable, jobs) &&
                         countRows(db, Schema::Employee::kTable, employees) &&
                         countRows(db, Schema::Record::kTable, records);
    if (counted)
        s.out << "Jobs: " << jobs << Qt::endl
              << "Employees: " << employees << Qt::endl
              << "Day records: " << records << Qt::endl;
    else
        sound = false;

    QStringList integrity;
    // SQLite answers a single "ok" row for a healthy file and one row per problem otherwise; if
    // the query fails the list stays empty.
    int r = db.Query(QStringLiteral("PRAGMA integrity_check"), &error);
    while (r == Database::Row) {
        QString line;
        if (db.ColumnText(0, line, nullptr))
            integrity << line;
        r = db.NextRow(nullptr);
    }
    // Only read from; what was read is the verdict.
    (void)db.Finalize(nullptr);
    (void)db.Close(nullptr);
    // Only exactly one "ok" line counts as intact, so an empty list, shown as "not checked", fails
    // too.
    const bool intact = integrity == QStringList{QStringLiteral("ok")};
    s.out << "Integrity: "
          << (integrity.isEmpty() ? QStringLiteral("not checked") : integrity.join(QStringLiteral("; ")))
          << Qt::endl;
    if (!intact)
        sound = false;
    // Succeeds only when tag, version, counts and integrity all passed.
    return sound ? CliOk : CliFailed;
}

// ---- jobs, employees -----------------------------------------------------------

int cmdJobs(Session& s) {
    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    QList<PickerEntry> jobs;
    QString error;
    if (!ListJobs(db, s.ctx.userLocale, jobs, &error)) {
        s.err << "error: the jobs cannot be read: " << error << Qt::endl;
        return CliFailed;
    }
    // One tab-separated id and text per line, in the order ListJobs returns them.
    for (const PickerEntry& j : jobs)
        s.out << j.id << '\t' << j.text << Qt::endl;
    return CliOk;
}

int cmdEmployees(Session& s) {
    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    QList<PickerEntry> employees;
    QString error;
    if (!ListEmployees(db, s.ctx.userLocale, employees, &error)) {
        s.err << "error: the employees cannot be read: " << error << Qt::endl;
        return CliFailed;
    }
    // Whether a password locks the time sheet is shown; the password never is.
    for (const PickerEntry& e : employees) {
        EmployeeRecord record;
        // An employee whose record fails to load is shown as "unreadable" instead of ending the
        // list.
        const bool loaded = LoadEmployee(db, e.id, record, nullptr);
        s.out << e.id << '\t' << e.text << '\t'
              << (!loaded               ? "unreadable"
                  : HasPassword(record) ? "password"
                                        : "no password")
              << Qt::endl;
    }
    return CliOk;
}

// ---- hours --------------------------------------------------------------------

// The clipboard is never used by a load; commands that would use it do not run here.
class NoClipboard final : public TextClipboard {
  public:
    // Reports every write as failed and every read as empty.
    bool setText(const QString&) override { return false; }
    std::optional<QString> text() const override { return std::nullopt; }
};

// Reads one line from standard input; end of input yields nullopt, which unlocked treats as a
// wrong password.
std::optional<QString> readPasswordLine() {
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    // Drops a trailing carriage return, so a password piped from a file with CRLF line endings
    // still matches.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The job or employee a command names; a missing one is told on standard error.
bool loadJob(Session& s, Database& db, int id, JobRecord& job) {
    // Any failure of LoadJob, whatever its cause, is reported as a missing id.
    if (LoadJob(db, id, job, nullptr))
        return true;
    s.err << "error: there is no job with the id " << id << Qt::endl;
    return false;
}

bool loadEmployee(Session& s, Database& db, int id, EmployeeRecord& employee) {
    if (LoadEmployee(db, id, employee, nullptr))
        return true;
    s.err << "error: there is no employee with the id " << id << Qt::endl;
    return false;
}

// A password-protected time sheet opens only with its password, as in the
// window; the password comes on standard input.
bool unlocked(Session& s, const Args& a, const EmployeeRecord& employee) {
    // A sheet without a password passes without reading standard input.
    if (!HasPassword(employee))
        return true;
    if (!a.flags.contains(QStringLiteral("password-stdin"))) {
        s.err << "error: the time sheet of " << DisplayName(employee)
              << " is protected by a password; give it on standard input with --password-stdin" << Qt::endl;
        return false;
    }
    const std::optional<QString> typed = readPasswordLine();
    // The typed line is hashed and compared with the stored hash; the typed text itself is not
    // kept.
    if (!typed || !SameHash(PasswordHash(*typed), employee.passwordHash)) {
        s.err << "error: the password is not right" << Qt::endl;
        return false;
    }
    return true;
}

int cmdHours(Session& s, const Args& a) {
    int jobId = -1, employeeId = -1, year = 0, month = 0;
    // Both ids must be present and parse; a missing --month reaches parseMonth as empty text and
    // the message shows ''.
    if (!a.values.contains(QStringLiteral("job")) || !parseId(a.value(QStringLiteral("job")), jobId))
        return usage(s, QStringLiteral("hours needs --job ID (a number; see 'quillmark-cli jobs')"));
    if (!a.values.contains(QStringLiteral("employee")) ||
        !parseId(a.value(QStringLiteral("employee")), employeeId))
        return usage(s,
                     QStringLiteral("hours needs --employee ID (a number; see 'quillmark-cli employees')"));
    if (!parseMonth(a.value(QStringLiteral("month")), year, month))
        return usage(s, QStringLiteral("hours needs --month YYYY-MM, for example --month 2026-12; got '%1'")
                            .arg(a.value(QStringLiteral("month"))));

    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    JobRecord job;
    QString error;
    if (!loadJob(s, db, jobId, job))
        return CliFailed;
    EmployeeRecord employee;
    if (!loadEmployee(s, db, employeeId, employee))
        return CliFailed;
    // The password is read only after both records have loaded, so a wrong id is reported without
    // consuming standard input.
    if (!unlocked(s, a, employee))
        return CliFailed;

    QList<_HOLIDAY_DEF> defs;
    // Unreadable holidays only warn; the month is still built with whatever defs holds.
    if (!LoadApplicationHolidays(db, defs, &error))
        s.err << "warning: the holidays cannot be read: " << error << Qt::endl;

    NoClipboard clipboard;
    TimeSheet sheet(db, s.ctx.userLocale, *s.ctx.clock, s.prompter, clipboard);
    sheet.jobId = jobId;
    sheet.employeeId = employeeId;
    sheet.readOnly = true;
    if (!LoadJobCalcSettings(db, jobId, sheet.calc, &error)) {
        s.err << "error: the job's settings cannot be read: " << error << Qt::endl;
        return CliFailed;
    }
    // The shown month is set from its first day, for example 2026-12 gives December 1, 2026,
    // together with the holiday definitions.
    SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(year, month, 1)), defs);
    if (!sheet.LoadMonth(employeeId)) {
        s.err << "error: the month's records cannot be read" << Qt::endl;
        return CliFailed;
    }
    // The problems the printout would ask about, from the same month query.
    JobCalcSettings problemCalc = sheet.calc;
    QList<DayRow> problemRows;
    QList<_CALC_HRS_ERROR> problems;
    if (!FillMonthRows(problemCalc, db, employeeId, jobId, false, s.ctx.userLocale, problemRows, &problems,
                       nullptr)) {
        s.err << "error: the month's records cannot be read" << Qt::endl;
        return CliFailed;
    }

    const QString monthHours = MonthHoursText(sheet.calc.monthHours, s.ctx.userLocale);
    const QString monthOver = MonthOvertimeText(sheet.calc.monthOvertime, s.ctx.userLocale);
    const QString lunchNote = LunchNoteText(sheet.calc.lunchSeen);
    const std::array<QString, 9> headers = SheetHeaders(sheet.calc.itemizedColumnName);

    if (a.flags.contains(QStringLiteral("json"))) {
        // keys[c] is paired with row.cells[c], so this order must follow the sheet's column order,
        // SheetColumnCount entries in all.
        static const char* keys[SheetColumnCount] = {"dateText", "timeIn",   "lunchIn",
                                                     "lunchOut", "timeOut",  "hours",
                                                     "overtime", "itemized", "comments"};
        QJsonArray days;
        for (const SheetRow& row : sheet.rows()) {
            QJsonObject day;
            // An ISO date beside the localized dateText cell, for readers that need a fixed
            // format.
            day[QStringLiteral("date")] = row.day.date().toString(Qt::ISODate);
            for (int c = 0; c < SheetColumnCount; ++c)
                day[QLatin1String(keys[c])] = row.cells[std::size_t(c)];
            day[QStringLiteral("holiday")] = row.day.isHoliday;
            day[QStringLiteral("lunchApplied")] = row.day.lunchApplied;
            days.append(day);
        }
        QJsonArray problemList;
        for (const _CALC_HRS_ERROR& p : problems) {
            QJsonObject o;
            o[QStringLiteral("date")] = p.date.date().toString(Qt::ISODate);
            o[QStringLiteral("kind")] = p.kind;
            o[QStringLiteral("text")] = ProblemKindText(p.kind);
            problemList.append(o);
        }
        QJsonObject root;
        root[QStringLiteral("job")] =
            QJsonObject{{QStringLiteral("id"), jobId}, {QStringLiteral("name"), job.name}};
        root[QStringLiteral("employee")] =
            QJsonObject{{QStringLiteral("id"), employeeId}, {QStringLiteral("name"), DisplayName(employee)}};
        root[QStringLiteral("month")] =
            QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
        root[QStringLiteral("itemizedTitle")] = headers[SheetColItemized];
        root[QStringLiteral("days")] = days;
        root[QStringLiteral("totals")] = QJsonObject{
            {QStringLiteral("hours"), sheet.calc.monthHours},
            {QStringLiteral("overtime"), sheet.calc.monthOvertime},
            {QStringLiteral("hoursText"), monthHours},
            {QStringLiteral("overtimeText"), monthOver},
            {QStringLiteral("lunchNote"), lunchNote},
        };
        root[QStringLiteral("problems")] = problemList;
        // The JSON document is the whole output; the function returns before the text form.
        s.out << QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
        return CliOk;
    }

    s.out << "Job: " << job.name << Qt::endl
          << "Employee: " << DisplayName(employee) << Qt::endl
          << "Month: " << s.ctx.userLocale.toString(QDate(year, month, 1), QStringLiteral("MMMM yyyy"))
          << Qt::endl
          << Qt::endl;
    QStringList header;
    for (const QString& h : headers)
        header << h;
    s.out << header.join(QLatin1Char('\t')) << Qt::endl;
    for (const SheetRow& row : sheet.rows()) {
        QStringList cells;
        // Tabs and line breaks inside a cell become spaces, so each row stays one line of
        // tab-separated columns.
        for (const QString& cell : row.cells)
            cells << QString(cell)
                         .replace(QLatin1Char('\t'), QLatin1Char(' '))
                         .replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.out << cells.join(QLatin1Char('\t')) << Qt::endl;
    }
    s.out << Qt::endl << monthHours << Qt::endl << monthOver << Qt::endl;
    if (!lunchNote.isEmpty())
        s.out << lunchNote << Qt::endl;
    if (!problems.isEmpty()) {
        s.out << Qt::endl << "Problems:" << Qt::endl;
        for (const _CALC_HRS_ERROR& p : problems)
            s.out << "  " << DayDateText(p.date.date(), s.ctx.userLocale) << ": " << ProblemKindText(p.kind)
                  << Qt::endl;
    }
    return CliOk;
}

// ---- print --------------------------------------------------------------------

int cmdPrint(Session& s, const Args& a) {
    int jobId = -1, employeeId = -1, year = 0, month = 0;
    // A missing --job reaches parseId as empty text, which does not parse, so the usage message
    // covers both cases.
    if (!parseId(a.value(QStringLiteral("job")), jobId))
        return usage(s, QStringLiteral("print needs --job ID"));
    const bool empty = a.flags.contains(QStringLiteral("empty"));
    const QString who = a.value(QStringLiteral("employee"));
    // "none" is accepted only with --empty; employeeId then stays -1.
    if (who == QLatin1String("none")) {
        if (!empty)
            return usage(s, QStringLiteral("--employee none prints only an empty sheet: add --empty"));
    } else if (!parseId(who, employeeId)) {
        return usage(s, QStringLiteral("print needs --employee ID, or --employee none with --empty"));
    }
    if (!parseMonth(a.value(QStringLiteral("month")), year, month))
        return usage(
            s, QStringLiteral("print needs --month YYYY-MM; got '%1'").arg(a.value(QStringLiteral("month"))));
    const QString path = a.value(QStringLiteral("out"));
    // The suffix is lowercased, so FILE.PDF works; any other suffix, or no --out at all, is a
    // usage error.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool pdf = suffix == QLatin1String("pdf");
    if (!pdf && suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return usage(s, QStringLiteral("print needs --out FILE.html or FILE.pdf"));

    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    JobRecord job;
    QString error;
    if (!loadJob(s, db, jobId, job))
        return CliFailed;
    // Without --empty the mode is PrintSheet; with --empty, "none" gives PrintEmptyUnnamed and an
    // id gives PrintEmptyNamed, so "--empty --employee 3" prints an empty sheet with that name.
    const int mode = !empty ? PrintSheet : employeeId == -1 ? PrintEmptyUnnamed : PrintEmptyNamed;
    if (employeeId != -1) {
        EmployeeRecord employee;
        // A named empty sheet still needs the employee to exist.
        if (!loadEmployee(s, db, employeeId, employee))
            return CliFailed;
        // Only a sheet with its records needs the password; an empty one shows the name alone.
        if (mode == PrintSheet && !unlocked(s, a, employee))
            return CliFailed;
    }
    QList<_HOLIDAY_DEF> defs;
    if (!LoadApplicationHolidays(db, defs, &error))
        s.err << "warning: the holidays cannot be read: " << error << Qt::endl;

    PrintoutSource source;
    source.jobId = jobId;
    source.employeeId = employeeId;
    source.shownDate = QDate(year, month, 1);
    // Points at the local list, which lives until BuildPrintoutPage has returned.
    source.holidayDefs = &defs;
    QList<_CALC_HRS_ERROR> problems;
    // Problems are collected only for a sheet with records; empty sheets pass nullptr.
    const std::optional<QString> page = BuildPrintoutPage(db, s.ctx, s.settings, source, mode,
                                                          mode == PrintSheet ? &problems : nullptr, &error);
    if (!page) {
        s.err << "error: the time sheet cannot be built: " << error << Qt::endl;
        return CliFailed;
    }
    // The window asks whether to print despite problems; here they are listed.
    for (const _CALC_HRS_ERROR& p : problems)
        s.err << "warning: " << DayDateText(p.date.date(), s.ctx.userLocale) << ": "
              << ProblemKindText(p.kind) << Qt::endl;
    // Made absolute so that the error message names the full location.
    const QString target = QFileInfo(path).absoluteFilePath();
    const bool written = pdf ? WritePrintoutPdf(*page, target, PrintoutPageSize(s.ctx.userLocale), &error)
                             : WritePrintoutFile(target, *page, &error);
    if (!written) {
        s.err << "error: " << QDir::toNativeSeparators(target) << " cannot be written: " << error << Qt::endl;
        return CliFailed;
    }
    return CliOk;
}

// ---- backup -------------------------------------------------------------------

int cmdBackup(Session& s, const Args& a) {
    const ImportSettings imp = LoadImportSettings(s.ctx);
    // The import settings' maximum is the default; --keep overrides it, and 0 keeps every backup.
    int keep = imp.maxBackups;
    if (a.values.contains(QStringLiteral("keep"))) {
        bool ok = false;
        keep = a.value(QStringLiteral("keep")).toInt(&ok);
        if (!ok || keep < 0)
            return usage(s, QStringLiteral("--keep needs a number of backups (0 keeps them all)"));
    }
    // --to is made absolute; without it the program's backups folder is used.
    const QString folder = a.values.contains(QStringLiteral("to"))
                               ? QFileInfo(a.value(QStringLiteral("to"))).absoluteFilePath()
                               : BackupsFolder(s.ctx);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        s.err << "error: the backups folder " << QDir::toNativeSeparators(folder) << " cannot be made"
              << Qt::endl;
        return CliFailed;
    }

    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    // One date from the clock serves both the archive name and the copy's file name.
    const QDate today = s.ctx.clock->today();
    QString archive;
    if (!FindFreeBackupName(folder, today, s.ctx.userLocale, &archive)) {
        s.err << "error: every backup name of today is taken in " << QDir::toNativeSeparators(folder)
              << Qt::endl;
        return CliFailed;
    }
    QString error;
    // Recorded before the copy is taken, so the archive carries this backup's time; a failure only
    // warns.
    if (!RecordExportTime(db, s.ctx.clock->now().toUTC(), &error))
        s.err << "warning: the time of the backup cannot be recorded: " << error << Qt::endl;

    // A consistent copy taken through SQLite while the program may be using
    // the file; the entry carries the export's name for the day.
    QTemporaryDir work(QDir(s.ctx.tempFolder).filePath(QStringLiteral("quillmark-cli-XXXXXX")));
    // The copy takes the file name TempDatabaseCopyPath would give, but inside this command's own
    // work folder.
    const QString copy =
        QDir(work.path()).filePath(QFileInfo(TempDatabaseCopyPath(s.ctx.tempFolder, today)).fileName());
    // The work folder is tested first, and QuoteText escapes the path for the SQL literal.
    if (!work.isValid() ||
        !db.Execute(QStringLiteral("VACUUM INTO '%1'").arg(Database::QuoteText(copy)), &error)) {
        s.err << "error: the database cannot be copied: " << error << Qt::endl;
        return CliFailed;
    }
    (void)db.Close(nullptr); // only read from: the copy is complete
    if (!ZipOneFile(archive, copy)) {
        // Removes any partial archive so that no broken backup is left in the folder.
        QFile::remove(archive);
        s.err << "error: the archive " << QDir::toNativeSeparators(archive)
              << " cannot be written: " << LastZipErrorText() << Qt::endl;
        return CliFailed;
    }
    s.out << "Backed up to " << QDir::toNativeSeparators(archive) << Qt::endl;
    // Pruning happens only after the archive was written, and only when a limit is set.
    if (keep > 0) {
        const int removed = PruneBackups(folder, keep, s.ctx.tempFolder);
        if (removed > 0)
            s.out << "Removed " << removed << (removed == 1 ? " old backup" : " old backups") << Qt::endl;
    }
    return CliOk;
}

// ---- import -------------------------------------------------------------------

// The lock the running program holds in its data folder; held here while
// the database is replaced, so that the program cannot start meanwhile.
std::unique_ptr<QLockFile> claimProgramLock(const AppContext& ctx) {
    // The lock file is named from kInstanceKey plus ".lock" in the application data folder.
    auto lock = std::make_unique<QLockFile>(
        QDir(ctx.appDataFolder)
            .filePath(QString::fromLatin1(AppInfo::kInstanceKey) + QStringLiteral(".lock")));
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once instead of waiting for the program to let go.
    if (lock->tryLock(0))
        return lock;
    // A folder where no lock can be made has no program running from it.
    if (lock->error() != QLockFile::LockFailedError)
        return std::make_unique<QLockFile>(QString());
    // Null only when the lock is held elsewhere, which the caller reports as the program running.
    return nullptr;
}

int cmdImport(Session& s, const Args& a) {
    if (a.positional.isEmpty())
        return usage(s, QStringLiteral("import needs the FILE to import"));
    // Made absolute before anything else, so the request and the message carry the full path.
    const QString file = QFileInfo(a.positional.first()).absoluteFilePath();
    const bool backUp = !a.flags.contains(QStringLiteral("no-backup"));

    const QString programDb =
        QFileInfo(DatabaseFilePath(DatabaseFolder(s.ctx, s.settings.databaseFolderPath))).absoluteFilePath();
    std::unique_ptr<QLockFile> lock;
    // The lock is claimed only when the command works on the program's own database; a --db
    // elsewhere imports without it.
    if (QFileInfo(s.databasePath).absoluteFilePath() == programDb) {
        lock = claimProgramLock(s.ctx);
        if (!lock) {
            s.err << "error: " << AppInfo::kProductName
                  << " is running on this database; close it before importing" << Qt::endl;
            return CliFailed;
        }
    }

    StartUpState state(s.ctx.userLocale);
    state.settings = s.settings;
    state.databasePath = s.databasePath;
    // A backup needs the current database open; with --no-backup it is never opened.
    if (backUp && !openDatabase(s, state.db)) {
        s.err
            << "error: the current database cannot be backed up; import with --no-backup to replace it anyway"
            << Qt::endl;
        return CliFailed;
    }
    ImportServices services = MakeImportServices(s.ctx, state);
    // Prints the download address and reports success, instead of the service MakeImportServices
    // supplied.
    services.openDownloadPage = [&s](const QString& address, int*) {
        s.err << "The newer version can be downloaded from " << address << Qt::endl;
        return true;
    };
    const ImportSettings imp = LoadImportSettings(s.ctx);
    ImportRequest request;
    request.mode = ImportMode::File;
    request.filePath = file;
    request.canBackUp = backUp;
    request.backupFolder = BackupsFolder(s.ctx);
    request.maxBackups = imp.maxBackups;
    // The command itself is the user's answer to the import's confirmations.
    s.prompter.setAnswerYes(true);
    const ImportOutcome outcome = RunImport(s.ctx, services, request);
    // Reset afterwards so later prompts through the same prompter are not answered yes.
    s.prompter.setAnswerYes(false);
    (void)state.db.Close(nullptr); // the import has ended its writes; its outcome is the answer
    // Any result other than Done is a failure, with no message added here.
    if (outcome.result != ImportResult::Done)
        return CliFailed;
    s.out << "Imported " << QDir::toNativeSeparators(file) << Qt::endl;
    return CliOk;
}

// ---- holidays --------------------------------------------------------------------

int cmdHolidays(Session& s, const Args& a) {
    // The current year from the clock unless --year is given.
    int year = s.ctx.clock->today().year();
    if (a.values.contains(QStringLiteral("year")) && !parseYear(a.value(QStringLiteral("year")), year))
        return usage(
            s,
            QStringLiteral("--year needs a four-digit year; got '%1'").arg(a.value(QStringLiteral("year"))));
    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    QList<_HOLIDAY_DEF> defs;
    QString error;
    if (!LoadApplicationHolidays(db, defs, &error)) {
        s.err << "error: the holidays cannot be read: " << error << Qt::endl;
        return CliFailed;
    }
    struct Line {
        QDate date;
        QString name, rule;
    };
    QList<Line> lines;
    for (const _HOLIDAY_DEF& def : defs) {
        // An invalid date means the holiday has no date in that year; it is printed as "-".
        const DateTime when = ResolveHoliday(year, def);
        lines.append(
            {when.isValid() ? when.date() : QDate(), def.name, HolidayDateText(def, s.ctx.userLocale, year)});
    }
    // Dated holidays come first in date order; undated ones go to the end and, the sort being
    // stable, keep the order of the definitions.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
        if (x.date.isValid() != y.date.isValid())
            return x.date.isValid();
        return x.date < y.date;
    });
    for (const Line& l : lines)
        s.out << (l.date.isValid() ? l.date.toString(Qt::ISODate) : QStringLiteral("-")) << '\t' << l.name
              << '\t' << l.rule << Qt::endl;
    return CliOk;
}

// ---- export-csv ------------------------------------------------------------------

int cmdExportCsv(Session& s, const Args& a) {
    CsvChoices c;
    ExportCurrent current;
    const QString what = a.value(QStringLiteral("what"));
    // Only these three words are accepted for --what, and --what is required.
    if (what == QLatin1String("workdays"))
        c.what = ExportWorkdays;
    else if (what == QLatin1String("jobs"))
        c.what = ExportJobs;
    else if (what == QLatin1String("employees"))
        c.what = ExportEmployees;
    else
        return usage(s, QStringLiteral("export-csv needs --what workdays, jobs or employees"));

    // A missing option or "all" sets choice 2; an id sets choice 1 and must parse, so "--job 4"
    // gives jobs 1 with jobId 4.
    auto selection = [&](const QString& name, int& choice, int& id) -> bool {
        if (!a.values.contains(name) || a.value(name) == QLatin1String("all")) {
            choice = 2;
            return true;
        }
        choice = 1;
        return parseId(a.value(name), id);
    };
    if (!selection(QStringLiteral("job"), c.jobs, current.jobId))
        return usage(s, QStringLiteral("--job takes a job's id or 'all'"));
    if (!selection(QStringLiteral("employee"), c.employees, current.employeeId))
        return usage(s, QStringLiteral("--employee takes an employee's id or 'all'"));

    // --from and --to count as one kind, so "--month 2026-12 --from 2026-01-01" counts 2 and is
    // refused.
    const int rangeKinds =
        int(a.values.contains(QStringLiteral("month"))) + int(a.values.contains(QStringLiteral("year"))) +
        int(a.values.contains(QStringLiteral("from")) || a.values.contains(QStringLiteral("to")));
    if (rangeKinds > 1)
        return usage(s, QStringLiteral("give one of --month, --year or --from and --to"));
    // 3 stands when no range option is given; --month sets 1, --year 2 and --from with --to sets
    // 4.
    c.dates = 3;
    if (a.values.contains(QStringLiteral("month"))) {
        if (!parseMonth(a.value(QStringLiteral("month")), current.year, current.month))
            return usage(
                s, QStringLiteral("--month needs YYYY-MM; got '%1'").arg(a.value(QStringLiteral("month"))));
        // The month's first day is used as the current date.
        current.day = 1;
        c.dates = 1;
    } else if (a.values.contains(QStringLiteral("year"))) {
        if (!parseYear(a.value(QStringLiteral("year")), current.year))
            return usage(s,
                         QStringLiteral("--year needs YYYY; got '%1'").arg(a.value(QStringLiteral("year"))));
        current.month = 1;
        current.day = 1;
        c.dates = 2;
    } else if (a.values.contains(QStringLiteral("from")) || a.values.contains(QStringLiteral("to"))) {
        // Both ends are required; a missing one parses from empty text to an invalid date and is
        // refused.
        c.from = parseDate(a.value(QStringLiteral("from")));
        c.to = parseDate(a.value(QStringLiteral("to")));
        if (!c.from.isValid() || !c.to.isValid())
            return usage(s, QStringLiteral("--from and --to need dates as YYYY-MM-DD"));
        c.dates = 4;
    }

    // Sorting by date unless --sort says otherwise.
    const QString sort = a.values.value(QStringLiteral("sort"), QStringLiteral("date"));
    static const QMap<QString, int> sorts = {{QStringLiteral("none"), 0},
                                             {QStringLiteral("name"), 1},
                                             {QStringLiteral("date"), 2},
                                             {QStringLiteral("id"), 3}};
    if (!sorts.contains(sort))
        return usage(s, QStringLiteral("--sort takes none, name, date or id"));
    c.sortBy = sorts.value(sort);
    // --desc sets direction 2; otherwise the direction is 1.
    c.sortDir = a.flags.contains(QStringLiteral("desc")) ? 2 : 1;

    const QString path = a.value(QStringLiteral("out"));
    if (path.isEmpty())
        return usage(s, QStringLiteral("export-csv needs --out FILE"));

    Database db(s.ctx.userLocale);
    if (!openDatabase(s, db))
        return CliFailed;
    CsvQuery query;
    QString message;
    if (!BuildCsvQuery(c, current, query, &message)) {
        s.err << "error: " << message << Qt::endl;
        return CliFailed;
    }
    // Failures here return CliFailed with no message added by this command.
    if (!WriteCsvExport(db, s.prompter, query, QFileInfo(path).absoluteFilePath()))
        return CliFailed;
    return CliOk;
}

} // namespace

// The exit statuses it describes, 0, 1 and 2, must stay in step with CliOk, CliFailed and
// CliUsage.
QString CliHelpText() {
    return QStringLiteral("Usage: quillmark-cli [--db PATH] COMMAND [OPTIONS]\n"
                          "\n"
                          "The time sheet database of Quillmark - Time Sheet from the command line.\n"
                          "It uses the program's database and settings unless --db names a database\n"
                          "file (or the folder that holds it).\n"
                          "\n"
                          "Commands:\n"
                          "  info [FILE]           the information record, counts and integrity of the\n"
                          "                        database, or of FILE (a database or an exported archive)\n"
                          "  jobs                  the jobs with their ids\n"
                          "  employees             the employees with their ids\n"
                          "  hours --job ID --employee ID --month YYYY-MM [--json] [--password-stdin]\n"
                          "                        a month of an employee's time sheet with its totals\n"
                          "  export-csv --what workdays|jobs|employees [--job ID|all] [--employee ID|all]\n"
                          "             [--month YYYY-MM | --year YYYY | --from DATE --to DATE]\n"
                          "             [--sort none|name|date|id] [--desc] --out FILE\n"
                          "                        the CSV file of the Export Database dialog\n"
                          "  print --job ID --employee ID|none --month YYYY-MM [--empty] [--password-stdin]\n"
                          "        --out FILE.html|FILE.pdf\n"
                          "                        the printed time sheet page, or a PDF of it\n"
                          "  backup [--to FOLDER] [--keep N]\n"
                          "                        an archive of the database in the backups folder, then\n"
                          "                        the oldest backups beyond N are removed (0 keeps all);\n"
                          "                        safe while the program is running\n"
                          "  import FILE [--no-backup]\n"
                          "                        replaces the database with FILE (a database or an\n"
                          "                        exported archive) after a backup; refused while the\n"
                          "                        program is running on that database\n"
                          "  holidays [--year YYYY]  the holidays and their dates in a year\n"
                          "\n"
                          "Options:\n"
                          "  --db PATH             the database file to use\n"
                          "  --help                this text\n"
                          "  --version             the program's version\n"
                          "\n"
                          "Messages go to standard error; the exit status is 0 on success, 1 when the\n"
                          "command failed and 2 when the command line was not understood.\n");
}

int RunCli(const QStringList& argList, AppContext& ctx, CliPrompter& prompter, QTextStream& out,
           QTextStream& err) {
    Args a;
    QString error;
    // The session's settings and database path stay empty until they are loaded below.
    Session s{ctx, prompter, out, err, {}, {}};
    // Parse errors end the run before any settings are read.
    if (!parseArgs(argList, a, &error))
        return usage(s, error);
    // --version is answered only without a command; "jobs --version" goes on and is refused by
    // checkOptions.
    if (a.flags.contains(QStringLiteral("version")) && a.command.isEmpty()) {
        out << "quillmark-cli " << AppInfo::kVersion << Qt::endl;
        return CliOk;
    }
    // --help wins over any command, so "hours --help" prints the help without checking the
    // command's other options.
    if (a.flags.contains(QStringLiteral("help")) || a.command == QLatin1String("help")) {
        out << CliHelpText();
        return CliOk;
    }
    if (a.command.isEmpty())
        return usage(s, QStringLiteral("no command given"));

    // Settings are read only once a command is certain to run.
    LoadSettings(ctx, s.settings);
    // The path is resolved for every command; info uses it only when no FILE is given.
    s.databasePath = resolveDatabasePath(a, ctx, s.settings);

    struct Command {
        QSet<QString> options;
        int positional;
        std::function<int()> run;
    };
    // Each entry lists the options a command takes and how many positional arguments; the lambdas
    // capture s and a by reference and run before RunCli returns.
    const QMap<QString, Command> commands = {
        {QStringLiteral("info"), {{}, 1, [&] { return cmdInfo(s, a); }}},
        {QStringLiteral("jobs"), {{}, 0, [&] { return cmdJobs(s); }}},
        {QStringLiteral("employees"), {{}, 0, [&] { return cmdEmployees(s); }}},
        {QStringLiteral("hours"),
         {{QStringLiteral("job"), QStringLiteral("employee"), QStringLiteral("month"), QStringLiteral("json"),
           QStringLiteral("password-stdin")},
          0,
          [&] { return cmdHours(s, a); }}},
        {QStringLiteral("export-csv"),
         {{QStringLiteral("what"), QStringLiteral("job"), QStringLiteral("employee"), QStringLiteral("month"),
           QStringLiteral("year"), QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("sort"),
           QStringLiteral("desc"), QStringLiteral("out")},
          0,
          [&] { return cmdExportCsv(s, a); }}},
        {QStringLiteral("print"),
         {{QStringLiteral("job"), QStringLiteral("employee"), QStringLiteral("month"),
           QStringLiteral("empty"), QStringLiteral("out"), QStringLiteral("password-stdin")},
          0,
          [&] { return cmdPrint(s, a); }}},
        {QStringLiteral("backup"),
         {{QStringLiteral("to"), QStringLiteral("keep")}, 0, [&] { return cmdBackup(s, a); }}},
        {QStringLiteral("import"), {{QStringLiteral("no-backup")}, 1, [&] { return cmdImport(s, a); }}},
        {QStringLiteral("holidays"), {{QStringLiteral("year")}, 0, [&] { return cmdHolidays(s, a); }}},
    };
    const auto it = commands.find(a.command);
    if (it == commands.end())
        return usage(s, QStringLiteral("unknown command '%1'").arg(a.command));
    // Options are checked before the command runs, so no command sees an option it does not take.
    if (!checkOptions(a, it->options, it->positional, &error))
        return usage(s, error);
    return it->run();
}
