/*
 * The row selected in the page list decides which page shows: a user's click, SetActivePage and
 * the first AddPage all change that row, and its signal turns the stack to the same index. The
 * list, the stack and m_pages must therefore keep one order. OK and Apply share ApplyPages, which
 * walks the pages and stops at the first refusal. Each change of a page's modified mark comes back
 * through ModifiedChanged and sets the Apply button again.
 */
#include "CMFCPropertySheet.h"

#include "CMFCPropertyPage.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDefaultNavigationWidth = 100;
// Room of one page's button in the list: its icon over its label, centred across the list.
constexpr int kNavigationItemHeight = 64;
constexpr int kNavigationMargin = 8;

} // namespace

CMFCPropertySheet::CMFCPropertySheet(QWidget* parent)
    : QDialog(parent), m_pNavigation(new QListWidget(this)), m_pStack(new QStackedWidget(this))
{
    m_pNavigation->setObjectName(QStringLiteral("navigation"));
    m_pNavigation->setViewMode(QListView::IconMode);
    m_pNavigation->setFlow(QListView::TopToBottom);
    m_pNavigation->setMovement(QListView::Static);
    m_pNavigation->setWrapping(false);
    m_pNavigation->setIconSize(QSize(32, 32));
    // Sets the grid before any page can be added, because AddPage reads it for the item's size.
    // The default width of 100 gives cells of 92 by 64.
    SetNavigationWidth(kDefaultNavigationWidth);
    m_pNavigation->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_pNavigation, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when nothing is selected; the stack then keeps the page it shows.
        if (row >= 0)
            m_pStack->setCurrentIndex(row);
    });

    // The class library's own button texts.
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QString::number(IDOK));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    m_pApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    m_pApply->setObjectName(QString::number(ID_APPLY_NOW));
    m_pApply->setAutoDefault(false);
    m_pApply->setEnabled(false);
    connect(ok, &QPushButton::clicked, this, &CMFCPropertySheet::OnOKButton);
    connect(cancel, &QPushButton::clicked, this, &CMFCPropertySheet::OnCancelButton);
    connect(m_pApply, &QPushButton::clicked, this, &CMFCPropertySheet::OnApplyNow);

    auto* pages = new QHBoxLayout;
    pages->addWidget(m_pNavigation);
    pages->addWidget(m_pStack, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(m_pApply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);
}

void CMFCPropertySheet::AddPage(CMFCPropertyPage* page)
{
    // Appending to m_pages, the stack and the list in the same call is what keeps their indexes
    // equal.
    m_pages.append(page);
    m_pStack->addWidget(page);
    auto* item = new QListWidgetItem(page->Caption());
    item->setTextAlignment(Qt::AlignHCenter);
    item->setSizeHint(m_pNavigation->gridSize());
    m_pNavigation->addItem(item);
    connect(page, &CMFCPropertyPage::ModifiedChanged, this, &CMFCPropertySheet::UpdateApplyButton);
    // The strip may have been set before this page existed, so the icons are handed out again.
    ApplyIcons();
    if (m_pNavigation->currentRow() < 0)
        m_pNavigation->setCurrentRow(0);
}

void CMFCPropertySheet::SetNavigationWidth(int width)
{
    m_pNavigation->setFixedWidth(width);
    m_pNavigation->setGridSize(QSize(width - kNavigationMargin, kNavigationItemHeight));
}

void CMFCPropertySheet::SetIconsList(const QPixmap& strip, int imageWidth, QColor transparent)
{
    m_icons = strip;
    if (!m_icons.isNull())
        m_icons.setMask(m_icons.createMaskFromColor(transparent, Qt::MaskInColor));
    // The width must be stored before ApplyIcons runs, since it cuts the cells by it.
    m_nIconWidth = imageWidth;
    ApplyIcons();
}

void CMFCPropertySheet::ApplyIcons()
{
    if (m_icons.isNull() || m_nIconWidth <= 0)
        return;
    m_pNavigation->setIconSize(QSize(m_nIconWidth, m_icons.height()));
    for (int i = 0; i < m_pNavigation->count(); ++i) {
        // Only a whole cell is cut: in a strip 100 pixels wide with cells of 32, pages 0 to 2 get
        // icons, while page 3 would need 128 pixels and gets none.
        if ((i + 1) * m_nIconWidth <= m_icons.width())
            m_pNavigation->item(i)->setIcon(QIcon(m_icons.copy(i * m_nIconWidth, 0, m_nIconWidth, m_icons.height())));
    }
}

CMFCPropertyPage* CMFCPropertySheet::GetActivePage() const
{
    // Without pages the stack's index is -1, for which value() gives null.
    return m_pages.value(m_pStack->currentIndex());
}

int CMFCPropertySheet::GetActiveIndex() const
{
    return m_pStack->currentIndex();
}

void CMFCPropertySheet::SetActivePage(int index)
{
    // Moves the list's row rather than the stack, so that the highlighted entry and the page shown
    // change together.
    if (index >= 0 && index < m_pages.size())
        m_pNavigation->setCurrentRow(index);
}

bool CMFCPropertySheet::OnInitDialog()
{
    return true;
}

void CMFCPropertySheet::showEvent(QShowEvent* event)
{
    if (!m_bInitialized) {
        // Set before the call, so that a show event arriving during OnInitDialog does not run it
        // again.
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

bool CMFCPropertySheet::ApplyPages(bool ok)
{
    for (int i = 0; i < m_pages.size(); ++i) {
        CMFCPropertyPage* page = m_pages[i];
        // A page that was never shown has not set up its controls, so it has no edits to take.
        if (!page->IsInitialized())
            continue;
        // A refusal does not undo earlier pages: if the second of three shown pages refuses, the
        // first has already taken its values and lost its mark, and the third is not asked.
        if (!(ok ? page->OnOK() : page->OnApply())) {
            SetActivePage(i);
            return false;
        }
        // Clearing the mark signals UpdateApplyButton, so Apply goes grey once the last modified
        // page is done.
        page->SetModified(false);
    }
    return true;
}

bool CMFCPropertySheet::OnApplyNow()
{
    return ApplyPages(false);
}

void CMFCPropertySheet::OnOKButton()
{
    if (ApplyPages(true))
        accept();
}

void CMFCPropertySheet::OnCancelButton()
{
    for (CMFCPropertyPage* page : m_pages) {
        if (page->IsInitialized())
            page->OnCancel();
    }
    reject();
}

void CMFCPropertySheet::UpdateApplyButton()
{
    bool modified = false;
    // All pages are looked at, because one page becoming unmodified must not disable Apply while
    // another still has edits.
    for (const CMFCPropertyPage* page : m_pages)
        modified = modified || page->IsModified();
    m_pApply->setEnabled(modified);
}
