/*
 * Exercises the desktop helpers: parsing a browser program out of a command line, URL encoding,
 * system error text, and handing mail and pages to xdg-email and xdg-open. Most tests put StandIns
 * programs on the search path, then read back the arguments each one received or steer its exit
 * through QM_STANDIN_EXIT. Pointing PATH at an empty folder simulates a missing tool. The mail
 * tests call loadStringTableForTests first, because their failure texts are compared word for
 * word.
 */
#include "base/Shell.h"
#include "support/StandIns.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {
// Writes a small file so the attachment path exists on disk, and returns the path so it can be
// used inline.
QString makeFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("PK");
    return path;
}
} // namespace

// Without a leading quote, the program runs up to the first space after the last backslash, so
// spaces earlier in folder names survive. Text with no backslash gives an empty result. Leading
// spaces are skipped before the quote is looked for.
TEST(Shell, BrowserProgramFromCommand) {
    struct Case {
        const char* command;
        const char* program;
    } cases[] = {
        {R"("C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1")",
         R"(C:\Program Files\Mozilla Firefox\firefox.exe" -osint -url "%1)"},
        {R"(  "C:\Browsers\web.exe" -- %1)", R"(C:\Browsers\web.exe)"},
        {R"(C:\PROGRA~1\INTERN~1\iexplore.exe -nohome)", R"(C:\PROGRA~1\INTERN~1\iexplore.exe)"},
        {R"(C:\Old Browser\browse.exe %1)", R"(C:\Old Browser\browse.exe)"},
        {R"(C:\Browsers\web.exe)", R"(C:\Browsers\web.exe)"},
        // Text before the quote: the backslash rule, which finds no space after the last backslash.
        {R"(x "C:\quoted\late.exe")", R"(x "C:\quoted\late.exe")"},
        {R"("C:\only\one\quote.exe -a)", R"("C:\only\one\quote.exe)"},
        {R"(\lonely)", ""},
        {"browser --new", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserProgramFromCommand(QString::fromUtf8(c.command)), QString::fromUtf8(c.program))
            << c.command;
}

// The QString form keeps letters, digits, '.', '_', ':' and '/', and turns each backslash into
// '/'. It writes other characters up to 255 as '%' plus two lower-case hex digits, and anything
// above 255 as a decimal HTML entity of the whole code point.
TEST(Shell, UrlEncodeBothVariants) {
    EXPECT_EQ(UrlEncode(QStringLiteral("http://x.example/manual_1.2.3")),
              QStringLiteral("http://x.example/manual_1.2.3"));
    EXPECT_EQ(UrlEncode(QStringLiteral("a\\b c?d=e&f-g")), QStringLiteral("a/b%20c%3fd%3de%26f%2dg"));
    EXPECT_EQ(UrlEncode(QStringLiteral("caf\u00e9 \u00ff")), QStringLiteral("caf%e9%20%ff"));
    EXPECT_EQ(UrlEncode(QStringLiteral("\u0416\u20ac")), QStringLiteral("&#1046;&#8364;"));
    EXPECT_EQ(UrlEncode(QString::fromUcs4(U"\U0001F600")),
              QStringLiteral("&#128512;")); // one character, one entity
    // Control characters take the percent form with a leading zero, so 0x01 becomes %01.
    EXPECT_EQ(UrlEncode(QString(QChar(0x01))), QStringLiteral("%01"));

    // The QByteArray form follows the same rule byte by byte, so 0xe9, '~' and '@' all become
    // percent escapes.
    EXPECT_EQ(UrlEncode(QByteArray("C:\\Dir\\a b.htm")), QByteArray("C:/Dir/a%20b.htm"));
    EXPECT_EQ(UrlEncode(QByteArray("AZaz09._:/")), QByteArray("AZaz09._:/"));
    EXPECT_EQ(UrlEncode(QByteArray("\xe9~@")), QByteArray("%e9%7e%40"));
}

TEST(Shell, SystemErrorTextIsOneLineOrEmpty) {
    // The text is the system's message for the code, while zero and an unknown code give an empty
    // string.
    EXPECT_EQ(SystemErrorText(ENOENT), QStringLiteral("No such file or directory"));
    EXPECT_EQ(SystemErrorText(ENAMETOOLONG), QStringLiteral("File name too long"));
    EXPECT_TRUE(SystemErrorText(0).isEmpty());
    EXPECT_TRUE(SystemErrorText(987654).isEmpty());
    // On this platform there is no download mark to remove, so the call reports 0, and the WOW64
    // redirection guard reports that it does not apply.
    EXPECT_EQ(RemoveDownloadMark(), 0);
    EXPECT_EQ(Wow64RedirectionOff().state(), Wow64RedirectionOff::State::NotAvailable);
}

TEST(Shell, MailHandsTheExactArgumentsToXdgEmail) {
    loadStringTableForTests();
    StandIns s;
    s.add(QStringLiteral("xdg-email"));
    const QString attachment = makeFile(s.dir.filePath(QStringLiteral("Holidays Saved \u00e9.zip")));
    // The body holds quotes, $HOME, backticks and CRLF, so any pass through a shell would change
    // it; it must arrive as one unchanged argument.
    const QString body = QStringLiteral("Line one \"quoted\" $HOME `x`\r\n\r\nLine two");
    // The error text starts with a marker so the test can see that success leaves it alone.
    QString error = QStringLiteral("untouched");
    ASSERT_TRUE(SendMailWithAttachment(QStringLiteral("support@example.com"),
                                       QStringLiteral("Subject - (1) en"), body, attachment, &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    // The order is --utf8, then each given text after its option, then the attachment, with the
    // recipient last.
    EXPECT_EQ(s.args(QStringLiteral("xdg-email")),
              (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                           QStringLiteral("Subject - (1) en"), QStringLiteral("--body"), body,
                           QStringLiteral("--attach"), attachment, QStringLiteral("support@example.com")}));

    // Nothing optional given: xdg-email refuses empty texts, so they are left out.
    s.forget(QStringLiteral("xdg-email"));
    ASSERT_TRUE(SendMailWithAttachment(QString(), QString(), QString(), QString(), &error));
    EXPECT_EQ(s.args(QStringLiteral("xdg-email")), QStringList{QStringLiteral("--utf8")});
}

TEST(Shell, MailFailuresGiveTheMailTexts) {
    loadStringTableForTests();
    StandIns s;
    s.add(QStringLiteral("xdg-email"));
    const QString attachment = makeFile(s.dir.filePath(QStringLiteral("a.zip")));
    struct Case {
        const char* exit;
        QString text;
    } cases[] = {
        {"2", QStringLiteral("The specified attachment was not found. No message was sent.")},
        {"5", QStringLiteral("The specified attachment could not be opened. No message was sent.")},
        {"3",
         QStringLiteral("There was no default logon, and the user failed to log on successfully when the "
                        "logon dialog box was displayed. No message was sent.")},
        {"4", QStringLiteral("One or more unspecified errors occurred. No message was sent.")},
        {"1", QStringLiteral("One or more unspecified errors occurred. No message was sent.")},
        {"kill", QStringLiteral("The user canceled one of the dialog boxes. No message was sent.")},
    };
    for (const Case& c : cases) {
        s.env.set("QM_STANDIN_EXIT", QString::fromLatin1(c.exit));
        QString error;
        EXPECT_FALSE(
            SendMailWithAttachment(QString(), QStringLiteral("s"), QStringLiteral("b"), attachment, &error));
        EXPECT_EQ(error, c.text) << c.exit;
    }

    // Without xdg-email at all.
    s.env.set("PATH", s.dir.filePath(QStringLiteral("nothing-here")));
    // A missing xdg-email is reported with the system's ENOENT text rather than a mail text.
    QString error;
    EXPECT_FALSE(
        SendMailWithAttachment(QString(), QStringLiteral("s"), QStringLiteral("b"), attachment, &error));
    EXPECT_EQ(error, SystemErrorText(ENOENT));
}

TEST(Shell, MailRefusesAnOverlongAttachmentPathBeforeAsking) {
    loadStringTableForTests();
    StandIns s;
    s.add(QStringLiteral("xdg-email"));
    QString error;
    const QString longPath = QStringLiteral("/") + QString(299, QLatin1Char('a'));
    EXPECT_FALSE(
        SendMailWithAttachment(QString(), QStringLiteral("s"), QStringLiteral("b"), longPath, &error));
    EXPECT_EQ(error, SystemErrorText(ENAMETOOLONG));
    EXPECT_FALSE(s.ran(QStringLiteral("xdg-email")));

    // 259 characters still go.
    const QString folder = s.dir.path() + QLatin1Char('/');
    // Pads the file name with 'b' so the whole path, folder included, is exactly 259 characters.
    const QString fits = makeFile(folder + QString(259 - folder.size(), QLatin1Char('b')));
    ASSERT_EQ(fits.size(), 259);
    EXPECT_TRUE(SendMailWithAttachment(QString(), QStringLiteral("s"), QStringLiteral("b"), fits, &error));
}

// The real xdg-email, finding a stand-in Thunderbird as the desktop's mail
// handler the way it does on a desktop without its own mail service.
TEST(Shell, MailReachesTheMailProgramThroughTheRealXdgEmail) {
    // The real script is under test, so the test is skipped rather than failed where xdg-utils is
    // absent.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/xdg-email")))
        GTEST_SKIP() << "xdg-utils is not installed";
    loadStringTableForTests();
    StandIns s;
    s.add(QStringLiteral("thunderbird"));
    QDir root(s.dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("data/applications")) && root.mkpath(QStringLiteral("config")));
    {
        QFile desktop(root.filePath(QStringLiteral("data/applications/thunderbird.desktop")));
        ASSERT_TRUE(desktop.open(QIODevice::WriteOnly));
        desktop.write("[Desktop Entry]\nType=Application\nName=Mail\nExec=thunderbird %u\n"
                      "MimeType=x-scheme-handler/mailto;\n");
        QFile defaults(root.filePath(QStringLiteral("config/mimeapps.list")));
        ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
        defaults.write("[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");
    }
    // HOME and the XDG folders point into the temporary folder, so the user's own mail setup is
    // never read.
    s.env.set("HOME", s.dir.path());
    s.env.set("XDG_DATA_HOME", root.filePath(QStringLiteral("data")));
    s.env.set("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")));
    // Clearing the desktop, session, display and MAILER variables stops xdg-email from choosing a
    // desktop-specific or configured mailer, leaving the handler written above.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
          "MATE_DESKTOP_SESSION_ID", "MAILER", "DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
        s.env.unset(name);

    const QString attachment = makeFile(s.dir.filePath(QStringLiteral("Holidays Saved \u00e9.zip")));
    QString error;
    ASSERT_TRUE(SendMailWithAttachment(
        QStringLiteral("support@example.com"),
        QStringLiteral("Quillmark - Contributed Holidays - (1) English_United States.1252"),
        QStringLiteral("Exported on 12/12/2026, 10:30 & more"), attachment, &error))
        << error.toStdString();
    // xdg-email hands Thunderbird -compose plus one field list. The checks cover how it
    // percent-encodes the subject and body and where it places the recipient and the attachment.
    const QStringList args = s.args(QStringLiteral("thunderbird"));
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], QStringLiteral("-compose"));
    EXPECT_TRUE(args[1].startsWith(QStringLiteral("to='support@example.com"))) << args[1].toStdString();
    EXPECT_TRUE(args[1].contains(QStringLiteral(
        "subject=Quillmark%20-%20Contributed%20Holidays%20-%20%281%29%20English%5FUnited%20States.1252")))
        << args[1].toStdString();
    EXPECT_TRUE(args[1].contains(QStringLiteral("body=Exported%20on%2012/12/2026%2C%2010%3A30%20%26%20more")))
        << args[1].toStdString();
    EXPECT_TRUE(args[1].endsWith(QStringLiteral("attachment='%1'").arg(attachment))) << args[1].toStdString();
}

TEST(Shell, PagesGoToTheDesktopOpener) {
    StandIns s;
    s.add(QStringLiteral("xdg-open"));
    // An empty URL opens about:blank; any other text, a mailto link included, goes to xdg-open
    // unchanged.
    EXPECT_TRUE(OpenUrlInBrowser(QString()));
    EXPECT_EQ(s.args(QStringLiteral("xdg-open")), QStringList{QStringLiteral("about:blank")});
    EXPECT_TRUE(OpenUrlInBrowser(QStringLiteral("mailto:support@example.com")));
    EXPECT_EQ(s.args(QStringLiteral("xdg-open")), QStringList{QStringLiteral("mailto:support@example.com")});

    // code starts at -1 so that the 0 written on success can be seen.
    int code = -1;
    EXPECT_TRUE(OpenSitePage(QStringLiteral("file:///tmp/HourlogPrint.htm"), true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s.args(QStringLiteral("xdg-open")),
              QStringList{QStringLiteral("file:///tmp/HourlogPrint.htm")});

    // No program to open it with: the opener's failure comes back as an error code with a text.
    s.env.set("QM_STANDIN_EXIT", QStringLiteral("3"));
    // Exit status 3 from xdg-open comes back as EOPNOTSUPP, a code with a system error text that
    // the caller can show.
    EXPECT_FALSE(OpenSitePage(QStringLiteral("https://example.com/manual"), false, &code));
    EXPECT_EQ(code, EOPNOTSUPP);
    EXPECT_FALSE(SystemErrorText(code).isEmpty());
    // OpenUrlInBrowser reports the same failure only as false.
    EXPECT_FALSE(OpenUrlInBrowser(QStringLiteral("https://example.com/")));

    // With no xdg-open on PATH, the code is ENOENT.
    s.env.set("PATH", s.dir.filePath(QStringLiteral("nothing-here")));
    EXPECT_FALSE(OpenSitePage(QStringLiteral("https://example.com/manual"), false, &code));
    EXPECT_EQ(code, ENOENT);
}

// An opener that stays in the foreground (a browser started for the first
// time) is left running and counts as done, without keeping the program waiting.
TEST(Shell, AnOpenerThatStaysRunningDoesNotBlock) {
    StandIns s;
    s.add(QStringLiteral("xdg-open"));
    s.env.set("QM_STANDIN_EXIT", QStringLiteral("sleep"));
    int code = -1;
    EXPECT_TRUE(OpenSitePage(QStringLiteral("https://example.com/"), false, &code));
    QFile pidFile(s.dir.filePath(QStringLiteral("xdg-open.pid")));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const int pid = pidFile.readAll().trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0); // still running on its own
    ::kill(pid, SIGTERM);
}
