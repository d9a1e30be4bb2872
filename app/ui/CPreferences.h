#pragma once

#include "base/AppContext.h"
#include "base/Settings.h"
#include "store/Database.h"

#include <QCheckBox>
#include <QDialog>
#include <QTabWidget>
#include <QWidget>

// A page of the Preferences sheet. A page checks its fields when it is left;
// a page that refuses keeps the focus.
class PreferencesPage : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    // True when the page's fields are fine to leave.
    virtual bool leave() { return true; }
    // Puts the page's values into effect (the sheet closed with OK).
    virtual void apply() = 0;
};

// The General page: compact the database, and two behaviour switches.
class CSettingsGeneral : public PreferencesPage {
    Q_OBJECT
  public:
    CSettingsGeneral(const AppContext& ctx, Settings& settings, Database& db, QWidget* parent = nullptr);
    void apply() override;

    QCheckBox* autoLoadBox() const { return m_autoLoad; }
    QCheckBox* requireReturnBox() const { return m_requireReturn; }

  private:
    const AppContext& m_ctx;
    Settings& m_settings;
    Database& m_db;
    QCheckBox* m_autoLoad;
    QCheckBox* m_requireReturn;
};

// The "Preferences" sheet: its pages in tabs, OK and Cancel.
class CPreferencesSheet : public QDialog {
    Q_OBJECT
  public:
    explicit CPreferencesSheet(QWidget* parent = nullptr);
    void addPage(PreferencesPage* page, const QString& title);
    QTabWidget* tabs() const { return m_tabs; }

    void accept() override;

  private:
    QTabWidget* m_tabs;
    int m_current = 0;
};
