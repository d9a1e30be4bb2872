/*
 * Builds the General preferences page and the tabbed dialog that holds the pages. The page's
 * database button compacts right away, while its two check boxes are written to the settings only
 * through apply. The dialog lets the user leave a tab or press OK only when the current page's
 * leave() agrees, then applies every page and closes.
 */
#include "app/ui/CPreferences.h"

#include "app/Preferences.h"
#include "base/StringTable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CSettingsGeneral::CSettingsGeneral(const AppContext& ctx, Settings& settings, Database& db, QWidget* parent)
    : PreferencesPage(parent), m_ctx(ctx), m_settings(settings), m_db(db) {
    auto* group = new QGroupBox(S(Str::PrefsDatabaseGroup), this);
    auto* compact = new QPushButton(S(Str::PrefsCompactButton), group);
    auto* text = new QLabel(S(Str::PrefsCompactText), group);
    text->setWordWrap(true);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(compact);
    groupLayout->addWidget(text, 1);
    // Compacting runs at once on the click, whether the dialog later ends with OK or Cancel.
    connect(compact, &QPushButton::clicked, this, [this] { CompactDatabase(m_db, m_ctx); });

    m_autoLoad = new QCheckBox(S(Str::PrefsAutoLoad), this);
    m_requireReturn = new QCheckBox(S(Str::PrefsRequireReturn), this);
    // The boxes start from the current settings; apply writes them back.
    m_autoLoad->setChecked(settings.autoLoadLastEmployee);
    m_requireReturn->setChecked(settings.requireReturnInGrid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(m_autoLoad);
    layout->addWidget(m_requireReturn);
    layout->addStretch();
}

void CSettingsGeneral::apply() {
    ApplyGeneralPreferences(m_ctx, m_settings, m_autoLoad->isChecked(), m_requireReturn->isChecked());
}

CPreferencesSheet::CPreferencesSheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle(S(Str::PrefsTitle));
    m_tabs = new QTabWidget(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPreferencesSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    // m_current is the tab being left. If its page refuses to be left, the tab is switched back
    // with signals blocked, so this handler is not run again for the switch back.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_current)
            return;
        auto* page = qobject_cast<PreferencesPage*>(m_tabs->widget(m_current));
        if (page && !page->leave()) {
            const QSignalBlocker block(m_tabs);
            m_tabs->setCurrentIndex(m_current);
            // The page has put the focus on the field to correct.
            if (!page->isAncestorOf(QApplication::focusWidget()))
                page->setFocus();
            return;
        }
        m_current = index;
    });
}

void CPreferencesSheet::addPage(PreferencesPage* page, const QString& title) {
    m_tabs->addTab(page, title);
}

void CPreferencesSheet::accept() {
    auto* current = qobject_cast<PreferencesPage*>(m_tabs->currentWidget());
    // Only the current page is checked here; the other pages were checked when they were left.
    if (current && !current->leave())
        return;
    // Every page is applied before the dialog closes, including pages the user never opened.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto* page = qobject_cast<PreferencesPage*>(m_tabs->widget(i)))
            page->apply();
    QDialog::accept();
}
