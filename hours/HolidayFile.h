#pragma once

#include "store/HolidayStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

struct AppContext;
class HolidayIdCounter;

// Holiday list files (".holi"): UTF-8 text with a byte-order mark, lines
// ending in a line feed; blank lines and lines starting with ";" are
// comments, every other line is one definition:
//     kind,ordinal,weekday,month,day,"name"

// What the header comments say about where a list came from.
struct HolidayFileHeader {
    QDateTime savedAt;  // local time
    QString localeName; // see UserLocaleName
    int countryCode = 0;
};

// The user locale as "English_United States.1252": English language and
// country names and the locale's ANSI code page.
QString UserLocaleName(const QLocale& locale);

// The whole file text (without the byte-order mark).
QString HolidayFileText(const QList<_HOLIDAY_DEF>& defs, const HolidayFileHeader& header);

// Parses a file text (byte-order mark already removed). Nothing when any line
// makes the file unreadable. Each definition gets a new id from `ids`, unique
// within the new list.
[[nodiscard]] std::optional<QList<_HOLIDAY_DEF>> ParseHolidayFile(const QString& text, HolidayIdCounter& ids);

// Raw file access with the system's error code and description on failure.
struct FileError {
    int code = 0;
    QString description;
};
[[nodiscard]] bool WriteHolidayFile(const QString& path, const QString& text, FileError* error);
// The file's text: a UTF-8 byte-order mark is skipped when present.
[[nodiscard]] bool ReadHolidayFile(const QString& path, QString& text, FileError* error);

// The page's "Save Holidays..." command: asks for a file name and writes the
// list. Returns true when a file was written.
[[nodiscard]] bool SaveHolidaysCommand(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx);

// The page's "Load Holidays..." command: asks for a file and replaces the
// working list with its definitions. A file that cannot be read or parsed is
// reported and leaves the list as it was. Returns true when the list was replaced.
[[nodiscard]] bool LoadHolidaysCommand(QList<_HOLIDAY_DEF>& working, HolidayIdCounter& ids,
                                       const AppContext& ctx);
