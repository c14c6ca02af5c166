/*
 * Checks the fax preview frame the way a dialog hosts it: CFrameCtrl puts a CPreViewFrame over a
 * placeholder control and ties it to a template, a document and a view. The tests open a generated
 * cover TIFF in the view, drive it through the toolbar and page box, and compare the viewer's
 * state with what the bar shows. g_pPreViewFrame is shared state: it points to the live frame and
 * is null again once the dialog is gone. The fixture catches message boxes, so a failed creation
 * can be judged by the texts it reports.
 */
#include "CPreViewFrame.h"

#include "CFaxPreview.h"
#include "CFrameCtrl.h"
#include "CFrameDoc.h"
#include "CFrameDocTemplate.h"
#include "CPreferences.h"
#include "CSkinDialog.h"
#include "CToolbarEx.h"
#include "DialogBuilder.h"
#include "FaxPages.h"
#include "MsgBox.h"
#include "SaveScreen.h"
#include "ToolbarPictures.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Has to be the same id in the dialog template and in the CreateFrame call, since the frame finds
// its place by it.
constexpr int kPlaceholder = 1274;
constexpr quint32 kFrameStyle = 0x50800000;

// A dialog laid out like the cover dialog: a list of templates beside the placeholder that the
// preview frame takes over.
const DialogTemplate kHostDialog = {
    9101, 480, 260, 0, "MS Shell Dlg", 9,
    {
        {1001, DlgKind::ListBox, 0, 7, 7, 80, 220, 0, nullptr},
        {kPlaceholder, DlgKind::Picture, 0, 94, 7, 379, 220, DlgStyle::Sunken, nullptr},
        {1, DlgKind::DefPushButton, 0, 369, 236, 50, 14, 0, "确定"},
        {2, DlgKind::PushButton, 0, 423, 236, 50, 14, 0, "取消"},
    }};

class HostDialog : public CSkinDialog
{
public:
    // Both factories can be replaced, which lets the failure test pass a view factory that returns
    // null or an empty frame class.
    explicit HostDialog(FrameClass frameClass = &CreateObject<CPreViewFrame>,
                        ViewClass viewClass = &CreateObject<CFaxPreview>)
        : CSkinDialog(kHostDialog)
    {
        // The base class constructor has already laid out the controls, so the placeholder exists
        // by now. A constructor can't return a result, so success is kept in m_bCreated.
        m_bCreated = m_wndFrame.CreateFrame(this, kPlaceholder, 110, &CreateObject<CFrameDoc>, std::move(frameClass),
                                            std::move(viewClass), kFrameStyle, 0);
    }

    // Null when there is no frame, and also when the frame is of another class.
    CPreViewFrame* Frame() const { return qobject_cast<CPreViewFrame*>(m_wndFrame.GetFrame()); }

    // As a member it is destroyed before the dialog's base class, and so before QWidget deletes
    // the remaining child widgets.
    CFrameCtrl m_wndFrame;
    bool m_bCreated = false;
};

// A cover page template: a heading, the fields and a frame, as a bilevel fax page.
QString WriteTemplate(const QTemporaryDir& dir, int nPages)
{
    std::vector<QImage> pages;
    for (int i = 0; i < nPages; ++i) {
        // Drawn in 32 bits and reduced to two colours at the end, so that smoothed text edges are
        // decided by one threshold.
        QImage page(1728, 2200, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels.
        page.fill(Qt::white);
        QPainter dc(&page);
        dc.setPen(QPen(Qt::black, 6));
        dc.drawRect(120, 120, 1488, 1960);
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(140);
        dc.setFont(font);
        dc.drawText(QRect(120, 200, 1488, 200), Qt::AlignCenter, QStringLiteral("传 真"));
        font.setPixelSize(60);
        dc.setFont(font);
        const char* fields[] = {"收件人：", "传真号码：", "发件人：", "日期：", "页数："};
        // The five fields stand at 560, 710, 860, 1010 and 1160. The loop leaves y at 1310, so the
        // page number is written at 1410.
        int y = 560;
        for (const char* field : fields) {
            dc.drawText(240, y, QString::fromUtf8(field));
            dc.drawLine(640, y + 10, 1480, y + 10);
            y += 150;
        }
        dc.drawText(240, y + 100, QStringLiteral("第 %1 页").arg(i + 1));
        // The painter has to let go of the image before it is converted.
        dc.end();
        // The colour table makes index 0 white and index 1 black. ThresholdDither gives hard edges
        // instead of a dot pattern.
        pages.push_back(page.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)},
                                             Qt::ThresholdDither));
    }
    // The name is fixed, so a second call with the same folder replaces the file. The path is good
    // for as long as the caller's QTemporaryDir lives.
    const QString path = dir.filePath(QStringLiteral("cover.tif"));
    EXPECT_TRUE(FaxPages::WriteTiff(path, pages));
    return path;
}

class CPreViewFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetPreferences();   // the settings and language are read (and said so) before the boxes are counted
        // Each box is noted as "caption|text" and answered with OK at once, so no test waits for a
        // click. The handler captures this, so TearDown must put the old one back before the
        // fixture goes.
        m_oldHandler = MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int) {
            m_boxes << caption + QLatin1Char('|') + text;
            return IDOK;
        });
    }
    void TearDown() override { MsgBox::setHandler(m_oldHandler); }

    QStringList m_boxes;
    MsgBox::Handler m_oldHandler;
};

} // namespace

TEST_F(CPreViewFrameTest, HostedFrameShowsTheTemplateAndItsToolbarFollowsTheViewer)
{
    QTemporaryDir dir;
    const QString path = WriteTemplate(dir, 3);
    HostDialog dialog;
    ASSERT_TRUE(dialog.m_bCreated);
    CPreViewFrame* frame = dialog.Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(g_pPreViewFrame, frame);
    // The frame lies over the placeholder, inside the dialog.
    EXPECT_EQ(frame->parentWidget(), &dialog);
    EXPECT_EQ(frame->geometry(), DialogBuilder::Item(&dialog, kPlaceholder)->geometry());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(frame->isVisible());

    // Toolbar 187: the viewer's buttons and the page box, no editing button.
    CToolbarEx* bar = frame->PageBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("171"));
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("传真阅览"));
    for (int nID : {32866, 32868, 32870, 32862, 32867, 32871, 32872, 32873})
        EXPECT_EQ(bar->Action(nID), nullptr) << nID;
    EXPECT_EQ(ExpectToolbarPictures(bar), 10);
    // Before a file is opened the bar shows no pages and its zoom button is off; this is the state
    // that CloseFax() has to bring back at the end.
    EXPECT_EQ(bar->GetPageText(), QStringLiteral("0/0"));
    EXPECT_FALSE(bar->Action(ID_VIEW_ZOOMIN)->isEnabled());

    CFaxPreview* view = frame->GetPreview();
    ASSERT_NE(view, nullptr);
    // The frame and the document must agree on one view; a second one would leave the toolbar
    // following the wrong viewer.
    EXPECT_EQ(dialog.m_wndFrame.GetTemplate()->GetDocument()->GetFirstView(), view);
    ASSERT_TRUE(view->OpenFaxFile(path, 0, true));
    EXPECT_EQ(view->m_nFaxID, 0);
    EXPECT_TRUE(view->m_bNoAudit);
    EXPECT_EQ(bar->GetPageText(), QStringLiteral("1/3"));
    EXPECT_TRUE(bar->Action(ID_VIEW_ZOOMIN)->isEnabled());
    EXPECT_FALSE(bar->Action(ID_VIEW_FIRSTPAGE)->isEnabled());
    EXPECT_TRUE(bar->Action(ID_VIEW_NEXTPAGE)->isEnabled());

    // The buttons run the viewer's commands and follow its state.
    bar->Action(ID_VIEW_NEXTPAGE)->trigger();
    // m_nCurPage counts from 0 and the page box from 1: index 1 shows as "2/3", and typing 3 leads
    // to index 2.
    EXPECT_EQ(view->m_nCurPage, 1);
    EXPECT_EQ(bar->GetPageText(), QStringLiteral("2/3"));
    EXPECT_TRUE(bar->Action(ID_VIEW_FIRSTPAGE)->isEnabled());
    bar->PageBox()->setText(QStringLiteral("3"));
    // Setting the text sends no key, so Return is pressed as a user would to confirm the page.
    QTest::keyClick(bar->PageBox(), Qt::Key_Return);
    EXPECT_EQ(view->m_nCurPage, 2);
    EXPECT_FALSE(bar->Action(ID_VIEW_LASTPAGE)->isEnabled());
    EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join(QLatin1Char(';')).toStdString();

    // The modal loop's refresh puts every button right again, whatever they showed before.
    for (QAction* action : bar->actions())
        action->setEnabled(true);
    // All actions have just been switched on by force. On page 3 of 3 the refresh must turn Next
    // off again and leave Previous and Rotate on.
    CPreViewFrame::RefreshToolbar();
    EXPECT_FALSE(bar->Action(ID_VIEW_NEXTPAGE)->isEnabled());
    EXPECT_TRUE(bar->Action(ID_VIEW_PREVPAGE)->isEnabled());
    EXPECT_TRUE(bar->Action(ID_VIEW_ROTATELEFT)->isEnabled());

    bar->Action(ID_VIEW_FIRSTPAGE)->trigger();
    bar->Action(ID_VIEW_FITWINDOW)->trigger();
    SaveScreen(&dialog, QStringLiteral("CPreViewFrame"));

    view->CloseFax();
    CPreViewFrame::RefreshToolbar();
    EXPECT_FALSE(bar->Action(ID_VIEW_ZOOMIN)->isEnabled());
    EXPECT_FALSE(bar->PageBox()->isEnabled());
}

TEST_F(CPreViewFrameTest, EachDialogMakesAndDropsItsWholeFrame)
{
    CPreViewFrame::RefreshToolbar();   // no dialog: nothing to refresh
    EXPECT_EQ(g_pPreViewFrame, nullptr);
    // The second round shows that the first left nothing behind that stops a new frame from being
    // made.
    for (int i = 0; i < 2; ++i) {
        // QPointer turns null when its object is destroyed, so the checks after the block never
        // touch freed memory. The pointers have to be declared outside the dialog's scope.
        QPointer<CPreViewFrame> frame;
        QPointer<QWidget> view;
        QPointer<CFrameDocument> document;
        {
            HostDialog dialog;
            ASSERT_TRUE(dialog.m_bCreated);
            frame = dialog.Frame();
            view = frame->GetActiveView();
            document = dialog.m_wndFrame.GetTemplate()->GetDocument();
            EXPECT_EQ(g_pPreViewFrame, frame.data());
        }
        EXPECT_TRUE(frame.isNull());
        EXPECT_TRUE(view.isNull());
        EXPECT_TRUE(document.isNull());
        EXPECT_EQ(g_pPreViewFrame, nullptr);
        CPreViewFrame::RefreshToolbar();
    }
    EXPECT_TRUE(m_boxes.isEmpty());
}

TEST_F(CPreViewFrameTest, FrameThatCannotBeMadeLeavesThePlaceholderEmpty)
{
    const QString app = QCoreApplication::applicationName();
    {
        // The frame's window cannot be made (here: its view cannot).
        HostDialog dialog(&CreateObject<CPreViewFrame>, []() -> QWidget* { return nullptr; });
        EXPECT_FALSE(dialog.m_bCreated);
        EXPECT_EQ(dialog.m_wndFrame.GetFrame(), nullptr);
        EXPECT_EQ(dialog.m_wndFrame.GetTemplate()->GetDocument(), nullptr);
        // The half-made frame must not stay behind as a child of the dialog, where it would cover
        // the placeholder.
        EXPECT_TRUE(dialog.findChildren<CFrameBase*>().isEmpty());
        EXPECT_EQ(g_pPreViewFrame, nullptr);
        // The order counts: the frame reports its failure first, then the document that could not
        // be opened because of it.
        EXPECT_EQ(m_boxes, (QStringList{app + QStringLiteral("|cannot load create the frame"),
                                        app + QStringLiteral("|未能创建空文档。")}));
    }
    // Emptied so that the next case is compared with its own box alone, one instead of two.
    m_boxes.clear();
    {
        // No frame class at all: only the document's failure is reported.
        HostDialog dialog{FrameClass()};
        EXPECT_FALSE(dialog.m_bCreated);
        EXPECT_EQ(dialog.m_wndFrame.GetTemplate()->GetDocument(), nullptr);
        EXPECT_EQ(m_boxes, QStringList{app + QStringLiteral("|未能创建空文档。")});
    }

    // A dialog without the placeholder gets no frame either.
    CFrameCtrl ctrl;
    // A bare widget has no control with the placeholder's id, so CreateFrame has nowhere to put
    // the frame and returns false.
    QWidget empty;
    EXPECT_FALSE(ctrl.CreateFrame(&empty, kPlaceholder, 110, &CreateObject<CFrameDoc>, &CreateObject<CPreViewFrame>,
                                  &CreateObject<CFaxPreview>, kFrameStyle, 0));
}
