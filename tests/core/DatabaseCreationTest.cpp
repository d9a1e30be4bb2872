// Creating a new database: a process killed at any moment of it, or a
// failing disk, leaves either no usable file (the next start creates it
// again) or the complete one.

#include "app/StartUp.h"
#include "store/DatabaseFile.h"
#include "store/HolidayStore.h"
#include "support/ChildProcess.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>

namespace {

// A file system for the engine that counts every operation that changes a
// file (open, write, truncate, sync, close, delete) and either kills the
// process just before the one numbered `killAt` or makes the one numbered
// `failAt` fail as a full disk would. It stands in for the default one, so
// the program's own code runs unchanged on top of it.
struct KillingFileSystem {
    static inline sqlite3_vfs* real = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods io{};
    static inline long operations = 0;
    static inline long killAt = 0; // 0: never
    static inline long failAt = 0; // 0: never

    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
    };

    // Counts one operation; true when it is to fail.
    static bool step() {
        ++operations;
        if (killAt > 0 && operations == killAt)
            ::raise(SIGKILL);
        return failAt > 0 && operations == failAt;
    }
    static sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

    static int xClose(sqlite3_file* f) {
        step();
        return inner(f)->pMethods->xClose(inner(f));
    }
    static int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
        return inner(f)->pMethods->xRead(inner(f), b, n, o);
    }
    static int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        if (step())
            return SQLITE_FULL;
        return inner(f)->pMethods->xWrite(inner(f), b, n, o);
    }
    static int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
        if (step())
            return SQLITE_IOERR_TRUNCATE;
        return inner(f)->pMethods->xTruncate(inner(f), size);
    }
    static int xSync(sqlite3_file* f, int flags) {
        if (step())
            return SQLITE_IOERR_FSYNC;
        return inner(f)->pMethods->xSync(inner(f), flags);
    }
    static int xFileSize(sqlite3_file* f, sqlite3_int64* size) {
        return inner(f)->pMethods->xFileSize(inner(f), size);
    }
    static int xLock(sqlite3_file* f, int l) { return inner(f)->pMethods->xLock(inner(f), l); }
    static int xUnlock(sqlite3_file* f, int l) { return inner(f)->pMethods->xUnlock(inner(f), l); }
    static int xCheckReservedLock(sqlite3_file* f, int* r) {
        return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
    }
    static int xFileControl(sqlite3_file* f, int op, void* arg) {
        return inner(f)->pMethods->xFileControl(inner(f), op, arg);
    }
    static int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
    static int xDeviceCharacteristics(sqlite3_file* f) {
        return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
    }

    static int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        File* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        if (step())
            return SQLITE_CANTOPEN;
        file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
        if (rc == SQLITE_OK)
            file->base.pMethods = &io;
        else if (file->inner->pMethods)
            file->inner->pMethods->xClose(file->inner);
        return rc;
    }
    static int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
        if (step())
            return SQLITE_IOERR_DELETE;
        return real->xDelete(real, name, syncDir);
    }
    static int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
        return real->xAccess(real, name, flags, out);
    }
    static int xFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
        return real->xFullPathname(real, name, n, out);
    }
    static void* xDlOpen(sqlite3_vfs*, const char* name) { return real->xDlOpen(real, name); }
    static void xDlError(sqlite3_vfs*, int n, char* out) { real->xDlError(real, n, out); }
    static void (*xDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return real->xDlSym(real, h, sym); }
    static void xDlClose(sqlite3_vfs*, void* h) { real->xDlClose(real, h); }
    static int xRandomness(sqlite3_vfs*, int n, char* out) { return real->xRandomness(real, n, out); }
    static int xSleep(sqlite3_vfs*, int us) { return real->xSleep(real, us); }
    static int xCurrentTime(sqlite3_vfs*, double* t) { return real->xCurrentTime(real, t); }
    static int xGetLastError(sqlite3_vfs*, int n, char* out) { return real->xGetLastError(real, n, out); }

    // Makes this file system the engine's default from now on.
    static void install(long killBefore, long failOn = 0) {
        if (!real) {
            real = sqlite3_vfs_find(nullptr);
            io.iVersion = 1;
            io.xClose = xClose;
            io.xRead = xRead;
            io.xWrite = xWrite;
            io.xTruncate = xTruncate;
            io.xSync = xSync;
            io.xFileSize = xFileSize;
            io.xLock = xLock;
            io.xUnlock = xUnlock;
            io.xCheckReservedLock = xCheckReservedLock;
            io.xFileControl = xFileControl;
            io.xSectorSize = xSectorSize;
            io.xDeviceCharacteristics = xDeviceCharacteristics;
            vfs.iVersion = 1;
            vfs.szOsFile = int(sizeof(File)) + real->szOsFile;
            vfs.mxPathname = real->mxPathname;
            vfs.zName = "killing";
            vfs.xOpen = xOpen;
            vfs.xDelete = xDelete;
            vfs.xAccess = xAccess;
            vfs.xFullPathname = xFullPathname;
            vfs.xDlOpen = xDlOpen;
            vfs.xDlError = xDlError;
            vfs.xDlSym = xDlSym;
            vfs.xDlClose = xDlClose;
            vfs.xRandomness = xRandomness;
            vfs.xSleep = xSleep;
            vfs.xCurrentTime = xCurrentTime;
            vfs.xGetLastError = xGetLastError;
        }
        operations = 0;
        killAt = killBefore;
        failAt = failOn;
        sqlite3_vfs_register(&vfs, 1);
    }
    static void uninstall() {
        killAt = failAt = 0;
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
};

// Creates the database at `path` the way the first start does.
bool CreateAsAtFirstStart(TestContext& t, const QString& path, QString* error) {
    Database db(t.ctx.userLocale);
    const bool ok = OpenDatabase(db, path, CurrentDatabaseInfo(), 1, t.clock, error);
    EXPECT_TRUE(db.Close(nullptr));
    return ok;
}

// Opens `path` with the start-up procedure and checks that it holds every
// part of a new database.
void ExpectCompleteAfterStartUp(TestContext& t, const QString& path, const std::string& what) {
    Database db(t.ctx.userLocale);
    ASSERT_TRUE(OpenDatabaseChecked(db, t.ctx, path, true, true))
        << what << ": " << t.prompter.messages().join(u'|').toStdString();
    EXPECT_TRUE(t.prompter.calls.empty()) << what;
    DatabaseInfo info;
    QString error;
    EXPECT_TRUE(ReadDatabaseInfo(db, info, &error)) << what << ": " << error.toStdString();
    EXPECT_EQ(info.typeTag, QStringLiteral("QMKHL")) << what;
    QList<_HOLIDAY_DEF> holidays;
    EXPECT_TRUE(LoadHolidayDefs(db, holidays, &error)) << what << ": " << error.toStdString();
    EXPECT_EQ(holidays.size(), 6) << what;
    int rowId = -1, defaultJob = -1;
    EXPECT_TRUE(ReadPersistentValues(db, rowId, defaultJob, &error)) << what << ": " << error.toStdString();
    ASSERT_EQ(
        db.Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE 't_'")),
        Database::Row);
    int tables = 0;
    EXPECT_TRUE(db.ColumnInt(0, tables));
    EXPECT_TRUE(db.Finalize(nullptr));
    EXPECT_EQ(tables, 7) << what;
    EXPECT_TRUE(db.Close(nullptr));
    EXPECT_TRUE(ReadDatabaseFileInfo(path, info, true, &error)) << what << ": " << error.toStdString();
}

// How many file operations one creation takes.
long OperationsOfACreation() {
    TestContext t;
    KillingFileSystem::install(0);
    QString error;
    const bool created = CreateAsAtFirstStart(t, t.path(QStringLiteral("count.qmkhldb")), &error);
    const long total = KillingFileSystem::operations;
    KillingFileSystem::uninstall();
    EXPECT_TRUE(created) << error.toStdString();
    return total;
}

} // namespace

TEST(DatabaseCreation, KilledAtAnyPointLeavesNothingUsableOrTheWholeFile) {
    const long total = OperationsOfACreation();
    ASSERT_GT(total, 5);

    // Points spread over the whole creation, and every one of its last
    // operations, where the file is closed, renamed and opened again.
    QList<long> points;
    const long stride = std::max(1L, total / 40);
    for (long n = 1; n <= total; n += stride)
        points << n;
    for (long n = std::max(1L, total - 12); n <= total; ++n)
        if (!points.contains(n))
            points << n;

    int leftNothing = 0, leftComplete = 0;
    for (long point : points) {
        TestContext t;
        const QString path = DatabaseFilePath(t.ctx.appDataFolder);
        const std::string what =
            "killed before operation " + std::to_string(point) + " of " + std::to_string(total);

        int status = 0;
        RunInChild(
            [&](int) {
                KillingFileSystem::install(point);
                QString error;
                CreateAsAtFirstStart(t, path, &error);
            },
            &status);
        // The child died of the kill; it never got as far as its end.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << what << ": status " << status;

        if (QFileInfo(path).size() > 0)
            ++leftComplete;
        else
            ++leftNothing;
        ExpectCompleteAfterStartUp(t, path, what);
        EXPECT_FALSE(QFile::exists(NewDatabaseBuildPath(path))) << what;
    }
    // The kills fell both before and after the file took its place.
    EXPECT_GT(leftNothing, 0);
    EXPECT_GT(leftComplete, 0);
}

// A disk that fails any one operation of the creation (full, or a file that
// cannot be opened): the creation says so, leaves a missing file missing and
// an empty one empty, or, when only opening the finished file failed, the
// complete file; nothing of the build is left behind.
TEST(DatabaseCreation, AFailingDiskLeavesThePathAsItWasOrComplete) {
    const long total = OperationsOfACreation();
    for (bool emptyFileFirst : {false, true}) {
        for (long point = 1; point <= total; ++point) {
            TestContext t;
            const QString path = DatabaseFilePath(t.ctx.appDataFolder);
            const std::string what = std::string(emptyFileFirst ? "empty file" : "no file") + ", operation " +
                                     std::to_string(point) + " of " + std::to_string(total) + " failing";
            if (emptyFileFirst) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            }
            KillingFileSystem::install(0, point);
            QString error;
            const bool created = CreateAsAtFirstStart(t, path, &error);
            KillingFileSystem::uninstall();

            EXPECT_FALSE(QFile::exists(NewDatabaseBuildPath(path))) << what;
            EXPECT_FALSE(QFile::exists(NewDatabaseBuildPath(path) + QStringLiteral("-journal"))) << what;
            if (!created) {
                EXPECT_FALSE(error.isEmpty()) << what;
                EXPECT_EQ(QFile::exists(path), emptyFileFirst || QFileInfo(path).size() > 0) << what;
            }
            // As it was (created now) or complete (opened as it is).
            ExpectCompleteAfterStartUp(t, path, what);
        }
    }
}
