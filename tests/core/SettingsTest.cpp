#include "base/Settings.h"
#include "app/StartUp.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void put(TestContext& t, const QString& name, const QVariant& value) {
    auto s = t.ctx.openSettings();
    s->setValue(name, value);
    s->sync();
}
} // namespace

TEST(Settings, FreshUserGetsEveryDefault) {
    TestContext t;
    Settings s;
    LoadSettings(t.ctx, s);
    EXPECT_EQ(s.selEmployeeId, -1);
    EXPECT_EQ(s.selSiteId, -1);
    EXPECT_TRUE(s.databaseFolderPath.isEmpty());
    EXPECT_EQ(s.mandatoryLunchMin, 60);
    EXPECT_EQ(s.minWrkDayMin4MandatoryLunch, 360);
    EXPECT_EQ(s.workdayInWeekdays, QStringLiteral("9:00:00 AM"));
    EXPECT_EQ(s.workdayOutWeekdays, QStringLiteral("5:00:00 PM"));
    EXPECT_TRUE(s.workdayInSat.isEmpty());
    EXPECT_EQ(s.autoHrsHoliday, 0.0);
    EXPECT_TRUE(s.autoPrintHourlog);
    EXPECT_FALSE(s.autoLoadLastEmployee);
    EXPECT_EQ(s.printingFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(s.printingFontSize, 16.0);
    EXPECT_TRUE(s.check4ErrsBfrPrnt);
    // 70% by 80% of a 1000 by 700 work area, centred.
    EXPECT_EQ(s.windowRect, (WindowRect{150, 70, 850, 630}));
    EXPECT_FALSE(s.windowMaximized);
    // Reading writes nothing.
    EXPECT_TRUE(t.ctx.openSettings()->childKeys().isEmpty());
}

TEST(Settings, ReadingRules) {
    struct Case {
        const char* name;
        QVariant stored;
        int wantLunch;
        double wantFont;
    };
    const Case cases[] = {
        {"MandatoryLunchMin", -5, 0, 16.0},
        {"MandatoryLunchMin", QStringLiteral("not a number"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("0"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("big"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("-3"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("12.5"), 60, 12.5},
        {"HourlogPrintingFontSzf", QStringLiteral("inf"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("1e400"), 60, 16.0},
        {"HourlogPrintingFontSzf", QStringLiteral("nan"), 60, 16.0},
    };
    for (const Case& c : cases) {
        TestContext t;
        put(t, QString::fromLatin1(c.name), c.stored);
        Settings s;
        LoadSettings(t.ctx, s);
        EXPECT_EQ(s.mandatoryLunchMin, c.wantLunch) << c.name << " " << c.stored.toString().toStdString();
        EXPECT_EQ(s.printingFontSize, c.wantFont) << c.name << " " << c.stored.toString().toStdString();
    }
}

TEST(Settings, FlagsAreAnyNonzeroAndHolidayHoursAreUsDecimal) {
    TestContext t(QLocale(QLocale::German, QLocale::Germany), 49);
    put(t, QStringLiteral("AutoLoadLastEmployee"), 7);
    put(t, QStringLiteral("AutoPrintHourlog"), 0);
    put(t, QStringLiteral("AutoHrsHoliday"), QStringLiteral("7.50"));
    Settings s;
    LoadSettings(t.ctx, s);
    EXPECT_TRUE(s.autoLoadLastEmployee);
    EXPECT_FALSE(s.autoPrintHourlog);
    EXPECT_EQ(s.autoHrsHoliday, 7.5);

    // A hand-edited value that is no finite number reads as none.
    for (const char* text : {"inf", "-inf", "nan", "1e999"}) {
        put(t, QStringLiteral("AutoHrsHoliday"), QString::fromLatin1(text));
        LoadSettings(t.ctx, s);
        EXPECT_EQ(s.autoHrsHoliday, 0.0) << text;
    }
}

TEST(Settings, OldFontSizeIsMigratedOnce) {
    TestContext t;
    put(t, QStringLiteral("HourlogPrintingFontSz"), 10);
    Settings s;
    LoadSettings(t.ctx, s);
    EXPECT_EQ(s.printingFontSize, 13.0);
    auto st = t.ctx.openSettings();
    EXPECT_FALSE(st->contains(QStringLiteral("HourlogPrintingFontSz")));
    EXPECT_EQ(st->value(QStringLiteral("HourlogPrintingFontSzf")).toString(), QStringLiteral("13"));
}

TEST(Settings, ExitSettingsRoundTripAndPlacementOnlyWhenShown) {
    TestContext t;
    Settings s;
    LoadSettings(t.ctx, s);
    s.selEmployeeId = 4;
    s.selSiteId = 2;
    s.databaseFolderPath = QStringLiteral("/srv/time sheets");
    s.windowRect = WindowRect{10, 20, 610, 420};
    s.windowMaximized = true;
    ASSERT_TRUE(SaveExitSettings(t.ctx, s));
    EXPECT_FALSE(t.ctx.openSettings()->contains(QStringLiteral("mwl")));

    s.placementValid = true;
    ASSERT_TRUE(SaveExitSettings(t.ctx, s));
    Settings back;
    LoadSettings(t.ctx, back);
    EXPECT_EQ(back.selEmployeeId, 4);
    EXPECT_EQ(back.selSiteId, 2);
    EXPECT_EQ(back.databaseFolderPath, QStringLiteral("/srv/time sheets"));
    EXPECT_EQ(back.windowRect, (WindowRect{10, 20, 610, 420}));
    EXPECT_TRUE(back.windowMaximized);
}

TEST(Settings, ExitSettingsReportAStoreThatCannotBeWritten) {
    TestContext t;
    // A folder in the way of the settings file makes every write fail.
    QDir(t.dir.path()).mkpath(QStringLiteral("blocked/settings.ini"));
    t.ctx.settingsFile = t.path(QStringLiteral("blocked/settings.ini"));
    Settings s;
    EXPECT_FALSE(SaveExitSettings(t.ctx, s));
}

namespace {
ino_t inodeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(Settings, ValuesAreWrittenTogetherAndAnUnchangedStoreIsLeftAlone) {
    TestContext t;
    const QString file = t.ctx.settingsFile;
    Settings s;
    LoadSettings(t.ctx, s);
    s.selEmployeeId = 7;
    s.placementValid = true;
    s.windowRect = WindowRect{10, 20, 610, 420};
    {
        // Set values stay in memory until the store is written.
        auto st = t.ctx.openSettings();
        SetSettingInt(*st, QStringLiteral("RanOnce"), 1);
        SetSettingText(*st, QStringLiteral("ver"), QStringLiteral("9.9"));
        EXPECT_FALSE(fileBytes(file).contains("RanOnce"));
        ASSERT_TRUE(WriteSettings(*st));
        const QByteArray written = fileBytes(file);
        EXPECT_TRUE(written.contains("RanOnce=1")) << written.constData();
        EXPECT_TRUE(written.contains("ver=9.9")) << written.constData();
    }
    ASSERT_TRUE(SaveExitSettings(t.ctx, s));
    WriteProgramInfo(t.ctx, QStringLiteral("/opt/quillmark/quillmark-timesheet"));

    // A second name for the file shows whether it was replaced: a write puts
    // a new file in its place and leaves the old one whole under that name.
    const QString kept = t.path(QStringLiteral("kept.ini"));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()), 0);
    // The next start and exit with nothing changed leave the file as it is.
    WriteProgramInfo(t.ctx, QStringLiteral("/opt/quillmark/quillmark-timesheet"));
    ASSERT_TRUE(SaveExitSettings(t.ctx, s));
    EXPECT_EQ(inodeOf(file), inodeOf(kept));

    s.windowRect.left = 11;
    ASSERT_TRUE(SaveExitSettings(t.ctx, s));
    EXPECT_NE(inodeOf(file), inodeOf(kept));
    EXPECT_TRUE(fileBytes(file).contains("mwl=11"));
    EXPECT_TRUE(fileBytes(kept).contains("mwl=10"));
    Settings back;
    LoadSettings(t.ctx, back);
    EXPECT_EQ(back.selEmployeeId, 7);
    EXPECT_EQ(ReadSettingInt(*t.ctx.openSettings(), QStringLiteral("RanOnce"), 0), 1);
    EXPECT_EQ(back.windowRect, (WindowRect{11, 20, 610, 420}));
}

TEST(WindowPlacement, FitsIntoTheWorkArea) {
    const QRect area(0, 0, 1000, 700);
    struct Case {
        WindowRect stored;
        WindowRect want;
    } cases[] = {
        {{kNotSet, kNotSet, kNotSet, kNotSet}, {150, 70, 850, 630}},
        {{100, 50, 500, 400}, {100, 50, 500, 400}},
        // Larger than the work area on both axes: exactly the work area.
        {{-200, -100, 1400, 900}, {0, 0, 1000, 700}},
        // Off to the bottom right: moved back, size kept.
        {{900, 600, 1300, 900}, {600, 400, 1000, 700}},
        // Above and left of the work area: moved in, size kept.
        {{-50, -40, 250, 160}, {0, 0, 300, 200}},
        // Only some sides stored: the rest come from the default rectangle.
        {{kNotSet, 10, kNotSet, kNotSet}, {150, 10, 850, 630}},
        // Extreme stored sides: a window spanning more than an int can count
        // is still exactly the work area, never a negative width.
        {{-2147483647, -2147483647, 2147483647, 2147483647}, {0, 0, 1000, 700}},
        // Sides in the wrong order cannot be a window: that axis takes the default.
        {{2147483647, 2147483647, -2147483647, -2147483647}, {150, 70, 850, 630}},
        {{500, 50, 100, 400}, {150, 50, 850, 400}},
        {{2147483600, 2147483600, 2147483647, 2147483647}, {953, 653, 1000, 700}},
        {{-2147483647, -2147483647, -2147483600, -2147483600}, {0, 0, 47, 47}},
    };
    for (const Case& c : cases) {
        const WindowRect r = ComputeWindowPlacement(area, c.stored);
        EXPECT_EQ(r, c.want) << c.stored.left << "," << c.stored.top << "," << c.stored.right << ","
                             << c.stored.bottom;
    }
    // Unknown work area: 800 by 600.
    EXPECT_EQ(ComputeWindowPlacement(QRect(), {kNotSet, kNotSet, kNotSet, kNotSet}),
              (WindowRect{120, 60, 680, 540}));
    // A work area not at the origin: the default is measured from the screen origin, then fitted.
    EXPECT_EQ(ComputeWindowPlacement(QRect(0, 40, 1000, 700), {kNotSet, kNotSet, kNotSet, kNotSet}),
              (WindowRect{150, 70, 850, 630}));
}
