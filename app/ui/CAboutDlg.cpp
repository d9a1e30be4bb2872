/*
 * Builds the About dialog: the application icon at 48 by 48 beside the bold product name and the
 * version, with an OK button that accepts. The layout sets the dialog's size once, and the dialog
 * cannot be resized afterwards.
 */
#include "app/ui/CAboutDlg.h"

#include "base/AppInfo.h"
#include "base/StringTable.h"
#include "base/ui/WindowTitle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const QString title = QString::fromLatin1(AppInfo::kProductName);
    setWindowTitle(SF(Str::AboutTitle, {title}));
    auto* icon = new QLabel(this);
    // Falls back to the style's computer icon when no window icon has been set.
    const QIcon appIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                              : QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(48, 48));
    auto* name = new QLabel(title, this);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    auto* version = new QLabel(SF(Str::AboutVersion, {QString::fromLatin1(AppInfo::kVersion)}), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(text, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    FitWidthToTitle(this);
    // Fixed at the layout's preferred size, widened to at least 300 pixels or to the minimum width
    // in effect after FitWidthToTitle, whichever is larger.
    setFixedSize(sizeHint().expandedTo(QSize(std::max(300, minimumWidth()), 0)));
}
