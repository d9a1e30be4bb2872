#include "base/ui/WindowTitle.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

void FitWidthToTitle(QWidget* window) {
    if (!window)
        return;
    // The window manager draws the title; its font is close to the program's
    // own in bold on the usual desktops, and icon, buttons and margins take
    // about eight line heights.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    const int needed = fm.horizontalAdvance(window->windowTitle()) + fm.height() * 8;
    window->setMinimumWidth(std::max(window->minimumWidth(), needed));
    // A layout that fixes the size overrides the minimum: tell the layout.
    if (auto* box = qobject_cast<QBoxLayout*>(window->layout());
        box && (box->direction() == QBoxLayout::TopToBottom || box->direction() == QBoxLayout::BottomToTop)) {
        const QMargins m = box->contentsMargins();
        box->addStrut(needed - m.left() - m.right());
    } else if (auto* grid = qobject_cast<QGridLayout*>(window->layout())) {
        // A message box sizes itself to its layout: a row across it holds the width.
        const QMargins m = grid->contentsMargins();
        grid->addItem(
            new QSpacerItem(needed - m.left() - m.right(), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    }
}
