#pragma once

#include "base/AppContext.h"
#include "store/HolidayStore.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// "Contribute Your Holiday List For Developers...": the list is saved as a
// ".holi" file, zipped, and handed to the user's mail program addressed to
// support; when no mail can be prepared the user may keep the archive.

struct ContributeServices {
    // Creates `archive` holding `file` alone.
    std::function<bool(const QString& archive, const QString& file)> zip;
    // Shows a prepared e-mail; false with the error text on failure.
    std::function<bool(const QString& to, const QString& subject, const QString& body,
                       const QString& attachment, QString* error)>
        sendMail;
    // Brings the main window forward before a failure is shown.
    std::function<void()> bringToFront;

    // The program's zip layer and mail service.
    static ContributeServices system(std::function<void()> bringToFront);
};

// "<temp>/Holidays_Saved_Dec_06_2026.holi" (month in US English).
QString ContributedListPath(const QString& tempFolder, const QDate& today);
// "<temp>/Holidays_Saved_Dec_06_2026.zip" (month in the user's locale).
QString ContributedArchivePath(const QString& tempFolder, const QDate& today, const QLocale& userLocale);

// The whole command. Returns true when the mail program took the message or
// the user kept the archive. The temporary files are removed in every case.
bool ContributeHolidays(const QList<_HOLIDAY_DEF>& defs, const AppContext& ctx,
                        const ContributeServices& services);
