#pragma once

#include <QLineEdit>

// The logon password box. It can be highlighted in pink (the flash that asks
// for the password), and it keeps Enter, Escape and Ctrl+Break to itself so
// that they neither close the window nor log off.
class CEdit2 : public QLineEdit {
    Q_OBJECT
  public:
    explicit CEdit2(QWidget* parent = nullptr);

    void setHighlight(bool on);
    bool highlight() const { return m_highlight; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void updateLook();
    bool m_highlight = false;
};
