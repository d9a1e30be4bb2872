// A whole database file through the start-up open: the open or creation,
// the information record, the type and version checks and the conversion of
// an older file, then the reads the main window does first.
//
// A file the open refuses is left byte for byte as it was, with nothing
// beside it (a journal left there would change it at the next open). A file
// it accepts reads without harm and is accepted again when opened once more.

#include "DbFuzzSupport.h"

#include "app/MainWindowCore.h"
#include "app/StartUp.h"
#include "hours/DayRecords.h"
#include "hours/JobCalc.h"
#include "store/DatabaseFile.h"
#include "store/HolidayStore.h"

using namespace dbfuzz;

namespace {

FuzzWorld* world = nullptr;
// Larger files only repeat what smaller ones show and cost their size in time.
constexpr size_t kMaxFile = 256 * 1024;

QString databasePath() {
    return DatabaseFilePath(DatabaseFolder(world->ctx, QString()));
}

QStringList folderContents(const QString& folder) {
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What the main window reads first, and the month of the first job and
// employee; the results do not matter, only that reading is safe.
void readTables(Database& db) {
    int rowId = 0, defaultJob = 0;
    (void)ReadPersistentValues(db, rowId, defaultJob, nullptr);
    QList<PickerEntry> jobs, employees;
    (void)ListJobs(db, world->ctx.userLocale, jobs);
    (void)ListEmployees(db, world->ctx.userLocale, employees);
    QList<_HOLIDAY_DEF> defs;
    (void)LoadHolidayDefs(db, defs, nullptr);
    if (jobs.isEmpty() || employees.isEmpty())
        return;
    TimeSheet sheet(db, world->ctx.userLocale, world->clock, world->prompter, world->clipboard);
    sheet.jobId = jobs.first().id;
    (void)LoadJobCalcSettings(db, sheet.jobId, sheet.calc);
    SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(2026, 12, 1)), defs);
    (void)sheet.LoadMonth(employees.first().id);
    SheetColumnWidths widths{};
    bool found = false;
    (void)LoadLayout(db, employees.first().id, sheet.jobId, widths, found);
}

// The engine's own verdict on the bytes, from a copy so that the file under
// test is not touched.
bool engineFindsItSound(const QByteArray& bytes) {
    const QString copy = world->path(QStringLiteral("temp/verdict.db"));
    Check(WriteFile(copy, bytes), "cannot write the copy");
    bool ok = false;
    {
        Database db(world->ctx.userLocale);
        ok = db.Open(copy, false) && IntegrityCheck(db) == QStringLiteral("ok");
        Check(db.Close(nullptr), "the copy does not close");
    }
    QDir(world->path(QStringLiteral("temp"))).removeRecursively();
    QDir().mkpath(world->path(QStringLiteral("temp")));
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    world = new FuzzWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFile)
        return 0;
    FuzzWorld& w = *world;
    for (const char* folder : {"appdata", "documents", "temp"})
        w.clear(QString::fromLatin1(folder));
    QFile::remove(w.ctx.settingsFile);
    const QString path = databasePath();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Check(WriteFile(path, bytes), "cannot write the file");
    const QStringList beside = folderContents(w.ctx.appDataFolder);
    const bool sound = engineFindsItSound(bytes);

    {
        Database db(w.ctx.userLocale);
        // As start-up opens it: an older file is backed up and converted.
        const bool accepted = OpenDatabaseChecked(db, w.ctx, path, true, true);
        if (!accepted) {
            Check(db.Close(nullptr), "a refused file does not close");
            Check(FileBytes(path) == bytes, "a refused file was changed", w.prompter.lastMessage);
            Check(folderContents(w.ctx.appDataFolder) == beside, "a refused file has files left beside it",
                  folderContents(w.ctx.appDataFolder).join(u' '));
            return 0;
        }
        Check(db.IsOpen(), "an accepted file is not open");
        readTables(db);
        Check(db.Close(nullptr), "an accepted file does not close");
    }
    Check(folderContents(w.ctx.appDataFolder) == QStringList{QString::fromLatin1(kDatabaseFileName)},
          "an accepted file has files left beside it", folderContents(w.ctx.appDataFolder).join(u' '));
    // Damage the open does not look for can spread when the file is written
    // (the month index, a conversion); only a sound file must open again.
    if (!sound)
        return 0;
    Database again(w.ctx.userLocale);
    Check(OpenDatabaseChecked(again, w.ctx, path, false, false), "an accepted file is refused the next time",
          w.prompter.lastMessage);
    Check(again.Close(nullptr), "an accepted file does not close the next time");
    // The check the import and the backups list make of a file.
    DatabaseInfo info;
    (void)ReadDatabaseFileInfo(path, info, true, nullptr);
    return 0;
}
