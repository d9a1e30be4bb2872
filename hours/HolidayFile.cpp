/*
 * Saves and loads holiday definitions as a text file of comma-separated lines. HolidayFileText
 * writes a header of ';' lines, then one "kind,ordinal,weekday,month,day,name" line per
 * definition. ParseHolidayFile reads such text back, rejects the whole file at its first bad line
 * and gives each definition a new id. WriteHolidayFile and ReadHolidayFile move the text to and
 * from disk as UTF-8 behind the kBom prefix. The two commands connect these steps to the
 * Prompter's file choosers and error messages.
 */
#include "hours/HolidayFile.h"

#include "base/AppContext.h"
#include "base/AppInfo.h"
#include "base/ReplacingFile.h"
#include "base/StringTable.h"
#include "base/UserText.h"
#include "hours/Holidays.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {
const char kBom[] = "\xEF\xBB\xBF";
constexpr qint64 kMaxFileSize = (qint64(1) << 32) - 1; // the file must stay below 4 GiB

// Integers read the way the C runtime's atoi does: leading blanks, a sign and
// the digits that follow; anything else reads as 0.
int ReadInt(QStringView field) {
    // " -12x" reads as -12, "+7" as 7, and "x" or an empty field as 0.
    field = field.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && (field[i] == u'+' || field[i] == u'-'))
        negative = field[i++] == u'-';
    qint64 value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        value = value * 10 + (field[i].unicode() - u'0');
        // Checking after every digit keeps the 64-bit value from overflowing, however many digits
        // follow.
        if (value > 0x7FFFFFFF) // far out of every accepted range
            return negative ? -1 : 0x7FFFFFFF;
    }
    return static_cast<int>(negative ? -value : value);
}

QString QuotedName(QString name) {
    // A newline would split the definition over two lines and break parsing, so it becomes a
    // space. Inner quotes are doubled, so the name a"b is written "a""b".
    name.replace(u'\n', u' ');
    name.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

QString UnquotedName(QString name) {
    // Quotes are removed only at the two ends, and doubled quotes then become single ones, undoing
    // QuotedName.
    if (name.startsWith(u'"'))
        name.remove(0, 1);
    if (name.endsWith(u'"'))
        name.chop(1);
    name.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// One definition line; nothing when it makes the file unreadable.
std::optional<_HOLIDAY_DEF> ParseLine(QStringView line) {
    qsizetype commas[5];
    int found = 0;
    // Only the first five commas count; any later ones belong to the name.
    for (qsizetype i = 0; i < line.size() && found < 5; ++i)
        if (line[i] == u',')
            commas[found++] = i;
    // With exactly four commas the fifth number runs to the end of the line and the name stays
    // empty.
    if (found < 4)
        return std::nullopt;

    int values[5];
    qsizetype from = 0;
    for (int f = 0; f < 5; ++f) {
        const qsizetype to = f < found ? commas[f] : line.size();
        values[f] = ReadInt(line.mid(from, to - from));
        from = to + 1;
    }
    QString name;
    if (found == 5) {
        // The name is whatever follows the fifth comma; one more leading comma left after trimming
        // is dropped too.
        QStringView rest = line.mid(commas[4] + 1).trimmed();
        if (rest.startsWith(u','))
            rest = rest.mid(1);
        name = WithoutControlCharacters(UnquotedName(rest.toString()));
    }

    const int kind = values[0], ordinal = values[1], weekday = values[2], month = values[3], day = values[4];
    // -1,-1 is how a save writes a definition without a date (31 February
    // loaded earlier). It comes back undated, as it left, so that a saved list
    // always loads again and the Holidays page asks for the date.
    const bool undated = month == -1 && day == -1;
    // Any field out of range rejects the line, and with it the whole file.
    if ((kind != _HOLIDAY_DEF::Fixed && kind != _HOLIDAY_DEF::Relative) || ordinal < 0 || ordinal > 5 ||
        weekday < 0 || weekday > 6 || (!undated && (month < 1 || month > 12 || day < 1 || day > 31)))
        return std::nullopt;

    _HOLIDAY_DEF def;
    def.kind = kind;
    def.ordinal = ordinal;
    def.weekday = weekday;
    def.name = name;
    // An impossible fixed date (31 February) stays invalid; the page refuses it.
    const QDate date =
        undated ? QDate() : QDate(_HOLIDAY_DEF::kYear, month, kind == _HOLIDAY_DEF::Fixed ? day : 1);
    def.date = date.isValid() ? DateTime::fromQDate(date) : DateTime();
    return def;
}

FileError LastFileError() {
    // errno is read at once, before another call can change it.
    const int code = errno;
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenFile(const QString& path, const char* mode) {
#ifdef _WIN32
    // On Windows the path goes through the wide-character API, so names outside the system code
    // page still open; elsewhere QFile::encodeName gives the file system's bytes.
    const std::wstring wmode(mode, mode + std::strlen(mode));
    return FilePtr(_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()), wmode.c_str()));
#else
    return FilePtr(std::fopen(QFile::encodeName(path).constData(), mode));
#endif
}

QStringList FileFilters() {
    return {S(Str::HoliSupportedFiles) + QStringLiteral(" (*.holi)"),
            S(Str::HoliAllFiles) + QStringLiteral(" (*.*)")};
}
} // namespace

QString UserLocaleName(const QLocale& locale) {
#ifdef _WIN32
    const unsigned codePage = GetACP();
#else
    const unsigned codePage = 65001; // the system's text is UTF-8
#endif
    return QStringLiteral("%1_%2.%3")
        .arg(QLocale::languageToString(locale.language()), QLocale::territoryToString(locale.territory()))
        .arg(codePage);
}

QString HolidayFileText(const QList<_HOLIDAY_DEF>& defs, const HolidayFileHeader& header) {
    // The saved-at stamp uses a fixed US English format, so the header does not depend on the
    // user's locale.
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QString text =
        QStringLiteral("; Holidays defined in \"%1\" v.%2\n")
            .arg(QString::fromLatin1(AppInfo::kProductName), QString::fromLatin1(AppInfo::kVersion));
    text += QStringLiteral("; (Saved on %1)\n")
                .arg(us.toString(header.savedAt, QStringLiteral("M/d/yyyy h:mm:ss AP")));
    text += QStringLiteral("; (User Locale: %1)\n").arg(header.localeName);
    text += QStringLiteral("; (Country Code: %1)\n\n").arg(header.countryCode);
    for (const _HOLIDAY_DEF& def : defs) {
        const QDate date = def.date.date();
        // An undated definition writes -1 for both month and day, which ParseLine reads back as
        // undated; a relative one always writes day 1.
        const int month = date.isValid() ? date.month() : -1;
        const int day = date.isValid() ? (def.kind == _HOLIDAY_DEF::Relative ? 1 : date.day()) : -1;
        text += QStringLiteral("%1,%2,%3,%4,%5,")
                    .arg(def.kind)
                    .arg(def.ordinal)
                    .arg(def.weekday)
                    .arg(month)
                    .arg(day) +
                QuotedName(def.name) + u'\n';
    }
    return text;
}

std::optional<QList<_HOLIDAY_DEF>> ParseHolidayFile(const QString& text, HolidayIdCounter& ids) {
    QString plain = text;
    // Removing carriage returns lets files with CRLF line ends parse like LF ones.
    plain.remove(u'\r');
    QList<_HOLIDAY_DEF> defs;
    QSet<int> used; // the ids of `defs`, kept as they are given
    for (QStringView line : QStringView(plain).split(u'\n')) {
        line = line.trimmed();
        // Blank lines and ';' lines are skipped, which includes the header that HolidayFileText
        // writes.
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        std::optional<_HOLIDAY_DEF> def = ParseLine(line);
        if (!def)
            return std::nullopt;
        // `used` holds the ids given out during this parse and goes to the counter each time.
        def->id = ids.next(used);
        used.insert(def->id);
        defs.push_back(*def);
    }
    return defs;
}

bool WriteHolidayFile(const QString& path, const QString& text, FileError* error) {
    // Built beside the old file and renamed over it once complete: a crash
    // leaves the old list or the new one, never a file cut short.
    auto fail = [error](int code) {
        if (error)
            *error = {code, QString::fromLocal8Bit(std::strerror(code))};
        return false;
    };
    // The text is always written as UTF-8 after kBom, which ReadHolidayFile strips again.
    const QByteArray bytes = QByteArray(kBom) + text.toUtf8();
    ReplacingFile file(path);
    int code = 0;
    if (!file.open(&code) || !file.write(bytes, &code) || !file.commit(&code))
        return fail(code != 0 ? code : EIO);
    return true;
}

bool ReadHolidayFile(const QString& path, QString& text, FileError* error) {
    // errno is cleared first so that LastFileError does not report a code left over from an
    // earlier call.
    errno = 0;
    FilePtr file = OpenFile(path, "rb");
    if (!file) {
        if (error)
            *error = LastFileError();
        return false;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // Reading stops at the first short read; ferror then tells a read error apart from the end
        // of the file.
        const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        bytes.append(buffer, qsizetype(n));
        // The size is checked after each chunk, so a file that is too large is refused after
        // reading at most one chunk past the limit.
        if (bytes.size() > kMaxFileSize) {
            if (error)
                *error = {EFBIG, QString::fromLocal8Bit(std::strerror(EFBIG))};
            return false;
        }
        if (n < sizeof buffer) {
            if (std::ferror(file.get())) {
                if (error)
                    *error = LastFileError();
                return false;
            }
            break;
        }
    }
    // A file without the kBom prefix is decoded as UTF-8 unchanged.
    if (bytes.startsWith(kBom))
        bytes.remove(0, 3);
    text = QString::fromUtf8(bytes);
    return true;
}

bool SaveHolidaysCommand(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx) {
    // Without a clock the header takes the current system time.
    const HolidayFileHeader header{ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime(),
                                   UserLocaleName(ctx.userLocale), ctx.countryCode};
    const QString text = HolidayFileText(defs, header);
    std::optional<QString> chosen =
        ctx.prompter->saveFileName(QString(), ctx.documentsFolder, FileFilters(), QStringLiteral("holi"));
    // A cancelled or empty choice returns false without a message.
    if (!chosen || chosen->isEmpty())
        return false;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty()) // a chooser that does not add it itself
        path += QStringLiteral(".holi");
    FileError error;
    if (!WriteHolidayFile(path, text, &error)) {
        ctx.prompter->message(SF(Str::HoliSaveFailed, {path, QString::number(error.code), error.description}),
                              PromptIcon::Error);
        return false;
    }
    return true;
}

bool LoadHolidaysCommand(QList<_HOLIDAY_DEF>& working, HolidayIdCounter& ids, const AppContext& ctx) {
    std::optional<QString> chosen = ctx.prompter->openFileName(QString(), ctx.documentsFolder, FileFilters());
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = *chosen;
    QString text;
    FileError error;
    if (!ReadHolidayFile(path, text, &error)) {
        ctx.prompter->message(SF(Str::HoliLoadFailed, {path, QString::number(error.code), error.description}),
                              PromptIcon::Error);
        return false;
    }
    std::optional<QList<_HOLIDAY_DEF>> defs = ParseHolidayFile(text, ids);
    if (!defs) {
        ctx.prompter->message(S(Str::HoliLoadBadFormat) + QStringLiteral("\n\n") + path, PromptIcon::Error);
        return false;
    }
    // `working` is replaced only after the file was read and every line parsed, so a failed load
    // leaves the current list as it was.
    working = *defs;
    return true;
}
