#include "CFaxPreviewFrame.h"

#include "CFaxPreview.h"
#include "UiString.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>

#include <algorithm>

bool g_bComposePreview = false;

namespace {

constexpr int kPageBarId = 190;
constexpr unsigned int kPageBarTitle = 1978;
constexpr int kPageBoxWidth = 60;

// The buttons of the page toolbar, 0 a separator; ID_VIEW_PAGEBOX is the page box.
constexpr int kViewerButtons[] = {ID_VIEW_ZOOMIN, ID_VIEW_ZOOMOUT, ID_VIEW_ROTATELEFT, ID_VIEW_ROTATERIGHT,
                                  ID_VIEW_ORIGINALSIZE, ID_VIEW_FITWINDOW, 0, ID_VIEW_FIRSTPAGE, ID_VIEW_PREVPAGE,
                                  ID_VIEW_PAGEBOX, ID_VIEW_NEXTPAGE, ID_VIEW_LASTPAGE, 0};
// Editing buttons: the main, approval and reading windows' (edit in the image editor, approve,
// delete pages) and the compose window's (seal, header and footer, delete pages, cover, ...).
constexpr int kReadingButtons[] = {32866, 32868, 32870};
constexpr int kComposeButtons[] = {32862, 32867, 32870, 32871, 32872};

} // namespace

CFaxPreviewFrame::CFaxPreviewFrame(QWidget* parent)
    : QMainWindow(parent)
    , m_bCompose(g_bComposePreview)
{
    setWindowFlags(Qt::Widget);
    m_wndPageBar = new QToolBar(LoadUiString(kPageBarTitle), this);
    m_wndPageBar->setObjectName(QString::number(kPageBarId));
    m_wndPageBar->setIconSize(QSize(20, 20));
    m_wndPageBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, m_wndPageBar);

    for (int nID : kViewerButtons) {
        if (nID == 0) {
            m_wndPageBar->addSeparator();
        } else if (nID == ID_VIEW_PAGEBOX) {
            m_wndPageBox = new QLineEdit(m_wndPageBar);
            m_wndPageBox->setObjectName(QString::number(ID_VIEW_PAGEBOX));
            m_wndPageBox->setFixedWidth(kPageBoxWidth);
            m_wndPageBox->setAlignment(Qt::AlignCenter);
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(14);
            m_wndPageBox->setFont(font);
            m_wndPageBar->addWidget(m_wndPageBox);
            connect(m_wndPageBox, &QLineEdit::returnPressed, this, &CFaxPreviewFrame::OnGotoPage);
        } else {
            AddButton(nID);
        }
    }
    if (m_bCompose)
        for (int nID : kComposeButtons)
            AddButton(nID);
    else
        for (int nID : kReadingButtons)
            AddButton(nID);

    m_pPreview = new CFaxPreview(this);
    setCentralWidget(m_pPreview);
    connect(m_pPreview, &CFaxPreview::PreviewPageCounter, this, &CFaxPreviewFrame::OnPageCounter);
    connect(m_pPreview, &CFaxPreview::CommandStateChanged, this, &CFaxPreviewFrame::UpdateCommandUI);
    OnPageCounter(0, 0);
}

void CFaxPreviewFrame::AddButton(int nID)
{
    const QString text = LoadUiString(static_cast<unsigned int>(nID));
    const int nBreak = text.indexOf(QLatin1Char('\n'));
    QAction* action = m_wndPageBar->addAction(nBreak < 0 ? text : text.mid(nBreak + 1));
    action->setObjectName(QString::number(nID));
    action->setToolTip(nBreak < 0 ? text : text.left(nBreak));
    action->setEnabled(false);
    m_actions[nID] = action;
    connect(action, &QAction::triggered, this, [this, nID] {
        if (m_pPreview)
            m_pPreview->OnCommand(nID);
        UpdateCommandUI();
    });
}

QAction* CFaxPreviewFrame::Action(int nID) const
{
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CFaxPreviewFrame::OpenFax(const QString& strPath, int nFaxID, bool bNoAudit)
{
    if (strPath.isEmpty() || !m_pPreview)
        return false;
    return m_pPreview->OpenFaxFile(strPath, nFaxID, bNoAudit);
}

bool CFaxPreviewFrame::ReloadFax()
{
    return m_pPreview && m_pPreview->ReloadFax();
}

void CFaxPreviewFrame::CloseFax()
{
    if (m_pPreview)
        m_pPreview->CloseFax();
}

void CFaxPreviewFrame::OnPageCounter(int nCurPage, int nPageCount)
{
    m_wndPageBox->setText(QStringLiteral("%1/%2").arg(std::max(0, std::min(nPageCount, nCurPage + 1))).arg(nPageCount));
    UpdateCommandUI();
}

void CFaxPreviewFrame::OnGotoPage()
{
    if (m_pPreview && m_pPreview->IsCommandEnabled(ID_VIEW_PAGEBOX))
        m_pPreview->OnGotoPage(m_wndPageBox->text());
}

void CFaxPreviewFrame::UpdateCommandUI()
{
    for (const auto& [nID, action] : m_actions)
        action->setEnabled(m_pPreview && m_pPreview->IsCommandEnabled(nID));
    m_wndPageBox->setEnabled(m_pPreview && m_pPreview->IsCommandEnabled(ID_VIEW_PAGEBOX));
}
