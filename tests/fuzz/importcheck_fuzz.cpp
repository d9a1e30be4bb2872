// Any bytes as the file an import is asked to take, through the whole
// import of a file: the check of the file or archive, the version questions
// (answered Yes), the replacement and the reopening.
//
// The first byte picks the file's name ending (the check reads ".zip" files
// as archives); the rest is the file. A refused import leaves the program's
// database byte for byte as it was and open; an accepted one leaves a
// database that opens. Either way nothing is left beside the database.

#include "DbFuzzSupport.h"

#include "app/StartUp.h"
#include "exchange/Import.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Jobs.h"

using namespace dbfuzz;

namespace {

struct Fixture {
    FuzzWorld world;
    QString databasePath;
    QByteArray original;
};
Fixture* fixture = nullptr;

constexpr size_t kMaxFile = 256 * 1024;
const char* const kEndings[] = {".db", ".zip", ".ZIP", ".qmkhldb"};

QStringList folderContents(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The program's database: a job, an employee and a day of work.
void makeDatabase(FuzzWorld& w, const QString& path) {
    Database db(w.ctx.userLocale);
    QString error;
    Check(OpenDatabase(db, path, CurrentDatabaseInfo(), 1, w.clock, &error), "cannot create the database",
          error);
    JobRecord job;
    job.name = QStringLiteral("Office");
    int jobId = 0;
    Check(db.Execute(InsertJobSql(job), &jobId, &error), "cannot add a job", error);
    const int employee =
        AddEmployee(db, w.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), {}}).employeeId;
    Check(employee > 0, "cannot add an employee", w.prompter.lastMessage);
    Check(db.Execute(
              QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f8`, `f9`) VALUES (%1, %2, %3, 'x', '')")
                  .arg(jobId)
                  .arg(employee)
                  .arg(Database::DateTimeLiteral(
                      DateTime::fromDateAndTime(QDate(2026, 12, 1), QTime(0, 0, 30)))),
              &error),
          "cannot add a record", error);
    Check(db.Close(&error), "cannot close the database", error);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fixture = new Fixture;
    Fixture& f = *fixture;
    f.databasePath = DatabaseFilePath(DatabaseFolder(f.world.ctx, QString()));
    makeDatabase(f.world, f.databasePath);
    // Opened once as start-up opens it, so that the file is as the program keeps it.
    Database db(f.world.ctx.userLocale);
    Check(OpenDatabaseChecked(db, f.world.ctx, f.databasePath, false, false), "the database does not open",
          f.world.prompter.lastMessage);
    Check(db.Close(nullptr), "the database does not close");
    f.original = FileBytes(f.databasePath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > kMaxFile)
        return 0;
    Fixture& f = *fixture;
    FuzzWorld& w = f.world;
    for (const char* folder : {"work", "temp", "backups", "documents"})
        w.clear(QString::fromLatin1(folder));
    QFile::remove(w.ctx.settingsFile);
    if (FileBytes(f.databasePath) != f.original)
        Check(WriteFile(f.databasePath, f.original), "cannot put the database back");

    const QString file = w.path(QStringLiteral("work/import")) + QString::fromLatin1(kEndings[data[0] % 4]);
    Check(WriteFile(file, QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))),
          "cannot write the file to import");

    Database db(w.ctx.userLocale);
    Check(OpenDatabaseChecked(db, w.ctx, f.databasePath, false, false), "the database does not open");
    ImportServices services;
    services.db = &db;
    services.databasePath = f.databasePath;
    services.reopen = [&](bool allowConversion) {
        return OpenDatabaseChecked(db, w.ctx, f.databasePath, allowConversion, false);
    };
    // The backup is the export's business; here it only has to succeed.
    services.backUp = [](const QString&) { return 0; };
    services.openDownloadPage = [](const QString&, int* code) {
        *code = 2;
        return false;
    };
    ImportRequest request;
    request.mode = ImportMode::File;
    request.filePath = file;
    request.backupFolder = w.path(QStringLiteral("backups"));
    const ImportOutcome outcome = RunImport(w.ctx, services, request);

    Check(outcome.result != ImportResult::Fatal, "the import left no usable database",
          w.prompter.lastMessage);
    Check(db.IsOpen(), "the database is not open after the import");
    Check(db.Close(nullptr), "the database does not close after the import");
    Check(folderContents(w.ctx.appDataFolder) == QStringList{QString::fromLatin1(kDatabaseFileName)},
          "the import left files beside the database", folderContents(w.ctx.appDataFolder).join(u' '));
    // Extracted entries go; the safety copy stays after a failed
    // replacement, and it is the database as it was.
    QStringList left = folderContents(w.ctx.tempFolder);
    const QString safety = SafetyCopyPath(w.ctx);
    if (outcome.result == ImportResult::Failed && left.removeAll(QFileInfo(safety).fileName()) > 0)
        Check(FileBytes(safety) == f.original, "the safety copy is not the database as it was");
    Check(left.isEmpty(), "the import left files in the temporary folder", left.join(u' '));
    if (outcome.result == ImportResult::Failed) {
        Check(FileBytes(f.databasePath) == f.original, "a refused import changed the database",
              w.prompter.lastMessage);
        return 0;
    }
    Database again(w.ctx.userLocale);
    Check(OpenDatabaseChecked(again, w.ctx, f.databasePath, false, false),
          "the imported database does not open again", w.prompter.lastMessage);
    int rowId = 0, job = 0;
    (void)ReadPersistentValues(again, rowId, job, nullptr); // start-up's next read: it must be safe
    Check(again.Close(nullptr), "the imported database does not close");
    return 0;
}
