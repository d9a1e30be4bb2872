#pragma once

#include "grid/ColorScheme.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include <QColorDialog>

class Prompter;
class QAction;
class QMenu;
class TextClipboard;
class QPushButton;

// The "Edit Job Color Scheme" dialog: the six colours of a job's scheme in
// three groups, a sample of the rows they paint, and copy and paste of the
// scheme as text.
class CEditColorScheme : public QDialog {
    Q_OBJECT
  public:
    using MenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
    enum SchemeCommand { CmdCopy = 1, CmdPaste, CmdReset, CmdDefault };

    // Copy and paste go through `clipboard`.
    CEditColorScheme(const _COLOR_SCHEME& scheme, TextClipboard& clipboard, QWidget* parent = nullptr);

    _COLOR_SCHEME scheme() const { return m_scheme; }
    void setScheme(const _COLOR_SCHEME& scheme);

    // Opens the colour chooser on one colour (index of _COLOR_SCHEME). It is
    // window-modal and reports every change at once; cancelling it puts the
    // scheme back as it was. Returns the chooser while it is open.
    QColorDialog* openColorChooser(int index);
    QColorDialog* colorChooser() const { return m_chooser; }

    // The scheme menu behind the lower-left "..." button.
    void buildSchemeMenu(QMenu& menu);
    void openSchemeMenu();
    bool runSchemeCommand(int command);
    bool copyScheme();
    bool pasteScheme();
    bool clipboardHoldsScheme() const;

    void setMenuRunner(MenuRunner runner) { m_menuRunner = std::move(runner); }
    void setPrompter(Prompter* prompter) { m_prompter = prompter; }

    QWidget* sampleWidget() const { return m_sample; }
    QColor swatchColor(int index) const;

  private:
    void refresh();
    void beep();

    _COLOR_SCHEME m_original;
    _COLOR_SCHEME m_scheme;
    std::array<QWidget*, _COLOR_SCHEME::Count> m_swatches{};
    std::array<QPushButton*, _COLOR_SCHEME::Count> m_buttons{};
    QWidget* m_sample = nullptr;
    QPushButton* m_menuButton = nullptr;
    QPointer<QColorDialog> m_chooser;
    MenuRunner m_menuRunner;
    Prompter* m_prompter = nullptr;
    TextClipboard& m_clipboard;
};
