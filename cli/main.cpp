// quillmark-cli: the time sheet database from the command line, for payroll
// scripts and nightly backups. Every figure comes from the same core code the
// program's window uses.

#include "app/MainWindowCore.h"
#include "app/StartUp.h"
#include "base/AppInfo.h"
#include "base/Clock.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "base/TextClipboard.h"
#include "cli/CliCommands.h"
#include "cli/CliPrompter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

// The clock: the system's, or a fixed reading from QM_CLI_NOW (an ISO date
// and time) so that tests can name today's files.
class CliClock final : public Clock {
  public:
    CliClock() {
        const QByteArray fixed = qgetenv("QM_CLI_NOW");
        if (!fixed.isEmpty())
            m_fixed = QDateTime::fromString(QString::fromUtf8(fixed), Qt::ISODate);
    }
    QDateTime now() const override { return m_fixed.isValid() ? m_fixed : QDateTime::currentDateTime(); }

  private:
    QDateTime m_fixed;
};

} // namespace

int main(int argc, char* argv[]) {
    // Only the PDF of a printout needs fonts and a paint engine; it runs
    // without a window system.
    bool needsGui = false;
    for (int i = 1; i < argc; ++i)
        needsGui = needsGui || qstrcmp(argv[i], "print") == 0;
    if (needsGui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (needsGui)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromLatin1(AppInfo::kCompanyKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(AppInfo::kProductName));

    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QString missing;
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath), &missing)) {
        err << "quillmark-cli: the program's texts could not be loaded" << Qt::endl;
        return 1;
    }

    CliClock clock;
    CliPrompter prompter(err);
    AppContext ctx = AppContext::fromSystem(&clock, &prompter);

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return RunCli(args, ctx, prompter, out, err);
}
