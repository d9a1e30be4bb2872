/*
 * Checks and stores the Printing page of the preferences, apart from its widgets.
 * CheckPrintingForm validates the form field by field and stops at the first refusal, naming the
 * field to focus. Its accepted PrintingCheck feeds ApplyPrintingPreferences, which copies the
 * values into Settings and writes them to the store. FontSizeText, UniqueFontFamilies,
 * MatchFontName and the choice lists fill the page's boxes, and every question and message goes
 * through the Prompter.
 */
#include "exchange/PrintingSettings.h"

#include "base/AppInfo.h"
#include "base/StringTable.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// Only Yes keeps the value; No, the default button, and Cancel both refuse it.
bool AskToKeep(Prompter& prompter, Str question) {
    return prompter.question(S(question), PromptButtons::YesNoCancel, PromptAnswer::No,
                             PromptIcon::Warning) == PromptAnswer::Yes;
}
} // namespace

PrintingCheck CheckPrintingForm(const PrintingForm& form, Prompter& prompter, const QLocale& locale) {
    PrintingCheck check;
    // Each refusal returns a copy of `check` with accepted false and the field to focus, while
    // fontSize and spacing keep their defaults of 16 and 1.
    auto refuse = [&check](PrintingField field) {
        check.accepted = false;
        check.focus = field;
        return check;
    };
    if (form.fontName.trimmed().isEmpty()) {
        prompter.message(S(Str::PrnNoFont), PromptIcon::Error);
        return refuse(PrintingField::FontName);
    }
    bool ok = false;
    double size = locale.toDouble(form.sizeText.trimmed(), &ok);
    if (!ok) // a size typed with a point where the locale writes a comma
        size = QLocale::c().toDouble(form.sizeText.trimmed(), &ok);
    if (!ok || !std::isfinite(size) || size <= 0) {
        prompter.message(S(Str::PrnSizeNotPositive), PromptIcon::Error);
        return refuse(PrintingField::FontSize);
    }
    // A size of 10.5 asks PrnSizeLow and 30 asks PrnSizeHigh; sizes from 11 up to, but not
    // including, 30 pass without a question, which covers every entry of FontSizeChoices.
    if ((size < 11 && !AskToKeep(prompter, Str::PrnSizeLow)) ||
        (size >= 30 && !AskToKeep(prompter, Str::PrnSizeHigh)))
        return refuse(PrintingField::FontSize);
    // The spacing is read only in the user's locale, with no C-locale fallback: "7" is kept after
    // a Yes to PrnSpacingHigh, while "-1" or "1.5" is refused with the error message.
    const int spacing = locale.toInt(form.spacingText.trimmed(), &ok);
    if (!ok || spacing < 0) {
        prompter.message(S(Str::PrnSpacingNegative), PromptIcon::Error);
        return refuse(PrintingField::Spacing);
    }
    if (spacing > 6 && !AskToKeep(prompter, Str::PrnSpacingHigh))
        return refuse(PrintingField::Spacing);
    check.accepted = true;
    check.fontSize = size;
    check.spacing = spacing;
    return check;
}

bool ApplyPrintingPreferences(const AppContext& ctx, Settings& settings, const PrintingForm& form,
                              const PrintingCheck& values) {
    // Settings is updated before the store is written, so these values hold for this run even when
    // the write fails.
    settings.printingFontName = form.fontName;
    settings.printingFontSize = std::fabs(values.fontSize);
    settings.printingTblSpacing = values.spacing;
    settings.autoPrintHourlog = form.autoPrint;
    settings.printingIncDtTm = form.includeDate;
    settings.printingFillCmntCol = form.fillComments;
    settings.check4ErrsBfrPrnt = form.checkErrors;

    auto store = ctx.openSettings();
    SetSettingText(*store, QStringLiteral("HourlogPrintingFontName"), settings.printingFontName);
    // The size is stored with six decimals, e.g. 12.5 becomes "12.500000", and the check boxes
    // below go to the store as 1 or 0.
    SetSettingText(*store, QStringLiteral("HourlogPrintingFontSzf"),
                   QString::asprintf("%f", settings.printingFontSize));
    SetSettingInt(*store, QStringLiteral("HourlogPrintingTblSpacing"), settings.printingTblSpacing);
    SetSettingInt(*store, QStringLiteral("AutoPrintHourlog"), form.autoPrint ? 1 : 0);
    SetSettingInt(*store, QStringLiteral("HourlogPrintingIncDtTm"), form.includeDate ? 1 : 0);
    SetSettingInt(*store, QStringLiteral("HourlogPrintingFillCmntCol"), form.fillComments ? 1 : 0);
    SetSettingInt(*store, QStringLiteral("Check4ErrsBfrPrnt"), form.checkErrors ? 1 : 0);
    const bool ok = WriteSettings(*store);
    if (!ok)
        ctx.prompter->message(SF(Str::RegistrySaveFailed, {QString::fromLatin1(AppInfo::kSupportAddress)}),
                              PromptIcon::Error);
    return ok;
}

QString FontSizeText(double size, const QLocale& locale) {
    // 12.5 gives "12.50" and then "12.5"; 16 gives "16.00", then "16." and then "16". Zeros are
    // stripped only when the locale's decimal point is present, so a text without one keeps them.
    QString text = locale.toString(std::fabs(size), 'f', 2);
    const QString point = locale.decimalPoint();
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

QStringList UniqueFontFamilies(const QStringList& families) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& f : families) {
        // Families are compared case-folded and the first spelling met is kept, so ["Arial",
        // "arial", "", "Courier"] yields ["Arial", "Courier"]; empty names are skipped.
        const QString key = f.toCaseFolded();
        if (f.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        out << f;
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return out;
}

int MatchFontName(const QStringList& fonts, const QString& wanted) {
    for (int i = 0; i < fonts.size(); ++i)
        if (QString::compare(fonts[i], wanted, Qt::CaseInsensitive) == 0)
            return i;
    // An empty name can match only an empty entry in the exact pass and never reaches the prefix
    // pass.
    if (wanted.isEmpty())
        return -1;
    // The prefix pass runs in list order: "Arial" matches "Arial Black" over 5 characters, and
    // "Arial Narrow" matches an entry "Arial" just as well, so the first such entry wins.
    for (int i = 0; i < fonts.size(); ++i) {
        const qsizetype n = std::min(fonts[i].size(), wanted.size());
        if (n > 0 &&
            QStringView(fonts[i]).left(n).compare(QStringView(wanted).left(n), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList FontSizeChoices() {
    return {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "22", "24"};
}

QStringList SpacingChoices() {
    return {"0", "1", "2", "3", "4", "5", "6"};
}
