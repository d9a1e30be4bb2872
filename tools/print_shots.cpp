// Writes a printed time sheet with a month of data as HTML and, as PNG files,
// the Printing and Holidays pages of the preferences, to look at them:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_print_shots
//   xvfb-run -a build/tools/qm_print_shots /tmp/shots
//   tools/printout_in_chromium.sh /tmp/shots/HourlogPrint.htm /tmp/shots/printout
#include "app/ui/CPreferences.h"
#include "app/ui/CSettingsHoli.h"
#include "app/ui/CSettingsPrinting.h"
#include "app/ui/MessageBoxPrompter.h"
#include "base/AppContext.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "exchange/Printout.h"
#include "exchange/ui/PdfPrintout.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Every time literal uses December 1, 2026, whatever the record's own date; only the hour and
// minute change.
QString TimeLiteral(int h, int m) {
    return Database::DateTimeLiteral(DateTime::fromDateAndTime(QDate(2026, 12, 1), QTime(h, m)));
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

    QTemporaryDir tmp;
    // The clock's date is the same one given below as the printout date.
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    MessageBoxPrompter prompter;
    AppContext ctx;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.userLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    ctx.settingsFile = tmp.filePath(QStringLiteral("settings.ini"));
    // Scratch files go to the output folder, while the database and settings go to the temporary
    // directory.
    ctx.tempFolder = dir;
    Database db(ctx.userLocale);
    QString error;
    if (!OpenDatabase(db, tmp.filePath(QStringLiteral("shots.qmkhldb")), CurrentDatabaseInfo(), 1, clock,
                      &error)) {
        qWarning("%s", qPrintable(error));
        return 1;
    }
    JobRecord job;
    job.name = QStringLiteral("Harbor Café & Bakery");
    job.begin[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(9, 0));
    job.end[JobWeekdays] = DateTime::fromDateAndTime(QDate(2026, 1, 1), QTime(17, 0));
    // jobId stays -1 if the insert fails; the warning is printed and the run goes on.
    int jobId = -1;
    if (!db.Execute(InsertJobSql(job), &jobId, &error))
        qWarning("%s", qPrintable(error));
    const int employee =
        AddEmployee(db, prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()}).employeeId;
    namespace R = Schema::Record;
    // The order of this list must match the VALUES placeholders below: %3 is the job, %4 the
    // employee, %5 the date, and so on through the comments in %11.
    const QString recordColumns =
        Schema::ColumnList({R::kJob, R::kEmployee, R::kDate, R::kTimeIn, R::kLunchIn, R::kLunchOut,
                            R::kTimeOut, R::kItemized, R::kComments});
    // Days divisible by 3 end at 18:15 and the rest at 17:15; odd days get an itemized entry, and
    // day 3 gets a comment holding markup characters.
    for (int day = 1; day <= 31; ++day) {
        const QDate date(2026, 12, day);
        // dayOfWeek() is 6 or 7 on weekends, so only the weekdays other than the 25th get a
        // record: 22 of the month's 31 days.
        if (date.dayOfWeek() > 5 || day == 25)
            continue;
        (void)db.Execute(
            QStringLiteral("INSERT INTO `%1` (%2) VALUES(%3, %4, %5, %6, %7, %8, %9, '%10', '%11')")
                .arg(Schema::Record::kTable, recordColumns, QString::number(jobId), QString::number(employee),
                     Database::DateTimeLiteral(DateTime::fromDateAndTime(date, QTime(0, 0, 30))),
                     TimeLiteral(8, 45), TimeLiteral(12, 0), TimeLiteral(12, 30),
                     TimeLiteral(day % 3 ? 17 : 18, 15), day % 2 ? QStringLiteral("cake, bread") : QString(),
                     day == 3 ? QStringLiteral("Inventory <b>count</b>") : QString()),
            nullptr);
    }
    Settings settings;
    // This single holiday list is shared by pointer with the printout source and the holidays
    // page, so it must outlive both; it lives until main returns.
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    const PrintoutSource source{jobId, employee, QDate(2026, 12, 12), &defs};
    if (const auto page = BuildPrintoutPage(db, ctx, settings, source, PrintSheet, nullptr, &error)) {
        // The PDF is written only after the HTML file succeeds, and the message appears only when
        // both do.
        if (WritePrintoutFile(PrintoutFilePath(dir), *page) &&
            WritePrintoutPdf(*page, QDir(dir).filePath(QStringLiteral("HourlogPrint-qt.pdf")),
                             PrintoutPageSize(ctx.userLocale)))
            qInfo("wrote %s and the Qt PDF", qPrintable(PrintoutFilePath(dir)));
    } else {
        qWarning("%s", qPrintable(error));
    }

    CPreferencesSheet sheet;
    sheet.addPage(new CSettingsPrinting(ctx, settings), S(Str::PrefsPrinting));
    auto* holidays = new CSettingsHoli(ctx, db, defs);
    sheet.addPage(holidays, S(Str::PrefsHolidays));
    sheet.resize(560, 520);
    sheet.show();
    // Pending events are processed so the sheet is laid out before it is grabbed.
    QApplication::processEvents();
    sheet.grab().save(QDir(dir).filePath(QStringLiteral("prefs-printing.png")));
    // Tab index 1 is the holidays page, the second one added; entry 1 of that page is then
    // selected before the second picture.
    sheet.tabs()->setCurrentIndex(1);
    holidays->selectIndex(1);
    QApplication::processEvents();
    sheet.grab().save(QDir(dir).filePath(QStringLiteral("prefs-holidays.png")));
    qInfo("wrote the two pages to %s", qPrintable(dir));
    return 0;
}
