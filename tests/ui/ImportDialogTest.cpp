/*
 * GoogleTest cases for the database import dialog and for the paths that open it. They check the
 * captions and enabled states in each mode, the background listing of backup files, the results of
 * the Import button, and how the main window and start-up hand a file to the dialog. Each test
 * builds a fresh TestContext whose prompter records every message and answers questions from a
 * queue. A test therefore queues its answers before the call that asks, and reads the transcript
 * afterwards. A dialog run with exec() blocks until it closes, so whenDialogOpens acts on it from
 * a timer inside that nested event loop.
 */
#include "app/StartUp.h"
#include "app/ui/CHourlogDlg.h"
#include "base/AppInfo.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "exchange/ui/CImport.h"
#include "store/Jobs.h"
#include "support/ImportSupport.h"
#include "support/PromptTranscript.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {
QString str(const char* s) {
    return QString::fromUtf8(s);
}

// Runs `act` on the next modal dialog once it is open.
void whenDialogOpens(std::function<void(QWidget*)> act) {
    // Each attempt is posted with a zero timer, so it runs inside the modal dialog's own event
    // loop. If no modal widget is active yet, it posts itself again and checks on the next pass.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenDialogOpens(act);
            return;
        }
        act(modal);
    });
}

// Spins the event loop in 10 ms slices until the dialog reports its list complete, or until 20 s
// have passed. It returns whether the list finished, so callers that only need the worker drained
// before the dialog is destroyed can ignore the result.
bool waitForList(CImport& dlg) {
    QDeadlineTimer deadline(20000);
    while (!dlg.listComplete() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return dlg.listComplete();
}

// Column 0 of each top-level row, in display order; these are the listed file names.
QStringList listedFiles(CImport& dlg) {
    QStringList out;
    for (int i = 0; i < dlg.backupsList()->topLevelItemCount(); ++i)
        out << dlg.backupsList()->topLevelItem(i)->text(0);
    return out;
}

// The window-text colour in the widget's palette, which is how the label colours are compared.
QColor textColour(QWidget* w) {
    return w->palette().color(QPalette::Active, QPalette::WindowText);
}
} // namespace

TEST(ImportDialog, CaptionsStatesAndTheBackupGroup) {
    TestContext t;
    ImportRig rig(t);
    {
        // This dialog has no parent window, which is why the title below includes the program
        // name, as the failure message notes.
        CImport dlg(t.ctx, rig.services, 0, true, str("/tmp/x.zip"));
        EXPECT_EQ(dlg.windowTitle(), str("Import Database - Quillmark - Time Sheet")) << "no main window";
        EXPECT_EQ(dlg.modeButton(0)->text(), str("Import &entire database from a file"));
        EXPECT_EQ(dlg.modeButton(1)->text(), str("Import entire database from a &previous backup"));
        EXPECT_EQ(dlg.modeButton(2)->text(), str("Import a blan&k database"));
        EXPECT_EQ(dlg.browseFileButton()->text(), str("&Browse..."));
        EXPECT_EQ(dlg.browseListButton()->text(), str("B&rowse..."));
        EXPECT_EQ(dlg.browseBackupButton()->text(), str("Bro&wse..."));
        EXPECT_EQ(dlg.importButton()->text(), str("&IMPORT"));
        EXPECT_TRUE(dlg.importButton()->isDefault());
        const QTreeWidgetItem* header = dlg.backupsList()->headerItem();
        EXPECT_EQ(header->text(0), str("File"));
        EXPECT_EQ(header->text(1), str("Date & Time Exported"));
        EXPECT_EQ(header->text(2), str("Version"));
        EXPECT_EQ(dlg.mode(), 0);
        EXPECT_EQ(dlg.fileField()->text(), str("/tmp/x.zip"));
        EXPECT_TRUE(dlg.fileField()->isEnabled());
        EXPECT_FALSE(dlg.backupsList()->isEnabled());
        EXPECT_FALSE(dlg.browseListButton()->isEnabled());
        // Mode 1 swaps which inputs are live: the file field goes off and the backups list comes
        // on. Mode 2 then turns both off.
        dlg.modeButton(1)->click();
        EXPECT_FALSE(dlg.fileField()->isEnabled());
        EXPECT_TRUE(dlg.backupsList()->isEnabled());
        EXPECT_TRUE(dlg.listFolderField()->isReadOnly());
        dlg.modeButton(2)->click();
        EXPECT_FALSE(dlg.fileField()->isEnabled());
        EXPECT_FALSE(dlg.backupsList()->isEnabled());
        // The backup group.
        const QString folder = t.ctx.documentsFolder + str("/Quillmark - Time Sheet - Backups");
        EXPECT_EQ(dlg.backupFolder(), folder);
        EXPECT_EQ(dlg.listFolder(), folder);
        EXPECT_TRUE(dlg.backupFolderField()->isEnabled());
        EXPECT_TRUE(dlg.backupFolderField()->isReadOnly());
        // The backup count shows 64 when no value has been saved, and the field accepts at most
        // four characters.
        EXPECT_EQ(dlg.maxBackupsField()->text(), str("64"));
        EXPECT_EQ(dlg.maxBackupsField()->maxLength(), 4);
        EXPECT_EQ(textColour(dlg.backupLabel()), dlg.palette().color(QPalette::Shadow));
        EXPECT_EQ(textColour(dlg.statusLabel()), QColor(0, 128, 0));
        // The constructor starts listing backups in the background. Waiting lets the listing
        // finish before the dialog is destroyed at the end of the block.
        waitForList(dlg);
    }
    {
        // Start-up could not open the database: no backup, and the warning.
        QWidget shown;
        // With a shown parent window, the title below drops the program name.
        shown.show();
        auto settings = t.ctx.openSettings();
        // This saved mode takes effect because -1 is passed as the mode below.
        settings->setValue(str("ImpMainSel"), 2);
        settings->sync();
        // With -1 the saved mode is used, and false means the current database cannot be backed
        // up. That disables the whole backup group and shows the warning in dark red.
        CImport dlg(t.ctx, rig.services, -1, false, QString(), &shown);
        EXPECT_EQ(dlg.windowTitle(), str("Import Database"));
        EXPECT_EQ(dlg.mode(), 2) << "the mode used last time";
        EXPECT_EQ(dlg.backupLabel()->text(),
                  str("WARNING: Your current database will not be backed up due to error!"));
        EXPECT_EQ(textColour(dlg.backupLabel()), QColor(128, 0, 0));
        EXPECT_FALSE(dlg.backupFolderField()->isEnabled());
        EXPECT_FALSE(dlg.browseBackupButton()->isEnabled());
        EXPECT_FALSE(dlg.maxBackupsField()->isEnabled());
        waitForList(dlg);
    }
}

TEST(ImportDialog, BackupsListNewestFirstKeepingTheSelection) {
    TestContext t;
    ImportFiles files(t);
    ImportRig rig(t);
    const QString folder = BackupsFolder(t.ctx);
    const QString rel = QDir(t.path(QString())).relativeFilePath(folder);
    // Three archives with different export times, one plain database, and three files that do not
    // qualify: a zip that is not a backup, a text file, and a folder whose name ends in .zip. Only
    // the first four may be listed.
    files.archive(rel + str("/middle.zip"), str("M"), QDateTime(QDate(2026, 11, 2), QTime(8, 0), Qt::UTC));
    files.plainDatabase(rel + str("/never.db"), str("N"));
    files.archive(rel + str("/newest.ZIP"), str("W"), QDateTime(QDate(2026, 12, 2), QTime(8, 0), Qt::UTC));
    files.archive(rel + str("/oldest.zip"), str("O"), QDateTime(QDate(2025, 1, 2), QTime(8, 0), Qt::UTC),
                  str("1.2"));
    files.foreignZip(rel + str("/photos.zip"));
    files.write(rel + str("/notes.txt"), "x");
    QDir(folder).mkpath(str("sub.zip"));

    CImport dlg(t.ctx, rig.services, 1, true, QString());
    ASSERT_TRUE(waitForList(dlg));
    // Archives are listed newest first by export time, and the plain database comes last. The
    // upper-case .ZIP extension is still recognised.
    EXPECT_EQ(listedFiles(dlg),
              (QStringList{str("newest.ZIP"), str("middle.zip"), str("oldest.zip"), str("never.db")}));
    EXPECT_EQ(dlg.selectedBackup(), folder + str("/newest.ZIP")) << "the first row is selected when done";
    const QTreeWidgetItem* oldest = dlg.backupsList()->topLevelItem(2);
    // Row 2 holds the oldest archive, the only one written with an explicit version.
    EXPECT_EQ(oldest->text(2), str("1.2"));
    EXPECT_EQ(
        oldest->text(1),
        RecordTimeText(DateTime::fromQDateTime(QDateTime(QDate(2025, 1, 2), QTime(8, 0))), t.ctx.userLocale));
    // A plain database carries no export time, so its time cell stays empty.
    EXPECT_TRUE(dlg.backupsList()->topLevelItem(3)->text(1).isEmpty());

    // A rebuild selects the same backup again.
    dlg.backupsList()->setCurrentItem(dlg.backupsList()->topLevelItem(2));
    dlg.setListFolder(folder + str("/"));
    EXPECT_EQ(dlg.backupsList()->topLevelItemCount(), 0) << "the list starts empty";
    ASSERT_TRUE(waitForList(dlg));
    EXPECT_EQ(dlg.selectedBackup(), folder + str("/oldest.zip"));

    // Another folder through its Browse button.
    const QString other = t.path(str("elsewhere"));
    QDir().mkpath(other);
    // The prompter returns this folder as the user's pick. The listing then restarts there and,
    // since the folder is empty, produces no rows.
    t.prompter.files = {other};
    dlg.browseListButton()->setEnabled(true);
    dlg.browseListFolder();
    EXPECT_EQ(t.prompter.calls.back().title, str("Select location to look for database backups:"));
    ASSERT_TRUE(waitForList(dlg));
    EXPECT_EQ(dlg.backupsList()->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.listFolder(), other);
}

TEST(ImportDialog, ClosingStopsTheListWorker) {
    TestContext t;
    ImportFiles files(t);
    ImportRig rig(t);
    const QString rel = QDir(t.path(QString())).relativeFilePath(BackupsFolder(t.ctx));
    // Forty archives give the worker plenty still to do when the dialog is rejected straight after
    // construction. reject must have stopped the worker by the time it returns.
    for (int i = 0; i < 40; ++i)
        files.archive(rel + str("/b%1.zip").arg(i), str("J"));
    auto dlg = std::make_unique<CImport>(t.ctx, rig.services, 1, true, QString());
    dlg->reject();
    EXPECT_FALSE(dlg->workerRunning());
    dlg.reset();
    // Items that were on their way reach nobody.
    QApplication::processEvents();
}

TEST(ImportDialog, ImportButtonResults) {
    TestContext t;
    ImportFiles files(t);
    {
        ImportRig rig(t);
        rig.addJob(str("Old"));
        CImport dlg(t.ctx, rig.services, 2, true, QString());
        // Blank-database mode with a Yes queued for the confirmation. The import replaces the
        // database, so the job added to the rig disappears, and both the mode and the edited
        // backup count are written to settings.
        dlg.maxBackupsField()->setText(str("5"));
        t.prompter.answers = {PromptAnswer::Yes};
        dlg.runImport();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(rig.jobNames().isEmpty());
        auto s = t.ctx.openSettings();
        EXPECT_EQ(s->value(str("ImpMainSel")).toInt(), 2);
        EXPECT_EQ(s->value(str("ImpMaxNumBkps")).toInt(), 5);
    }
    {
        // A refused file: the dialog stays with the focus in the field.
        ImportRig rig(t);
        CImport dlg(t.ctx, rig.services, 0, true, QString());
        dlg.show();
        dlg.importButton()->setFocus();
        // The calls are cleared so that the transcript holds only the error raised for the empty
        // file field in mode 0.
        t.prompter.calls.clear();
        dlg.runImport();
        EXPECT_EQ(Transcript(t.prompter),
                  QStringList{str("message(error): Specify the file to import database from...")});
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.importButton()->isEnabled());
        EXPECT_TRUE(dlg.statusLabel()->text().isEmpty());
        EXPECT_EQ(dlg.focusWidget(), dlg.fileField());
        waitForList(dlg);
    }
    {
        ImportRig rig(t);
        // With the rig's backup result set to 2, the dialog ends with CImport::Fatal instead of
        // Accepted.
        rig.backUpResult = 2;
        CImport dlg(t.ctx, rig.services, 2, true, QString());
        t.prompter.answers = {PromptAnswer::Yes};
        dlg.runImport();
        EXPECT_EQ(dlg.result(), CImport::Fatal);
    }
    {
        // Browsing for the file and for the backup folder.
        ImportRig rig(t);
        CImport dlg(t.ctx, rig.services, 0, true, QString());
        const QString folder = t.path(str("dest"));
        QDir().mkpath(folder);
        t.prompter.calls.clear();
        // Two answers, used in order: the file goes to browseFile and the folder to
        // browseBackupFolder. The trailing slash on the folder is removed, as the check on
        // backupFolder shows.
        t.prompter.files = {str("/data/in.zip"), folder + str("/")};
        dlg.browseFile();
        dlg.browseBackupFolder();
        EXPECT_EQ(dlg.fileField()->text(), str("/data/in.zip"));
        EXPECT_EQ(t.prompter.calls[0].filters,
                  (QStringList{str("Supported Files (*.zip *.db)"), str("All files (*)")}));
        EXPECT_EQ(t.prompter.calls[1].title, str("Select location to place database backups:"));
        EXPECT_EQ(dlg.backupFolder(), folder);
        waitForList(dlg);
    }
}

// ---- the main window

namespace {
// A started database with one job, so that the main window has something to show before an import
// replaces it.
struct Office {
    TestContext t;
    StartUpState state{t.ctx.userLocale};
    Office() {
        EXPECT_TRUE(PrepareStartUp(t.ctx, state));
        JobRecord job;
        job.name = str("Harbor");
        int id = 0;
        EXPECT_TRUE(state.db.Execute(InsertJobSql(job), &id, nullptr));
    }
};

// Sends drag-enter and then drop, in the order a real drag uses. The enter must be accepted for a
// drop to follow, so it is asserted. A failed ASSERT in this void helper returns only from the
// helper.
void dropOn(QWidget* w, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
}
} // namespace

TEST(ImportMainWindow, DroppedFileOpensTheDialogAndTheWindowShowsTheNewDatabase) {
    Office o;
    ImportFiles files(o.t);
    const QString incoming = files.archive(str("incoming.zip"), str("Imported"));
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    EXPECT_EQ(w.jobList()->currentText(), str("Harbor"));

    // Not a database: the error sound, and no dialog.
    const QString letter = files.write(str("letter.db"), "Dear Ann");
    // A .db file whose content is not a database is refused on drop with only the error sound, and
    // no dialog opens.
    dropOn(&w, {QUrl::fromLocalFile(letter)});
    QApplication::processEvents();
    EXPECT_EQ(Transcript(o.t.prompter), QStringList{str("sound(error)")});

    o.t.prompter.calls.clear();
    o.t.prompter.answers = {PromptAnswer::Yes};
    QString seenFile;
    int seenMode = -1;
    // The import dialog runs modally after the drop, so it is handled from the event loop. The
    // callback records the preset file and mode, then runs the import, which uses the queued Yes.
    whenDialogOpens([&](QWidget* modal) {
        auto* dlg = qobject_cast<CImport*>(modal);
        ASSERT_NE(dlg, nullptr);
        seenFile = dlg->fileField()->text();
        seenMode = dlg->mode();
        dlg->runImport();
    });
    dropOn(&w, {QUrl::fromLocalFile(incoming)});
    // Polls up to 200 times in 20 ms slices until the callback has recorded a mode.
    for (int i = 0; i < 200 && seenMode == -1; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(seenFile, incoming);
    EXPECT_EQ(seenMode, 0);
    EXPECT_EQ(w.jobList()->currentText(), str("Imported")) << "the window reloads everything";
    EXPECT_TRUE(w.onStartPage());
    // Exactly one file sits in the backups folder: the database that the import replaced.
    EXPECT_EQ(QDir(BackupsFolder(o.t.ctx)).entryList(QDir::Files).size(), 1)
        << "the old database was backed up";
    w.reject();
}

TEST(ImportMainWindow, CommandLineOpensTheFirstImportableFile) {
    Office o;
    ImportFiles files(o.t);
    const QString good = files.plainDatabase(str("good.db"), str("G"));
    const QString bad = files.write(str("bad.zip"), "no zip");
    {
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        // The missing file and the broken zip are skipped, and the dialog opens with the first
        // file that can be imported.
        w.setCommandLineFiles({o.t.path(str("missing.db")), bad, good});
        QString seen;
        whenDialogOpens([&](QWidget* modal) {
            auto* dlg = qobject_cast<CImport*>(modal);
            ASSERT_NE(dlg, nullptr);
            seen = dlg->fileField()->text();
            // Rejecting the dialog leaves the window's database unchanged.
            dlg->reject();
        });
        w.show();
        for (int i = 0; i < 200 && seen.isEmpty(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(seen, good);
        EXPECT_EQ(w.jobList()->currentText(), str("Harbor")) << "cancelled: nothing changed";
        w.reject();
    }
    {
        o.t.prompter.calls.clear();
        CHourlogDlg w(o.t.ctx, o.state);
        ASSERT_TRUE(w.initialize());
        // With no importable file, no dialog opens and only the error sound is recorded. The fixed
        // 20 passes through the event loop give any deferred open time to happen.
        w.setCommandLineFiles({bad});
        w.show();
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_EQ(Transcript(o.t.prompter), QStringList{str("sound(error)")});
        w.reject();
    }
}

TEST(ImportMainWindow, MenuItemsAndTheFatalResult) {
    Office o;
    CHourlogDlg w(o.t.ctx, o.state);
    ASSERT_TRUE(w.initialize());
    w.show();
    auto menu = w.buildMoreMenu();
    QAction* import = nullptr;
    QAction* empty = nullptr;
    for (QAction* a : menu->actions()) {
        // The Import item is matched by its literal caption, and the Empty item by its
        // string-table entry.
        if (a->text() == str("&Import Database..."))
            import = a;
        if (a->text() == S(Str::MenuEmpty))
            empty = a;
    }
    ASSERT_NE(import, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(import->isEnabled());
    EXPECT_TRUE(empty->isEnabled());

    // "Empty Database..." opens the dialog preset to a blank database; when
    // the dialog reports the database unusable, the window closes.
    int seenMode = -1;
    whenDialogOpens([&](QWidget* modal) {
        auto* dlg = qobject_cast<CImport*>(modal);
        ASSERT_NE(dlg, nullptr);
        seenMode = dlg->mode();
        // Finishing with CImport::Fatal makes the window show the fatal error message and close
        // itself.
        dlg->done(CImport::Fatal);
    });
    // trigger runs the handler synchronously. The modal dialog, and the callback that closes it,
    // are therefore done when trigger returns.
    empty->trigger();
    EXPECT_EQ(seenMode, 2);
    const QStringList tr = Transcript(o.t.prompter);
    ASSERT_FALSE(tr.isEmpty());
    // The expected message ends with the support address defined in AppInfo.
    EXPECT_EQ(tr.last(),
              str("message(error): FATAL ERROR: We're sorry, \"Quillmark - Time Sheet\" now has to close "
                  "due to unrecoverable error. Please reopen it and contact developers at ") +
                  QString::fromLatin1(AppInfo::kSupportAddress));
    EXPECT_FALSE(w.isVisible());
}

TEST(ImportStartUp, UnusableDatabaseOpensTheImportInstead) {
    TestContext t;
    ImportFiles files(t);
    const QString backup = files.archive(str("rescue.zip"), str("Rescued"));
    const QString dbPath = DatabaseFilePath(t.ctx.appDataFolder);
    // Overwrites the database file with repeated junk, so start-up cannot read it and calls the
    // import hook instead.
    files.write(QDir(t.path(QString())).relativeFilePath(dbPath), QByteArray("damaged").repeated(500));
    {
        // Cancelled: the program ends.
        StartUpState state(t.ctx.userLocale);
        int opened = 0;
        // A hook that returns false means the user cancelled, and PrepareStartUp then fails. The
        // hook must have been called exactly once.
        EXPECT_FALSE(PrepareStartUp(t.ctx, state, [&] {
            ++opened;
            // -1 and false mean no preset mode and no backup of the damaged database. The test
            // checks this through the disabled folder field and the warning text.
            CImport dlg(t.ctx, MakeImportServices(t.ctx, state), -1, false, QString());
            EXPECT_FALSE(dlg.backupFolderField()->isEnabled());
            EXPECT_EQ(dlg.backupLabel()->text(),
                      str("WARNING: Your current database will not be backed up due to error!"));
            return false;
        }));
        EXPECT_EQ(opened, 1);
    }
    {
        StartUpState state(t.ctx.userLocale);
        t.prompter.calls.clear();
        t.prompter.answers = {PromptAnswer::Yes};
        // This time the hook imports the rescue archive and reports success, so start-up goes on
        // with the imported database.
        EXPECT_TRUE(PrepareStartUp(t.ctx, state, [&] {
            CImport dlg(t.ctx, MakeImportServices(t.ctx, state), 0, false, backup);
            dlg.runImport();
            return dlg.result() == QDialog::Accepted;
        }));
        ASSERT_TRUE(state.db.IsOpen());
        QList<PickerEntry> jobs;
        ASSERT_TRUE(ListJobs(state.db, t.ctx.userLocale, jobs, nullptr));
        ASSERT_EQ(jobs.size(), 1);
        EXPECT_EQ(jobs.first().text, str("Rescued"));
        const QStringList tr = Transcript(t.prompter);
        // Exactly two prompts appear: the error about the unreadable database, then the import
        // confirmation answered by the queued Yes.
        ASSERT_EQ(tr.size(), 2);
        EXPECT_TRUE(
            tr[0].startsWith(str("message(error): ERROR: Failed to retrieve the database information:")));
        EXPECT_TRUE(
            tr[1].startsWith(str("question(warning): You're about to import the following database:")));
    }
}
