// The settings file as anybody may have edited it: every value is read
// without a crash, the main window lands inside the work area (or takes the
// default placement), numbers come out usable, and what the program writes at
// exit reads back as it was written.

#include "FuzzSupport.h"

#include "base/AppContext.h"
#include "base/Settings.h"

#include <QFile>
#include <cmath>

namespace {
QString describe(const WindowRect& r) {
    return QStringLiteral("%1,%2 - %3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

void checkInside(const WindowRect& r, const QRect& workArea, const WindowRect& stored) {
    int left = 0, top = 0, right = 800, bottom = 600;
    if (workArea.isValid() && !workArea.isEmpty()) {
        left = workArea.left();
        top = workArea.top();
        right = workArea.left() + workArea.width();
        bottom = workArea.top() + workArea.height();
    }
    const QString detail = QStringLiteral("stored %1 placed at %2").arg(describe(stored), describe(r));
    FUZZ_CHECK_MSG(left <= r.left && r.left < r.right && r.right <= right, detail);
    FUZZ_CHECK_MSG(top <= r.top && r.top < r.bottom && r.bottom <= bottom, detail);
    // A stored window that fits stays where it was.
    const bool fits = stored.left != kNotSet && stored.top != kNotSet && stored.right != kNotSet &&
                      stored.bottom != kNotSet && left <= stored.left && stored.left < stored.right &&
                      stored.right <= right && top <= stored.top && stored.top < stored.bottom &&
                      stored.bottom <= bottom;
    FUZZ_CHECK_MSG(!fits || r == stored, detail);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    // A work area as screens have them; the zero area stands for an unknown one.
    QRect workArea;
    if (in.flag())
        workArea = QRect(in.intInRange(-5000, 5000), in.intInRange(-5000, 5000), in.intInRange(200, 10000),
                         in.intInRange(200, 10000));
    const WindowRect direct{in.intInRange(INT32_MIN, INT32_MAX), in.intInRange(INT32_MIN, INT32_MAX),
                            in.intInRange(INT32_MIN, INT32_MAX), in.intInRange(INT32_MIN, INT32_MAX)};
    checkInside(ComputeWindowPlacement(workArea, direct), workArea, direct);
    const QByteArray ini = in.rest();

    // A new file name each time: QSettings keeps parsed files by name.
    static unsigned long long round = 0;
    static const QString folder = FuzzFreshDir(QStringLiteral("settings"));
    const QString path = folder + QStringLiteral("/settings-%1.ini").arg(++round);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(ini) == ini.size());
    }
    AppContext ctx;
    ctx.userLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    ctx.workArea = workArea;
    ctx.settingsFile = path;
    ctx.appDataFolder = ctx.documentsFolder = ctx.tempFolder = folder;

    struct Remove {
        QString path;
        ~Remove() { QFile::remove(path); }
    } remove{path};
    Settings s;
    LoadSettings(ctx, s);
    WindowRect stored{kNotSet, kNotSet, kNotSet, kNotSet};
    {
        auto store = ctx.openSettings();
        stored = {ReadSettingInt(*store, QStringLiteral("mwl"), kNotSet),
                  ReadSettingInt(*store, QStringLiteral("mwt"), kNotSet),
                  ReadSettingInt(*store, QStringLiteral("mwr"), kNotSet),
                  ReadSettingInt(*store, QStringLiteral("mwb"), kNotSet)};
    }
    checkInside(s.windowRect, workArea, stored);
    FUZZ_CHECK_MSG(std::isfinite(s.printingFontSize) && s.printingFontSize > 0,
                   QString::number(s.printingFontSize));
    FUZZ_CHECK_MSG(std::isfinite(s.autoHrsHoliday), QString::number(s.autoHrsHoliday));
    FUZZ_CHECK(s.mandatoryLunchMin >= 0 && s.minWrkDayMin4MandatoryLunch >= 0);

    // The exit settings of this session, read back by the next.
    s.placementValid = true;
    if (!SaveExitSettings(ctx, s))
        return 0; // a file QSettings cannot write back (it says so); nothing to compare
    Settings next;
    LoadSettings(ctx, next);
    FUZZ_CHECK_MSG(next.windowRect == s.windowRect,
                   describe(s.windowRect) + QStringLiteral(" came back as ") + describe(next.windowRect));
    FUZZ_CHECK(next.windowMaximized == s.windowMaximized);
    FUZZ_CHECK(next.selEmployeeId == s.selEmployeeId);
    FUZZ_CHECK(next.selSiteId == s.selSiteId);
    FUZZ_CHECK_MSG(next.databaseFolderPath == s.databaseFolderPath,
                   s.databaseFolderPath + QStringLiteral(" came back as ") + next.databaseFolderPath);
    return 0;
}
