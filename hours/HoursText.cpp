#include "hours/HoursText.h"

#include "base/Prompter.h"
#include "base/StringTable.h"

#include <cmath>

namespace {
// printf-style numbers: no group separators, the locale's decimal point.
QLocale PlainNumbers(const QLocale& locale) {
    QLocale plain(locale);
    plain.setNumberOptions(plain.numberOptions() | QLocale::OmitGroupSeparator);
    return plain;
}

QString LabelledHours(Str caption, double hours, const QLocale& locale) {
    return S(caption) + u' ' + HoursLabel(FormatHours(hours, false, locale));
}
} // namespace

HoursWriter::HoursWriter(const QLocale& locale) : m_plain(PlainNumbers(locale)) {}

QString HoursWriter::text(double hours, bool blankWhenZero) const {
    if (!(hours >= 0) || !std::isfinite(hours))
        return {};
    // Every digit and every choice below comes from this one count. Hours
    // are whole minutes divided by 60, and sums and differences of them land
    // a hair off their decimal value (8 h 40 min less a 40-minute lunch is
    // 7.999999999999999): rounding takes that error back, where truncating
    // would show a whole hour less. Kept as a double so that no value can
    // overflow an integer conversion.
    double hundredths = std::round(hours * 100.0);
    if (hundredths == 0)
        hundredths = 0; // no "-0"
    if (hundredths == 0 && blankWhenZero)
        return {};
    // The count divided by 100 prints back as the same count at any of the
    // precisions below: the double's error is far under half a hundredth.
    const double value = hundredths / 100.0;
    if (std::fmod(hundredths, 100.0) == 0)
        return m_plain.toString(value, 'f', 0);
    return m_plain.toString(value, 'f', std::fmod(hundredths, 10.0) == 0 ? 1 : 2);
}

QString FormatHours(double hours, bool blankWhenZero, const QLocale& locale) {
    return HoursWriter(locale).text(hours, blankWhenZero);
}

bool HoursUseEnglishPlural() {
    return S(Str::One) == u"1";
}

QString HoursLabel(const QString& number) {
    if (HoursUseEnglishPlural())
        return number + u' ' + S(Str::HrsHr) + (number == u"1" ? QString() : QStringLiteral("s"));
    return number + u' ' + S(Str::HrsHr);
}

QString MonthHoursText(double monthHours, const QLocale& locale) {
    return LabelledHours(Str::HrsTotal, monthHours, locale);
}

QString MonthOvertimeText(double monthOvertime, const QLocale& locale) {
    return LabelledHours(Str::HrsOver, monthOvertime, locale);
}

QString LunchNoteText(bool lunchSeen) {
    return lunchSeen ? QStringLiteral("* - ") + S(Str::HrsMandatoryLunchNote) : QString();
}

QString WorkdayText(const JobCalcSettings& settings, const DateTime& shown, bool gridHasRows,
                    const QLocale& locale) {
    const QDate shownDate = shown.date();
    if (!shownDate.isValid() || !gridHasRows)
        return QStringLiteral("?");
    const double length = WorkdayLength(settings, shownDate);
    QString lengthText;
    if (length == 0)
        lengthText = QStringLiteral("-");
    else if (length >= 24)
        lengthText = S(Str::HrsAllDay);
    else
        lengthText = HoursLabel(FormatHours(length, false, locale));

    QString suffix;
    if (FindHoliday(settings.holidays, shownDate.month(), shownDate.day()))
        suffix = QStringLiteral(" (%1)").arg(S(Str::HrsHoliday));
    else if (shownDate.dayOfWeek() == Qt::Saturday || shownDate.dayOfWeek() == Qt::Sunday)
        suffix = QStringLiteral(" (%1)").arg(locale.dayName(shownDate.dayOfWeek(), QLocale::ShortFormat));
    return S(Str::HrsWorkday) + u' ' + lengthText + suffix;
}

QString DayDateFormat(const QLocale& locale) {
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
    if (!format.contains(QStringLiteral("ddd")))
        format.prepend(QStringLiteral("ddd, "));
    return format;
}

QString DayDateText(const QDate& date, const QLocale& locale, const QString& format) {
    if (!date.isValid())
        return QStringLiteral("-");
    const QString text = locale.toString(date, format);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString DayDateText(const QDate& date, const QLocale& locale) {
    return DayDateText(date, locale, DayDateFormat(locale));
}

QString ProblemKindText(int kind) {
    switch (kind) {
    case kCalcProblemMissing:
        return S(Str::HrsProblemMissing);
    case kCalcProblemPartial:
        return S(Str::HrsProblemPartial);
    case kCalcProblemSequence:
        return S(Str::HrsProblemSequence);
    default:
        return {};
    }
}

QString ProblemListText(const QList<_CALC_HRS_ERROR>& problems, const QLocale& locale) {
    constexpr int kMaxListed = 8;
    QString list;
    for (int i = 0; i < problems.size(); ++i) {
        if (i == kMaxListed) {
            list += QStringLiteral("* %1\n").arg(S(Str::HrsProblemMore));
            break;
        }
        list += QStringLiteral("* %1 - %2\n")
                    .arg(DayDateText(problems[i].date.date(), locale), ProblemKindText(problems[i].kind));
    }
    return list;
}

bool ConfirmPrintDespiteProblems(Prompter& prompter, const QList<_CALC_HRS_ERROR>& problems,
                                 const QLocale& locale) {
    bool allMissing = true;
    for (const _CALC_HRS_ERROR& p : problems)
        allMissing = allMissing && p.kind == kCalcProblemMissing;
    const QString text = SF(Str::HrsProblemQuestion, {ProblemListText(problems, locale)});
    return prompter.question(text, PromptButtons::YesNo, PromptAnswer::No,
                             allMissing ? PromptIcon::Error : PromptIcon::Warning) == PromptAnswer::Yes;
}
