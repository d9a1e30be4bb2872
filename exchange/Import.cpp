/*
 * Replaces the program's database with an imported file or archive, or with a new blank database,
 * after the user confirms and an optional backup is made. RunImport builds a Flow holding the
 * context, services and request, which also records which dialog field should take focus.
 * importFile and importBlank check their input and confirm through backUpFirst, then hand off to
 * replaceWithFile or replaceWithBlank. Those close the database, swap the file on disk and call
 * services.reopen. They return Fatal when no working database remains. After a run that is not
 * Fatal, the dialog's choices are written to the settings.
 */
#include "exchange/Import.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/ReplacingFile.h"
#include "base/Settings.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"
#include "store/Database.h"
#include "store/Versions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>

namespace {
const QString kVersion = QString::fromLatin1(AppInfo::kVersion);
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);
const QString kProduct = QString::fromLatin1(AppInfo::kProductName);
// The oldest database version that can still be converted.
const QString kOldestVersion = QStringLiteral("1.1");

// One import run. ctx, services and request are held by reference, so they must outlive the Flow;
// focus is set by whichever check fails on a dialog field and returned to the caller.
struct Flow {
    const AppContext& ctx;
    const ImportServices& services;
    const ImportRequest& request;
    ImportFocus focus = ImportFocus::None;

    Prompter& prompter() const { return *ctx.prompter; }
    void error(const QString& text) const { prompter().message(text, PromptIcon::Error); }
    // Progress goes to the optional onStep callback; with none set, the steps pass silently.
    void step(ImportStep s) const {
        if (services.onStep)
            services.onStep(s);
    }

    ImportResult importFile(const QString& rawPath);
    ImportResult importBlank();
    ImportResult backUpFirst(const std::function<QString(const QString&)>& confirmation,
                             const QString& confirmationWithoutBackup, bool* proceed);
    ImportResult replaceWithFile(const QString& path, InfoSource kind);
    ImportResult replaceWithBlank();
    bool closeDatabase() const;
    bool putBack(const QString& safetyCopy) const;
};

QString fileNameOnly(const QString& path) {
    return QFileInfo(path).fileName();
}
} // namespace

QString DownloadPageAddress() {
    return QStringLiteral("https://quillmark.fromvelmont.example/download");
}

// A fixed name in the temporary folder, so every run overwrites the same safety copy.
QString SafetyCopyPath(const AppContext& ctx) {
    return QDir(ctx.tempFolder).filePath(QStringLiteral("temp_db_qmk_hl_86263738276384"));
}

// Copies in 1 MiB blocks through a ReplacingFile, calling progress once per block; only commit
// puts the destination in place, and every early return skips it. A 3.5 MiB source takes four data
// reads and four progress calls. errorCode may be null.
bool CopyFileIntoPlace(const QString& source, const QString& dest, const std::function<void()>& progress,
                       int* errorCode) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (errorCode)
            *errorCode = errno ? errno : EIO;
        return false;
    }
    ReplacingFile out(dest);
    if (!out.open(errorCode))
        return false;
    // 1 << 20 is 1,048,576 bytes per read.
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(block.data(), block.size());
        if (n < 0) {
            if (errorCode)
                *errorCode = EIO;
            return false;
        }
        // A read of zero marks end of file; an empty source still commits an empty destination.
        if (n == 0)
            break;
        if (!out.write(block.constData(), n, errorCode))
            return false;
        if (progress)
            progress();
    }
    return out.commit(errorCode);
}

// A database that is already closed counts as closed; callers turn a false result into Fatal.
bool Flow::closeDatabase() const {
    Database& db = *services.db;
    if (!db.IsOpen())
        return true;
    return db.Close(nullptr);
}

// Puts the safety copy back in place of the database file.
bool Flow::putBack(const QString& safetyCopy) const {
    // False when there is no safety copy, which happens when there was no database file before the
    // import.
    return QFileInfo::exists(safetyCopy) && CopyFileIntoPlace(safetyCopy, services.databasePath);
}

// Confirms and backs up the current database; `proceed` tells whether the
// replacement may go on.
ImportResult Flow::backUpFirst(const std::function<QString(const QString&)>& confirmation,
                               const QString& confirmationWithoutBackup, bool* proceed) {
    *proceed = false;
    // Without backups the user only confirms. Yes sets proceed, and then the caller ignores the
    // returned value; Failed is what it returns on refusal.
    if (!request.canBackUp) {
        if (prompter().question(confirmationWithoutBackup, PromptButtons::YesNoCancel, PromptAnswer::No,
                                PromptIcon::Warning) == PromptAnswer::Yes)
            *proceed = true;
        return ImportResult::Failed;
    }
    const QString folder = request.backupFolder.trimmed();
    if (folder.isEmpty()) {
        focus = ImportFocus::BackupFolder;
        error(S(Str::ImpNoBackupFolder));
        return ImportResult::Failed;
    }
    // The folder is checked before a free name is sought, and the access error code goes into the
    // message.
    if (const int code = PathAccessError(folder, true); code != 0) {
        focus = ImportFocus::BackupFolder;
        error(SF(Str::ImpBackupFolderInaccessible, {QString::number(code), SystemErrorText(code), folder}));
        return ImportResult::Failed;
    }
    QString backupPath;
    if (!FindFreeBackupName(NormalizePath(folder, false), ctx.clock->today(), ctx.userLocale, &backupPath)) {
        error(S(Str::ImpNoUniqueName));
        return ImportResult::Failed;
    }
    if (prompter().question(confirmation(QDir::toNativeSeparators(backupPath)), PromptButtons::YesNoCancel,
                            PromptAnswer::No, PromptIcon::Information) != PromptAnswer::Yes)
        return ImportResult::Failed;
    // backUp yields 0 on success, 2 when the program cannot go on, and anything else on failure;
    // with no backUp service the value is 1, a failure.
    const int backedUp = services.backUp ? services.backUp(backupPath) : 1;
    if (backedUp == 2)
        return ImportResult::Fatal;
    if (backedUp != 0) {
        error(S(Str::ImpBackupFailed));
        return ImportResult::Failed;
    }
    step(ImportStep::BackedUp);
    *proceed = true;
    return ImportResult::Done;
}

ImportResult Flow::importFile(const QString& rawPath) {
    const QString path = rawPath.trimmed();
    if (path.isEmpty()) {
        focus = ImportFocus::File;
        error(S(Str::ImpNoFile));
        return ImportResult::Failed;
    }
    if (const int code = PathAccessError(path, false); code != 0) {
        focus = ImportFocus::File;
        error(SF(Str::ImpFileInaccessible, {QString::number(code), SystemErrorText(code), path}));
        return ImportResult::Failed;
    }
    DatabaseInfo info;
    // The returned kind tells replaceWithFile whether to unzip. An unreadable file, or a type tag
    // that differs from the program's ignoring case, is rejected.
    const InfoSource kind = ReadImportFileInfo(path, ctx.tempFolder, info);
    if (kind == InfoSource::Unreadable ||
        info.typeTag.compare(QString::fromLatin1(AppInfo::kDatabaseTypeTag), Qt::CaseInsensitive) != 0) {
        focus = ImportFocus::File;
        error(fillPrintf(QStringLiteral("%s\n\n%s"), {S(Str::ImpInvalidData), path}));
        return ImportResult::Failed;
    }
    // A positive comparison means the file comes from a newer program. The user may open the
    // download page, but the import stops either way.
    if (CompareVersions(info.version, kVersion) > 0) {
        const PromptAnswer answer =
            prompter().question(SF(Str::ImpNewerVersion, {kProduct, info.version}),
                                PromptButtons::YesNoCancel, PromptAnswer::No, PromptIcon::Error);
        if (answer == PromptAnswer::Yes) {
            int code = 0;
            const QString page = DownloadPageAddress();
            // Without an openDownloadPage service, code stays 0 and the browser failure message is
            // shown.
            const bool opened = services.openDownloadPage ? services.openDownloadPage(page, &code) : false;
            if (!opened)
                error(SF(Str::ImpBrowserFailed, {QString::number(code), SystemErrorText(code), page}));
        }
        return ImportResult::Failed;
    }
    // Versions below kOldestVersion, such as 1.0 against 1.1, cannot be converted and are refused.
    if (CompareVersions(info.version, kOldestVersion) < 0) {
        error(fillPrintf(QStringLiteral("%s %s"), {S(Str::ImpOldVersion), info.version}));
        return ImportResult::Failed;
    }

    // A file never exported carries no export time; its creation time is
    // the better answer to "Created:" than nothing.
    const DateTime& when = info.lastBackup.isValid() ? info.lastBackup : info.created;
    const QString name = fileNameOnly(path);
    const QString whenText = RecordTimeText(when, ctx.userLocale);
    // The backup path is known only inside backUpFirst, so the confirmation text is built there
    // through this lambda.
    const auto withBackup = [&](const QString& backupPath) {
        return SF(Str::ImpConfirmFile, {name, whenText, info.version, backupPath});
    };
    const QString withoutBackup = SF(Str::ImpConfirmFileNoBackup, {name, whenText, info.version});
    bool proceed = false;
    const ImportResult r = backUpFirst(withBackup, withoutBackup, &proceed);
    if (!proceed)
        return r;
    const ImportResult replaced = replaceWithFile(path, kind);
    // Old backups are pruned only after a successful replacement, with backups on and a positive
    // limit.
    if (replaced == ImportResult::Done && request.canBackUp && request.maxBackups > 0)
        PruneBackups(NormalizePath(request.backupFolder, false), request.maxBackups, ctx.tempFolder);
    return replaced;
}

ImportResult Flow::importBlank() {
    bool proceed = false;
    const ImportResult r =
        backUpFirst([](const QString& backupPath) { return SF(Str::ImpConfirmBlank, {backupPath}); },
                    S(Str::ImpConfirmBlankNoBackup), &proceed);
    if (!proceed)
        return r;
    const ImportResult replaced = replaceWithBlank();
    if (replaced == ImportResult::Done && request.canBackUp && request.maxBackups > 0)
        PruneBackups(NormalizePath(request.backupFolder, false), request.maxBackups, ctx.tempFolder);
    return replaced;
}

ImportResult Flow::replaceWithFile(const QString& path, InfoSource kind) {
    WaitCursor wait(prompter());
    // A failed close returns Fatal without any reopen attempt.
    if (!closeDatabase())
        return ImportResult::Fatal;
    const QString dbPath = services.databasePath;
    const QString safety = SafetyCopyPath(ctx);
    const bool hadFile = QFileInfo::exists(dbPath);

    // With no database file there is nothing to protect, so the safety copy is skipped and ok
    // stays true.
    bool ok = !hadFile || CopyFileIntoPlace(dbPath, safety);
    bool replaced = false;
    if (ok) {
        step(ImportStep::SafetyCopied);
        QString source = path;
        // The temporary folder and any file extracted into it are removed when folder goes out of
        // scope; an invalid folder fails an archive import.
        QTemporaryDir folder(QDir(ctx.tempFolder).filePath(QStringLiteral("qmk_import_XXXXXX")));
        // Only archives are unzipped, and UnzipSingleFile points source at the extracted file; a
        // plain file is copied from path directly.
        if (kind == InfoSource::Archive)
            ok = folder.isValid() && UnzipSingleFile(path, folder.path(), &source);
        // Into place in one rename: a crash leaves the old file or the new one.
        ok = ok && CopyFileIntoPlace(source, dbPath, [this] { step(ImportStep::Copying); });
        replaced = ok;
        // The extracted copy goes with `folder`.
    }
    if (ok)
        step(ImportStep::Replaced);

    ImportResult result = ok ? ImportResult::Done : ImportResult::Failed;
    // The reopen runs even after a failed copy, because the database was closed above. If it fails
    // after a replacement, the safety copy is restored and reopened, turning the result into
    // Failed. Any other failure, including a failed copy that left the original in place, is
    // Fatal.
    if (!services.reopen(true)) {
        // The new file cannot be used after all: the old one comes back, so
        // the user keeps a working program.
        if (replaced && putBack(safety) && services.reopen(true))
            result = ImportResult::Failed;
        else
            return ImportResult::Fatal;
    }
    // The safety copy is deleted only on success; after a failure it stays in the temporary
    // folder.
    if (result == ImportResult::Done)
        QFile::remove(safety);
    else
        error(SF(Str::ImpFailedFile, {QDir::toNativeSeparators(path), kSupport}));
    return result;
}

ImportResult Flow::replaceWithBlank() {
    WaitCursor wait(prompter());
    if (!closeDatabase())
        return ImportResult::Fatal;
    const QString dbPath = services.databasePath;
    const QFileInfo dbInfo(dbPath);
    ImportResult result = ImportResult::Done;
    // The new empty file is made next to the old one and renamed over it, so
    // that there is never a moment without a database file.
    QTemporaryFile blank(dbInfo.absolutePath() + QStringLiteral("/.") + dbInfo.fileName() +
                         QStringLiteral(".blank-XXXXXX"));
    int code = 0;
    bool made = blank.open();
    if (!made)
        code = errno ? errno : EIO;
    if (made) {
        // The handle is closed so that OpenDatabase can open the file by name; the file itself
        // stays until blank is destroyed.
        blank.close();
        Database fresh(ctx.userLocale);
        QString ignored;
        // The open's error text is discarded; any failure while building the blank database is
        // reported as EIO.
        made = OpenDatabase(fresh, blank.fileName(), CurrentDatabaseInfo(), ctx.countryCode, *ctx.clock,
                            &ignored) &&
               fresh.Close(nullptr);
        if (!made)
            code = EIO;
    }
    if (made && !ReplaceFileWith(blank.fileName(), dbPath, &code))
        made = false;
    if (made) {
        // After a successful rename the temporary name no longer exists, so blank must not try to
        // remove it.
        blank.setAutoRemove(false);
        step(ImportStep::Replaced);
    } else {
        // A -journal file left beside the temporary file is removed here; the temporary file
        // itself goes with blank.
        QFile::remove(blank.fileName() + QStringLiteral("-journal"));
        error(SF(Str::ImpRemoveFailed, {QString::number(code), SystemErrorText(code)}));
        result = ImportResult::Failed;
    }
    // The blank path reopens with false where the file path uses true; a failed reopen is Fatal in
    // both.
    if (!services.reopen(false))
        return ImportResult::Fatal;
    if (result == ImportResult::Failed)
        error(SF(Str::ImpFailedBlank, {kSupport}));
    return result;
}

ImportOutcome RunImport(const AppContext& ctx, const ImportServices& services, const ImportRequest& request) {
    // A negative limit becomes 0, which turns pruning off and is also the value saved.
    const int maxBackups = std::max(0, request.maxBackups);
    ImportRequest r = request;
    r.maxBackups = maxBackups;
    Flow f{ctx, services, r};
    ImportResult result = ImportResult::Failed;
    switch (request.mode) {
    case ImportMode::File:
    case ImportMode::Backup:
        result = f.importFile(request.filePath);
        break;
    case ImportMode::Blank:
        result = f.importBlank();
        break;
    case ImportMode::None:
        break;
    }
    // Settings are written only when the run was not Fatal and a mode was chosen. The backup
    // folder is remembered only after a successful import with backups on.
    if (result != ImportResult::Fatal && request.mode != ImportMode::None) {
        auto settings = ctx.openSettings();
        // The mode is stored as its enum value.
        SetSettingInt(*settings, QStringLiteral("ImpMainSel"), static_cast<int>(request.mode));
        if (request.canBackUp)
            SetSettingInt(*settings, QStringLiteral("ImpMaxNumBkps"), maxBackups);
        if (result == ImportResult::Done && request.canBackUp)
            SetSettingText(*settings, QStringLiteral("ImpBkpFldrPath"),
                           NormalizePath(request.backupFolder, false));
        // The dialog's choices are a convenience: the import itself is done.
        (void)WriteSettings(*settings);
    }
    // focus names the field the dialog should move to, or None when no field check failed.
    return {result, f.focus};
}
