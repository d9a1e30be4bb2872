/*
 * Builds the colour scheme dialog: three groups of a background row and a text row, each with a
 * swatch and a "..." button that opens a colour chooser, plus a sample table and a menu for copy,
 * paste, reset and default. m_scheme is the working copy every edit writes to; refresh pushes it
 * to the swatches and to the sample, which reads it through a pointer. The chooser writes each
 * colour change into m_scheme at once and on closing keeps the chosen colour or restores the
 * scheme it started from. Scheme text passes through the TextClipboard, with SchemeToText and
 * TextToScheme converting each way.
 */
#include "grid/ui/CEditColorScheme.h"

#include "base/Prompter.h"
#include "base/StringTable.h"
#include "base/TextClipboard.h"
#include "base/ui/WindowTitle.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Both conversions carry only red, green and blue; any alpha is dropped.
QColor toQColor(ColorRef c) {
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}
ColorRef fromQColor(const QColor& c) {
    return MakeColorRef(c.red(), c.green(), c.blue());
}

// A framed rectangle filled with one colour.
class Swatch : public QWidget {
  public:
    explicit Swatch(QWidget* parent) : QWidget(parent) { setMinimumSize(48, 20); }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_color);
        p.setPen(QPen(palette().color(QPalette::Dark), 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

  private:
    QColor m_color;
};

// Three rows, weekday, Sunday and holiday, painted the way the time sheet
// grid paints them.
class SchemeSample : public QWidget {
  public:
    // Keeps a pointer to the dialog's working scheme, so each repaint shows its current colours;
    // that scheme must outlive the widget.
    SchemeSample(const _COLOR_SCHEME* scheme, QWidget* parent) : QWidget(parent), m_scheme(scheme) {
        setMinimumHeight(90);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QLocale locale;
        const QString names[3] = {S(Str::SchemeSampleWeekday), S(Str::SchemeSampleSunday),
                                  S(Str::SchemeSampleHoliday)};
        // The short time format without seconds, as the time sheet shows times.
        QString format = locale.timeFormat(QLocale::ShortFormat);
        // Drops seconds together with the separator before them, e.g. "HH:mm:ss" becomes "HH:mm".
        format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
        const QString values[3] = {locale.toString(QTime(8, 30), format),
                                   locale.toString(QTime(12, 15), format),
                                   locale.toString(QTime(17, 45), format)};
        const QFontMetrics fm(font());
        constexpr int pad = 5;
        int nameW = 0;
        int valueW = 0;
        // Each column is as wide as its widest text plus padding on both sides; the table is then
        // centred in the widget.
        for (int i = 0; i < 3; ++i) {
            nameW = std::max(nameW, fm.horizontalAdvance(names[i]));
            valueW = std::max(valueW, fm.horizontalAdvance(values[i]));
        }
        nameW += 2 * pad;
        valueW += 2 * pad;
        const int rowH = fm.height() + 2 * pad;
        const int tableW = nameW + valueW;
        const int tableH = 3 * rowH;
        const int x0 = (width() - tableW) / 2;
        const int y0 = (height() - tableH) / 2;
        // Grid lines use the Light palette colour darkened through DarkenColor by 20.
        const QColor line = toQColor(DarkenColor(fromQColor(palette().color(QPalette::Light)), 20));
        for (int i = 0; i < 3; ++i) {
            // Scheme entries come in pairs, background at 2i and text at 2i+1, for the weekday,
            // Sunday and holiday rows in that order.
            const ColorRef bg = (*m_scheme)[2 * i];
            const ColorRef fg = (*m_scheme)[2 * i + 1];
            const QRect row(x0, y0 + i * rowH, tableW, rowH);
            p.fillRect(row, toQColor(bg));
            p.setPen(toQColor(fg));
            p.drawText(QRect(row.left(), row.top(), nameW, rowH), Qt::AlignCenter, names[i]);
            p.drawText(QRect(row.left() + nameW, row.top(), valueW, rowH), Qt::AlignCenter, values[i]);
        }
        // Lines are drawn after every row fill, so no fill covers them.
        p.setPen(QPen(line, 0));
        p.drawRect(x0, y0, tableW, tableH);
        for (int i = 1; i < 3; ++i)
            p.drawLine(x0, y0 + i * rowH, x0 + tableW, y0 + i * rowH);
        p.drawLine(x0 + nameW, y0, x0 + nameW, y0 + tableH);
    }

  private:
    const _COLOR_SCHEME* m_scheme;
};

} // namespace

CEditColorScheme::CEditColorScheme(const _COLOR_SCHEME& scheme, TextClipboard& clipboard, QWidget* parent)
    : QDialog(parent), m_original(scheme), m_scheme(scheme), m_clipboard(clipboard) {
    setWindowTitle(S(Str::SchemeDlgTitle));
    FitWidthToTitle(this);
    auto* layout = new QVBoxLayout(this);
    auto* groups = new QHBoxLayout;
    const Str titles[3] = {Str::SchemeWeekdays, Str::SchemeSundays, Str::SchemeHolidays};
    // Group g holds entries 2g (background, grid row 0) and 2g+1 (text, grid row 1), the same
    // pairing the sample uses.
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(S(titles[g]), this);
        auto* grid = new QGridLayout(box);
        for (int k = 0; k < 2; ++k) {
            const int index = 2 * g + k;
            grid->addWidget(new QLabel(S(k == 0 ? Str::SchemeBackground : Str::SchemeText), box), k, 0);
            auto* swatch = new Swatch(box);
            m_swatches[std::size_t(index)] = swatch;
            grid->addWidget(swatch, k, 1);
            auto* button = new QPushButton(QStringLiteral("..."), box);
            button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
            // Not auto-default, so a focused "..." button does not take Enter away from the
            // dialog's default button.
            button->setAutoDefault(false);
            m_buttons[std::size_t(index)] = button;
            grid->addWidget(button, k, 2);
            connect(button, &QPushButton::clicked, this, [this, index] { openColorChooser(index); });
        }
        groups->addWidget(box);
    }
    layout->addLayout(groups);
    layout->addWidget(new QLabel(S(Str::SchemeSample), this));
    m_sample = new SchemeSample(&m_scheme, this);
    // Stretch factor 1 gives the sample any extra height.
    layout->addWidget(m_sample, 1);

    auto* bottom = new QHBoxLayout;
    m_menuButton = new QPushButton(QStringLiteral("..."), this);
    m_menuButton->setAutoDefault(false);
    m_menuButton->setFixedWidth(m_menuButton->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    connect(m_menuButton, &QPushButton::clicked, this, &CEditColorScheme::openSchemeMenu);
    bottom->addWidget(m_menuButton);
    bottom->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    // Fills the swatches from the starting scheme.
    refresh();
}

void CEditColorScheme::setScheme(const _COLOR_SCHEME& scheme) {
    m_scheme = scheme;
    refresh();
}

QColor CEditColorScheme::swatchColor(int index) const {
    // An index outside the scheme gives an invalid QColor.
    if (index < 0 || index >= _COLOR_SCHEME::Count)
        return QColor();
    // The cast holds because the constructor fills every slot with a Swatch.
    return static_cast<Swatch*>(m_swatches[std::size_t(index)])->color();
}

void CEditColorScheme::refresh() {
    for (int i = 0; i < _COLOR_SCHEME::Count; ++i)
        static_cast<Swatch*>(m_swatches[std::size_t(i)])->setColor(toQColor(m_scheme[i]));
    m_sample->update();
}

void CEditColorScheme::beep() {
    // Errors sound through the prompter when one is set, otherwise through the application beep.
    if (m_prompter)
        m_prompter->sound(PromptSound::Error);
    else
        QApplication::beep();
}

QColorDialog* CEditColorScheme::openColorChooser(int index) {
    // Refuses an index outside the scheme and a second chooser while one is open; m_chooser is a
    // QPointer, so it becomes null once the chooser, deleted on close, is gone.
    if (index < 0 || index >= _COLOR_SCHEME::Count || m_chooser)
        return nullptr;
    // The whole scheme is snapshotted so that cancelling can restore it exactly, whatever the live
    // preview wrote.
    const _COLOR_SCHEME before = m_scheme;
    auto* chooser = new QColorDialog(toQColor(m_scheme[index]), this);
    chooser->setOption(QColorDialog::DontUseNativeDialog);
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    m_chooser = chooser;
    // Live preview: each valid colour the user moves to is written into the scheme and shown at
    // once.
    connect(chooser, &QColorDialog::currentColorChanged, this, [this, index](const QColor& color) {
        if (!color.isValid())
            return;
        m_scheme[index] = fromQColor(color);
        refresh();
    });
    // Accepting stores the selected colour, which may differ from the last previewed one; any
    // other result restores the snapshot.
    connect(chooser, &QDialog::finished, this, [this, before, index, chooser](int result) {
        if (result == QDialog::Accepted)
            m_scheme[index] = fromQColor(chooser->selectedColor());
        else
            m_scheme = before;
        refresh();
    });

    // Beside the scheme dialog: Sundays to its right, the others to its left,
    // on the other side when the screen has no room there.
    chooser->adjustSize();
    const QRect self = frameGeometry();
    const QSize size = chooser->frameGeometry().size();
    const QRect work = screen() ? screen()->availableGeometry() : QRect();
    // Only the two Sunday entries prefer the right-hand side.
    const bool preferRight = index == _COLOR_SCHEME::SundayBackground || index == _COLOR_SCHEME::SundayText;
    const int leftX = self.left() - size.width();
    const int rightX = self.right() + 1;
    bool right = preferRight;
    if (work.isValid()) {
        // The side switches only when the preferred one overflows the work area and the other
        // fits; if neither fits, the preferred side stays. E.g. self.right 999, chooser width 400,
        // work right 1279: rightX is 1000, 1400 > 1280, so a Sunday chooser goes left if leftX is
        // on screen.
        if (right && rightX + size.width() > work.right() + 1 && leftX >= work.left())
            right = false;
        else if (!right && leftX < work.left() && rightX + size.width() <= work.right() + 1)
            right = true;
    }
    chooser->move(right ? rightX : leftX, self.top());
    // open() shows the chooser window-modal and returns at once; the result arrives through the
    // finished connection.
    chooser->open();
    return chooser;
}

bool CEditColorScheme::clipboardHoldsScheme() const {
    const std::optional<QString> text = m_clipboard.text();
    // True only when the clipboard has text that parses as a scheme; the parsed scheme is not
    // kept.
    return text && TextToScheme(*text, nullptr);
}

bool CEditColorScheme::copyScheme() {
    const QString text = SchemeToText(m_scheme);
    // The text is read back, and the copy counts as done only when the clipboard returns exactly
    // what was written.
    return m_clipboard.setText(text) && m_clipboard.text() == text;
}

bool CEditColorScheme::pasteScheme() {
    const std::optional<QString> text = m_clipboard.text();
    _COLOR_SCHEME read;
    // Missing or unparsable text leaves the scheme untouched.
    if (!text || !TextToScheme(*text, &read))
        return false;
    setScheme(read);
    return true;
}

bool CEditColorScheme::runSchemeCommand(int command) {
    // A failed copy or paste beeps and returns false; Reset goes back to the scheme the dialog
    // opened with, Default to DefaultColorScheme; unknown commands return false without a sound.
    switch (command) {
    case CmdCopy:
        if (!copyScheme()) {
            beep();
            return false;
        }
        return true;
    case CmdPaste:
        if (!pasteScheme()) {
            beep();
            return false;
        }
        return true;
    case CmdReset:
        setScheme(m_original);
        return true;
    case CmdDefault:
        setScheme(DefaultColorScheme());
        return true;
    default:
        return false;
    }
}

void CEditColorScheme::buildSchemeMenu(QMenu& menu) {
    menu.addAction(S(Str::SchemeMenuCopy))->setData(int(CmdCopy));
    QAction* paste = menu.addAction(S(Str::SchemeMenuPaste));
    paste->setData(int(CmdPaste));
    // Paste is enabled only if the clipboard held a scheme when the menu was built.
    paste->setEnabled(clipboardHoldsScheme());
    menu.addSeparator();
    menu.addAction(S(Str::SchemeMenuReset))->setData(int(CmdReset));
    menu.addAction(S(Str::SchemeMenuDefault))->setData(int(CmdDefault));
}

void CEditColorScheme::openSchemeMenu() {
    QMenu menu(this);
    buildSchemeMenu(menu);
    // The menu opens at the button's lower-left corner.
    const QPoint at = m_menuButton->mapToGlobal(QPoint(0, m_menuButton->height()));
    // A menu runner, when set, takes the place of exec and decides which action comes back.
    QAction* chosen = m_menuRunner ? m_menuRunner(menu, at) : menu.exec(at);
    // A disabled action is ignored even when the runner returns it.
    if (chosen && chosen->isEnabled())
        runSchemeCommand(chosen->data().toInt());
}
