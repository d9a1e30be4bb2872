#pragma once

#include <QString>

// What the program asks of the desktop: open a web page or a file, hand a
// prepared message with an attachment to the user's mail program, and turn a
// system error code into text. On Linux the desktop's openers (xdg-open,
// xdg-email) do the work; the browser lookup of other platforms is kept as a
// pure function.

// Opens `url` ("about:blank" when empty) in the browser; mail links go to
// the desktop's opener directly. True when the opener accepted it.
[[nodiscard]] bool OpenUrlInBrowser(const QString& url);

// Opens a page address or a "file:///" address. On failure `errorCode`
// receives the opener's code (non-zero).
[[nodiscard]] bool OpenSitePage(const QString& address, bool preferInternetExplorer, int* errorCode);

// Shows the user a prepared message in the mail program, with `attachment`
// (a full path, optional) attached and `recipient` (optional) filled in.
// False with `error` set when no message could be prepared.
[[nodiscard]] bool SendMailWithAttachment(const QString& recipient, const QString& subject,
                                          const QString& body, const QString& attachment, QString* error);

// One line of text for a system error code; empty when the code has none.
QString SystemErrorText(int code);

// The program's file carries no downloaded-file mark on this platform: 0.
[[nodiscard]] int RemoveDownloadMark();

// The registered browser command's program: the quoted program when the
// command starts with a quoted path, else the text up to the first space
// after the last backslash. Empty when none can be found.
QString BrowserProgramFromCommand(const QString& command);

// Page-address encoding: letters, digits, ".", "/", ":" and "_" stay, a
// backslash becomes "/", other characters up to 255 become "%xx" (lower-case
// hex), characters above 255 "&#N;".
QString UrlEncode(const QString& text);
// The byte-string variant: every other byte becomes "%xx".
QByteArray UrlEncode(const QByteArray& text);

// The 64-bit file-system redirection of other platforms; never available here.
class Wow64RedirectionOff {
  public:
    enum class State { Off, Failed, NotAvailable };
    Wow64RedirectionOff() = default;
    State state() const { return State::NotAvailable; }
};
