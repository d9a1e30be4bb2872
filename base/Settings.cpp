#include "base/Settings.h"

#include "base/AppInfo.h"
#include "base/Paths.h"

#include <QDir>
#include <QTime>
#include <algorithm>
#include <cmath>

namespace {
const QString kFontSzOld = QStringLiteral("HourlogPrintingFontSz");
const QString kFontSzf = QStringLiteral("HourlogPrintingFontSzf");

// Whether the store already holds `text` under `name`, as written text. A
// value set in this store object and not yet written is compared as well.
bool holds(QSettings& settings, const QString& name, const QString& text) {
    const QVariant v = settings.value(name);
    const int type = v.typeId();
    return (type == QMetaType::QString || type == QMetaType::Int) && v.toString() == text;
}

int nonNegative(int v) {
    return v < 0 ? 0 : v;
}

// A decimal number in the US locale; a text that is not one reads as 0, and
// so do "inf", "nan" and a number too large for a double.
double usDecimal(const AppContext& ctx, const QString& text) {
    bool ok = false;
    const double v = ctx.usLocale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}
} // namespace

QString UsTimeText(const QTime& time) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QStringLiteral("h:mm:ss AP"));
}

int ReadSettingInt(QSettings& settings, const QString& name, int defaultValue) {
    const QVariant v = settings.value(name);
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    // Stored as a 32-bit number; a text store gives it back as a decimal text.
    const qint64 n = v.toLongLong(&ok);
    if (!ok || n < -2147483648LL || n > 4294967295LL)
        return defaultValue;
    return static_cast<int>(static_cast<quint32>(n));
}

QString ReadSettingText(QSettings& settings, const QString& name, const QString& defaultValue) {
    const QVariant v = settings.value(name);
    if (!v.isValid() || !v.canConvert<QString>())
        return defaultValue;
    return v.toString();
}

bool ReadSettingFlag(QSettings& settings, const QString& name, bool defaultValue) {
    return ReadSettingInt(settings, name, defaultValue ? 1 : 0) != 0;
}

void SetSettingInt(QSettings& settings, const QString& name, int value) {
    if (!holds(settings, name, QString::number(value)))
        settings.setValue(name, value);
}

void SetSettingText(QSettings& settings, const QString& name, const QString& value) {
    if (!holds(settings, name, value))
        settings.setValue(name, value);
}

bool WriteSettings(QSettings& settings) {
    // QSettings writes the whole file beside the old one and renames it over
    // it, and only when a value changed.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool WriteSettingInt(QSettings& settings, const QString& name, int value) {
    SetSettingInt(settings, name, value);
    return WriteSettings(settings);
}

bool WriteSettingText(QSettings& settings, const QString& name, const QString& value) {
    SetSettingText(settings, name, value);
    return WriteSettings(settings);
}

QString DefaultBackupsFolder(const QString& documentsFolder) {
    const QString name =
        QStringLiteral("%1 - %2").arg(QLatin1String(AppInfo::kProductName), QStringLiteral("Backups"));
    const QString folder = NormalizePath(documentsFolder, false);
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

QString BackupsFolder(const AppContext& ctx) {
    auto st = ctx.openSettings();
    const QString stored = NormalizePath(ReadSettingText(*st, QStringLiteral("ImpBkpFldrPath")), false);
    if (!stored.isEmpty())
        return stored;
    const QString folder = DefaultBackupsFolder(ctx.documentsFolder);
    QDir().mkpath(folder);
    return folder;
}

void LoadSettings(const AppContext& ctx, Settings& s) {
    auto st = ctx.openSettings();
    QSettings& r = *st;

    s.selEmployeeId = ReadSettingInt(r, QStringLiteral("SelEmployeeID"), -1);
    s.selSiteId = ReadSettingInt(r, QStringLiteral("SelSiteID"), -1);
    s.databaseFolderPath = ReadSettingText(r, QStringLiteral("DatabaseFolderPath"));

    s.useMandatoryLunch = ReadSettingFlag(r, QStringLiteral("UseMandatoryLunch"), false);
    s.mandatoryLunchMin = nonNegative(ReadSettingInt(r, QStringLiteral("MandatoryLunchMin"), 60));
    s.minWrkDayMin4MandatoryLunch =
        nonNegative(ReadSettingInt(r, QStringLiteral("MinWrkDayMin4MandatoryLunch"), 360));
    s.workdayInWeekdays = ReadSettingText(r, QStringLiteral("WorkdayInWeekdays"), UsTimeText(QTime(9, 0)));
    s.workdayOutWeekdays = ReadSettingText(r, QStringLiteral("WorkdayOutWeekdays"), UsTimeText(QTime(17, 0)));
    s.workdayInSat = ReadSettingText(r, QStringLiteral("WorkdayInSat"));
    s.workdayOutSat = ReadSettingText(r, QStringLiteral("WorkdayOutSat"));
    s.workdayInSun = ReadSettingText(r, QStringLiteral("WorkdayInSun"));
    s.workdayOutSun = ReadSettingText(r, QStringLiteral("WorkdayOutSun"));
    s.workdayInHoli = ReadSettingText(r, QStringLiteral("WorkdayInHoli"));
    s.workdayOutHoli = ReadSettingText(r, QStringLiteral("WorkdayOutHoli"));
    s.autobill4Holidays = ReadSettingFlag(r, QStringLiteral("Autobill4Holidays"), false);
    s.autoHrsHoliday = usDecimal(ctx, ReadSettingText(r, QStringLiteral("AutoHrsHoliday")));
    s.renameItemized = ReadSettingFlag(r, QStringLiteral("RenameItemized"), false);
    s.itemizedName = ReadSettingText(r, QStringLiteral("ItemizedName"));
    s.prntOnlyDaysWrkd = ReadSettingFlag(r, QStringLiteral("PrntOnlyDaysWrkd"), false);

    s.autoLoadLastEmployee = ReadSettingFlag(r, QStringLiteral("AutoLoadLastEmployee"), false);
    s.requireReturnInGrid = ReadSettingFlag(r, QStringLiteral("RequireReturnInGrid"), false);
    s.autoPrintHourlog = ReadSettingFlag(r, QStringLiteral("AutoPrintHourlog"), true);

    s.printingFontName =
        ReadSettingText(r, QStringLiteral("HourlogPrintingFontName"), QStringLiteral("Tahoma"));
    s.printingTblSpacing = ReadSettingInt(r, QStringLiteral("HourlogPrintingTblSpacing"), 1);
    s.printingIncDtTm = ReadSettingFlag(r, QStringLiteral("HourlogPrintingIncDtTm"), true);
    s.printingFillCmntCol = ReadSettingFlag(r, QStringLiteral("HourlogPrintingFillCmntCol"), true);

    // The font size used to be a whole number three points smaller; move it
    // over to the decimal value once.
    QString sizeText;
    const int oldSize = ReadSettingInt(r, kFontSzOld, -1);
    if (oldSize != -1) {
        r.remove(kFontSzOld);
        const QString migrated = QString::number(static_cast<qint64>(oldSize) + 3);
        r.setValue(kFontSzf, migrated);
        r.sync();
        sizeText = ReadSettingText(r, kFontSzf, migrated);
    } else {
        sizeText = ReadSettingText(r, kFontSzf, QStringLiteral("16.000000"));
    }
    s.printingFontSize = usDecimal(ctx, sizeText);
    if (!(s.printingFontSize > 0.0))
        s.printingFontSize = 16.0;

    s.check4ErrsBfrPrnt = ReadSettingFlag(r, QStringLiteral("Check4ErrsBfrPrnt"), true);

    WindowRect stored{
        ReadSettingInt(r, QStringLiteral("mwl"), kNotSet), ReadSettingInt(r, QStringLiteral("mwt"), kNotSet),
        ReadSettingInt(r, QStringLiteral("mwr"), kNotSet), ReadSettingInt(r, QStringLiteral("mwb"), kNotSet)};
    s.windowRect = ComputeWindowPlacement(ctx.workArea, stored);
    s.windowMaximized = ReadSettingFlag(r, QStringLiteral("mwmax"), false);
}

bool SaveExitSettings(const AppContext& ctx, const Settings& s) {
    auto st = ctx.openSettings();
    QSettings& w = *st;
    SetSettingInt(w, QStringLiteral("SelEmployeeID"), s.selEmployeeId);
    SetSettingInt(w, QStringLiteral("SelSiteID"), s.selSiteId);
    SetSettingText(w, QStringLiteral("DatabaseFolderPath"), s.databaseFolderPath);
    if (s.placementValid) {
        SetSettingInt(w, QStringLiteral("mwmax"), s.windowMaximized ? 1 : 0);
        SetSettingInt(w, QStringLiteral("mwl"), s.windowRect.left);
        SetSettingInt(w, QStringLiteral("mwr"), s.windowRect.right);
        SetSettingInt(w, QStringLiteral("mwt"), s.windowRect.top);
        SetSettingInt(w, QStringLiteral("mwb"), s.windowRect.bottom);
    }
    return WriteSettings(w);
}

namespace {
// Moves [lo, hi) inside [areaLo, areaHi), keeping its length or cutting it to
// the area's. Counted in 64 bits: stored sides may lie anywhere in the int
// range, so their distance may not fit an int.
void fitSpan(int& lo, int& hi, int areaLo, int areaHi) {
    qint64 l = lo, h = hi;
    const qint64 areaLen = qint64(areaHi) - areaLo;
    if (l < areaLo) {
        const qint64 len = std::min(h - l, areaLen);
        l = areaLo;
        h = l + len;
    }
    if (h > areaHi) {
        const qint64 len = std::min(h - l, areaLen);
        h = areaHi;
        l = h - len;
    }
    // Both ends now lie within the area, or where they were.
    lo = static_cast<int>(l);
    hi = static_cast<int>(h);
}

// A stored pair of sides, or the default's when either is not stored or they
// are in the wrong order (no window has a width or height of zero or less).
void pickSides(int storedLo, int storedHi, int defLo, int defHi, int& lo, int& hi) {
    lo = storedLo == kNotSet ? defLo : storedLo;
    hi = storedHi == kNotSet ? defHi : storedHi;
    if (hi <= lo) {
        lo = defLo;
        hi = defHi;
    }
}
} // namespace

WindowRect ComputeWindowPlacement(const QRect& workArea, const WindowRect& stored) {
    int aLeft = 0, aTop = 0, aRight = 800, aBottom = 600;
    if (workArea.isValid() && !workArea.isEmpty()) {
        aLeft = workArea.left();
        aTop = workArea.top();
        aRight = workArea.left() + workArea.width();
        aBottom = workArea.top() + workArea.height();
    }
    const int W = aRight - aLeft;
    const int H = aBottom - aTop;
    const int w = static_cast<int>(W * 0.7);
    const int h = static_cast<int>(H * 0.8);
    WindowRect def;
    def.left = (W - w) / 2;
    def.right = def.left + w;
    def.top = (H - h) / 2;
    def.bottom = def.top + h;

    WindowRect r;
    pickSides(stored.left, stored.right, def.left, def.right, r.left, r.right);
    pickSides(stored.top, stored.bottom, def.top, def.bottom, r.top, r.bottom);

    fitSpan(r.top, r.bottom, aTop, aBottom);
    fitSpan(r.left, r.right, aLeft, aRight);
    return r;
}
