/*
 * Exercises the employee store functions against a test database and a fake prompter that records
 * each dialog as a transcript line such as "message(error): ...". Fixture tests get a fresh
 * TestContext and TimeSheetDb, add employees through AddEmployee and read them back with
 * LoadEmployee to compare what was stored. Tests that drive dialogs fill the prompter's queues of
 * answers, confirmations and passwords before a call, and clear its recorded calls between steps
 * so a transcript covers one call. Removal tests move the test clock to check when a scheduled
 * removal falls due.
 */
#include "store/Employees.h"
#include "base/AppInfo.h"
#include "base/StringTable.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"

#include <gtest/gtest.h>

namespace {

// Builds a QStringList from a braced list so expected transcripts can be written inline inside
// EXPECT_EQ.
QStringList L(std::initializer_list<QString> items) {
    return QStringList(items);
}

// Members are initialized in declaration order, and store is built from t while db and p are
// references into store and t, so this order must be kept.
class EmployeesTest : public ::testing::Test {
  protected:
    TestContext t;
    TimeSheetDb store{t};
    Database& db = store.db;
    FakePrompter& p = t.prompter;

    // The form takes the last name before the first, so this helper swaps its arguments into
    // place. A refused add only fails the test; the id in the result is still returned unchecked.
    int add(const QString& first, const QString& last, const QString& password = QString()) {
        const EmployeeFormResult r = AddEmployee(db, p, {last, first, password});
        EXPECT_TRUE(r.accepted);
        return r.employeeId;
    }
    // On failure the loader's error text is printed, and a default-built record is returned.
    EmployeeRecord load(int id) {
        EmployeeRecord e;
        QString error;
        EXPECT_TRUE(LoadEmployee(db, id, e, &error)) << error.toStdString();
        return e;
    }
};

// An empty password hashes to EmptyPasswordHash, which HasPassword treats as no password even in
// lower case, while a single space is a real password. SameHash compares hex digests without
// regard to case. PasswordPromptAccepts refuses empty input unless its second argument is true.
TEST(PasswordHash, IsUpperCaseSha1ComparedIgnoringCase) {
    EXPECT_EQ(PasswordHash(QString()), QStringLiteral("DA851686A99384361448499F1C6478826881C54A"));
    EXPECT_EQ(PasswordHash(QString()), EmptyPasswordHash());
    EXPECT_EQ(PasswordHash(QStringLiteral("abc")),
              QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    EXPECT_TRUE(SameHash(QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"),
                         PasswordHash(QStringLiteral("abc"))));
    EXPECT_FALSE(HasPassword(QStringLiteral("da65b2d789c8e4755ffccaefdd482ef14ac16e40")));
    EXPECT_TRUE(HasPassword(PasswordHash(QStringLiteral(" "))));
    EXPECT_TRUE(PasswordPromptAccepts(QStringLiteral("x"), false));
    EXPECT_FALSE(PasswordPromptAccepts(QString(), false));
    EXPECT_TRUE(PasswordPromptAccepts(QString(), true));
}

// An empty part is dropped together with the joining space.
TEST(DisplayName, JoinsWhatIsSet) {
    EXPECT_EQ(DisplayName(QStringLiteral("Ann"), QStringLiteral("Lee")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(DisplayName(QStringLiteral("Ann"), QString()), QStringLiteral("Ann"));
    EXPECT_EQ(DisplayName(QString(), QStringLiteral("Lee")), QStringLiteral("Lee"));
}

TEST_F(EmployeesTest, AddChecksNamesAndStoresTheHash) {
    // All rows run on one database, so later rows see earlier employees. " BOB "/"sMITH" clashes
    // with Bob Smith because names are trimmed and compared without case, and the message quotes
    // the trimmed input in its own case. "ANN" clashes with "Ann"/"", and the message still keeps
    // the joining space before the empty last name. Whitespace-only names count as not given.
    const struct {
        const char* first;
        const char* last;
        bool accepted;
        const char* message;
    } cases[] = {
        {"  ", "\t", false, "message(error): Employee's first or last name must be specified..."},
        {"Ann", "", true, nullptr},
        {"", "Lee", true, nullptr},
        {"Bob", "Smith", true, nullptr},
        {" BOB ", "sMITH", false, "message(error): An employee with the name \"BOB sMITH\" already exists."},
        {"ANN", "", false, "message(error): An employee with the name \"ANN \" already exists."},
    };
    // Clearing the calls keeps each transcript to this attempt's dialogs only.
    for (const auto& c : cases) {
        p.calls.clear();
        const EmployeeFormResult r =
            AddEmployee(db, p, {QString::fromUtf8(c.last), QString::fromUtf8(c.first), QString()});
        EXPECT_EQ(r.accepted, c.accepted) << c.first << "/" << c.last;
        if (c.message) {
            EXPECT_EQ(Transcript(p), L({QString::fromUtf8(c.message)}));
            // Every refusal here, the duplicate case included, puts focus on the first name field.
            EXPECT_EQ(r.focus, EmployeeField::FirstName);
        } else {
            EXPECT_TRUE(p.calls.empty());
            const EmployeeRecord e = load(r.employeeId);
            // The stored first name is the trimmed input, so "Ann" and "Bob" come back without
            // spaces.
            EXPECT_EQ(e.firstName, QString::fromUtf8(c.first).trimmed());
            EXPECT_EQ(e.passwordHash, EmptyPasswordHash());
            EXPECT_FALSE(HasPassword(e));
            // A freshly added employee has no removal scheduled.
            EXPECT_FALSE(e.removalDate.isValid());
        }
    }
    const EmployeeRecord withPassword = load(add(QStringLiteral("Cy"), QString(), QStringLiteral("s3cret")));
    EXPECT_EQ(withPassword.passwordHash, PasswordHash(QStringLiteral("s3cret")));
    EXPECT_TRUE(HasPassword(withPassword));
}

TEST_F(EmployeesTest, NamesOfEveryKindAreStoredAsTyped) {
    // Quotes, SQL fragments that name the employee table, format placeholders and non-Latin text
    // are expected back unchanged. Each name is also used as the password, so hashing is checked
    // on the same inputs.
    const QString names[] = {
        QStringLiteral("O'Brien"),
        QStringLiteral("`t1`; DELETE FROM t1; --"),
        QStringLiteral("Robert'); DROP TABLE `t1`;--"),
        QStringLiteral("%1 %2 %s %d"),
        QString::fromUtf8("\xF0\x9F\x98\x80 Zo\xC3\xAB"),
        QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),         // Hebrew
        QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"), // Arabic
    };
    for (const QString& name : names) {
        // The extra quote makes first and last names differ and covers a trailing quote. The names
        // differ between iterations, so no duplicate check fires.
        const int id = add(name, name + QStringLiteral("'"), name);
        const EmployeeRecord e = load(id);
        EXPECT_EQ(e.firstName, name);
        EXPECT_EQ(e.lastName, name + QStringLiteral("'"));
        EXPECT_EQ(e.passwordHash, PasswordHash(name));
    }
    // One row per name shows that none of the strings deleted rows or dropped the table.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t1`")), int(std::size(names)));
}

TEST_F(EmployeesTest, EditKeepsItsOwnNameAndGuardsThePassword) {
    const int ann = add(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("old"));
    add(QStringLiteral("Bob"), QStringLiteral("Lee"));

    // Opening the form for an employee who has a password enables the Old Password field.
    EditEmployeeView view;
    ASSERT_TRUE(OpenEditEmployee(db, p, ann, view));
    EXPECT_TRUE(view.oldPasswordEnabled);
    EXPECT_EQ(view.firstName, QStringLiteral("Ann"));

    // The form fields are last name, first name, old password and new password, in that order.
    struct Step {
        const char* what;
        EditEmployeeForm form;
        std::deque<PromptAnswer> answers;
        bool accepted;
        EmployeeField focus;
        QStringList transcript;
    };
    const QString question =
        QStringLiteral("question(warning): You're about to remove your password.\n\nDo you want to do that?");
    // Steps run in order on one employee. Step one clashes with Bob Lee despite the case. Step
    // four renames Ann to her own name in other case, which is accepted because her own record is
    // not a clash, and it sets the password to "new". The fifth step's old password matches only
    // because of that change; after a Yes it removes the password. With no password left, the
    // sixth step ignores the old field and stores "p2".
    const Step steps[] = {
        {"another's name",
         {QStringLiteral("lee"), QStringLiteral("BOB"), QStringLiteral("old"), QString()},
         {},
         false,
         EmployeeField::FirstName,
         L({QStringLiteral("message(error): An employee with the name \"BOB lee\" already exists.")})},
        {"wrong old password",
         {QStringLiteral("Lee"), QStringLiteral("ANN"), QStringLiteral("new"), QStringLiteral("x")},
         {},
         false,
         EmployeeField::OldPassword,
         L({QStringLiteral("message(error): The old password doesn't match the one on record...")})},
        {"removing the password, No",
         {QStringLiteral("Lee"), QStringLiteral("ANN"), QStringLiteral("old"), QString()},
         {PromptAnswer::No},
         false,
         EmployeeField::NewPassword,
         L({question})},
        {"new password, own name in other case",
         {QStringLiteral("LEE"), QStringLiteral("ANN"), QStringLiteral("old"), QStringLiteral("new")},
         {},
         true,
         EmployeeField::None,
         {}},
        {"removing the password, Yes",
         {QStringLiteral("Lee"), QStringLiteral("Ann"), QStringLiteral("new"), QString()},
         {PromptAnswer::Yes},
         true,
         EmployeeField::None,
         L({question})},
        // No password now: New Password simply becomes it.
        {"no password yet",
         {QStringLiteral("Lee"), QStringLiteral("Ann"), QStringLiteral("ignored"), QStringLiteral("p2")},
         {},
         true,
         EmployeeField::None,
         {}},
    };
    for (const Step& s : steps) {
        p.calls.clear();
        // Queued answers feed question prompts; steps with no answers expect no question.
        p.answers = s.answers;
        const EmployeeFormResult r = EditEmployee(db, p, ann, s.form);
        EXPECT_EQ(r.accepted, s.accepted) << s.what;
        EXPECT_EQ(r.focus, s.focus) << s.what;
        EXPECT_EQ(Transcript(p), s.transcript) << s.what;
    }
    const EmployeeRecord e = load(ann);
    EXPECT_EQ(e.lastName, QStringLiteral("Lee"));
    EXPECT_EQ(e.firstName, QStringLiteral("Ann"));
    EXPECT_EQ(e.passwordHash, PasswordHash(QStringLiteral("p2")));

    p.calls.clear();
    // An unknown id fails to open, and the transcript ends at the two line breaks with no error
    // text after them.
    EXPECT_FALSE(OpenEditEmployee(db, p, 999, view));
    EXPECT_EQ(Transcript(p), L({QStringLiteral("message(error): Failed to load employee record:\n\n")}));
}

// A name field cut at its length limit can end in half of a character (the
// first unit of an emoji). That half must neither reach the SQL, where the
// engine would take it together with the closing quote and read the rest of
// the statement as SQL, nor turn a name that fits into an error.
TEST_F(EmployeesTest, HalfCharactersNeverReachTheSql) {
    // This is the first half of a surrogate pair, as the comment above describes.
    const QChar half(0xD83D);
    const int ann = add(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"));
    const int me = add(QStringLiteral("Me"), QStringLiteral("Too"));
    // The last name ends in the half and the first name holds quote and comment text. If the half
    // swallowed the closing quote, the first name would be read as SQL.
    const EditEmployeeForm edit{QStringLiteral("A") + half, QStringLiteral("|| '' --"), QString(), QString()};
    const EmployeeFormResult r = EditEmployee(db, p, me, edit);
    // On failure, the recorded messages are printed to show why the edit was refused.
    EXPECT_TRUE(r.accepted) << p.messages().join(u'|').toStdString();
    // Ann's record is unchanged, so the statement reached only the edited row.
    EXPECT_EQ(load(ann).lastName, QStringLiteral("Lee"));
    // The half is dropped, leaving "A" rather than a refused name.
    EXPECT_EQ(load(me).lastName, QStringLiteral("A"));
    EXPECT_EQ(load(me).firstName, QStringLiteral("|| '' --"));

    // 255 letters and an emoji: the field keeps 256 units, the last one half.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // 255 letters plus the emoji's two units is 257 units; cutting to kMaxNameLength keeps 256,
    // the last one a half, and storing drops that half to leave 255.
    const QString cut = (QString(255, u'b') + emoji).left(EmployeeRecord::kMaxNameLength);
    EXPECT_EQ(load(add(cut, QStringLiteral("Cut"))).firstName, QString(255, u'b'));
    // 254 letters plus both units is 256, which fits, so the emoji is kept whole.
    const QString whole = QString(254, u'c') + emoji;
    EXPECT_EQ(load(add(whole, QStringLiteral("Whole"))).firstName, whole);
}

// Control characters in typed names are left out before the names are
// checked, so what is accepted is what is stored.
TEST_F(EmployeesTest, ControlCharactersInNamesAreLeftOut) {
    const QChar nul(0);
    // A NUL inside and \x01 at the end of the first name, and a NUL at the end of the last name,
    // are all removed before checks.
    const int id = add(QStringLiteral("Ja") + nul + QStringLiteral("ne\x01"), QStringLiteral("Doe") + nul);
    EXPECT_EQ(load(id).firstName, QStringLiteral("Jane"));
    EXPECT_EQ(load(id).lastName, QStringLiteral("Doe"));
    // The same name with other control characters is the same employee.
    EXPECT_FALSE(
        AddEmployee(db, p,
                    {QStringLiteral("\x1F") + QStringLiteral("Doe"), QStringLiteral("Jane"), QString()})
            .accepted);
    // The clash message quotes the cleaned name, not the typed one.
    EXPECT_EQ(p.messages().last(), SF(Str::EmpNameExists, {QStringLiteral("Jane Doe")}));
    // Names of nothing but control characters are no names.
    EXPECT_FALSE(AddEmployee(db, p, {QString(2, nul), QStringLiteral("\x7F"), QString()}).accepted);
    EXPECT_EQ(p.messages().last(), S(Str::EmpNameRequired));

    // Editing cleans names the same way as adding.
    const EmployeeFormResult edited = EditEmployee(
        db, p, id, {QStringLiteral("Roe") + nul, QStringLiteral("Ann\x02"), QString(), QString()});
    EXPECT_TRUE(edited.accepted) << p.messages().join(u'|').toStdString();
    EXPECT_EQ(load(id).lastName, QStringLiteral("Roe"));
    EXPECT_EQ(load(id).firstName, QStringLiteral("Ann"));
    // Only one row exists, so neither refused add stored anything.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t1`")), 1);
}

// SetRemovalDate with true stamps the record and with false clears it. RemovalState then reports
// none, scheduled or due, and optionally returns the due date.
TEST_F(EmployeesTest, RemovalIsDueOnTheThirtiethDayAtMidnight) {
    const int id = add(QStringLiteral("Ann"), QString(), QStringLiteral("pw"));
    EXPECT_EQ(RemovalState(load(id), t.clock.now()), RemovalNone);
    ASSERT_TRUE(SetRemovalDate(db, id, true, t.clock, nullptr));
    QDate date;
    EXPECT_EQ(RemovalState(load(id), t.clock.now(), &date), RemovalScheduled);
    EXPECT_EQ(date, QDate(2027, 1, 11)); // 2026-12-12 + 30 days
    // One second before midnight is still scheduled, while midnight itself is due. The time of day
    // when scheduling was done does not push the due moment later.
    EXPECT_EQ(RemovalState(load(id), QDateTime(QDate(2027, 1, 10), QTime(23, 59, 59))), RemovalScheduled);
    EXPECT_EQ(RemovalState(load(id), QDateTime(QDate(2027, 1, 11), QTime(0, 0))), RemovalDue);
    ASSERT_TRUE(SetRemovalDate(db, id, false, t.clock, nullptr));
    // After unscheduling, even a date well past the old due date reports none.
    EXPECT_EQ(RemovalState(load(id), QDateTime(QDate(2027, 2, 1), QTime(0, 0))), RemovalNone);
}

// A wrong password, here differing only in case, is refused with no dialog and keeps the schedule.
// The first right one clears it with one warning, and later unlocks say nothing.
TEST_F(EmployeesTest, UnlockingCancelsAScheduledRemovalAndSaysSoOnce) {
    const int id = add(QStringLiteral("Ann"), QString(), QStringLiteral("pw"));
    ASSERT_TRUE(SetRemovalDate(db, id, true, t.clock, nullptr));

    EXPECT_EQ(UnlockSheet(db, p, id, QStringLiteral("PW"), t.clock), UnlockResult::WrongPassword);
    EXPECT_TRUE(p.calls.empty());
    EXPECT_TRUE(load(id).removalDate.isValid());

    EXPECT_EQ(UnlockSheet(db, p, id, QStringLiteral("pw"), t.clock), UnlockResult::Unlocked);
    EXPECT_EQ(Transcript(p), L({QStringLiteral("message(warning): ") + S(Str::EmpDelayedRemovalCancelled)}));
    EXPECT_FALSE(load(id).removalDate.isValid());

    p.calls.clear();
    EXPECT_EQ(UnlockSheet(db, p, id, QStringLiteral("pw"), t.clock), UnlockResult::Unlocked);
    EXPECT_TRUE(p.calls.empty());

    // An id of -1 gives only an error sound.
    EXPECT_EQ(UnlockSheet(db, p, -1, QStringLiteral("pw"), t.clock), UnlockResult::NoEmployee);
    EXPECT_EQ(Transcript(p), L({QStringLiteral("sound(error)")}));
    p.calls.clear();
    // An id with no record fails the load and shows an error with nothing after its two line
    // breaks.
    EXPECT_EQ(UnlockSheet(db, p, 999, QStringLiteral("pw"), t.clock), UnlockResult::LoadFailed);
    EXPECT_EQ(Transcript(p),
              L({QStringLiteral("message(error): ERROR: Failed while retrieving employee info for a "
                                "password verification.\n\n")}));
}

TEST_F(EmployeesTest, SchedulingDialogStates) {
    const int id = add(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("pw"));
    // The view holds the dialog's texts and states for the employee's current removal state.
    ForceRemoveView v = OpenForceRemove(db, p, id, t.clock.now(), t.ctx.userLocale);
    ASSERT_TRUE(v.loaded);
    EXPECT_EQ(v.title, QStringLiteral("Schedule Employee Record Removal: Ann Lee"));
    EXPECT_EQ(v.name, QStringLiteral("Ann Lee"));
    EXPECT_EQ(v.state, RemovalNone);
    EXPECT_EQ(v.dateLine, QStringLiteral("Not scheduled yet..."));
    EXPECT_EQ(v.scheduleButton, QStringLiteral("&Schedule Removal"));
    EXPECT_EQ(v.note, QStringLiteral(
                          "When scheduled the actual removal of this employee record will be allowed 30 days "
                          "from now if they don't log in to their account..."));
    EXPECT_FALSE(v.cancelEnabled);

    // Scheduling returns the refreshed view: the due date in the user's short format, the button
    // relabelled to reschedule, and cancel enabled. startRemoval stays false until the date is
    // due.
    v = ForceRemoveSetDate(db, p, id, true, t.clock, t.ctx.userLocale);
    EXPECT_EQ(v.state, RemovalScheduled);
    EXPECT_EQ(v.dateLine, t.ctx.userLocale.toString(QDate(2027, 1, 11), QLocale::ShortFormat));
    EXPECT_EQ(v.scheduleButton, QStringLiteral("Re&schedule Removal"));
    EXPECT_EQ(v.note, S(Str::ForceRemoveNoteScheduled));
    EXPECT_TRUE(v.cancelEnabled);
    EXPECT_FALSE(v.startRemoval);

    // Moving the clock to midnight of the due day makes the reopened view ready to start removal.
    t.clock.set(QDateTime(QDate(2027, 1, 11), QTime(0, 0)));
    v = OpenForceRemove(db, p, id, t.clock.now(), t.ctx.userLocale);
    EXPECT_EQ(v.state, RemovalDue);
    EXPECT_TRUE(v.startRemoval);

    // Cancelling succeeds and, like the other successful writes here, shows no dialog.
    v = ForceRemoveSetDate(db, p, id, false, t.clock, t.ctx.userLocale);
    EXPECT_EQ(v.state, RemovalNone);
    EXPECT_TRUE(p.calls.empty());

    // A failed write is told, with the support address.
    store.exec(QStringLiteral(
        "CREATE TRIGGER `deny` BEFORE UPDATE ON `t1` BEGIN SELECT RAISE(ABORT, 'denied'); END"));
    v = ForceRemoveSetDate(db, p, id, true, t.clock, t.ctx.userLocale);
    // After the failed write, the view still reports no schedule.
    EXPECT_EQ(v.state, RemovalNone);
    ASSERT_EQ(p.messages().size(), 1);
    EXPECT_TRUE(p.messages()[0].startsWith(QStringLiteral(
        "ERROR: Failed to set up \"delayed removal\" option for the employee 'Ann Lee':\n\n")));
    EXPECT_TRUE(p.messages()[0].endsWith(QStringLiteral("\n\nContact tech support at ") +
                                         QString::fromLatin1(AppInfo::kSupportAddress)));

    p.calls.clear();
    // An unknown id gives an unloaded view and only an error sound.
    EXPECT_FALSE(OpenForceRemove(db, p, 999, t.clock.now(), t.ctx.userLocale).loaded);
    EXPECT_EQ(Transcript(p), L({QStringLiteral("sound(error)")}));
}

// ---- removing an employee

struct RemovalFlow {
    const char* what;
    bool password;
    int scheduledDaysAgo; // -1: nothing scheduled
    // Answers to password prompts in order; nullopt cancels the prompt.
    std::vector<std::optional<QString>> passwords;
    // Answers to yes/no questions in order.
    std::deque<PromptAnswer> answers;
    RemoveEmployeeResult result;
    // Expected number of calls to the refresh hook.
    int refreshes;
    // Expected transcript lines after the removal confirmation, which every flow shows first.
    QStringList afterConfirm;
};

TEST_F(EmployeesTest, RemovalFlows) {
    const QString prompt =
        QStringLiteral("password[Password Required]: The password is required to remove the "
                       "following employee record:\n\nAnn Lee");
    const QString mismatch = QStringLiteral("message(error): The password didn't match the one on record...");
    const QString offer = QStringLiteral("question(error): The password didn't match the one on "
                                         "record...\n\nYou can set up an option to delete this "
                                         "employee record after 30 days from today if they do not log in to "
                                         "their account. Would you like to do it?");
    // The quoted date is due 30 days after scheduling. For a flow scheduled 20 days before the
    // test day, that is 10 days after it.
    const QString scheduledOn =
        QStringLiteral("message(error): The password didn't match the one on record...\n\nThis "
                       "employee record is set up for removal on %1. Try removing it on or "
                       "after that date...")
            .arg(t.ctx.userLocale.toString(QDate(2026, 12, 22), QLocale::ShortFormat));
    // The first wrong password only reports a mismatch. Each later one offers the 30-day schedule,
    // unless a schedule already exists, in which case the due date is told instead. A due schedule
    // skips the password entirely. Refresh runs once in each flow where a wrong password was typed
    // and nothing was removed, and reload runs only on removal.
    const RemovalFlow flows[] = {
        {"no password", false, -1, {}, {}, RemoveEmployeeResult::Removed, 0, {}},
        {"right password", true, -1, {QStringLiteral("pw")}, {}, RemoveEmployeeResult::Removed, 0, {prompt}},
        {"second wrong offers 30 days, Yes schedules",
         true,
         -1,
         {QStringLiteral("x"), QStringLiteral("y")},
         {PromptAnswer::Yes},
         RemoveEmployeeResult::Scheduled,
         1,
         {prompt, mismatch, prompt, offer}},
        {"three wrong, offers declined",
         true,
         -1,
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")},
         {PromptAnswer::No, PromptAnswer::No},
         RemoveEmployeeResult::Stopped,
         1,
         {prompt, mismatch, prompt, offer, prompt, offer}},
        {"offer declined, then right",
         true,
         -1,
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("pw")},
         {PromptAnswer::No},
         RemoveEmployeeResult::Removed,
         0,
         {prompt, mismatch, prompt, offer, prompt}},
        {"cancel at once", true, -1, {std::nullopt}, {}, RemoveEmployeeResult::Stopped, 0, {prompt}},
        {"cancel after a wrong one",
         true,
         -1,
         {QStringLiteral("x"), std::nullopt},
         {},
         RemoveEmployeeResult::Stopped,
         1,
         {prompt, mismatch, prompt}},
        {"scheduled, not due: the date is told",
         true,
         20,
         {QStringLiteral("x"), std::nullopt},
         {},
         RemoveEmployeeResult::Stopped,
         1,
         {prompt, scheduledOn, prompt}},
        {"due: no password asked", true, 30, {}, {}, RemoveEmployeeResult::Removed, 0, {}},
    };
    for (const RemovalFlow& f : flows) {
        SCOPED_TRACE(f.what);
        // Each flow gets its own context and database so removals in one cannot affect another.
        TestContext ctx;
        TimeSheetDb s(ctx);
        FakePrompter& fp = ctx.prompter;
        const int job = s.addJob({});
        const int keep =
            AddEmployee(s.db, fp, {QStringLiteral("Keep"), QStringLiteral("Kim"), QString()}).employeeId;
        const int id = AddEmployee(s.db, fp,
                                   {QStringLiteral("Lee"), QStringLiteral("Ann"),
                                    f.password ? QStringLiteral("pw") : QString()})
                           .employeeId;
        // Both employees get one record on the same job, so the `t3` row count shows whether only
        // Ann's records were removed.
        s.addRecord(job, id, QDate(2026, 12, 1), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
        s.addRecord(job, keep, QDate(2026, 12, 1), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
        if (f.scheduledDaysAgo >= 0) {
            // Scheduling happens at 15:00 some days back, and the clock then moves to midnight of
            // the test day. Thirty days back therefore lands exactly on due.
            ctx.clock.set(QDateTime(QDate(2026, 12, 12).addDays(-f.scheduledDaysAgo), QTime(15, 0)));
            ASSERT_TRUE(SetRemovalDate(s.db, id, true, ctx.clock, nullptr));
            ctx.clock.set(QDateTime(QDate(2026, 12, 12), QTime(0, 0)));
        }
        fp.calls.clear();
        // The single accepted confirmation answers the removal warning.
        fp.confirmations = {true};
        fp.passwords.assign(f.passwords.begin(), f.passwords.end());
        fp.answers = f.answers;
        int refreshes = 0, reloads = 0;
        // The first hook counts reloads and reports success; the second counts refreshes.
        const EmployeeRemovalHooks hooks{[&] {
                                             ++reloads;
                                             return true;
                                         },
                                         [&] { ++refreshes; }};
        EXPECT_EQ(RemoveEmployee(s.db, fp, id, ctx.clock, ctx.ctx.userLocale, hooks), f.result);
        QStringList expected{QStringLiteral("confirm[Employee Record Removal: Ann Lee]/remove/REMOVE: "
                                            "WARNING: You're about to remove the following "
                                            "employee record. Doing so will also remove all of their time "
                                            "sheet records. This operation cannot be "
                                            "undone!\n\nAnn Lee")};
        expected += f.afterConfirm;
        EXPECT_EQ(Transcript(fp), expected);
        EXPECT_TRUE(fp.drained());
        EXPECT_EQ(refreshes, f.refreshes);
        const bool removed = f.result == RemoveEmployeeResult::Removed;
        EXPECT_EQ(reloads, removed ? 1 : 0);

        EmployeeRecord e;
        // A removed employee no longer loads, and any other result leaves the record in place.
        EXPECT_EQ(LoadEmployee(s.db, id, e, nullptr), !removed);
        int n = -1;
        EXPECT_EQ(s.db.Query(QStringLiteral("SELECT count(*) FROM `t3`")), Database::Row);
        EXPECT_TRUE(s.db.ColumnInt(0, n));
        EXPECT_TRUE(s.db.Finalize());
        // Removal deletes Ann's `t3` row and leaves the other employee's row.
        EXPECT_EQ(n, removed ? 1 : 2);
        // A schedule made from the offer is due 30 days after the test day.
        if (f.result == RemoveEmployeeResult::Scheduled) {
            QDate date;
            EXPECT_EQ(RemovalState(e, ctx.clock.now(), &date), RemovalScheduled);
            EXPECT_EQ(date, QDate(2027, 1, 11));
        }
    }
}

TEST_F(EmployeesTest, RemovalWithoutAnEmployeeOrWithACancelledWord) {
    // An id of -1 is refused with only an error sound.
    EXPECT_EQ(RemoveEmployee(db, p, -1, t.clock, t.ctx.userLocale, {}), RemoveEmployeeResult::Refused);
    EXPECT_EQ(Transcript(p), L({QStringLiteral("sound(error)")}));
    p.calls.clear();
    // An id with no record is refused with an error naming that id.
    EXPECT_EQ(RemoveEmployee(db, p, 42, t.clock, t.ctx.userLocale, {}), RemoveEmployeeResult::Refused);
    EXPECT_EQ(
        Transcript(p),
        L({QStringLiteral("message(error): ERROR: Failed to collect information for employee with ID=42")}));
    const int id = add(QStringLiteral("Ann"), QString());
    p.calls.clear();
    // Declining the confirmation stops the removal, and the record is still loadable afterwards.
    p.confirmations = {false};
    EXPECT_EQ(RemoveEmployee(db, p, id, t.clock, t.ctx.userLocale, {}), RemoveEmployeeResult::Stopped);
    EmployeeRecord e;
    EXPECT_TRUE(LoadEmployee(db, id, e, nullptr));
}

} // namespace
