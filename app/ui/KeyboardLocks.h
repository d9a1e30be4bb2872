#pragma once

#include <QObject>

// Caps Lock and Num Lock, for the status bar.
//
// Qt reports Shift, Ctrl, Alt and the keypad as modifiers, but not the lock
// keys. Where the platform can be asked (the X11 keyboard extension's
// indicators through Qt's X11 interface, GetKeyState on Windows), the state
// is read again on every key press or release and whenever the program
// becomes active, so a lock switched in another program shows as soon as the
// user comes back. Where it cannot (Wayland, the offscreen platform), each
// press of Caps Lock or Num Lock delivered to one of the program's windows
// toggles the known state, which starts off.
class KeyboardLocks : public QObject {
    Q_OBJECT
  public:
    explicit KeyboardLocks(QObject* parent = nullptr);
    ~KeyboardLocks() override;

    bool capsLock() const { return m_caps; }
    bool numLock() const { return m_num; }
    // True when the state comes from the platform rather than from counting presses.
    bool fromPlatform() const { return m_platform; }
    // Reads the platform state again (no change when it cannot be read).
    void update();

  signals:
    void changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void set(bool caps, bool num);

    bool m_caps = false;
    bool m_num = false;
    bool m_platform = false;
};
