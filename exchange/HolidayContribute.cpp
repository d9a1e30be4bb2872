#include "exchange/HolidayContribute.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"
#include "hours/HolidayFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
QString Support() {
    return QString::fromLatin1(AppInfo::kSupportAddress);
}

QString DatePart(const QDate& today, const QLocale& locale) {
    return QStringLiteral("%1_%2_%3")
        .arg(locale.toString(today, QStringLiteral("MMM")), locale.toString(today, QStringLiteral("dd")),
             QString::number(today.year()));
}

// Copies the archive to the user's chosen place through a temporary file, so
// an archive already there stays whole when the copy fails.
bool CopyArchive(const QString& from, const QString& to, FileError* error) {
    QFile in(from);
    QSaveFile out(to);
    if (in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly)) {
        const QByteArray bytes = in.readAll();
        if (out.write(bytes) == bytes.size() && out.commit())
            return true;
    }
    error->code = out.error() != QFileDevice::NoError ? int(out.error()) : int(in.error());
    error->description = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
    return false;
}
} // namespace

ContributeServices ContributeServices::system(std::function<void()> bringToFront) {
    ContributeServices s;
    s.zip = [](const QString& archive, const QString& file) { return ZipOneFile(archive, file); };
    s.sendMail = [](const QString& to, const QString& subject, const QString& body, const QString& attachment,
                    QString* error) { return SendMailWithAttachment(to, subject, body, attachment, error); };
    s.bringToFront = std::move(bringToFront);
    return s;
}

QString ContributedListPath(const QString& tempFolder, const QDate& today) {
    return NormalizePath(tempFolder, false) + QStringLiteral("/Holidays_Saved_") +
           DatePart(today, QLocale(QLocale::English, QLocale::UnitedStates)) + QStringLiteral(".holi");
}

QString ContributedArchivePath(const QString& tempFolder, const QDate& today, const QLocale& userLocale) {
    return NormalizePath(tempFolder, false) + QStringLiteral("/Holidays_Saved_") +
           DatePart(today, userLocale) + QStringLiteral(".zip");
}

bool ContributeHolidays(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx,
                        const ContributeServices& services) {
    Prompter& prompter = *ctx.prompter;
    if (prompter.question(S(Str::HoliContributeQuestion), PromptButtons::YesNoCancel, PromptAnswer::No,
                          PromptIcon::Question) != PromptAnswer::Yes)
        return false;
    const QDateTime now = ctx.clock->now();
    const QString localeName = UserLocaleName(ctx.userLocale);
    const QString text = HolidayFileText(defs, HolidayFileHeader{now, localeName, ctx.countryCode});
    if (text.isEmpty()) {
        prompter.message(SF(Str::HoliCollectFailed, {Support()}), PromptIcon::Error);
        return false;
    }

    const QString listPath = ContributedListPath(ctx.tempFolder, now.date());
    const QString archivePath = ContributedArchivePath(ctx.tempFolder, now.date(), ctx.userLocale);
    struct Cleanup {
        QString list, archive;
        ~Cleanup() {
            QFile::remove(list);
            QFile::remove(archive);
        }
    } cleanup{listPath, archivePath};

    FileError error;
    if (!WriteHolidayFile(listPath, text, &error)) {
        prompter.message(SF(Str::HoliSaveFailed, {listPath, QString::number(error.code), error.description}),
                         PromptIcon::Error);
        return false;
    }
    if (!services.zip || !services.zip(archivePath, listPath)) {
        prompter.message(SF(Str::HoliZipFailed, {Support()}), PromptIcon::Error);
        return false;
    }

    const QString product = QString::fromLatin1(AppInfo::kProductName);
    const QString version = QString::fromLatin1(AppInfo::kVersion);
    const QString subject = SF(Str::HoliMailSubject, {product, S(Str::HoliContributed),
                                                      QString::number(ctx.countryCode), localeName});
    const QString when = ctx.userLocale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                         ctx.userLocale.toString(now.time(), QLocale::LongFormat);
    QString body = SF(Str::HoliMailBody, {product, version, when});
    if (S(Str::One) != QStringLiteral("1")) // a translated table: the English sentence follows
        body += QStringLiteral("\r\n\r\n==============================================\r\n\r\n") +
                fillPrintf(
                    QStringLiteral("The attached file is the Holiday list exported from \"%s\" v.%s on %s"),
                    {product, version, when});
    QString mailError;
    if (services.sendMail && services.sendMail(Support(), subject, body, archivePath, &mailError))
        return true;

    if (services.bringToFront)
        services.bringToFront();
    if (prompter.question(SF(Str::HoliMailFailed, {mailError}), PromptButtons::YesNoCancel, PromptAnswer::No,
                          PromptIcon::Error) != PromptAnswer::Yes)
        return false;
    const std::optional<QString> chosen = prompter.saveFileName(
        QString(), QDir(ctx.documentsFolder).filePath(QFileInfo(archivePath).fileName()),
        {S(Str::HoliZipFiles) + QStringLiteral(" (*.zip)"), S(Str::HoliAllFiles) + QStringLiteral(" (*.*)")});
    if (!chosen || chosen->isEmpty())
        return false;
    QString target = *chosen;
    if (QFileInfo(target).suffix().isEmpty()) // the dialog's default extension
        target += QStringLiteral(".zip");
    if (!CopyArchive(archivePath, target, &error)) {
        prompter.message(SF(Str::HoliSaveFailed, {target, QString::number(error.code), error.description}),
                         PromptIcon::Error);
        return false;
    }
    prompter.message(SF(Str::HoliArchiveSaved, {target, Support()}), PromptIcon::Information);
    return true;
}
