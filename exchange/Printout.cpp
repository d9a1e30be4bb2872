/*
 * Builds the printed time sheet as an HTML page and hands it to the browser. BuildPrintoutPage
 * loads the job, its calculation settings and, unless the page is unnamed, the employee. It turns
 * the month's DayRows, or empty days, into table rows and fills every placeholder of the resource
 * template in one FillTemplate pass. PreparePrintoutPage puts the start-page and no-employee
 * checks and the problem confirmation in front of that build. PrintMonthSheet then writes the page
 * into the temporary folder and opens its file address through the hooks.
 */
#include "exchange/Printout.h"

#include "base/AppInfo.h"
#include "base/Paths.h"
#include "base/Shell.h"
#include "base/StringTable.h"
#include "hours/DayRow.h"
#include "hours/HoursText.h"
#include "hours/JobCalc.h"
#include "store/Database.h"
#include "store/Employees.h"
#include "store/Jobs.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace {

// Widths in per cent of the columns, and the bit of each (the date has none).
constexpr std::array<int, kPrintColumnCount> kFixedWidths = {12, 6, 6, 6, 6, 4, 4, 20, 0};
// The bit of each column in table order; the date's 0 means it can never be marked blank.
constexpr std::array<unsigned, kPrintColumnCount> kColumnBits = {0, 1, 2, 4, 8, 16, 32, 64, 128};
const char* const kWidthPlaceholders[kPrintColumnCount] = {
    "[_COL_WIDTH_DATE]",     "[_COL_WIDTH_TIMEIN]",  "[_COL_WIDTH_LUNCHIN]",
    "[_COL_WIDTH_LUNCHOUT]", "[_COL_WIDTH_TIMEOUT]", "[_COL_WIDTH_HRS]",
    "[_COL_WIDTH_OVR]",      "[_COL_WIDTH_ITMZD]",   "[_COL_WIDTH_CMTS]"};

const char* const kCell = "<td align=center valign=top nowrap>%1</td>";

// The web page of the product, behind the page's footer link.
const char* const kProductPage = "https://quillmark.fromvelmont.example/";

// The font name goes into the style sheet: characters that could end the
// quoted name or the rule are dropped.
QString CssFontName(const QString& name) {
    // Characters below a space are dropped as well, so "Arial;}" becomes "Arial".
    QString out;
    for (const QChar c : name)
        if (c != u'"' && c != u'\'' && c != u'<' && c != u'>' && c != u';' && c != u'{' && c != u'}' &&
            c != u'\\' && c >= u' ')
            out += c;
    return out.trimmed();
}

// Replaces every placeholder of `values` in one pass over the template, so a
// name or comment that happens to contain a placeholder's text prints as typed.
QString FillTemplate(const QString& templ, const QList<std::pair<QString, QString>>& values) {
    QHash<QString, QString> byName;
    for (const auto& [name, value] : values)
        byName.insert(name, value);
    QString out;
    out.reserve(templ.size() * 2);
    qsizetype pos = 0;
    while (pos < templ.size()) {
        // A placeholder runs from "[_" to the next "]"; when either is missing, the rest of the
        // template is copied unchanged.
        const qsizetype open = templ.indexOf(QStringLiteral("[_"), pos);
        if (open < 0)
            break;
        const qsizetype close = templ.indexOf(u']', open);
        if (close < 0)
            break;
        const QString name = templ.mid(open, close - open + 1);
        const auto it = byName.constFind(name);
        // An unknown name copies only up to and including "[_" and resumes there, so in "[_X [_A]"
        // the placeholder "[_A]" is still found.
        if (it == byName.constEnd()) {
            out += QStringView(templ).mid(pos, open + 2 - pos);
            pos = open + 2;
            continue;
        }
        out += QStringView(templ).mid(pos, open - pos);
        out += *it;
        // Scanning resumes after the inserted value, so text brought in by a value is never
        // searched again.
        pos = close + 1;
    }
    out += QStringView(templ).mid(pos);
    return out;
}

QString DayRowHtml(const DayRow& row, const QLocale& locale, bool withComments) {
    const QString cell = QString::fromLatin1(kCell);
    // The date cell spans three table columns; the empty-month modes pass rows with only a date
    // set, giving empty cells after it.
    QString html = QStringLiteral("<tr><td align=center valign=top nowrap colspan=3>%1</td>")
                       .arg(locale.toString(row.date(), QLocale::ShortFormat));
    for (const QString* t : {&row.timeIn, &row.lunchIn, &row.lunchOut, &row.timeOut})
        html += cell.arg(PrintEscape(*t));
    // The hours may carry the lunch mark, which is markup of our own.
    html += cell.arg(row.hoursText);
    html += cell.arg(row.overtimeText);
    html += QStringLiteral("<td nowrap valign=top colspan=2>%1</td>").arg(PrintEscape(row.itemized));
    // With comments off the cell is still written, empty, so every row keeps the same columns.
    html +=
        QStringLiteral("<td valign=top>%1</td>").arg(withComments ? PrintEscape(row.comments) : QString());
    html += QStringLiteral("</tr>\n");
    return html;
}

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// The day may be left out under the job's only-days-worked flag.
bool DayWasWorked(const DayRow& row) {
    // Times alone do not count: a day with times but zero hours and no text is left out under the
    // flag.
    return row.hours > 0 || row.overtime > 0 || !IsBlank(row.itemized) || !IsBlank(row.comments);
}

} // namespace

std::array<int, kPrintColumnCount> PrintColumnWidths(unsigned blankColumnBits) {
    std::array<int, kPrintColumnCount> widths{};
    // The date column always keeps its 12 per cent, each blank column gets 0 and the comments take
    // what is left. With no bits the fixed widths sum to 64 and the comments get 36; with only the
    // itemized bit (64) they get 56; with the comments bit (128) they get 0.
    int rest = 100;
    for (int c = 0; c < kPrintColumnCount - 1; ++c) {
        const bool blank = c > 0 && (blankColumnBits & kColumnBits[c]) != 0;
        widths[c] = blank ? 0 : kFixedWidths[c];
        rest -= widths[c];
    }
    widths[kPrintColumnCount - 1] = (blankColumnBits & kColumnBits[kPrintColumnCount - 1]) ? 0 : rest;
    return widths;
}

QString EmSizeText(double value) {
    // 0.8125 stays "0.8125"; 1.125 gives "1.1250" and then "1.125"; 2 gives "2.0000", then "2."
    // and then "2".
    QString text = QString::number(value, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QString PrintEscape(const QString& text) {
    QString out = text;
    // & is replaced first so the ampersands of the entities added after it are not escaped again.
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    return out;
}

std::optional<QString> BuildPrintoutPage(Database& db, const AppContext& ctx, const Settings& settings,
                                         const PrintoutSource& source, int mode,
                                         QList<_CALC_HRS_ERROR>* problems, QString* error) {
    auto fail = [error](const QString& why) -> std::optional<QString> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The template is read before the date and mode are checked, so a missing template is the
    // first failure reported.
    QFile file(QString::fromLatin1(kPrintoutTemplate));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the page template cannot be read"));
    const QString templ = QString::fromUtf8(file.readAll());
    if (!source.shownDate.isValid())
        return fail(QStringLiteral("no month is shown"));
    if (mode < PrintSheet || mode > PrintEmptyUnnamed)
        return fail(QStringLiteral("unknown print mode"));

    JobRecord job;
    QString why;
    // A job id of -1 fails without a database read; when a loader gives no reason, a general one
    // is used.
    if (source.jobId == -1 || !LoadJob(db, source.jobId, job, &why))
        return fail(why.isEmpty() ? QStringLiteral("the job cannot be read") : why);
    JobCalcSettings calc;
    if (!LoadJobCalcSettings(db, source.jobId, calc, &why))
        return fail(why.isEmpty() ? QStringLiteral("the job cannot be read") : why);
    EmployeeRecord employee;
    // PrintEmptyNamed loads the employee for the name just as PrintSheet does; only
    // PrintEmptyUnnamed skips it.
    if (mode != PrintEmptyUnnamed &&
        (source.employeeId == -1 || !LoadEmployee(db, source.employeeId, employee, &why)))
        return fail(why.isEmpty() ? QStringLiteral("the employee cannot be read") : why);

    const QLocale& locale = ctx.userLocale;
    QString days;
    // Every column but the date starts out blank, and each column with text in any row of the
    // month clears its bit.
    unsigned blankBits = kPrintAllColumnBits;
    PrintTotals totals;
    if (mode == PrintSheet) {
        // A null holiday list is passed as an empty one.
        SetShownMonth(calc, DateTime::fromQDate(source.shownDate),
                      source.holidayDefs ? *source.holidayDefs : QList<_HOLIDAY_DEF>());
        QList<DayRow> rows;
        if (!FillMonthRows(calc, db, source.employeeId, source.jobId, true, locale, rows, problems, &why))
            return fail(why.isEmpty() ? QStringLiteral("the month cannot be read") : why);
        const bool onlyWorked = (job.flags & kJobFlagPrintOnlyDaysWorked) != 0;
        for (const DayRow& row : rows) {
            const QString* texts[] = {&row.timeIn,    &row.lunchIn,      &row.lunchOut, &row.timeOut,
                                      &row.hoursText, &row.overtimeText, &row.itemized, &row.comments};
            // Text index c belongs to page column c+1, since the date has no bit. The bits come
            // from every row, including days the only-days-worked flag leaves off the page.
            for (int c = 0; c < 8; ++c)
                if (!IsBlank(*texts[c]))
                    blankBits &= ~kColumnBits[c + 1];
            if (!onlyWorked || DayWasWorked(row))
                days += DayRowHtml(row, locale, settings.printingFillCmntCol);
        }
        // The totals also cover every row of the month, not only the rows written.
        totals = SumPrintTotals(rows);
    } else {
        const QDate first(source.shownDate.year(), source.shownDate.month(), 1);
        DayRow row;
        // One row is reused with only its date changed, so each day of the month prints with empty
        // cells.
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            row.year = first.year();
            row.month = first.month();
            row.day = day;
            days += DayRowHtml(row, locale, false);
        }
        blankBits = kColumnBits[7]; // only the itemized column stays out
    }
    // In the empty modes the totals stay at their defaults.
    const PrintTotalTexts totalTexts = FormatPrintTotals(totals, locale);

    QList<std::pair<QString, QString>> values;
    const std::array<int, kPrintColumnCount> widths = PrintColumnWidths(blankBits);
    for (int c = 0; c < kPrintColumnCount; ++c)
        values.append(
            {QString::fromLatin1(kWidthPlaceholders[c]), QStringLiteral(" width=\"%1%\"").arg(widths[c])});

    const QDateTime now = ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime();
    const double size = settings.printingFontSize > 0 ? settings.printingFontSize : 16.0;
    // The em sizes scale with the chosen size over 16: at 12, base 0.75 gives "0.6094", "1.125"
    // and "0.9" for the three font placeholders.
    const double base = size / 16.0;
    QString fontName = CssFontName(settings.printingFontName);
    // A name that CssFontName leaves empty falls back to Tahoma.
    if (fontName.isEmpty())
        fontName = QStringLiteral("Tahoma");
    QString printed = QStringLiteral("\n");
    // Only a filled sheet carries the printed date and time, in the user's short formats;
    // otherwise the placeholder becomes a line break.
    if (mode == PrintSheet && settings.printingIncDtTm)
        printed =
            QStringLiteral("%1 %2").arg(PrintEscape(S(Str::PrintPrinted)),
                                        PrintEscape(locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
                                                    locale.toString(now.time(), QLocale::ShortFormat)));
    QString note;
    if (totals.lunchNote)
        note = QStringLiteral("<font size=1>*-") + S(Str::HrsMandatoryLunchNote) + QStringLiteral("</font>");

    values.append({QStringLiteral("[_DAYS]"), days});
    values.append({QStringLiteral("[_NAME_OF_BUSINESS]"), PrintEscape(job.name)});
    values.append({QStringLiteral("[_APP_NAME]"), PrintEscape(QString::fromLatin1(AppInfo::kProductName))});
    values.append({QStringLiteral("[_APP_VER]"), PrintEscape(QString::fromLatin1(AppInfo::kVersion))});
    values.append({QStringLiteral("[_AUTO_PRINT_SCRIPT]"),
                   settings.autoPrintHourlog ? QStringLiteral("javascript:print();") : QString()});
    // The unnamed page gets 60 non-breaking spaces in place of a name.
    values.append({QStringLiteral("[_EMPLOYEE_NAME]"), mode == PrintEmptyUnnamed
                                                           ? QStringLiteral("&nbsp;").repeated(60)
                                                           : PrintEscape(DisplayName(employee))});
    values.append({QStringLiteral("[_ITEMIZED]"), PrintEscape(calc.itemizedColumnName.toUpper())});
    values.append({QStringLiteral("[_NUM_DAYS]"), totalTexts.daysWorked});
    values.append({QStringLiteral("[_NUM_HRS]"), totalTexts.hours});
    values.append({QStringLiteral("[_NUM_OVER]"), totalTexts.overtime});
    values.append({QStringLiteral("[_NUM_ITEMZD]"), totalTexts.itemizedCount});
    values.append({QStringLiteral("[_NOTE_BOTTOM]"), note});
    values.append({QStringLiteral("[_APP_LINK]"), QString::fromLatin1(kProductPage)});
    values.append({QStringLiteral("[_D0192]"), QString()});
    values.append({QStringLiteral("[_FONT_NAME]"), fontName});
    values.append({QStringLiteral("[_FONT_SZ_13PX]"), EmSizeText(base * 0.8125)});
    values.append({QStringLiteral("[_FONT_SZ_24PX]"), EmSizeText(base * 1.5)});
    values.append({QStringLiteral("[_FONT_SZ_19_2PX]"), EmSizeText(base * 1.2)});
    // A negative stored spacing prints as 1.
    values.append({QStringLiteral("[_TBL_SP]"),
                   QString::number(settings.printingTblSpacing < 0 ? 1 : settings.printingTblSpacing)});
    values.append({QStringLiteral("[_PRINTED_DATE]"), printed});
    values.append({QStringLiteral("[_CPYRGHT_YEAR]"), QString::number(now.date().year())});
    return FillTemplate(templ, values);
}

QString PrintoutFilePath(const QString& tempFolder) {
    return NormalizePath(tempFolder, false) + u'/' + QString::fromLatin1(kPrintoutFileName);
}

QString LocalFileAddress(const QString& path) {
    QString encoded = UrlEncode(path);
    // "C:/..." needs the third slash; a path from the root brings its own.
    return encoded.startsWith(u'/') ? QStringLiteral("file://") + encoded
                                    : QStringLiteral("file:///") + encoded;
}

bool WritePrintoutFile(const QString& path, const QString& page, QString* error) {
    QSaveFile file(path);
    const QByteArray bytes = page.toUtf8();
    // A short write counts as a failure; without commit, QSaveFile discards its temporary file and
    // any earlier page stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QString> PreparePrintoutPage(Database& db, const AppContext& ctx, const Settings& settings,
                                           const PrintoutSource& source, int mode, const PrintHooks& hooks,
                                           PrintResult* result) {
    auto stop = [result](PrintResult r) -> std::optional<QString> {
        if (result)
            *result = r;
        return std::nullopt;
    };
    Prompter& prompter = *ctx.prompter;
    // The start page stops every mode but PrintEmptyUnnamed.
    if (mode != PrintEmptyUnnamed && hooks.onStartPage)
        return stop(PrintResult::NotRun);
    if (source.employeeId == -1 && mode != PrintEmptyUnnamed) {
        // Yes opens the add-employee dialog when that hook is set, and the result is NoEmployee
        // whatever the answer.
        if (prompter.question(S(Str::PrintNoEmployee), PromptButtons::YesNoCancel, PromptAnswer::No,
                              PromptIcon::Error) == PromptAnswer::Yes &&
            hooks.addEmployee)
            hooks.addEmployee();
        return stop(PrintResult::NoEmployee);
    }
    QList<_CALC_HRS_ERROR> problems;
    // Problems are collected only for a filled sheet with checking on; with a null list the page
    // is built without them.
    const bool check = mode == PrintSheet && settings.check4ErrsBfrPrnt;
    std::optional<QString> page =
        BuildPrintoutPage(db, ctx, settings, source, mode, check ? &problems : nullptr);
    // The build's reason is not shown; the user gets the general collect-failed message with the
    // support address.
    if (!page) {
        prompter.message(SF(Str::PrintCollectFailed, {QString::fromLatin1(AppInfo::kSupportAddress)}),
                         PromptIcon::Error);
        return stop(PrintResult::CollectFailed);
    }
    if (!problems.isEmpty() && !ConfirmPrintDespiteProblems(prompter, problems, ctx.userLocale))
        return stop(PrintResult::ProblemsRefused);
    if (result)
        *result = PrintResult::Opened;
    return page;
}

PrintResult PrintMonthSheet(Database& db, const AppContext& ctx, const Settings& settings,
                            const PrintoutSource& source, int mode, const PrintHooks& hooks,
                            QString* writtenPath) {
    PrintResult result = PrintResult::NotRun;
    const std::optional<QString> page = PreparePrintoutPage(db, ctx, settings, source, mode, hooks, &result);
    if (!page)
        return result;
    const QString path = PrintoutFilePath(ctx.tempFolder);
    if (!WritePrintoutFile(path, *page)) {
        ctx.prompter->message(S(Str::PrintWriteFailed) + QStringLiteral("\n\n") +
                                  QDir::toNativeSeparators(path),
                              PromptIcon::Error);
        return PrintResult::WriteFailed;
    }
    // The path is handed back once the file is written and before opening, so it is known even
    // when the browser cannot be started.
    if (writtenPath)
        *writtenPath = path;
    int code = 0;
    // A missing openPage hook is reported the same way as a failed opening.
    if (!hooks.openPage || !hooks.openPage(LocalFileAddress(path), &code)) {
        ctx.prompter->message(S(Str::PrintOpenFailed) + QStringLiteral("\n\n") +
                                  QDir::toNativeSeparators(path),
                              PromptIcon::Error);
        return PrintResult::OpenFailed;
    }
    return PrintResult::Opened;
}
