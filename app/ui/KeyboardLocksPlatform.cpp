// The lock keys as the platform reports them. Kept apart from the rest of the
// program because the X11 headers define macros (KeyPress, None, Bool) that
// clash with Qt's names.

#include <QGuiApplication>

#if defined(QM_HAVE_X11) && QT_CONFIG(xcb)
#include <X11/XKBlib.h>
#endif
#ifdef _WIN32
#include <windows.h>
#endif

bool ReadPlatformKeyboardLocks(bool& caps, bool& num) {
#if defined(QM_HAVE_X11) && QT_CONFIG(xcb)
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    // The indicators by name: their index differs between keyboard maps.
    auto indicator = [display](const char* name, bool& on) {
        const Atom atom = XInternAtom(display, name, True);
        if (atom == None)
            return false;
        Bool state = False;
        if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
            return false;
        on = state;
        return true;
    };
    return indicator("Caps Lock", caps) && indicator("Num Lock", num);
#elif defined(_WIN32)
    caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    num = (GetKeyState(VK_NUMLOCK) & 1) != 0;
    return true;
#else
    (void)caps;
    (void)num;
    return false;
#endif
}
