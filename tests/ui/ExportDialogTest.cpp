/*
 * Tests the database export dialog against a freshly started program state holding one job, one
 * employee and three day records of December 2026. The dialog offers three options: export the
 * database file, e-mail it, or write a CSV. The tests check captions and the defaults, and which
 * controls are enabled or shown for each option and combo choice. They also check the file names
 * suggested from the clock, the validation messages collected by the prompter, the settings
 * remembered between openings, and the progress and failure paths of a database export. The last
 * test covers a main window that closes when its database cannot be reopened.
 */
#include "app/StartUp.h"
#include "app/ui/CHourlogDlg.h"
#include "base/StringTable.h"
#include "exchange/ui/CExport.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/Jobs.h"
#include "support/PromptTranscript.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// A started program's state: a job, an employee and a few days of December.
struct Exporting {
    TestContext t;
    StartUpState state{t.ctx.userLocale};
    int jobId = -1;
    int annId = -1;
    ExportCurrent current;

    Exporting() {
        EXPECT_TRUE(PrepareStartUp(t.ctx, state));
        JobRecord job;
        job.name = QStringLiteral("Harbor");
        // Execute stores the new job's id in jobId, which the day records and current selection
        // use.
        EXPECT_TRUE(state.db.Execute(InsertJobSql(job), &jobId, nullptr));
        annId = AddEmployee(state.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                    .employeeId;
        // Adds three day records for 1 to 3 December 2026, linked to the job and employee by id,
        // with the date and time stored as seconds.
        for (int d = 1; d <= 3; ++d)
            EXPECT_TRUE(state.db.Execute(
                QStringLiteral("INSERT INTO `t3` (`f1`, `f2`, `f3`, `f8`) VALUES (%1, %2, %3, 'd')")
                    .arg(jobId)
                    .arg(annId)
                    .arg(DateTime::fromDateAndTime(QDate(2026, 12, d), QTime(0, 0, 30)).toSeconds())));
        // With this selection the dialog's Today resolves to 12 December 2026.
        current = {jobId, annId, 12, 12, 2026};
    }
    // The dialog calls this to reopen the database after closing it for the copy; it reads
    // state.databasePath when called, so a test can change the path first.
    std::function<bool()> reopen() {
        return [this] { return OpenDatabaseChecked(state.db, t.ctx, state.databasePath, false, false); };
    }
    int setting(const char* name) { return t.ctx.openSettings()->value(QLatin1String(name)).toInt(); }
};

// Renders each item as "data:text" so a combo's values and captions are compared together.
QStringList entries(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << QStringLiteral("%1:%2").arg(box->itemData(i).toInt()).arg(box->itemText(i));
    return out;
}

// Selects by item data, not by position.
void choose(QComboBox* box, int value) {
    box->setCurrentIndex(box->findData(value));
}
} // namespace

TEST(ExportDialog, CaptionsDefaultsAndStateRules) {
    Exporting e;
    CExport dlg(e.t.ctx, e.state.db, e.current, e.reopen());
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Export Database"));
    EXPECT_EQ(dlg.optionButton(0)->text(), QStringLiteral("E&xport entire database as a file"));
    EXPECT_EQ(dlg.optionButton(1)->text(), QStringLiteral("E&mail entire database"));
    EXPECT_EQ(dlg.exportButton()->text(), QStringLiteral("&EXPORT"));
    EXPECT_EQ(dlg.csvBrowseButton()->text(), QStringLiteral("Bro&wse..."));
    EXPECT_EQ(dlg.databaseBrowseButton()->text(), QStringLiteral("&Browse..."));
    EXPECT_EQ(dlg.todayButton()->text(), QStringLiteral("&Today"));
    EXPECT_EQ(dlg.openFileBox()->text(), QStringLiteral("Open exported file"));
    EXPECT_EQ(entries(dlg.whatBox()), (QStringList{"1:Workdays Info", "2:Jobs Info", "3:Employees Info"}));
    EXPECT_EQ(entries(dlg.jobsBox()), (QStringList{"1:For Current Job", "2:For All Jobs"}));
    EXPECT_EQ(entries(dlg.employeesBox()), (QStringList{"1:For Current Employee", "2:For All Employees"}));
    EXPECT_EQ(entries(dlg.datesBox()), (QStringList{"1:For Current Month", "2:For Current Year",
                                                    "3:For All Dates", "4:For Specific Dates"}));
    EXPECT_EQ(entries(dlg.saveAsBox()), (QStringList{"1:CSV File"}));
    EXPECT_EQ(entries(dlg.sortByBox()),
              (QStringList{"0:Do not sort", "1:Name (where available)", "2:Date (where available)",
                           "3:Item ID (or order added)"}));
    EXPECT_EQ(entries(dlg.sortDirBox()), (QStringList{"1:Ascending", "2:Descending"}));
    EXPECT_EQ(dlg.warningText()->text(),
              QStringLiteral("Do not use this option to back-up your database! The file produced will not be "
                             "available for importing back into the program."));

    // Defaults: the database as a file; Employees Info for the current employee, by date, ascending.
    EXPECT_TRUE(dlg.optionButton(0)->isChecked());
    EXPECT_EQ(dlg.whatBox()->currentData().toInt(), 3);
    EXPECT_EQ(dlg.sortByBox()->currentData().toInt(), 2);
    EXPECT_TRUE(dlg.databaseFileEdit()->isEnabled());
    EXPECT_TRUE(dlg.databaseBrowseButton()->isEnabled());
    EXPECT_FALSE(dlg.csvFileEdit()->isEnabled());
    // The CSV controls stay disabled until the CSV option is chosen.
    EXPECT_FALSE(dlg.whatBox()->isEnabled());
    EXPECT_FALSE(dlg.warningText()->isVisible());
    EXPECT_FALSE(dlg.warningIcon()->isVisible());

    dlg.optionButton(1)->setChecked(true);
    EXPECT_FALSE(dlg.databaseFileEdit()->isEnabled());
    EXPECT_FALSE(dlg.csvFileEdit()->isEnabled());

    // Only the CSV option enables its controls and shows the warning that the file cannot be
    // imported back.
    dlg.optionButton(2)->setChecked(true);
    EXPECT_FALSE(dlg.databaseFileEdit()->isEnabled());
    EXPECT_FALSE(dlg.databaseBrowseButton()->isEnabled());
    for (QWidget* w : std::initializer_list<QWidget*>{dlg.whatBox(), dlg.csvFileEdit(), dlg.csvBrowseButton(),
                                                      dlg.openFileBox(), dlg.sortByBox(), dlg.saveAsBox()})
        EXPECT_TRUE(w->isEnabled());
    EXPECT_TRUE(dlg.warningText()->isVisible());
    EXPECT_TRUE(dlg.warningIcon()->isVisible());

    // Each case picks What, Dates and Sort by, then lists what must be shown or enabled. The range
    // pickers work only for Workdays Info with Specific Dates. Jobs Info hides the employee
    // choice, Employees Info hides the job choice, and Sort direction is hidden for "Do not sort".
    struct Case {
        int what, dates, sortBy;
        bool jobsShown, employeesShown, datesEnabled, rangeEnabled, directionShown;
    };
    const Case cases[] = {
        {1, 1, 2, true, true, true, false, true},
        {1, 4, 0, true, true, true, true, false},
        {2, 4, 1, true, false, false, false, true},
        {3, 4, 3, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        choose(dlg.whatBox(), c.what);
        choose(dlg.datesBox(), c.dates);
        choose(dlg.sortByBox(), c.sortBy);
        EXPECT_EQ(dlg.jobsBox()->isVisible(), c.jobsShown) << c.what;
        EXPECT_EQ(dlg.employeesBox()->isVisible(), c.employeesShown) << c.what;
        EXPECT_EQ(dlg.datesBox()->isEnabled(), c.datesEnabled) << c.what;
        EXPECT_EQ(dlg.fromEdit()->isEnabled(), c.rangeEnabled) << c.what;
        EXPECT_EQ(dlg.toEdit()->isEnabled(), c.rangeEnabled) << c.what;
        EXPECT_EQ(dlg.todayButton()->isEnabled(), c.rangeEnabled) << c.what;
        EXPECT_EQ(dlg.sortDirBox()->isVisible(), c.directionShown) << c.what;
    }

    // Today fills both pickers; an empty picker gives no date.
    EXPECT_FALSE(dlg.csvChoices().from.isValid());
    dlg.setToday();
    EXPECT_EQ(dlg.csvChoices().from, QDate(2026, 12, 12));
    EXPECT_EQ(dlg.csvChoices().to, QDate(2026, 12, 12));
}

TEST(ExportDialog, BrowseButtonsSuggestTheFileNames) {
    Exporting e;
    CExport dlg(e.t.ctx, e.state.db, e.current, e.reopen());
    const QString folder = e.t.ctx.documentsFolder;
    // The fixed clock gives the names: 6 December 2026 at 14:05 becomes
    // Export_Dec_06_2026-14_05.csv.
    e.t.clock.set(QDateTime(QDate(2026, 12, 6), QTime(14, 5)));
    // The prompter answers the three file prompts in turn: the folder, a cancel, then the folder.
    e.t.prompter.files = {folder, std::nullopt, folder};
    dlg.browseCsv();
    EXPECT_EQ(dlg.csvFileEdit()->text(),
              QDir::toNativeSeparators(folder + QStringLiteral("/Export_Dec_06_2026-14_05.csv")));
    // The caret is placed after the suggested name.
    EXPECT_EQ(dlg.csvFileEdit()->cursorPosition(), dlg.csvFileEdit()->text().size());
    dlg.browseCsv(); // cancelled: the field stays
    EXPECT_TRUE(dlg.csvFileEdit()->text().endsWith(QStringLiteral("Export_Dec_06_2026-14_05.csv")));
    dlg.browseDatabase();
    EXPECT_EQ(dlg.databaseFileEdit()->text(),
              QDir::toNativeSeparators(folder + QStringLiteral("/Quillmark_Hourlog_Dec_06_2026.zip")));
    ASSERT_EQ(e.t.prompter.calls.size(), 3u);
    EXPECT_EQ(e.t.prompter.calls[0].title, QStringLiteral("Select location to save exported data in:"));
    EXPECT_EQ(e.t.prompter.calls[1].text, folder); // starts in the folder of the current text
    EXPECT_EQ(e.t.prompter.calls[2].title, QStringLiteral("Select location to export the database file:"));
}

TEST(ExportDialog, CsvExportStaysOpenAndRemembersTheChoices) {
    Exporting e;
    {
        CExport dlg(e.t.ctx, e.state.db, e.current, e.reopen());
        dlg.optionButton(2)->setChecked(true);
        choose(dlg.whatBox(), 1);
        choose(dlg.datesBox(), 4);
        choose(dlg.sortByBox(), 3);
        choose(dlg.sortDirBox(), 2);
        // A refusal keeps every choice in place and the focus goes to the field.
        dlg.show();
        // No file is named yet, so the export is refused with an error, the focus goes to the file
        // field and the choices stay as they were.
        dlg.runExport();
        EXPECT_EQ(Transcript(e.t.prompter).join('\n'),
                  QStringLiteral("message(error): Specify the file to export to..."));
        EXPECT_EQ(QApplication::focusWidget(), dlg.csvFileEdit());
        EXPECT_EQ(dlg.whatBox()->currentData().toInt(), 1);
        EXPECT_TRUE(dlg.exportButton()->isEnabled());

        e.t.prompter.calls.clear();
        const QString out = e.t.path(QStringLiteral("days.csv"));
        dlg.csvFileEdit()->setText(out);
        dlg.runExport();
        // Specific Dates with an empty From picker is refused before any file is written.
        EXPECT_EQ(
            Transcript(e.t.prompter).join('\n'),
            QStringLiteral(
                "message(error): Unrecognized selection in the 'From' date for the Dates Range filter"));
        EXPECT_FALSE(QFile::exists(out));

        e.t.prompter.calls.clear();
        dlg.fromEdit()->setDate(QDate(2026, 12, 2));
        dlg.toEdit()->setDate(QDate(2026, 12, 31));
        // The range 2 to 31 December keeps only the records of 2 and 3 December; a CSV export
        // keeps the dialog open with result 0.
        dlg.runExport();
        EXPECT_TRUE(e.t.prompter.calls.empty()) << Transcript(e.t.prompter).join('\n').toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().count("\r\n"), 3); // the header, 3 and 2 December
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_TRUE(dlg.statusLine()->text().isEmpty());
        EXPECT_TRUE(dlg.exportButton()->isEnabled());
    }
    // With the dialog gone, the settings hold the option, What, Dates and direction choices, and
    // the From date in month/day/year form.
    EXPECT_EQ(e.setting("ExpMainSel"), 2);
    EXPECT_EQ(e.setting("ExpSpecMainSel"), 1);
    EXPECT_EQ(e.setting("ExpSpecDatesSel"), 4);
    EXPECT_EQ(e.setting("ExpSpecSortDir"), 2);
    EXPECT_EQ(e.t.ctx.openSettings()->value(QStringLiteral("ExpSpecRangeFrom")).toString(),
              QStringLiteral("12/2/2026"));

    // Opened again, the dialog shows what was chosen last.
    CExport again(e.t.ctx, e.state.db, e.current, e.reopen());
    EXPECT_TRUE(again.optionButton(2)->isChecked());
    EXPECT_EQ(again.datesBox()->currentData().toInt(), 4);
    EXPECT_EQ(again.sortByBox()->currentData().toInt(), 3);
    EXPECT_EQ(again.csvChoices().from, QDate(2026, 12, 2));
    EXPECT_EQ(again.csvChoices().to, QDate(2026, 12, 31));
}

TEST(ExportDialog, DatabaseExportShowsProgressClosesAndRemembersTheOption) {
    Exporting e;
    CExport dlg(e.t.ctx, e.state.db, e.current, e.reopen());
    dlg.show();
    dlg.optionButton(0)->setChecked(true);
    const QString target = e.t.path(QStringLiteral("db.zip"));
    dlg.databaseFileEdit()->setText(target);
    QStringList seen;
    DatabaseExportEnv& env = dlg.environment();
    // Wraps the dialog's own progress callback to record the status text, whether Export is
    // enabled and whether the bar is visible at each call, then forwards the call.
    const ZipProgress shown = env.progress;
    env.progress = [&](qint64 done, qint64 total) {
        seen << dlg.statusLine()->text() + QStringLiteral("|") +
                    QString::number(dlg.exportButton()->isEnabled()) + QStringLiteral("|") +
                    QString::number(dlg.progressBar()->isVisible());
        return shown(done, total);
    };
    dlg.runExport();
    ASSERT_FALSE(seen.isEmpty());
    // During the copy, the status shows the wait text, Export is disabled and the progress bar is
    // visible.
    EXPECT_EQ(seen.first(), QStringLiteral("Exporting ... Please wait ...|0|1"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile(target).size() > 0);
    // A successful file export closes the dialog as Accepted, stores option 0 and leaves the
    // database open again.
    EXPECT_EQ(e.setting("ExpMainSel"), 0);
    EXPECT_TRUE(e.state.db.IsOpen());

    // E-mail, and a mail program that is not there: the dialog stays.
    CExport mail(e.t.ctx, e.state.db, e.current, e.reopen());
    mail.show();
    mail.optionButton(1)->setChecked(true);
    // A failing sendMail keeps the dialog open with the status cleared and Export enabled, and
    // stores no option; the successful retry stores 1.
    mail.environment().sendMail = [](const QString&, const QString&, const QString&, const QString&,
                                     QString* error) {
        *error = QStringLiteral("no mail program");
        return false;
    };
    mail.runExport();
    EXPECT_TRUE(mail.isVisible());
    EXPECT_TRUE(mail.statusLine()->text().isEmpty());
    EXPECT_TRUE(mail.exportButton()->isEnabled());
    EXPECT_EQ(e.setting("ExpMainSel"), 0);
    mail.environment().sendMail = [](const QString&, const QString&, const QString&, const QString&,
                                     QString*) { return true; };
    mail.runExport();
    EXPECT_EQ(mail.result(), QDialog::Accepted);
    EXPECT_EQ(e.setting("ExpMainSel"), 1);
}

TEST(ExportDialog, AMainWindowWhoseDatabaseCannotBeReopenedCloses) {
    Exporting e;
    CHourlogDlg w(e.t.ctx, e.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    auto menu = w.buildMoreMenu();
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("E&xport Database..."))
            item = a;
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());

    // The file cannot be opened again once it was closed for the copy.
    const QString target = e.t.path(QStringLiteral("db.zip"));
    // Pointing the path into a folder that does not exist makes the reopen after the copy fail.
    e.state.databasePath = e.t.path(QStringLiteral("gone/") + QString::fromLatin1(kDatabaseFileName));
    bool exported = false;
    // The dialog runs modally inside trigger(), so its steps are queued to run once the modal loop
    // is running.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CExport*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        dlg->optionButton(0)->setChecked(true);
        dlg->databaseFileEdit()->setText(target);
        dlg->runExport();
        exported = true;
    });
    item->trigger();
    EXPECT_TRUE(exported);
    const QStringList messages = e.t.prompter.messages();
    ASSERT_FALSE(messages.isEmpty());
    // The failed reopen ends with the fatal message and the main window hidden, and no zip is left
    // at the target.
    EXPECT_EQ(messages.last(),
              QStringLiteral("FATAL ERROR: We're sorry, \"Quillmark - Time Sheet\" now has to close due to "
                             "unrecoverable error. Please reopen it and contact developers at "
                             "support@quillmark.fromvelmont.example"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFile::exists(target));
}
