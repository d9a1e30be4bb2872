// Renders the main window the way a user first meets it on this screen (the
// default placement for the screen's work area) to PNG files: the start page,
// an open time sheet, a locked one with the password box, and the About box.
// Run under a virtual screen of the size to look at:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_window_shots
//   xvfb-run -s '-screen 0 1280x900x24' build/tools/qm_window_shots /tmp/shots [locale]
//   QT_SCALE_FACTOR=2 xvfb-run -s '-screen 0 2560x1800x24' build/tools/qm_window_shots /tmp/shots2
// It also prints each window's size next to the width its title needs, since
// a virtual screen has no window manager to draw the title bars.
#include "app/StartUp.h"
#include "app/ui/CAboutDlg.h"
#include "app/ui/CEdit2.h"
#include "app/ui/CHourlogDlg.h"
#include "app/ui/MessageBoxPrompter.h"
#include "base/StringTable.h"
#include "hours/HoursCalc.h"
#include "store/Employees.h"
#include "store/Jobs.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

void save(QWidget& w, const QString& path) {
    QApplication::processEvents();
    w.grab().save(path);
    const int titleWidth = w.fontMetrics().horizontalAdvance(w.windowTitle());
    qInfo("wrote %s: %dx%d, minimum %dx%d, title needs about %d", qPrintable(path), w.width(), w.height(),
          w.minimumWidth(), w.minimumHeight(), titleWidth + 150);
}

void typeCell(CHourlogDlg& w, int row, int column, const QString& text) {
    DataGridNotify n;
    n.code = DGN_CELL_CHANGED;
    n.row = row;
    n.column = column;
    n.text = text;
    w.onGridNotify(n);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!StringTable::instance().loadFile(QString::fromLatin1(StringTable::kResourcePath))) {
        std::fprintf(stderr, "the string table did not load\n");
        return 1;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(dir);
    const QLocale locale =
        argc > 2 ? QLocale(QString::fromLatin1(argv[2])) : QLocale(QLocale::English, QLocale::UnitedStates);

    QTemporaryDir tmp;
    FixedClock clock(QDateTime(QDate(2026, 12, 9), QTime(10, 30)));
    MessageBoxPrompter prompter;
    AppContext ctx;
    ctx.userLocale = locale;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.appDataFolder = tmp.path();
    ctx.documentsFolder = tmp.path();
    ctx.tempFolder = tmp.path();
    ctx.settingsFile = tmp.filePath(QStringLiteral("settings.ini"));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ctx.workArea = screen->availableGeometry();
    qInfo("work area %dx%d", ctx.workArea.width(), ctx.workArea.height());

    StartUpState state(locale);
    if (!PrepareStartUp(ctx, state)) {
        qWarning("start-up failed");
        return 1;
    }
    JobRecord job;
    job.name = QStringLiteral("Acme Plumbing & Heating");
    job.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(8, 0));
    job.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(16, 0));
    job.flags = kJobFlagMandatoryLunch;
    job.lunchMinutes = 30;
    job.lunchThresholdMinutes = 6 * 60;
    int jobId = -1;
    if (!state.db.Execute(InsertJobSql(job), &jobId, nullptr)) {
        std::fprintf(stderr, "the job was not added\n");
        return 1;
    }
    const int ann = AddEmployee(state.db, prompter,
                                {QStringLiteral("Fitzgerald-Montgomery"), QStringLiteral("Annabelle"), {}})
                        .employeeId;
    const int bob = AddEmployee(state.db, prompter,
                                {QStringLiteral("O'Neil"), QStringLiteral("Bob"), QStringLiteral("secret")})
                        .employeeId;
    if (AddEmployee(state.db, prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), {}}).employeeId <= 0) {
        std::fprintf(stderr, "the employee was not added\n");
        return 1;
    }

    CHourlogDlg w(ctx, state);
    prompter.setParentWidget(&w);
    if (!w.initialize())
        return 1;
    w.show();
    save(w, dir + QStringLiteral("/main_start.png"));

    w.selectEmployee(ann);
    for (int row = 0; row < 9; ++row) {
        if (QDate(2026, 12, row + 1).dayOfWeek() > 5)
            continue;
        typeCell(w, row, SheetColTimeIn, QStringLiteral("8:00"));
        typeCell(w, row, SheetColTimeOut, row % 2 ? QStringLiteral("16:40") : QStringLiteral("17:15"));
        typeCell(w, row, SheetColItemized, QStringLiteral("mileage, parts"));
        if (row == 3)
            typeCell(w, row, SheetColComments, QStringLiteral("Boiler at the school, called back twice"));
    }
    w.grid()->setCurrentCell(8, SheetColTimeIn);
    save(w, dir + QStringLiteral("/main_sheet.png"));
    qInfo("grid scrolled sideways: %d, horizontal bar shown: %d", w.grid()->horizontalScrollBar()->value(),
          int(w.grid()->horizontalScrollBar()->isVisible()));
    for (int c = 0; c < SheetColumnCount; ++c)
        qInfo("column %d: %d px", c, w.grid()->columnWidth(c));

    w.selectEmployee(bob);
    save(w, dir + QStringLiteral("/main_locked.png"));

    // The smallest the window may be made.
    w.resize(w.minimumSize());
    save(w, dir + QStringLiteral("/main_smallest.png"));

    CAboutDlg about(&w);
    about.show();
    save(about, dir + QStringLiteral("/about.png"));
    return 0;
}
