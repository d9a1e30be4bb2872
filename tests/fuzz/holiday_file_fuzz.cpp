// Holiday list files: a file that loads gives definitions in range with ids
// unique in the list, and saving them writes a file that loads back as the
// same list; a file that does not load is reported and leaves the working
// list as it was.

#include "AnsweringPrompter.h"
#include "FuzzSupport.h"

#include "base/AppContext.h"
#include "base/UserText.h"
#include "hours/HolidayFile.h"
#include "hours/Holidays.h"

#include <QFile>
#include <QSet>

namespace {
// The id is left out, so lists compare by content alone and reloaded definitions need not keep
// their ids.
QString describe(const _HOLIDAY_DEF& d) {
    return QStringLiteral("%1,%2,%3,%4,[%5]")
        .arg(d.kind)
        .arg(d.ordinal)
        .arg(d.weekday)
        .arg(d.date.isValid() ? d.date.date().toString(Qt::ISODate) : QStringLiteral("undated"), d.name);
}

// Order matters: the same definitions in another order count as different.
bool sameContent(const QList<_HOLIDAY_DEF>& a, const QList<_HOLIDAY_DEF>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (describe(a[i]) != describe(b[i]))
            return false;
    return true;
}

// Ordinals must be 0 to 5, weekdays 0 to 6 and dates in _HOLIDAY_DEF::kYear. A relative definition
// with a date must be on day 1, names must hold no control characters, and no id may repeat within
// the list.
void checkList(const QList<_HOLIDAY_DEF>& defs) {
    QSet<int> ids;
    for (const _HOLIDAY_DEF& d : defs) {
        FUZZ_CHECK(d.kind == _HOLIDAY_DEF::Fixed || d.kind == _HOLIDAY_DEF::Relative);
        FUZZ_CHECK(d.ordinal >= 0 && d.ordinal <= 5);
        FUZZ_CHECK(d.weekday >= 0 && d.weekday <= 6);
        FUZZ_CHECK(!d.date.isValid() || d.date.date().year() == _HOLIDAY_DEF::kYear);
        FUZZ_CHECK(d.kind == _HOLIDAY_DEF::Fixed || !d.date.isValid() || d.date.date().day() == 1);
        FUZZ_CHECK_MSG(!HasControlCharacters(d.name), d.name);
        FUZZ_CHECK(!ids.contains(d.id));
        ids.insert(d.id);
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder is made once per process; each input truncates and overwrites the same file in
    // it.
    static const QString folder = FuzzFreshDir(QStringLiteral("holidays"));
    const QString path = folder + QStringLiteral("/list.holi");
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }

    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
    AnsweringPrompter prompter;
    // The path of the written file is handed to the prompter that ctx gives the load command.
    prompter.fileName = path;
    AppContext ctx;
    ctx.userLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    ctx.clock = &clock;
    ctx.prompter = &prompter;
    ctx.documentsFolder = folder;

    QList<_HOLIDAY_DEF> working;
    DefaultUsHolidays(working);
    // A copy of the default list, so a refused load can be shown to leave the working list as it
    // was.
    const QList<_HOLIDAY_DEF> before = working;
    HolidayIdCounter ids;
    if (!LoadHolidaysCommand(working, ids, ctx)) {
        // A refusal must be reported exactly once, and a success not at all.
        FUZZ_CHECK(prompter.messages.size() == 1);
        FUZZ_CHECK(sameContent(working, before));
        return 0;
    }
    FUZZ_CHECK(prompter.messages.isEmpty());
    checkList(working);

    // Saved and loaded again: the same list.
    const HolidayFileHeader header{clock.now(), UserLocaleName(ctx.userLocale), 1};
    const QString saved = folder + QStringLiteral("/saved.holi");
    FileError error;
    FUZZ_CHECK_MSG(WriteHolidayFile(saved, HolidayFileText(working, header), &error), error.description);
    QString text;
    FUZZ_CHECK_MSG(ReadHolidayFile(saved, text, &error), error.description);
    const std::optional<QList<_HOLIDAY_DEF>> again = ParseHolidayFile(text, ids);
    FUZZ_CHECK_MSG(again.has_value(), QStringLiteral("a saved list does not load:\n") + text);
    checkList(*again);
    // Definitions are compared one by one first, so a failure names the first that came back
    // different; the size check follows.
    for (qsizetype i = 0; i < working.size() && i < again->size(); ++i)
        FUZZ_CHECK_MSG(describe(working[i]) == describe((*again)[i]),
                       describe(working[i]) + QStringLiteral(" came back as ") + describe((*again)[i]));
    FUZZ_CHECK(again->size() == working.size());
    return 0;
}
