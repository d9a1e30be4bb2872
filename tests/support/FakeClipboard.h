#pragma once

#include "base/TextClipboard.h"

// A clipboard in memory; `failWrites` makes every copy fail.
class FakeClipboard : public TextClipboard {
  public:
    std::optional<QString> content;
    bool failWrites = false;

    bool setText(const QString& text) override {
        if (failWrites)
            return false;
        content = text;
        return true;
    }
    std::optional<QString> text() const override { return content; }
};
