#include "exchange/Conversion.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/ReplacingFile.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"
#include "grid/ColorScheme.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/DateTime.h"
#include "store/Schema.h"
#include "store/Versions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <unistd.h>

namespace {
// The file format version a converted file ends at.
const QString kVersion = QString::fromLatin1(AppInfo::kDatabaseVersion);

constexpr ConversionEntry kTable[] = {
    {"1.1", nullptr},
    {"1.2", nullptr},
    {"1.2.1", &AddJobColorColumns},
    {"1.2.2", nullptr},
};

QString latin1(const char* text) {
    return QString::fromLatin1(text);
}

void reach(const ConversionCheckpoint& checkpoint, const char* point) {
    if (checkpoint)
        checkpoint(point);
}

// Copies `from` over `to` (replacing it) and flushes the copy to the disk.
bool copyFileReplacing(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block;
    while (!(block = in.read(1 << 20)).isEmpty()) {
        if (out.write(block) != block.size())
            return false;
    }
    if (in.error() != QFileDevice::NoError || !out.flush())
        return false;
    return ::fsync(out.handle()) == 0;
}

// Puts `from` in place of `to` without a moment in which `to` is half
// written: the copy goes to a file beside it, which is then renamed over it.
bool replaceFileAtomically(const QString& from, const QString& to) {
    const QString beside = to + QStringLiteral(".restoring");
    if (!copyFileReplacing(from, beside)) {
        QFile::remove(beside);
        return false;
    }
    if (std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(beside);
        return false;
    }
    return true;
}

QString datePart(const QDate& today, const QLocale& locale) {
    return QStringLiteral("%1_%2_%3")
        .arg(locale.toString(today, QStringLiteral("MMM")), today.toString(QStringLiteral("dd")),
             today.toString(QStringLiteral("yyyy")));
}

QString backupBase(const QString& folder, const QDate& today, const QLocale& locale) {
    return QStringLiteral("%1/%2_%3_%4")
        .arg(NormalizePath(folder, false), latin1(AppInfo::kProductId), QStringLiteral("autobackup"),
             datePart(today, locale));
}

// The conversion proper: the re-stamp, the missing tables and the steps, all
// in one transaction on the file itself, with a copy of the file as it was
// kept aside for the steps and for putting it back after a reported failure.
bool convertProper(const QString& foundVersion, const QString& path, const AppContext& ctx,
                   const ConversionCheckpoint& checkpoint) {
    const QString temp = ConversionTempPath(ctx.tempFolder);
    QFile::remove(temp);
    if (!copyFileReplacing(path, temp)) {
        QFile::remove(temp);
        return false;
    }
    reach(checkpoint, "copied");

    bool ok = false;
    bool changed = false; // the file itself may have been written
    {
        Database oldDb(ctx.userLocale);
        Database newDb(ctx.userLocale);
        DatabaseInfo info;
        if (oldDb.Open(temp, false) && oldDb.SetKey() && ReadDatabaseInfo(oldDb, info, nullptr)) {
            info.version = kVersion;
            // Everything below is one transaction: SQLite's journal puts the
            // file back as it was when the process dies before the commit.
            if (newDb.Open(path, false) && newDb.SetKey() &&
                newDb.Execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"))) {
                changed = true;
                ok = WriteDatabaseInfo(newDb, info, *ctx.clock, nullptr);
                reach(checkpoint, "stamped");
                ok = ok && CreateDatabase(newDb, path, info, false, ctx.countryCode, *ctx.clock, nullptr);
                reach(checkpoint, "tables created");
                const auto table = ConversionTable();
                std::size_t from = table.size();
                for (std::size_t i = 0; i < table.size(); ++i) {
                    if (foundVersion.compare(latin1(table[i].version), Qt::CaseInsensitive) == 0)
                        from = i;
                }
                ok = ok && from < table.size();
                for (std::size_t i = from; ok && i < table.size(); ++i) {
                    if (table[i].step)
                        ok = table[i].step(latin1(table[i].version), oldDb, newDb, checkpoint, nullptr);
                }
                reach(checkpoint, "steps done");
                if (ok)
                    ok = newDb.Execute(QStringLiteral("COMMIT TRANSACTION"));
                if (!ok)
                    (void)newDb.Execute(QStringLiteral("ROLLBACK TRANSACTION"));
                else
                    reach(checkpoint, "committed");
            }
        }
        // Only read from, and written in one committed or rolled back transaction.
        (void)oldDb.Close(nullptr);
        (void)newDb.Close(nullptr);
    }
    // The rollback has already put the file back; the copy goes over it as
    // well, so that even a file the engine could not roll back comes back.
    if (!ok && changed)
        replaceFileAtomically(temp, path);
    QFile::remove(temp);
    return ok;
}
} // namespace

std::span<const ConversionEntry> ConversionTable() {
    return kTable;
}

QString AutoBackupCopyPath(const QString& folder, const QDate& today, const QLocale& locale) {
    return backupBase(folder, today, locale) + QStringLiteral(".db");
}

QString AutoBackupArchivePath(const QString& folder, const QDate& today, const QLocale& locale) {
    const QString base = backupBase(folder, today, locale);
    QString path = base + QStringLiteral(".zip");
    for (int n = 2; n <= 99 && QFileInfo::exists(path); ++n)
        path = base + QStringLiteral(" (%1).zip").arg(n);
    return path;
}

QString ConversionTempPath(const QString& tempFolder) {
    return NormalizePath(tempFolder, false) + QStringLiteral("/018278916424422172434598");
}

bool AutoBackup(const QString& databasePath, const AppContext& ctx, const ConversionCheckpoint& checkpoint) {
    const QString folder = BackupsFolder(ctx);
    const QDate today = ctx.clock->today();
    // The copy is made in a folder of its own among the temporary files: in
    // the backups folder a copy cut short by a crash would sit there under a
    // backup's name (".db") for the backups list and the pruning to count.
    // Its name is the archive entry's.
    QTemporaryDir work(QDir(ctx.tempFolder).filePath(QStringLiteral("qmk_autobackup_XXXXXX")));
    if (!work.isValid())
        return false;
    const QString copy = AutoBackupCopyPath(work.path(), today, ctx.userLocale);
    if (!copyFileReplacing(databasePath, copy)) {
        QFile::remove(copy);
        return false;
    }
    reach(checkpoint, "backup copied");

    // The copy records when it was made; the backup goes on without it, so
    // the results below are not looked at.
    {
        Database db(ctx.userLocale);
        if (db.Open(copy, false) && db.SetKey()) {
            const QString now = db.EncryptDateTime(DateTime::fromQDateTime(ctx.clock->now().toUTC()));
            int id = 0;
            bool found = false;
            namespace I = Schema::Info;
            if (db.Query(QStringLiteral("SELECT `%1` FROM `%2`").arg(I::kId, I::kTable)) == Database::Row)
                found = db.ColumnInt(0, id);
            (void)db.Finalize();
            if (found && !now.isEmpty())
                (void)db.Execute(QStringLiteral("UPDATE `%1` SET `%2`=%3 WHERE `%4`=%5")
                                     .arg(I::kTable, I::kLastBackup, now, I::kId, QString::number(id)));
        }
        (void)db.Close(nullptr);
    }

    // The archive is written under a name no backup list reads and renamed
    // once complete, so a crash never leaves a half archive among the backups.
    const QString archive = AutoBackupArchivePath(folder, today, ctx.userLocale);
    const QString partial = archive + QStringLiteral(".part");
    bool ok = ZipOneFile(partial, copy);
    reach(checkpoint, "backup archived");
    // One rename, which replaces the last name when all 99 are taken.
    ok = ok && ReplaceFileWith(partial, archive, nullptr);
    QFile::remove(partial);
    QFile::remove(copy);
    return ok;
}

int ConvertDatabase(const QString& foundVersion, const QString& databasePath, bool makeBackup,
                    const AppContext& ctx, const ConversionCheckpoint& checkpoint) {
    if (foundVersion.compare(kVersion, Qt::CaseInsensitive) == 0)
        return ConvertNotNeeded;
    bool known = false;
    for (const ConversionEntry& entry : ConversionTable())
        known = known || foundVersion.compare(latin1(entry.version), Qt::CaseInsensitive) == 0;
    if (!known)
        return CompareVersions(foundVersion, kVersion) == 1 ? ConvertNewer : ConvertFailed;
    if (makeBackup && !AutoBackup(databasePath, ctx, checkpoint)) {
        ctx.prompter->message(
            SF(Str::ConvBackupFailed, {foundVersion, kVersion, latin1(AppInfo::kSupportAddress)}),
            PromptIcon::Error);
        return ConvertFailed;
    }
    return convertProper(foundVersion, databasePath, ctx, checkpoint) ? ConvertConverted : ConvertFailed;
}

bool AddJobColorColumns(const QString& version, Database& oldDb, Database& newDb,
                        const ConversionCheckpoint& checkpoint, QString* error) {
    (void)version;
    (void)oldDb;
    namespace J = Schema::Job;
    const Schema::Name jobs = J::kTable;
    for (const Schema::Name column : J::kColors) {
        if (!newDb.Execute(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` INTEGER").arg(jobs, column),
                           error))
            return false;
        reach(checkpoint, "column added");
    }

    QList<int> ids;
    int r = newDb.Query(QStringLiteral("SELECT `%1` FROM `%2`").arg(J::kId, jobs), error);
    while (r == Database::Row) {
        int id = 0;
        if (!newDb.ColumnInt(0, id, error)) {
            (void)newDb.Finalize(nullptr); // the read's failure is the one to report
            return false;
        }
        ids << id;
        r = newDb.NextRow(error);
    }
    (void)newDb.Finalize(nullptr); // the steps were checked
    if (r == Database::Failed)
        return false;

    _COLOR_SCHEME scheme = Theme(0);
    for (const int id : ids) {
        QString sql = QStringLiteral("UPDATE `%1` SET ").arg(jobs);
        for (int i = 0; i < _COLOR_SCHEME::Count; ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += QStringLiteral("`%1`=%2").arg(J::kColors[i], QString::number(int(scheme[i])));
        }
        sql += QStringLiteral(" WHERE `%1`=%2").arg(J::kId, QString::number(id));
        if (!newDb.Execute(sql, error))
            return false;
        reach(checkpoint, "job coloured");
        _COLOR_SCHEME next;
        (void)NextTheme(scheme, &next); // a theme always has a next one
        scheme = next;
    }

    if (!newDb.Execute(QStringLiteral("DROP TABLE `%1`").arg(Schema::Layout::kTable), error))
        return false;
    reach(checkpoint, "layouts dropped");
    if (!Schema::CreateMissingTables(newDb, nullptr, error))
        return false;
    return Schema::TableExists(newDb, Schema::Layout::kTable, error);
}
