#pragma once

#include "base/Clock.h"
#include "base/Prompter.h"
#include "base/TextClipboard.h"

#include <QLocale>
#include <QRect>
#include <QSettings>
#include <QString>
#include <memory>

// What core code needs from its surroundings: the two locales, the clock, the
// user, the folders and the settings store. The program builds one from the
// system; tests build one inside a temporary folder.
struct AppContext {
    // Everything shown to or typed by the user.
    QLocale userLocale = QLocale::system();
    // Every number and time written to or read from storage.
    QLocale usLocale = QLocale(QLocale::English, QLocale::UnitedStates);
    // Country code of the user's territory (see regionCountryCode); 0 when unknown.
    int countryCode = 0;
    // The desktop work area; all zero when unknown.
    QRect workArea;

    const Clock* clock = nullptr;
    Prompter* prompter = nullptr;
    // Unset: the system clipboard (see ClipboardOf); tests set one in memory.
    TextClipboard* clipboard = nullptr;

    QString appDataFolder;   // per-user application data, the default database folder
    QString documentsFolder; // where save dialogs start
    QString tempFolder;      // printouts and other short-lived files

    // Empty: the user's own settings store. Otherwise an INI file (tests).
    QString settingsFile;

    // The settings store, positioned in the program's "Settings" group.
    std::unique_ptr<QSettings> openSettings() const;

    // A context for this process, from the system.
    static AppContext fromSystem(const Clock* clock, Prompter* prompter);
};

// The country code of a territory as the Windows build of the program reads
// it from the user's region, so that files and databases agree across
// platforms: the telephone country code, except where that code is shared
// and Windows tells the countries apart (Canada is 2, the United States 1).
// 0 when the territory has none we know. Code 1 picks the built-in United
// States holidays for a new database.
[[nodiscard]] int regionCountryCode(QLocale::Territory territory);
