/*
 * Sends the user's holiday list to support by mail. After the user answers Yes, the list is
 * written to a .holi file in the temporary folder and zipped. The archive is then handed to the
 * mail program addressed to support. If that hand-off fails, the user may save the archive to a
 * file instead. The .holi file is deleted at the end of every run past the first question. The
 * archive is kept only when the mail program received it. The result says whether the archive
 * reached mail or a chosen file.
 */
#include "exchange/HolidayContribute.h"

#include "base/AppContext.h"
#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"
#include "hours/HolidayFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {
const QString kProduct = QString::fromLatin1(AppInfo::kProductName);
const QString kVersion = QString::fromLatin1(AppInfo::kVersion);
const QString kSupport = QString::fromLatin1(AppInfo::kSupportAddress);

// The body's sentence as the program's own English text, added after a
// translated one so that the developers can always read it.
const char* const kEnglishBody = "The attached file is the Holiday list exported from \"%s\" v.%s on %s";

// Builds <temp>/Holidays_Saved_<MMM>_<dd>_<yyyy><extension>. Only the month name follows locale;
// day and year use plain digits, as in Dec, 12 and 2026 with ".zip".
QString savedName(const QString& tempFolder, const QDate& today, const QLocale& locale,
                  const char* extension) {
    return QStringLiteral("%1/Holidays_Saved_%2_%3_%4%5")
        .arg(NormalizePath(tempFolder, false), locale.toString(today, QStringLiteral("MMM")),
             today.toString(QStringLiteral("dd")), today.toString(QStringLiteral("yyyy")),
             QLatin1String(extension));
}

// Copies the archive to the place the user chose, replacing a file there
// (the save dialog has asked about that).
bool copyArchive(const QString& from, const QString& to, int* code) {
    QFile in(from);
    // A source that cannot be opened is reported as ENOENT, whatever the cause.
    if (!in.open(QIODevice::ReadOnly)) {
        *code = ENOENT;
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The bytes go to a .part file beside the target first, so a failed write never leaves a
    // truncated file under the chosen name.
    const QString beside = to + QStringLiteral(".part");
    QFile out(beside);
    // errno is cleared so that a stale value is not reported; EIO stands in when the failing call
    // set none.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() ||
        !out.flush()) {
        *code = errno ? errno : EIO;
        out.remove();
        return false;
    }
    out.close();
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(to);
    errno = 0;
    if (!QFile::rename(beside, to)) {
        *code = errno ? errno : EIO;
        QFile::remove(beside);
        return false;
    }
    return true;
}
} // namespace

QString ContributedHolidayFilePath(const QString& tempFolder, const QDate& today) {
    // The .holi name always uses US English month names, whatever the user's locale.
    return savedName(tempFolder, today, QLocale(QLocale::English, QLocale::UnitedStates), ".holi");
}

QString ContributedHolidayArchivePath(const QString& tempFolder, const QDate& today, const QLocale& locale) {
    return savedName(tempFolder, today, locale, ".zip");
}

bool ContributeHolidays(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx) {
    Prompter& user = *ctx.prompter;
    // Any answer but Yes returns false before anything is written.
    if (user.question(S(Str::HoliContributeAsk), PromptButtons::YesNoCancel, PromptAnswer::No,
                      PromptIcon::Question) != PromptAnswer::Yes)
        return false;

    const QDateTime now = ctx.clock->now();
    const QString localeName = UserLocaleName(ctx.userLocale);
    const QString text = HolidayFileText(defs, HolidayFileHeader{now, localeName, ctx.countryCode});
    const QString holiPath = ContributedHolidayFilePath(ctx.tempFolder, now.date());
    const QString archive = ContributedHolidayArchivePath(ctx.tempFolder, now.date(), ctx.userLocale);

    bool handedOff = false;
    bool done = false;
    FileError fileError;
    if (!WriteHolidayFile(holiPath, text, &fileError)) {
        user.message(
            SF(Str::HoliSaveFailed, {holiPath, QString::number(fileError.code), fileError.description}),
            PromptIcon::Error);
    } else if (!ZipOneFile(archive, holiPath)) {
        user.message(SF(Str::HoliContributeZipFailed, {kSupport}), PromptIcon::Error);
    } else {
        const QString subject =
            SF(Str::HoliContributeSubject,
               {kProduct, S(Str::HoliContributedHolidays), QString::number(ctx.countryCode), localeName});
        const QString when = ctx.userLocale.toString(now, QLocale::ShortFormat);
        QString body = SF(Str::HoliContributeBody, {kProduct, kVersion, when});
        // The English copy is added below a separator only when the One entry is not "1", which
        // serves here as the test for a translated table; the separator uses CRLF line ends.
        if (S(Str::One) != QStringLiteral("1"))
            body += QStringLiteral("\r\n\r\n==============================================\r\n\r\n") +
                    fillPrintf(QString::fromLatin1(kEnglishBody), {kProduct, kVersion, when});
        QString mailError;
        if (SendMailWithAttachment(kSupport, subject, body, archive, &mailError)) {
            // Once the mail program has the archive, both flags are set: the run succeeded, and
            // the archive must stay.
            handedOff = done = true;
        } else if (user.question(SF(Str::HoliContributeMailFailed, {mailError}), PromptButtons::YesNoCancel,
                                 PromptAnswer::No, PromptIcon::Error) == PromptAnswer::Yes) {
            // The suggestion puts the archive's own file name in the documents folder.
            const QString suggested =
                NormalizePath(ctx.documentsFolder, true) + QFileInfo(archive).fileName();
            const std::optional<QString> chosen =
                user.saveFileName(QString(), suggested,
                                  {QStringLiteral("%1 (*.zip)").arg(S(Str::ZipFilesFilter)),
                                   QStringLiteral("%1 (*.*)").arg(S(Str::HoliAllFiles))},
                                  QStringLiteral("zip"));
            if (chosen && !chosen->isEmpty()) {
                QString target = *chosen;
                if (QFileInfo(target).suffix().isEmpty()) // a chooser that does not add it itself
                    target += QStringLiteral(".zip");
                int code = 0;
                // Failure codes from copyArchive are errno values, shown with their system text.
                if (copyArchive(archive, target, &code)) {
                    user.message(SF(Str::HoliContributeSaved, {target, kSupport}), PromptIcon::Information);
                    done = true;
                } else {
                    user.message(
                        SF(Str::HoliSaveFailed, {target, QString::number(code), SystemErrorText(code)}),
                        PromptIcon::Error);
                }
            }
        }
    }

    // The .holi file exists only to be zipped and is removed on every path.
    QFile::remove(holiPath);
    // The mail program reads the attachment when the user sends the message,
    // which is after the hand-off has returned, so a handed-off archive stays
    // in the temporary folder.
    if (!handedOff)
        QFile::remove(archive);
    return done;
}
