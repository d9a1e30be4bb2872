#pragma once

#include "app/StartUp.h"

#include <QDialog>

// The main time sheet window.
class CHourlogDlg : public QDialog {
    Q_OBJECT
public:
    CHourlogDlg(const AppContext& ctx, StartUpState& state, QWidget* parent = nullptr);

    // Places the window where the settings say, maximised when it was.
    void applyPlacement();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void shutdown();

    const AppContext& m_ctx;
    StartUpState& m_state;
};
