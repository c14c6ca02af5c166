#include "CFaxExpFrame.h"

#include "CFaxExpBar.h"
#include "CFaxPreviewFrame.h"
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonPanel.h"
#include "CWindowLoops.h"
#include "UiString.h"

#include <QCloseEvent>

#include <tuple>

std::list<CFaxExpFrame*> g_FaxExpFrames;

namespace {
constexpr unsigned int IDS_TITLE = 1922;
constexpr unsigned int IDS_MAIN_MENU = 32776;
constexpr unsigned int IDS_CATEGORY_FAX = 32816;
constexpr unsigned int IDS_PANEL_REPLY = 32817;
constexpr int kRibbonCommands[] = {CFaxExpBar::ID_SUBMIT, CFaxExpBar::ID_SAVE_AS, CFaxExpBar::ID_PRINT};
} // namespace

CFaxExpFrame::CFaxExpFrame(QWidget* parent) : CPaneFrame(parent)
{
    setObjectName(QStringLiteral("CFaxExpFrame"));
    OnCreate();
}

CFaxExpFrame::~CFaxExpFrame()
{
    LeaveFrameList();
}

void CFaxExpFrame::LeaveFrameList()
{
    g_FaxExpFrames.remove(this);
}

void CFaxExpFrame::OnCreate()
{
    g_FaxExpFrames.push_back(this);
    CreateRibbon();
    setWindowTitle(LoadUiString(IDS_TITLE));
    CreateStatusBar();
    m_wndFaxExpBar = DockPane<CFaxExpBar>(ID_FAXEXP_PANE, PreviewFrame());
    resize(std::max(m_wndFaxExpBar->minimumWidth() + 20, 1000), 760);
    // Button states follow the connection, the viewer and the seals stamped.
    StartCommandUpdates();
}

void CFaxExpFrame::CreateRibbon()
{
    CMFCRibbonCategory* category = nullptr;
    std::tie(m_wndRibbonBar, category) = CreateFaxRibbon(IDS_MAIN_MENU, IDS_CATEGORY_FAX);
    CMFCRibbonPanel* panel = category->AddPanel(LoadUiString(IDS_PANEL_REPLY));
    panel->AddButton(CFaxExpBar::ID_SUBMIT, LoadUiString(32827), 6);
    panel->AddButton(CFaxExpBar::ID_SAVE_AS, LoadUiString(32814), 3);
    panel->AddButton(CFaxExpBar::ID_PRINT, LoadUiString(32815), 4);
    connect(m_wndRibbonBar, &CMFCRibbonBar::Command, this, [this](int nID) {
        OnCommand(nID);
        UpdateCommandUI();
    });
}

void CFaxExpFrame::LoadRecord(const Record_s& rec)
{
    m_wndFaxExpBar->LoadRecord(rec);
    UpdateCommandUI();
}

bool CFaxExpFrame::OnCommand(int nID)
{
    return m_wndFaxExpBar->OnCommand(nID);
}

void CFaxExpFrame::UpdateCommandUI()
{
    for (int nID : kRibbonCommands)
        m_wndRibbonBar->SetElementEnabled(nID, m_wndFaxExpBar->IsCommandEnabled(nID));
    m_wndFaxExpBar->OnUpdateSelectSeal();
    ShowIndicators();
}

void CFaxExpFrame::closeEvent(QCloseEvent* event)
{
    // A question of the commit, or its wait for the decision to go out, may run below this close
    // with the pane on its stack: the window closes now and is freed once they have returned.
    if (CWindowLoops::IsRunning(this)) {
        CWindowLoops::Find(this)->Close(testAttribute(Qt::WA_DeleteOnClose));
        setAttribute(Qt::WA_DeleteOnClose, false);
    }
    LeaveFrameList();
    // Between the close and the deletion an answer may still arrive; it is not this window's to
    // act on any more.
    m_wndFaxExpBar->StopMessages();
    CPaneFrame::closeEvent(event);
}

CFaxExpFrame* OpenFaxExpFrame(const Record_s& rec)
{
    // The approval window's preview carries the reading toolbar.
    g_bComposePreview = false;
    auto* frame = new CFaxExpFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    frame->LoadRecord(rec);
    return frame;
}

void RedrawFaxExpFrames()
{
    CPaneFrame::RedrawFrames(g_FaxExpFrames);
}

void CloseFaxExpFrames()
{
    CPaneFrame::CloseFrames(g_FaxExpFrames);
}

void ForwardAuditCheckReply(const Packet* packet, WndHandle asker)
{
    CFaxExpBar::ForwardAuditCheckReply(packet, asker);
}
