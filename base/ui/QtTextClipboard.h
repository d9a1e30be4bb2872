#pragma once

#include "base/TextClipboard.h"

struct AppContext;

// The system clipboard, plain Unicode text only.
class QtTextClipboard : public TextClipboard {
  public:
    bool setText(const QString& text) override;
    std::optional<QString> text() const override;
};

// The clipboard of a context: the one it names (tests name one in memory),
// else the system clipboard.
TextClipboard& ClipboardOf(const AppContext& ctx);
