#pragma once

#include "app/ui/CPreferences.h"
#include "exchange/PrintingSettings.h"

class QComboBox;
class QLabel;

// The Printing page: the printed time sheet's font, size, table spacing and
// four switches, with a live sample of the font.
class CSettingsPrinting : public PreferencesPage {
    Q_OBJECT
  public:
    CSettingsPrinting(const AppContext& ctx, Settings& settings, QWidget* parent = nullptr);
    bool leave() override;
    void apply() override;

    // Puts the defaults into the fields.
    void fillWithDefaults();

    QComboBox* fontList() const { return m_font; }
    QComboBox* sizeBox() const { return m_size; }
    QComboBox* spacingBox() const { return m_spacing; }
    QCheckBox* autoPrintBox() const { return m_autoPrint; }
    QCheckBox* includeDateBox() const { return m_includeDate; }
    QCheckBox* fillCommentsBox() const { return m_fillComments; }
    QCheckBox* checkErrorsBox() const { return m_checkErrors; }
    QLabel* sample() const { return m_sample; }

  private:
    PrintingForm form() const;
    void selectFont(const QString& name);
    void updateSample();

    const AppContext& m_ctx;
    Settings& m_settings;
    PrintingCheck m_checked;
    QComboBox* m_font;
    QComboBox* m_size;
    QComboBox* m_spacing;
    QLabel* m_sample;
    QCheckBox* m_autoPrint;
    QCheckBox* m_includeDate;
    QCheckBox* m_fillComments;
    QCheckBox* m_checkErrors;
};
