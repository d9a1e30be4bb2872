/*
 * Tests a monthly time sheet that shows one row per day of the shown month for one employee and
 * job. The tests cover loading, cell and line saves, clipboard commands, read-only mode, holidays
 * and column layouts. The Sheet fixture builds a test context, a TimeSheetDb store, a fake
 * clipboard and a TimeSheet bound to the store's database, locale, clock and prompter. Tests call
 * showMonth to set the month and holidays, then load() to build the rows, before any edit. Stored
 * rows are then read back with direct SQL through stored() and recordCount() and compared with
 * what the rows show.
 */
#include "hours/DayRecords.h"
#include "grid/TimeInput.h"
#include "hours/JobCalc.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "support/FakeClipboard.h"
#include "support/PromptTranscript.h"
#include "support/QtPrinters.h"
#include "support/TimeSheetDb.h"

#include <ctime>
#include <gtest/gtest.h>
#include <random>

namespace {

// Builds a QStringList from a brace list, so expected prompter transcripts can be written inline.
QStringList L(std::initializer_list<QString> items) {
    return QStringList(items);
}

// One employee's December 2026 of one job (weekdays 9 to 5), with the US
// holidays; "today" is Saturday 12 December.
struct Sheet {
    // Members are built in declaration order, so t must come before store and sheet: the
    // constructor's initialiser list hands sheet the store's database and t's locale, clock and
    // prompter.
    TestContext t;
    TimeSheetDb store;
    FakeClipboard clipboard;
    TimeSheet sheet;
    // Stays -1 until the constructor has added the job; the employee id below works the same way.
    int job = -1;
    int employee = -1;
    // Counts calls to sheet.onPasswordWanted, which the read-only test checks.
    int passwordWanted = 0;

    // Defaults to en_US; the twelve-hour typing test passes other locales to compare parsing and
    // display.
    explicit Sheet(const QLocale& locale = QLocale(QLocale::English, QLocale::UnitedStates))
        : t(locale), store(t), sheet(store.db, t.ctx.userLocale, t.clock, t.prompter, clipboard) {
        TimeSheetDb::Job def;
        def.weekdayBegin = QTime(9, 0);
        def.weekdayEnd = QTime(17, 0);
        job = store.addJob(def);
        employee =
            AddEmployee(store.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                .employeeId;
        sheet.jobId = job;
        sheet.colors = Theme(2);
        // The job's settings are read into sheet.calc first; showMonth then sets the shown month
        // on that same object.
        EXPECT_TRUE(LoadJobCalcSettings(store.db, job, sheet.calc));
        showMonth(2026, 12);
        // The handler captures this, so a Sheet must not be copied or moved while the sheet can
        // still call it.
        sheet.onPasswordWanted = [this] { ++passwordWanted; };
    }

    // Only sets the month and its default US holidays in sheet.calc; the rows stay as they were
    // until load() is called again, as the tests do right after.
    void showMonth(int year, int month) {
        QList<_HOLIDAY_DEF> defs;
        DefaultUsHolidays(defs);
        SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(year, month, 1)), defs);
    }
    bool load() { return sheet.LoadMonth(employee); }
    // Row index of a day of the shown month.
    static int row(int day) { return day - 1; }
    // There is no bounds check; the rows must have been loaded and the day must lie in the shown
    // month.
    const SheetRow& at(int day) const { return sheet.rows()[row(day)]; }
    QString cell(int day, int column) const { return at(day).cells[std::size_t(column)]; }
    // Always dates the record in December 2026 for the fixture's job and employee, and returns the
    // id the store gives it.
    int addRecord(int day, const TimeSheetDb::Record& r) {
        return store.addRecord(job, employee, QDate(2026, 12, day), r);
    }

    // A record as it is in the file; exists stays false when no row has the id.
    struct Stored {
        bool exists = false;
        DateTime date, timeIn, lunchIn, lunchOut, timeOut;
        QString itemized, comments;
    };
    // The select lists the columns in the order the fields are filled, so indices 0 to 4 are the
    // four times after the date and 5 and 6 are the two texts. Any result other than Row, whether
    // no row or an error, returns the default with exists false.
    Stored stored(int recordId) {
        Stored s;
        Database& db = store.db;
        if (db.Query(QStringLiteral("SELECT `f3`, `f4`, `f6`, `f7`, `f5`, `f9`, `f8` FROM `t3` WHERE `f0`=%1")
                         .arg(recordId)) != Database::Row)
            return s;
        s.exists = true;
        EXPECT_TRUE(db.ColumnDateTime(0, s.date));
        EXPECT_TRUE(db.ColumnDateTime(1, s.timeIn));
        EXPECT_TRUE(db.ColumnDateTime(2, s.lunchIn));
        EXPECT_TRUE(db.ColumnDateTime(3, s.lunchOut));
        EXPECT_TRUE(db.ColumnDateTime(4, s.timeOut));
        // NULL reads as an empty text.
        (void)db.ColumnText(5, s.itemized);
        (void)db.ColumnText(6, s.comments);
        // The statement is finalised before returning so that the next query on the same
        // connection starts clean.
        EXPECT_TRUE(db.Finalize());
        return s;
    }
    // Counts every record in the table, of any day, month, job or employee.
    int recordCount() { return store.count(QStringLiteral("SELECT count(*) FROM `t3`")); }
};

// 2000 is a leap year because it divides by 400, and 1900 is not because it divides by 100 only.
// The last row must carry that month's last day, and no record id, since no records were added.
TEST(DayRecords, AMonthHasARowForEachOfItsDays) {
    Sheet s;
    const struct {
        int year, month, days;
    } cases[] = {{2012, 2, 29}, {2000, 2, 29}, {1900, 2, 28}, {2011, 2, 28}, {2026, 4, 30}, {2026, 12, 31}};
    for (const auto& c : cases) {
        s.showMonth(c.year, c.month);
        ASSERT_TRUE(s.load());
        ASSERT_EQ(s.sheet.rowCount(), c.days) << c.year << "-" << c.month;
        const _WORKDAY_ITEM_DATA& last = s.sheet.rows().back().item;
        EXPECT_EQ(last.day, c.days);
        EXPECT_EQ(last.month, c.month);
        EXPECT_EQ(last.year, c.year);
        EXPECT_EQ(last.recordId, -1);
    }
    s.showMonth(2026, 12);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.cell(1, SheetColDate), QStringLiteral("Tue, December 1, 2026"));
    // An employee id of -1 still loads successfully but yields no rows.
    EXPECT_TRUE(s.sheet.LoadMonth(-1));
    EXPECT_EQ(s.sheet.rowCount(), 0);
}

// Records on 30 November and 1 January sit just outside December, so only the two December ones
// may be picked up. Hours: 8:00 to 12:00 is 4, and 9:00 to 17:00 less a 12:00 to 12:30 lunch is
// 7.5; the month total is 4 + 7.5 = 11.5.
TEST(DayRecords, TheMonthQueryKeepsToItsBounds) {
    Sheet s;
    s.store.addRecord(s.job, s.employee, QDate(2026, 11, 30), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    const int first = s.addRecord(1, {QTime(8, 0), {}, {}, QTime(12, 0), QStringLiteral("a"), {}});
    const int last =
        s.addRecord(31, {QTime(9, 0), QTime(12, 0), QTime(12, 30), QTime(17, 0), {}, QStringLiteral("x")});
    s.store.addRecord(s.job, s.employee, QDate(2027, 1, 1), {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.at(1).item.recordId, first);
    EXPECT_EQ(s.at(31).item.recordId, last);
    int withRecords = 0;
    for (const SheetRow& r : s.sheet.rows())
        withRecords += r.item.recordId != -1;
    EXPECT_EQ(withRecords, 2);
    EXPECT_EQ(s.cell(1, SheetColTimeIn), QStringLiteral("8:00 AM"));
    EXPECT_EQ(s.cell(1, SheetColHours), QStringLiteral("4"));
    EXPECT_EQ(s.cell(31, SheetColLunchOut), QStringLiteral("12:30 PM"));
    EXPECT_EQ(s.cell(31, SheetColHours), QStringLiteral("7.5"));
    EXPECT_EQ(s.cell(31, SheetColComments), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(s.sheet.calc.monthHours, 11.5);
}

// Day 12 is the fixture's today. Its date is bold, and its background is the weekday background
// XOR a fixed mask, even though it is a Saturday.
TEST(DayRecords, RowsCarryTheirFlagsAndColours) {
    Sheet s;
    ASSERT_TRUE(s.load());
    const _COLOR_SCHEME& c = s.sheet.colors;
    const SheetRow& today = s.at(12); // a Saturday
    EXPECT_TRUE(today.boldDate);
    EXPECT_EQ(today.background, c[_COLOR_SCHEME::WeekdayBackground] ^ 0x5F0000);
    EXPECT_EQ(today.text, c[_COLOR_SCHEME::WeekdayText]);
    const SheetRow& sunday = s.at(13);
    EXPECT_FALSE(sunday.boldDate);
    EXPECT_EQ(sunday.background, c[_COLOR_SCHEME::SundayBackground]);
    EXPECT_EQ(sunday.text, c[_COLOR_SCHEME::SundayText]);
    // Christmas shows its name in the comments cell and uses the holiday background.
    const SheetRow& christmas = s.at(25);
    EXPECT_EQ(christmas.background, c[_COLOR_SCHEME::HolidayBackground]);
    EXPECT_EQ(christmas.cells[SheetColComments], QStringLiteral("Christmas"));
    // The holiday's name is not the user's: the line counts as empty.
    EXPECT_TRUE(s.sheet.LineIsEmpty(Sheet::row(25)));
    // Day 14, a Monday, is a plain weekday.
    EXPECT_EQ(s.at(14).background, c[_COLOR_SCHEME::WeekdayBackground]);

    // Each column's readOnly flag is the opposite of IsEditableSheetColumn. After readOnly is set
    // and the rows are reloaded, every column is read-only.
    for (int col = 0; col < SheetColumnCount; ++col)
        EXPECT_EQ(s.at(1).readOnly[std::size_t(col)], !IsEditableSheetColumn(col)) << col;
    s.sheet.readOnly = true;
    ASSERT_TRUE(s.load());
    for (int col = 0; col < SheetColumnCount; ++col)
        EXPECT_TRUE(s.at(1).readOnly[std::size_t(col)]) << col;
    // One column of each alignment is checked.
    EXPECT_EQ(SheetCellAlignment(SheetColDate), CellAlign::Right);
    EXPECT_EQ(SheetCellAlignment(SheetColOvertime), CellAlign::Center);
    EXPECT_EQ(SheetCellAlignment(SheetColComments), CellAlign::Left);
}

// The typed " 9 " is trimmed and read as 9:00 AM. The record's date is stored at 0:00:30 of its
// day.
TEST(DayRecords, ACellEditThatEmptiesTheRecordRemovesIt) {
    Sheet s;
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColTimeIn, QStringLiteral(" 9 ")));
    const int id = s.at(3).item.recordId;
    ASSERT_NE(id, -1);
    Sheet::Stored r = s.stored(id);
    ASSERT_TRUE(r.exists);
    EXPECT_EQ(r.date.toQDateTime(), QDateTime(QDate(2026, 12, 3), QTime(0, 0, 30)));
    // The time goes on the day it was entered; only its time of day counts.
    EXPECT_EQ(r.timeIn.toQDateTime(), QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    EXPECT_FALSE(r.timeOut.isValid());
    EXPECT_EQ(r.itemized, QString());
    EXPECT_EQ(s.cell(3, SheetColTimeIn), QStringLiteral("9:00 AM"));

    // Clearing the record's only filled cell deletes it from the file and resets the row's id to
    // -1.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColTimeIn, QString()));
    EXPECT_FALSE(s.stored(id).exists);
    EXPECT_EQ(s.at(3).item.recordId, -1);
    EXPECT_EQ(s.cell(3, SheetColTimeIn), QString());

    // A later edit starts a new record.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColComments, QStringLiteral("back")));
    const int again = s.at(3).item.recordId;
    EXPECT_NE(again, -1);
    EXPECT_NE(again, id);
    // Comments of blanks only make an empty record too.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColComments, QStringLiteral("   ")));
    EXPECT_FALSE(s.stored(again).exists);
    // Clearing a cell of a day without a record writes nothing.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(4), SheetColItemized, QString()));
    EXPECT_EQ(s.recordCount(), 0);
    // An empty prompter transcript means no warning or error sound was played.
    EXPECT_TRUE(s.t.prompter.calls.empty());
}

// The process's time zone for the life of one test.
class TimeZoneForTest {
  public:
    // Keeps the old TZ value and whether it was set at all, since qgetenv returns an empty array
    // both when TZ is unset and when it is empty. tzset makes the C library read the new zone.
    explicit TimeZoneForTest(const char* zone)
        : m_old(qgetenv("TZ")), m_hadOld(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    // Puts back the previous value, or unsets TZ if it was unset, and calls tzset again so later
    // tests see the old zone.
    ~TimeZoneForTest() {
        if (m_hadOld)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

  private:
    // The TZ value before the constructor ran; it is only used when m_hadOld is true.
    QByteArray m_old;
    bool m_hadOld;
};

// Texts the sheet shows as nothing: a day that holds no more than one of
// them keeps no record, whether the text is typed, pasted or put by a line.
// After every save the row and the month totals are what is stored, however
// the month changed since the sheet last read it: by this sheet's saves, by
// other writes through the same connection, or by another instance of the
// program committing to the same file. Checked against a fresh read after
// each of a random run of saves and outside writes.
TEST(DayRecords, SavesShowWhatIsStoredWhoeverWroteTheMonth) {
    // Four seeds give four repeatable random runs, each on a fresh Sheet. Autobilling of holidays
    // at 8 hours is turned on so the month totals include that part too.
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Sheet s;
        s.sheet.calc.autobillHolidays = true;
        s.sheet.calc.autobillHours = 8;
        ASSERT_TRUE(s.load());
        // A second connection to the same file plays another instance of the program; its writes
        // go past the sheet's cached state.
        Database other(s.t.ctx.userLocale);
        ASSERT_TRUE(other.Open(s.store.db.FilePath(), false));
        std::mt19937 random(seed);
        // Returns 0 to n-1. For example, pick(10) + 1 gives a day from 1 to 10.
        auto pick = [&random](int n) { return int(random() % unsigned(n)); };
        // The two empty texts make clearing a cell more likely. "x7" cannot be read as a time, so
        // that save fails and the row must still match the file.
        const QStringList typed = {"8", "9", "12", "12:30", "5", "17:45", "", "", "x7"};
        // Writes a record the same way the sheet stores one: the date at 0:00:30 of its day, and
        // times on 12 December with time in from 8 to 10 and time out from 15 to 18.
        auto recordSql = [&](int day) {
            return QStringLiteral(
                       "INSERT INTO `t3` (`f1`, `f2`, `f3`, `f4`, `f5`) VALUES (%1, %2, %3, %4, %5)")
                .arg(s.job)
                .arg(s.employee)
                .arg(DateTime::fromDateAndTime(QDate(2026, 12, day), QTime(0, 0, 30)).toSeconds())
                .arg(DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(8 + pick(3), 0)).toSeconds())
                .arg(DateTime::fromDateAndTime(QDate(2026, 12, 12), QTime(15 + pick(4), 0)).toSeconds());
        };
        for (int step = 0; step < 60; ++step) {
            const int day = 1 + pick(10);
            // Values 0 and 1 write outside the sheet and skip the check with continue; 2 to 5 fall
            // through to a sheet save, so about two steps in three are checked.
            switch (pick(6)) {
            case 0: // another instance adds a record, or removes one
                // A delete takes the record with the highest id, whichever connection wrote it.
                if (pick(2))
                    ASSERT_TRUE(other.Execute(recordSql(day)));
                else
                    ASSERT_TRUE(other.Execute(
                        QStringLiteral("DELETE FROM `t3` WHERE `f0`=(SELECT max(`f0`) FROM `t3`)")));
                continue;
            case 1: // this connection writes outside the sheet
                // Nulls one column of the lowest-id record through the sheet's own connection.
                ASSERT_TRUE(s.store.db.Execute(
                    pick(2) ? recordSql(day)
                            : QStringLiteral(
                                  "UPDATE `t3` SET `f5`=Null WHERE `f0`=(SELECT min(`f0`) FROM `t3`)")));
                continue;
            default:
                break;
            }
            const int row = Sheet::row(day);
            (void)s.sheet.SaveCell(row, SheetColTimeIn + pick(4), typed[pick(typed.size())]);

            // A copy keeps the sheet's settings, shown month and autobilling included, while the
            // totals are worked out again from the file.
            JobCalcSettings fresh = s.sheet.calc;
            MonthTotals(fresh, s.store.db, s.job, s.employee);
            EXPECT_DOUBLE_EQ(s.sheet.calc.monthHours, fresh.monthHours) << "step " << step;
            EXPECT_DOUBLE_EQ(s.sheet.calc.monthOvertime, fresh.monthOvertime) << "step " << step;
            DayRecord record;
            bool found = false;
            ASSERT_TRUE(ReadDayRecord(s.store.db, s.at(day).item.recordId, record, found));
            DayRow expected;
            expected.day = day;
            expected.month = 12;
            expected.year = 2026;
            // The expected row is built from the record as it is read now, or as an empty day when
            // the row's id finds none.
            FillDayRow(fresh, found ? &record : nullptr, false, s.t.ctx.userLocale, expected);
            const SheetRow& shown = s.at(day);
            // Cell 0, the date, is skipped; the other cells must equal the expected ones.
            EXPECT_EQ(QStringList(shown.cells.begin() + 1, shown.cells.end()), expected.cellTexts())
                << "step " << step;
            EXPECT_EQ(shown.item.recordId, found ? record.id : -1) << "step " << step;
        }
    }
}

TEST(DayRecords, BlankTextsLeaveNoEmptyRecord) {
    // Line breaks, tabs, a no-break space, the ideographic space and the line separator: each
    // counts as blank.
    const QString blanks[] = {QStringLiteral("\n"),      QStringLiteral("\r\n"), QStringLiteral("\t"),
                              QStringLiteral(" \t \n "), QString(QChar(0x00A0)), QString(QChar(0x3000)),
                              QString(QChar(0x2028))};
    Sheet s;
    ASSERT_TRUE(s.load());
    for (const QString& blank : blanks) {
        // The trace shows the blank as UTF-8 hex so that invisible characters can be read in a
        // failure.
        SCOPED_TRACE(blank.toUtf8().toHex().toStdString());
        // A day with comments only, whose comments are then replaced.
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColComments, QStringLiteral("x")));
        const int id = s.at(3).item.recordId;
        ASSERT_NE(id, -1);
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(3), SheetColComments, blank));
        EXPECT_FALSE(s.stored(id).exists);
        EXPECT_EQ(s.at(3).item.recordId, -1);
        // Into a day without a record, typed or pasted.
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(4), SheetColItemized, blank));
        s.clipboard.content = blank;
        ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(5), SheetColComments));
        // A line whose texts are blank, onto a day with a time only (a tab
        // would part the line's cells).
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(6), SheetColTimeIn, QStringLiteral("9")));
        // Seven tabs put empty texts in the first seven fields, and the blank goes into items and
        // comments, nine fields in all. A blank holding a tab would add fields, so "\n " stands in
        // for it.
        const QString cell = blank.contains(u'\t') ? QStringLiteral("\n ") : blank;
        s.clipboard.content = QStringLiteral("\t\t\t\t\t\t\t") + cell + u'\t' + cell;
        // The empty times of the pasted line clear day 6's time in, so with blank texts that day
        // has no record left.
        ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(6), 0));
        EXPECT_EQ(s.at(6).item.recordId, -1);
        // No day from 3 to 6 may keep a record after each blank.
        EXPECT_EQ(s.recordCount(), 0);
    }
    // Blanks around words are the user's and stay.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(7), SheetColComments, QStringLiteral("\tsee below\n")));
    EXPECT_EQ(s.stored(s.at(7).item.recordId).comments, QStringLiteral("\tsee below\n"));
}

TEST(DayRecords, DaylightSavingDaysKeepTheWallClock) {
    // Set for the whole test and restored when the test ends.
    const TimeZoneForTest zone("America/New_York");
    // 2:30 AM does not exist on 8 March 2026 there and 1:30 AM happens twice
    // on 1 November; the store keeps the clock reading all the same.
    const struct {
        QDate day;
        const char* typedIn;
        QTime in;
        const char* overtime; // both days are Sundays: no workday
    } cases[] = {{QDate(2026, 3, 8), "2:30 AM", QTime(2, 30), "8.5"},
                 {QDate(2026, 11, 1), "1:30 AM", QTime(1, 30), "9.5"}};
    // The zone is in effect (summer time in July).
    ASSERT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).offsetFromUtc(), -4 * 3600);
    for (const auto& c : cases) {
        Sheet s;
        // Today is the case's day, so the times are stored on that date.
        s.t.clock.set(QDateTime(c.day, QTime(12, 0)));
        s.showMonth(c.day.year(), c.day.month());
        ASSERT_TRUE(s.load());
        const int r = Sheet::row(c.day.day());
        ASSERT_TRUE(s.sheet.SaveCell(r, SheetColTimeIn, QString::fromLatin1(c.typedIn)));
        ASSERT_TRUE(s.sheet.SaveCell(r, SheetColTimeOut, QStringLiteral("11:00 AM")));
        const Sheet::Stored stored = s.stored(s.at(c.day.day()).item.recordId);
        // The stored seconds equal the wall clock read as UTC, so a time that is missing or
        // repeated locally is kept as typed. The overtime is the full shift: 2:30 to 11:00 is 8.5
        // hours and 1:30 to 11:00 is 9.5.
        EXPECT_EQ(stored.timeIn.toSeconds(), QDateTime(c.day, c.in, Qt::UTC).toSecsSinceEpoch()) << c.typedIn;
        EXPECT_EQ(stored.date.toSeconds(), QDateTime(c.day, QTime(0, 0, 30), Qt::UTC).toSecsSinceEpoch());
        ASSERT_TRUE(s.load()); // the month query finds it on its own day
        EXPECT_EQ(s.cell(c.day.day(), SheetColTimeIn), QString::fromLatin1(c.typedIn));
        EXPECT_EQ(s.cell(c.day.day(), SheetColOvertime), QString::fromLatin1(c.overtime)) << c.typedIn;
    }
}

// Items are cut to 512 characters and comments to 4096, with one warning sound each time. A text
// of exactly 4096 characters is stored without a sound.
TEST(DayRecords, LongTextsAreCutAndTheWarningSounds) {
    Sheet s;
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(2), SheetColItemized, QString(600, u'i')));
    EXPECT_EQ(s.stored(s.at(2).item.recordId).itemized, QString(512, u'i'));
    EXPECT_EQ(Transcript(s.t.prompter), L({QStringLiteral("sound(warning)")}));
    s.t.prompter.calls.clear();
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(2), SheetColComments, QString(5000, u'c')));
    EXPECT_EQ(s.stored(s.at(2).item.recordId).comments, QString(4096, u'c'));
    EXPECT_EQ(Transcript(s.t.prompter), L({QStringLiteral("sound(warning)")}));
    s.t.prompter.calls.clear();
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(2), SheetColComments, QString(4096, u'd')));
    EXPECT_TRUE(s.t.prompter.calls.empty());
}

// Under en_US, "1" typed after a 9:00 time in is read as 1 PM, giving 4 hours. Under German it
// stays 1:00, so 8 hours show as regular and the other 8 as overtime.
TEST(DayRecords, TwelveHourTypingFollowsTheRowUnderEnUsOnly) {
    struct Case {
        QLocale locale;
        QTime stored;
        QString hours, overtime;
    };
    // 9:00 to 1:00 crosses midnight: 16 hours, 8 of them over the workday.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QTime(13, 0), QStringLiteral("4"), QString()},
        {QLocale(QLocale::German, QLocale::Germany), QTime(1, 0), QStringLiteral("8"), QStringLiteral("8")}};
    for (const Case& c : cases) {
        Sheet s(c.locale);
        ASSERT_TRUE(s.load());
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(7), SheetColTimeIn, QStringLiteral("9:00")));
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(7), SheetColTimeOut, QStringLiteral("1")));
        EXPECT_EQ(s.stored(s.at(7).item.recordId).timeOut.time(), c.stored) << c.locale.name().toStdString();
        EXPECT_EQ(s.cell(7, SheetColHours), c.hours) << c.locale.name().toStdString();
        EXPECT_EQ(s.cell(7, SheetColOvertime), c.overtime) << c.locale.name().toStdString();
        // The shown time is formatted with the case's locale.
        EXPECT_EQ(s.cell(7, SheetColTimeOut), TimeCellText(c.stored, c.locale));
    }
}

// "9:7x" is not a time, so SaveCell returns false, plays the error sound, keeps 9:00 in the file
// and shows it again.
TEST(DayRecords, AnUnreadableTimeKeepsTheStoredOne) {
    Sheet s;
    const int id = s.addRecord(8, {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    ASSERT_TRUE(s.load());
    EXPECT_FALSE(s.sheet.SaveCell(Sheet::row(8), SheetColTimeIn, QStringLiteral("9:7x")));
    EXPECT_EQ(s.stored(id).timeIn.time(), QTime(9, 0));
    EXPECT_EQ(s.cell(8, SheetColTimeIn), QStringLiteral("9:00 AM"));
    EXPECT_EQ(Transcript(s.t.prompter), L({QStringLiteral("sound(error)")}));
}

// Saves into the date, hours and overtime columns report success but change nothing, so hours stay
// at 8. Row 40 is past December's last row, 30, and fails.
TEST(DayRecords, UntypedColumnsDropTheEdit) {
    Sheet s;
    s.addRecord(8, {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    ASSERT_TRUE(s.load());
    for (int col : {SheetColDate, SheetColHours, SheetColOvertime})
        EXPECT_TRUE(s.sheet.SaveCell(Sheet::row(8), col, QStringLiteral("99")));
    EXPECT_EQ(s.cell(8, SheetColHours), QStringLiteral("8"));
    EXPECT_FALSE(s.sheet.SaveCell(40, SheetColTimeIn, QStringLiteral("9")));
}

TEST(DayRecords, TextsOfEveryKindAreStoredUnchanged) {
    // Quotes, SQL-like text, QString::arg and printf placeholders, and multi-byte UTF-8: each must
    // come back byte for byte.
    const QString texts[] = {
        QStringLiteral("it's 'quoted' ''twice''"),
        QStringLiteral("`f8`='x'; DELETE FROM `t3`; --"),
        QStringLiteral("'); DROP TABLE t3; --"),
        QStringLiteral("%1 %2 %9 %s %d %%"),
        QString::fromUtf8("\xF0\x9F\x8D\x95 pizza, \xF0\x9F\x9A\x97 car"),
        QString::fromUtf8(
            "\xD7\xA4\xD7\x92\xD7\x99\xD7\xA9\xD7\x94 \xD8\xA7\xD8\xAC\xD8\xAA\xD9\x85\xD8\xA7\xD8\xB9"),
    };
    Sheet s;
    ASSERT_TRUE(s.load());
    int day = 1;
    for (const QString& text : texts) {
        // Each text goes to its own day, with the comments holding it twice.
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(day), SheetColItemized, text));
        ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(day), SheetColComments, text + text));
        ++day;
    }
    // A line pasted with such texts goes the same way.
    s.clipboard.content = QStringLiteral("x\t9:00 AM\t\t\t5:00 PM\t\t\t") + texts[1] + u'\t' + texts[3];
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(day), 0));

    Sheet::Stored pasted = s.stored(s.at(day).item.recordId);
    EXPECT_EQ(pasted.itemized, texts[1]);
    EXPECT_EQ(pasted.comments, texts[3]);
    ASSERT_TRUE(s.load()); // read back from the file, not from the view
    day = 1;
    for (const QString& text : texts) {
        EXPECT_EQ(s.cell(day, SheetColItemized), text);
        EXPECT_EQ(s.cell(day, SheetColComments), text + text);
        ++day;
    }
    // One record per text day, six, plus the pasted line: seven.
    EXPECT_EQ(s.recordCount(), int(std::size(texts)) + 1);
}

// A NUL or another control character typed or pasted into a cell is left
// out: the rest of the text is stored, not lost with the failed statement.
TEST(DayRecords, ControlCharactersInCellTextsAreLeftOut) {
    // A NUL, U+0001, U+007F and U+0085 are each dropped while the text around them is kept, so
    // "before", NUL, "after" and three control characters become "beforeafter".
    const QChar nul(0);
    Sheet s;
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(1), SheetColComments,
                                 QStringLiteral("before") + nul + QStringLiteral("after\x01\x7F\u0085")));
    ASSERT_TRUE(
        s.sheet.SaveCell(Sheet::row(1), SheetColItemized, QStringLiteral("a") + nul + QStringLiteral(", b")));
    // Only control characters: as good as empty, so no record is left.
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(2), SheetColComments, QString(3, nul)));
    // "paste", NUL, "d" becomes "pasted", and "line", U+0002, " with" becomes "line with".
    s.clipboard.content =
        QStringLiteral("x\t9:00 AM\t\t\t5:00 PM\t\t\tpaste") + nul + QStringLiteral("d\tline\x02 with");
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(3), 0));

    Sheet::Stored typed = s.stored(s.at(1).item.recordId);
    EXPECT_EQ(typed.comments, QStringLiteral("beforeafter"));
    EXPECT_EQ(typed.itemized, QStringLiteral("a, b"));
    Sheet::Stored pasted = s.stored(s.at(3).item.recordId);
    EXPECT_EQ(pasted.itemized, QStringLiteral("pasted"));
    EXPECT_EQ(pasted.comments, QStringLiteral("line with"));
    // Day 2, which held only NULs, has no record, leaving days 1 and 3.
    EXPECT_EQ(s.recordCount(), 2);
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.cell(1, SheetColComments), QStringLiteral("beforeafter"));
    EXPECT_EQ(s.cell(3, SheetColItemized), QStringLiteral("pasted"));
}

// The two triggers abort every update and insert on the table, so each of the four saves below
// fails and plays one error sound.
TEST(DayRecords, AFailedStatementLeavesTheRecordAsItWas) {
    Sheet s;
    const int id = s.addRecord(9, {QTime(9, 0), {}, {}, QTime(17, 0), QStringLiteral("kept"), {}});
    ASSERT_TRUE(s.load());
    s.store.exec(
        QStringLiteral("CREATE TRIGGER `deny_u` BEFORE UPDATE ON `t3` BEGIN SELECT RAISE(ABORT, 'no'); END"));
    s.store.exec(
        QStringLiteral("CREATE TRIGGER `deny_i` BEFORE INSERT ON `t3` BEGIN SELECT RAISE(ABORT, 'no'); END"));

    EXPECT_FALSE(s.sheet.SaveCell(Sheet::row(9), SheetColTimeIn, QStringLiteral("10")));
    EXPECT_FALSE(s.sheet.SaveCell(Sheet::row(9), SheetColItemized, QStringLiteral("lost?")));
    EXPECT_FALSE(s.sheet.SaveLine(Sheet::row(9), s.sheet.LineText(Sheet::row(10)).split(u'\t'), false));
    EXPECT_FALSE(s.sheet.SaveCell(Sheet::row(10), SheetColTimeIn, QStringLiteral("10")));
    EXPECT_EQ(Transcript(s.t.prompter), L({QStringLiteral("sound(error)"), QStringLiteral("sound(error)"),
                                           QStringLiteral("sound(error)"), QStringLiteral("sound(error)")}));

    // Day 9's record is unchanged, and day 10 never got a record.
    const Sheet::Stored r = s.stored(id);
    EXPECT_EQ(r.timeIn.time(), QTime(9, 0));
    EXPECT_EQ(r.itemized, QStringLiteral("kept"));
    // The rows show what is stored.
    EXPECT_EQ(s.cell(9, SheetColTimeIn), QStringLiteral("9:00 AM"));
    EXPECT_EQ(s.cell(9, SheetColItemized), QStringLiteral("kept"));
    EXPECT_EQ(s.at(10).item.recordId, -1);
    EXPECT_EQ(s.cell(10, SheetColTimeIn), QString());
}

// Editing is refused while read-only. The single SaveCell and each of the seven editing commands
// request the password once, so the count goes 1, then 1 + 7 = 8. RunCommand still returns true
// for those commands while CanRunCommand reports them disabled.
TEST(DayRecords, ReadOnlyWritesNothingAndAsksForThePassword) {
    Sheet s;
    const int id = s.addRecord(9, {QTime(9, 0), {}, {}, QTime(17, 0), QStringLiteral("kept"), {}});
    s.sheet.readOnly = true;
    ASSERT_TRUE(s.load());
    s.clipboard.content = s.sheet.LineText(Sheet::row(9));

    EXPECT_FALSE(s.sheet.SaveCell(Sheet::row(9), SheetColTimeIn, QStringLiteral("10")));
    EXPECT_EQ(s.passwordWanted, 1);
    for (int code : {SheetCmdCut, SheetCmdPaste, SheetCmdDelete, SheetCmdCutLine, SheetCmdPasteLine,
                     SheetCmdClearLine, SheetCmdDuplicateLine}) {
        EXPECT_FALSE(s.sheet.CanRunCommand(code, Sheet::row(9), SheetColTimeIn)) << code;
        EXPECT_TRUE(s.sheet.RunCommand(code, Sheet::row(10), SheetColTimeIn)) << code;
    }
    EXPECT_EQ(s.passwordWanted, 8);
    // The copy commands stay enabled, since they write nothing to the file.
    for (int code : {SheetCmdCopy, SheetCmdCopyLine, SheetCmdCopyMonth})
        EXPECT_TRUE(s.sheet.CanRunCommand(code, Sheet::row(9), SheetColTimeIn)) << code;
    // The fourth argument set to true does not get past read-only mode either.
    EXPECT_FALSE(s.sheet.SaveLine(Sheet::row(9), s.sheet.LineText(Sheet::row(9)).split(u'\t'), false, true));

    EXPECT_EQ(s.recordCount(), 1);
    EXPECT_EQ(s.stored(id).timeIn.time(), QTime(9, 0));
    EXPECT_EQ(s.cell(9, SheetColTimeIn), QStringLiteral("9:00 AM"));
}

// Cut needs an editable column, so hours are refused and comments allowed; delete refuses the
// date.
TEST(DayRecords, CommandsAreEnabledByTheirRules) {
    Sheet s;
    s.addRecord(9, {QTime(9, 0), {}, {}, QTime(17, 0), {}, {}});
    ASSERT_TRUE(s.load());
    const int r = Sheet::row(9);
    EXPECT_TRUE(s.sheet.CanRunCommand(SheetCmdCopy, r, SheetColDate));
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdCut, r, SheetColHours));
    EXPECT_TRUE(s.sheet.CanRunCommand(SheetCmdCut, r, SheetColComments));
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdDelete, r, SheetColDate));
    // Row 31 is past December's last row, 30, and column 9 is past the last of nine columns, 0 to
    // 8.
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdCopy, 31, 0));
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdCopy, r, 9));
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdPaste, r, SheetColTimeIn)); // empty clipboard
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdPasteLine, r, 0));
    s.clipboard.content = QStringLiteral("10");
    EXPECT_TRUE(s.sheet.CanRunCommand(SheetCmdPaste, r, SheetColTimeIn));
    // Paste line needs nine tab-separated texts; a trailing CRLF on a copied line is accepted.
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdPasteLine, r, 0)); // not nine texts
    s.clipboard.content = s.sheet.LineText(r) + QStringLiteral("\r\n");
    EXPECT_TRUE(s.sheet.CanRunCommand(SheetCmdPasteLine, Sheet::row(20), 0));
    EXPECT_TRUE(s.sheet.CanRunCommand(SheetCmdCopyMonth, 0, 0));
    EXPECT_TRUE(s.sheet.LoadMonth(-1));
    // Copy month needs rows; loading with -1 leaves none.
    EXPECT_FALSE(s.sheet.CanRunCommand(SheetCmdCopyMonth, 0, 0));
}

TEST(DayRecords, CutCopyPasteAndDeleteACell) {
    Sheet s;
    const int id = s.addRecord(9, {QTime(9, 0), {}, {}, QTime(17, 0), QStringLiteral("a\tb"), {}});
    ASSERT_TRUE(s.load());
    const int r = Sheet::row(9);
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopy, r, SheetColItemized));
    // Copying a cell turns its tab into four spaces, so "a\tb" becomes "a    b".
    EXPECT_EQ(s.clipboard.content, QStringLiteral("a    b"));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCut, r, SheetColTimeIn));
    // Cut puts the shown text on the clipboard and clears the stored time.
    EXPECT_EQ(s.clipboard.content, QStringLiteral("9:00 AM"));
    EXPECT_FALSE(s.stored(id).timeIn.isValid());
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(10), SheetColTimeIn));
    EXPECT_EQ(s.cell(10, SheetColTimeIn), QStringLiteral("9:00 AM"));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdDelete, r, SheetColTimeOut));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdDelete, r, SheetColItemized));
    // With time in cut and time out and items deleted, day 9's record is empty and is removed.
    EXPECT_FALSE(s.stored(id).exists);

    // When the clipboard write fails the cut stops before clearing, and the cell keeps its time.
    s.clipboard.failWrites = true;
    EXPECT_FALSE(s.sheet.RunCommand(SheetCmdCut, Sheet::row(10), SheetColTimeIn));
    EXPECT_EQ(s.cell(10, SheetColTimeIn), QStringLiteral("9:00 AM")); // nothing cut when the copy failed
}

// Day 6 is empty, so it takes the times of the nearest filled line above: day 4, not day 3. Items
// and comments are not copied, and day 5 stays empty.
TEST(DayRecords, DuplicateLineBothWays) {
    Sheet s;
    s.addRecord(3, {QTime(8, 0), {}, {}, QTime(16, 0), QStringLiteral("item"), QStringLiteral("note")});
    s.addRecord(4, {QTime(9, 30), QTime(12, 0), QTime(12, 45), QTime(18, 0), QStringLiteral("other"), {}});
    ASSERT_TRUE(s.load());

    // Empty line: the times of the nearest filled line above, nothing else.
    ASSERT_TRUE(s.sheet.CanRunCommand(SheetCmdDuplicateLine, Sheet::row(6), 0));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdDuplicateLine, Sheet::row(6), 0));
    Sheet::Stored six = s.stored(s.at(6).item.recordId);
    EXPECT_EQ(six.timeIn.time(), QTime(9, 30));
    EXPECT_EQ(six.lunchIn.time(), QTime(12, 0));
    EXPECT_EQ(six.lunchOut.time(), QTime(12, 45));
    EXPECT_EQ(six.timeOut.time(), QTime(18, 0));
    EXPECT_EQ(six.itemized, QString());
    EXPECT_TRUE(s.sheet.LineIsEmpty(Sheet::row(5)));

    // Filled line: its times go to the next line when that one is empty.
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdDuplicateLine, Sheet::row(6), 0));
    EXPECT_EQ(s.cell(7, SheetColTimeOut), QStringLiteral("6:00 PM"));
    EXPECT_EQ(s.cell(7, SheetColHours), QStringLiteral("7.75"));

    // The next line is filled: nothing happens.
    const QString before = s.sheet.MonthAsText();
    // Day 4 after day 3 is filled, so nothing changes; day 1 has no line above it.
    EXPECT_FALSE(s.sheet.RunCommand(SheetCmdDuplicateLine, Sheet::row(3), 0));
    EXPECT_EQ(s.sheet.MonthAsText(), before);
    // Nothing above to copy.
    EXPECT_FALSE(s.sheet.RunCommand(SheetCmdDuplicateLine, Sheet::row(1), 0));
    // Days 3, 4, 6 and 7 hold records.
    EXPECT_EQ(s.recordCount(), 4);
}

// On load, a holiday's comments are shown as its name, a colon and a space, then the stored
// comments.
TEST(DayRecords, CopyLineAndPasteLineOnAHoliday) {
    Sheet s;
    s.addRecord(
        24, {QTime(10, 0), {}, {}, QTime(14, 0), QStringLiteral("cake, tea"), QStringLiteral("Eve party")});
    const int christmas = s.addRecord(25, {QTime(11, 0), {}, {}, QTime(12, 0), {}, QStringLiteral("party")});
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.cell(25, SheetColComments), QStringLiteral("Christmas: party"));

    // Back onto its own holiday: the name that loading put in front is not stored.
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopyLine, Sheet::row(25), 0));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(25), 0));
    EXPECT_EQ(s.stored(christmas).comments, QStringLiteral("party"));
    EXPECT_EQ(s.cell(25, SheetColComments), QStringLiteral("Christmas: party"));

    // Another day's line onto the holiday: times, items and comments.
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopyLine, Sheet::row(24), 0));
    EXPECT_EQ(s.clipboard.content,
              QStringLiteral("Thu, December 24, 2026\t10:00 AM\t\t\t2:00 PM\t4\t\tcake, tea\tEve party"));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(25), 0));
    const Sheet::Stored r = s.stored(christmas);
    EXPECT_EQ(r.timeIn.time(), QTime(10, 0));
    EXPECT_EQ(r.timeOut.time(), QTime(14, 0));
    EXPECT_EQ(r.itemized, QStringLiteral("cake, tea"));
    EXPECT_EQ(r.comments, QStringLiteral("Eve party"));
    EXPECT_EQ(s.cell(25, SheetColComments), QStringLiteral("Christmas: Eve party"));

    // Pasting a cell into a holiday's comments drops the prefix too.
    s.clipboard.content = QStringLiteral("Christmas: gifts");
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(25), SheetColComments));
    EXPECT_EQ(s.stored(christmas).comments, QStringLiteral("gifts"));

    // A pasted text that is not a line is refused.
    s.clipboard.content = QStringLiteral("a\tb");
    // "a\tb" has two fields, not nine, so paste line refuses it.
    EXPECT_FALSE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(26), 0));
}

// Only the exact prefix of name, colon and space is taken off. "Christmas shopping" and
// "Christmas:x", which has no space, are stored as they are.
TEST(DayRecords, OnlyTheHolidayNameThatLoadingAddedIsTakenOff) {
    Sheet s;
    const int christmas = s.addRecord(25, {QTime(11, 0), {}, {}, QTime(12, 0), {}, QStringLiteral("party")});
    s.addRecord(24, {QTime(10, 0), {}, {}, QTime(14, 0), {}, QStringLiteral("Christmas shopping")});
    ASSERT_TRUE(s.load());

    // A comment that merely starts with the day's holiday name is the user's own.
    for (const QString& text : {QStringLiteral("Christmas shopping"), QStringLiteral("Christmas:x")}) {
        s.clipboard.content = text;
        ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(25), SheetColComments));
        EXPECT_EQ(s.stored(christmas).comments, text);
    }
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopyLine, Sheet::row(24), 0));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(25), 0));
    EXPECT_EQ(s.stored(christmas).comments, QStringLiteral("Christmas shopping"));
    EXPECT_EQ(s.cell(25, SheetColComments), QStringLiteral("Christmas: Christmas shopping"));
    // The name alone is what a holiday without comments shows.
    s.clipboard.content = QStringLiteral("Christmas");
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(25), SheetColComments));
    EXPECT_EQ(s.stored(christmas).comments, QString());

    // A holiday's line or comment copied onto another day leaves its name behind.
    EXPECT_TRUE(s.sheet.SaveCell(Sheet::row(25), SheetColComments, QStringLiteral("party")));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopyLine, Sheet::row(25), 0));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(28), 0));
    EXPECT_EQ(s.stored(s.at(28).item.recordId).comments, QStringLiteral("party"));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopy, Sheet::row(25), SheetColComments));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPaste, Sheet::row(29), SheetColComments));
    EXPECT_EQ(s.stored(s.at(29).item.recordId).comments, QStringLiteral("party"));
}

// Cut line ignores its column argument, 3 here. It puts the line on the clipboard and removes day
// 9's record.
TEST(DayRecords, CutLineAndClearLine) {
    Sheet s;
    const int id = s.addRecord(9, {QTime(9, 0), {}, {}, QTime(17, 0), {}, QStringLiteral("c")});
    ASSERT_TRUE(s.load());
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCutLine, Sheet::row(9), 3));
    EXPECT_TRUE(s.clipboard.content->contains(QStringLiteral("\t9:00 AM\t")));
    EXPECT_FALSE(s.stored(id).exists);
    EXPECT_EQ(s.at(9).item.recordId, -1);
    // Pasting the line onto day 10 and then clearing that line leaves no record anywhere.
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdPasteLine, Sheet::row(10), 0));
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdClearLine, Sheet::row(10), 0));
    EXPECT_EQ(s.recordCount(), 0);
    EXPECT_TRUE(s.sheet.LineIsEmpty(Sheet::row(10)));
}

// February 2026 has 28 days, and every line, the last included, ends with CRLF. Each line has nine
// texts, so eight tabs.
TEST(DayRecords, MonthAsTextIsEveryLineWithCrLf) {
    Sheet s;
    s.showMonth(2026, 2);
    ASSERT_TRUE(s.load());
    const QString text = s.sheet.MonthAsText();
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 28);
    EXPECT_TRUE(text.startsWith(s.sheet.LineText(0) + QStringLiteral("\r\n")));
    EXPECT_EQ(s.sheet.LineText(0).count(u'\t'), 8);
    ASSERT_TRUE(s.sheet.RunCommand(SheetCmdCopyMonth, 0, 0));
    EXPECT_EQ(s.clipboard.content, text);
}

// With postReload set, a save only posts the row index; the row shows the new text after
// ReloadRow.
TEST(DayRecords, ReloadIsPostedWhenTheWindowAsksForIt) {
    Sheet s;
    ASSERT_TRUE(s.load());
    QList<int> posted;
    s.sheet.postReload = [&](int row) { posted.append(row); };
    ASSERT_TRUE(s.sheet.SaveCell(Sheet::row(5), SheetColTimeIn, QStringLiteral("9")));
    EXPECT_EQ(posted, QList<int>{Sheet::row(5)});
    EXPECT_EQ(s.cell(5, SheetColTimeIn), QString()); // not yet
    ASSERT_TRUE(s.sheet.ReloadRow(Sheet::row(5)));
    EXPECT_EQ(s.cell(5, SheetColTimeIn), QStringLiteral("9:00 AM"));
}

// A first load finds no layout. Two saves for the same pair leave one row in the table, with the
// second save's widths. A three-width list is refused, and a job of -1 finds nothing.
TEST(DayRecords, ColumnLayoutsPerEmployeeAndJob) {
    Sheet s;
    SheetColumnWidths widths{};
    bool found = true;
    ASSERT_TRUE(LoadLayout(s.store.db, s.employee, s.job, widths, found));
    EXPECT_FALSE(found);
    ASSERT_TRUE(SaveLayout(s.store.db, s.employee, s.job, {180, 80, 81, 82, 83, 50, 51, 200, 0}));
    ASSERT_TRUE(SaveLayout(s.store.db, s.employee, s.job, {190, 80, 81, 82, 83, 50, 51, 210, 0}));
    EXPECT_FALSE(SaveLayout(s.store.db, s.employee, s.job, {1, 2, 3}));
    ASSERT_TRUE(LoadLayout(s.store.db, s.employee, s.job, widths, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(widths, (SheetColumnWidths{190, 80, 81, 82, 83, 50, 51, 210}));
    EXPECT_EQ(s.store.db.Query(QStringLiteral("SELECT count(*) FROM `t4`")), Database::Row);
    int n = 0;
    EXPECT_TRUE(s.store.db.ColumnInt(0, n));
    EXPECT_TRUE(s.store.db.Finalize());
    EXPECT_EQ(n, 1);
    ASSERT_TRUE(LoadLayout(s.store.db, s.employee, -1, widths, found));
    EXPECT_FALSE(found);
}

} // namespace
