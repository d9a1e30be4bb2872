/*
 * Puts plain text on Qt's application clipboard and reads it back. It also chooses, for each
 * context, either the clipboard that context names or one shared system instance.
 */
#include "base/ui/QtTextClipboard.h"

#include "base/AppContext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool QtTextClipboard::setText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    // Clearing first drops whatever other formats the clipboard held, so only the new text is
    // left.
    clipboard->clear();
    clipboard->setText(text);
    return true;
}

std::optional<QString> QtTextClipboard::text() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData();
    // An empty clipboard and a clipboard holding no text both give nullopt, not an empty string.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

TextClipboard& ClipboardOf(const AppContext& ctx) {
    // Built on first call and shared by every context that names no clipboard.
    static QtTextClipboard system;
    return ctx.clipboard ? *ctx.clipboard : system;
}
