/*
 * Packs the whole database into a zip archive in the temporary folder, then either copies it to a
 * chosen path or attaches it to a new mail message. PrepareDatabaseArchive does the shared work.
 * It stamps the export time, runs VACUUM, closes the database, copies its file, calls env.reopen
 * and zips the copy. ExportDatabaseToFile and EmailDatabase each call it first and then deliver
 * the archive. The database is closed between the copy and the reopen, and a failed close or
 * reopen is returned as DbExportFatal. Mail text and suggested names come from the clock's date
 * and the user's locale.
 */
#include "exchange/DatabaseExport.h"

#include "base/AppContext.h"
#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Prompter.h"
#include "base/ReplacingFile.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/CsvExport.h"
#include "store/Database.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Latin-1 conversions of the product constants, built once for the message templates below.
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);
const QString kProductId = QString::fromLatin1(AppInfo::kProductId);
const QString kProductName = QString::fromLatin1(AppInfo::kProductName);

// Every failure in this file reaches the user through this error box on the context's prompter.
void error(const AppContext& ctx, const QString& text) {
    ctx.prompter->message(text, PromptIcon::Error);
}

// The locale's short date with the year in full.
QString dateText(const QDate& date, const QLocale& locale) {
    // A short format of "M/d/yy" becomes "M/d/yyyy", so 6 Dec 2026 reads 12/6/2026; a format that
    // already holds yyyy is left as it is.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(date, format);
}

namespace I = Schema::Info;

// The stored time of the last export, as its raw bytes.
bool readExportTime(Database& db, QByteArray& value) {
    // True only when the query yields a row and its first column reads as a blob; Finalize runs in
    // every case so no statement is left open.
    const bool ok =
        db.Query(QStringLiteral("SELECT `%1` FROM `%2`").arg(I::kLastBackup, I::kTable)) == Database::Row &&
        db.ColumnBlob(0, value);
    (void)db.Finalize(); // the step was checked
    return ok;
}
} // namespace

bool RecordExportTime(Database& db, const QDateTime& nowUtc, QString* error) {
    // The encrypted time comes back as text that is spliced straight into the UPDATE below; an
    // empty result is taken as failure, with whatever EncryptDateTime put in error.
    const QString value = db.EncryptDateTime(DateTime::fromQDateTime(nowUtc), error);
    if (value.isEmpty())
        return false;
    int changed = 0;
    if (!db.ExecuteCounted(QStringLiteral("UPDATE `%1` SET `%2`=%3").arg(I::kTable, I::kLastBackup, value),
                           changed, error))
        return false;
    // No changed rows means the information table has no record to update, which is reported as
    // missing data rather than as success.
    if (changed == 0) {
        if (error)
            *error = S(Str::DbInfoMissing);
        return false;
    }
    return true;
}

int PrepareDatabaseArchive(Database& db, const AppContext& ctx, const DatabaseExportEnv& env,
                           const QString& baseName, QString* archivePath) {
    WaitCursor wait(*ctx.prompter);
    const QDate today = ctx.clock->today();
    // The copy carries the time it was exported, which the import shows.
    QByteArray previousTime;
    // The old value is read before RecordExportTime overwrites it, so that a cancelled export can
    // put it back; havePrevious false means there is nothing to restore.
    const bool havePrevious = readExportTime(db, previousTime);
    QString dbError;
    if (!RecordExportTime(db, ctx.clock->now().toUTC(), &dbError)) {
        error(ctx, SF(Str::DbxSaveFailed, {dbError, kSupport}));
        return DbExportFailed;
    }
    dbError.clear();
    // A failed VACUUM asks the user whether to go on; only Yes continues with an uncompacted file,
    // while No or Cancel restore the old time and return.
    if (!db.Execute(QStringLiteral("VACUUM"), &dbError) &&
        ctx.prompter->question(SF(Str::DbxCompactFailed, {dbError, kSupport}), PromptButtons::YesNoCancel,
                               PromptAnswer::No, PromptIcon::Error) != PromptAnswer::Yes) {
        // Nothing was exported: the database keeps the time of the last export that happened.
        dbError.clear();
        // The saved raw bytes go back as a hex blob literal: bytes 0A 1F are written as X'0a1f'.
        if (havePrevious &&
            !db.Execute(QStringLiteral("UPDATE `%1` SET `%2`=X'%3'")
                            .arg(I::kTable, I::kLastBackup, QLatin1String(previousTime.toHex())),
                        &dbError))
            error(ctx, SF(Str::DbxSaveFailed, {dbError, kSupport}));
        return DbExportFailed;
    }

    // Closed, the file is complete on disk with no journal beside it, and
    // nothing else writes to it until it is reopened below.
    const QString dbPath = db.FilePath();
    dbError.clear();
    // A failed close is Fatal rather than Failed, because the database is then in no known state.
    if (!db.Close(&dbError)) {
        error(ctx, SF(Str::DbxCloseFailed, {dbError, kSupport}));
        return DbExportFatal;
    }
    const QString copy = TempDatabaseCopyPath(ctx.tempFolder, today);
    int code = 0;
    // A failed copy is reported but does not return early: the database must still be reopened,
    // and the missing copy then leaves result at DbExportFailed.
    if (!CopyFileReplacing(dbPath, copy, &code))
        error(ctx, SF(Str::DbxCopyFailed, {QDir::toNativeSeparators(copy), QString::number(code),
                                           ErrorCodeText(code), kSupport}));

    int result = DbExportFailed;
    // A missing or failing reopen is Fatal even if a copy exists, since the program then has no
    // usable database.
    if (!env.reopen || !env.reopen()) {
        result = DbExportFatal;
    } else if (QFileInfo::exists(copy)) {
        const QString archive = TempArchivePath(ctx.tempFolder, baseName.isEmpty() ? kProductId : baseName);
        if (ZipOneFile(archive, copy, env.progress)) {
            result = DbExportDone;
            if (archivePath)
                *archivePath = archive;
        } else {
            error(ctx, SF(Str::DbxZipFailed, {kSupport}));
            // A partly written archive is deleted so that no caller picks it up.
            QFile::remove(archive);
        }
    }
    // The plain copy is deleted on every path once the reopen has been tried; only the archive can
    // remain, and only on DbExportDone.
    QFile::remove(copy);
    return result;
}

int ExportDatabaseToFile(Database& db, const AppContext& ctx, const DatabaseExportEnv& env,
                         const QString& path, bool interactive, bool* focusField) {
    // Sets the caller's flag when one is given; it is used only for problems with the path itself,
    // not for later failures.
    auto focus = [&] {
        if (focusField)
            *focusField = true;
    };
    const QString target = path.trimmed();
    if (target.isEmpty()) {
        focus();
        if (interactive)
            error(ctx, S(Str::DbxNoFile));
        return DbExportFailed;
    }
    const QString folder = QFileInfo(target).absolutePath();
    int code = 0;
    // The folder is checked before anything touches the database, so a bad path fails without
    // stamping a new export time.
    if (!FolderIsAccessible(folder, &code)) {
        focus();
        if (interactive)
            error(ctx, SF(Str::DbxFolderBad,
                          {QString::number(code), ErrorCodeText(code), QDir::toNativeSeparators(folder)}));
        return DbExportFailed;
    }
    // Only interactive runs ask before overwriting; a quiet run replaces an existing file without
    // asking.
    if (interactive && QFileInfo::exists(target) &&
        ctx.prompter->question(SF(Str::DbxFileExists, {target}), PromptButtons::YesNoCancel, PromptAnswer::No,
                               PromptIcon::Warning) != PromptAnswer::Yes)
        return DbExportFailed;

    QString archive;
    // The temporary archive is simply named after the product id, since its contents are then
    // copied to target under the user's name.
    const int prepared = PrepareDatabaseArchive(db, ctx, env, kProductId, &archive);
    // DbExportFatal from preparation passes through unchanged so the caller can stop the program.
    if (prepared != DbExportDone)
        return prepared;
    int result = DbExportDone;
    // The destination keeps its old content until the whole archive is there.
    if (!CopyFileReplacing(archive, target, &code)) {
        error(ctx, SF(Str::DbxDestCopyFailed, {target, QString::number(code), ErrorCodeText(code)}));
        result = DbExportFailed;
    }
    // The temporary archive is deleted whether or not the copy to target succeeded.
    QFile::remove(archive);
    return result;
}

QString ExportMailSubject(const QDateTime& now, const QLocale& userLocale) {
    return fillPrintf(S(Str::DbxMailSubject),
                      {kProductName, S(Str::DbxExportedDatabase), dateText(now.date(), userLocale)});
}

QString ExportMailBody(const QDateTime& now, const QLocale& userLocale) {
    const QString when = dateText(now.date(), userLocale) + QLatin1Char(' ') +
                         userLocale.toString(now.time(), QLocale::ShortFormat);
    return SF(Str::DbxMailBody, {kProductName, QString::fromLatin1(AppInfo::kVersion), when});
}

int EmailDatabase(Database& db, const AppContext& ctx, const DatabaseExportEnv& env) {
    const QDateTime now = ctx.clock->now();
    QString archive;
    // Unlike the file export, the archive is named for the date, because the attachment keeps that
    // name.
    const int prepared =
        PrepareDatabaseArchive(db, ctx, env, ArchiveBaseName(now.date(), ctx.userLocale), &archive);
    if (prepared != DbExportDone)
        return prepared;
    QString mailError;
    const QString subject = ExportMailSubject(now, ctx.userLocale);
    const QString body = ExportMailBody(now, ctx.userLocale);
    // env.sendMail can take the place of the default hand-off; the empty recipient leaves
    // addressing to the user.
    const bool sent = env.sendMail ? env.sendMail(QString(), subject, body, archive, &mailError)
                                   : SendMailWithAttachment(QString(), subject, body, archive, &mailError);
    // The archive stays: the mail program may still be reading it.
    if (!sent) {
        error(ctx, SF(Str::DbxMailFailed, {mailError}));
        return DbExportFailed;
    }
    return DbExportDone;
}

QString DatabaseExportPath(const QString& folder, const QDate& today, const QLocale& userLocale) {
    const QString name = ArchiveFileName(today, userLocale);
    const QString dir = NormalizePath(folder, false);
    // A folder that normalizes to empty yields the bare file name; otherwise folder and name are
    // joined with the native separator.
    return dir.isEmpty() ? name : dir + NativeSeparator() + name;
}
