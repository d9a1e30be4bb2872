#include "store/DatabaseFile.h"

#include "base/AppInfo.h"
#include "base/Clock.h"
#include "base/StringTable.h"
#include "store/Database.h"
#include "store/HolidayStore.h"
#include "store/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <io.h>
#endif

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

namespace I = Schema::Info;
namespace P = Schema::Persistent;

// What is at a path before a set-up begins: nothing or an empty file (which an
// interrupted creation by an older build may leave) hold nothing to lose.
enum class PriorFile { Missing, Empty, HasContent };

PriorFile priorFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return PriorFile::Missing;
    if (info.isFile() && info.size() == 0)
        return PriorFile::Empty;
    return PriorFile::HasContent;
}

} // namespace

DatabaseInfo CurrentDatabaseInfo() {
    DatabaseInfo info;
    info.productName = latin1(AppInfo::kProductName);
    info.typeTag = latin1(AppInfo::kDatabaseTypeTag);
    info.version = latin1(AppInfo::kDatabaseVersion);
    return info;
}

bool OpenDatabase(Database& db, const QString& path, const DatabaseInfo& infoForNewFile, int countryCode,
                  const Clock& clock, QString* error) {
    if (db.IsOpen()) {
        setError(error, S(Str::DbAlreadyOpen));
        return true;
    }
    // An empty file holds nothing to lose; it is set up like a missing file
    // and stays as it was when that fails.
    if (priorFile(path) != PriorFile::HasContent)
        return CreateDatabase(db, path, infoForNewFile, true, countryCode, clock, error);

    if (!db.Open(path, false, error)) {
        (void)db.Close(nullptr); // the open's failure is the one to report
        return false;
    }
    if (!db.SetKey(nullptr)) {
        setError(error, S(Str::DbSetKeyFailed));
        (void)db.Close(nullptr); // as above
        return false;
    }
    return true;
}

namespace {
// Writes the information record into the open, new `db`.
bool writeNewInfo(Database& db, const DatabaseInfo& info, const Clock& clock, QString* error) {
    if (!db.SetKey(nullptr)) {
        setError(error, S(Str::DbSetKeyFailed));
        return false;
    }
    DatabaseInfo record = info;
    QString why;
    if (!WriteDatabaseInfo(db, record, clock, &why)) {
        setError(error, QStringLiteral("%1 %2").arg(S(Str::DbInitDataFailed), why));
        return false;
    }
    return true;
}

// Creates the missing tables and fills a new holiday table.
bool createTables(Database& db, int countryCode, QString* error) {
    bool holidaysCreated = false;
    if (!Schema::CreateMissingTables(db, &holidaysCreated, error))
        return false;
    if (!holidaysCreated)
        return true;
    QList<_HOLIDAY_DEF> defs;
    if (countryCode == 1)
        DefaultUsHolidays(defs);
    return SaveHolidayDefs(db, defs, error);
}

void removeBuildFiles(const QString& building) {
    QFile::remove(building + QStringLiteral("-journal"));
    QFile::remove(building);
}

// The file under construction needs no journal on disk and no flush after
// each statement: should anything go wrong, the whole file is thrown away.
// One flush before the rename makes it durable at once.
bool buildQuickly(Database& db, QString* error) {
    if (db.Query(QStringLiteral("PRAGMA journal_mode = MEMORY"), error) == Database::Failed)
        return false;
    (void)db.Finalize(nullptr); // its one step was checked above
    return db.Execute(QStringLiteral("PRAGMA synchronous = OFF"), error);
}

// Flushes a closed file to the disk.
bool syncFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        setError(error, file.errorString());
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
#elif defined(Q_OS_WIN)
    if (::_commit(file.handle()) != 0) {
        setError(error, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
#endif
    return true;
}

// Makes a rename that has just happened in `folder` survive a power cut.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}
} // namespace

QString NewDatabaseBuildPath(const QString& path) {
    return path + QStringLiteral(".new");
}

bool CreateDatabase(Database& db, const QString& path, const DatabaseInfo& info, bool createFile,
                    int countryCode, const Clock& clock, QString* error) {
    if (!createFile)
        return createTables(db, countryCode, error);

    if (priorFile(path) == PriorFile::HasContent) {
        // A file with data is completed where it is; it is never replaced here.
        if (!db.Open(path, false, error) || !writeNewInfo(db, info, clock, error) ||
            !createTables(db, countryCode, error)) {
            (void)db.Close(nullptr); // the failure above is the one to report
            return false;
        }
        return true;
    }

    // A new file is built complete under another name in the same folder and
    // only then renamed into place, so that a crash at any moment leaves
    // either nothing usable at `path` (the next start builds it again) or the
    // whole file, never one without its tables or rows. What an earlier
    // crash left of a build is thrown away first.
    const QString building = NewDatabaseBuildPath(path);
    removeBuildFiles(building);
    auto fail = [&]() {
        (void)db.Close(nullptr); // the failure that led here is the one to report
        removeBuildFiles(building);
        return false;
    };
    if (!db.Open(building, true, error) || !buildQuickly(db, error) ||
        !writeNewInfo(db, info, clock, error) || !createTables(db, countryCode, error))
        return fail();
    if (!db.Close(error) || !syncFile(building, error))
        return fail();

    // Replaces an empty file at `path` in one step.
    std::error_code renameError;
    std::filesystem::rename(std::filesystem::path(building.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), renameError);
    if (renameError) {
        setError(error, QString::fromLocal8Bit(renameError.message()));
        return fail();
    }
    syncFolder(QFileInfo(path).absolutePath());

    if (!db.Open(path, false, error)) {
        (void)db.Close(nullptr); // the open's failure is the one to report
        return false;
    }
    if (!db.SetKey(nullptr)) {
        setError(error, S(Str::DbSetKeyFailed));
        (void)db.Close(nullptr); // as above
        return false;
    }
    return true;
}

bool WriteDatabaseInfo(Database& db, DatabaseInfo& info, const Clock& clock, QString* error) {
    if (!db.IsOpen()) {
        setError(error, S(Str::DbIsNotOpen));
        return false;
    }
    const QString product = db.EncryptText(info.productName, -1, error);
    const QString version = product.isEmpty() ? QString() : db.EncryptText(info.version, -1, error);
    const QString typeTag = version.isEmpty() ? QString() : db.EncryptText(info.typeTag, -1, error);
    if (typeTag.isEmpty())
        return false;

    const int r = db.Query(QStringLiteral("SELECT `%1` FROM `%2`").arg(I::kId, I::kTable), nullptr);
    if (r == Database::Row) {
        int id = 0;
        if (!db.ColumnInt(0, id, nullptr)) {
            setError(error, S(Str::DbRowIdFailed));
            (void)db.Finalize(nullptr); // the read's failure is the one to report
            return false;
        }
        // Execute finalizes the query first.
        return db.Execute(QStringLiteral("UPDATE `%1` SET `%2`=%3, `%4`=%5, `%6`=%7 WHERE `%8`=%9")
                              .arg(I::kTable, I::kProduct, product, I::kVersion, version, I::kTypeTag,
                                   typeTag, I::kId, QString::number(id)),
                          error);
    }
    if (r == Database::NoRow) {
        // An information table without its row is made again from nothing.
        // A table that cannot be dropped makes the creation below fail.
        (void)db.Execute(QStringLiteral("DROP TABLE `%1`").arg(I::kTable), nullptr);
    }

    if (!db.Execute(Schema::CreateInfoTableSql(), error))
        return false;
    info.created = DateTime::fromQDateTime(clock.now().toUTC());
    const QString created = db.EncryptDateTime(info.created, error);
    const QString lastBackup = created.isEmpty() ? QString() : db.EncryptDateTime(DateTime(), error);
    const bool ok =
        !lastBackup.isEmpty() &&
        db.Execute(
            QStringLiteral("INSERT INTO `%1` (`%2`, `%3`, `%4`, `%5`, `%6`) VALUES(%7, %8, %9, %10, %11)")
                .arg(I::kTable, I::kProduct, I::kVersion, I::kTypeTag, I::kCreated, I::kLastBackup, product,
                     version, typeTag, created, lastBackup),
            error);
    // The insert's failure is the one to report; a table left without its
    // row is made again at the next write.
    if (!ok)
        (void)db.Execute(QStringLiteral("DROP TABLE `%1`").arg(I::kTable), nullptr);
    return ok;
}

bool ReadDatabaseInfo(Database& db, DatabaseInfo& info, QString* error) {
    if (!db.IsOpen()) {
        setError(error, S(Str::DbIsNotOpen));
        return false;
    }
    Database::StatementGuard guard(db);
    int r = db.Query(QStringLiteral("SELECT * FROM `%1`").arg(I::kTable), error);
    if (r != Database::Row) {
        if (r == Database::NoRow)
            setError(error, S(Str::DbInfoMissing));
        return false;
    }
    bool ok = true;
    auto column = [&](Schema::Name name) {
        const int index = db.ColumnIndex(name);
        if (index < 0) {
            setError(error, SF(Str::DbNoSuchColumn, {name}));
            ok = false;
        }
        return index;
    };
    do {
        // A later row overwrites an earlier one; every column is read even after a failure.
        int i = column(I::kProduct);
        if (i >= 0 && !db.ColumnEncryptedText(i, info.productName, error))
            ok = false;
        i = column(I::kTypeTag);
        if (i >= 0 && !db.ColumnEncryptedText(i, info.typeTag, error))
            ok = false;
        i = column(I::kVersion);
        if (i >= 0 && !db.ColumnEncryptedText(i, info.version, error))
            ok = false;
        i = column(I::kCreated);
        if (i >= 0 && !db.ColumnEncryptedDateTime(i, info.created, error))
            ok = false;
        i = column(I::kLastBackup);
        if (i >= 0 && !db.ColumnEncryptedDateTime(i, info.lastBackup, error))
            ok = false;
        r = db.NextRow(error);
    } while (r == Database::Row);
    return ok && r != Database::Failed;
}

bool ReadDatabaseFileInfo(const QString& path, DatabaseInfo& info, bool fullCheck, QString* error) {
    Database db(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!db.Open(path, false, error) || !db.SetKey(error) || !ReadDatabaseInfo(db, info, error)) {
        (void)db.Close(nullptr); // the failure above is the one to report
        return false;
    }
    bool ok = true;
    if (fullCheck) {
        // The columns every version of the file has had.
        namespace E = Schema::Employee;
        namespace J = Schema::Job;
        namespace R = Schema::Record;
        namespace L = Schema::Layout;
        // Each list lives for the call that reads it.
        const auto readable = [&](Schema::Name table, std::initializer_list<Schema::Name> names) {
            const QString sql = QStringLiteral("SELECT %1 FROM `%2`").arg(Schema::ColumnList(names), table);
            if (db.Query(sql, error) == Database::Failed)
                return false;
            (void)db.Finalize(nullptr); // the step was checked above
            return true;
        };
        ok = readable(I::kTable,
                      {I::kId, I::kProduct, I::kVersion, I::kTypeTag, I::kCreated, I::kLastBackup}) &&
             readable(E::kTable, {E::kId, E::kLastName, E::kFirstName, E::kPasswordHash, E::kRemovalDate}) &&
             readable(J::kTable,
                      {J::kId, J::kName, J::kBegin[0], J::kEnd[0], J::kBegin[1], J::kEnd[1], J::kBegin[2],
                       J::kEnd[2], J::kBegin[3], J::kEnd[3], J::kFlags, J::kLunchMinutes,
                       J::kLunchThresholdMinutes, J::kHolidayHours, J::kItemizedName}) &&
             readable(R::kTable, {R::kId, R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kTimeOut,
                                  R::kLunchIn, R::kLunchOut, R::kComments, R::kItemized}) &&
             readable(L::kTable, {L::kId, L::kEmployee, L::kWidths[0], L::kWidths[1], L::kWidths[2],
                                  L::kWidths[3], L::kWidths[4], L::kWidths[5], L::kWidths[6], L::kWidths[7]});
    }
    (void)db.Close(nullptr); // only read from: nothing to lose
    return ok;
}

bool ReadPersistentValues(Database& db, int& rowId, int& defaultJobId, QString* error) {
    Database::StatementGuard guard(db);
    const int r = db.Query(QStringLiteral("SELECT * FROM `%1`").arg(P::kTable), error);
    if (r != Database::Row)
        return r == Database::NoRow;
    int id = 0;
    int job = 0;
    bool ok = true;
    for (const auto& [name, value] : {std::pair{P::kId, &id}, std::pair{P::kDefaultJob, &job}}) {
        const int index = db.ColumnIndex(name);
        if (index < 0)
            setError(error, SF(Str::DbNoSuchColumn, {name}));
        if (index < 0 || !db.ColumnInt(index, *value, error)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        rowId = id;
        defaultJobId = job;
    }
    return ok;
}

bool WritePersistentValues(Database& db, int rowId, int defaultJobId, QString* error) {
    Database::StatementGuard guard(db);
    int r = db.Query(QStringLiteral("SELECT `%1` FROM `%2` WHERE `%3`=%4")
                         .arg(P::kId, P::kTable, P::kId, QString::number(rowId)),
                     error);
    if (r == Database::Failed)
        return false;
    bool found = r == Database::Row;
    int target = rowId;
    if (!found) {
        // The caller keeps the row ID it read at start-up (0 for an empty
        // table); a second write must update the row the first one inserted,
        // not add another that would never be read.
        r = db.Query(QStringLiteral("SELECT `%1` FROM `%2`").arg(P::kId, P::kTable), error);
        if (r == Database::Failed)
            return false;
        if (r == Database::Row)
            found = db.ColumnInt(0, target, error);
    }
    QString sql;
    if (found)
        sql = QStringLiteral("UPDATE `%1` SET `%2`=%3  WHERE `%4`=%5")
                  .arg(P::kTable, P::kDefaultJob, QString::number(defaultJobId), P::kId,
                       QString::number(target));
    else
        sql = QStringLiteral("INSERT INTO `%1` (`%2`, `%3`, `%4`, `%5`, `%6`) VALUES (%7, %8, %9, %10, %11)")
                  .arg(P::kTable, P::kDefaultJob, P::kUnused[0], P::kUnused[1], P::kUnused[2], P::kUnused[3],
                       QString::number(defaultJobId), QStringLiteral("0"), QStringLiteral("0"),
                       QStringLiteral("0"), QStringLiteral("0"));
    int changed = 0;
    if (!db.ExecuteCounted(sql, changed, error))
        return false;
    if (changed < 1) {
        setError(error, S(Str::DbNoRowChanged));
        return false;
    }
    return true;
}
