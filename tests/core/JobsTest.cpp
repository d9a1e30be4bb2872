/*
 * Exercises the job side of a time-sheet program. It covers checking and saving the job form, the
 * SQL written for a job record, the new-job defaults kept in settings, the colour scheme picked
 * for a new job, the typed confirmation word, and removing a job together with its day records.
 * Most tests use the JobsTest fixture, which pairs a TestContext with a TimeSheetDb database, a
 * Settings object, a QSettings store and the default job ID that SaveJobForm updates in place.
 * Refusals, questions and answers go through a FakePrompter: answers, passwords and confirmations
 * are queued before the call, and Transcript turns the calls it received into text lines for
 * comparison. RemoveJobTest adds counters behind the removal hooks and helpers for day records.
 */
#include "store/Jobs.h"
#include "base/AppInfo.h"
#include "base/Settings.h"
#include "base/StringTable.h"
#include "hours/HoursCalc.h"
#include "hours/JobForm.h"
#include "store/Confirmation.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "support/PromptTranscript.h"
#include "support/TimeSheetDb.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// Builds a QStringList from a brace list, so that expected transcripts can be written inline.
QStringList L(std::initializer_list<QString> items) {
    return QStringList(items);
}

// A form that passes every check: weekdays 9 to 5, nothing else.
JobFormValues ValidForm(const QString& name = QStringLiteral("Office")) {
    JobFormValues v;
    v.name = name;
    // Only the first day type, weekdays, is in use; the others keep invalid times that are never
    // examined because their boxes are clear.
    v.dayUsed = {true, false, false, false};
    v.begin[JobWeekdays] = QTime(9, 0);
    v.end[JobWeekdays] = QTime(17, 0);
    v.thresholdHours = QStringLiteral("6");
    v.thresholdMinutes = QStringLiteral("0");
    // Lunch hours are empty but 30 minutes are set. Lunch values are only checked when
    // mandatoryLunch is set, which stays false here.
    v.lunchHours = QString();
    v.lunchMinutes = QStringLiteral("30");
    v.holidayHours = QStringLiteral("8");
    // Colours are set, so the form does not take the unresolved-colour path that beeps and falls
    // back to the current record's colours.
    v.colors = DefaultColorScheme();
    return v;
}

class JobsTest : public ::testing::Test {
  protected:
    TestContext t;
    // Members are built in declaration order: t must come before store, which is made from it, and
    // store before db, which refers into it.
    TimeSheetDb store{t};
    Database& db = store.db;
    Settings settings;
    std::unique_ptr<QSettings> settingsStore = t.ctx.openSettings();
    // SaveJobForm takes this by reference and rewrites it when the default-job box changes.
    // DefaultJobFollowsTheBox reads it back after the save.
    int defaultJobId = 0;

    // Adds a job through the dialog's OK; returns its ID.
    int addJob(const JobFormValues& v) {
        // A fresh state per call means no ID from an earlier attempt carries over.
        // AfterAFailedDefaultWrite shows that a reused state turns the next OK into an update.
        JobDialogState state;
        // The 0 passed before defaultJobId is the row argument. DefaultJobFollowsTheBox passes the
        // row that ReadPersistentValues returned instead.
        const JobFormResult r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale,
                                            t.clock.today(), state, v, 0, defaultJobId);
        // EXPECT rather than ASSERT, because this helper must still return an int. The refusal
        // message is printed with the failure.
        EXPECT_TRUE(r.accepted) << r.message.toStdString();
        return r.record.id;
    }
    int addEmployee(const QString& first, const QString& last, const QString& password) {
        // AddEmployee takes last name, first name, then password, so the arguments are reordered
        // here.
        const EmployeeFormResult r = AddEmployee(db, t.prompter, {last, first, password});
        EXPECT_TRUE(r.accepted);
        return r.employeeId;
    }
    bool jobExists(int id) {
        // t2 holds the jobs and f0 is their ID, the same key that UpdateJobSql uses in its WHERE
        // clause.
        return store.count(QStringLiteral("SELECT count(*) FROM `t2` WHERE `f0`=%1").arg(id)) == 1;
    }
};

// ---- the job form

struct FormCase {
    const char* what;
    std::function<void(JobFormValues&)> change;
    Str message;
    // The field the dialog should focus after the refusal.
    JobField focus;
    // The day type the refusal concerns, or -1 when it is not tied to a day.
    int dayType;
};

// Each case breaks one rule of ValidForm. The check must stop at the first failure, show exactly
// one error message, and report that field and day type.
TEST_F(JobsTest, FormRefusalsComeInOrderWithTheirFieldToFocus) {
    const FormCase cases[] = {
        {"blank name", [](JobFormValues& v) { v.name = QStringLiteral("  \t "); }, Str::JobNameRequired,
         JobField::Name, -1},
        {"name first, before a bad day",
         [](JobFormValues& v) {
             // Both the name and the weekday begin are bad, yet only the name error is expected:
             // the name is checked first and nothing after it is reported.
             v.name.clear();
             v.begin[JobWeekdays] = QTime();
         },
         Str::JobNameRequired, JobField::Name, -1},
        {"weekday begin missing", [](JobFormValues& v) { v.begin[JobWeekdays] = QTime(); },
         Str::JobBeginWeekdays, JobField::Begin, JobWeekdays},
        {"Saturday end missing",
         [](JobFormValues& v) {
             // Saturday is in use with a begin time, but its end keeps the invalid QTime from
             // ValidForm, so the end is refused.
             v.dayUsed[JobSaturdays] = true;
             v.begin[JobSaturdays] = QTime(8, 0);
         },
         Str::JobEndSaturdays, JobField::End, JobSaturdays},
        {"holiday begin missing", [](JobFormValues& v) { v.dayUsed[JobHolidays] = true; },
         Str::JobBeginHolidays, JobField::Begin, JobHolidays},
        {"negative threshold",
         [](JobFormValues& v) {
             v.mandatoryLunch = true;
             v.thresholdMinutes = QStringLiteral("-5");
         },
         Str::JobThresholdBad, JobField::ThresholdHours, -1},
        {"no lunch length",
         [](JobFormValues& v) {
             // Lunch fields are only examined with this box set, as UncheckedOptionsAreNotExamined
             // shows.
             v.mandatoryLunch = true;
             // Both fields empty gives the not-set error rather than a length of zero, and the
             // focus goes to the minutes field.
             v.lunchHours.clear();
             v.lunchMinutes.clear();
         },
         Str::JobLunchNotSet, JobField::LunchMinutes, -1},
        {"negative lunch",
         [](JobFormValues& v) {
             v.mandatoryLunch = true;
             // A negative hours field is reported against the hours field even though the minutes
             // hold a valid 30.
             v.lunchHours = QStringLiteral("-1");
         },
         Str::JobLunchBad, JobField::LunchHours, -1},
        {"negative holiday hours",
         [](JobFormValues& v) {
             // Holiday hours are only examined when autobill is set.
             v.autobill = true;
             v.holidayHours = QStringLiteral("-1");
         },
         Str::JobHolidayHoursBad, JobField::HolidayHours, -1},
    };
    for (const FormCase& c : cases) {
        // Each case gets its own prompter, so its transcript holds just that case's message.
        FakePrompter prompter;
        JobFormValues v = ValidForm();
        c.change(v);
        // An empty JobRecord stands as the current job. Its colours only matter when the form's
        // colours are unresolved.
        const JobFormResult r = CheckJobForm(v, JobRecord(), t.clock.today(), t.ctx.userLocale, prompter);
        EXPECT_FALSE(r.accepted) << c.what;
        EXPECT_EQ(r.focus, c.focus) << c.what;
        EXPECT_EQ(r.dayType, c.dayType) << c.what;
        EXPECT_EQ(Transcript(prompter), L({QStringLiteral("message(error): ") + S(c.message)})) << c.what;
    }
}

TEST_F(JobsTest, UncheckedOptionsAreNotExamined) {
    JobFormValues v = ValidForm();
    v.dayUsed[JobSundays] = false;
    v.begin[JobSundays] = QTime(); // ignored: the box is cleared
    // Both the -1 here and the -1 below would be refused if their boxes were checked; unchecked,
    // they are not looked at.
    v.lunchHours = QStringLiteral("-1");
    v.holidayHours = QStringLiteral("-1");
    const JobFormResult r = CheckJobForm(v, JobRecord(), t.clock.today(), t.ctx.userLocale, t.prompter);
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(t.prompter.calls.empty());
    // An unused day type is stored with an invalid begin time.
    EXPECT_FALSE(r.record.begin[JobSundays].isValid());
    // No option box is set, so no flag bit is set.
    EXPECT_EQ(r.record.flags, 0);
}

// A mandatory lunch at least as long as a workday brings one warning question that lists every
// affected day type, with No as the default button.
TEST_F(JobsTest, LunchTakingTheWholeWorkdayIsQuestioned) {
    struct Case {
        const char* list;
        std::vector<std::tuple<int, QTime, QTime>> days;
    };
    // Each day listed is at most 60 minutes long: weekdays 9:00 to 10:00 equal the one-hour lunch,
    // Saturdays 9:00 to 9:59 are 59 minutes, and Sundays 9:00 to 9:30 are 30 minutes. The list
    // text joins two names with "and", and three as "a, b and c".
    const Case cases[] = {
        {"weekdays and Sundays",
         {{JobWeekdays, QTime(9, 0), QTime(10, 0)}, {JobSundays, QTime(9, 0), QTime(9, 30)}}},
        {"weekdays, Saturdays and Sundays",
         {{JobWeekdays, QTime(9, 0), QTime(10, 0)},
          {JobSaturdays, QTime(9, 0), QTime(9, 59)},
          {JobSundays, QTime(9, 0), QTime(9, 30)}}},
        // 23:30 to 0:15 crosses midnight: 45 minutes.
        {"holidays", {{JobHolidays, QTime(23, 30), QTime(0, 15)}}},
    };
    for (const Case& c : cases) {
        // No must refuse the form and Yes must accept it, with the same question asked both times.
        for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
            FakePrompter prompter;
            prompter.answers = {answer};
            JobFormValues v = ValidForm();
            // All boxes are cleared first, so only the case's days are in use.
            v.dayUsed = {false, false, false, false};
            for (const auto& [type, from, to] : c.days) {
                v.dayUsed[type] = true;
                v.begin[type] = from;
                v.end[type] = to;
            }
            v.mandatoryLunch = true;
            v.lunchHours = QStringLiteral("1");
            v.lunchMinutes = QStringLiteral("0");
            const JobFormResult r = CheckJobForm(v, JobRecord(), t.clock.today(), t.ctx.userLocale, prompter);
            EXPECT_EQ(r.accepted, answer == PromptAnswer::Yes) << c.list;
            // One question per check, however many day types are affected.
            ASSERT_EQ(prompter.calls.size(), 1u) << c.list;
            EXPECT_EQ(prompter.calls[0].text,
                      QStringLiteral("Mandatory lunch break is longer or equal to the workday during %1.\n\n"
                                     "Do you want to continue?")
                          .arg(QString::fromLatin1(c.list)));
            EXPECT_EQ(prompter.calls[0].icon, PromptIcon::Warning);
            EXPECT_EQ(prompter.calls[0].defaultButton, PromptAnswer::No);
            if (answer == PromptAnswer::Yes) {
                // One hour and zero minutes are stored as 60 minutes, and the mandatory-lunch bit
                // is the only flag set.
                EXPECT_EQ(r.record.lunchMinutes, 60);
                EXPECT_EQ(r.record.flags, kJobFlagMandatoryLunch);
            }
        }
    }

    // Begin equal to end is a 24-hour workday: a one-hour lunch fits.
    JobFormValues v = ValidForm();
    // No question is expected, and the fixture's prompter stays empty.
    v.end[JobWeekdays] = v.begin[JobWeekdays];
    v.mandatoryLunch = true;
    v.lunchHours = QStringLiteral("1");
    EXPECT_TRUE(CheckJobForm(v, JobRecord(), t.clock.today(), t.ctx.userLocale, t.prompter).accepted);
    EXPECT_TRUE(t.prompter.calls.empty());
}

TEST_F(JobsTest, HolidayHoursAboveTwentyFourAreQuestioned) {
    struct Case {
        const char* typed;
        std::optional<PromptAnswer> answer;
        bool accepted;
    };
    // Exactly 24 passes without a question, and anything above asks. Cancel counts the same as No.
    const Case cases[] = {
        {"24", std::nullopt, true},
        {"24.5", PromptAnswer::No, false},
        {"24.5", PromptAnswer::Cancel, false},
        {"24.5", PromptAnswer::Yes, true},
        {"not a number", std::nullopt, true}, // reads as 0
    };
    for (const Case& c : cases) {
        FakePrompter prompter;
        // An answer is queued only when a question is expected, so an unexpected question finds
        // nothing queued.
        if (c.answer)
            prompter.answers = {*c.answer};
        JobFormValues v = ValidForm();
        v.autobill = true;
        v.holidayHours = QString::fromLatin1(c.typed);
        const JobFormResult r = CheckJobForm(v, JobRecord(), t.clock.today(), t.ctx.userLocale, prompter);
        EXPECT_EQ(r.accepted, c.accepted) << c.typed;
        EXPECT_EQ(prompter.calls.size(), c.answer ? 1u : 0u) << c.typed;
        // After a No or Cancel the focus returns to the holiday-hours field.
        if (!c.accepted) {
            EXPECT_EQ(r.focus, JobField::HolidayHours);
            EXPECT_EQ(prompter.calls[0].text, S(Str::JobHolidayHoursLarge));
        }
    }
    // The user's locale reads the number.
    TestContext german(QLocale(QLocale::German, QLocale::Germany));
    JobFormValues v = ValidForm();
    v.autobill = true;
    v.holidayHours = QStringLiteral("7,5");
    const JobFormResult r =
        CheckJobForm(v, JobRecord(), german.clock.today(), german.ctx.userLocale, german.prompter);
    EXPECT_DOUBLE_EQ(r.record.holidayHours, 7.5);
}

// When the form's colours cannot be resolved, the form is still accepted. It keeps the current
// record's colours and only sounds an error beep.
TEST_F(JobsTest, UnresolvedColoursBeepAndKeepTheCurrentOnes) {
    JobRecord current;
    current.colors = Theme(6);
    JobFormValues v = ValidForm();
    // With no colours set in the form, the current record's Theme 6 must be used instead.
    v.colors.reset();
    const JobFormResult r = CheckJobForm(v, current, t.clock.today(), t.ctx.userLocale, t.prompter);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.record.colors, Theme(6));
    EXPECT_EQ(Transcript(t.prompter), L({QStringLiteral("sound(error)")}));
}

TEST(JobFormText, MinuteFieldsAndLengthLabels) {
    loadStringTableForTests();
    // Splitting 90 minutes gives "1" and "30". Zero hours leave the hours field empty, while the
    // minutes still show "0".
    EXPECT_EQ(MinutesToFields(0), std::make_pair(QString(), QStringLiteral("0")));
    EXPECT_EQ(MinutesToFields(90), std::make_pair(QStringLiteral("1"), QStringLiteral("30")));
    EXPECT_EQ(MinutesToFields(360), std::make_pair(QStringLiteral("6"), QStringLiteral("0")));
    EXPECT_EQ(FieldsToMinutes(QString(), QString()), 0);
    EXPECT_EQ(FieldsToMinutes(QStringLiteral("1"), QStringLiteral("30")), 90);
    // A leading space is accepted, and an empty minutes field counts as 0, so " 2" hours give 120.
    EXPECT_EQ(FieldsToMinutes(QStringLiteral(" 2"), QString()), 120);
    // A negative field makes the whole result -1 rather than 1 hour minus 1 minute (59). "-0"
    // below reads as zero, so the result is 5.
    EXPECT_EQ(FieldsToMinutes(QStringLiteral("1"), QStringLiteral("-1")), -1);
    EXPECT_EQ(FieldsToMinutes(QStringLiteral("-0"), QStringLiteral("5")), 5);

    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // With the first argument false the label reads all overtime. An invalid time gives "(?)", and
    // equal times mean the whole day is worktime.
    EXPECT_EQ(WorkdayLengthLabel(false, QTime(9, 0), QTime(17, 0), us), QStringLiteral("(All overtime)"));
    EXPECT_EQ(WorkdayLengthLabel(true, QTime(), QTime(17, 0), us), QStringLiteral("(?)"));
    EXPECT_EQ(WorkdayLengthLabel(true, QTime(9, 0), QTime(9, 0), us), QStringLiteral("(All worktime)"));
    EXPECT_EQ(WorkdayLengthLabel(true, QTime(9, 0), QTime(17, 30), us), QStringLiteral("(8.5 hrs)"));
    EXPECT_EQ(WorkdayLengthLabel(true, QTime(9, 0), QTime(10, 0), us), QStringLiteral("(1 hr)"));
    // 22:00 to 6:00 crosses midnight and is counted as 8 hours. A one-hour day above uses the
    // singular "hr".
    EXPECT_EQ(WorkdayLengthLabel(true, QTime(22, 0), QTime(6, 0), us), QStringLiteral("(8 hrs)"));

    // With the second argument false, a suffix is added after the dialog name.
    EXPECT_EQ(JobDialogTitle(JobDialogMode::Add, true), QStringLiteral("Add New Job"));
    EXPECT_EQ(JobDialogTitle(JobDialogMode::Add, false),
              QStringLiteral("Add New Job - Quillmark - Time Sheet"));
    EXPECT_EQ(JobDialogTitle(JobDialogMode::Edit, true), QStringLiteral("Edit Job"));
}

// ---- writing jobs

TEST_F(JobsTest, SavedJobReadsBackAsEntered) {
    // The name holds quotes, backticks, a semicolon, SQL keywords, a %1 placeholder and multi-byte
    // UTF-8, with spaces around it. It must be stored as plain text and read back only trimmed.
    JobFormValues v = ValidForm(QString::fromUtf8("  O'Brien `Bau` ; DROP TABLE t2; -- %1 \xF0\x9F\x9B\xA0 "
                                                  "\xD7\xA2\xD7\x91\xD7\x95\xD7\x93\xD7\x94  "));
    v.dayUsed[JobSundays] = true;
    v.begin[JobSundays] = QTime(10, 15);
    v.end[JobSundays] = QTime(14, 45);
    v.mandatoryLunch = true;
    v.lunchHours = QStringLiteral("0");
    v.lunchMinutes = QStringLiteral("45");
    v.thresholdHours = QStringLiteral("6");
    v.thresholdMinutes = QStringLiteral("30");
    v.autobill = true;
    v.holidayHours = QStringLiteral("7.25");
    v.renameItemized = true;
    v.itemizedName = QStringLiteral("  Miles 'n' \"km\"  ");
    v.printOnlyDaysWorked = true;
    v.colors = Theme(4);

    const int id = addJob(v);
    JobRecord job;
    QString error;
    ASSERT_TRUE(LoadJob(db, id, job, &error)) << error.toStdString();
    EXPECT_EQ(job.name, v.name.trimmed());
    // Day times are stored as date-times on the day of the save, which here is the clock's today.
    EXPECT_EQ(job.begin[JobWeekdays].date(), t.clock.today());
    EXPECT_EQ(job.begin[JobWeekdays].time(), QTime(9, 0));
    EXPECT_EQ(job.end[JobWeekdays].time(), QTime(17, 0));
    EXPECT_FALSE(job.dayTypeInUse(JobSaturdays));
    EXPECT_EQ(job.begin[JobSundays].time(), QTime(10, 15));
    EXPECT_EQ(job.end[JobSundays].time(), QTime(14, 45));
    EXPECT_FALSE(job.dayTypeInUse(JobHolidays));
    // 15 is the flag value expected with all four option boxes set.
    EXPECT_EQ(job.flags, 15);
    EXPECT_EQ(job.lunchMinutes, 45);
    // A threshold of 6 hours 30 minutes is stored as 6 × 60 + 30 = 390 minutes.
    EXPECT_EQ(job.lunchThresholdMinutes, 390);
    EXPECT_DOUBLE_EQ(job.holidayHours, 7.25);
    // Surrounding spaces are trimmed, and the inner quotes are kept.
    EXPECT_EQ(job.itemizedName, QStringLiteral("Miles 'n' \"km\""));
    EXPECT_EQ(job.colors, Theme(4));

    // Unknown job: false with no error text.
    error = QStringLiteral("x");
    // An ID past the saved one matches no row. That is reported as false with the error text
    // cleared, not as a failure.
    EXPECT_FALSE(LoadJob(db, id + 100, job, &error));
    EXPECT_TRUE(error.isEmpty());
}

// Fields cut at their length limit may end in half of an emoji; the job
// still saves, without that half.
TEST_F(JobsTest, NamesCutAtTheLimitStillSave) {
    // This emoji lies outside the Basic Multilingual Plane, so it takes two UTF-16 units in a
    // QString.
    const QString emoji = QStringLiteral("\U0001F600");
    // The expected read-back of 511 'j' means the cut falls after the emoji's first unit. That
    // lone half is dropped when saving.
    JobFormValues v = ValidForm((QString(511, u'j') + emoji).left(JobRecord::kMaxNameLength));
    v.renameItemized = true;
    // 254 'i' plus two emoji is 258 units. The expected read-back of 254 'i' and one emoji means
    // the cut left half of the second emoji, which is dropped.
    v.itemizedName = (QString(254, u'i') + emoji + emoji).left(JobRecord::kMaxItemizedNameLength);
    const int id = addJob(v);
    JobRecord job;
    ASSERT_TRUE(LoadJob(db, id, job, nullptr));
    EXPECT_EQ(job.name, QString(511, u'j'));
    EXPECT_EQ(job.itemizedName, QString(254, u'i') + emoji);
    // A renamed itemized name is also kept in the settings as the default for the next job.
    EXPECT_EQ(settings.itemizedName, job.itemizedName);
}

// Control characters in the typed names are left out before the form is
// checked: the job saves with the rest, and a name of nothing else is none.
TEST_F(JobsTest, ControlCharactersInNamesAreLeftOut) {
    const QChar nul(0);
    // Both the NUL and the trailing escape character must be left out of the saved name.
    JobFormValues v = ValidForm(QStringLiteral("Acme") + nul + QStringLiteral(" Plumbing\x1B"));
    v.renameItemized = true;
    v.itemizedName = QStringLiteral("Mi") + nul + QStringLiteral("les");
    const int id = addJob(v);
    JobRecord job;
    ASSERT_TRUE(LoadJob(db, id, job, nullptr));
    EXPECT_EQ(job.name, QStringLiteral("Acme Plumbing"));
    EXPECT_EQ(job.itemizedName, QStringLiteral("Miles"));
    EXPECT_EQ(settings.itemizedName, QStringLiteral("Miles"));

    JobDialogState state;
    const JobFormResult r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale,
                                        t.clock.today(), state, ValidForm(QString(4, nul)), 0, defaultJobId);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.focus, JobField::Name);
    EXPECT_EQ(t.prompter.messages().last(), S(Str::JobNameRequired));
}

// Adding "OFFICE" next to "Office" is refused, but an edit may rename another job to "office". The
// duplicate check applies to adding only.
TEST_F(JobsTest, AddingADuplicateNameIsRefusedIgnoringCaseButEditingToOneIsNot) {
    const int office = addJob(ValidForm(QStringLiteral("Office")));
    const int shop = addJob(ValidForm(QStringLiteral("Shop")));

    JobDialogState add;
    JobFormResult r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(),
                                  add, ValidForm(QStringLiteral("OFFICE")), 0, defaultJobId);
    EXPECT_FALSE(r.accepted);
    EXPECT_EQ(r.focus, JobField::Name);
    EXPECT_EQ(Transcript(t.prompter),
              L({QStringLiteral("message(error): A job with the name \"OFFICE\" already exists.")}));
    // The refused add inserted no row.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t2`")), 2);

    // Edit mode on Shop's ID. OpenJobForEdit fills the current record below.
    JobDialogState edit{JobDialogMode::Edit, shop, false, {}};
    ASSERT_TRUE(OpenJobForEdit(db, t.prompter, shop, edit.current));
    r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(), edit,
                    ValidForm(QStringLiteral("office")), 0, defaultJobId);
    EXPECT_TRUE(r.accepted);
    JobRecord job;
    ASSERT_TRUE(LoadJob(db, shop, job, nullptr));
    EXPECT_EQ(job.name, QStringLiteral("office"));
    ASSERT_TRUE(LoadJob(db, office, job, nullptr));
    EXPECT_EQ(job.name, QStringLiteral("Office"));
}

// Setting the default-job box on an add stores the new ID both in defaultJobId and in the
// persistent values. Clearing it on an edit resets both to 0.
TEST_F(JobsTest, DefaultJobFollowsTheBox) {
    JobFormValues v = ValidForm();
    v.defaultJob = true;
    const int id = addJob(v);
    EXPECT_EQ(defaultJobId, id);
    int row = 0, stored = -1;
    // Yields the persistent-values row and the stored default job ID. The row is then passed to
    // the edit's save.
    ASSERT_TRUE(ReadPersistentValues(db, row, stored, nullptr));
    EXPECT_EQ(stored, id);

    JobDialogState edit{JobDialogMode::Edit, id, true, {}};
    ASSERT_TRUE(OpenJobForEdit(db, t.prompter, id, edit.current));
    // The form's default box is set because the record's ID equals defaultJobId.
    JobFormValues f = JobFormFromRecord(edit.current, defaultJobId, t.ctx.userLocale);
    EXPECT_TRUE(f.defaultJob);
    f.defaultJob = false;
    EXPECT_TRUE(SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(), edit,
                            f, row, defaultJobId)
                    .accepted);
    EXPECT_EQ(defaultJobId, 0);
    ASSERT_TRUE(ReadPersistentValues(db, row, stored, nullptr));
    EXPECT_EQ(stored, 0);
}

// The trigger makes every update of t2 abort with the text "denied". The save must be refused and
// the SQLite error shown after the fixed prefix, with the record left as it was.
TEST_F(JobsTest, FailedUpdateLeavesTheJobAsItWas) {
    const int id = addJob(ValidForm(QStringLiteral("Office")));
    store.exec(QStringLiteral(
        "CREATE TRIGGER `deny` BEFORE UPDATE ON `t2` BEGIN SELECT RAISE(ABORT, 'denied'); END"));
    JobDialogState edit{JobDialogMode::Edit, id, false, {}};
    ASSERT_TRUE(OpenJobForEdit(db, t.prompter, id, edit.current));
    const JobFormResult r =
        SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(), edit,
                    ValidForm(QStringLiteral("Renamed")), 0, defaultJobId);
    EXPECT_FALSE(r.accepted);
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(QStringLiteral("Error updating the job record:\n\n")));
    EXPECT_TRUE(t.prompter.messages()[0].contains(QStringLiteral("denied")));
    JobRecord job;
    ASSERT_TRUE(LoadJob(db, id, job, nullptr));
    EXPECT_EQ(job.name, QStringLiteral("Office"));
}

// Emptying t6 and denying inserts into it makes the default-job write fail after the job row
// itself has been added.
TEST_F(JobsTest, AfterAFailedDefaultWriteASecondOkUpdatesInsteadOfAddingAgain) {
    store.exec(QStringLiteral(
        "CREATE TRIGGER `deny` BEFORE INSERT ON `t6` BEGIN SELECT RAISE(ABORT, 'denied'); END"));
    store.exec(QStringLiteral("DELETE FROM `t6`"));
    JobDialogState state;
    JobFormValues v = ValidForm();
    v.defaultJob = true;
    JobFormResult r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(),
                                  state, v, 0, defaultJobId);
    EXPECT_FALSE(r.accepted);
    // The first attempt is refused, yet its job row stays.
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t2`")), 1);
    store.exec(QStringLiteral("DROP TRIGGER `deny`"));
    // The same state is reused, so it carries the ID added by the first attempt and this OK
    // updates that row. The count stays 1.
    r = SaveJobForm(db, t.prompter, settings, *settingsStore, t.ctx.userLocale, t.clock.today(), state, v, 0,
                    defaultJobId);
    EXPECT_TRUE(r.accepted) << r.message.toStdString();
    EXPECT_EQ(store.count(QStringLiteral("SELECT count(*) FROM `t2`")), 1);
    EXPECT_EQ(defaultJobId, r.record.id);
}

TEST_F(JobsTest, StatementsHaveTheStoredForm) {
    JobRecord j;
    j.id = 7;
    j.name = QStringLiteral("A'b");
    // 32400 and 61200 seconds are 9:00 and 17:00, and they are written to the statement as these
    // raw numbers.
    j.begin[JobWeekdays] = DateTime::fromSeconds(32400);
    j.end[JobWeekdays] = DateTime::fromSeconds(61200);
    j.flags = 5;
    j.lunchMinutes = 30;
    j.lunchThresholdMinutes = 360;
    j.holidayHours = 7.5;
    j.itemizedName = QStringLiteral("Items");
    j.colors = Theme(0);
    // Unused day types are written as Null, the apostrophe is doubled, holiday hours get six
    // decimals, and the six colours of Theme 0 are written as integers.
    EXPECT_EQ(InsertJobSql(j),
              QStringLiteral(
                  "INSERT INTO `t2` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, `f9`, `fa`, `fb`, `fc`, "
                  "`fd`, `fe`, `ff`, `fg`, `fh`, `fi`, `fj`, `fk`) VALUES ('A''b', 32400, 61200, Null, Null, "
                  "Null, Null, Null, Null, 5, 30, 360, 7.500000, 'Items', 16777215, 1315860, 15658751, "
                  "1315960, 14342911, 1316020)"));
    // The same values as a SET list, keyed by the ID in f0.
    EXPECT_EQ(UpdateJobSql(j),
              QStringLiteral(
                  "UPDATE `t2` SET `f1`='A''b', `f2`=32400, `f3`=61200, `f4`=Null, `f5`=Null, `f6`=Null, "
                  "`f7`=Null, `f8`=Null, `f9`=Null, `fa`=5, `fb`=30, `fc`=360, `fd`=7.500000, "
                  "`fe`='Items', `ff`=16777215, `fg`=1315860, `fh`=15658751, `fi`=1315960, "
                  "`fj`=14342911, `fk`=1316020 WHERE `f0`=7"));
}

// ---- new-job defaults

TEST_F(JobsTest, NewJobDefaultsGoToTheSettingsAndComeBack) {
    // Fresh settings give weekdays 9:00 to 17:00, a one-hour lunch and a six-hour threshold.
    LoadSettings(t.ctx, settings);
    JobFormValues fresh = NewJobFormFromSettings(settings, t.ctx.userLocale);
    EXPECT_EQ(fresh.dayUsed, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(fresh.begin[JobWeekdays], QTime(9, 0));
    EXPECT_EQ(fresh.end[JobWeekdays], QTime(17, 0));
    EXPECT_EQ(fresh.lunchMinutes, QStringLiteral("0"));
    EXPECT_EQ(fresh.lunchHours, QStringLiteral("1"));
    EXPECT_EQ(fresh.thresholdHours, QStringLiteral("6"));

    JobFormValues v = ValidForm();
    v.dayUsed[JobSaturdays] = true;
    v.begin[JobSaturdays] = QTime(8, 0);
    v.end[JobSaturdays] = QTime(12, 30);
    v.mandatoryLunch = true;
    v.lunchHours = QStringLiteral("0");
    v.lunchMinutes = QStringLiteral("45");
    v.autobill = true;
    v.holidayHours = QStringLiteral("7.5");
    v.renameItemized = true;
    v.itemizedName = QStringLiteral("Miles");
    addJob(v);

    // Flushes the store to the ini file before it is read raw.
    settingsStore->sync();
    QSettings raw(t.ctx.settingsFile, QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("Settings"));
    // Times are kept as 12-hour text with seconds, an unused Sunday as an empty string, and
    // holiday hours with two decimals.
    EXPECT_EQ(raw.value(QStringLiteral("WorkdayInSat")).toString(), QStringLiteral("8:00:00 AM"));
    EXPECT_EQ(raw.value(QStringLiteral("WorkdayOutSat")).toString(), QStringLiteral("12:30:00 PM"));
    EXPECT_EQ(raw.value(QStringLiteral("WorkdayInSun")).toString(), QString());
    EXPECT_EQ(raw.value(QStringLiteral("AutoHrsHoliday")).toString(), QStringLiteral("7.50"));
    EXPECT_EQ(raw.value(QStringLiteral("MandatoryLunchMin")).toInt(), 45);

    Settings reread;
    // Reloaded from the file, so the round trip covers the written text and not the cached object.
    LoadSettings(t.ctx, reread);
    const JobFormValues back = NewJobFormFromSettings(reread, t.ctx.userLocale);
    EXPECT_EQ(back.dayUsed, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(back.begin[JobSaturdays], QTime(8, 0));
    EXPECT_EQ(back.end[JobSaturdays], QTime(12, 30));
    EXPECT_TRUE(back.mandatoryLunch);
    EXPECT_EQ(back.lunchMinutes, QStringLiteral("45"));
    EXPECT_TRUE(back.autobill);
    EXPECT_EQ(back.holidayHours, QStringLiteral("7.50"));
    EXPECT_TRUE(back.renameItemized);
    EXPECT_EQ(back.itemizedName, QStringLiteral("Miles"));
    // The default-job box is never restored from the settings.
    EXPECT_FALSE(back.defaultJob);
}

// ---- the colours of a new job

TEST(FreeScheme, TakesTheFirstFreeThemeThenTurnsARunCounter) {
    int counter = 0;
    // With no themes taken, the first theme is returned. With themes 0 and 2 taken, the lowest
    // free one, 1, is returned.
    EXPECT_EQ(PickFreeScheme({}, counter), Theme(0));
    EXPECT_EQ(PickFreeScheme({Theme(0), Theme(2)}, counter), Theme(1));

    // Every weekday background is used, but one job altered its text colour:
    // the first theme nobody has in all six colours.
    QList<_COLOR_SCHEME> all;
    for (int i = 0; i < kThemeCount; ++i)
        all.append(Theme(i));
    QList<_COLOR_SCHEME> altered = all;
    // Theme 3's weekday text colour is altered, so no entry matches Theme 3 in all six colours and
    // Theme 3 counts as free.
    altered[3][_COLOR_SCHEME::WeekdayText] ^= 0x010101;
    EXPECT_EQ(PickFreeScheme(altered, counter), Theme(3));
    // Finding a free theme leaves the counter untouched.
    EXPECT_EQ(counter, 0);

    // Everything taken: Theme 2, 3, ... 18, then Theme 1 again with the counter reset.
    for (int expected = 1; expected < kThemeCount; ++expected) {
        // When all themes are taken, each call advances the counter and returns the theme at its
        // new value.
        EXPECT_EQ(PickFreeScheme(all, counter), Theme(expected)) << expected;
        EXPECT_EQ(counter, expected);
    }
    // After kThemeCount - 1 the counter wraps to 0 and Theme 0 is returned. The next call starts
    // the run again at Theme 1.
    EXPECT_EQ(PickFreeScheme(all, counter), Theme(0));
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(PickFreeScheme(all, counter), Theme(1));
}

TEST_F(JobsTest, NewJobColoursAvoidTheJobsOfTheDatabase) {
    int counter = 0;
    JobFormValues v = ValidForm(QStringLiteral("One"));
    addJob(v);
    // The one saved job has ValidForm's DefaultColorScheme, and the expected Theme 1 shows that
    // scheme matches Theme 0.
    EXPECT_EQ(FreeSchemeForNewJob(db, counter), Theme(1));
}

// ---- the confirmation word

TEST(Confirmation, OnlyLettersDigitsAndUnderscoreCount) {
    // Only letters, digits and underscore are compared, without regard to case. "re move" and
    // "remove!" match because their other characters are ignored, while "r_emove" and "remove2"
    // fail because the underscore and digit are kept.
    loadStringTableForTests();
    const struct {
        const char* typed;
        bool ok;
    } cases[] = {{"remove", true},  {"Remove", true},   {"REMOVE", true},  {"remove!", true},
                 {"re move", true}, {" remove ", true}, {"remov", false},  {"removes", false},
                 {"", false},       {"r_emove", false}, {"remove2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ConfirmationMatches(QStringLiteral("remove"), QString::fromLatin1(c.typed)), c.ok)
            << c.typed;
    EXPECT_TRUE(ConfirmationMatches(QStringLiteral("do_it!"), QStringLiteral("DO_IT")));
    // The instruction shows the word in capitals.
    EXPECT_EQ(ConfirmationInstruction(QStringLiteral("remove")),
              QStringLiteral("Type \"REMOVE\" to execute:"));
}

// ---- removing a job

class RemoveJobTest : public JobsTest {
  protected:
    int reloads = 0;
    int refreshes = 0;
    // The first hook returns whether the reload succeeded; the second only counts refreshes.
    JobRemovalHooks hooks{[this] {
                              ++reloads;
                              return true;
                          },
                          [this] { ++refreshes; }};

    int addRecord(int job, int employee, int day) {
        return store.addRecord(job, employee, QDate(2026, 12, day),
                               {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    }
    int records(int job) {
        // t3 holds the day records, and f1 is their job ID.
        return store.count(QStringLiteral("SELECT count(*) FROM `t3` WHERE `f1`=%1").arg(job));
    }
};

// The only job is refused before any yes/no question and stays. An ID of -1 gets only an error
// sound.
TEST_F(RemoveJobTest, TheOnlyJobIsRefusedBeforeAnyQuestion) {
    const int id = addJob(ValidForm());
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Refused);
    EXPECT_EQ(
        Transcript(t.prompter),
        L({QStringLiteral("message(error): Cannot remove a single job record.\n\nTo edit it use the \"...\" "
                          "button, or go to More -> Job -> Edit Job. You can also add another job record and "
                          "then remove this one.")}));
    EXPECT_TRUE(jobExists(id));

    t.prompter.calls.clear();
    EXPECT_EQ(RemoveJob(db, t.prompter, -1, hooks), RemoveJobResult::Refused);
    EXPECT_EQ(Transcript(t.prompter), L({QStringLiteral("sound(error)")}));
}

// A job with no day records needs just the yes/no question. No stops it; Yes removes it and calls
// each hook once.
TEST_F(RemoveJobTest, AJobWithoutRecordsNeedsOnlyTheQuestion) {
    addJob(ValidForm(QStringLiteral("Keep")));
    const int id = addJob(ValidForm(QStringLiteral("Old 'job'")));
    const QString question =
        QStringLiteral("question(warning): You are about to permanently remove the following job. "
                       "This operation cannot be undone!\n\nOld 'job'\n\nDo you want to continue?");
    t.prompter.answers = {PromptAnswer::No};
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Stopped);
    EXPECT_TRUE(jobExists(id));
    EXPECT_EQ(Transcript(t.prompter), L({question}));

    t.prompter.calls.clear();
    t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Removed);
    EXPECT_FALSE(jobExists(id));
    EXPECT_EQ(Transcript(t.prompter), L({question}));
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(refreshes, 1);
}

struct PasswordFlow {
    const char* what;
    // A nullopt stands for a cancelled password prompt.
    std::vector<std::optional<QString>> passwords;
    // Answers to the "try again" questions, in order.
    std::deque<PromptAnswer> retries;
    RemoveJobResult result;
    QStringList afterConfirm; // the conversation after the confirmation word
};

// Three wrong passwords in total, over all employees, end the removal without a further retry
// question. In the third flow, x is wrong (1), ann-pw is right, y is wrong (2) and retried, and z
// is wrong (3), so it stops.
TEST_F(RemoveJobTest, ThreeWrongPasswordsInAllEndTheRemoval) {
    const QString promptAnn =
        QStringLiteral("password[Password Required]: The password is required to alter time "
                       "sheet records for the following employee:\n\nAnn O'Neil");
    const QString promptBob =
        QStringLiteral("password[Password Required]: The password is required to alter time "
                       "sheet records for the following employee:\n\nBob");
    auto retry = [](const char* name) {
        return QStringLiteral(
                   "question(error): The password for '%1' didn't match the one on record.\n\nDo you want "
                   "to try to enter it again?")
            .arg(QString::fromUtf8(name));
    };
    const PasswordFlow flows[] = {
        {"both right",
         {QStringLiteral("ann-pw"), QStringLiteral("bob-pw")},
         {},
         RemoveJobResult::Removed,
         {promptAnn, promptBob}},
        {"wrong twice for Ann, once for Bob",
         {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("ann-pw"), QStringLiteral("z")},
         {PromptAnswer::Yes, PromptAnswer::Yes},
         RemoveJobResult::Stopped,
         {promptAnn, retry("Ann O'Neil"), promptAnn, retry("Ann O'Neil"), promptAnn, promptBob}},
        {"wrong once each, then wrong again",
         {QStringLiteral("x"), QStringLiteral("ann-pw"), QStringLiteral("y"), QStringLiteral("z")},
         {PromptAnswer::Yes, PromptAnswer::Yes},
         RemoveJobResult::Stopped,
         {promptAnn, retry("Ann O'Neil"), promptAnn, promptBob, retry("Bob"), promptBob}},
        {"no retry",
         {QStringLiteral("x")},
         {PromptAnswer::No},
         RemoveJobResult::Stopped,
         {promptAnn, retry("Ann O'Neil")}},
        {"cancelled prompt",
         {QStringLiteral("ann-pw"), std::nullopt},
         {},
         RemoveJobResult::Stopped,
         {promptAnn, promptBob}},
    };
    for (const PasswordFlow& f : flows) {
        SCOPED_TRACE(f.what);
        TestContext ctx;
        TimeSheetDb s(ctx);
        FakePrompter& p = ctx.prompter;
        // A second job is kept, so the removed job is never the only one.
        const int keep = s.addJob({});
        TimeSheetDb::Job jobDef;
        jobDef.name = QStringLiteral("Site");
        const int job = s.addJob(jobDef);
        const int ann =
            AddEmployee(s.db, p, {QStringLiteral("O'Neil"), QStringLiteral("Ann"), QStringLiteral("ann-pw")})
                .employeeId;
        const int bob =
            AddEmployee(s.db, p, {QString(), QStringLiteral("Bob"), QStringLiteral("bob-pw")}).employeeId;
        // Carl has no password, so he is never prompted.
        const int carl = AddEmployee(s.db, p, {QStringLiteral("Carl"), QString(), QString()}).employeeId;
        // Four records over three employees, Ann twice, so the warning names three employees.
        for (int e : {ann, bob, ann, carl})
            s.addRecord(job, e, QDate(2026, 12, 1 + e), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
        // One more record on the kept job makes five in all, and one must remain after a removal.
        s.addRecord(keep, ann, QDate(2026, 12, 1), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});

        p.calls.clear();
        p.confirmations = {true};
        p.passwords.assign(f.passwords.begin(), f.passwords.end());
        p.answers = f.retries;
        // Empty hooks: nothing is called back after the removal.
        EXPECT_EQ(RemoveJob(s.db, p, job, {}), f.result);
        QStringList expected{QStringLiteral(
            "confirm[Job Removal: Site]/remove/REMOVE: WARNING: You're about to remove the following job. "
            "By doing so you will also remove time sheet records for the following 3 employee(s). This "
            "operation cannot be undone!\n\nSite\n\nAnn O'Neil, Bob, Carl")};
        expected += f.afterConfirm;
        EXPECT_EQ(Transcript(p), expected);
        // Every queued answer, password and confirmation must have been used.
        EXPECT_TRUE(p.drained());

        int n = -1;
        EXPECT_EQ(s.db.Query(QStringLiteral("SELECT count(*) FROM `t3`")), Database::Row);
        EXPECT_TRUE(s.db.ColumnInt(0, n));
        EXPECT_TRUE(s.db.Finalize());
        // The cascade takes the job's day records, and only those.
        EXPECT_EQ(n, f.result == RemoveJobResult::Removed ? 1 : 5);
    }
}

// With one employee, the count is left out of the warning text. A cancelled confirmation word
// stops the removal and keeps the record.
TEST_F(RemoveJobTest, OneEmployeeIsNotCountedAndACancelledWordStops) {
    addJob(ValidForm(QStringLiteral("Keep")));
    const int id = addJob(ValidForm(QStringLiteral("Site")));
    const int ann = addEmployee(QStringLiteral("Ann"), QString(), QString());
    addRecord(id, ann, 3);
    t.prompter.calls.clear();
    // The first confirmation is refused, the second one below is accepted.
    t.prompter.confirmations = {false};
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Stopped);
    ASSERT_EQ(t.prompter.calls.size(), 1u);
    EXPECT_TRUE(t.prompter.calls[0].text.contains(QStringLiteral("for the following employee(s).")));
    EXPECT_EQ(records(id), 1);

    t.prompter.calls.clear();
    t.prompter.confirmations = {true};
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Removed);
    EXPECT_EQ(records(id), 0);
    EXPECT_EQ(t.prompter.calls.size(), 1u); // no password: nothing else asked
}

// A denied delete returns Failed with an error message, keeps the job, and never calls the reload
// hook.
TEST_F(RemoveJobTest, AFailedDeleteIsReportedAndKeepsTheJob) {
    addJob(ValidForm(QStringLiteral("Keep")));
    const int id = addJob(ValidForm(QStringLiteral("Site")));
    store.exec(QStringLiteral(
        "CREATE TRIGGER `deny` BEFORE DELETE ON `t2` BEGIN SELECT RAISE(ABORT, 'denied'); END"));
    t.prompter.calls.clear();
    t.prompter.answers = {PromptAnswer::Yes};
    EXPECT_EQ(RemoveJob(db, t.prompter, id, hooks), RemoveJobResult::Failed);
    EXPECT_TRUE(jobExists(id));
    ASSERT_EQ(t.prompter.messages().size(), 1);
    EXPECT_TRUE(t.prompter.messages()[0].startsWith(QStringLiteral("ERROR: Failed to remove 'Site':\n\n")));
    EXPECT_EQ(reloads, 0);
}

} // namespace

// A settings store that cannot be written does not stop a new job: the job is
// saved, and the user is told that its values were not kept as the defaults
// for the next one.
TEST_F(JobsTest, ANewJobIsSavedWhenItsDefaultsCannotBeKept) {
    // A directory used as the ini path gives a QSettings that cannot write its file.
    const QString folder = t.path(QStringLiteral("a folder, not a settings file"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QSettings unwritable(folder, QSettings::IniFormat);
    JobDialogState state;
    const JobFormResult r = SaveJobForm(db, t.prompter, settings, unwritable, t.ctx.userLocale,
                                        t.clock.today(), state, ValidForm(), 0, defaultJobId);
    // The job is still saved, and the only message reports that the settings could not be saved,
    // with the support address as its argument.
    EXPECT_TRUE(r.accepted);
    EXPECT_TRUE(jobExists(r.record.id));
    EXPECT_EQ(Transcript(t.prompter),
              L({QStringLiteral("message(error): ") +
                 SF(Str::RegistrySaveFailed, {QString::fromLatin1(AppInfo::kSupportAddress)})}));
}
