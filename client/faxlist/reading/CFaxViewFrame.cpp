/*
 * Puts one fax into a top-level window and keeps a program-wide list of the windows that are open.
 * The constructor enters the window in that list, builds the ribbon and then docks the details
 * pane, and SetRecord fills the window afterwards. A ribbon click goes through its QAction to
 * OnCommand, which passes the ids the pane knows to the pane and keeps only closing for itself;
 * then the enabled state of each button is worked out again. The same update also runs when the
 * viewer reports a change and whenever the frame's command updates call it. A window leaves the
 * list when it closes, or at the latest in its destructor.
 */
#include "CFaxViewFrame.h"

#include "AppMessageBox.h"
#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"
#include "CFaxViewBar.h"
#include "SkinBitmap.h"
#include "UiString.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned int IDS_TITLE = 1958;
constexpr unsigned int IDS_CAPTION = 1647;
constexpr unsigned int IDS_MAIN_MENU = 32776;
constexpr unsigned int IDS_CATEGORY_FAX = 32816;
constexpr unsigned int IDS_PANEL_REPLY = 32817;
constexpr unsigned int IDS_PANEL_ACTIONS = 32820;
// The command pictures' sizes in their strips.
constexpr int kLargeImageSize = 32;
constexpr int kSmallImageSize = 16;

// The list is made at its first use, so it exists however early a window is opened.
std::list<CFaxViewFrame*>& Frames()
{
    static std::list<CFaxViewFrame*> frames;
    return frames;
}

// The first line of a command text (the rest is its tool tip).
QString ButtonText(unsigned int textId)
{
    // For a text "Reply\nAnswer the sender" the break is at 5 and "Reply" is returned; a text
    // without a break comes back whole.
    const QString text = LoadUiString(textId);
    const int nBreak = int(text.indexOf(QLatin1Char('\n')));
    return nBreak < 0 ? text : text.left(nBreak);
}

// The row has no parent while the buttons go into it. Adding it to the panel's layout makes the
// panel their parent, so they are shown, hidden and deleted with the panel whatever parent they
// were made with.
QWidget* MakePanel(const QString& title, const QList<QWidget*>& buttons, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 2, 4, 0);
    layout->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
    auto* caption = new QLabel(title, panel);
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);
    return panel;
}

} // namespace

CFaxViewFrame::CFaxViewFrame(bool bCanReply, QWidget* parent)
    : CPaneFrame(parent)
    , m_bCanReply(bCanReply)
{
    setObjectName(QStringLiteral("CFaxViewFrame"));
    OnCreate();
}

CFaxViewFrame::~CFaxViewFrame()
{
    // Covers a window that is destroyed without having been closed, which would otherwise leave a
    // dangling pointer in the list.
    LeaveOpenFrames();
}

const std::list<CFaxViewFrame*>& CFaxViewFrame::OpenFrames()
{
    return Frames();
}

void CFaxViewFrame::LeaveOpenFrames()
{
    // Does nothing when the window is no longer listed, so closing and then destroying a window
    // may both call it.
    Frames().remove(this);
}

void CFaxViewFrame::OnCreate()
{
    // The order matters: the ribbon fills m_actions, and the pane has to be docked before the
    // first UpdateCommandUI, because IsCommandEnabled reads m_wndViewBar without a null check.
    Frames().push_back(this);
    CreateRibbon();
    setWindowTitle(LoadUiString(IDS_TITLE));
    CreateStatusBar();
    m_wndViewBar = DockPane<CFaxViewBar>(ID_VIEWBAR_PANE, PreviewFrame());
    // At least 1000 wide: a pane minimum of 900 gives 1000, one of 1100 gives 1120.
    resize(std::max(m_wndViewBar->minimumWidth() + 20, 1000), 760);

    connect(GetPreview(), &CFaxPreview::CommandStateChanged, this, &CFaxViewFrame::UpdateCommandUI);
    // Button states follow the connection, the block list and the viewer.
    StartCommandUpdates();
    UpdateCommandUI();
}

// Makes the action behind a ribbon button or menu entry and files it under its command id, where
// UpdateCommandUI and Action find it. An id must be added only once, since a second action would
// take the first one's place in the map and the first would no longer be enabled or disabled.
QAction* CFaxViewFrame::AddCommand(int nID, unsigned int textId)
{
    auto* action = new QAction(ButtonText(textId), this);
    action->setObjectName(QString::number(nID));
    m_actions[nID] = action;
    connect(action, &QAction::triggered, this, [this, nID] {
        OnCommand(nID);
        // A command can change what is allowed next, such as marking a fax read, so the buttons
        // are set at once and do not wait for the next update.
        UpdateCommandUI();
    });
    return action;
}

void CFaxViewFrame::CreateRibbon()
{
    auto* ribbon = new QWidget(this);
    ribbon->setObjectName(QString::number(ID_RIBBON));
    auto* layout = new QHBoxLayout(ribbon);
    layout->setContentsMargins(4, 4, 4, 2);

    auto* appButton = new QToolButton(ribbon);
    appButton->setObjectName(QString::number(ID_APP_BUTTON));
    appButton->setText(LoadUiString(IDS_MAIN_MENU));
    appButton->setIcon(QIcon(LoadSkinBitmap(kAppButtonBitmap)));
    appButton->setIconSize(QSize(kAppButtonSize, kAppButtonSize));
    appButton->setAutoRaise(true);
    appButton->setFixedSize(kAppButtonSize, kAppButtonSize);
    appButton->setPopupMode(QToolButton::InstantPopup);
    auto* appMenu = new QMenu(appButton);
    appMenu->addAction(AddCommand(ID_FILE_CLOSEFAX, ID_FILE_CLOSEFAX));
    appButton->setMenu(appMenu);
    layout->addWidget(appButton, 0, Qt::AlignTop);

    auto* category = new QWidget(ribbon);
    auto* categoryLayout = new QVBoxLayout(category);
    categoryLayout->setContentsMargins(0, 0, 0, 0);
    categoryLayout->setSpacing(0);
    auto* tabs = new QTabBar(category);
    tabs->setObjectName(QString::number(IDS_CATEGORY_FAX));
    tabs->addTab(LoadUiString(IDS_CATEGORY_FAX));
    tabs->setDrawBase(false);
    categoryLayout->addWidget(tabs, 0, Qt::AlignLeft);

    // A button's icon holds the picture of its index from both strips: the ribbon shows the large
    // one above the text, and the small one serves wherever the command is drawn 16 x 16.
    const QPixmap largeImages = LoadSkinBitmap(kLargeImages);
    const QPixmap smallImages = LoadSkinBitmap(kSmallImages);
    auto button = [&](int nID, unsigned int textId, int image) {
        // The command id and the id of its text are separate numbers. The image index counts
        // pictures from the left of both strips: index 7 is cut at x = 112 from the small strip
        // and at x = 224 from the large one.
        QAction* action = AddCommand(nID, textId);
        QIcon icon;
        icon.addPixmap(smallImages.copy(image * kSmallImageSize, 0, kSmallImageSize, kSmallImageSize));
        icon.addPixmap(largeImages.copy(image * kLargeImageSize, 0, kLargeImageSize, kLargeImageSize));
        action->setIcon(icon);
        auto* tool = new QToolButton(category);
        tool->setDefaultAction(action);
        tool->setIconSize(QSize(kLargeImageSize, kLargeImageSize));
        tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tool->setAutoRaise(true);
        tool->setMinimumSize(56, 40);
        return static_cast<QWidget*>(tool);
    };
    QList<QWidget*> replyButtons;
    // Without the right to reply no action is made either, so Action returns null for the reply id
    // and the update loop never meets it.
    if (m_bCanReply) {
        replyButtons << button(CFaxViewBar::ID_FAX_REPLY, 32812, 7);
        auto* separator = new QFrame(category);
        separator->setFrameShape(QFrame::VLine);
        separator->setFrameShadow(QFrame::Sunken);
        replyButtons << separator;
    }
    replyButtons << button(CFaxViewBar::ID_FAX_FORWARD, 32813, 10);
    const QList<QWidget*> actionButtons{button(CFaxViewBar::ID_FAX_BLOCKNUMBER, 32821, 5),
                                        button(CFaxViewBar::ID_FAX_MARKREAD, 32823, 8),
                                        button(CFaxViewBar::ID_FAX_MARKUNREAD, 32825, 9),
                                        button(CFaxViewBar::ID_FAX_PRINT, 32815, 4)};
    auto* panels = new QHBoxLayout;
    panels->setSpacing(0);
    panels->addWidget(MakePanel(LoadUiString(IDS_PANEL_REPLY), replyButtons, category));
    auto* between = new QFrame(category);
    between->setFrameShape(QFrame::VLine);
    between->setFrameShadow(QFrame::Sunken);
    panels->addWidget(between);
    panels->addWidget(MakePanel(LoadUiString(IDS_PANEL_ACTIONS), actionButtons, category));
    panels->addStretch(1);
    categoryLayout->addLayout(panels);
    layout->addWidget(category, 1);
    setMenuWidget(ribbon);
}

void CFaxViewFrame::SetRecord(const Record_s& rec)
{
    // The pane works out its notice while it takes the record, so the notice is read only after
    // this call. An empty one also clears what an earlier record left in the status bar.
    m_wndViewBar->SetRecord(rec);
    UpdateCommandUI();
    // Pages that are not there for want of room stay named in the window while it is open.
    const QString& notice = m_wndViewBar->PagesNotice();
    if (notice.isEmpty()) {
        statusBar()->clearMessage();
        return;
    }
    statusBar()->showMessage(notice);
    AppMessageBox(this, notice, LoadUiString(IDS_CAPTION), MB_OK | MB_ICONWARNING);
}

QAction* CFaxViewFrame::Action(int nID) const
{
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CFaxViewFrame::IsCommandEnabled(int nID) const
{
    // Ids that neither the pane nor the window knows count as disabled; closing is allowed at any
    // time.
    if (CFaxViewBar::HasCommand(nID))
        return m_wndViewBar->IsCommandEnabled(nID);
    return nID == ID_FILE_CLOSEFAX;
}

bool CFaxViewFrame::OnCommand(int nID)
{
    if (CFaxViewBar::HasCommand(nID))
        return m_wndViewBar->OnCommand(nID);
    if (nID != ID_FILE_CLOSEFAX)
        return false;
    // Queued, so that the window closes from the event loop, after the click handler and its
    // UpdateCommandUI have returned.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return true;
}

void CFaxViewFrame::UpdateCommandUI()
{
    for (const auto& [nID, action] : m_actions)
        action->setEnabled(IsCommandEnabled(nID));
    ShowIndicators();
}

void CFaxViewFrame::closeEvent(QCloseEvent* event)
{
    // A window with WA_DeleteOnClose is deleted later, from the event loop. Leaving the list here
    // keeps a closed window from being counted, redrawn or closed again in the meantime.
    LeaveOpenFrames();
    CPaneFrame::closeEvent(event);
}

CFaxViewFrame* OpenFaxViewFrame(const Record_s& rec, bool bCanReply)
{
    g_bComposePreview = false;
    auto* frame = new CFaxViewFrame(bCanReply);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    // Shown before the record is set, so that the first page is laid out in a visible window and a
    // notice about missing pages comes up over it. The caller must not use the returned pointer
    // once the window has closed, because closing deletes it.
    frame->show();
    frame->SetRecord(rec);
    return frame;
}

void RedrawFaxViewFrames()
{
    CPaneFrame::RedrawFrames(Frames());
}

void CloseFaxViewFrames()
{
    // Each window leaves the list as it closes: walk a copy.
    const std::list<CFaxViewFrame*> frames = Frames();
    for (CFaxViewFrame* frame : frames)
        frame->close();
}
