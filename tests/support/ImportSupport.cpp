/*
 * Builds the files that import tests feed in, and the program-side rig that receives them.
 * ImportFiles writes everything under the test context's temporary folder. Valid databases are
 * made through the program's own OpenDatabase and WriteDatabaseInfo, and archives of them through
 * ZipOneFile. Malformed inputs are written with minizip or raw sqlite3 so they can differ from
 * anything the program writes. ImportRig opens the real database in the data folder and fills
 * ImportServices with lambdas that record their arguments and answer from fields the test sets
 * beforehand. The lambdas capture `this`, so the rig must outlive any use of `services`.
 */
#include "support/ImportSupport.h"

#include "app/StartUp.h"
#include "exchange/DatabaseExport.h"
#include "exchange/Zip.h"
#include "store/DatabaseFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <sqlite3.h>

namespace {
// An archive of the given entries written with minizip directly, so that the
// test can make what the program's own writer never would.
void writeZip(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries, int level = 8) {
    // An ASSERT here returns from writeZip only, not from the calling test, though the failure is
    // still recorded. Level 0 selects method 0 (stored); any other level deflates.
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi{};
        ASSERT_EQ(zipOpenNewFileInZip64(zf, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr,
                                        level == 0 ? 0 : Z_DEFLATED, level, 0),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zf, data.constData(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zf), ZIP_OK);
    }
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads column f1 of every row of `t2`, sorted. The loop stops on any result other than Row; only
// Failed is reported as an error.
QStringList jobNames(Database& db) {
    QStringList names;
    int r = db.Query(QStringLiteral("SELECT `f1` FROM `t2` ORDER BY `f1`"));
    while (r == Database::Row) {
        QString name;
        EXPECT_TRUE(db.ColumnText(0, name));
        names << name;
        r = db.NextRow();
    }
    EXPECT_NE(r, Database::Failed);
    (void)db.Finalize(nullptr); // the steps were checked
    return names;
}
} // namespace

QString ImportFiles::workFolder() {
    const QString folder = m_t.path(QStringLiteral("work"));
    QDir().mkpath(folder);
    return folder;
}

QString ImportFiles::write(const QString& relPath, const QByteArray& bytes) {
    const QString path = m_t.path(relPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

QString ImportFiles::plainDatabase(const QString& relPath, const QString& jobName,
                                   const QDateTime& lastBackupUtc, const QString& version,
                                   const QString& typeTag) {
    // Any old file is removed first so that OpenDatabase creates a fresh database rather than
    // opening a leftover one.
    const QString path = m_t.path(relPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    Database db(m_t.ctx.userLocale);
    QString error;
    EXPECT_TRUE(OpenDatabase(db, path, CurrentDatabaseInfo(), 0, m_t.clock, &error)) << error.toStdString();
    EXPECT_TRUE(db.Execute(
        QStringLiteral("INSERT INTO `t2` (`f1`) VALUES ('%1')").arg(Database::QuoteText(jobName)), &error))
        << error.toStdString();
    // The info is written again after creation so that a test can give the file a version and type
    // tag other than the current ones.
    DatabaseInfo info = CurrentDatabaseInfo();
    info.version = version;
    info.typeTag = typeTag;
    EXPECT_TRUE(WriteDatabaseInfo(db, info, m_t.clock, &error)) << error.toStdString();
    if (lastBackupUtc.isValid()) {
        // The time is converted to UTC and stored encrypted in `t0`.`f5`. An invalid QDateTime
        // skips this, and the file keeps whatever the new database holds there.
        const QString blob = db.EncryptDateTime(DateTime::fromQDateTime(lastBackupUtc.toUTC()), &error);
        EXPECT_TRUE(db.Execute(QStringLiteral("UPDATE `t0` SET `f5` = %1").arg(blob), &error))
            << error.toStdString();
    }
    EXPECT_TRUE(db.Close(nullptr));
    return path;
}

QString ImportFiles::archive(const QString& relPath, const QString& jobName, const QDateTime& lastBackupUtc,
                             const QString& version) {
    // The counter gives each archive's database its own folder (work/1/, work/2/, ...), so every
    // archive holds an entry of the same name without the files overwriting one another.
    const QString entry = QStringLiteral("work/%1/Quillmark_Hourlog_Dec_12_2026.db").arg(++m_counter);
    const QString db = plainDatabase(entry, jobName, lastBackupUtc, version);
    const QString path = m_t.path(relPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(ZipOneFile(path, db));
    return path;
}

QString ImportFiles::foreignZip(const QString& relPath) {
    const QString path = m_t.path(relPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // One entry of 2500 bytes: five bytes repeated 500 times.
    writeZip(path, {{"holiday.jpg", QByteArray("JPEG?").repeated(500)}});
    return path;
}

QList<std::pair<QString, QString>> ImportFiles::hostile() {
    // Every case is built from this one valid database, so each input differs from an acceptable
    // one only by the flaw named in its description.
    const QByteArray good = readAll(plainDatabase(QStringLiteral("work/good.db"), QStringLiteral("Good")));
    QList<std::pair<QString, QString>> out;

    const QString two = m_t.path(QStringLiteral("hostile/two-entries.zip"));
    // The hostile/ folder is created once here, and the later files in it rely on that.
    QDir().mkpath(QFileInfo(two).absolutePath());
    writeZip(two, {{"a.db", good}, {"b.db", good}});
    out.append({QStringLiteral("a zip with two entries"), two});

    const QString climb = m_t.path(QStringLiteral("hostile/climb.zip"));
    writeZip(climb, {{"../../evil.db", good}});
    out.append({QStringLiteral("a zip whose entry climbs out"), climb});

    // Stored, so that the flipped byte is in the entry's data, not in the deflate stream.
    const QString crc = m_t.path(QStringLiteral("hostile/wrong-crc.zip"));
    writeZip(crc, {{"data.db", good}}, 0);
    {
        QByteArray bytes = readAll(crc);
        // Finds the SQLite header text inside the stored entry and alters a byte 200 bytes past
        // it, still inside the entry's data. The CRC recorded in the archive then no longer
        // matches, and write() replaces the file at the same path.
        const qsizetype at = bytes.indexOf("SQLite format 3") + 200;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        write(QStringLiteral("hostile/wrong-crc.zip"), bytes);
    }
    out.append({QStringLiteral("a zip with a wrong CRC"), crc});

    // Only the first 1500 bytes of the valid database.
    out.append({QStringLiteral("a truncated database"),
                write(QStringLiteral("hostile/truncated.db"), good.left(1500))});

    const QString foreign = m_t.path(QStringLiteral("hostile/foreign.db"));
    {
        sqlite3* h = nullptr;
        // Made with sqlite3 directly, so the file is a real SQLite database that has none of the
        // program's tables or info.
        sqlite3_open(QFile::encodeName(foreign).constData(), &h);
        sqlite3_exec(h, "CREATE TABLE notes(a TEXT); INSERT INTO notes VALUES('x');", nullptr, nullptr,
                     nullptr);
        sqlite3_close(h);
    }
    out.append({QStringLiteral("a database of another program"), foreign});

    // Plain text of 3000 bytes behind a .zip name.
    out.append({QStringLiteral("a file named .zip that is none"),
                write(QStringLiteral("hostile/letter.zip"), QByteArray("Dear Ann,\n").repeated(300))});
    out.append({QStringLiteral("an empty file"), write(QStringLiteral("hostile/empty.db"), QByteArray())});
    return out;
}

QStringList ImportFiles::jobNamesIn(TestContext& t, const QString& path) {
    QString file = path;
    QTemporaryDir folder;
    // The suffix test ignores case. Extraction goes into a QTemporaryDir that is removed when this
    // function returns.
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        QStringList extracted;
        // Markers in place of names let a test that compares lists see why no names were read.
        if (!UnzipAll(path, folder.path(), &extracted) || extracted.size() != 1)
            return {QStringLiteral("<not a one-entry archive>")};
        file = extracted.first();
    }
    Database db(t.ctx.userLocale);
    if (!db.Open(file, false))
        return {QStringLiteral("<cannot open>")};
    const QStringList names = jobNames(db);
    EXPECT_TRUE(db.Close(nullptr));
    return names;
}

ImportRig::ImportRig(TestContext& context) : t(context), db(context.ctx.userLocale) {
    databasePath = DatabaseFilePath(t.ctx.appDataFolder);
    // The database and its safety copy are deleted and the backups folder emptied, so every rig
    // starts from a database that OpenDatabaseChecked creates anew.
    QFile::remove(databasePath);
    QFile::remove(SafetyCopyPath(t.ctx));
    backupFolder = t.path(QStringLiteral("backups"));
    QDir(backupFolder).removeRecursively();
    QDir().mkpath(backupFolder);
    EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, databasePath, true, false));

    services.db = &db;
    services.databasePath = databasePath;
    // failReopensAfterReplacement counts down: with 2, the next two calls return false without
    // touching the database, and the third really reopens.
    services.reopen = [this](bool allowConversion) {
        // Only reopenings after a replacement can be made to fail here.
        if (failReopensAfterReplacement > 0) {
            --failReopensAfterReplacement;
            return false;
        }
        return OpenDatabaseChecked(db, t.ctx, databasePath, allowConversion, false);
    };
    // The database export itself, without questions.
    services.backUp = [this](const QString& path) {
        // The path is recorded before anything else, so it appears even when a nonzero
        // backUpResult is returned without writing a file.
        backups << path;
        if (backUpResult != 0)
            return backUpResult;
        DatabaseExportEnv env;
        env.reopen = [this] { return OpenDatabaseChecked(db, t.ctx, databasePath, false, false); };
        return ExportDatabaseToFile(db, t.ctx, env, path, false);
    };
    services.openDownloadPage = [this](const QString& address, int* code) {
        pagesOpened << address;
        // When pageOpens is false, 2 is written through `code`, so callers must pass a valid
        // pointer.
        if (!pageOpens)
            *code = 2;
        return pageOpens;
    };
}

ImportRig::~ImportRig() {
    EXPECT_TRUE(db.Close(nullptr));
}

void ImportRig::addJob(const QString& name) {
    QString error;
    EXPECT_TRUE(db.Execute(
        QStringLiteral("INSERT INTO `t2` (`f1`) VALUES ('%1')").arg(Database::QuoteText(name)), &error))
        << error.toStdString();
}

QStringList ImportRig::jobNames() {
    return db.IsOpen() ? ::jobNames(db) : QStringList{QStringLiteral("<closed>")};
}

QByteArray ImportRig::databaseBytes() const {
    return readAll(databasePath);
}

void ImportRig::makeUnusable() {
    // The database is closed first so its file can be overwritten. It then holds 7000 bytes of
    // text and `db` stays closed, so jobNames() gives "<closed>".
    EXPECT_TRUE(db.Close(nullptr));
    QFile f(databasePath);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("damaged").repeated(1000));
}
