/*
 * Shows a ForceRemoveView for one employee and lets the user schedule, move or cancel its removal
 * date. The view comes from OpenForceRemove at construction and from ForceRemoveSetDate on each
 * button press. showView copies it into the title, the labels and the buttons. Either core call
 * can report a failed read, which ends the dialog as Rejected, or a removal that is already due,
 * which ends it with StartRemoval instead of showing the view.
 */
#include "store/ui/CForceRemoveDlg.h"

#include "base/AppContext.h"
#include "base/StringTable.h"
#include "base/ui/WindowTitle.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CForceRemoveDlg::CForceRemoveDlg(const AppContext& ctx, Database& db, int employeeId, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_db(db), m_employeeId(employeeId) {
    auto* intro = new QLabel(S(Str::ForceRemoveIntro), this);
    intro->setWordWrap(true);
    m_name = new QLabel(this);
    m_name->setTextFormat(Qt::PlainText);
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setIndent(fontMetrics().averageCharWidth() * 4);
    auto* dateCaption = new QLabel(S(Str::ForceRemoveDateLabel), this);
    m_date = new QLabel(this);
    m_date->setTextFormat(Qt::PlainText);
    m_note = new QLabel(this);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setMinimumWidth(fontMetrics().averageCharWidth() * 56);
    // Two lines' room, so that the dialog keeps its size when the note changes.
    m_note->setMinimumHeight(fontMetrics().lineSpacing() * 3);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_schedule = new QPushButton(this);
    m_cancelRemoval = new QPushButton(S(Str::ForceRemoveCancel), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    // Close is the default button, so Enter closes the dialog without changing the date. Its
    // rejected signal ends the dialog as Rejected.
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Both buttons go through setDate: true asks the core to set or move the date, and false asks
    // it to cancel the removal.
    connect(m_schedule, &QPushButton::clicked, this, [this] { setDate(true); });
    connect(m_cancelRemoval, &QPushButton::clicked, this, [this] { setDate(false); });

    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateCaption);
    dateRow->addWidget(m_date, 1);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_schedule);
    actions->addWidget(m_cancelRemoval);
    actions->addStretch(1);
    actions->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_name);
    layout->addSpacing(fontMetrics().height() / 2);
    layout->addLayout(dateRow);
    layout->addWidget(m_note);
    layout->addLayout(actions);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The context's clock and the user's locale go to the core, which builds the date line and the
    // note from them.
    m_view = OpenForceRemove(m_db, *m_ctx.prompter, m_employeeId, m_ctx.clock->now(), m_ctx.userLocale);
    showView();
    m_schedule->setFocus();
}

int CForceRemoveDlg::exec() {
    // Checked before anything is shown: a failed read or a due removal returns at once, with
    // result() set to match.
    if (!m_view.loaded) {
        setResult(Rejected);
        return Rejected;
    }
    if (m_view.startRemoval) {
        setResult(StartRemoval);
        return StartRemoval;
    }
    return QDialog::exec();
}

void CForceRemoveDlg::setDate(bool schedule) {
    // Each press replaces the whole view, so nothing from the previous view is kept.
    m_view =
        ForceRemoveSetDate(m_db, *m_ctx.prompter, m_employeeId, schedule, *m_ctx.clock, m_ctx.userLocale);
    if (!m_view.loaded) {
        reject();
        return;
    }
    if (m_view.startRemoval) {
        done(StartRemoval);
        return;
    }
    showView();
    // A disabled button cannot keep the focus, so when cancelling is no longer offered the focus
    // returns to the schedule button.
    if (!m_cancelRemoval->isEnabled())
        m_schedule->setFocus();
}

void CForceRemoveDlg::showView() {
    // The title can change with each view, so FitWidthToTitle runs again after every title change.
    setWindowTitle(m_view.title);
    FitWidthToTitle(this);
    m_name->setText(m_view.name);
    m_date->setText(m_view.dateLine);
    m_note->setText(m_view.note);
    m_schedule->setText(m_view.scheduleButton);
    m_cancelRemoval->setEnabled(m_view.cancelEnabled);
}
