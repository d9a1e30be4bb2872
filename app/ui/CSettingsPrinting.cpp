/*
 * Builds the Printing page's fields from Settings and keeps a sample label drawn in the chosen
 * font and size. leave() gathers the fields into a PrintingForm through form(), has
 * CheckPrintingForm judge it, focuses any field the check names and keeps the result in m_checked.
 * apply() writes the form through ApplyPrintingPreferences only when that last check accepted it.
 * The constructor and fillWithDefaults() both go through selectFont() and updateSample(), so the
 * stored font and the default font are matched the same way.
 */
#include "app/ui/CSettingsPrinting.h"

#include "base/StringTable.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

CSettingsPrinting::CSettingsPrinting(const AppContext& ctx, Settings& settings, QWidget* parent)
    : PreferencesPage(parent), m_ctx(ctx), m_settings(settings) {
    auto* group = new QGroupBox(S(Str::PrnGroup), this);
    m_autoPrint = new QCheckBox(S(Str::PrnAutoPrint), group);

    m_font = new QComboBox(group);
    m_font->addItems(UniqueFontFamilies(QFontDatabase::families()));
    m_font->setMaxVisibleItems(16);
    m_size = new QComboBox(group);
    // Size and spacing accept any typed text, and CheckPrintingForm in leave() decides whether it
    // is usable.
    m_size->setEditable(true);
    m_size->addItems(FontSizeChoices());
    m_spacing = new QComboBox(group);
    m_spacing->setEditable(true);
    m_spacing->addItems(SpacingChoices());

    m_sample = new QLabel(S(Str::PrnSample), group);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setAutoFillBackground(true);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setMinimumSize(180, 70);
    // The sample takes the tooltip colours, which set it apart from the page around it.
    QPalette tip = m_sample->palette();
    tip.setColor(QPalette::Window, palette().color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, palette().color(QPalette::ToolTipText));
    m_sample->setPalette(tip);

    m_includeDate = new QCheckBox(S(Str::PrnIncDate), group);
    m_fillComments = new QCheckBox(S(Str::PrnFillComments), group);
    m_checkErrors = new QCheckBox(S(Str::PrnCheckErrors), group);
    auto* defaults = new QPushButton(S(Str::PrnDefaults), group);
    defaults->setAutoDefault(false);

    auto* fontLabel = new QLabel(S(Str::PrnFontName), group);
    auto* sizeLabel = new QLabel(S(Str::PrnFontSize), group);
    auto* spacingLabel = new QLabel(S(Str::PrnSpacing), group);
    fontLabel->setBuddy(m_font);
    sizeLabel->setBuddy(m_size);
    spacingLabel->setBuddy(m_spacing);
    auto* fields = new QFormLayout;
    fields->addRow(fontLabel, m_font);
    fields->addRow(sizeLabel, m_size);
    fields->addRow(spacingLabel, m_spacing);
    auto* fontRow = new QHBoxLayout;
    fontRow->addLayout(fields, 1);
    fontRow->addWidget(m_sample, 1);

    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_autoPrint);
    groupLayout->addLayout(fontRow);
    groupLayout->addWidget(m_includeDate);
    groupLayout->addWidget(m_fillComments);
    groupLayout->addWidget(m_checkErrors);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(defaults);
    groupLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch();

    selectFont(settings.printingFontName);
    m_size->setEditText(FontSizeText(settings.printingFontSize, ctx.userLocale));
    // Only the magnitude of the stored spacing is shown, so a negative value appears without its
    // sign.
    m_spacing->setEditText(QString::number(std::abs(settings.printingTblSpacing)));
    m_autoPrint->setChecked(settings.autoPrintHourlog);
    m_includeDate->setChecked(settings.printingIncDtTm);
    m_fillComments->setChecked(settings.printingFillCmntCol);
    m_checkErrors->setChecked(settings.check4ErrsBfrPrnt);
    // The sample is drawn once from the starting values before the signals are connected.
    updateSample();

    // Only the font and the size change the sample, so spacing has no connection here.
    connect(m_font, &QComboBox::currentIndexChanged, this, &CSettingsPrinting::updateSample);
    connect(m_size, &QComboBox::editTextChanged, this, &CSettingsPrinting::updateSample);
    connect(defaults, &QPushButton::clicked, this, &CSettingsPrinting::fillWithDefaults);
}

// MatchFontName looks the name up among the listed families. A non-empty name that matches none is
// inserted, trimmed, before the first family that does not compare lower without regard to case.
// With Arial, Courier and Verdana listed, Tahoma goes in at index 2, between Courier and Verdana.
// An empty name leaves the index at -1, so no font is current.
void CSettingsPrinting::selectFont(const QString& name) {
    QStringList fonts;
    for (int i = 0; i < m_font->count(); ++i)
        fonts << m_font->itemText(i);
    int index = MatchFontName(fonts, name);
    // A font this machine lacks (Tahoma, the default, on most Linux desktops)
    // still shows, so the page can be left as it is; the printed page names
    // fallbacks after it.
    if (index < 0 && !name.trimmed().isEmpty()) {
        index = 0;
        while (index < fonts.size() && QString::compare(fonts[index], name, Qt::CaseInsensitive) < 0)
            ++index;
        m_font->insertItem(index, name.trimmed());
    }
    m_font->setCurrentIndex(index);
}

// All four switches are turned on, the font is set to Tahoma, the size to 16 and the spacing to 1,
// and the sample is then redrawn.
void CSettingsPrinting::fillWithDefaults() {
    for (QCheckBox* box : {m_autoPrint, m_includeDate, m_fillComments, m_checkErrors})
        box->setChecked(true);
    selectFont(QStringLiteral("Tahoma"));
    m_size->setEditText(QStringLiteral("16"));
    m_spacing->setEditText(QStringLiteral("1"));
    updateSample();
}

// The sample starts from its current font, so when no font is current or the size does not parse,
// the last family or size stays.
void CSettingsPrinting::updateSample() {
    QFont font = m_sample->font();
    if (m_font->currentIndex() >= 0)
        font.setFamily(m_font->currentText());
    bool ok = false;
    // The size is read in the user's locale, so "10,5" is 10.5 where a comma marks the decimals.
    // Sizes are capped at 48: a size of 72 is drawn at 48.
    const double points = m_ctx.userLocale.toDouble(m_size->currentText().trimmed(), &ok);
    // The sample stays readable in the box whatever is typed.
    if (ok && points > 0)
        font.setPointSizeF(std::min(points, 48.0));
    m_sample->setFont(font);
}

// No current font gives an empty name. Size and spacing go out as raw text for the check to parse.
PrintingForm CSettingsPrinting::form() const {
    PrintingForm f;
    f.fontName = m_font->currentIndex() >= 0 ? m_font->currentText() : QString();
    f.sizeText = m_size->currentText();
    f.spacingText = m_spacing->currentText();
    f.autoPrint = m_autoPrint->isChecked();
    f.includeDate = m_includeDate->isChecked();
    f.fillComments = m_fillComments->isChecked();
    f.checkErrors = m_checkErrors->isChecked();
    return f;
}

// On refusal, focus goes to the field the check names. Size and spacing also have their text
// selected, so retyping replaces it.
bool CSettingsPrinting::leave() {
    m_checked = CheckPrintingForm(form(), *m_ctx.prompter, m_ctx.userLocale);
    switch (m_checked.focus) {
    case PrintingField::FontName:
        m_font->setFocus();
        break;
    case PrintingField::FontSize:
        m_size->setFocus();
        m_size->lineEdit()->selectAll();
        break;
    case PrintingField::Spacing:
        m_spacing->setFocus();
        m_spacing->lineEdit()->selectAll();
        break;
    case PrintingField::None:
        break;
    }
    return m_checked.accepted;
}

void CSettingsPrinting::apply() {
    // Every visit ends with leave(), so a page that was shown has been checked
    // with its final values; a page never shown has nothing new to write.
    if (m_checked.accepted)
        (void)ApplyPrintingPreferences(m_ctx, m_settings, form(), m_checked); // it tells of a failure itself
}
