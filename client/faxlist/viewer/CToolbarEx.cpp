/*
 * Builds a toolbar whose buttons are kept in one map by command id, which LoadToolBar fills and
 * ReplaceButton thins out. CreatePageBox picks its button by position among the items already
 * added, so it has to run after LoadToolBar. Clicks and the page box's Enter key both leave
 * through the Command signal, and UpdateCmdUI asks the caller's function again for each id.
 */
#include "CToolbarEx.h"

#include "SkinBitmap.h"
#include "UiString.h"

#include <QAction>
#include <QFont>
#include <QIcon>
#include <QLineEdit>

#include <algorithm>

namespace {
// The page toolbars' buttons are 20 x 20.
constexpr int kPageBarImageSize = 20;
} // namespace

CToolbarEx::CToolbarEx(const QString& title, int nID, QWidget* parent)
    : QToolBar(title, parent)
{
    setObjectName(QString::number(nID));
    setIconSize(QSize(kPageBarImageSize, kPageBarImageSize));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void CToolbarEx::LoadToolBar(int nResourceID, std::initializer_list<int> buttons)
{
    const QPixmap images = LoadSkinBitmap(nResourceID, QLatin1String(kToolbarBitmaps));
    int nImage = 0;
    for (int nID : buttons) {
        if (nID == 0) {
            // A separator uses up no picture but does count as an item for CreatePageBox: with {5,
            // 0, 6}, command 6 gets the picture at x = 20 and has index 2.
            addSeparator();
            continue;
        }
        // "tip\nlabel"
        const QString text = LoadUiString(static_cast<unsigned int>(nID));
        const int nBreak = text.indexOf(QLatin1Char('\n'));
        const QPixmap image = images.copy(kPageBarImageSize * nImage++, 0, kPageBarImageSize, kPageBarImageSize);
        QAction* action = addAction(QIcon(image), nBreak < 0 ? text : text.mid(nBreak + 1));
        action->setObjectName(QString::number(nID));
        action->setToolTip(nBreak < 0 ? text : text.left(nBreak));
        action->setEnabled(false);
        // Ids must differ within one toolbar: a repeated one would overwrite the earlier entry,
        // and UpdateCmdUI would never enable that button.
        m_actions[nID] = action;
        connect(action, &QAction::triggered, this, [this, nID] { emit Command(nID); });
    }
}

bool CToolbarEx::CreatePageBox(QWidget* pOwner, int nIndex, int nID, int nWidth)
{
    const QList<QAction*> items = actions();
    // The index counts separators too, and a second page box is refused.
    if (nIndex < 0 || nIndex >= items.size() || m_wndPageBox)
        return false;
    m_pOwner = pOwner;
    m_nPageBoxID = nID;
    QAction* button = items.at(nIndex);
    m_wndPageBox = new QLineEdit(this);
    m_wndPageBox->setObjectName(QString::number(nID));
    m_wndPageBox->setFixedWidth(nWidth);
    m_wndPageBox->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    m_wndPageBox->setFont(font);
    ReplaceButton(button, m_wndPageBox);
    connect(m_wndPageBox, &QLineEdit::returnPressed, this, [this] {
        // Without an owner the Enter key does nothing.
        if (m_pOwner)
            emit Command(m_nPageBoxID);
    });
    return true;
}

void CToolbarEx::ReplaceButton(QAction* button, QWidget* widget)
{
    // The widget goes in first, because the button marks the place.
    insertWidget(button, widget);
    const auto it = std::find_if(m_actions.begin(), m_actions.end(), [button](const auto& a) { return a.second == button; });
    // The map entry must go before the action is deleted, or Action and UpdateCmdUI would use a
    // dangling pointer.
    if (it != m_actions.end())
        m_actions.erase(it);
    removeAction(button);
    delete button;
}

void CToolbarEx::SetPageText(const QString& text)
{
    if (m_wndPageBox)
        m_wndPageBox->setText(text);
}

QString CToolbarEx::GetPageText() const
{
    return m_wndPageBox ? m_wndPageBox->text() : QString();
}

QString CToolbarEx::PageCounterText(int nCurPage, int nPageCount)
{
    // The index counts from 0 and the text from 1: index 2 of 5 gives "3/5", index -1 gives "0/5",
    // and no pages give "0/0".
    return QStringLiteral("%1/%2").arg(std::max(0, std::min(nPageCount, nCurPage + 1))).arg(nPageCount);
}

QAction* CToolbarEx::Action(int nID) const
{
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

void CToolbarEx::UpdateCmdUI(const std::function<bool(int nID)>& isEnabled)
{
    for (const auto& [nID, action] : m_actions)
        action->setEnabled(isEnabled(nID));
    // The page box is not in the map, so it is asked for by its own id.
    if (m_wndPageBox)
        m_wndPageBox->setEnabled(isEnabled(m_nPageBoxID));
}
