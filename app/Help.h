#pragma once

#include "base/AppContext.h"

#include <QString>
#include <functional>

// The help and contact commands of the More menu. The program has no web site
// to send a user to for its manual: the user guide ships in the resources and
// is opened from the temporary folder. Feedback and problem reports go to the
// support address as a prepared e-mail.

inline constexpr const char* kUserGuideTemplate = ":/templates/UserGuide.htm";
inline constexpr const char* kUserGuideFileName = "QuillmarkUserGuide.htm";
// The page that tells whether a newer version exists; the version goes in for %VER%.
inline constexpr const char* kUpdatePageAddress = "https://quillmark.fromvelmont.example/updates?ver=%VER%";

// What the commands ask of the desktop; the program passes the shell services.
struct HelpServices {
    // Opens an address in the browser; false with the opener's code on failure.
    std::function<bool(const QString& address, int* errorCode)> openPage;
    // Shows a prepared e-mail; false with the error text on failure.
    std::function<bool(const QString& to, const QString& subject, const QString& body, QString* error)>
        sendMail;
    // The system's text for an error code.
    std::function<QString(int code)> errorText;
};

// An address with "%VER%" replaced by the encoded version.
QString WithVersion(const QString& address);

// "Online Manual..." and F1: writes the guide (version filled in) to the
// temporary folder and opens it. A failure is shown. `writtenPath` receives
// the file's path once written.
bool OpenUserGuide(const AppContext& ctx, const HelpServices& services, QString* writtenPath = nullptr);

// "Check For Updates...": opens the update page in the browser. Offline, the
// browser shows that it cannot reach the page; a browser that cannot be
// started is reported here.
bool OpenUpdatePage(const AppContext& ctx, const HelpServices& services);

// "User Feedback..." and "Bug Report...": a prepared e-mail to the support
// address. A mail program that cannot be reached is reported with the
// address, so the user can write by hand.
bool SendFeedback(const AppContext& ctx, const HelpServices& services);
bool SendProblemReport(const AppContext& ctx, const HelpServices& services);
