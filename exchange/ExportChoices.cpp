/*
 * Loads and saves the export dialog's choices in the application settings, and builds the file
 * names and start folders the dialog suggests. Each choice has its own settings key.
 * LoadExportChoices reads every key with the struct's default as fallback, and SaveCsvChoices
 * writes them back followed by one WriteSettings call. Range dates are stored in the fixed US
 * English form M/d/yyyy, so the stored text does not depend on the user's locale. Suggested file
 * names use the user's locale only for the month.
 */
#include "exchange/ExportChoices.h"

#include "base/AppContext.h"
#include "base/Paths.h"
#include "base/Settings.h"

#include <QFileInfo>

namespace {
// Settings key names; renaming one leaves any value stored under the old name unread.
const QString kMainSel = QStringLiteral("ExpSpecMainSel");
const QString kJobsSel = QStringLiteral("ExpSpecJobsSel");
const QString kEmpSel = QStringLiteral("ExpSpecEmpSel");
const QString kDatesSel = QStringLiteral("ExpSpecDatesSel");
const QString kSaveAsSel = QStringLiteral("ExpSpecSaveAsSel");
const QString kSortBy = QStringLiteral("ExpSpecSortBy");
const QString kSortDir = QStringLiteral("ExpSpecSortDir");
const QString kRangeFrom = QStringLiteral("ExpSpecRangeFrom");
const QString kRangeTo = QStringLiteral("ExpSpecRangeTo");
const QString kOpenFile = QStringLiteral("ExpSpecOpenFile");
const QString kExpMainSel = QStringLiteral("ExpMainSel");

QString twoDigits(int n) {
    // Zero-pads to two digits: 5 becomes "05", while 14 stays "14".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
} // namespace

ExportChoices LoadExportChoices(const AppContext& ctx) {
    auto settings = ctx.openSettings();
    QSettings& s = *settings;
    ExportChoices c;
    // Each read falls back to the member's current value, so a key that was never stored keeps the
    // CsvChoices default.
    c.csv.what = ReadSettingInt(s, kMainSel, c.csv.what);
    c.csv.jobs = ReadSettingInt(s, kJobsSel, c.csv.jobs);
    c.csv.employees = ReadSettingInt(s, kEmpSel, c.csv.employees);
    c.csv.dates = ReadSettingInt(s, kDatesSel, c.csv.dates);
    c.csv.saveAs = ReadSettingInt(s, kSaveAsSel, c.csv.saveAs);
    c.csv.sortBy = ReadSettingInt(s, kSortBy, c.csv.sortBy);
    c.csv.sortDir = ReadSettingInt(s, kSortDir, c.csv.sortDir);
    c.csv.from = ReadRangeDate(ReadSettingText(s, kRangeFrom), ctx.usLocale);
    c.csv.to = ReadRangeDate(ReadSettingText(s, kRangeTo), ctx.usLocale);
    c.csv.openFile = ReadSettingFlag(s, kOpenFile, false);
    c.option = ReadSettingInt(s, kExpMainSel, c.option);
    return c;
}

bool SaveCsvChoices(const AppContext& ctx, const CsvChoices& c) {
    auto settings = ctx.openSettings();
    QSettings& s = *settings;
    SetSettingInt(s, kMainSel, c.what);
    SetSettingInt(s, kJobsSel, c.jobs);
    SetSettingInt(s, kEmpSel, c.employees);
    SetSettingInt(s, kDatesSel, c.dates);
    SetSettingInt(s, kSaveAsSel, c.saveAs);
    SetSettingInt(s, kSortBy, c.sortBy);
    SetSettingInt(s, kSortDir, c.sortDir);
    // An invalid date is stored as empty text, which ReadRangeDate turns back into an invalid
    // date.
    SetSettingText(s, kRangeFrom, RangeDateText(c.from, ctx.usLocale));
    SetSettingText(s, kRangeTo, RangeDateText(c.to, ctx.usLocale));
    SetSettingInt(s, kOpenFile, c.openFile ? 1 : 0);
    // The values set above count as saved only if WriteSettings succeeds.
    return WriteSettings(s);
}

bool SaveExportOption(const AppContext& ctx, int option) {
    auto settings = ctx.openSettings();
    return WriteSettingInt(*settings, kExpMainSel, option);
}

QString RangeDateText(const QDate& date, const QLocale& usLocale) {
    if (!date.isValid())
        return QString();
    return usLocale.toString(date, QStringLiteral("M/d/yyyy"));
}

QDate ReadRangeDate(const QString& text, const QLocale& usLocale) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    // The fixed form is tried first and the US short format second; when both fail the result is
    // an invalid date.
    QDate d = usLocale.toDate(t, QStringLiteral("M/d/yyyy"));
    if (!d.isValid())
        d = usLocale.toDate(t, QLocale::ShortFormat);
    return d;
}

QString CsvExportPath(const QString& folder, const QDateTime& now, const QLocale& userLocale) {
    const QDate d = now.date();
    const QTime t = now.time();
    // For 6 Dec 2026 at 14:05 in English this gives Export_Dec_06_2026-14_05.csv; the year is
    // padded to four digits.
    const QString name = QStringLiteral("Export_%1_%2_%3-%4_%5.csv")
                             .arg(userLocale.monthName(d.month(), QLocale::ShortFormat), twoDigits(d.day()))
                             .arg(d.year(), 4, 10, QLatin1Char('0'))
                             .arg(twoDigits(t.hour()), twoDigits(t.minute()));
    const QString dir = NormalizePath(folder, false);
    return dir.isEmpty() ? name : dir + NativeSeparator() + name;
}

QString FolderOfPath(const QString& path) {
    const QString p = path.trimmed();
    if (p.isEmpty())
        return QString();
    // A path that names an existing folder yields that folder; anything else, such as a file that
    // need not exist yet, yields its parent's absolute path.
    if (IsExistingFolder(p))
        return NormalizePath(p, false);
    return QFileInfo(p).absolutePath();
}
