#include "grid/TimeInput.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

// A time format split into its fields (runs of one pattern letter, "AP"
// counted as one) and the literal text between them, with quoted literals
// unquoted ('' is a quote). Only the letters of time fields are pattern
// letters; every other character, a letter of another script or an ASCII
// letter such as zh_TW's "B", is written as it stands and so is literal.
struct FormatPart {
    bool literal = false;
    QString text;
};

bool IsPatternLetter(QChar c) {
    return c.unicode() < 128 && QStringView(u"hHmszaApPt").contains(c);
}

QList<FormatPart> SplitFormat(const QString& format) {
    QList<FormatPart> parts;
    auto addLiteral = [&parts](const QString& text) {
        if (!parts.isEmpty() && parts.last().literal)
            parts.last().text += text;
        else
            parts.append({true, text});
    };
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            QString lit;
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        lit += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                lit += format[i++];
            }
            addLiteral(lit);
            continue;
        }
        if (IsPatternLetter(c)) {
            qsizetype j = i;
            while (j < format.size() && format[j] == c)
                ++j;
            // "ap" and "AP" are one field.
            if ((c == u'a' || c == u'A') && j < format.size() && (format[j] == u'p' || format[j] == u'P'))
                ++j;
            parts.append({false, format.mid(i, j - i)});
            i = j;
            continue;
        }
        addLiteral(QString(c));
        ++i;
    }
    return parts;
}

bool IsTwelveHourFormat(const QList<FormatPart>& parts) {
    for (const FormatPart& part : parts)
        if (!part.literal && (part.text.startsWith(u'a') || part.text.startsWith(u'A')))
            return true;
    return false;
}

// What the readers need to know about a locale's way of writing times,
// worked out once per locale.
struct TimeRules {
    QString cellFormat;
    QList<FormatPart> cellParts;
    bool twelveHour = false;
    QString am, pm; // the locale's own designators
    // What stands between the hour and the minute in the locale's short
    // format, e.g. ":" or "." or "h" (fr_CA writes "13 h 05").
    QString separator;
    // The words the format writes around the time ("Kl." in nds_DE, "ч." in
    // bg_BG, "B" in zh_TW): literal text with a letter in it, other than the
    // separator; the longer first, so that a word inside another is not taken
    // out of it.
    QStringList literalWords;
};

TimeRules MakeTimeRules(const QLocale& locale) {
    TimeRules r;
    r.cellFormat = TimeCellFormat(locale);
    r.cellParts = SplitFormat(r.cellFormat);
    r.twelveHour = IsTwelveHourFormat(SplitFormat(locale.timeFormat(QLocale::ShortFormat)));
    r.am = locale.amText().trimmed();
    r.pm = locale.pmText().trimmed();
    const QList<FormatPart>& parts = r.cellParts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].literal)
            continue;
        const QString word = parts[i].text.trimmed();
        const bool separator = i > 0 && i + 1 < parts.size() &&
                               parts[i - 1].text.startsWith(u'h', Qt::CaseInsensitive) &&
                               parts[i + 1].text.startsWith(u'm');
        if (separator) {
            r.separator = word;
            continue;
        }
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter() || c.isMark(); }))
            r.literalWords << word;
    }
    std::stable_sort(r.literalWords.begin(), r.literalWords.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return r;
}

// The rules of `locale`; the last locale's are kept, since a session reads
// all its times in one locale.
const TimeRules& RulesOf(const QLocale& locale) {
    thread_local QLocale lastLocale;
    thread_local std::optional<TimeRules> last;
    if (!last || !(lastLocale == locale)) {
        last = MakeTimeRules(locale);
        lastLocale = locale;
    }
    return *last;
}

struct Designator {
    bool found = false;
    bool pm = false;
};

// Finds and removes an AM or PM designator anywhere in the text (some locales
// put it first). The locale's own designators are tried before the common
// English ones, the longer before the shorter.
Designator TakeDesignator(QString& text, const TimeRules& rules) {
    struct Candidate {
        QString text;
        bool pm;
    };
    QList<Candidate> candidates;
    const QString am = rules.am.toLower();
    const QString pm = rules.pm.toLower();
    if (!am.isEmpty())
        candidates.append({am, false});
    if (!pm.isEmpty())
        candidates.append({pm, true});
    for (const char* s : {"a.m.", "p.m.", "a.m", "p.m", "am", "pm"})
        candidates.append({QString::fromLatin1(s), s[0] == 'p'});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.text.size() > b.text.size(); });

    const QString lower = text.toLower();
    for (const Candidate& c : candidates) {
        const qsizetype at = lower.indexOf(c.text);
        if (at < 0)
            continue;
        text.remove(at, c.text.size());
        text = text.trimmed();
        return {true, c.pm};
    }
    return {};
}

// The raw clock reading of a text: hour as written (0..24), minute, the
// designator when there was one, and whether the text is written exactly as
// the cells write times.
struct RawTime {
    int hour = 0;
    int minute = 0;
    Designator designator;
    bool asShown = false;
};

// The decimal digit of any script at `i` (a character outside the Basic
// Multilingual Plane, such as an Adlam digit, is two units): its value, or -1.
int DigitAt(const QString& text, qsizetype i, qsizetype& width) {
    width = 1;
    char32_t c = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        width = 2;
    }
    if (QChar::category(c) != QChar::Number_DecimalDigit)
        return -1;
    return QChar::digitValue(c);
}

bool IsDigitAt(const QString& text, qsizetype i) {
    qsizetype width = 0;
    return i < text.size() && DigitAt(text, i, width) >= 0;
}

bool ReadNumber(const QString& text, qsizetype& i, int& value) {
    int digits = 0;
    value = 0;
    qsizetype width = 0;
    int digit = 0;
    while (i < text.size() && digits < 2 && (digit = DigitAt(text, i, width)) >= 0) {
        value = value * 10 + digit;
        i += width;
        ++digits;
    }
    return digits > 0 && !IsDigitAt(text, i);
}

void SkipSpaces(const QString& text, qsizetype& i) {
    while (i < text.size() && text[i].isSpace())
        ++i;
}

bool ReadSeparator(const QString& text, qsizetype& i, const QString& localeSeparator) {
    SkipSpaces(text, i);
    if (i < text.size() && (text[i] == u':' || text[i] == u'.')) {
        ++i;
    } else if (!localeSeparator.isEmpty() &&
               QStringView(text).mid(i).startsWith(localeSeparator, Qt::CaseInsensitive)) {
        i += localeSeparator.size();
    } else {
        return false;
    }
    SkipSpaces(text, i);
    return true;
}

// Whether `text` at `i` holds `word`, ignoring case; moves past it when so.
bool TakeWord(const QString& text, qsizetype& i, const QString& word) {
    if (word.isEmpty() || !QStringView(text).mid(i).startsWith(word, Qt::CaseInsensitive))
        return false;
    i += word.size();
    return true;
}

// Reads a text written exactly in the cell format, field by field: literal
// text as it stands (spaces loosely), the hour and minute in the locale's
// digits, AM or PM in the locale's words.
std::optional<RawTime> ReadAsShown(const QString& text, const TimeRules& rules) {
    qsizetype i = 0;
    int hour = -1, minute = -1;
    bool twelveHourField = false;
    std::optional<bool> pm;
    for (const FormatPart& part : rules.cellParts) {
        if (part.literal) {
            for (QChar c : part.text) {
                if (c.isSpace()) {
                    SkipSpaces(text, i);
                } else if (i < text.size() && text[i].toCaseFolded() == c.toCaseFolded()) {
                    ++i;
                } else {
                    return std::nullopt;
                }
            }
            continue;
        }
        const QChar field = part.text[0];
        if (field == u'h' || field == u'H') {
            if (!ReadNumber(text, i, hour))
                return std::nullopt;
            twelveHourField = field == u'h';
        } else if (field == u'm') {
            if (!ReadNumber(text, i, minute))
                return std::nullopt;
        } else if (field == u'a' || field == u'A') {
            // The longer first: one designator may begin with the other.
            const bool pmFirst = rules.pm.size() > rules.am.size();
            if (TakeWord(text, i, pmFirst ? rules.pm : rules.am))
                pm = pmFirst;
            else if (TakeWord(text, i, pmFirst ? rules.am : rules.pm))
                pm = !pmFirst;
            else
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    SkipSpaces(text, i);
    if (i != text.size() || hour < 0 || minute < 0 || minute > 59)
        return std::nullopt;
    if (pm && twelveHourField) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (*pm ? 12 : 0);
    } else if (hour > 23) {
        return std::nullopt;
    }
    RawTime raw;
    raw.hour = hour;
    raw.minute = minute;
    raw.designator = {pm.has_value(), pm.value_or(false)};
    raw.asShown = true;
    return raw;
}

std::optional<RawTime> ReadRawTime(QString text, const QLocale& locale) {
    const TimeRules& rules = RulesOf(locale);
    // A time as the cells show it reads back as that time.
    if (std::optional<RawTime> shown = ReadAsShown(text, rules))
        return shown;

    RawTime raw;
    raw.designator = TakeDesignator(text, rules);
    for (const QString& word : rules.literalWords)
        text.replace(word, QString(), Qt::CaseInsensitive);
    const QString& sep = rules.separator;

    qsizetype i = 0;
    SkipSpaces(text, i);
    int hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, i, hour))
        return std::nullopt;
    SkipSpaces(text, i);
    // "1 pm" names the hour alone; without a designator the minutes are needed.
    if (!(raw.designator.found && i == text.size())) {
        if (!ReadSeparator(text, i, sep) || !ReadNumber(text, i, minute))
            return std::nullopt;
        const qsizetype afterMinutes = i;
        if (ReadSeparator(text, i, sep) && IsDigitAt(text, i)) {
            if (!ReadNumber(text, i, second))
                return std::nullopt;
        } else {
            i = afterMinutes;
        }
    }
    SkipSpaces(text, i);
    if (i != text.size())
        return std::nullopt;

    if (minute > 59 || second > 59)
        return std::nullopt;
    if (raw.designator.found) {
        if (hour > 23)
            return std::nullopt;
        if (hour <= 12) {
            if (hour == 12)
                hour = 0;
            if (raw.designator.pm)
                hour += 12;
        }
    } else if (hour > 24 || (hour == 24 && (minute != 0 || second != 0))) {
        return std::nullopt;
    }
    raw.hour = hour;
    raw.minute = minute;
    return raw;
}

bool AllDigits(const QString& text) {
    qsizetype width = 0;
    for (qsizetype i = 0; i < text.size(); i += width)
        if (DigitAt(text, i, width) < 0)
            return false;
    return !text.isEmpty();
}

bool NamesAmOrPm(const QString& text, const TimeRules& rules) {
    const QString lower = text.toLower();
    const QString am = rules.am.toLower();
    const QString pm = rules.pm.toLower();
    if ((!am.isEmpty() && lower.contains(am)) || (!pm.isEmpty() && lower.contains(pm)))
        return true;
    for (const char* s : {"am", "pm", "a.m", "p.m"})
        if (lower.contains(QLatin1String(s)))
            return true;
    return false;
}

int Minutes(const QTime& t) {
    return t.hour() * 60 + t.minute();
}

} // namespace

bool IsTwelveHourLocale(const QLocale& locale) {
    return RulesOf(locale).twelveHour;
}

QString TimeCellFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Drop a seconds part together with the separator before it.
    static const QRegularExpression seconds(QStringLiteral("[^hHmaAPp]*s+"));
    format.remove(seconds);
    return format;
}

QTime ReadLocaleTime(const QString& text, const QLocale& locale) {
    const std::optional<RawTime> raw = ReadRawTime(text.trimmed(), locale);
    if (!raw || raw->hour > 23)
        return {};
    return QTime(raw->hour, raw->minute);
}

TypedTime ReadTypedTime(const QString& text, int column, const RowTimes& rowTimes, const QLocale& locale) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return {TypedTime::Empty, {}};
    if (AllDigits(t))
        t += QStringLiteral(":00");

    const std::optional<RawTime> raw = ReadRawTime(t, locale);
    if (!raw)
        return {TypedTime::Unreadable, {}};
    int hour = raw->hour;
    const int minute = raw->minute;

    // A time written as the cells write it is taken as it stands.
    if (!raw->asShown && IsTwelveHourLocale(locale) && !NamesAmOrPm(t, RulesOf(locale))) {
        if (hour >= 1 && hour <= 6)
            hour += 12;
        else if (hour >= 19 && hour <= 24)
            hour -= 12;

        // A later time of the day typed without its afternoon: compare with the
        // nearest time before it in the row.
        if (column >= TimeColumnLunchIn && column <= TimeColumnOut && hour < 12) {
            for (int c = column - 1; c >= TimeColumnIn; --c) {
                const QTime& before = rowTimes[std::size_t(c - 1)];
                if (!before.isValid())
                    continue;
                const int typed = hour * 60 + minute;
                if (typed < Minutes(before) && typed + 12 * 60 >= Minutes(before))
                    hour += 12;
                break;
            }
        }
    }
    if (hour > 23)
        return {TypedTime::Unreadable, {}};
    return {TypedTime::Time, QTime(hour, minute)};
}

QString TimeCellText(const QTime& time, const QLocale& locale) {
    if (!time.isValid())
        return {};
    return locale.toString(QTime(time.hour(), time.minute()), TimeCellFormat(locale));
}

TimeCellWriter::TimeCellWriter(const QLocale& locale) : m_locale(locale), m_format(TimeCellFormat(locale)) {}

QString TimeCellWriter::text(const QTime& time) const {
    if (!time.isValid())
        return {};
    return m_locale.toString(QTime(time.hour(), time.minute()), m_format);
}
