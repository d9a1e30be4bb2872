// Renders the job, employee, password, confirmation and delayed-removal
// dialogs offscreen to PNG files, to look at them without a display:
//   cmake -S . -B build/tools -G Ninja -DQM_TOOLS=ON -DQM_TESTS=OFF -DQM_BENCH=OFF
//   cmake --build build/tools --target qm_store_shots
//   QT_QPA_PLATFORM=offscreen build/tools/qm_store_shots /tmp/shots [locale]
#include "app/ui/MessageBoxPrompter.h"
#include "base/AppContext.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "hours/ui/CAddSite.h"
#include "store/Database.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/ui/CAddEmployee.h"
#include "store/ui/CConfirmation.h"
#include "store/ui/CEditEmployee.h"
#include "store/ui/CForceRemoveDlg.h"
#include "store/ui/CPassword.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The widget is shown and pending events run before it is grabbed, so the picture has its final
// layout; grab() draws it without a window frame.
void save(QWidget& w, const QString& path) {
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
    qInfo("wrote %s", qPrintable(path));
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
    // An optional second argument names the locale, for example "de_DE"; without it, US English is
    // used for both the context and the database.
    const QLocale locale =
        argc > 2 ? QLocale(QString::fromLatin1(argv[2])) : QLocale(QLocale::English, QLocale::UnitedStates);

    QTemporaryDir tmp;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    MessageBoxPrompter prompter;
    AppContext ctx;
    ctx.userLocale = locale;
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.settingsFile = tmp.filePath(QStringLiteral("settings.ini"));
    Database db(locale);
    QString error;
    // If the database cannot be opened, the error is printed and the run ends with exit code 1.
    if (!OpenDatabase(db, tmp.filePath(QStringLiteral("shots.qmkhldb")), CurrentDatabaseInfo(), 0, clock,
                      &error)) {
        qWarning("%s", qPrintable(error));
        return 1;
    }
    Settings settings;
    // The workday times are written as 12-hour text with AM and PM, whatever locale was chosen.
    settings.workdayInWeekdays = QStringLiteral("9:00:00 AM");
    settings.workdayOutWeekdays = QStringLiteral("5:00:00 PM");
    settings.workdayInSat = QStringLiteral("10:00:00 AM");
    settings.workdayOutSat = QStringLiteral("2:00:00 PM");
    settings.useMandatoryLunch = true;
    settings.autobill4Holidays = true;
    settings.autoHrsHoliday = 8;
    settings.itemizedName = QStringLiteral("Deliveries");

    {
        CAddSite add(ctx, settings, db, 0, -1, false);
        add.dayBox(JobSundays)->setChecked(true); // ticked with no times: "(?)"
        save(add, dir + QStringLiteral("/job_add.png"));
        // Sunday is cleared again before accept(), and the accepted job's id then opens the same
        // dialog for editing.
        add.dayBox(JobSundays)->setChecked(false);
        add.nameEdit()->setText(QStringLiteral("Corner Bakery"));
        add.accept();
        CAddSite edit(ctx, settings, db, 0, add.jobId(), false);
        edit.renameItemizedBox()->setChecked(true);
        save(edit, dir + QStringLiteral("/job_edit.png"));
    }
    {
        // The warning text is built from three pieces; the count carries its own trailing space.
        CConfirmation confirm(
            QStringLiteral("Job Removal: Corner Bakery"),
            SF(Str::JobRemovalWarning,
               {QStringLiteral("2 "), QStringLiteral("Corner Bakery"), QStringLiteral("Ann Lee, Bo Park")}),
            S(Str::RemoveWord), S(Str::RemoveButton));
        // Only part of a word is typed, so the picture shows the box holding unfinished text.
        confirm.wordEdit()->setText(QStringLiteral("remo"));
        save(confirm, dir + QStringLiteral("/confirmation.png"));
    }
    {
        // The name follows the message after a blank line.
        CPassword password(S(Str::PasswordRequiredTitle),
                           S(Str::EmpPasswordForRemoval) + QStringLiteral("\n\nAnn Lee"), false);
        save(password, dir + QStringLiteral("/password.png"));
    }
    {
        CAddEmployee add(ctx, db);
        add.firstNameEdit()->setText(QStringLiteral("Ann"));
        add.lastNameEdit()->setText(QStringLiteral("Lee"));
        add.passwordEdit()->setText(QStringLiteral("secret"));
        save(add, dir + QStringLiteral("/employee_add.png"));
        add.accept();
        // After accept(), the dialog's employeeId() is reused by the three dialogs that follow.
        CEditEmployee edit(ctx, db, add.employeeId());
        save(edit, dir + QStringLiteral("/employee_edit.png"));
        // This removal dialog is built before any removal is scheduled, and the second one after
        // SetRemovalDate, so the two pictures differ only in that step.
        CForceRemoveDlg none(ctx, db, add.employeeId());
        save(none, dir + QStringLiteral("/force_remove_none.png"));
        // If scheduling fails, the tool stops with exit code 1 and the second removal picture is
        // not written.
        if (!SetRemovalDate(db, add.employeeId(), true, clock, nullptr)) {
            std::fprintf(stderr, "the removal was not scheduled\n");
            return 1;
        }
        CForceRemoveDlg scheduled(ctx, db, add.employeeId());
        save(scheduled, dir + QStringLiteral("/force_remove_scheduled.png"));
    }
    return 0;
}
