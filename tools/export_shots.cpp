// Renders the Export Database dialog to PNG files, once for each way out and
// once busy, to look at it without a desktop:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_export_shots
//   xvfb-run -a build/tools/qm_export_shots /tmp/shots [locale]
#include "app/ui/MessageBoxPrompter.h"
#include "base/AppContext.h"
#include "base/StringTable.h"
#include "exchange/ui/CExport.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Shows the widget and runs pending events before grab(), so the dialog is laid out and painted
// when it is rendered; QPixmap::save picks PNG from the path's extension.
void save(QWidget& w, const QString& path) {
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    qInfo("wrote %s", qPrintable(path));
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // If the string table does not load, the run ends with status 1 before any widget is built.
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
        std::fprintf(stderr, "the string table did not load\n");
        return 1;
    }
    // The first argument names the output folder, the current one by default; mkpath creates it
    // with any missing parents and succeeds when it already exists.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    // An optional second argument is a locale name such as "de_DE", so the dialog can be shot in
    // another language.
    const QLocale locale =
        argc > 2 ? QLocale(QString::fromLatin1(argv[2])) : QLocale(QLocale::English, QLocale::UnitedStates);

    // The settings file, the temp folder and the database all live in this temporary directory,
    // which is removed when main returns, so each run starts from an empty database and leaves
    // only the images behind.
    QTemporaryDir tmp;
    // A fixed clock keeps every date the dialog derives from "now" the same on each run.
    FixedClock clock(QDateTime(QDate(2026, 12, 6), QTime(14, 5)));
    MessageBoxPrompter prompter;
    AppContext ctx;
    ctx.userLocale = locale;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.settingsFile = tmp.filePath(QStringLiteral("settings.ini"));
    ctx.tempFolder = tmp.path();
    Database db(locale);
    QString error;
    if (!OpenDatabase(db, tmp.filePath(QStringLiteral("shots.qmkhldb")), CurrentDatabaseInfo(), 0, clock,
                      &error)) {
        qWarning("%s", qPrintable(error));
        return 1;
    }
    CExport dlg(ctx, db, ExportCurrent{1, 1, 6, 12, 2026}, [] { return true; });
    dlg.databaseFileEdit()->setText(QStringLiteral("/home/pat/Documents/Quillmark_Hourlog_Dec_06_2026.zip"));
    save(dlg, dir + QStringLiteral("/export_file.png"));

    // The second shot switches to the CSV option and picks the boxes' items by their data; if no
    // item carries that data, findData gives -1 and the box is left with no current item.
    dlg.optionButton(ExportCsv)->setChecked(true);
    dlg.whatBox()->setCurrentIndex(dlg.whatBox()->findData(ExportWorkdays));
    dlg.datesBox()->setCurrentIndex(dlg.datesBox()->findData(4));
    dlg.setToday();
    dlg.csvFileEdit()->setText(QStringLiteral("/home/pat/Documents/Export_Dec_06_2026-14_05.csv"));
    save(dlg, dir + QStringLiteral("/export_csv.png"));

    // As it looks while the work runs.
    dlg.statusLine()->setText(S(Str::ExpWorking));
    dlg.exportButton()->setEnabled(false);
    dlg.progressBar()->show();
    dlg.progressBar()->setRange(0, 1000);
    dlg.progressBar()->setValue(420);
    dlg.progressBar()->setFormat(SF(Str::ExpProgressRows, {QStringLiteral("420000")}));
    save(dlg, dir + QStringLiteral("/export_busy.png"));
    return 0;
}
