#pragma once

#include <QLocale>
#include <QString>
#include <QTime>
#include <array>

// How the time sheet reads a time typed into one of its four time cells.
//
// The user types in their own locale, often lazily: "9" for 9:00, "1" for one
// in the afternoon. The rules below turn such text into a time of day, hour
// and minute only.

// Grid columns of the four times, in the order of a working day.
enum TimeColumn : int { TimeColumnIn = 1, TimeColumnLunchIn = 2, TimeColumnLunchOut = 3, TimeColumnOut = 4 };

struct TypedTime {
    enum Kind { Empty, Time, Unreadable };
    Kind kind = Empty;
    QTime time; // seconds always 0; valid only for Time
};

// The row's current times by column (index 0 = Time In .. 3 = Time Out); an
// invalid QTime is a cell that is not set.
using RowTimes = std::array<QTime, 4>;

// Reads the text committed in time column `column` (1..4) of a row:
// - white space around it is ignored and an empty text clears the time;
// - a text of digits only gets ":00" ("9" is 9:00, "14" is 14:00);
// - the text is read as a time of day in `locale`;
// - under a 12-hour locale, when the text names neither AM nor PM, the hours
//   1 to 6 become afternoon hours and 19 to 24 lose 12; then a Lunch In,
//   Lunch Out or Time Out that would come before the nearest earlier time of
//   the row moves 12 hours on, when that puts it at or after that time.
TypedTime ReadTypedTime(const QString& text, int column, const RowTimes& rowTimes, const QLocale& locale);

// A time of day in `locale`'s own form ("9:00 AM", "13:05", "13 h 05"), without
// the typing aids above; an invalid QTime when the text cannot be read. The
// result has no seconds. Every time the cells show reads back as itself:
// the cell format is tried first; otherwise the locale's AM/PM words and the
// words its format writes around the time ("Kl.", "ч.") are skipped, and
// digits of every script are read.
QTime ReadLocaleTime(const QString& text, const QLocale& locale);

// True when the locale writes times on a 12-hour clock (its short time format
// has an AM/PM part).
[[nodiscard]] bool IsTwelveHourLocale(const QLocale& locale);

// The format of the time columns: the locale's short time format without
// seconds.
QString TimeCellFormat(const QLocale& locale);

// A time as the time columns show it, in TimeCellFormat. Empty for an
// invalid time.
QString TimeCellText(const QTime& time, const QLocale& locale);

// TimeCellText for many times in one locale: the format is worked out once.
class TimeCellWriter {
  public:
    explicit TimeCellWriter(const QLocale& locale);
    [[nodiscard]] QString text(const QTime& time) const;

  private:
    QLocale m_locale;
    QString m_format;
};
