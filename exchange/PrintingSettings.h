#pragma once

#include "base/AppContext.h"
#include "base/Settings.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// The Printing page of the preferences, kept apart from its widgets.

// What the page's fields hold.
struct PrintingForm {
    QString fontName; // the selected family; empty when none is selected
    QString sizeText;
    QString spacingText;
    bool autoPrint = true;
    bool includeDate = true;
    bool fillComments = true;
    bool checkErrors = true;
};

enum class PrintingField { None, FontName, FontSize, Spacing };

// The result of leaving the page: the field to focus when refused, the
// values read when accepted.
struct PrintingCheck {
    bool accepted = false;
    PrintingField focus = PrintingField::None;
    double fontSize = 16;
    int spacing = 1;
};

// The page's checks in order: a font, a positive size, a size below 11 or
// from 30 on only when the user says Yes, a spacing of 0 or more, a spacing
// above 6 only when the user says Yes. Messages go through the prompter.
[[nodiscard]] PrintingCheck CheckPrintingForm(const PrintingForm& form, Prompter& prompter,
                                              const QLocale& locale);

// Confirming the preferences: the values go into `settings` and the store;
// a failed write is reported (the values stay in effect for this run).
// False when a write failed.
[[nodiscard]] bool ApplyPrintingPreferences(const AppContext& ctx, Settings& settings,
                                            const PrintingForm& form, const PrintingCheck& values);

// The page's size text: the absolute value with at most two decimals in the
// user's number format, trailing zeros removed.
QString FontSizeText(double size, const QLocale& locale);

// The font list: each family once (compared without regard to case), sorted.
QStringList UniqueFontFamilies(const QStringList& families);

// The entry for a stored font name: an exact match without regard to case,
// else the first entry that agrees with it over the shorter of the two
// lengths; -1 when none.
[[nodiscard]] int MatchFontName(const QStringList& fonts, const QString& wanted);

// The choices the size and spacing boxes list.
QStringList FontSizeChoices();
QStringList SpacingChoices();
