// Times typed or pasted into the four time cells, in every locale Qt knows:
// a text is read as a time of day without seconds, as empty, or refused; and
// every time a cell shows reads back as that same time in any column of any
// row, through the typing rules and through the plain locale reader.

#include "FuzzSupport.h"

#include "grid/TimeInput.h"

#include <QList>
#include <QLocale>

namespace {
const QList<QLocale>& allLocales() {
    static const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    return locales;
}

QString where(const QLocale& locale, const QString& text) {
    return QStringLiteral("locale %1 (format \"%2\"), text \"%3\"")
        .arg(locale.name(), TimeCellFormat(locale), text);
}

// The time the cells show for `time` reads back as `time`.
void checkShownTime(const QTime& time, int column, const RowTimes& row, const QLocale& locale) {
    const QString shown = TimeCellText(time, locale);
    FUZZ_CHECK_MSG(!shown.isEmpty(), where(locale, time.toString()));
    const QTime plain = ReadLocaleTime(shown, locale);
    FUZZ_CHECK_MSG(plain == time, where(locale, shown) + QStringLiteral(" read as ") + plain.toString());
    const TypedTime typed = ReadTypedTime(shown, column, row, locale);
    FUZZ_CHECK_MSG(typed.kind == TypedTime::Time && typed.time == time,
                   where(locale, shown) + QStringLiteral(" typed in column %1 read as ").arg(column) +
                       typed.time.toString());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    (void)allLocales();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const QList<QLocale>& locales = allLocales();
    const QLocale& locale = locales[in.intInRange(0, int(locales.size()) - 1)];
    const int column = in.intInRange(TimeColumnIn, TimeColumnOut);
    RowTimes row;
    for (QTime& t : row) {
        const int hour = in.intInRange(0, 24); // 24: a cell that is not set
        const int minute = in.intInRange(0, 59);
        t = hour < 24 ? QTime(hour, minute) : QTime();
    }
    const QTime chosen(in.intInRange(0, 23), in.intInRange(0, 59));
    const QString text = QString::fromUtf8(in.rest());

    checkShownTime(chosen, column, row, locale);

    const TypedTime typed = ReadTypedTime(text, column, row, locale);
    switch (typed.kind) {
    case TypedTime::Empty:
        FUZZ_CHECK_MSG(text.trimmed().isEmpty(), where(locale, text));
        break;
    case TypedTime::Unreadable:
        FUZZ_CHECK_MSG(!text.trimmed().isEmpty(), where(locale, text));
        break;
    case TypedTime::Time:
        FUZZ_CHECK_MSG(typed.time.isValid() && typed.time.second() == 0 && typed.time.msec() == 0,
                       where(locale, text));
        checkShownTime(typed.time, column, row, locale);
        break;
    }
    // White space around the text changes nothing.
    const TypedTime padded =
        ReadTypedTime(QStringLiteral(" \t") + text + QStringLiteral("  "), column, row, locale);
    FUZZ_CHECK_MSG(padded.kind == typed.kind && padded.time == typed.time, where(locale, text));

    const QTime plain = ReadLocaleTime(text, locale);
    FUZZ_CHECK_MSG(!plain.isValid() || (plain.second() == 0 && plain.msec() == 0), where(locale, text));
    return 0;
}
