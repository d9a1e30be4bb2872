#pragma once

#include <QString>
#include <optional>

// The plain-text clipboard as core code uses it: copying replaces whatever
// the clipboard held with one Unicode text; pasting takes Unicode text only.
class TextClipboard {
  public:
    virtual ~TextClipboard() = default;
    // Empties the clipboard and puts `text` on it; false when that failed.
    [[nodiscard]] virtual bool setText(const QString& text) = 0;
    // The clipboard's Unicode text, or nothing when it holds none.
    [[nodiscard]] virtual std::optional<QString> text() const = 0;
};
