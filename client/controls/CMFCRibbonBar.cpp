/*
 * Lays out the application button beside a column of tab row and page stack, and gathers the
 * user's actions into the one Command signal. A category has the same index in the tab bar, the
 * stack and m_categories, because AddCategory appends to all three. Elements are found by their
 * objectName, which holds the id as decimal text, so the name must be set before AttachElement
 * reads it.
 */
#include "CMFCRibbonBar.h"

#include "CMFCRibbonCategory.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

CMFCRibbonBar::CMFCRibbonBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::number(ID_RIBBON));
    m_pTopRow = new QHBoxLayout(this);
    m_pTopRow->setContentsMargins(4, 4, 4, 2);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_pTabRow = new QHBoxLayout;
    m_pTabs = new QTabBar(this);
    m_pTabs->setDrawBase(false);
    m_pTabRow->addWidget(m_pTabs);
    m_pTabRow->addStretch(1);
    body->addLayout(m_pTabRow);
    m_pPages = new QStackedWidget(this);
    body->addWidget(m_pPages);
    m_pTopRow->addLayout(body, 1);
    // The tab bar leads and the stack follows; code that changes the category has to move the tab,
    // or the two would disagree.
    connect(m_pTabs, &QTabBar::currentChanged, m_pPages, &QStackedWidget::setCurrentIndex);
}

QToolButton* CMFCRibbonBar::SetApplicationButton(int nID, const QPixmap& image, const QString& text, const QSize& size)
{
    // A later call changes the existing button's id, picture and size, and keeps its menu.
    if (!m_pAppButton) {
        m_pAppButton = new QToolButton(this);
        m_pAppButton->setAutoRaise(true);
        m_pAppButton->setPopupMode(QToolButton::InstantPopup);
        m_pTopRow->insertWidget(0, m_pAppButton, 0, Qt::AlignTop);
    }
    m_pAppButton->setObjectName(QString::number(nID));
    m_pAppButton->setToolTip(text);
    m_pAppButton->setIcon(QIcon(image));
    m_pAppButton->setIconSize(size);
    m_pAppButton->setFixedSize(size);
    return m_pAppButton;
}

QMenu* CMFCRibbonBar::GetApplicationMenu()
{
    // The menu hangs on the application button, so until SetApplicationButton has run this returns
    // null, and AddApplicationMenuItem adds nothing and returns null too.
    if (!m_pAppMenu && m_pAppButton) {
        m_pAppMenu = new QMenu(m_pAppButton);
        m_pAppButton->setMenu(m_pAppMenu);
        // An item with sub-items runs its own command when clicked, not only opens them.
        m_pAppMenu->installEventFilter(this);
    }
    return m_pAppMenu;
}

bool CMFCRibbonBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pAppMenu && event->type() == QEvent::MouseButtonRelease) {
        QAction* action = m_pAppMenu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (action && action->menu() && action->isEnabled()) {
            // The menu is closed first, so the command's handler does not run under an open popup.
            // Returning true then keeps QMenu from handling the same release.
            m_pAppMenu->close();
            action->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QAction* CMFCRibbonBar::AddApplicationMenuItem(int nID, const QString& text, const QIcon& icon)
{
    QMenu* menu = GetApplicationMenu();
    if (!menu)
        return nullptr;
    QAction* action = menu->addAction(icon, text);
    action->setObjectName(QString::number(nID));
    connect(action, &QAction::triggered, this, [this, nID] { emit Command(nID); });
    return action;
}

CMFCRibbonCategory* CMFCRibbonBar::AddCategory(const QString& name, const QPixmap& smallImages,
                                               const QPixmap& largeImages, int nSmallSize, int nLargeSize)
{
    auto* category = new CMFCRibbonCategory(this, name, smallImages, largeImages, nSmallSize, nLargeSize);
    m_categories.push_back(category);
    // The page must be in the stack before its tab is added: the first tab becomes current at
    // once, and the stack is told to show index 0.
    m_pPages->addWidget(category);
    m_pTabs->addTab(name);
    return category;
}

CMFCRibbonCategory* CMFCRibbonBar::GetCategory(int nIndex) const
{
    // Also covers the -1 that the stack reports when it is empty, so GetActiveCategory gives null
    // then.
    return nIndex >= 0 && nIndex < GetCategoryCount() ? m_categories[size_t(nIndex)] : nullptr;
}

void CMFCRibbonBar::SetActiveCategory(CMFCRibbonCategory* category)
{
    const int nIndex = m_pPages->indexOf(category);
    // A category that is not in this ribbon has index -1 and leaves the active tab as it is.
    if (nIndex >= 0)
        m_pTabs->setCurrentIndex(nIndex);
}

CMFCRibbonCategory* CMFCRibbonBar::GetActiveCategory() const
{
    return GetCategory(m_pPages->currentIndex());
}

QToolButton* CMFCRibbonBar::AddToTabs(int nID, const QString& text, const QIcon& icon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(nID));
    button->setToolTip(text);
    button->setIcon(icon);
    button->setAutoRaise(true);
    m_pTabRow->addWidget(button);
    AttachElement(button);
    return button;
}

QWidget* CMFCRibbonBar::FindByID(int nID) const
{
    // The search goes through all descendants, so elements of inactive categories are found too.
    // If two widgets share an id, only one of them is returned.
    return findChild<QWidget*>(QString::number(nID));
}

bool CMFCRibbonBar::SetElementEnabled(int nID, bool bEnable)
{
    QWidget* element = FindByID(nID);
    if (!element)
        return false;
    element->setEnabled(bEnable);
    return true;
}

bool CMFCRibbonBar::SetElementChecked(int nID, bool bCheck)
{
    auto* button = qobject_cast<QAbstractButton*>(FindByID(nID));
    if (!button || !button->isCheckable())
        return false;
    // A change made by code does not emit clicked, so the owner can set the state without getting
    // a Command back.
    button->setChecked(bCheck);
    return true;
}

void CMFCRibbonBar::AttachElement(QWidget* element)
{
    // The id is read once, here; a later change of objectName does not alter what is reported. A
    // name that is not a number gives 0.
    const int nID = element->objectName().toInt();
    // QComboBox emits activated for a user's choice only, so filling the box or selecting an entry
    // from code reports nothing. An element that is neither a combo box nor a button is not
    // connected.
    if (auto* combo = qobject_cast<QComboBox*>(element))
        connect(combo, qOverload<int>(&QComboBox::activated), this, [this, nID] { emit Command(nID); });
    else if (auto* button = qobject_cast<QAbstractButton*>(element))
        connect(button, &QAbstractButton::clicked, this, [this, nID] { emit Command(nID); });
}
