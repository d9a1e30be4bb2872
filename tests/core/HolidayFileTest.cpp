/*
 * Tests the .holi text format and the commands that save and load it. HolidayFileText writes
 * semicolon comment lines for the header, a blank line, then one
 * kind,ordinal,weekday,month,day,"name" line per definition. ParseHolidayFile reads such text,
 * gives each definition a new id from a HolidayIdCounter and rejects the whole text if any line is
 * bad. Results are compared through Described, which keeps only the fields a file carries.
 * SaveHolidaysCommand and LoadHolidaysCommand use the prompter for choosing files and reporting
 * errors, and a loaded list must also survive a round trip through the database store.
 */
#include "hours/HolidayFile.h"

#include "hours/Holidays.h"
#include "support/HolidayDefs.h"
#include "support/TestContext.h"
#include "support/TimeSheetDb.h"

#include "support/QtPrinters.h"
#include <QDir>
#include <QFile>
#include <QSet>
#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace {
// Returns an empty array when the file cannot be opened.
QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT here returns from this helper only, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The fields that a file keeps (ids are given anew on loading).
QStringList Described(const QList<_HOLIDAY_DEF>& defs) {
    // Worked: a fixed Christmas definition becomes 1|0|0|2000-12-25|Christmas, and an undated one
    // shows none in place of the date.
    QStringList out;
    for (const _HOLIDAY_DEF& d : defs)
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(d.kind)
                   .arg(d.ordinal)
                   .arg(d.weekday)
                   .arg(d.date.isValid() ? d.date.date().toString(Qt::ISODate) : QStringLiteral("none"),
                        d.name);
    return out;
}

std::optional<QList<_HOLIDAY_DEF>> Parse(const char* text) {
    // A fresh counter per call, since ids take no part in these comparisons.
    HolidayIdCounter ids;
    return ParseHolidayFile(QString::fromUtf8(text), ids);
}
} // namespace

TEST(HolidayFile, WritesHeaderAndDefinitionLines) {
    QList<_HOLIDAY_DEF> defs = {FixedHoliday(12, 25, QStringLiteral("Christmas")),
                                RelativeHoliday(5, 1, 5, QStringLiteral("Memorial Day"))};
    _HOLIDAY_DEF broken = FixedHoliday(1, 1, QStringLiteral("Say \"hi\", twice\nplease"));
    broken.date = DateTime();
    // Clearing the date makes the definition undated.
    defs.push_back(broken);
    const HolidayFileHeader header{QDateTime(QDate(2026, 12, 6), QTime(9, 58, 44)),
                                   QStringLiteral("English_United States.1252"), 1};
    // A quote is doubled inside the quoted name, the line feed becomes a space, and an undated
    // definition writes -1 for both month and day.
    EXPECT_EQ(HolidayFileText(defs, header),
              QStringLiteral("; Holidays defined in \"Quillmark - Time Sheet\" v.1.2.3\n"
                             "; (Saved on 12/6/2026 9:58:44 AM)\n"
                             "; (User Locale: English_United States.1252)\n"
                             "; (Country Code: 1)\n"
                             "\n"
                             "1,0,0,12,25,\"Christmas\"\n"
                             "2,5,1,5,1,\"Memorial Day\"\n"
                             "1,0,0,-1,-1,\"Say \"\"hi\"\", twice please\"\n"));
    // The locale name is language_country followed by a dot and a suffix that is not checked here.
    EXPECT_TRUE(UserLocaleName(QLocale(QLocale::German, QLocale::Germany))
                    .startsWith(QStringLiteral("German_Germany.")));
}

TEST(HolidayFile, ReadsDefinitionLines) {
    struct Case {
        const char* what;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"comments and blank lines only", "; one\n\n   ; two\n\t\n", {}},
        {"line feeds",
         "1,0,0,12,25,\"Christmas\"\n2,5,1,5,1,\"Memorial Day\"\n",
         {"1|0|0|2000-12-25|Christmas", "2|5|1|2000-05-01|Memorial Day"}},
        {"carriage returns",
         "1,0,0,12,25,\"Christmas\"\r\n2,5,1,5,1,\"Memorial Day\"\r\n",
         {"1|0|0|2000-12-25|Christmas", "2|5|1|2000-05-01|Memorial Day"}},
        {"commas and quotes in the name",
         "2,1,0,11,9,\"Day of the Dead, Part \"\"2\"\"\"",
         {"2|1|0|2000-11-01|Day of the Dead, Part \"2\""}},
        {"five fields give an empty name", "1,0,0,12,25", {"1|0|0|2000-12-25|"}},
        {"a name without quotes", "  1,0,0,7,4,  Fourth  ", {"1|0|0|2000-07-04|Fourth"}},
        {"an extra comma before the name", "1,0,0,7,4,,\"Fourth\"", {"1|0|0|2000-07-04|Fourth"}},
        {"an impossible fixed date stays undated", "1,0,0,2,31,\"X\"", {"1|0|0|none|X"}},
        {"a saved undated definition", "2,5,1,-1,-1,\"Y\"", {"2|5|1|none|Y"}},
        {"a fixed line keeps ordinal and weekday", "1,3,6,2,29,\"Leap\"", {"1|3|6|2000-02-29|Leap"}},
        {"empty and odd numbers read as 0 and leading digits", "1,,x,3x,2,\"N\"", {"1|0|0|2000-03-02|N"}},
    };
    // Every date lands in the year 2000. A relative line keeps only the month, so 2,1,0,11,9 gives
    // the first of November. Unquoted names are trimmed, an empty field before the name is
    // skipped, and 31 February leaves the definition undated. 1,,x,3x,2 reads ordinal 0, weekday 0
    // and month 3.
    for (const Case& c : cases) {
        const auto defs = Parse(c.text);
        ASSERT_TRUE(defs.has_value()) << c.what;
        EXPECT_EQ(Described(*defs), c.expected) << c.what;
    }
}

TEST(HolidayFile, UnreadableLinesRejectTheWholeFile) {
    const char* lines[] = {
        "3,0,0,1,1,\"X\"",  // kind 3
        "1,0,0,13,1,\"X\"", // month 13
        "2,6,1,5,1,\"X\"",  // ordinal 6
        "2,0,7,5,1,\"X\"",  // weekday 7
        "1,0,0,12",         // four fields
        "2,0,1,5,0,\"X\"",  // day 0 on a relative line
        "1,0,0,1,32,\"X\"", // day 32
        "1,0,0,-1,1,\"X\"", // month -1 with a day
        "Christmas",
    };
    for (const char* line : lines) {
        // Each bad line follows a good one, so the good line alone must not make the parse
        // succeed. A relative line with day 0 is refused even though other relative days become 1.
        // Month -1 is accepted only together with day -1.
        const std::string text = std::string("1,0,0,1,1,\"Good\"\n") + line + "\n";
        EXPECT_FALSE(Parse(text.c_str()).has_value()) << line;
    }
}

TEST(HolidayFile, ParsedDefinitionsGetDistinctIds) {
    HolidayIdCounter ids;
    // A fresh counter hands out 1 and 2 here.
    const auto defs = ParseHolidayFile(QStringLiteral("1,0,0,1,1,\"A\"\n1,0,0,1,2,\"B\"\n"), ids);
    ASSERT_TRUE(defs.has_value());
    ASSERT_EQ(defs->size(), 2);
    EXPECT_NE(defs->at(0).id, defs->at(1).id);

    // A long file: every definition its own id, the counter going on from
    // where it stood.
    QString text;
    // i % 12 and i % 28 keep every month and day valid, so all 32000 lines parse.
    for (int i = 0; i < 32000; ++i)
        text += QStringLiteral("1,0,0,%1,%2,\"H%3\"\n").arg(1 + i % 12).arg(1 + i % 28).arg(i);
    const auto many = ParseHolidayFile(text, ids);
    ASSERT_TRUE(many.has_value());
    ASSERT_EQ(many->size(), 32000);
    QSet<int> seen;
    for (const _HOLIDAY_DEF& def : *many)
        seen.insert(def.id);
    EXPECT_EQ(seen.size(), 32000);
    // The counter goes on from 3, after the two ids used above, and ends at 3 + 31999 = 32002.
    EXPECT_EQ(many->first().id, 3);
    EXPECT_EQ(many->last().id, 32002);
}

// A NUL or another control character in a loaded name is left out, so the
// list can be stored and saved again.
TEST(HolidayFileCommands, ControlCharactersInLoadedNamesAreLeftOut) {
    TestContext t;
    const QString path = t.path(QStringLiteral("nul.holi"));
    static const char bytes[] = "\xEF\xBB\xBF"
                                "1,0,0,7,4,\"Inde\0pendence\x01 Day\"\n2,5,1,5,1,\"\x7F\"\n";
    // sizeof counts the terminating NUL, so subtracting one keeps the embedded NUL and drops only
    // the terminator.
    WriteBytes(path, QByteArray(bytes, sizeof bytes - 1));
    HolidayIdCounter ids;
    QList<_HOLIDAY_DEF> working;
    t.prompter.files = {path};
    ASSERT_TRUE(LoadHolidaysCommand(working, ids, t.ctx)) << t.prompter.messages().join(u'|').toStdString();
    ASSERT_EQ(working.size(), 2);
    EXPECT_EQ(working[0].name, QStringLiteral("Independence Day"));
    // A name made of one control character ends up empty.
    EXPECT_EQ(working[1].name, QString());

    TimeSheetDb store(t);
    QString error;
    // The cleaned list is saved to the database and read back unchanged.
    ASSERT_TRUE(SaveHolidayDefs(store.db, working, &error)) << error.toStdString();
    QList<_HOLIDAY_DEF> stored;
    ASSERT_TRUE(LoadHolidayDefs(store.db, stored, &error)) << error.toStdString();
    EXPECT_EQ(Described(stored), Described(working));
}

TEST(HolidayFileCommands, SaveAndLoadRoundTrip) {
    TestContext t;
    QList<_HOLIDAY_DEF> defs;
    DefaultUsHolidays(defs);
    defs.push_back(FixedHoliday(11, 2, QStringLiteral("Day of the Dead, Part \"2\"")));
    defs.push_back(FixedHoliday(2, 29, QStringLiteral("Two\nlines")));
    defs.push_back(RelativeHoliday(4, 3, 3, QStringLiteral("Ünïcödé ✓")));
    _HOLIDAY_DEF undated = FixedHoliday(2, 28, QStringLiteral("No date")); // as 31 February loads
    undated.date = DateTime();
    defs.push_back(undated);

    const QString chosen = t.path(QStringLiteral("mine"));
    t.prompter.files = {chosen};
    // The chooser returns a path without an extension, so .holi is appended.
    ASSERT_TRUE(SaveHolidaysCommand(defs, t.ctx));
    const QString written = chosen + QStringLiteral(".holi"); // the default extension
    // The chooser is told the extension, so that it asks before replacing name.holi.
    EXPECT_EQ(t.prompter.calls[0].defaultSuffix, QStringLiteral("holi"));
    const QByteArray bytes = ReadBytes(written);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF; Holidays defined in"));
    EXPECT_TRUE(bytes.contains("; (Saved on 12/12/2026 10:30:00 AM)\n"));
    EXPECT_TRUE(bytes.contains("; (Country Code: 1)\n\n1,0,0,1,1,\"New Year's Day\"\n"));
    // Lines end with a line feed only.
    EXPECT_FALSE(bytes.contains('\r'));

    HolidayIdCounter ids;
    // Loading replaces the working list, so this entry must be gone afterwards.
    QList<_HOLIDAY_DEF> working = {FixedHoliday(8, 8, QStringLiteral("Replaced"))};
    t.prompter.files = {written};
    ASSERT_TRUE(LoadHolidaysCommand(working, ids, t.ctx));
    // Index 7 is the two-line name, pushed after the six defaults and the Day of the Dead entry.
    defs[7].name = QStringLiteral("Two lines"); // a line feed comes back as a blank
    EXPECT_EQ(Described(working), Described(defs));
    EXPECT_TRUE(t.prompter.messages().isEmpty());
    EXPECT_EQ(t.prompter.calls[0].filters, QStringList({"Supported Files (*.holi)", "All files (*.*)"}));

    // The same file without its byte-order mark loads alike.
    const QString noBom = t.path(QStringLiteral("nobom.holi"));
    // mid(3) drops the three-byte mark.
    WriteBytes(noBom, bytes.mid(3));
    QList<_HOLIDAY_DEF> again;
    t.prompter.files = {noBom};
    // The same counter is reused, so the ids differ from the first load, but Described ignores
    // ids.
    ASSERT_TRUE(LoadHolidaysCommand(again, ids, t.ctx));
    EXPECT_EQ(Described(again), Described(working));
}

TEST(HolidayFileCommands, FailuresAreReportedAndKeepTheList) {
    TestContext t;
    const QList<_HOLIDAY_DEF> original = {FixedHoliday(8, 8, QStringLiteral("Kept"))};
    QList<_HOLIDAY_DEF> working = original;
    HolidayIdCounter ids;

    const QString bad = t.path(QStringLiteral("bad.holi"));
    // The second line has kind 3, so the whole file is refused.
    WriteBytes(bad, "1,0,0,1,1,\"A\"\n3,0,0,1,1,\"X\"\n");
    const QString missing = t.path(QStringLiteral("missing.holi"));
    const QString intoNowhere = t.path(QStringLiteral("no/such/folder/list.holi"));
    // One chosen path per command, in order; nullopt makes the third load behave as cancelled.
    t.prompter.files = {bad, missing, std::nullopt, intoNowhere};

    EXPECT_FALSE(LoadHolidaysCommand(working, ids, t.ctx));
    EXPECT_FALSE(LoadHolidaysCommand(working, ids, t.ctx));
    EXPECT_FALSE(LoadHolidaysCommand(working, ids, t.ctx)); // cancelled
    EXPECT_FALSE(SaveHolidaysCommand(working, t.ctx));
    // No failed command changed the list.
    EXPECT_EQ(working.size(), 1);
    EXPECT_EQ(working[0].name, QStringLiteral("Kept"));

    const QStringList messages = t.prompter.messages();
    // Four commands give three messages, because a cancelled load reports nothing.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(
        messages[0],
        QStringLiteral("Failed to load Holidays from the following file due to unrecognized format:\n\n") +
            bad);
    // An I/O failure gives the errno value and its system text, unlike the format failure.
    EXPECT_EQ(messages[1],
              QStringLiteral("Failed to load Holidays from the following file:\n\n%1\n\nError Code: %2\n"
                             "Windows Error Description: %3")
                  .arg(missing)
                  .arg(ENOENT)
                  .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_TRUE(
        messages[2].startsWith(QStringLiteral("Failed to save Holidays into the following file:\n\n") +
                               intoNowhere + QStringLiteral("\n\nError Code: %1\n").arg(ENOENT)));
    for (const FakePrompter::Call& call : t.prompter.calls)
        if (call.kind == FakePrompter::Kind::Message) {
            EXPECT_EQ(call.icon, PromptIcon::Error);
        }
}
