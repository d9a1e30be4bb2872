/*
 * Helpers for the grid and window tests. RecordingOwner acts as a grid's owner: it turns each
 * notification and each command into one line of text in a shared log, in the order they arrive,
 * and it answers notifications through an optional hook. The input helpers send key and mouse
 * events through QApplication, so routing and focus-on-click work as they do with real input. A
 * test installs the owner, sets the hook if it needs one, drives the widget with the input
 * helpers, and then compares the whole log in a single assertion.
 */
#pragma once

#include "grid/ui/CDataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <functional>
#include <ostream>

// Readable failure messages for the text logs below.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Records every notification of a grid as one line of text, so that a test
// can assert the order in one comparison, and answers through a hook.
struct RecordingOwner : CDataGridOwner {
    // One entry for each call of onGridNotify or onGridCommand, in arrival order. Nothing here
    // clears it, so a test that checks several phases clears it itself.
    QStringList log;
    // The value that onGridNotify returns. When no hook is set, every notification is answered
    // with 0. The hook runs after the line has been logged, so the log already shows the
    // notification it is answering.
    std::function<int(DataGridNotify&)> answer;

    static QString name(DGN code) {
        switch (code) {
        case DGN_QUERY_COMMAND:
            return QStringLiteral("QUERY_COMMAND");
        case DGN_COMMAND:
            return QStringLiteral("COMMAND");
        case DGN_CELL_CHANGED:
            return QStringLiteral("CELL_CHANGED");
        case DGN_BEGIN_EDIT:
            return QStringLiteral("BEGIN_EDIT");
        case DGN_CURSOR_MOVED:
            return QStringLiteral("CURSOR_MOVED");
        case DGN_EDIT_REFUSED:
            return QStringLiteral("EDIT_REFUSED");
        case DGN_CHAR:
            return QStringLiteral("CHAR");
        case DGN_START_PAGE_CLICK:
            return QStringLiteral("START_PAGE_CLICK");
        }
        // A code not named in the switch logs as "?", so an unexpected notification still shows up
        // as a mismatch in the comparison.
        return QStringLiteral("?");
    }

    // Each line is the code's name plus the fields that code carries. For example, command 5 on
    // row 3, column 2 is logged as "COMMAND 5 at 3,2".
    int onGridNotify(DataGridNotify& n) override {
        QString line = name(n.code);
        switch (n.code) {
        case DGN_CURSOR_MOVED:
            line += QStringLiteral(" %1,%2 sel=%3").arg(n.row).arg(n.column).arg(n.selected);
            break;
        case DGN_QUERY_COMMAND:
        case DGN_COMMAND:
            line += QStringLiteral(" %1 at %2,%3").arg(n.command).arg(n.row).arg(n.column);
            break;
        case DGN_CELL_CHANGED:
            line +=
                QStringLiteral(" %1,%2 item=%3 '%4'").arg(n.row).arg(n.column).arg(n.itemValue).arg(n.text);
            break;
        case DGN_BEGIN_EDIT:
            line += QStringLiteral(" %1,%2 '%3'").arg(n.row).arg(n.column).arg(n.text);
            break;
        case DGN_EDIT_REFUSED:
            line += QStringLiteral(" %1,%2").arg(n.row).arg(n.column);
            break;
        case DGN_CHAR:
            line += QStringLiteral(" '%1' at %2,%3").arg(n.character).arg(n.row).arg(n.column);
            break;
        case DGN_START_PAGE_CLICK:
            // A start-page click is logged by its kind and item value, with no row or column.
            line += QStringLiteral(" kind=%1 value=%2").arg(n.kind).arg(n.itemValue);
            break;
        }
        log << line;
        return answer ? answer(n) : 0;
    }

    // Commands share the log with notifications, so a test can check their order relative to each
    // other. The grid pointer is ignored, and a code that is not listed adds no line.
    void onGridCommand(CDataGrid*, DGC code) override {
        switch (code) {
        case DGC_SELCHANGE:
            log << QStringLiteral("SELCHANGE");
            break;
        case DGC_ROWADDED:
            log << QStringLiteral("ROWADDED");
            break;
        case DGC_COLRESIZED:
            log << QStringLiteral("COLRESIZED");
            break;
        case DGC_HEADERCLICK:
            log << QStringLiteral("HEADERCLICK");
            break;
        }
    }

    // The lines that are not queries (menus ask once per command).
    QStringList withoutQueries() const {
        QStringList out;
        for (const QString& l : log)
            if (!l.startsWith(QLatin1String("QUERY_COMMAND")))
                out << l;
        return out;
    }
};

// Input as the window system would deliver it: keys go to the focus widget,
// mouse events to the widget under the test's point, both through the
// application so that focus-on-click happens.
inline void sendKey(QWidget* fallback, int key, const QString& text = QString(),
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // A key goes to the widget that has focus. The fallback is used only when no widget has focus,
    // for example before the window has been activated.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    // Focus is looked up again because the press may have moved it, for instance by opening an
    // editor. The release then reaches the widget that holds focus now.
    target = QApplication::focusWidget() ? QApplication::focusWidget() : fallback;
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

inline void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos,
                      Qt::MouseButton button = Qt::LeftButton, Qt::MouseButtons buttons = Qt::NoButton) {
    // A press or a double-click counts its own button among the held buttons. A release keeps only
    // the buttons passed in.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        buttons |= button;
    // A move is not caused by any button, so it reports none.
    if (type == QEvent::MouseMove)
        button = Qt::NoButton;
    // The global position is derived from the widget, so code that reads it, such as code placing
    // a popup, gets a point that matches the local one.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void click(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(widget, QEvent::MouseButtonPress, pos, button);
    sendMouse(widget, QEvent::MouseButtonRelease, pos, button);
}

inline void doubleClick(QWidget* widget, const QPoint& pos) {
    // The sequence is press, release, double-click, release, which is how a real double click
    // arrives. Handlers that react to the first click therefore still run.
    click(widget, pos);
    sendMouse(widget, QEvent::MouseButtonDblClick, pos);
    sendMouse(widget, QEvent::MouseButtonRelease, pos);
}

// Shows a top-level window and makes it the active one, as a click would.
inline void showActive(QWidget* window) {
    window->show();
    // The window is both asked to activate and set as the active window, so it is active even
    // where activateWindow has no effect. processEvents then delivers the activation and focus
    // events before the test goes on.
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}
