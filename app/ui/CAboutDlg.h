#pragma once

#include <QDialog>

// "About Quillmark - Time Sheet": the icon, the title and the version.
class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
