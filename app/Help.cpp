/*
 * Runs the help and contact commands through the HelpServices callbacks that the caller supplies.
 * Pages go through openPage, and mail goes through sendMail to the support address. Each command
 * returns true on success. On any failure, including an unset callback, it shows an error through
 * the context's prompter and returns false. The user guide is filled in from a resource template
 * and written to the temporary folder before it is opened, so the browser receives a local file
 * address.
 */
#include "app/Help.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "exchange/Printout.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>

namespace {
QString Support() {
    return QString::fromLatin1(AppInfo::kSupportAddress);
}
QString Product() {
    return QString::fromLatin1(AppInfo::kProductName);
}
QString Version() {
    return QString::fromLatin1(AppInfo::kVersion);
}

// An unset openPage counts as a failure with code 0. errorText is asked only when it is set;
// otherwise the message carries an empty text.
bool OpenAddress(const AppContext& ctx, const HelpServices& services, const QString& address) {
    int code = 0;
    if (services.openPage && services.openPage(address, &code))
        return true;
    const QString text = services.errorText ? services.errorText(code) : QString();
    ctx.prompter->message(SF(Str::HelpBrowserFailed, {address, QString::number(code), text}),
                          PromptIcon::Error);
    return false;
}

bool SendToSupport(const AppContext& ctx, const HelpServices& services, const QString& subject,
                   const QString& body) {
    QString error;
    // When sendMail is unset the error text stays empty, but the message still names the support
    // address.
    if (services.sendMail && services.sendMail(Support(), subject, body, &error))
        return true;
    ctx.prompter->message(SF(Str::HelpMailFailed, {error, Support()}), PromptIcon::Error);
    return false;
}
} // namespace

// Every "%VER%" is replaced, not just the first. The version is URL-encoded so that it can sit in
// a query string.
QString WithVersion(const QString& address) {
    QString out = address;
    return out.replace(QStringLiteral("%VER%"), UrlEncode(Version()));
}

bool OpenUserGuide(const AppContext& ctx, const HelpServices& services, QString* writtenPath) {
    const QString path =
        NormalizePath(ctx.tempFolder, false) + u'/' + QString::fromLatin1(kUserGuideFileName);
    QFile source(QString::fromLatin1(kUserGuideTemplate));
    QSaveFile file(path);
    bool written = source.open(QIODevice::ReadOnly);
    if (written) {
        const QByteArray page = WithVersion(QString::fromUtf8(source.readAll())).toUtf8();
        // The guide counts as written only when the open, a write of every byte and the commit all
        // succeed. A short write counts as a failure.
        written = file.open(QIODevice::WriteOnly) && file.write(page) == page.size() && file.commit();
    }
    if (!written) {
        ctx.prompter->message(S(Str::HelpManualFailed) + QStringLiteral("\n\n") +
                                  QDir::toNativeSeparators(path),
                              PromptIcon::Error);
        return false;
    }
    // The path is handed out before the browser is tried, so the caller has it even when the open
    // below fails.
    if (writtenPath)
        *writtenPath = path;
    return OpenAddress(ctx, services, LocalFileAddress(path));
}

bool OpenUpdatePage(const AppContext& ctx, const HelpServices& services) {
    return OpenAddress(ctx, services, WithVersion(QString::fromLatin1(kUpdatePageAddress)));
}

bool SendFeedback(const AppContext& ctx, const HelpServices& services) {
    return SendToSupport(ctx, services, SF(Str::HelpFeedbackSubject, {Product(), Version()}),
                         SF(Str::HelpFeedbackBody, {Product(), Version()}));
}

bool SendProblemReport(const AppContext& ctx, const HelpServices& services) {
    // One line joining the system name, the CPU architecture and the locale name, separated by ",
    // ".
    const QString system = QSysInfo::prettyProductName() + QStringLiteral(", ") +
                           QSysInfo::currentCpuArchitecture() + QStringLiteral(", ") + ctx.userLocale.name();
    return SendToSupport(ctx, services, SF(Str::HelpBugSubject, {Product(), Version()}),
                         SF(Str::HelpBugBody, {Product(), Version(), system}));
}
