/*
 * Lists the windows of an MDI area and acts on the selected rows. FillList keeps m_windows
 * parallel to the rows, and Chosen turns the selection back into windows through that shared
 * index. Each selection change runs UpdateButtons, while saving and closing end by refilling the
 * list from the area. The window pointers are guarded, so a window destroyed while listed is
 * skipped.
 */
#include "CDlgWindows.h"

#include "CChildFrame.h"
#include "CToviImageDoc.h"
#include "EditorHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

CDlgWindows::CDlgWindows(QMdiArea* mdi, QWidget* parent) : QDialog(parent), m_pMdi(mdi)
{
    setObjectName(QStringLiteral("CDlgWindows"));
    // The caption is the command's menu text without its key mark and dots.
    setWindowTitle(ImageString(124).remove(QStringLiteral("(&W)")).remove(QStringLiteral("...")));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(ImageString(40420), this);
    left->addWidget(label);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("list"));
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setMinimumSize(260, 200);
    label->setBuddy(m_pList);
    left->addWidget(m_pList);
    layout->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [this, buttons](unsigned id, const char* name) {
        auto* b = new QPushButton(ImageString(id), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so a focused one would take over Enter;
        // switching that off leaves Enter to the activate button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_pActivate = button(40421, "activate");
    m_pActivate->setDefault(true);
    m_pSave = button(40422, "save");
    m_pClose = button(40423, "closeWindows");
    buttons->addStretch(1);
    QPushButton* done = button(40424, "close");
    layout->addLayout(buttons);
    connect(m_pActivate, &QPushButton::clicked, this, &CDlgWindows::OnActivate);
    connect(m_pSave, &QPushButton::clicked, this, &CDlgWindows::OnSave);
    connect(m_pClose, &QPushButton::clicked, this, &CDlgWindows::OnCloseWindows);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CDlgWindows::UpdateButtons);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CDlgWindows::OnActivate);
    FillList();
}

void CDlgWindows::FillList()
{
    // The rows go before the windows: a selection signal sent in between then finds no row without
    // its entry in m_windows.
    m_pList->clear();
    m_windows.clear();
    for (QMdiSubWindow* window : m_pMdi->subWindowList(QMdiArea::CreationOrder)) {
        // The window is appended before its row, because setCurrentRow can emit
        // itemSelectionChanged and Chosen would then look up m_windows at that row.
        m_windows.append(window);
        m_pList->addItem(window->windowTitle());
        if (window == m_pMdi->activeSubWindow())
            m_pList->setCurrentRow(m_pList->count() - 1);
    }
    // Called directly too, since a list that ends up with no selection may emit no signal and
    // would leave the buttons in their old state.
    UpdateButtons();
}

void CDlgWindows::UpdateButtons()
{
    const auto chosen = Chosen().size();
    // With two rows selected, save and close are enabled and activate is not.
    m_pActivate->setEnabled(chosen == 1);
    m_pSave->setEnabled(chosen > 0);
    m_pClose->setEnabled(chosen > 0);
}

QList<QMdiSubWindow*> CDlgWindows::Chosen() const
{
    QList<QMdiSubWindow*> chosen;
    for (int row = 0; row < m_pList->count(); ++row)
        if (m_pList->item(row)->isSelected() && m_windows[row])
            chosen.append(m_windows[row]);
    return chosen;
}

void CDlgWindows::OnActivate()
{
    const QList<QMdiSubWindow*> chosen = Chosen();
    // A double click arrives here without passing the button's enabled state, so the count is
    // checked again.
    if (chosen.size() != 1)
        return;
    m_pMdi->setActiveSubWindow(chosen.front());
    accept();
}

void CDlgWindows::OnSave()
{
    // Windows that are not a CChildFrame are passed over. Refilling afterwards also reduces the
    // selection to the active window's row.
    for (QMdiSubWindow* window : Chosen())
        if (auto* child = qobject_cast<CChildFrame*>(window))
            child->GetDocument()->DoSave(child->GetDocument()->GetPathName());
    // The titles lose their mark of unsaved changes.
    FillList();
}

void CDlgWindows::OnCloseWindows()
{
    // Each window asks its own save question; one the user keeps stays in the list.
    for (QMdiSubWindow* window : Chosen())
        window->close();
    FillList();
}
