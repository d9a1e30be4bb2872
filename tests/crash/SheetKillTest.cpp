// Cell saves and line commands killed at random moments: the file stays
// sound, and every change the sheet had acknowledged is in it.

#include "app/StartUp.h"
#include "crash/Checks.h"
#include "crash/KillHarness.h"
#include "grid/TimeInput.h"
#include "hours/DayRecords.h"
#include "hours/JobCalc.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "support/TimeSheetDb.h"

#include <QMap>
#include <gtest/gtest.h>

namespace {

// The columns a user can change, in grid order.
constexpr int kEditable[] = {SheetColTimeIn,  SheetColLunchIn,  SheetColLunchOut,
                             SheetColTimeOut, SheetColItemized, SheetColComments};
constexpr int kShownYear = 2026;
constexpr int kShownMonth = 3; // no holiday: the comments show as stored

using RowCells = QStringList; // the six editable cells

RowCells cellsOf(const TimeSheet& sheet, int row) {
    RowCells cells;
    for (int c : kEditable)
        cells << sheet.rows()[row].cells[std::size_t(c)];
    return cells;
}

bool isTimeIndex(int i) {
    return i < 4;
}

// Times compare by their value, so that the shown form ("5:30 PM" or with a
// narrow space) does not matter.
bool sameCells(const RowCells& a, const RowCells& b, const QLocale& locale) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (isTimeIndex(i)) {
            const QTime x = ReadLocaleTime(a[i].trimmed(), locale);
            const QTime y = ReadLocaleTime(b[i].trimmed(), locale);
            if (a[i].trimmed().isEmpty() != b[i].trimmed().isEmpty() || x != y)
                return false;
        } else if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

QString line(char kind, int row, const RowCells& cells) {
    return QStringLiteral("%1 %2\t%3").arg(QLatin1Char(kind)).arg(row).arg(cells.join(u'\t'));
}

// One employee's March of one job in a file, with some days filled in.
struct SheetFile {
    TestContext t;
    QString templatePath;
    int job = -1;
    int employee = -1;

    SheetFile() {
        templatePath = t.path(QStringLiteral("template.qmkhldb"));
        TimeSheetDb store(t, QStringLiteral("template.qmkhldb"));
        TimeSheetDb::Job def;
        def.weekdayBegin = QTime(9, 0);
        def.weekdayEnd = QTime(17, 0);
        job = store.addJob(def);
        employee =
            AddEmployee(store.db, t.prompter, {QStringLiteral("Lee"), QStringLiteral("Ann"), QString()})
                .employeeId;
        for (int day : {2, 3, 4, 9, 10})
            store.addRecord(job, employee, QDate(kShownYear, kShownMonth, day),
                            {QTime(9, 0), QTime(12, 0), QTime(12, 30), QTime(17, 0), QStringLiteral("i"),
                             QStringLiteral("c%1").arg(day)});
        EXPECT_TRUE(store.db.Close(nullptr));
        // Opened once the way start-up opens it, so that what start-up adds
        // to a file is there before the kills.
        Database db(t.ctx.userLocale);
        EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, templatePath, true, false));
        EXPECT_TRUE(db.Close(nullptr));
    }

    // Opens `path` as start-up does and shows the month in `sheet`.
    bool show(Database& db, TimeSheet& sheet, const QString& path) {
        if (!OpenDatabaseChecked(db, t.ctx, path, true, false))
            return false;
        sheet.jobId = job;
        EXPECT_TRUE(LoadJobCalcSettings(db, job, sheet.calc));
        QList<_HOLIDAY_DEF> defs;
        if (!LoadHolidayDefs(db, defs, nullptr))
            return false;
        SetShownMonth(sheet.calc, DateTime::fromQDate(QDate(kShownYear, kShownMonth, 1)), defs);
        return sheet.LoadMonth(employee);
    }
};

const QStringList kTimes = {QString(),
                            QStringLiteral("8:00 AM"),
                            QStringLiteral("9:15 AM"),
                            QStringLiteral("12:00 PM"),
                            QStringLiteral("12:45 PM"),
                            QStringLiteral("5:30 PM"),
                            QStringLiteral("6:00 PM")};

// The child: opens the file, shows the month, and changes it `steps` times
// with edits chosen by `seed`. Before each edit it says which row it touches
// and what the row will hold ("B"), after it what the row holds as read
// back from the file ("A"). Cell saves, or line commands with `lines`.
void EditSheet(SheetFile& f, const QString& path, std::uint64_t seed, int steps, bool lines, int fd) {
    Database db(f.t.ctx.userLocale);
    TimeSheet sheet(db, f.t.ctx.userLocale, f.t.clock, f.t.prompter, f.t.clipboard);
    if (!f.show(db, sheet, path)) {
        Tell(fd, QByteArray("E the file could not be shown"));
        return;
    }
    for (int r = 0; r < sheet.rowCount(); ++r)
        Tell(fd, line('A', r, cellsOf(sheet, r)));
    std::mt19937_64 random(seed);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const RowCells empty(6);
    for (int step = 0; step < steps; ++step) {
        int row = pick(sheet.rowCount());
        RowCells will = cellsOf(sheet, row);
        std::function<bool()> edit;
        if (!lines) {
            const int i = pick(6);
            QString text;
            if (isTimeIndex(i))
                text = kTimes[pick(int(kTimes.size()))];
            else if (pick(3) > 0)
                text = QStringLiteral("%1 %2")
                           .arg(i == 4 ? QStringLiteral("item") : QStringLiteral("note"))
                           .arg(step);
            will[i] = text;
            edit = [&, i, text] { return sheet.SaveCell(row, kEditable[i], text); };
        } else {
            switch (pick(4)) {
            case 0: // Cut Line
                will = empty;
                edit = [&] { return sheet.RunCommand(SheetCmdCutLine, row, 1); };
                break;
            case 1: // Clear Line
                will = empty;
                edit = [&] { return sheet.RunCommand(SheetCmdClearLine, row, 1); };
                break;
            case 2: { // Copy Line from one day, Paste Line onto another
                const int from = pick(sheet.rowCount());
                if (!sheet.RunCommand(SheetCmdCopyLine, from, 1))
                    continue;
                will = cellsOf(sheet, from);
                edit = [&] { return sheet.RunCommand(SheetCmdPasteLine, row, 1); };
                break;
            }
            default: { // Duplicate Line: the times go to the next day, or come from above
                int source = row;
                int target = row + 1;
                if (sheet.LineIsEmpty(row)) {
                    target = row;
                    source = row - 1;
                    while (source >= 0 && sheet.LineIsEmpty(source))
                        --source;
                }
                if (source < 0 || target >= sheet.rowCount() || (target != row && !sheet.LineIsEmpty(target)))
                    continue;
                row = target;
                will = cellsOf(sheet, target);
                const RowCells from = cellsOf(sheet, source);
                for (int i = 0; i < 4; ++i)
                    will[i] = from[i];
                edit = [&] { return sheet.RunCommand(SheetCmdDuplicateLine, row, 1); };
                break;
            }
            }
        }
        Tell(fd, line('B', row, will));
        const bool ok = edit();
        // Read back from the file: the sheet reloads the row after the edit.
        Tell(fd, line('A', row, cellsOf(sheet, row)));
        if (ok && !sameCells(cellsOf(sheet, row), will, f.t.ctx.userLocale))
            Tell(fd, QStringLiteral("E step %1 on row %2 left %3, not %4")
                         .arg(step)
                         .arg(row)
                         .arg(cellsOf(sheet, row).join(u'|'), will.join(u'|')));
    }
    EXPECT_TRUE(db.Close(nullptr));
}

// What the parent knows from the child: each row's acknowledged cells and,
// for the row an edit was under way on, what that edit would have left.
struct Acknowledged {
    QMap<int, RowCells> rows;
    QMap<int, RowCells> underWay;
    QStringList errors;

    explicit Acknowledged(const QStringList& said) {
        for (const QString& l : said) {
            if (l.startsWith(u'E')) {
                errors << l;
                continue;
            }
            const qsizetype tab = l.indexOf(u'\t');
            const int row = l.mid(2, tab - 2).toInt();
            const RowCells cells = l.mid(tab + 1).split(u'\t');
            if (l.startsWith(u'B')) {
                underWay[row] = cells;
            } else {
                rows[row] = cells;
                underWay.remove(row);
            }
        }
    }
};

void KillEditingSheet(const char* name, bool lines, int steps) {
    SheetFile f;
    KillRounds rounds(name);
    const QString calibrationPath = f.t.path(QStringLiteral("calibration.qmkhldb"));
    ASSERT_TRUE(CopyFresh(f.templatePath, calibrationPath));
    const Calibration c = Calibrate([&](int fd) { EditSheet(f, calibrationPath, 1, steps, lines, fd); },
                                    [&] { CopyFresh(f.templatePath, calibrationPath); });
    const Acknowledged all(QString::fromUtf8(c.said).split(u'\n', Qt::SkipEmptyParts));
    ASSERT_TRUE(all.errors.isEmpty()) << all.errors.join(u'\n').toStdString();
    ASSERT_GT(c.operations, steps);

    while (rounds.next()) {
        const QString path = f.t.path(QStringLiteral("round.qmkhldb"));
        ASSERT_TRUE(CopyFresh(f.templatePath, path));
        const std::uint64_t seed = rounds.seed();
        const KillOutcome out =
            rounds.run([&](int fd) { EditSheet(f, path, seed, steps, lines, fd); }, c.operations, c.duration);
        const std::string where = rounds.where();
        const Acknowledged said(SaidLines(out));
        EXPECT_TRUE(said.errors.isEmpty()) << where << ": " << said.errors.join(u'\n').toStdString();

        ExpectSoundDatabase(f.t, path, where);
        Database db(f.t.ctx.userLocale);
        TimeSheet sheet(db, f.t.ctx.userLocale, f.t.clock, f.t.prompter, f.t.clipboard);
        ASSERT_TRUE(f.show(db, sheet, path)) << where;
        for (auto it = said.rows.cbegin(); it != said.rows.cend(); ++it) {
            const int row = it.key();
            const RowCells now = cellsOf(sheet, row);
            const bool acknowledged = sameCells(now, it.value(), f.t.ctx.userLocale);
            const bool newer =
                said.underWay.contains(row) && sameCells(now, said.underWay[row], f.t.ctx.userLocale);
            EXPECT_TRUE(acknowledged || newer)
                << where << ": row " << row << " holds " << now.join(u'|').toStdString() << ", acknowledged "
                << it.value().join(u'|').toStdString()
                << (said.underWay.contains(row)
                        ? ", or under way " + said.underWay[row].join(u'|').toStdString()
                        : std::string());
        }
        EXPECT_TRUE(db.Close(nullptr));
        EXPECT_EQ(LeftOvers(f.t.dir.path()), QStringList()) << where;
    }
}

} // namespace

TEST(KillHarness, CellSaves) {
    KillEditingSheet("cell saves", false, 40);
}

TEST(KillHarness, LineCommands) {
    KillEditingSheet("line commands", true, 30);
}
