#include "CMainFrame.h"

#include "CChildFrame.h"
#include "CDlgAbout.h"
#include "CToviImageApp.h"
#include "CToviImageDoc.h"
#include "CToviImageView.h"
#include "EditorHelpers.h"
#include "ImageEditorArgs.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {

CMainFrame* g_pMainFrame = nullptr;

uint32_t ColorOfRgb(uint32_t rgb)
{
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

QColor QColorOf(uint32_t color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

struct Command {
    int id;
    const char* label;
};

const Command kFileCommands[] = {{57600, "新建(&N)"}, {57601, "打开(&O)..."}, {57603, "保存(&S)"},
                                 {57604, "另存为(&A)..."}, {57607, "打印"}, {57602, "关闭(&C)"}};
const Command kHomeCommands[] = {{32804, "左旋转"}, {32805, "右旋转"}, {32771, "放大"}, {32772, "原始大小"},
                                 {32773, "缩小"}};
const Command kEditCommands[] = {{57643, "撤销"}, {57644, "重做"}, {57637, "粘贴"}, {57635, "剪切"}, {57634, "复制"}};
const Command kToolCommands[] = {{32774, "选择"},     {32775, "矩形选择"}, {32776, "圆形选择"}, {32777, "任意选择"},
                                 {32778, "铅笔"},     {32779, "橡皮"},     {32780, "画刷"},     {32781, "填充"},
                                 {32782, "吸管"},     {32783, "直线"},     {32784, "椭圆"},     {32785, "填充椭圆"},
                                 {32786, "正方形"},   {32787, "填充正方形"}, {32788, "文字"}};

} // namespace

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
                list.append({nullptr, shades[row][col]});
            }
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
    g_pMainFrame = this;
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(QStringLiteral("ToviImage"));
    QFont font = this->font();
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
    UpdateCommands();
}

CMainFrame::~CMainFrame()
{
    // The document windows go first, while the commands they update on their way out still exist.
    m_pMdi->disconnect(this);
    for (QMdiSubWindow* window : m_pMdi->subWindowList())
        if (auto* child = qobject_cast<CChildFrame*>(window))
            child->GetDocument()->disconnect(this);
    delete m_pMdi;
    m_pMdi = nullptr;
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

CMainFrame* CMainFrame::Instance()
{
    return g_pMainFrame;
}

QAction* CMainFrame::AddCommand(QWidget* bar, int id, const QString& label, bool checkable)
{
    auto* action = new QAction(label, this);
    action->setObjectName(QString::number(id));
    action->setCheckable(checkable);
    const QString prompt = ImageString(unsigned(id));
    if (!prompt.isEmpty())
        action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
    connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    bar->addAction(action);
    m_actions.insert(id, action);
    return action;
}

void CMainFrame::PaintColorButton(QToolButton* button, uint32_t color)
{
    QPixmap swatch(24, 24);
    swatch.fill(QColorOf(color));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 23, 23);
    button->setIcon(QIcon(swatch));
}

QToolButton* CMainFrame::MakeColorButton(int id, const QString& label)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QString::number(id));
    button->setText(label);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    const int which = id == ID_FORE_COLOR ? 0 : 1;
    auto* menu = new QMenu(button);
    menu->addAction(QString::fromUtf8("自动(&A)"), this, [this, which] { SetColor(which, 0); });
    // The theme colours, the 50 shades and the standard colours, ten a row, each named.
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    const QVector<NamedColor>& colors = ColorList();
    for (int i = 0; i < colors.size(); ++i) {
        auto* box = new QToolButton(grid);
        box->setFixedSize(17, 17);
        box->setToolTip(QString::fromLatin1(colors[i].name));
        box->setStyleSheet(QStringLiteral("background:#%1").arg(colors[i].rgb, 6, 16, QLatin1Char('0')));
        const uint32_t color = ColorOfRgb(colors[i].rgb);
        connect(box, &QToolButton::clicked, this, [this, which, color, menu] {
            SetColor(which, color);
            menu->close();
        });
        // Row 0 and row 7 hold the group titles.
        const int row = i < 10 ? 1 : i < 60 ? 2 + (i - 10) / 10 : 8;
        layout->addWidget(box, row, i % 10);
    }
    layout->addWidget(new QLabel(QString::fromUtf8("主题色"), grid), 0, 0, 1, 10);
    layout->addWidget(new QLabel(QString::fromUtf8("标准色"), grid), 7, 0, 1, 10);
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    QAction* other = menu->addAction(QString::fromUtf8("其他颜色(&M)"), this, [this, which] {
        const QColor chosen = QColorDialog::getColor(QColorOf(which == 0 ? m_nForeColor : m_nBackColor), this);
        if (chosen.isValid())
            SetColor(which, uint32_t(chosen.red()) | uint32_t(chosen.green()) << 8 | uint32_t(chosen.blue()) << 16);
    });
    other->setToolTip(QString::fromUtf8("其他颜色"));
    button->setMenu(menu);
    return button;
}

void CMainFrame::InitializeRibbon()
{
    // The home category.
    QToolBar* file = addToolBar(QString::fromUtf8("文件"));
    for (const Command& command : kFileCommands)
        AddCommand(file, command.id, QString::fromUtf8(command.label));
    QToolBar* home = addToolBar(QString::fromUtf8("主页(&H)"));
    for (const Command& command : kHomeCommands)
        AddCommand(home, command.id, QString::fromUtf8(command.label));
    home->addSeparator();
    AddCommand(home, ID_PAGE_PREV, QString::fromUtf8("上一页"));
    home->addWidget(new QLabel(QString::fromUtf8(" 当前显示页"), home));
    m_pPageBox = new QComboBox(home);
    m_pPageBox->setObjectName(QString::number(ID_PAGE_BOX));
    m_pPageBox->setMinimumWidth(55);
    home->addWidget(m_pPageBox);
    connect(m_pPageBox, qOverload<int>(&QComboBox::activated), this, [this] { OnCommand(ID_PAGE_BOX); });
    AddCommand(home, ID_PAGE_NEXT, QString::fromUtf8("下一页"));
    home->addSeparator();
    AddCommand(home, ID_WINDOWS, QString::fromUtf8("窗口"));
    AddCommand(home, ID_APP_ABOUT, QString::fromUtf8("关于"));
    addToolBarBreak();
    // The drawing category.
    QToolBar* edit = addToolBar(QString::fromUtf8("编辑"));
    for (const Command& command : kEditCommands)
        AddCommand(edit, command.id, QString::fromUtf8(command.label));
    QToolBar* tools = addToolBar(QString::fromUtf8("画图栏"));
    for (const Command& command : kToolCommands)
        AddCommand(tools, command.id, QString::fromUtf8(command.label), true);
    addToolBarBreak();
    QToolBar* styles = addToolBar(QString::fromUtf8("线风格"));
    auto* lineStyle = new QComboBox(styles);
    lineStyle->setObjectName(QString::number(CToviImageView::ID_LINE_STYLE));
    for (int width = 1; width <= 6; ++width)
        lineStyle->addItem(QString::fromUtf8("%1 像素").arg(width));
    connect(lineStyle, qOverload<int>(&QComboBox::activated), this, [](int index) { g_nLineWidth = index + 1; });
    styles->addWidget(lineStyle);
    auto* brushStyle = new QComboBox(styles);
    brushStyle->setObjectName(QString::number(CToviImageView::ID_BRUSH_STYLE));
    for (int shape = 0; shape < 8; ++shape) {
        const QImage cell = LoadBrushShape(shape).scaled(18, 18);
        brushStyle->addItem(QIcon(QPixmap::fromImage(cell)), QString());
    }
    connect(brushStyle, qOverload<int>(&QComboBox::activated), this, [](int index) { g_nBrushShape = index; });
    styles->addWidget(brushStyle);
    QToolBar* colors = addToolBar(QString::fromUtf8("颜色属性"));
    m_pForeButton = MakeColorButton(ID_FORE_COLOR, QString::fromUtf8("前景色"));
    m_pBackButton = MakeColorButton(ID_BACK_COLOR, QString::fromUtf8("背景色"));
    colors->addWidget(m_pForeButton);
    colors->addWidget(m_pBackButton);
    AddCommand(colors, ID_SWAP_COLORS, QString::fromUtf8("交换"));
    PaintColorButton(m_pForeButton, m_nForeColor);
    PaintColorButton(m_pBackButton, m_nBackColor);
}

void CMainFrame::FillPageBox(int count)
{
    if (!m_pPageBox)
        return;
    m_pPageBox->clear();
    for (int i = 1; i <= count; ++i)
        m_pPageBox->addItem(QString::number(i));
}

void CMainFrame::SelectPage(int index)
{
    if (!m_pPageBox)
        return;
    const int item = m_pPageBox->findText(QString::number(index + 1));
    if (item >= 0)
        m_pPageBox->setCurrentIndex(item);
}

int CMainFrame::GetSelectedPage() const
{
    if (!m_pPageBox || m_pPageBox->currentIndex() < 0)
        return -1;
    return m_pPageBox->currentText().toInt() - 1;
}

void CMainFrame::SetColor(int which, uint32_t color)
{
    if (which == 0) {
        m_nForeColor = color & 0xFFFFFF;
        PaintColorButton(m_pForeButton, m_nForeColor);
    } else if (which == 1) {
        m_nBackColor = color & 0xFFFFFF;
        PaintColorButton(m_pBackButton, m_nBackColor);
    }
    update();
}

void CMainFrame::ShowMousePos(int x, int y)
{
    if (m_pMousePane)
        m_pMousePane->setText(QStringLiteral("X(%1),Y(%2)").arg(x & 0xFFFF).arg(y & 0xFFFF));
}

CChildFrame* CMainFrame::ActiveChild() const
{
    if (!m_pMdi)
        return nullptr;
    QMdiSubWindow* window = m_pMdi->activeSubWindow();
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
        if (doc && doc->CanSaveAs())
            doc->DoSave(QString());
        break;
    case ID_FILE_CLOSE:
        if (child)
            child->close();
        break;
    case CToviImageView::ID_FILE_PRINT:
    case CToviImageView::ID_FILE_PRINT_DIRECT:
        if (child) {
            QPrinter printer;
            QPrintDialog dialog(&printer, this);
            if (id == CToviImageView::ID_FILE_PRINT_DIRECT || dialog.exec() == QDialog::Accepted)
                child->GetView()->OnPrint(printer);
        }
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
        const uint32_t fore = m_nForeColor;
        SetColor(0, m_nBackColor);
        SetColor(1, fore);
        break;
    }
    case ID_WINDOWS:
        m_pMdi->activateNextSubWindow();
        break;
    case ID_APP_ABOUT: {
        CDlgAbout about(this);
        about.exec();
        break;
    }
    case ID_APP_EXIT:
        close();
        break;
    default:
        if (child)
            child->GetView()->OnCommand(id);
        break;
    }
    if (doc && id >= ID_PAGE_BOX && id <= ID_PAGE_NEXT) {
        SelectPage(doc->GetCurrentPage());
        child->GetView()->setFocus();
    }
    UpdateCommands();
}

void CMainFrame::UpdateCommands()
{
    CChildFrame* child = ActiveChild();
    CToviImageView* view = child ? child->GetView() : nullptr;
    CToviImageDoc* doc = child ? child->GetDocument() : nullptr;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const int id = it.key();
        bool enabled = true;
        switch (id) {
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_WINDOWS:
        case ID_APP_ABOUT:
        case ID_SWAP_COLORS:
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
        default:
            enabled = view && view->IsCommandEnabled(id);
            break;
        }
        it.value()->setEnabled(enabled);
        if (it.value()->isCheckable())
            it.value()->setChecked(view && view->IsCommandChecked(id));
    }
    if (m_pPageBox)
        m_pPageBox->setEnabled(doc && doc->GetPageCount() > 0);
}

void CMainFrame::OnFileOpen()
{
    QStringList filters;
    for (unsigned id : {135u, 125u, 129u, 131u, 127u, 137u, 139u, 141u, 143u})
        filters.append(QStringLiteral("%1 (%2)").arg(ImageString(id), ImageString(id + (id == 131 ? 2 : 1)).replace(
                                                                          QLatin1Char(';'), QLatin1Char(' '))));
    const QStringList files = QFileDialog::getOpenFileNames(this, QString(), QString(), filters.join(QStringLiteral(";;")));
    for (const QString& file : files)
        if (CToviImageApp* app = CToviImageApp::Instance())
            app->OpenDocumentFile(file);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_pMdi->closeAllSubWindows();
    if (!m_pMdi->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
