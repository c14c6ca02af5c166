#include "CToolBarList.h"

#include "AppFileDialog.h"
#include "CWindowLoops.h"
#include "CommonFiles.h"
#include "FaxComposeServices.h"
#include "ShellText.h"
#include "UiString.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Every file the dialog may pick (the converter tells kinds apart itself), named in the
// program's language.
constexpr unsigned int IDS_ALL_FILES = 61442;

QString AllFilesFilter()
{
    return FileFilterToNameFilters(LoadUiString(IDS_ALL_FILES) + QStringLiteral("|*.*||")).join(QStringLiteral(";;"));
}
} // namespace

CToolBarList::CToolBarList(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(1);
    m_pCaption = new QLabel(this);
    top->addWidget(m_pCaption, 1);
    m_pBar = new QHBoxLayout;
    m_pBar->setSpacing(0);
    top->addLayout(m_pBar);
    layout->addLayout(top);
    m_pList = new QListWidget(this);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_pList, 1);
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] {
        UpdateBrowse();
        OnSelectionChanged();
    });
}

void CToolBarList::SetCaption(const QString& caption)
{
    m_pCaption->setText(caption);
}

QToolButton* CToolBarList::AddBarButton(const QString& name, const QIcon& icon, const QString& toolTip)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    m_pBar->addWidget(button);
    return button;
}

void CToolBarList::SetStandardButtons(unsigned buttons)
{
    QStyle* s = style();
    if (buttons & BTN_NEW)
        connect(AddBarButton(QStringLiteral("new"), s->standardIcon(QStyle::SP_FileDialogNewFolder), tr("New")),
                &QToolButton::clicked, this, &CToolBarList::OnNew);
    if (buttons & BTN_DELETE)
        connect(AddBarButton(QStringLiteral("delete"), s->standardIcon(QStyle::SP_DialogDiscardButton), tr("Delete")),
                &QToolButton::clicked, this, &CToolBarList::OnDelete);
    if (buttons & BTN_UP)
        connect(AddBarButton(QStringLiteral("up"), s->standardIcon(QStyle::SP_ArrowUp), tr("Up")),
                &QToolButton::clicked, this, [this] { Move(-1); });
    if (buttons & BTN_DOWN)
        connect(AddBarButton(QStringLiteral("down"), s->standardIcon(QStyle::SP_ArrowDown), tr("Down")),
                &QToolButton::clicked, this, [this] { Move(1); });
}

void CToolBarList::AddButton(const QPixmap& image, const QString& toolTip, int nID)
{
    connect(AddBarButton(QString::number(nID), QIcon(image), toolTip), &QToolButton::clicked, this,
            [this, nID] { OnClickButton(nID); });
}

void CToolBarList::EnableBrowseButton(bool bEnable)
{
    m_bBrowse = bEnable;
    if (bEnable && !m_pBrowse) {
        m_pBrowse = AddBarButton(QStringLiteral("browse"), QIcon(), tr("Browse"));
        m_pBrowse->setText(QStringLiteral("..."));
        // Hidden, it keeps its room: the other buttons stay where a second click expects them.
        QSizePolicy policy = m_pBrowse->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        m_pBrowse->setSizePolicy(policy);
        connect(m_pBrowse, &QToolButton::clicked, this, &CToolBarList::OnBrowse);
    }
    UpdateBrowse();
}

void CToolBarList::UpdateBrowse()
{
    // The browse button belongs to the entry being edited: it shows while one is selected.
    if (m_pBrowse)
        m_pBrowse->setVisible(m_bBrowse && GetSelItem() >= 0);
}

int CToolBarList::GetCount() const
{
    return m_pList->count();
}

QString CToolBarList::GetItemText(int nIndex) const
{
    const QListWidgetItem* item = m_pList->item(nIndex);
    return item ? item->data(Qt::UserRole).toString() : QString();
}

void CToolBarList::SetItemText(int nIndex, const QString& text, const QString& name, const QString& tip)
{
    QListWidgetItem* item = m_pList->item(nIndex);
    if (!item)
        return;
    // Working files all live in the same folders under names of a time: the entry shows the
    // name of the document it stands for, and the tooltip names that document's own path.
    item->setData(Qt::UserRole, text);
    item->setText(name.isEmpty() ? GetFileName(text) : name);
    item->setToolTip(tip.isEmpty() ? text : tip);
}

int CToolBarList::AddItem(const QString& text, const QString& name, const QString& tip)
{
    m_pList->addItem(QString());
    const int nIndex = m_pList->count() - 1;
    SetItemText(nIndex, text, name, tip);
    return nIndex;
}

QString CToolBarList::GetItemName(int nIndex) const
{
    const QListWidgetItem* item = m_pList->item(nIndex);
    return item ? item->text() : QString();
}

bool CToolBarList::RemoveItem(int nIndex)
{
    QListWidgetItem* item = m_pList->takeItem(nIndex);
    delete item;
    return item != nullptr;
}

int CToolBarList::GetSelItem() const
{
    // The current entry, not the selection: a click makes the entry current before it selects
    // it, so whoever hears of the change reads the entry clicked, not the one clicked before.
    return m_pList->currentRow();
}

void CToolBarList::SelectItem(int nIndex)
{
    m_pList->setCurrentRow(nIndex);
}

void CToolBarList::OnClickButton(int nID)
{
    SendMessage(m_hOwner, WM_COMMAND, WParam(nID));
}

void CToolBarList::OnSelectionChanged()
{
    if (m_bNotifySelection)
        SendMessage(m_hOwner, WM_FAXNEW_PREVIEWFILE);
}

void CToolBarList::OnBrowse()
{
    const int nSel = GetSelItem();
    if (nSel < 0)
        return;
    // The window is not freed under its file dialog; closed meanwhile, nothing changes.
    const CWindowLoops::Guard loop(this);
    const QString path = AppFileDialog(this, true, AllFilesFilter());
    if (!path.isEmpty() && !loop.Closed())
        SetItemText(nSel, path);
}

void CToolBarList::OnNew()
{
    const CWindowLoops::Guard loop(this);
    const QString path = AppFileDialog(this, true, AllFilesFilter());
    if (!path.isEmpty() && !loop.Closed())
        SelectItem(AddItem(path));
}

void CToolBarList::OnDelete()
{
    const int nSel = GetSelItem();
    if (nSel >= 0)
        RemoveItem(nSel);
}

void CToolBarList::Move(int nStep)
{
    const int nSel = GetSelItem();
    const int nTo = nSel + nStep;
    if (nSel < 0 || nTo < 0 || nTo >= GetCount())
        return;
    QListWidgetItem* item = m_pList->takeItem(nSel);
    m_pList->insertItem(nTo, item);
    SelectItem(nTo);
}
