/*
 * Tracks Caps Lock and Num Lock and emits changed() only when either one flips. The constructor
 * reads the platform once, and if that works, m_platform is set and update() reads it again on
 * every window key event and on every activation. Otherwise the state starts off and flips with
 * each Caps Lock or Num Lock press that is not an auto-repeat. After construction the flags change
 * only through set().
 */
#include "app/ui/KeyboardLocks.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <optional>

// In KeyboardLocksPlatform.cpp, away from the X11 headers' macros.
bool ReadPlatformKeyboardLocks(bool& caps, bool& num);

namespace {
struct LockState {
    bool caps = false;
    bool num = false;
};

// A failed read yields no value, so flags that were only partly filled in are never used.
std::optional<LockState> platformLocks() {
    LockState s;
    if (!ReadPlatformKeyboardLocks(s.caps, s.num))
        return std::nullopt;
    return s;
}
} // namespace

KeyboardLocks::KeyboardLocks(QObject* parent) : QObject(parent) {
    if (const std::optional<LockState> s = platformLocks()) {
        m_platform = true;
        m_caps = s->caps;
        m_num = s->num;
    }
    // Without an application object, only the state read at construction is kept.
    if (qGuiApp) {
        qGuiApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                update();
        });
    }
}

KeyboardLocks::~KeyboardLocks() = default;

void KeyboardLocks::set(bool caps, bool num) {
    if (caps == m_caps && num == m_num)
        return;
    m_caps = caps;
    m_num = num;
    emit changed();
}

void KeyboardLocks::update() {
    if (!m_platform)
        return;
    if (const std::optional<LockState> s = platformLocks())
        set(s->caps, s->num);
}

bool KeyboardLocks::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowActivate) {
        update();
    } else if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && qobject_cast<QWindow*>(watched)) {
        // A key event reaches the window once and then travels through the
        // widgets; only the window's copy counts, so a press counts once.
        if (m_platform) {
            update();
        } else if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are ignored, so holding a lock key down flips its state once.
            if (!key->isAutoRepeat()) {
                if (key->key() == Qt::Key_CapsLock)
                    set(!m_caps, m_num);
                else if (key->key() == Qt::Key_NumLock)
                    set(m_caps, !m_num);
            }
        }
    }
    // The event is never consumed, so it still reaches its target.
    return QObject::eventFilter(watched, event);
}
