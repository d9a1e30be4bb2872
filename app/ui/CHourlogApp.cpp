#include "app/ui/CHourlogApp.h"

#include "app/StartUp.h"
#include "app/ui/CHourlogDlg.h"
#include "app/ui/SingleInstance.h"
#include "base/AppInfo.h"
#include "base/StringTable.h"
#include "exchange/ui/CImport.h"
#include "grid/ui/CDataGrid.h"

#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <clocale>
#include <cstdio>

CHourlogApp::CHourlogApp(int& argc, char** argv, const QElapsedTimer& sinceStart)
    : m_app(argc, argv), m_sinceStart(sinceStart) {
    QCoreApplication::setOrganizationName(QString::fromLatin1(AppInfo::kCompanyKey));
    QCoreApplication::setApplicationName(QString::fromLatin1(AppInfo::kProductName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(AppInfo::kVersion));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(AppInfo::kProductName));
    // Decoded on a thread of its own while start-up goes on; set before the
    // first window can show (see run).
    m_icon = std::async(std::launch::async, [] { return QImage(QStringLiteral(":/pictures/icon.png")); });
    m_ctx = AppContext::fromSystem(&m_clock, &m_prompter);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_ctx.workArea = screen->availableGeometry();
}

int CHourlogApp::run() {
    CDataGrid::preloadStartPicture();
    // Whichever way the program ends, the decoding thread is done before the
    // application object goes.
    const auto pictureDone = qScopeGuard([] { CDataGrid::waitForStartPicture(); });
    QString missing;
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath), &missing)) {
        // The table itself is what failed, so this one text is built in.
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(AppInfo::kProductName),
                        QStringLiteral("FATAL ERROR: Failed to load localized information for your regional "
                                       "settings. Contact developers at %1")
                            .arg(QString::fromLatin1(AppInfo::kSupportAddress)));
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 1;
    }
    std::setlocale(LC_ALL, "");

    SingleInstance instance(m_ctx.appDataFolder);
    if (!instance.claim())
        return 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, &instance,
                     [] { BringProgramForward(); });

    WriteProgramInfo(m_ctx, QCoreApplication::applicationFilePath());
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(m_icon.get())));

    StartUpState state(m_ctx.userLocale);
    // When the database cannot be used, the user may import a backup or start
    // with an empty database; the current one cannot be backed up then.
    const auto importInstead = [this, &state] {
        CImport dlg(m_ctx, MakeImportServices(m_ctx, state), -1, false, QString());
        return dlg.exec() == QDialog::Accepted;
    };
    if (PrepareStartUp(m_ctx, state, importInstead)) {
        CHourlogDlg dlg(m_ctx, state);
        dlg.setCommandLineFiles(QCoreApplication::arguments().mid(1));
        m_prompter.setParentWidget(&dlg);
        if (dlg.initialize()) {
            // For start-up measurements: report when the window is up, then close.
            if (qEnvironmentVariableIsSet("QUILLMARK_STARTUP_REPORT"))
                QTimer::singleShot(0, &dlg, [this, &dlg] {
                    std::fprintf(stderr, "main window shown after %lld ms\n",
                                 static_cast<long long>(m_sinceStart.elapsed()));
                    dlg.reject();
                });
            dlg.exec();
        }
        m_prompter.setParentWidget(nullptr);
    }
    FinishStartUp(m_ctx, state);
    return 0;
}
