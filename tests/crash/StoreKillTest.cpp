// The first creation of a database, job and employee removal and the holiday
// page's save, killed at random moments.

#include "app/StartUp.h"
#include "base/Settings.h"
#include "crash/Checks.h"
#include "crash/KillHarness.h"
#include "hours/HolidayFile.h"
#include "hours/Holidays.h"
#include "hours/MonthIndexBuild.h"
#include "store/DatabaseFile.h"
#include "store/Employees.h"
#include "store/HolidayStore.h"
#include "store/Jobs.h"
#include "support/TimeSheetDb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Three jobs, two employees with a month of records in each job and their
// grid layouts.
struct StoreFile {
    TestContext t;
    QString templatePath;
    QList<int> jobs;
    QList<int> employees;

    StoreFile() {
        templatePath = t.path(QStringLiteral("template.qmkhldb"));
        TimeSheetDb store(t, QStringLiteral("template.qmkhldb"));
        for (const char* name : {"Office", "Site", "Depot"}) {
            TimeSheetDb::Job job;
            job.name = QString::fromLatin1(name);
            jobs << store.addJob(job);
        }
        for (const char* last : {"Lee", "Kim"})
            employees << AddEmployee(store.db, t.prompter,
                                     {QString::fromLatin1(last), QStringLiteral("Ann"), QString()})
                             .employeeId;
        QList<_HOLIDAY_DEF> defs;
        DefaultUsHolidays(defs);
        EXPECT_TRUE(SaveHolidayDefs(store.db, defs, nullptr));
        store.exec(QStringLiteral("BEGIN"));
        for (int job : jobs)
            for (int employee : employees) {
                for (int day = 1; day <= 20; ++day)
                    store.addRecord(job, employee, QDate(2026, 11, day),
                                    {QTime(9, 0), {}, {}, QTime(17, 0), QString(), QStringLiteral("kept")});
                store.exec(QStringLiteral("INSERT INTO `t4` (`f1`, `f2`, `f3`, `f4`, `f5`, `f6`, `f7`, `f8`, "
                                          "`f9`, `fa`) VALUES (%1, 80, 70, 70, 70, 70, 40, 40, 200, %2)")
                               .arg(employee)
                               .arg(job));
            }
        store.exec(QStringLiteral("COMMIT"));
        EXPECT_TRUE(store.db.Close(nullptr));
        Database db(t.ctx.userLocale);
        EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, templatePath, true, false));
        EXPECT_TRUE(db.Close(nullptr));
    }

    QString fresh() {
        const QString path = t.path(QStringLiteral("round.qmkhldb"));
        EXPECT_TRUE(CopyFresh(templatePath, path));
        return path;
    }
};

long long count(const QString& path, const QString& table, const QString& where = QString()) {
    return QueryNumber(path,
                       QStringLiteral("SELECT count(*) FROM `%1`%2")
                           .arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where));
}

// Runs `work` (which says "A" once its change is made) in the rounds of
// `name`: calibrated, then killed at random moments, each left file handed
// to `check` with whether the change was acknowledged.
void KillRoundsOf(
    const char* name, const std::function<QString()>& prepare,
    const std::function<void(const QString& path, int fd)>& work,
    const std::function<void(const QString& path, bool acknowledged, const std::string& where)>& check) {
    KillRounds rounds(name);
    QString calibrationPath = prepare();
    const Calibration c =
        Calibrate([&](int fd) { work(calibrationPath, fd); }, [&] { calibrationPath = prepare(); });
    ASSERT_TRUE(c.said.contains("A"))
        << name << ": the uninterrupted run did not finish: " << c.said.toStdString();
    ASSERT_GT(c.operations, 0);
    check(calibrationPath, true, std::string(name) + ", run to its end");
    while (rounds.next()) {
        const QString path = prepare();
        const KillOutcome out = rounds.run([&](int fd) { work(path, fd); }, c.operations, c.duration);
        const bool acknowledged = SaidLines(out).contains(QStringLiteral("A"));
        EXPECT_TRUE(acknowledged || out.killed) << rounds.where();
        check(path, acknowledged, rounds.where());
    }
}

QString holidayText(const QList<_HOLIDAY_DEF>& defs) {
    QStringList out;
    for (const _HOLIDAY_DEF& d : defs)
        out << QStringLiteral("%1/%2/%3/%4/%5")
                   .arg(d.kind)
                   .arg(d.ordinal)
                   .arg(d.weekday)
                   .arg(d.date.date().toString(Qt::ISODate), d.name);
    return out.join(u';');
}

// The two lists the holiday page saves in turn: the built-in one and one of the user's.
QList<_HOLIDAY_DEF> holidayList(int which) {
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    if (which % 2 == 1) {
        defs.removeFirst();
        _HOLIDAY_DEF own;
        own.kind = _HOLIDAY_DEF::Fixed;
        own.date = DateTime::fromQDate(QDate(_HOLIDAY_DEF::kYear, 3, 17));
        own.name = QStringLiteral("Founders' Day");
        defs << own;
    }
    return defs;
}

// Where a child that saves again and again had got to: it says "B n" as it
// begins save n and "A n" once save n is written. The last save acknowledged
// (0: none, the file as it was) and the one begun after it (-1: none).
struct SaveProgress {
    int acknowledged = 0;
    int underWay = -1;
};
SaveProgress ReadSaveProgress(const KillOutcome& out) {
    SaveProgress p;
    for (const QString& l : SaidLines(out)) {
        if (l.startsWith(u'A'))
            p = {l.mid(2).toInt(), -1};
        else if (l.startsWith(u'B'))
            p.underWay = l.mid(2).toInt();
    }
    return p;
}

} // namespace

TEST(KillHarness, FirstCreation) {
    TestContext t;
    int round = 0;
    QString folder;
    KillRoundsOf(
        "first creation",
        [&] {
            folder = t.path(QStringLiteral("data%1").arg(round++));
            QDir().mkpath(folder);
            return DatabaseFilePath(folder);
        },
        [&](const QString& path, int fd) {
            Database db(t.ctx.userLocale);
            QString error;
            if (OpenDatabase(db, path, CurrentDatabaseInfo(), 1, t.clock, &error))
                Tell(fd, QByteArray("A"));
            EXPECT_TRUE(db.Close(nullptr));
        },
        [&](const QString& path, bool acknowledged, const std::string& where) {
            const QString folderOf = QFileInfo(path).absolutePath();
            // Nothing, an empty file (as older builds left), or the whole database.
            const bool there = QFileInfo(path).size() > 0;
            EXPECT_TRUE(there || !acknowledged) << where;
            if (there)
                ExpectSoundDatabase(t, path, where);
            // The next start creates it or opens it, and clears what the kill left.
            Database db(t.ctx.userLocale);
            EXPECT_TRUE(OpenDatabaseChecked(db, t.ctx, path, true, false)) << where;
            QList<_HOLIDAY_DEF> defs;
            EXPECT_TRUE(LoadHolidayDefs(db, defs, nullptr)) << where;
            EXPECT_EQ(defs.size(), 6) << where;
            EXPECT_TRUE(db.Close(nullptr));
            ExpectSoundDatabase(t, path, where);
            EXPECT_EQ(LeftOvers(folderOf), QStringList()) << where;
            EXPECT_EQ(FolderFiles(folderOf), QStringList{QString::fromLatin1(kDatabaseFileName)}) << where;
        });
}

TEST(KillHarness, JobRemoval) {
    StoreFile f;
    const int job = f.jobs[1];
    const long long jobRecords =
        count(f.templatePath, QStringLiteral("t3"), QStringLiteral("f1=%1").arg(job));
    const long long allRecords = count(f.templatePath, QStringLiteral("t3"));
    ASSERT_EQ(jobRecords, 40);
    KillRoundsOf(
        "job removal", [&] { return f.fresh(); },
        [&](const QString& path, int fd) {
            Database db(f.t.ctx.userLocale);
            if (!OpenDatabaseChecked(db, f.t.ctx, path, true, false))
                return;
            f.t.prompter.confirmations = {true};
            if (RemoveJob(db, f.t.prompter, job, {}) == RemoveJobResult::Removed)
                Tell(fd, QByteArray("A"));
            EXPECT_TRUE(db.Close(nullptr));
        },
        [&](const QString& path, bool acknowledged, const std::string& where) {
            ExpectSoundDatabase(f.t, path, where);
            const long long jobs = count(path, QStringLiteral("t2"), QStringLiteral("f0=%1").arg(job));
            const long long records = count(path, QStringLiteral("t3"), QStringLiteral("f1=%1").arg(job));
            const long long layouts = count(path, QStringLiteral("t4"), QStringLiteral("fa=%1").arg(job));
            // All of the job, or none of it; the other jobs untouched.
            if (jobs == 1) {
                EXPECT_FALSE(acknowledged) << where << ": the removed job is back";
                EXPECT_EQ(records, jobRecords) << where;
                EXPECT_EQ(layouts, 2) << where;
            } else {
                EXPECT_EQ(jobs, 0) << where;
                EXPECT_EQ(records, 0) << where;
                EXPECT_EQ(layouts, 0) << where;
            }
            EXPECT_EQ(count(path, QStringLiteral("t3"), QStringLiteral("f1<>%1").arg(job)),
                      allRecords - jobRecords)
                << where;
            EXPECT_EQ(LeftOvers(f.t.dir.path()), QStringList()) << where;
        });
}

TEST(KillHarness, EmployeeRemoval) {
    StoreFile f;
    const int employee = f.employees[0];
    const long long own = count(f.templatePath, QStringLiteral("t3"), QStringLiteral("f2=%1").arg(employee));
    const long long allRecords = count(f.templatePath, QStringLiteral("t3"));
    ASSERT_EQ(own, 60);
    KillRoundsOf(
        "employee removal", [&] { return f.fresh(); },
        [&](const QString& path, int fd) {
            Database db(f.t.ctx.userLocale);
            if (!OpenDatabaseChecked(db, f.t.ctx, path, true, false))
                return;
            f.t.prompter.confirmations = {true};
            if (RemoveEmployee(db, f.t.prompter, employee, f.t.clock, f.t.ctx.userLocale, {}) ==
                RemoveEmployeeResult::Removed)
                Tell(fd, QByteArray("A"));
            EXPECT_TRUE(db.Close(nullptr));
        },
        [&](const QString& path, bool acknowledged, const std::string& where) {
            ExpectSoundDatabase(f.t, path, where);
            const long long employees =
                count(path, QStringLiteral("t1"), QStringLiteral("f0=%1").arg(employee));
            const long long records =
                count(path, QStringLiteral("t3"), QStringLiteral("f2=%1").arg(employee));
            const long long layouts =
                count(path, QStringLiteral("t4"), QStringLiteral("f1=%1").arg(employee));
            if (employees == 1) {
                EXPECT_FALSE(acknowledged) << where << ": the removed employee is back";
                EXPECT_EQ(records, own) << where;
                EXPECT_EQ(layouts, 3) << where;
            } else {
                EXPECT_EQ(employees, 0) << where;
                EXPECT_EQ(records, 0) << where;
                EXPECT_EQ(layouts, 0) << where;
            }
            EXPECT_EQ(count(path, QStringLiteral("t3"), QStringLiteral("f2<>%1").arg(employee)),
                      allRecords - own)
                << where;
            EXPECT_EQ(LeftOvers(f.t.dir.path()), QStringList()) << where;
        });
}

// The month query's index, built in the background on its own connection:
// a kill during the build leaves a file that opens, with the whole index or
// none, and the records as they were.
TEST(KillHarness, MonthIndexBuild) {
    StoreFile f;
    ASSERT_EQ(count(f.templatePath, QStringLiteral("sqlite_master"), QStringLiteral("name='it3month'")), 0);
    const long long allRecords = count(f.templatePath, QStringLiteral("t3"));
    KillRoundsOf(
        "month index build", [&] { return f.fresh(); },
        [&](const QString& path, int fd) {
            MonthIndexBuild build;
            build.start(path);
            build.wait();
            if (build.state() == MonthIndexBuild::State::Built)
                Tell(fd, QByteArray("A"));
        },
        [&](const QString& path, bool acknowledged, const std::string& where) {
            ExpectSoundDatabase(f.t, path, where);
            const long long index =
                count(path, QStringLiteral("sqlite_master"), QStringLiteral("name='it3month'"));
            if (acknowledged) {
                EXPECT_EQ(index, 1) << where;
            }
            // The engine's integrity check has compared an index there with the records.
            EXPECT_EQ(count(path, QStringLiteral("t3")), allRecords) << where;
            EXPECT_EQ(LeftOvers(f.t.dir.path()), QStringList()) << where;
        });
}

// The holiday page's OK: the working list replaces the table, several times
// in a row; the table holds the last list acknowledged or the one under way.
TEST(KillHarness, HolidayPageSave) {
    StoreFile f;
    constexpr int kSaves = 8;
    KillRounds rounds("holiday page save");
    auto work = [&](const QString& path, int fd) {
        Database db(f.t.ctx.userLocale);
        if (!OpenDatabaseChecked(db, f.t.ctx, path, true, false))
            return;
        QList<_HOLIDAY_DEF> appDefs;
        for (int i = 1; i <= kSaves; ++i) {
            Tell(fd, QStringLiteral("B %1").arg(i));
            if (ApplyHolidayDefs(db, appDefs, holidayList(i), f.t.prompter))
                Tell(fd, QStringLiteral("A %1").arg(i));
        }
        EXPECT_TRUE(db.Close(nullptr));
    };
    const QString calibrationPath = f.fresh();
    const Calibration c = Calibrate([&](int fd) { work(calibrationPath, fd); }, [&] { f.fresh(); });
    ASSERT_TRUE(c.said.contains(QByteArray("A ") + QByteArray::number(kSaves)));
    while (rounds.next()) {
        const QString path = f.fresh();
        const KillOutcome out = rounds.run([&](int fd) { work(path, fd); }, c.operations, c.duration);
        const std::string where = rounds.where();
        const auto [acknowledged, underWay] = ReadSaveProgress(out);
        ExpectSoundDatabase(f.t, path, where);
        Database db(f.t.ctx.userLocale);
        ASSERT_TRUE(db.Open(path, false)) << where;
        QList<_HOLIDAY_DEF> stored;
        EXPECT_TRUE(LoadHolidayDefs(db, stored, nullptr)) << where;
        EXPECT_TRUE(db.Close(nullptr));
        const QString now = holidayText(stored);
        EXPECT_TRUE(now == holidayText(holidayList(acknowledged)) ||
                    (underWay >= 0 && now == holidayText(holidayList(underWay))))
            << where << ": acknowledged save " << acknowledged << ", under way " << underWay << ", table "
            << now.toStdString();
        EXPECT_EQ(LeftOvers(f.t.dir.path()), QStringList()) << where;
    }
}

// The holiday page's other save: the list written to a holiday list file the
// user picks, over the file saved before. The file holds the last list
// acknowledged or the one under way, never one cut short.
TEST(KillHarness, HolidayListFileSave) {
    TestContext t;
    constexpr int kSaves = 6;
    const QString file = t.path(QStringLiteral("lists/our.holi"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    auto listIn = [&](QString* text) {
        QString read;
        FileError error;
        if (!ReadHolidayFile(file, read, &error))
            return QStringLiteral("<unreadable>");
        HolidayIdCounter ids;
        const std::optional<QList<_HOLIDAY_DEF>> defs = ParseHolidayFile(read, ids);
        if (text)
            *text = read;
        return defs ? holidayText(*defs) : QStringLiteral("<not a holiday list>");
    };
    auto save = [&](int which) {
        t.prompter.files = {file};
        return SaveHolidaysCommand(holidayList(which), t.ctx);
    };
    auto prepare = [&] {
        for (const QString& name : FolderFiles(QFileInfo(file).absolutePath()))
            QFile::remove(QDir(QFileInfo(file).absolutePath()).filePath(name));
        EXPECT_TRUE(save(0));
    };
    auto work = [&](int fd) {
        for (int i = 1; i <= kSaves; ++i) {
            Tell(fd, QStringLiteral("B %1").arg(i));
            if (save(i))
                Tell(fd, QStringLiteral("A %1").arg(i));
        }
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_TRUE(c.said.contains(QByteArray("A ") + QByteArray::number(kSaves)));
    KillRounds rounds("holiday list file save");
    while (rounds.next()) {
        prepare();
        const KillOutcome out = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const auto [acknowledged, underWay] = ReadSaveProgress(out);
        const QString now = listIn(nullptr);
        EXPECT_TRUE(now == holidayText(holidayList(acknowledged)) ||
                    (underWay >= 0 && now == holidayText(holidayList(underWay))))
            << where << ": acknowledged save " << acknowledged << ", under way " << underWay << ", file "
            << now.toStdString();
        // What a kill leaves beside it is no holiday list and stops no later save.
        for (const QString& name : FolderFiles(QFileInfo(file).absolutePath()))
            EXPECT_TRUE(name == QFileInfo(file).fileName() || name.endsWith(QLatin1String(".tmp"))) << where;
        EXPECT_TRUE(save(1)) << where;
        EXPECT_EQ(listIn(nullptr), holidayText(holidayList(1))) << where;
    }
}

// The settings written at exit, several times in a row over the file the
// first left: every save's values land together, so the file always holds
// one whole save, the last acknowledged or the one under way, and reads
// without error.
TEST(KillHarness, SettingsSave) {
    TestContext t;
    constexpr int kSaves = 6;
    auto valuesOf = [](int i) {
        Settings s;
        s.selEmployeeId = i;
        s.selSiteId = 100 + i;
        s.databaseFolderPath = QStringLiteral("/srv/time sheets/%1").arg(i);
        s.placementValid = true;
        s.windowRect = {10 + i, 20 + i, 700 + i, 600 + i};
        s.windowMaximized = i % 2 == 1;
        return s;
    };
    auto prepare = [&] {
        QFile::remove(t.ctx.settingsFile);
        ASSERT_TRUE(SaveExitSettings(t.ctx, valuesOf(0)));
    };
    auto work = [&](int fd) {
        for (int i = 1; i <= kSaves; ++i) {
            Tell(fd, QStringLiteral("B %1").arg(i));
            if (SaveExitSettings(t.ctx, valuesOf(i)))
                Tell(fd, QStringLiteral("A %1").arg(i));
        }
    };
    prepare();
    const Calibration c = Calibrate(work, prepare);
    ASSERT_TRUE(c.said.contains(QByteArray("A ") + QByteArray::number(kSaves)));

    KillRounds rounds("settings save");
    while (rounds.next()) {
        prepare();
        const KillOutcome out = rounds.run(work, c.operations, c.duration);
        const std::string where = rounds.where();
        const auto [acknowledged, underWay] = ReadSaveProgress(out);
        // A kill between the creation of the settings lock and the writing
        // of its owner leaves it empty, and Qt takes an empty lock for stale
        // only once it is half a minute old: a save sooner waits until then.
        // The next start comes later than that, as here.
        QFile lock(t.ctx.settingsFile + QStringLiteral(".lock"));
        if (lock.exists() && lock.size() == 0 && lock.open(QIODevice::ReadWrite)) {
            EXPECT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                         QFileDevice::FileModificationTime));
            lock.close();
        }
        auto st = t.ctx.openSettings();
        EXPECT_EQ(st->status(), QSettings::NoError) << where;
        const int saved = ReadSettingInt(*st, QStringLiteral("SelEmployeeID"), -1);
        EXPECT_TRUE(saved == acknowledged || saved == underWay)
            << where << ": acknowledged save " << acknowledged << ", under way " << underWay << ", file "
            << saved;
        const Settings want = valuesOf(saved);
        EXPECT_EQ(ReadSettingInt(*st, QStringLiteral("SelSiteID"), -1), want.selSiteId) << where;
        EXPECT_EQ(ReadSettingText(*st, QStringLiteral("DatabaseFolderPath")), want.databaseFolderPath)
            << where;
        const WindowRect rect{ReadSettingInt(*st, QStringLiteral("mwl"), kNotSet),
                              ReadSettingInt(*st, QStringLiteral("mwt"), kNotSet),
                              ReadSettingInt(*st, QStringLiteral("mwr"), kNotSet),
                              ReadSettingInt(*st, QStringLiteral("mwb"), kNotSet)};
        EXPECT_EQ(rect, want.windowRect) << where;
        EXPECT_EQ(ReadSettingFlag(*st, QStringLiteral("mwmax"), false), want.windowMaximized) << where;
    }
}
