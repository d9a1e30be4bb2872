#pragma once

// The seed files of the database fuzz targets, made with the program's own
// creation code: time sheet databases of the versions the program meets
// (current, older ones it converts, a newer one, foreign or damaged ones)
// and archives of them as exports write them. A target writes its seeds
// when QM_FUZZ_WRITE_SEEDS names a folder (see make_corpus.sh).

#include "DbFuzzSupport.h"

#include "exchange/Zip.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/Schema.h"

#include <QTime>
#include <minizip/zip.h>

namespace dbfuzz {

struct SeedDb {
    QString version = QStringLiteral("1.2.3");
    QString typeTag = QStringLiteral("QMKHL");
    bool withoutJobColours = false; // as files before 1.2.1
    bool withoutInfo = false;
    bool wal = false;
    int pageSize = 512; // small pages make small files; 0 keeps the engine's default
};

inline void SeedExec(Database& db, const QString& sql) {
    int id = 0;
    QString error;
    if (!db.Execute(sql, &id, &error))
        Fail("seed statement failed", sql + QStringLiteral(": ") + error);
}

// A database with a job, two employees (one with a password), records,
// a column layout and the persistent values, at `path`.
inline void WriteSeedDatabase(FuzzWorld& w, const QString& path, const SeedDb& spec) {
    QFile::remove(path);
    Database db(w.ctx.userLocale);
    QString error;
    if (!OpenDatabase(db, path, CurrentDatabaseInfo(), 1, w.clock, &error))
        Fail("seed database cannot be made", error);
    JobRecord job;
    job.name = QStringLiteral("Office");
    job.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(9, 0));
    job.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(17, 0));
    job.flags = 5;
    job.lunchMinutes = 30;
    job.lunchThresholdMinutes = 300;
    int jobId = 0;
    if (!db.Execute(InsertJobSql(job), &jobId, &error))
        Fail("seed job", error);
    const int ann = AddEmployee(db, w.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), {}}).employeeId;
    const int kim =
        AddEmployee(db, w.prompter, {QStringLiteral("Park"), QStringLiteral("Kim"), QStringLiteral("pw")})
            .employeeId;
    const auto at = [](int h, int m) {
        return Database::DateTimeLiteral(DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(h, m)));
    };
    const auto day = [](int d) {
        return Database::DateTimeLiteral(DateTime::fromDateAndTime(QDate(2026, 12, d), QTime(0, 0, 30)));
    };
    SeedExec(db, QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8`) VALUES "
                                "(%1, %2, %3, %4, %5, %6, %7, '12', 'visit'), "
                                "(%1, %2, %8, %4, Null, Null, %7, '', ''), "
                                "(%1, %9, %3, Null, Null, Null, Null, '', 'note')")
                     .arg(jobId)
                     .arg(ann)
                     .arg(day(1), at(9, 0), at(12, 0), at(12, 30), at(17, 0), day(2))
                     .arg(kim));
    SeedExec(db, QStringLiteral("INSERT INTO `t4` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, "
                                "`fa`) VALUES (%1, 120, 60, 60, 60, 60, 40, 40, 80, %2)")
                     .arg(ann)
                     .arg(jobId));
    if (!WritePersistentValues(db, 0, jobId, &error))
        Fail("seed persistent values", error);
    DatabaseInfo info = CurrentDatabaseInfo();
    info.version = spec.version;
    info.typeTag = spec.typeTag;
    if (!WriteDatabaseInfo(db, info, w.clock, &error))
        Fail("seed information record", error);
    if (spec.withoutJobColours)
        for (const Schema::Name column : Schema::Job::kColors)
            SeedExec(db, QStringLiteral("ALTER TABLE `t2` DROP COLUMN `%1`").arg(column));
    if (spec.withoutInfo)
        SeedExec(db, QStringLiteral("DROP TABLE `t0`"));
    if (spec.pageSize > 0) {
        SeedExec(db, QStringLiteral("PRAGMA page_size = %1").arg(spec.pageSize));
        SeedExec(db, QStringLiteral("VACUUM"));
    }
    if (spec.wal) {
        (void)db.Query(QStringLiteral("PRAGMA journal_mode = WAL")); // the mode is the file's from now on
        (void)db.Finalize(nullptr);
    }
    if (!db.Close(&error))
        Fail("seed close", error);
}

// An archive written with minizip directly, so that it can hold what the
// program's own writer never would (two entries, a name that climbs out).
inline void WriteRawZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries) {
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        Fail("seed zip", path);
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi{};
        if (zipOpenNewFileInZip64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 8, 0) !=
                ZIP_OK ||
            zipWriteInFileInZip(zf, data.constData(), unsigned(data.size())) != ZIP_OK ||
            zipCloseFileInZip(zf) != ZIP_OK)
            Fail("seed zip entry", path);
    }
    if (zipClose(zf, nullptr) != ZIP_OK)
        Fail("seed zip close", path);
}

// The database seeds by name, as files in `folder` of the world.
inline QList<std::pair<QString, QByteArray>> SeedDatabases(FuzzWorld& w) {
    const QString folder = w.path(QStringLiteral("seeds"));
    QDir().mkpath(folder);
    QList<std::pair<QString, SeedDb>> specs;
    specs.append({QStringLiteral("current"), SeedDb{}});
    SeedDb big;
    big.pageSize = 0;
    specs.append({QStringLiteral("current-4k-pages"), big});
    SeedDb v122;
    v122.version = QStringLiteral("1.2.2");
    specs.append({QStringLiteral("v1.2.2"), v122});
    SeedDb v121;
    v121.version = QStringLiteral("1.2.1");
    v121.withoutJobColours = true;
    specs.append({QStringLiteral("v1.2.1"), v121});
    SeedDb v11 = v121;
    v11.version = QStringLiteral("1.1");
    specs.append({QStringLiteral("v1.1"), v11});
    SeedDb newer;
    newer.version = QStringLiteral("2.0");
    specs.append({QStringLiteral("newer"), newer});
    SeedDb foreign;
    foreign.typeTag = QStringLiteral("OTHER");
    specs.append({QStringLiteral("other-type"), foreign});
    SeedDb noInfo;
    noInfo.withoutInfo = true;
    specs.append({QStringLiteral("no-info"), noInfo});
    SeedDb wal;
    wal.wal = true;
    specs.append({QStringLiteral("wal"), wal});

    QList<std::pair<QString, QByteArray>> out;
    for (const auto& [name, spec] : specs) {
        const QString path = folder + u'/' + name + QStringLiteral(".db");
        WriteSeedDatabase(w, path, spec);
        out.append({name, FileBytes(path)});
    }
    return out;
}

inline void WriteSeedFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    QDir().mkpath(folder);
    if (!WriteFile(folder + u'/' + name, bytes))
        Fail("cannot write a seed", folder + u'/' + name);
}

} // namespace dbfuzz
