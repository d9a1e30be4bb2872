// Shows the Import Database dialog on a folder of backups and saves pictures
// of it, to look at it under a real X server:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_import_shots
//   xvfb-run -s "-screen 0 1280x900x24" build/tools/qm_import_shots /tmp/shots
#include "app/ui/MessageBoxPrompter.h"
#include "base/AppContext.h"
#include "base/StringTable.h"
#include "exchange/Zip.h"
#include "exchange/ui/CImport.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {
// Pending events are processed first so the dialog is laid out and painted before the picture is
// taken.
void save(QWidget& w, const QString& path) {
    QApplication::processEvents();
    // The screen's picture, so that the window frame and the tips show too.
    const QRect frame = w.frameGeometry();
    // frameGeometry() includes the window frame, so the grabbed region is larger than the widget
    // itself; window id 0 in grabWindow() means the whole screen, cut to that rectangle.
    QScreen* screen = w.screen();
    QPixmap shot =
        screen ? screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()) : w.grab();
    // If no screen is known or the screen grab gives an empty pixmap, w.grab() renders the widget
    // alone, without its frame or any tips over it.
    if (shot.isNull())
        shot = w.grab();
    shot.save(path);
    qInfo("wrote %s", qPrintable(path));
}

// A database exported at `when` (seconds since 1970, UTC), zipped into `archive`.
void makeBackup(const QString& work, const QString& archive, qint64 when, const QString& version,
                SystemClock& clock) {
    // Every call builds its database at this same path in `work`, so the old file is removed first
    // and each backup starts from a new database rather than the previous call's.
    const QString db = work + QStringLiteral("/Quillmark_Hourlog_Dec_12_2026.db");
    QFile::remove(db);
    Database d;
    QString error;
    DatabaseInfo info = CurrentDatabaseInfo();
    // If the database cannot be opened, the function returns without a message and no archive is
    // made.
    if (!OpenDatabase(d, db, info, 1, clock, &error))
        return;
    // Only the version of the current info is changed before it is written back.
    info.version = version;
    // A `when` of zero or less skips the update through short-circuit, leaving `f5` as the new
    // database has it; otherwise the UPDATE has no WHERE clause, so every row of `t0` gets the
    // encrypted time.
    const bool made = WriteDatabaseInfo(d, info, clock, &error) &&
                      (when <= 0 || d.Execute(QStringLiteral("UPDATE `t0` SET `f5` = %1")
                                                  .arg(d.EncryptDateTime(DateTime::fromSeconds(when)))));
    // Close runs before `made` is tested, so the database is closed in every case before its file
    // is copied or zipped.
    if (!d.Close(nullptr) || !made) {
        std::fprintf(stderr, "%s: not written\n", qPrintable(db));
        return;
    }
    // A target ending in .db gets the raw database file; any other name gets it zipped.
    if (archive.endsWith(QLatin1String(".db")))
        QFile::copy(db, archive);
    else if (!ZipOneFile(archive, db))
        qWarning("could not zip %s", qPrintable(archive));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
        std::fprintf(stderr, "the string table did not load\n");
        return 1;
    }
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    // All folders and the settings file point inside this temporary directory, which QTemporaryDir
    // removes when main returns.
    QTemporaryDir dir;
    QDir root(dir.path());
    for (const char* sub : {"documents", "temp", "work"})
        root.mkpath(QString::fromLatin1(sub));
    SystemClock clock;
    MessageBoxPrompter prompter;
    AppContext ctx;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.documentsFolder = root.filePath(QStringLiteral("documents"));
    ctx.tempFolder = root.filePath(QStringLiteral("temp"));
    ctx.settingsFile = root.filePath(QStringLiteral("settings.ini"));
    const QString backups = root.filePath(QStringLiteral("documents/Quillmark - Time Sheet - Backups"));
    root.mkpath(backups);
    const QString work = root.filePath(QStringLiteral("work"));
    const qint64 day = 86400;
    // The other backups are dated from this value: 3600 s later for the "(2)" copy, and 12 and 40
    // days (of 86400 s) earlier; the hand-copied .db passes 0, so it gets no date.
    const qint64 dec10 = 1797500000;
    makeBackup(work, backups + QStringLiteral("/Quillmark_Hourlog_Dec_10_2026.zip"), dec10,
               QStringLiteral("1.2.3"), clock);
    makeBackup(work, backups + QStringLiteral("/Quillmark_Hourlog_Dec_10_2026 (2).zip"), dec10 + 3600,
               QStringLiteral("1.2.3"), clock);
    makeBackup(work, backups + QStringLiteral("/Quillmark_Hourlog_Nov_28_2026.zip"), dec10 - 12 * day,
               QStringLiteral("1.2.3"), clock);
    makeBackup(work,
               backups + QStringLiteral("/a backup with a name much longer than its column is wide.zip"),
               dec10 - 40 * day, QStringLiteral("1.2.2"), clock);
    makeBackup(work, backups + QStringLiteral("/copied by hand.db"), 0, QStringLiteral("1.2.1"), clock);

    ImportServices services;
    {
        // Each dialog lives in its own block, so the first is destroyed before the second is built
        // on the same folder.
        CImport dlg(ctx, services, 1, true, QString());
        dlg.show();
        // Events are processed in slices of at most 20 ms until listComplete() returns true, so
        // the picture shows the filled list.
        while (!dlg.listComplete())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        save(dlg, out + QStringLiteral("/import_backup_mode.png"));
    }
    {
        // The second dialog gets the other argument values and a path outside the temporary
        // directory.
        CImport dlg(ctx, services, 0, false,
                    QStringLiteral("/home/ann/Downloads/Quillmark_Hourlog_Dec_06_2026.zip"));
        dlg.show();
        while (!dlg.listComplete())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        save(dlg, out + QStringLiteral("/import_without_backup.png"));
    }
    return 0;
}
