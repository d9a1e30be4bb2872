#pragma once

#include "store/HolidayStore.h"

#include <QList>
#include <QString>

struct AppContext;

// The Holidays page's "Contribute Your Holiday List For Developers..."
// command: after the user agrees, the working list is written as a ".holi"
// file, zipped, and handed to the mail program addressed to support, where
// the user sees the message before sending it. When no message can be
// prepared the user may keep the archive instead. True when the archive went
// to the mail program or was kept. Every failure is reported through the
// prompter; the list itself is never changed.
[[nodiscard]] bool ContributeHolidays(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx);

// "<temp>/Holidays_Saved_Dec_12_2026.holi" (month in US English).
QString ContributedHolidayFilePath(const QString& tempFolder, const QDate& today);
// "<temp>/Holidays_Saved_Dec_12_2026.zip" (month abbreviated in `locale`).
QString ContributedHolidayArchivePath(const QString& tempFolder, const QDate& today, const QLocale& locale);
