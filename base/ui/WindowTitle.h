#pragma once

class QWidget;

// Keeps a small dialog at least as wide as its title needs in the title bar
// (the text in a bold title font plus room for the icon and the buttons), so
// that "Remove Employee Ann Lee" is not cut to "Remove Emplo...". Call once the
// title and the layout are set; the dialog may still grow with its contents.
void FitWidthToTitle(QWidget* window);
