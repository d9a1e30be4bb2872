#include "base/Shell.h"

#include "base/StringTable.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <cerrno>
#include <cstring>

namespace {
// How long a hand-off may keep the caller waiting. Openers that hand the
// address to a running program end at once and tell whether that worked; one
// that runs the program itself in the foreground (a browser started for the
// first time) is left running after this and counts as done.
constexpr int kPageWaitMs = 3000;
constexpr int kMailWaitMs = 8000;
// The longest attachment path and file name the mail hand-off takes.
constexpr qsizetype kMaxAttachmentPath = 259;

// What became of a program handed something to show: its exit status (127
// when it could not be started, -1 when not even the shell ran), or still
// running when the wait ran out.
struct HandOff {
    int exitCode = -1;
    bool stillRunning = false;
    bool killedBySignal = false;
};

// Runs `program` with `args` as a background job of a small shell that
// waits for it. When it has not ended after `waitMs`, only the shell is
// ended: the program goes on by itself (a mail program or browser that stays
// in the foreground must not freeze this one).
HandOff runHandOff(const QString& program, const QStringList& args, int waitMs) {
    QProcess shell;
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    QStringList shellArgs{QStringLiteral("-c"), QStringLiteral("\"$@\" </dev/null >/dev/null 2>&1 & wait $!"),
                          QStringLiteral("sh"), program};
    shellArgs += args;
    shell.start(QStringLiteral("/bin/sh"), shellArgs);
    HandOff result;
    if (!shell.waitForStarted(5000))
        return result;
    if (!shell.waitForFinished(waitMs)) {
        shell.kill();
        shell.waitForFinished(5000);
        result.exitCode = 0;
        result.stillRunning = true;
        return result;
    }
    if (shell.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = shell.exitCode();
    // The shell reports a program ended by a signal as 128 and the signal.
    result.killedBySignal = result.exitCode > 128 && result.exitCode < 160;
    return result;
}

// The desktop opener's exit codes as the system's error numbers, so that
// the callers' "Error Code" and description lines say something true.
int openerErrorCode(const HandOff& h) {
    if (h.exitCode < 0)
        return EIO;
    if (h.killedBySignal)
        return EINTR;
    switch (h.exitCode) {
    case 0:
        return 0;
    case 1:
        return EINVAL; // the opener refused its arguments
    case 2:
        return ENOENT; // the file to open does not exist
    case 3:
        return EOPNOTSUPP; // no program to open it with
    case 5:
        return EACCES; // the file cannot be read
    case 127:
        return ENOENT; // the opener itself is missing
    default:
        return EIO; // the program that should show it failed
    }
}

bool openWithDesktop(const QString& address, int* errorCode) {
    const int code = openerErrorCode(runHandOff(QStringLiteral("xdg-open"), {address}, kPageWaitMs));
    if (errorCode)
        *errorCode = code;
    return code == 0;
}

bool isLatinLetterOrDigit(uint c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

const char kHex[] = "0123456789abcdef";
} // namespace

bool OpenUrlInBrowser(const QString& url) {
    // The desktop's opener picks the user's browser, and mail links go to
    // the mail program, so there is no registered browser to try first.
    return openWithDesktop(url.isEmpty() ? QStringLiteral("about:blank") : url, nullptr);
}

bool OpenSitePage(const QString& address, bool preferInternetExplorer, int* errorCode) {
    (void)preferInternetExplorer; // there is no such browser here
    int code = 0;
    const bool ok = openWithDesktop(address.isEmpty() ? QStringLiteral("about:blank") : address, &code);
    if (errorCode)
        *errorCode = ok ? 0 : code;
    return ok;
}

bool SendMailWithAttachment(const QString& recipient, const QString& subject, const QString& body,
                            const QString& attachment, QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    QStringList args{QStringLiteral("--utf8")};
    if (!attachment.isEmpty()) {
        // The hand-off takes paths and names of limited length; a longer one
        // is refused before the mail program is asked.
        if (attachment.size() > kMaxAttachmentPath ||
            QFileInfo(attachment).fileName().size() > kMaxAttachmentPath)
            return fail(SystemErrorText(ENAMETOOLONG));
    }
    // xdg-email refuses an empty subject or body, so an empty one is left out.
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    if (!attachment.isEmpty())
        args << QStringLiteral("--attach") << attachment;
    if (!recipient.isEmpty())
        args << recipient;

    const HandOff h = runHandOff(QStringLiteral("xdg-email"), args, kMailWaitMs);
    if (h.exitCode == 0)
        return true;
    if (h.exitCode < 0)
        return fail(SystemErrorText(EIO));
    if (h.killedBySignal)
        return fail(S(Str::MailCancelled));
    switch (h.exitCode) {
    case 2:
        return fail(S(Str::MailAttachmentNotFound));
    case 3:
        return fail(S(Str::MailNoLogon));
    case 5:
        return fail(S(Str::MailAttachmentNotOpened));
    case 127:
        return fail(SystemErrorText(ENOENT));
    default:
        return fail(S(Str::MailUnspecified));
    }
}

QString SystemErrorText(int code) {
    if (code <= 0)
        return QString();
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    const char* text = strerrordesc_np(code);
    if (!text)
        return QString();
    QString out = QString::fromLocal8Bit(text);
#else
    QString out = QString::fromLocal8Bit(std::strerror(code));
    if (out.startsWith(QLatin1String("Unknown error")))
        return QString();
#endif
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

int RemoveDownloadMark() {
    return 0;
}

QString BrowserProgramFromCommand(const QString& command) {
    const qsizetype firstQuote = command.indexOf(QLatin1Char('"'));
    if (firstQuote >= 0) {
        bool onlyBlanksBefore = true;
        for (qsizetype i = 0; i < firstQuote; ++i) {
            if (command[i] != QLatin1Char(' ') && command[i] != QLatin1Char('\t'))
                onlyBlanksBefore = false;
        }
        const qsizetype lastQuote = command.lastIndexOf(QLatin1Char('"'));
        if (onlyBlanksBefore && lastQuote != firstQuote)
            return command.mid(firstQuote + 1, lastQuote - firstQuote - 1);
    }
    const qsizetype lastBackslash = command.lastIndexOf(QLatin1Char('\\'));
    if (lastBackslash > 0) {
        const qsizetype space = command.indexOf(QLatin1Char(' '), lastBackslash);
        return space < 0 ? command : command.left(space);
    }
    return QString();
}

QString UrlEncode(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\')
            out += QLatin1Char('/');
        else if (isLatinLetterOrDigit(c) || c == U'.' || c == U'/' || c == U':' || c == U'_')
            out += QChar(char16_t(c));
        else if (c <= 255) {
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[c >> 4]);
            out += QLatin1Char(kHex[c & 0xF]);
        } else
            out += QStringLiteral("&#%1;").arg(uint(c));
    }
    return out;
}

QByteArray UrlEncode(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\')
            out += '/';
        else if (isLatinLetterOrDigit(c) || c == '.' || c == '/' || c == ':' || c == '_')
            out += char(c);
        else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
