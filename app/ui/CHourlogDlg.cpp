#include "app/ui/CHourlogDlg.h"

#include "app/StringTable.h"

#include <QApplication>
#include <QShowEvent>

CHourlogDlg::CHourlogDlg(const AppContext& ctx, StartUpState& state, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_state(state) {
    setWindowTitle(S(Str::MainTitle));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    applyPlacement();
}

void CHourlogDlg::applyPlacement() {
    const WindowRect& r = m_state.settings.windowRect;
    setGeometry(r.left, r.top, r.width(), r.height());
}

void CHourlogDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_state.settings.placementValid) {
        m_state.settings.placementValid = true;
        if (m_state.settings.windowMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void CHourlogDlg::done(int result) {
    shutdown();
    QDialog::done(result);
}

void CHourlogDlg::shutdown() {
    WaitCursor wait(*m_ctx.prompter);
    Settings& s = m_state.settings;
    if (s.placementValid) {
        s.windowMaximized = isMaximized();
        if (!isMinimized() && !isMaximized()) {
            const QRect g = frameGeometry();
            s.windowRect = WindowRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
    }
}
