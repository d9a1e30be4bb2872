#pragma once

#include "hours/HoursCalc.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

class Prompter;

// Hours as text, the one rule used by the grid, the status bar and the
// printout: the value rounded to hundredths, without decimals when they are
// both zero ("8"), with one when only the second is zero ("8.5"), else with
// two ("8.33"). Empty for a negative value, and for a value under half a
// hundredth with `blankWhenZero`. The decimal separator is the locale's.
[[nodiscard]] QString FormatHours(double hours, bool blankWhenZero, const QLocale& locale);

// FormatHours for many values in one locale: the number format is made once.
class HoursWriter {
  public:
    explicit HoursWriter(const QLocale& locale);
    [[nodiscard]] QString text(double hours, bool blankWhenZero) const;

  private:
    QLocale m_plain;
};

// Whether hour labels take an English plural, decided by the string table's
// first entry.
[[nodiscard]] bool HoursUseEnglishPlural();

// The hours form of an already formatted number: "8 hrs", "1 hr"; without
// English plurals the number and "hr".
QString HoursLabel(const QString& number);

// Status bar panes.
QString MonthHoursText(double monthHours, const QLocale& locale);       // "Total: 8 hrs"
QString MonthOvertimeText(double monthOvertime, const QLocale& locale); // "Over: 1.5 hrs"
QString LunchNoteText(bool lunchSeen);                                  // "* - Includes ..." or empty
// The workday of the shown date; "?" when the date is invalid or the grid has no rows.
QString WorkdayText(const JobCalcSettings& settings, const DateTime& shownDate, bool gridHasRows,
                    const QLocale& locale);

// A day as the grid's Date cell writes it: the locale's long date format with
// the weekday name abbreviated, and an abbreviated weekday in front when the
// format has none; "-" when the date cannot be written.
QString DayDateText(const QDate& date, const QLocale& locale);
// The same with the format worked out once (DayDateFormat), for many dates.
QString DayDateFormat(const QLocale& locale);
QString DayDateText(const QDate& date, const QLocale& locale, const QString& format);

// The message text of a problem kind 1..3; empty for others.
QString ProblemKindText(int kind);

// The list of problems as it goes into the question: at most eight lines,
// then the line saying there are more.
QString ProblemListText(const QList<_CALC_HRS_ERROR>& problems, const QLocale& locale);

// Asks whether to print despite the problems; true only for Yes. The error
// icon shows when every problem is a missing-information one.
[[nodiscard]] bool ConfirmPrintDespiteProblems(Prompter& prompter, const QList<_CALC_HRS_ERROR>& problems,
                                               const QLocale& locale);
