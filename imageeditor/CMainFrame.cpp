/*
 * Builds the editor's main window and sends its commands to whatever must carry them out. Ribbon
 * buttons, print menu items and shortcuts meet in OnCommand, which acts on the frame, the
 * application object or the active document and passes ids it does not list to the active view. It
 * ends in UpdateCommands, which matches the controls to the active window. The active window is
 * not stored but asked of the QMdiArea through ActiveChild, while the ribbon widgets hold the
 * chosen colours. The constructor must build the document area and the ribbon before it calls
 * UpdateCommands, which uses both.
 */
#include "CMainFrame.h"

#include "BgrColor.h"
#include "CChildFrame.h"
#include "CDlgAbout.h"
#include "CDlgWindows.h"
#include "CMFCRibbonBar.h"
#include "CMFCRibbonCategory.h"
#include "CMFCRibbonColorButton.h"
#include "CMFCRibbonGallery.h"
#include "CMFCRibbonPanel.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorHelpers.h"
#include "ImageEditorArgs.h"
#include "MsgBox.h"
#include "SkinBitmap.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// Set by the constructor and cleared by the destructor, so Instance() gives null outside the
// frame's lifetime.
CMainFrame* g_pMainFrame = nullptr;

// Pairs a command id with its label; where a label is shown it is read as UTF-8.
struct Command {
    int id;
    const char* label;
};

const Command kFileCommands[] = {{57600, "新建(&N)"}, {57601, "打开(&O)..."}, {57603, "保存(&S)"},
                                 {57604, "另存为(&A)..."}, {57607, "打印"}, {57602, "关闭(&C)"}};
const Command kHomeCommands[] = {{32804, "左旋转"}, {32805, "右旋转"}, {32771, "放大"}, {32772, "原始大小"},
                                 {32773, "缩小"}};
// The order matters: InitializeRibbon uses the position as the picture index, so a command
// inserted here also shifts the pictures of all the tools.
const Command kEditCommands[] = {{57643, "撤销"}, {57644, "重做"}, {57637, "粘贴"}, {57635, "剪切"}, {57634, "复制"}};
// A tool's picture comes after those of the five edit commands: 32778 is at position 4 and takes
// picture 5 + 4 = 9.
const Command kToolCommands[] = {{32774, "选择"},     {32775, "矩形选择"}, {32776, "圆形选择"}, {32777, "任意选择"},
                                 {32778, "铅笔"},     {32779, "橡皮"},     {32780, "画刷"},     {32781, "填充"},
                                 {32782, "吸管"},     {32783, "直线"},     {32784, "椭圆"},     {32785, "填充椭圆"},
                                 {32786, "正方形"},   {32787, "填充正方形"}, {32788, "文字"}};

} // namespace

// Builds the list once, on the first call. It has 70 entries: 0 to 9 the theme colours, 10 to 59
// their shades row by row, 60 to 69 the standard colours. MakeColorButton cuts its groups at these
// same indexes, so a table that grows or shrinks needs new bounds there.
const QVector<CMainFrame::NamedColor>& CMainFrame::ColorList()
{
    static const QVector<NamedColor> colors = [] {
        const char* themeNames[] = {"White, Background 1", "Black, Text 1",   "Tan, Background 2",
                                    "Dark Blue, Text 2",   "Blue, Accent 1",  "Red, Accent 2",
                                    "Olive Green, Accent 3", "Purple, Accent 4", "Aqua, Accent 5",
                                    "Orange, Accent 6"};
        const uint32_t theme[] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD,
                                  0xC0504D, 0x9BBB59, 0x8064A2, 0x4BACC6, 0xF59646};
        const char* shadeNames[5][10] = {
            {"Darker 5%", "Lighter 50%", "Darker 10%", "Lighter 80%", "Lighter 80%", "Lighter 80%", "Lighter 80%",
             "Lighter 80%", "Lighter 80%", "Lighter 80%"},
            {"Darker 15%", "Lighter 35%", "Darker 25%", "Lighter 60%", "Lighter 60%", "Lighter 60%", "Lighter 60%",
             "Lighter 60%", "Lighter 60%", "Lighter 60%"},
            {"Darker 25%", "Lighter 25%", "Darker 35%", "Lighter 40%", "Lighter 40%", "Lighter 40%", "Lighter 40%",
             "Lighter 40%", "Lighter 40%", "Lighter 40%"},
            {"Darker 35%", "Lighter 15%", "Darker 50%", "Darker 25%", "Darker 25%", "Darker 25%", "Darker 25%",
             "Darker 25%", "Darker 25%", "Darker 25%"},
            {"Darker 50%", "Lighter 5%", "Darker 90%", "Darker 50%", "Darker 50%", "Darker 50%", "Darker 50%",
             "Darker 50%", "Darker 50%", "Darker 50%"}};
        const uint32_t shades[5][10] = {
            {0xF2F2F2, 0x7F7F7F, 0xD6D4CA, 0xD2DAE5, 0xD9E4F0, 0xF4DBDA, 0xEAF1DD, 0xE5DFEB, 0xD8EDF2, 0xFFEADA},
            {0xD7D7D7, 0x595959, 0xB1B0A7, 0xA1B4C9, 0xB3CAE2, 0xE9B8B6, 0xD5E2BC, 0xCBBFD7, 0xB0DCE7, 0xFFD4B5},
            {0xBEBEBE, 0x414141, 0x767570, 0x738FAF, 0x8FB1D5, 0xDE9593, 0xC0D59B, 0xB1A0C5, 0x89CBDA, 0xFFBF91},
            {0xA3A3A3, 0x2A2A2A, 0x3D3D3B, 0x14395C, 0x36608B, 0x953F3C, 0x728B47, 0x614C77, 0x298092, 0xBE703B},
            {0x7E7E7E, 0x141414, 0x1D1D1C, 0x112840, 0x26425E, 0x642C2B, 0x4D5D31, 0x433551, 0x1F5663, 0x7E4D2A}};
        const char* standardNames[] = {"Dark Red", "Red", "Orange", "Yellow", "Light Green",
                                       "Green",    "Light Blue", "Blue", "Black", "Purple"};
        const uint32_t standard[] = {0xC80F12, 0xFF1418, 0xFFBF28, 0xFFFF31, 0x8ACF57,
                                     0x00AF54, 0x00AEEE, 0x006FBD, 0x00245F, 0x72329D};
        static std::vector<QByteArray> names; // the shade names are made here and must outlive the list
        QVector<NamedColor> list;
        for (int i = 0; i < 10; ++i)
            list.append({themeNames[i], theme[i]});
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 10; ++col) {
                names.push_back(QByteArray(themeNames[col]) + ", " + shadeNames[row][col]);
                // The name stays null until all 50 strings are in names; the next loop fills it
                // in.
                list.append({nullptr, shades[row][col]});
            }
        // Names and shades were added in the same row order, so they differ only by the ten theme
        // entries in front. Row 1, column 3 is names[13], "Dark Blue, Text 2, Lighter 60%", and
        // belongs to entry 23, 0xA1B4C9.
        for (int i = 0; i < 50; ++i)
            list[10 + i].name = names[size_t(i)].constData();
        for (int i = 0; i < 10; ++i)
            list.append({standardNames[i], standard[i]});
        return list;
    }();
    return colors;
}

CMainFrame::CMainFrame()
{
    // Set first, so that Instance() already answers while the ribbon is being built.
    g_pMainFrame = this;
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QStringLiteral("ToviImage"));
    QFont font = this->font();
    // Qt takes the second family where the first is not installed.
    font.setFamilies({QString::fromUtf8("宋体"), QStringLiteral("WenQuanYi Zen Hei")});
    setFont(font);
    m_pMdi = new QMdiArea(this);
    m_pMdi->setViewMode(QMdiArea::TabbedView);
    m_pMdi->setTabsClosable(true);
    m_pMdi->setTabsMovable(true);
    m_pMdi->setDocumentMode(true);
    setCentralWidget(m_pMdi);
    InitializeRibbon();
    m_pMousePane = new QLabel(this);
    m_pMousePane->setToolTip(QString::fromUtf8("当前鼠标的位置"));
    m_pMousePane->setMinimumWidth(120);
    statusBar()->addPermanentWidget(m_pMousePane);
    // Switching tabs refills the page box from the newly active document. A null window means that
    // none is active, which empties the box; a window of another class leaves the box as it is.
    connect(m_pMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (auto* child = qobject_cast<CChildFrame*>(window)) {
            FillPageBox(child->GetDocument()->GetPageCount());
            SelectPage(child->GetDocument()->GetCurrentPage());
        } else if (!window) {
            FillPageBox(0);
        }
        UpdateCommands();
    });
    resize(1024, 768);
    // No document is open yet, so this first pass disables the commands that need one.
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    // The document windows go first, while the commands they update on their way out still exist.
    m_pMdi->disconnect(this);
    // CToviImageApp connects each document's Updated signal to UpdateCommands. Cutting it here
    // keeps a closing document from calling into a frame that is being taken down.
    for (QMdiSubWindow* window : m_pMdi->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window))
            child->GetDocument()->disconnect(this);
    // Deleted by hand, because Qt would otherwise delete the child widgets only in the base class
    // destructors, when the CMainFrame part is already gone.
    delete m_pMdi;
    // ActiveChild tests this pointer, so from here on it answers null instead of using the deleted
    // area.
    m_pMdi = nullptr;
    // Clears the pointer only if it still names this frame, so another frame that has registered
    // since is kept.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

CMainFrame* CMainFrame::Instance()
{
    return g_pMainFrame;
}

namespace {

// The line-style palette: pen widths 1 to 6 on 48 x 48 items.
QPixmap LinePalette()
{
    QPixmap palette(6 * 48, 48);
    palette.fill(Qt::white);
    QPainter painter(&palette);
    // Item i is a bar i + 1 pixels high, set around the middle of its cell: i = 0 fills row 23
    // alone, i = 5 starts at 24 - 2 - 1 = 21 and fills rows 21 to 26. OnCommand turns the item
    // index into the same width.
    for (int i = 0; i < 6; ++i)
        painter.fillRect(i * 48 + 6, 24 - i / 2 - 1, 36, i + 1, Qt::black);
    return palette;
}

// The brush-style palette: the eight brush shapes, each on a 48 x 48 item.
QPixmap BrushPalette()
{
    QPixmap palette(8 * 48, 48);
    palette.fill(Qt::white);
    QPainter painter(&palette);
    // Item i shows shape i, and OnCommand stores that index in g_nBrushShape, so the order here
    // must stay that of LoadBrushShape. The margin is 6 pixels: item 2 starts at x = 96 and its
    // picture at 102.
    for (int i = 0; i < 8; ++i)
        painter.drawImage(QRect(i * 48 + 6, 6, 36, 36), LoadBrushShape(i));
    return palette;
}

} // namespace

// Makes one colour button with the groups cut from ColorList. InitializeRibbon calls it for the
// fore and the back colour, so both offer the same choice and differ in id, label and starting
// colour.
CMFCRibbonColorButton* CMainFrame::MakeColorButton(int id, const QString& label, const QColor& color)
{
    auto* button = new CMFCRibbonColorButton(id, label, color);
    button->EnableAutomaticButton(QString::fromUtf8("自动(&A)"), Qt::black);
    // Ten columns match the ten theme colours, so that the shades of one theme colour stand in one
    // column.
    button->SetColumns(10);
    button->SetColorBoxSize(QSize(17, 17));
    const QVector<NamedColor>& colors = ColorList();
    // Takes the entries from "from" up to but not including "to", so the bounds 0, 10, 60 and 70
    // neither overlap nor leave a gap.
    const auto group = [&colors](int from, int to) {
        std::vector<CMFCRibbonColorButton::NamedColor> list;
        // QColor ignores the alpha byte of a QRgb, so the bare 0xRRGGBB values come out opaque.
        for (int i = from; i < to; ++i)
            list.emplace_back(QColor(QRgb(colors[i].rgb)), QString::fromLatin1(colors[i].name));
        return list;
    };
    button->AddColorsGroup(QString::fromUtf8("主题色"), group(0, 10));
    button->AddColorsGroup(QString(), group(10, 60));
    button->AddColorsGroup(QString::fromUtf8("标准色"), group(60, 70));
    button->EnableOtherButton(QString::fromUtf8("其他颜色(&M)"), QString::fromUtf8("其他颜色"));
    return button;
}

// Builds the application menu, both categories, the command list and the shortcuts, in that order.
// Menu items and panels appear in the order they are added.
void CMainFrame::InitializeRibbon()
{
    m_pRibbon = new CMFCRibbonBar(this);
    setMenuWidget(m_pRibbon);
    connect(m_pRibbon, &CMFCRibbonBar::Command, this, &CMainFrame::OnCommand);
    QPixmap appImage(26, 26);
    appImage.fill(QColor(0x1F, 0x49, 0x7D));
    m_pRibbon->SetApplicationButton(0, appImage, QString::fromUtf8("文件"), QSize(45, 45));
    m_pRibbon->AddApplicationMenuItem(57600, QString::fromUtf8("新建(&N)"));
    m_pRibbon->AddApplicationMenuItem(57601, QString::fromUtf8("打开(&O)..."));
    m_pRibbon->AddApplicationMenuItem(57603, QString::fromUtf8("保存(&S)"));
    m_pRibbon->AddApplicationMenuItem(57604, QString::fromUtf8("另存为(&A)..."));
    // AddPrintMenu appends at the present end of the menu, so the place of this call puts printing
    // between "save as" and the separator. The same holds for AddRecentFilesArea, between "close"
    // and "exit".
    AddPrintMenu();
    m_pRibbon->GetApplicationMenu()->addSeparator();
    m_pRibbon->AddApplicationMenuItem(57602, QString::fromUtf8("关闭(&C)"));
    AddRecentFilesArea();
    m_pRibbon->AddApplicationMenuItem(57665, QString::fromUtf8("退出(&X)"));

    // The home category; its pictures at their places in the strips 110 (small) and 111 (large).
    const QString pictures = QLatin1String(kImageEditorBitmaps);
    CMFCRibbonCategory* home = m_pRibbon->AddCategory(ImageString(236), LoadSkinBitmap(110, pictures),
                                                       LoadSkinBitmap(111, pictures));
    CMFCRibbonPanel* file = home->AddPanel(QString::fromUtf8("文件"));
    const int fileIds[] = {57600, 57601, 57603, 57607};
    const char* fileLabels[] = {"新建(&N)", "打开(&O)...", "保存(&S)", "打印"};
    for (int i = 0; i < 4; ++i)
        file->AddButton(fileIds[i], QString::fromUtf8(fileLabels[i]), i);
    CMFCRibbonPanel* rotate = home->AddPanel(QString::fromUtf8("旋转"));
    rotate->AddButton(32804, QString::fromUtf8("左旋转"), 4);
    rotate->AddButton(32805, QString::fromUtf8("右旋转"), 5);
    CMFCRibbonPanel* view = home->AddPanel(QString::fromUtf8("视图"));
    // The last argument is the picture's place in the strips, not a running count, so it goes from
    // 5 in the panel before to 9 here.
    view->AddButton(32771, QString::fromUtf8("放大"), 9);
    view->AddButton(32772, QString::fromUtf8("原始大小"), 10);
    view->AddButton(32773, QString::fromUtf8("缩小"), 11);
    CMFCRibbonPanel* pages = home->AddPanel(QString::fromUtf8("图像页"));
    pages->AddButton(ID_PAGE_PREV, QString::fromUtf8("上一页"), 12);
    pages->AddLabel(QString::fromUtf8(" 当前显示页"));
    // Kept in a member because FillPageBox, SelectPage, GetSelectedPage and UpdateCommands work on
    // it later.
    m_pPageBox = pages->AddComboBox(ID_PAGE_BOX, 55, false);
    pages->AddButton(ID_PAGE_NEXT, QString::fromUtf8("下一页"), 13);
    CMFCRibbonPanel* windows = home->AddPanel(QString::fromUtf8("窗口"));
    windows->AddButton(ID_WINDOWS, QString::fromUtf8("窗口"), 14);
    windows->AddButton(ID_APP_ABOUT, QString::fromUtf8("关于"), 15);

    // The drawing category: the edit commands' pictures, then the tools', in the strips 231 and 233.
    CMFCRibbonCategory* draw = m_pRibbon->AddCategory(QString::fromUtf8("绘图"), LoadSkinBitmap(231, pictures),
                                                       LoadSkinBitmap(233, pictures));
    CMFCRibbonPanel* edit = draw->AddPanel(QString::fromUtf8("编辑"));
    for (size_t i = 0; i < std::size(kEditCommands); ++i)
        edit->AddButton(kEditCommands[i].id, QString::fromUtf8(kEditCommands[i].label), int(i));
    CMFCRibbonPanel* tools = draw->AddPanel(QString::fromUtf8("画图栏"));
    // Tools are checkable so that UpdateCommands can show which one the view reports as checked.
    for (size_t i = 0; i < std::size(kToolCommands); ++i)
        tools->AddButton(kToolCommands[i].id, QString::fromUtf8(kToolCommands[i].label),
                         int(std::size(kEditCommands) + i))->setCheckable(true);
    CMFCRibbonPanel* lines = draw->AddPanel(QString::fromUtf8("线风格"));
    // The 48 is the item width LinePalette draws with; the two must change together, as must those
    // of BrushPalette below.
    m_pLineStyle = new CMFCRibbonGallery(CToviImageView::ID_LINE_STYLE, QString::fromUtf8("线风格"), LinePalette(), 48, 5);
    m_pLineStyle->SelectItem(0);
    lines->Add(m_pLineStyle, true);
    CMFCRibbonPanel* brushes = draw->AddPanel(QString::fromUtf8("画刷风格"));
    m_pBrushStyle = new CMFCRibbonGallery(CToviImageView::ID_BRUSH_STYLE, QString::fromUtf8("画刷风格"), BrushPalette(), 48, 5);
    m_pBrushStyle->SelectItem(0);
    brushes->Add(m_pBrushStyle, true);
    CMFCRibbonPanel* colors = draw->AddPanel(QString::fromUtf8("颜色属性"));
    m_pForeButton = MakeColorButton(ID_FORE_COLOR, QString::fromUtf8("前景色"), Qt::black);
    m_pBackButton = MakeColorButton(ID_BACK_COLOR, QString::fromUtf8("背景色"), Qt::white);
    colors->Add(m_pForeButton, true);
    colors->Add(m_pBackButton, true);
    colors->AddButton(ID_SWAP_COLORS, QString::fromUtf8("交换颜色"), -1);
    m_pRibbon->AddToTabs(ID_APP_ABOUT, QString::fromUtf8("关于"), QIcon());

    // Every command of the ribbon, and the keys of the accelerator table.
    for (const Command& c : kFileCommands)
        m_commands.append(c.id);
    for (const Command& c : kHomeCommands)
        m_commands.append(c.id);
    for (const Command& c : kEditCommands)
        m_commands.append(c.id);
    for (const Command& c : kToolCommands)
        m_commands.append(c.id);
    m_commands << ID_PAGE_PREV << ID_PAGE_NEXT << CToviImageView::ID_FILE_PRINT_DIRECT
               << CToviImageView::ID_FILE_PRINT_PREVIEW << ID_FILE_PRINT_SETUP;
    // An id may have more than one key: Ctrl+Z and Alt+Backspace both run 57643.
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},         {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},         {QKeySequence(Qt::CTRL | Qt::Key_P), 57607},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643},         {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},         {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},  {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},    {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},
    };
    for (const auto& [sequence, id] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        // The capture id = id makes a plain copy, since before C++20 a lambda cannot capture a
        // structured binding by its name.
        connect(shortcut, &QShortcut::activated, this, [this, id = id] {
            // A QShortcut of the frame knows nothing of the ribbon button's state, so a disabled
            // element has to stop the command here. An id with no element on the ribbon runs
            // unchecked.
            const QWidget* element = Element(id);
            if (!element || element->isEnabled())
                OnCommand(id);
        });
    }
}

// Hangs a submenu under the print item. A click on one of its buttons triggers the action around
// it, and the action calls OnCommand, so these items take the same path as the ribbon.
void CMainFrame::AddPrintMenu()
{
    QMenu* menu = m_pRibbon->GetApplicationMenu();
    QAction* print = m_pRibbon->AddApplicationMenuItem(CToviImageView::ID_FILE_PRINT, QString::fromUtf8("打印"));
    auto* sub = new QMenu(menu);
    sub->addSection(QString::fromUtf8("预览并打印文档"));
    // Each item shows its description under its label, so each is a button of two lines.
    const auto description = [](unsigned id) { return ImageString(id).section(QLatin1Char('\n'), 0, 0); };
    const std::pair<int, QString> items[] = {
        {CToviImageView::ID_FILE_PRINT_DIRECT, QString::fromUtf8("快速打印(&Q)\n") + description(57608)},
        {CToviImageView::ID_FILE_PRINT_PREVIEW, QString::fromUtf8("打印预览(&V)\n") + description(57609)},
        {ID_FILE_PRINT_SETUP, QString::fromUtf8("打印设置(&U)\n") + ImageString(40429)},
    };
    for (const auto& [id, text] : items) {
        auto* action = new QWidgetAction(sub);
        // UpdateCommands finds the action again by this name. It searches down from the
        // application menu, which is the parent of sub.
        action->setObjectName(QString::number(id));
        action->setCheckable(id == CToviImageView::ID_FILE_PRINT_PREVIEW);
        auto* button = new QToolButton;
        button->setText(text);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        // The preview button would flip by itself on a click. The action's toggled signal sets it
        // again, and UpdateCommands at the end of OnCommand brings both to whether the preview is
        // really shown.
        button->setCheckable(action->isCheckable());
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The action takes ownership of the button, which is why the button is made without a
        // parent.
        action->setDefaultWidget(button);
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::toggled, button, &QToolButton::setChecked);
        connect(action, &QAction::triggered, this, [this, id = id] { OnCommand(id); });
        sub->addAction(action);
    }
    // setMenu does not take ownership; sub is deleted with the application menu, its parent.
    print->setMenu(sub);
}

void CMainFrame::AddRecentFilesArea()
{
    // The editor remembers no files, so the area has its heading and no entry.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("RecentFiles"));
    area->setFixedWidth(300);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(6, 4, 6, 4);
    auto* heading = new QLabel(ImageString(234), area);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto* list = new QListWidget(area);
    list->setFrameShape(QFrame::NoFrame);
    // Keeps the list from taking the keyboard focus when it is clicked or tabbed to.
    list->setFocusPolicy(Qt::NoFocus);
    list->setFixedHeight(60);
    layout->addWidget(list);
    auto* action = new QWidgetAction(m_pRibbon->GetApplicationMenu());
    // Hands area over to the action, which belongs to the menu, so the widget is deleted with it.
    action->setDefaultWidget(area);
    m_pRibbon->GetApplicationMenu()->addAction(action);
}

QWidget* CMainFrame::Element(int id) const
{
    return m_pRibbon ? m_pRibbon->FindByID(id) : nullptr;
}

// Black until the button exists, the same colour the button starts with. The conversion swaps the
// red and blue bytes: 0x1F497D on the button is returned as 0x7D491F.
uint32_t CMainFrame::GetForeColor() const
{
    if (!m_pForeButton)
        return 0;
    return ColorOfRgb(m_pForeButton->GetColor().rgb());
}

// White until the button exists, again the button's starting colour.
uint32_t CMainFrame::GetBackColor() const
{
    if (!m_pBackButton)
        return 0xFFFFFF;
    return ColorOfRgb(m_pBackButton->GetColor().rgb());
}

// Numbers the pages from 1, and leaves the box empty for a count of 0. A QComboBox makes the first
// item added to an empty box the current one, so callers with a document follow with SelectPage.
void CMainFrame::FillPageBox(int count)
{
    if (!m_pPageBox)
        return;
    m_pPageBox->clear();
    for (int i = 1; i <= count; ++i)
        m_pPageBox->addItem(QString::number(i));
}

// Takes an index from 0 and looks for the number shown: index 2 selects "3". The match is exact,
// so "1" does not find "10". An index with no item leaves the selection alone.
void CMainFrame::SelectPage(int index)
{
    if (!m_pPageBox)
        return;
    const int item = m_pPageBox->findText(QString::number(index + 1));
    if (item >= 0)
        m_pPageBox->setCurrentIndex(item);
}

// Reverses SelectPage: "3" gives 2, and no selection gives -1.
int CMainFrame::GetSelectedPage() const
{
    if (!m_pPageBox || m_pPageBox->currentIndex() < 0)
        return -1;
    return m_pPageBox->currentText().toInt() - 1;
}

void CMainFrame::SetColor(int which, uint32_t color)
{
    CMFCRibbonColorButton* button = which == 0 ? m_pForeButton : which == 1 ? m_pBackButton : nullptr;
    if (button)
        button->SetColor(QColor(RgbOfColor(color)));
    update();
}

void CMainFrame::ShowMousePos(int x, int y)
{
    // Shows the low 16 bits of each coordinate: 70000 appears as 4464.
    if (m_pMousePane)
        m_pMousePane->setText(QStringLiteral("X(%1),Y(%2)").arg(x & 0xFFFF).arg(y & 0xFFFF));
}

CChildFrame* CMainFrame::ActiveChild() const
{
    if (!m_pMdi)
        return nullptr;
    QMdiSubWindow* window = m_pMdi->activeSubWindow();
    // No subwindow counts as active while a window outside the area, such as a dialog, is the
    // active one. currentSubWindow still names the document in front, so commands keep their
    // target.
    if (!window && !m_pMdi->subWindowList().isEmpty())
        window = m_pMdi->currentSubWindow();
    return qobject_cast<CChildFrame*>(window);
}

CToviImageView* CMainFrame::ActiveView() const
{
    CChildFrame* child = ActiveChild();
    return child ? child->GetView() : nullptr;
}

void CMainFrame::OnCommand(int id)
{
    // Fetched once, before the command runs. Closing may end the child and its document, so after
    // the switch only the page commands use these pointers; UpdateCommands asks for the active
    // child afresh.
    CChildFrame* child = ActiveChild();
    CToviImageDoc* doc = child ? child->GetDocument() : nullptr;
    CToviImageApp* app = CToviImageApp::Instance();
    switch (id) {
    case ID_FILE_NEW:
        if (app)
            app->OnFileNew();
        break;
    case ID_FILE_OPEN:
        OnFileOpen();
        break;
    case ID_FILE_SAVE:
        if (doc)
            doc->DoSave(doc->GetPathName());
        break;
    case ID_FILE_SAVE_AS:
        if (doc && doc->CanSaveAs() && doc->DoSave(QString())) {
            // Saved in a type of one page, the document has that page alone.
            FillPageBox(doc->GetPageCount());
            SelectPage(doc->GetCurrentPage());
        }
        break;
    case ID_FILE_CLOSE:
        if (child)
            child->close();
        break;
    case ID_FILE_PRINT_SETUP:
        if (app)
            app->OnFilePrintSetup();
        break;
    case CToviImageView::ID_FILE_PRINT:
    case CToviImageView::ID_FILE_PRINT_DIRECT:
        if (child && child->IsPreviewShown()) {
            // Printing from the preview closes it and prints as the print command does.
            child->ClosePrintPreview();
            // Passes true for both print ids, so the direct command also shows the dialog when it
            // is given from the preview.
            OnFilePrint(child, true);
        } else {
            // Outside the preview, only ID_FILE_PRINT asks first; the direct command prints at
            // once.
            OnFilePrint(child, id == CToviImageView::ID_FILE_PRINT);
        }
        break;
    case CToviImageView::ID_FILE_PRINT_PREVIEW:
        // The same command opens and closes the preview, which is why its menu item is checkable.
        if (child && child->IsPreviewShown())
            child->ClosePrintPreview();
        else
            OnFilePrintPreview(child);
        break;
    case ID_PAGE_PREV:
        if (doc)
            doc->OnPagePrev();
        break;
    case ID_PAGE_NEXT:
        if (doc)
            doc->OnPageNext();
        break;
    case ID_PAGE_BOX:
        if (doc)
            doc->OnPageSelect();
        break;
    case ID_SWAP_COLORS: {
        // Kept aside first, because the next line overwrites the fore colour.
        const uint32_t fore = GetForeColor();
        SetColor(0, GetBackColor());
        SetColor(1, fore);
        break;
    }
    case CToviImageView::ID_LINE_STYLE:
        // Item 0 is width 1, so item 3 gives 4. A negative index counts as the first item.
        g_nLineWidth = std::max(0, m_pLineStyle->GetSelectedItem()) + 1;
        break;
    case CToviImageView::ID_BRUSH_STYLE:
        g_nBrushShape = std::max(0, m_pBrushStyle->GetSelectedItem());
        break;
    case ID_FORE_COLOR:
    case ID_BACK_COLOR:
        // The buttons hold the colours themselves.
        break;
    case ID_WINDOWS: {
        CDlgWindows dialog(m_pMdi, this);
        dialog.exec();
        break;
    }
    case ID_APP_ABOUT: {
        CDlgAbout about(this);
        about.exec();
        break;
    }
    case ID_APP_EXIT:
        // Goes through closeEvent, so a document window that stays open also stops the exit.
        close();
        break;
    default:
        // Ids not listed above, such as the tools, are the view's; without a document window they
        // do nothing.
        if (child)
            child->GetView()->OnCommand(id);
        break;
    }
    // Covers 32799 to 32801: the page box and both page buttons. The document may have stayed on
    // its page, so the box is set from the document and not from the request. The focus then goes
    // back from the box to the view.
    if (doc && id >= ID_PAGE_BOX && id <= ID_PAGE_NEXT) {
        SelectPage(doc->GetCurrentPage());
        child->GetView()->setFocus();
    }
    UpdateCommands();
}

// Works on the application's one printer, the same that OnFilePrintSetup changes, so the settings
// made there hold here too. A cancelled dialog prints nothing.
void CMainFrame::OnFilePrint(CChildFrame* child, bool ask)
{
    CToviImageApp* app = CToviImageApp::Instance();
    if (!child || !app)
        return;
    if (ask) {
        QPrintDialog dialog(&app->Printer(), this);
        // The print is the current page, one sheet.
        dialog.setMinMax(1, 1);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    child->GetView()->OnPrint(app->Printer());
}

void CMainFrame::OnFilePrintPreview(CChildFrame* child)
{
    CToviImageApp* app = CToviImageApp::Instance();
    // Warns when there is a document window but no preview could be shown. Without a document
    // window it stays silent.
    if (child && (!app || !child->ShowPrintPreview(app->Printer())))
        EditorMessageBox(this, MB_ICONWARNING, ImageString(61705), QStringLiteral("ToviImage"));
}

// Works out an enabled and a checked state for each id in m_commands and puts both on the ribbon
// element and on the menu item of that id. It runs after every command, on a change of window and
// on a document's Updated signal.
void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChild();
    CToviImageView* view = child ? child->GetView() : nullptr;
    CToviImageDoc* doc = child ? child->GetDocument() : nullptr;
    // The preview stands in for the view: of the view's commands only the printing ones are left.
    const bool preview = child && child->IsPreviewShown();
    for (int id : m_commands) {
        bool enabled = true;
        switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_PRINT_SETUP:
            break;
        case ID_FILE_SAVE:
        case ID_FILE_CLOSE:
            enabled = doc;
            break;
        case ID_FILE_SAVE_AS:
            enabled = doc && doc->CanSaveAs();
            break;
        case ID_PAGE_PREV:
            enabled = doc && doc->CanPagePrev();
            break;
        case ID_PAGE_NEXT:
            enabled = doc && doc->CanPageNext();
            break;
        case CToviImageView::ID_FILE_PRINT:
        case CToviImageView::ID_FILE_PRINT_DIRECT:
        case CToviImageView::ID_FILE_PRINT_PREVIEW:
            // Does not look at preview, so printing, and closing the preview, remain possible
            // while it is shown.
            enabled = view;
            break;
        default:
            // The view is tested before it is asked, as there is none without a document window.
            enabled = !preview && view && view->IsCommandEnabled(id);
            break;
        }
        // During the preview only the preview command is checked, so no tool shows as chosen;
        // otherwise the view decides.
        const bool checked = preview ? id == CToviImageView::ID_FILE_PRINT_PREVIEW : view && view->IsCommandChecked(id);
        m_pRibbon->SetElementEnabled(id, enabled);
        m_pRibbon->SetElementChecked(id, checked);
        // Not every command has a menu item, so null is expected here.
        if (QAction* item = m_pRibbon->GetApplicationMenu()->findChild<QAction*>(QString::number(id))) {
            item->setEnabled(enabled);
            // setChecked emits toggled but not triggered, so the print menu's button follows
            // without OnCommand running again.
            if (item->isCheckable())
                item->setChecked(checked);
        }
    }
    // The box is not in m_commands and gets its state here.
    if (m_pPageBox)
        m_pPageBox->setEnabled(doc && doc->GetPageCount() > 0);
}

void CMainFrame::OnFileOpen()
{
    QStringList filters;
    // Builds one filter for each id, in the order the dialog lists them. The text of the id is the
    // name and that of the next id the pattern, except that 131 takes its pattern from 133. Qt
    // separates patterns by spaces, so "*.a;*.b" becomes "*.a *.b".
    for (unsigned id : {135u, 125u, 129u, 131u, 127u, 137u, 139u, 141u, 143u})
        filters.append(QStringLiteral("%1 (%2)").arg(ImageString(id), ImageString(id + (id == 131 ? 2 : 1)).replace(
                                                                          QLatin1Char(';'), QLatin1Char(' '))));
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(), filters.join(QStringLiteral(";;")));
    // A cancelled dialog returns an empty list and opens nothing. A file that fails to open gives
    // null, and the loop goes on to the next.
    for (const QString& file : files)
        if (CToviImageApp* app = CToviImageApp::Instance())
            app->OpenDocumentFile(file);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Each document window gets its own close event and may refuse. One that is still listed
    // afterwards keeps the main window open, though others may already have closed.
    m_pMdi->closeAllSubWindows();
    if (!m_pMdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
