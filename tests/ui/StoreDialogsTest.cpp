/*
 * Drives the store and job dialogs the way a user would, through typed text, key presses and
 * button clicks, then checks visibility, result code, focus, prompter messages and the rows
 * written to the database. PressKey, Type and Show are the input helpers used by every test; the
 * two Expect checks walk a shown dialog's focus chain and its button and label texts. The
 * StoreDialogs fixture builds a TimeSheetDb on its TestContext and exposes its Database and a
 * Settings object, so tests can add employees directly and then open dialogs on them.
 * Time-dependent steps use the context's test clock.
 */
#include "base/Settings.h"
#include "base/StringTable.h"
#include "grid/ui/CThemePickerComboBox.h"
#include "hours/ui/CAddSite.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/ui/CAddEmployee.h"
#include "store/ui/CConfirmation.h"
#include "store/ui/CEditEmployee.h"
#include "store/ui/CForceRemoveDlg.h"
#include "store/ui/CPassword.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Both events are sent synchronously, so the dialog has reacted to the key by the time the
// function returns.
void PressKey(QWidget* target, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Focus is set first so the edit is the focus widget, and selectAll makes the insert replace the
// whole content; an empty text clears the field.
void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

// Processing events after activation delivers the show and focus events, which the hasFocus checks
// in the tests depend on.
void Show(QWidget& w) {
    w.show();
    w.activateWindow();
    QApplication::processEvents();
}

// The widgets Tab reaches, in chain order, must read like the layout: left to
// right within a row, then down.
void ExpectTabOrderFollowsLayout(QWidget& dialog) {
    // The walk stops when it returns to the dialog or the chain ends; hidden widgets, widgets that
    // take no Tab focus and widgets whose focus goes to a proxy are left out, since Tab never
    // stops on them.
    QList<QWidget*> chain;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            chain.append(w);
    ASSERT_GT(chain.size(), 1);
    for (qsizetype i = 1; i < chain.size(); ++i) {
        const QRect a(chain[i - 1]->mapTo(&dialog, QPoint()), chain[i - 1]->size());
        const QRect b(chain[i]->mapTo(&dialog, QPoint()), chain[i]->size());
        // Two widgets share a row when their vertical spans overlap: a with top 10 and bottom 30
        // and b with top 20 and bottom 40 overlap, so b must lie to the right of a.
        const bool sameRow = a.top() < b.bottom() && b.top() < a.bottom();
        EXPECT_TRUE(sameRow ? b.left() > a.left() : b.top() > a.top())
            << chain[i - 1]->metaObject()->className() << " '" << chain[i - 1]->objectName().toStdString()
            << "' then " << chain[i]->metaObject()->className() << " at " << b.x() << ',' << b.y();
    }
}

// Every accelerator of a dialog (captions, buttons) is used once only.
void ExpectDistinctAccelerators(QWidget& dialog) {
    QStringList seen;
    auto take = [&](const QString& text) {
        // The loop stops one character early because an ampersand needs a following character;
        // "&&" stands for a literal ampersand and is skipped, and only the first real accelerator
        // of a text is recorded.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != u'&')
                continue;
            if (text[i + 1] == u'&') {
                ++i;
                continue;
            }
            // Accelerators are compared in lower case, so "&S" and "&s" count as the same key, as
            // in "&Schedule" against "Re&schedule" if both were visible.
            const QString key = text[i + 1].toLower();
            EXPECT_FALSE(seen.contains(key))
                << "accelerator " << key.toStdString() << " of '" << text.toStdString() << "' is taken";
            seen << key;
            return;
        }
    };
    for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (b->isVisible())
            take(b->text());
    // A label's accelerator only acts when it has a buddy, so labels without one are not checked.
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (l->buddy())
            take(l->text());
}

// The members are built in declaration order: store needs t, and db refers into store, so they
// must stay in this order.
class StoreDialogs : public ::testing::Test {
  protected:
    TestContext t;
    TimeSheetDb store{t};
    Database& db = store.db;
    Settings settings;

    // The record takes the last name before the first name. A refused add is reported but the test
    // goes on with whatever id came back.
    int addEmployee(const QString& first, const QString& last, const QString& password) {
        const EmployeeFormResult r = AddEmployee(db, t.prompter, {last, first, password});
        EXPECT_TRUE(r.accepted);
        return r.employeeId;
    }
};

// ---- the confirmation dialog

TEST(Confirmation, OkFollowsTheTypedWordAndEnterOnlyWorksOnceEnabled) {
    // The dialog's default texts come from the string table, which must be loaded before it is
    // built.
    loadStringTableForTests();
    // An empty title selects the default one, and the required word is shown in upper case in the
    // instruction.
    CConfirmation dialog(QString(), QStringLiteral("<b>Office</b> goes"), QStringLiteral("remove"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirmation Required"));
    EXPECT_EQ(dialog.instructionText(), QStringLiteral("Type \"REMOVE\" to execute:"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    Show(dialog);
    EXPECT_TRUE(dialog.wordEdit()->hasFocus());

    // The cases show how the typed word is compared: case, spaces, hyphens and a trailing "!" do
    // not matter, while a missing or extra letter or an underscore in the middle keeps OK
    // disabled.
    const struct {
        const char* typed;
        bool enabled;
    } cases[] = {{"", false},         {"remov", false},   {"remove", true},
                 {"REMOVE", true},    {"Re-Move", true},  {"remove!", true},
                 {" re move ", true}, {"removed", false}, {"re_move", false}};
    for (const auto& c : cases) {
        dialog.wordEdit()->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(dialog.okButton()->isEnabled(), c.enabled) << c.typed;
    }

    dialog.wordEdit()->setText(QStringLiteral("remo"));
    // Return while OK is disabled leaves the dialog open.
    PressKey(dialog.wordEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    dialog.wordEdit()->setText(QStringLiteral("remove"));
    PressKey(dialog.wordEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Confirmation, GivenTitleOkTextAndInstructionAndEscapeCancels) {
    loadStringTableForTests();
    CConfirmation dialog(QStringLiteral("Job Removal: Office"), QStringLiteral("text"),
                         QStringLiteral("wipe_all"), QStringLiteral("REMOVE"));
    // "%%" in the instruction is replaced by the upper-cased word, and the fourth constructor
    // argument becomes the OK button's text.
    dialog.setInstruction(QStringLiteral("Enter %% please"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Job Removal: Office"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("REMOVE"));
    EXPECT_EQ(dialog.instructionText(), QStringLiteral("Enter WIPE_ALL please"));
    Show(dialog);
    dialog.wordEdit()->setText(QStringLiteral("Wipe_All"));
    EXPECT_TRUE(dialog.okButton()->isEnabled());
    PressKey(dialog.wordEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// ---- the password prompt

TEST(Password, EmptyIsRefusedUnlessAllowedAndTheFieldIsClearedAfterOk) {
    loadStringTableForTests();
    CPassword dialog(QStringLiteral("Password Required"), QStringLiteral("For Ann"), false);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Password Required"));
    EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
    Show(dialog);
    // With empty passwords not allowed, OK on an empty field keeps the dialog open and puts focus
    // back into the field.
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    ok->setFocus();
    ok->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.passwordEdit()->hasFocus());

    Type(dialog.passwordEdit(), QStringLiteral("s3cret"));
    PressKey(dialog.passwordEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(dialog.hash(), PasswordHash(QStringLiteral("s3cret")));
    // The field is emptied on accept, while password() and hash() keep what was typed.
    EXPECT_TRUE(dialog.passwordEdit()->text().isEmpty());

    // The third argument allows an empty password, so accepting with nothing typed yields
    // EmptyPasswordHash().
    CPassword allowing(QStringLiteral("t"), QStringLiteral("m"), true);
    Show(allowing);
    allowing.accept();
    EXPECT_EQ(allowing.result(), QDialog::Accepted);
    EXPECT_EQ(allowing.hash(), EmptyPasswordHash());
}

// ---- the employee dialogs

TEST_F(StoreDialogs, AddEmployeeRefusesTheSameNameInAnotherCase) {
    addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"), QString());
    CAddEmployee dialog(t.ctx, db);
    EXPECT_EQ(dialog.firstNameEdit()->maxLength(), 256);
    EXPECT_EQ(dialog.lastNameEdit()->maxLength(), 256);
    Show(dialog);
    EXPECT_TRUE(dialog.firstNameEdit()->hasFocus());
    Type(dialog.firstNameEdit(), QStringLiteral("ANN"));
    // The surrounding spaces and the different case do not make this a new name; the message
    // quotes it trimmed, as "ANN lee".
    Type(dialog.lastNameEdit(), QStringLiteral(" lee "));
    PressKey(dialog.lastNameEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.firstNameEdit()->hasFocus());
    EXPECT_EQ(t.prompter.messages(),
              QStringList{QStringLiteral("An employee with the name \"ANN lee\" already exists.")});
    // The refused add wrote nothing: `t1` still holds only the employee added first.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t1`")), 1);

    // Only the last name is retyped; the first name keeps "ANN".
    Type(dialog.lastNameEdit(), QStringLiteral("Lee-Park"));
    PressKey(dialog.lastNameEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GT(dialog.employeeId(), 0);
    EmployeeRecord e;
    ASSERT_TRUE(LoadEmployee(db, dialog.employeeId(), e, nullptr));
    EXPECT_EQ(DisplayName(e), QStringLiteral("ANN Lee-Park"));
    EXPECT_FALSE(HasPassword(e));
}

TEST_F(StoreDialogs, EditEmployeeAsksTheOldPasswordOnlyOfAPasswordedEmployee) {
    const int plain = addEmployee(QStringLiteral("Bo"), QStringLiteral("Park"), QString());
    const int locked = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"));

    // For an employee without a password the old-password field is disabled.
    CEditEmployee open(t.ctx, db, plain);
    EXPECT_EQ(open.firstNameEdit()->text(), QStringLiteral("Bo"));
    EXPECT_FALSE(open.oldPasswordEdit()->isEnabled());

    CEditEmployee dialog(t.ctx, db, locked);
    EXPECT_TRUE(dialog.oldPasswordEdit()->isEnabled());
    Show(dialog);
    // A wrong old password keeps the dialog open, shows the message and sends focus to the
    // old-password field.
    Type(dialog.oldPasswordEdit(), QStringLiteral("wrong"));
    Type(dialog.newPasswordEdit(), QStringLiteral("new"));
    PressKey(dialog.newPasswordEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.oldPasswordEdit()->hasFocus());
    EXPECT_EQ(t.prompter.messages(), QStringList{S(Str::EmpOldPasswordWrong)});

    // An id with no record leaves the dialog unloaded, and exec() returns Rejected without waiting
    // for the user.
    CEditEmployee missing(t.ctx, db, 999);
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
}

// ---- the delayed removal dialog

TEST_F(StoreDialogs, ForceRemoveShowsEachStateAndClosesIntoTheRemovalWhenDue) {
    const int id = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"));
    CForceRemoveDlg dialog(t.ctx, db, id);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Schedule Employee Record Removal: Ann Lee"));
    EXPECT_EQ(dialog.nameLabel()->text(), QStringLiteral("Ann Lee"));
    // The state shown while no removal is scheduled, checked before the first schedule and again
    // after cancelling.
    auto expectNone = [&] {
        EXPECT_EQ(dialog.dateLabel()->text(), QStringLiteral("Not scheduled yet..."));
        EXPECT_EQ(dialog.scheduleButton()->text(), QStringLiteral("&Schedule Removal"));
        EXPECT_TRUE(dialog.noteLabel()->text().contains(QStringLiteral("allowed 30 days from now")));
        EXPECT_FALSE(dialog.cancelRemovalButton()->isEnabled());
    };
    expectNone();
    Show(dialog);

    // Scheduling writes a date 30 days after the test clock's time and switches the labels and
    // buttons to the scheduled state, with the dialog still open.
    dialog.scheduleButton()->click();
    EXPECT_EQ(dialog.dateLabel()->text(), QStringLiteral("1/11/27")); // 2026-12-12 + 30 days
    EXPECT_EQ(dialog.scheduleButton()->text(), QStringLiteral("Re&schedule Removal"));
    EXPECT_EQ(dialog.noteLabel()->text(), S(Str::ForceRemoveNoteScheduled));
    EXPECT_TRUE(dialog.cancelRemovalButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());

    // Cancelling also clears the stored removal date, as the reload below shows.
    dialog.cancelRemovalButton()->click();
    expectNone();
    EmployeeRecord e;
    ASSERT_TRUE(LoadEmployee(db, id, e, nullptr));
    EXPECT_FALSE(e.removalDate.isValid());

    // The removal is scheduled again and the clock is moved to the due day, so a freshly opened
    // dialog ends at once with StartRemoval instead of staying open.
    dialog.scheduleButton()->click();
    t.clock.set(QDateTime(QDate(2027, 1, 11), QTime(0, 0)));
    CForceRemoveDlg due(t.ctx, db, id);
    EXPECT_EQ(due.exec(), CForceRemoveDlg::StartRemoval);
    EXPECT_FALSE(due.isVisible());

    // For a missing employee the dialog gives an error sound, the only prompter call in the
    // transcript, and closes as cancelled.
    CForceRemoveDlg missing(t.ctx, db, 999);
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
    EXPECT_EQ(Transcript(t.prompter), QStringList{QStringLiteral("sound(error)")});
}

// ---- the job dialog

struct JobRefusal {
    // Label for SCOPED_TRACE, so a failure names its case.
    const char* what;
    // Puts the dialog, which already has a valid name, into one failing state.
    std::function<void(CAddSite&)> change;
    // The single message the prompter must show for this case.
    Str message;
    // The field that must hold focus after the refusal.
    std::function<QWidget*(CAddSite&)> focus;
};

TEST_F(StoreDialogs, JobOkFocusesTheFieldOfTheFirstFailingCheck) {
    // A bad threshold in the minutes field sends focus to the hours field, whereas an unset lunch
    // length sends it to the minutes field.
    const JobRefusal cases[] = {
        {"blank name", [](CAddSite& d) { Type(d.nameEdit(), QStringLiteral("   ")); }, Str::JobNameRequired,
         [](CAddSite& d) { return d.nameEdit(); }},
        {"Saturday without a begin",
         [](CAddSite& d) {
             d.dayBox(JobSaturdays)->setChecked(true);
             Type(d.endEdit(JobSaturdays), QStringLiteral("2 PM"));
         },
         Str::JobBeginSaturdays, [](CAddSite& d) { return d.beginEdit(JobSaturdays); }},
        {"holiday end unreadable",
         [](CAddSite& d) {
             d.dayBox(JobHolidays)->setChecked(true);
             Type(d.beginEdit(JobHolidays), QStringLiteral("9"));
             Type(d.endEdit(JobHolidays), QStringLiteral("noon"));
         },
         Str::JobEndHolidays, [](CAddSite& d) { return d.endEdit(JobHolidays); }},
        {"negative threshold",
         [](CAddSite& d) {
             d.mandatoryLunchBox()->setChecked(true);
             Type(d.thresholdMinutesEdit(), QStringLiteral("-5"));
         },
         Str::JobThresholdBad, [](CAddSite& d) { return d.thresholdHoursEdit(); }},
        {"no lunch length",
         [](CAddSite& d) {
             d.mandatoryLunchBox()->setChecked(true);
             Type(d.lunchHoursEdit(), QString());
             Type(d.lunchMinutesEdit(), QStringLiteral("0"));
         },
         Str::JobLunchNotSet, [](CAddSite& d) { return d.lunchMinutesEdit(); }},
        {"negative holiday hours",
         [](CAddSite& d) {
             d.autobillBox()->setChecked(true);
             Type(d.holidayHoursEdit(), QStringLiteral("-1"));
         },
         Str::JobHolidayHoursBad, [](CAddSite& d) { return d.holidayHoursEdit(); }},
    };
    for (const JobRefusal& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty prompter record, so messages() holds only this case's
        // message.
        t.prompter.calls.clear();
        // A job id of -1 opens the dialog for a new job, as the "Add New Job" title in the next
        // test shows.
        CAddSite dialog(t.ctx, settings, db, 0, -1, false);
        Show(dialog);
        Type(dialog.nameEdit(), QStringLiteral("Office"));
        c.change(dialog);
        // Focus starts on OK, so the focus check proves that the refusal moved it to the failing
        // field.
        dialog.okButton()->setFocus();
        dialog.okButton()->click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(t.prompter.messages(), QStringList{S(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), c.focus(dialog));
    }
    // None of the refused attempts wrote a row into `t2`.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t2`")), 0);
}

TEST_F(StoreDialogs, JobAddWritesTheRowTheDefaultsAndTheDefaultJob) {
    QWidget mainWindow;
    Show(mainWindow);
    CAddSite dialog(t.ctx, settings, db, 0, -1, false, &mainWindow);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add New Job"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("ADD"));
    EXPECT_EQ(dialog.nameEdit()->maxLength(), 512);
    EXPECT_EQ(dialog.itemizedNameEdit()->maxLength(), 256);
    EXPECT_FALSE(dialog.defaultJobBox()->isChecked());
    Show(dialog);
    EXPECT_TRUE(dialog.nameEdit()->hasFocus());

    // Every box enables its fields, and the length beside a day type follows.
    EXPECT_FALSE(dialog.beginEdit(JobWeekdays)->isEnabled());
    // An unchecked day type shows "(All overtime)".
    EXPECT_EQ(dialog.lengthLabel(JobWeekdays)->text(), QStringLiteral("(All overtime)"));
    dialog.dayBox(JobWeekdays)->setChecked(true);
    EXPECT_TRUE(dialog.beginEdit(JobWeekdays)->isEnabled());
    EXPECT_TRUE(dialog.endEdit(JobWeekdays)->isEnabled());
    // The length reads "(?)" until both times can be read; "9" and "5" are read as 9 AM and 5 PM,
    // giving the 8 hours checked next.
    EXPECT_EQ(dialog.lengthLabel(JobWeekdays)->text(), QStringLiteral("(?)"));
    Type(dialog.beginEdit(JobWeekdays), QStringLiteral("9"));
    Type(dialog.endEdit(JobWeekdays), QStringLiteral("5"));
    EXPECT_EQ(dialog.lengthLabel(JobWeekdays)->text(), QStringLiteral("(8 hrs)"));
    dialog.nameEdit()->setFocus(); // leaving the field shows the time as understood
    EXPECT_EQ(dialog.endEdit(JobWeekdays)->text(), QStringLiteral("5:00 PM"));
    // Each box is paired with a field it must enable; the lunch box appears twice because it
    // enables both the lunch and the threshold fields.
    struct {
        QCheckBox* box;
        QWidget* field;
    } const switches[] = {{dialog.mandatoryLunchBox(), dialog.lunchMinutesEdit()},
                          {dialog.mandatoryLunchBox(), dialog.thresholdHoursEdit()},
                          {dialog.autobillBox(), dialog.holidayHoursEdit()},
                          {dialog.renameItemizedBox(), dialog.itemizedNameEdit()}};
    for (const auto& s : switches)
        EXPECT_FALSE(s.field->isEnabled());
    for (const auto& s : switches)
        s.box->setChecked(true);
    for (const auto& s : switches)
        EXPECT_TRUE(s.field->isEnabled());

    Type(dialog.nameEdit(), QStringLiteral("  Corner Bakery "));
    // The lunch length is 0 hours and 30 minutes, stored below as 30 minutes.
    Type(dialog.lunchHoursEdit(), QString());
    Type(dialog.lunchMinutesEdit(), QStringLiteral("30"));
    Type(dialog.holidayHoursEdit(), QStringLiteral("7.5"));
    Type(dialog.itemizedNameEdit(), QStringLiteral("Deliveries"));
    dialog.printOnlyDaysWorkedBox()->setChecked(true);
    dialog.defaultJobBox()->setChecked(true);
    dialog.nameEdit()->setFocus();
    PressKey(dialog.nameEdit(), Qt::Key_Return);

    // On failure the prompter transcript is printed to show which check refused the job.
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << Transcript(t.prompter).join(u'\n').toStdString();
    EXPECT_TRUE(t.prompter.calls.empty());
    const int id = dialog.jobId();
    ASSERT_GT(id, 0);
    JobRecord job;
    ASSERT_TRUE(LoadJob(db, id, job, nullptr));
    EXPECT_EQ(job.name, QStringLiteral("Corner Bakery"));
    EXPECT_EQ(job.begin[JobWeekdays].time(), QTime(9, 0));
    EXPECT_EQ(job.end[JobWeekdays].time(), QTime(17, 0));
    EXPECT_FALSE(job.dayTypeInUse(JobSaturdays));
    EXPECT_EQ(job.flags, 15);
    EXPECT_EQ(job.lunchMinutes, 30);
    // The threshold was never typed, so 360 comes from what the dialog filled in itself.
    EXPECT_EQ(job.lunchThresholdMinutes, 360);
    EXPECT_DOUBLE_EQ(job.holidayHours, 7.5);
    EXPECT_EQ(job.itemizedName, QStringLiteral("Deliveries"));
    // The colours stored with the job are the ones the theme picker shows as selected.
    _COLOR_SCHEME shown;
    ASSERT_TRUE(dialog.themePicker()->selectedScheme(&shown));
    EXPECT_EQ(job.colors, shown);

    int rowId = 0, defaultJob = 0;
    // The row id read here is passed to the two dialogs opened afterwards.
    ASSERT_TRUE(ReadPersistentValues(db, rowId, defaultJob, nullptr));
    EXPECT_EQ(defaultJob, id);
    EXPECT_EQ(dialog.defaultJobId(), id);
    // The defaults are written to the settings store as text: the weekday begin as "9:00:00 AM"
    // and the holiday hours with two decimals.
    const std::unique_ptr<QSettings> stored = t.ctx.openSettings();
    EXPECT_EQ(stored->value(QStringLiteral("WorkdayInWeekdays")).toString(), QStringLiteral("9:00:00 AM"));
    EXPECT_EQ(stored->value(QStringLiteral("AutoHrsHoliday")).toString(), QStringLiteral("7.50"));
    EXPECT_EQ(settings.itemizedName, QStringLiteral("Deliveries"));

    // Opened again for editing, it shows what was saved.
    CAddSite edit(t.ctx, settings, db, rowId, id, false, &mainWindow);
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Edit Job"));
    EXPECT_EQ(edit.nameEdit()->text(), QStringLiteral("Corner Bakery"));
    EXPECT_EQ(edit.beginEdit(JobWeekdays)->text(), QStringLiteral("9:00 AM"));
    EXPECT_TRUE(edit.defaultJobBox()->isChecked());
    EXPECT_TRUE(edit.itemizedNameEdit()->isEnabled());

    // A new job in the first run, before the main window shows.
    CAddSite first(t.ctx, settings, db, rowId, -1, true);
    // The third boolean marks a first run, and the title then carries the program's name as well.
    EXPECT_EQ(first.windowTitle(), QStringLiteral("Add New Job - Quillmark - Time Sheet"));
    EXPECT_TRUE(first.dayBox(JobWeekdays)->isChecked()); // from the defaults just written
    EXPECT_EQ(first.holidayHoursEdit()->text(), QStringLiteral("7.50"));
    Show(first);
    // The first-run message is not shown during Show(); it arrives later from the event loop, so
    // the test waits for it.
    EXPECT_TRUE(t.prompter.calls.empty());
    EXPECT_TRUE(WaitUntil([&] { return !t.prompter.calls.empty(); }));
    EXPECT_EQ(Transcript(t.prompter),
              QStringList{QStringLiteral("message(information): ") + S(Str::JobFirstRun)});
}

TEST_F(StoreDialogs, JobEditOfAMissingJobClosesAsCancelled) {
    // No job has this id, so the dialog stays unloaded and exec() returns Rejected after one
    // message that begins with the load-failure text.
    CAddSite dialog(t.ctx, settings, db, 0, 4321, false);
    EXPECT_FALSE(dialog.isLoaded());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(S(Str::JobEditLoadFailed)));
}

// ---- keyboard: tab order and accelerators of every dialog

TEST_F(StoreDialogs, TabOrderFollowsTheLayoutAndAcceleratorsAreDistinct) {
    const int id = addEmployee(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"));
    // A stored job lets the job dialog also be checked in edit mode.
    const int jobId = store.addJob({});
    // The vector owns the dialogs; each is shown first, because both checks skip widgets that are
    // not visible and compare positions only a laid-out dialog has.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.emplace_back(new CAddSite(t.ctx, settings, db, 0, -1, false));
    dialogs.emplace_back(new CAddSite(t.ctx, settings, db, 0, jobId, false));
    dialogs.emplace_back(new CAddEmployee(t.ctx, db));
    dialogs.emplace_back(new CEditEmployee(t.ctx, db, id));
    dialogs.emplace_back(new CForceRemoveDlg(t.ctx, db, id));
    dialogs.emplace_back(new CPassword(QStringLiteral("t"), QStringLiteral("m"), false));
    dialogs.emplace_back(new CConfirmation(QString(), QStringLiteral("m"), QStringLiteral("remove")));
    for (auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->metaObject()->className());
        Show(*dialog);
        ExpectTabOrderFollowsLayout(*dialog);
        ExpectDistinctAccelerators(*dialog);
    }
}

} // namespace
