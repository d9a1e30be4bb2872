#pragma once

#include "base/TextClipboard.h"

// The system clipboard, plain Unicode text only.
class QtTextClipboard : public TextClipboard {
  public:
    bool setText(const QString& text) override;
    std::optional<QString> text() const override;
};
