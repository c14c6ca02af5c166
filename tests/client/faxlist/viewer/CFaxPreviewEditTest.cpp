#include "CFaxPreview.h"
#include "CFaxPreviewFrame.h"

#include "CBadgeFile.h"
#include "CClientDBManager.h"
#include "CDBCover.h"
#include "CDBFaxRec.h"
#include "CDBFooter.h"
#include "CPreferences.h"
#include "CServer.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "FaxPages.h"
#include "MsgBox.h"
#include "PreviewDialogs.h"
#include "SaveScreen.h"
#include "StoredCipher.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kBlue = qRgb(0, 0, 255);
constexpr QRgb kBlack = qRgb(0, 0, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// The viewer's editing commands on fine fax pages 1728 x 2443 at 204 x 196 dpi: their paper is
// A4 (factor 297/210) and 2443 = trunc(1728 x 297/210) lines, so the page already has square
// pixels and a seal or an overlay lands on exactly the stored pixels the viewer computed.
class CFaxPreviewEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldViewScroll = GetPreferences()->m_nViewScroll;
        // Without scroll bars the client is the whole widget, so places can be worked out by hand.
        GetPreferences()->m_nViewScroll = 0;
        UserInfo_s user;
        user.SUserID = 3;
        user.LoginID = QStringLiteral("viewer");
        user.BadgeList = QStringLiteral("7|9");
        user.Permission = QStringLiteral("14");
        CServer::SetUserInfo(user, false);
        m_oldHandler = MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString& caption, unsigned int type) {
            m_boxes << caption + QLatin1Char('|') + text;
            return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        });
        ASSERT_TRUE(QDir().mkpath(GetUserBadgesDir(user)));
        WriteSealFile(QStringLiteral("seal7.ksb"));
        m_seal.BadgeID = 7;
        m_seal.BadgeName = QStringLiteral("财务章");
        m_seal.Path = QStringLiteral("seal7.ksb");
    }

    void TearDown() override
    {
        GetPreviewDialogs() = PreviewDialogs();
        MsgBox::setHandler(m_oldHandler);
        CServer::Permission.ParsePerm(QString());
        GetPreferences()->m_nViewScroll = m_oldViewScroll;
    }

    static std::vector<QImage> Pages(int nPages, int nFirstSeed = 1)
    {
        std::vector<QImage> pages;
        for (int i = 0; i < nPages; ++i)
            pages.push_back(FaxPages::MakePage(1728, 2443, nFirstSeed + i));
        return pages;
    }

    QString WriteFax(const QString& name, const std::vector<QImage>& pages)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(FaxPages::WriteTiff(path, pages));
        return path;
    }

    // An 80 x 40 seal: red, its left 10 columns blue, so that a turn shows.
    static QByteArray SealPng()
    {
        QImage seal(80, 40, QImage::Format_RGB32);
        seal.fill(kRed);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 10; ++x)
                seal.setPixel(x, y, kBlue);
        CxImage picture;
        picture.SetImage(seal, 96, 96);
        QByteArray png;
        EXPECT_TRUE(picture.Encode(png, IMAGE_FORMAT_PNG));
        return png;
    }

    static void WriteSealFile(const QString& name)
    {
        QByteArray png = SealPng();
        BadgeFile_s record;
        record.PwdLen = 2;
        std::memcpy(record.Password, "pw", 2);
        record.DataLen = png.size();
        record.Data = reinterpret_cast<unsigned char*>(png.data());
        ASSERT_TRUE(CBadgeFile().WriteFile(GetUserBadgesDir(CServer::GetUserInfo()) + name, record));
    }

    static QStringList PrivateTempFiles() { return QDir(GetPrivateTempDir()).entryList(QDir::Files); }

    // Counts the pixels of the rectangle that differ from what the seal put there (blue in the
    // given band, red elsewhere) and of the one-pixel ring around it that are seal colours.
    static int SealMismatches(const QImage& page, const QRect& seal, const QRect& blue)
    {
        int n = 0;
        for (int y = seal.top() - 1; y <= seal.bottom() + 1; ++y)
            for (int x = seal.left() - 1; x <= seal.right() + 1; ++x) {
                const QRgb p = page.pixel(x, y) & 0xFFFFFF;
                const QRgb want = blue.contains(x, y) ? kBlue : kRed;
                if (seal.contains(x, y) ? p != (want & 0xFFFFFF) : (p == (kRed & 0xFFFFFF) || p == (kBlue & 0xFFFFFF)))
                    ++n;
            }
        return n;
    }

    QTemporaryDir m_dir;
    QStringList m_boxes;
    MsgBox::Handler m_oldHandler;
    int m_oldViewScroll = 0;
    BadgeList_s m_seal;
};

TEST_F(CFaxPreviewEditTest, SealLandsWhereItWasDroppedAtZeroAndNinetyDegrees)
{
    const std::vector<QImage> original = Pages(2);
    const QString stored = WriteFax(QStringLiteral("stored.tif"), original);
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("viewer")));
    QFile storedFile(stored);
    ASSERT_TRUE(storedFile.open(QIODevice::ReadOnly));
    const QByteArray storedBytes = storedFile.readAll();
    storedFile.close();

    CFaxPreview view;
    view.resize(600, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(stored, 12, false));
    ASSERT_EQ(view.viewport()->size(), QSize(600, 500));
    // At 0.4 the page is 691 x 977 (trunc(1728 x 0.4), trunc(2443.89 x 0.4)), drawn from the
    // client's corner, not scrolled. The 80 x 40 seal is drawn 32 x 16 (trunc(x 0.4 + 0.5)).
    ASSERT_EQ(view.Layout().m_rcPage, (PageRect{0, 0, 691, 977}));
    ASSERT_EQ(view.Layout().m_rcView, (PageRect{0, 0, 600, 500}));

    CFaxPreview::SealBadgeList seals;
    view.BeginPlaceSeal(m_seal, &seals, nullptr, nullptr);
    ASSERT_TRUE(view.IsPlacing());
    QTest::mouseMove(view.viewport(), QPoint(201, 151));
    ASSERT_TRUE(SaveScreen(&view, QStringLiteral("CFaxPreview-seal")));
    // x = (201 - 16) / 0.4 = 462.5, y = (151 - 8) / 0.4 = 357.5, both cut.
    EXPECT_EQ(view.BadgePagePoint(), (PagePoint{462, 357}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(201, 151));
    EXPECT_FALSE(view.IsPlacing());
    EXPECT_TRUE(view.m_bModified);
    // The first page, shown again, is the stamped one: the seal's red lies where it was dropped.
    const QRgb shown = view.viewport()->grab().toImage().pixel(205, 151);
    EXPECT_TRUE(qRed(shown) > 200 && qGreen(shown) < 60 && qBlue(shown) < 60) << std::hex << shown;

    std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(view.GetFilePath());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(SealMismatches(pages[0].pixels, QRect(462, 357, 80, 40), QRect(462, 357, 10, 40)), 0);
    EXPECT_EQ(pages[1].pixels, FaxPages::ToRgb(original[1]));
    ASSERT_EQ(seals.size(), 1u);
    EXPECT_EQ(seals[0]->BadgeID, 7);
    EXPECT_EQ(seals[0]->Angle, 0);
    EXPECT_EQ(seals[0]->StartX, 462);
    EXPECT_EQ(seals[0]->StartY, 357);
    EXPECT_FLOAT_EQ(seals[0]->Factor, static_cast<float>(297.0 / 210));
    EXPECT_EQ(seals[0]->Page, 0);
    EXPECT_FALSE(seals[0]->DateBadge);
    // The picture taken out of the seal file is gone once stamped.
    EXPECT_FALSE(seals[0]->BadeFile.isEmpty());
    EXPECT_FALSE(QFile::exists(seals[0]->BadeFile));

    // Page 2 turned to the right: the page is 977 x 691 on screen.
    view.OnNextPage();
    view.OnRotateRight();
    ASSERT_EQ(view.Layout().m_rcPage, (PageRect{0, 0, 977, 691}));
    view.BeginPlaceSeal(m_seal, &seals, nullptr, nullptr);
    QTest::mouseMove(view.viewport(), QPoint(300, 205));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, 205));
    // x = (205 - 8) / 0.4 = 492.5, y = (977 - 300 - 16) / 0.4 = 1652.5; turned back with the page,
    // the seal stands 40 x 80 with its blue side at the bottom.
    ASSERT_EQ(seals.size(), 2u);
    EXPECT_EQ(seals[1]->Angle, 90);
    EXPECT_EQ(seals[1]->Page, 1);
    EXPECT_EQ(seals[1]->StartX, 492);
    EXPECT_EQ(seals[1]->StartY, 1652);
    EXPECT_EQ(view.m_nCurPage, 0);
    EXPECT_EQ(view.m_nRotate, 0);
    pages = FaxPages::ReadTiff(view.GetFilePath());
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(SealMismatches(pages[1].pixels, QRect(492, 1652, 40, 80), QRect(492, 1722, 40, 10)), 0);
    EXPECT_EQ(SealMismatches(pages[0].pixels, QRect(462, 357, 80, 40), QRect(462, 357, 10, 40)), 0);

    // The stored fax is not touched: the approval that placed the seals decides about it.
    ASSERT_TRUE(storedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(storedFile.readAll(), storedBytes);
}

TEST_F(CFaxPreviewEditTest, SealLandsWhereItWasDroppedAtHalfAndThreeQuarterTurns)
{
    const QString path = WriteFax(QStringLiteral("turned.tif"), Pages(2));
    CFaxPreview view;
    view.resize(600, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));

    struct Case {
        int page;           // from 0, shown turned right twice or left once
        bool halfTurn;
        PageRect shown;     // the page at 0.4 on screen
        QPoint cursor;
        PagePoint at;       // the seal's top-left corner on the page
        QRect seal, blue;   // where it lies on the stored page, and its blue side
    };
    const Case cases[] = {
        // Half round, 691 x 977 on screen: the seal centred on (201, 151) is centred on the page's
        // (1728 - 502.5, 2443 - 377.5): x = (691 - 201 - 16) / 0.4, y = (977 - 151 - 8) / 0.4;
        // upside down, its blue side is on the right.
        {0, true, {0, 0, 691, 977}, {201, 151}, {1185, 2045}, {1185, 2045, 80, 40}, {1255, 2045, 10, 40}},
        // Turned left, 977 x 691 on screen, the page's top edge on the screen's left:
        // x = (691 - 205 - 8) / 0.4, y = (300 - 16) / 0.4; standing 40 x 80, its blue side on top.
        {1, false, {0, 0, 977, 691}, {300, 205}, {1195, 710}, {1195, 710, 40, 80}, {1195, 710, 40, 10}},
    };
    CFaxPreview::SealBadgeList seals;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page + 1);
        view.OnGotoPage(QString::number(c.page + 1));
        if (c.halfTurn) {
            view.OnRotateRight();
            view.OnRotateRight();
        } else {
            view.OnRotateLeft();
        }
        ASSERT_EQ(view.Layout().m_rcPage, c.shown);
        view.BeginPlaceSeal(m_seal, &seals, nullptr, nullptr);
        QTest::mouseMove(view.viewport(), c.cursor);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, c.cursor);
        ASSERT_FALSE(seals.empty());
        EXPECT_EQ(seals.back()->Angle, c.halfTurn ? 180 : 270);
        EXPECT_EQ(seals.back()->Page, c.page);
        EXPECT_EQ(seals.back()->StartX, c.at.x);
        EXPECT_EQ(seals.back()->StartY, c.at.y);
    }
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(path);
    ASSERT_EQ(pages.size(), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(SealMismatches(pages[size_t(c.page)].pixels, c.seal, c.blue), 0) << "page " << c.page + 1;
}

TEST_F(CFaxPreviewEditTest, StampCommandCollectsSealItems)
{
    const QString path = WriteFax(QStringLiteral("compose.tif"), Pages(3));
    CFaxPreview view;
    view.resize(600, 500);
    view.show();
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    // Without the seal dialog, the permission or a seal of his own the user cannot stamp.
    EXPECT_FALSE(view.IsCommandEnabled(32862));
    QStringList offered;
    GetPreviewDialogs().chooseSeal = [&](QWidget* owner, const QStringList& ids, BadgeList_s& chosen) {
        EXPECT_EQ(owner, &view);
        offered = ids;
        chosen = m_seal;
        return true;
    };
    EXPECT_TRUE(view.IsCommandEnabled(32862));
    CServer::Permission.ParsePerm(QStringLiteral("13"));
    EXPECT_FALSE(view.IsCommandEnabled(32862));
    CServer::Permission.ParsePerm(QStringLiteral("14"));
    UserInfo_s user = CServer::GetUserInfo();
    user.BadgeList = QStringLiteral("|");
    CServer::SetUserInfo(user, false);
    EXPECT_FALSE(view.IsCommandEnabled(32862));
    user.BadgeList = QStringLiteral("7||9");
    CServer::SetUserInfo(user, false);
    ASSERT_TRUE(view.IsCommandEnabled(32862));

    // The same seal twice: one item without repeats, two with; a stamp on page 3 shows page 1 again.
    view.OnLastPage();
    ASSERT_TRUE(view.OnCommand(32862));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("7"), QStringLiteral("9")}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(view.m_nCurPage, 0);
    EXPECT_TRUE(view.m_bModified);
    ASSERT_TRUE(view.OnCommand(32862));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(view.m_strBadgeItems, QStringLiteral("U3B7"));
    EXPECT_EQ(view.m_strBadgeItems2, QStringLiteral("U3B7|U3B7"));

    // An item already listed, with blanks around it, is not listed again.
    view.m_strBadgeItems = QStringLiteral(" U3B7 |U4B2");
    ASSERT_TRUE(view.OnCommand(32862));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_EQ(view.m_strBadgeItems, QStringLiteral(" U3B7 |U4B2"));
    EXPECT_EQ(view.m_strBadgeItems2, QStringLiteral("U3B7|U3B7|U3B7"));
}

TEST_F(CFaxPreviewEditTest, DateSealStaysAndCancelledOrMissingSealsChangeNothing)
{
    const QString path = WriteFax(QStringLiteral("date.tif"), Pages(1));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    const QStringList tempBefore = PrivateTempFiles();
    {
        CFaxPreview view;
        view.resize(600, 500);
        view.show();
        ASSERT_TRUE(view.OpenFaxFile(path, 0, false));

        // The right button drops the seal; the file stays as it was and the picture goes with the viewer.
        view.BeginPlaceSeal(m_seal, nullptr, nullptr, nullptr);
        ASSERT_TRUE(view.IsPlacing());
        QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(100, 100));
        EXPECT_FALSE(view.IsPlacing());
        EXPECT_FALSE(view.m_bModified);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
        file.close();

        // A seal file that is missing, or a name that leaves the seal folder: no placing.
        BadgeList_s missing = m_seal;
        missing.Path = QStringLiteral("gone.ksb");
        view.BeginPlaceSeal(missing, nullptr, nullptr, nullptr);
        EXPECT_FALSE(view.IsPlacing());
        missing.Path = QStringLiteral("../Badges/seal7.ksb");
        view.BeginPlaceSeal(missing, nullptr, nullptr, nullptr);
        EXPECT_FALSE(view.IsPlacing());

        // A composed date seal is stamped from its own picture, which stays for the approval.
        const QString datePicture = m_dir.filePath(QStringLiteral("date.png"));
        QFile png(datePicture);
        ASSERT_TRUE(png.open(QIODevice::WriteOnly));
        png.write(SealPng());
        png.close();
        BadgeList_s dated = m_seal;
        dated.LocalValue = 1;
        dated.LocalText1 = datePicture;
        CFaxPreview::SealBadgeList seals;
        view.BeginPlaceSeal(dated, &seals, nullptr, nullptr);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(201, 151));
        ASSERT_EQ(seals.size(), 1u);
        EXPECT_TRUE(seals[0]->DateBadge);
        EXPECT_EQ(seals[0]->BadeFile, datePicture);
        EXPECT_TRUE(QFile::exists(datePicture));
        EXPECT_EQ(SealMismatches(FaxPages::ReadTiff(path)[0].pixels, QRect(462, 357, 80, 40), QRect(462, 357, 10, 40)), 0);
    }
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("date.png"))));
    EXPECT_EQ(PrivateTempFiles(), tempBefore);
}

// Header/footer and cover templates, and fax records, live in the user's database.
class CFaxPreviewTemplateTest : public CFaxPreviewEditTest
{
protected:
    void SetUp() override
    {
        CFaxPreviewEditTest::SetUp();
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("viewer")));
    }
    void TearDown() override
    {
        CClientDBManager::Disconnect();
        CFaxPreviewEditTest::TearDown();
    }

    // Writes the page enciphered into the folder under name.
    static void WriteTemplate(const QString& folder, const QString& name, const QImage& page, int xDpi, int yDpi)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        CxImage picture;
        picture.SetImage(page, xDpi, yDpi);
        ASSERT_TRUE(picture.Save(folder + name, IMAGE_FORMAT_TIF));
        ASSERT_TRUE(EncryptFile(folder + name, QStringLiteral("viewer")));
    }
};

TEST_F(CFaxPreviewTemplateTest, HeaderFooterMovesWithThePositionBoxAndLandsOnTheChosenPages)
{
    // A footer page as wide as a fax: a black band over its first 10 lines, white elsewhere. Laid
    // over an A4 page it is made 2443 lines long, so the band covers 24 lines.
    QImage footer(1728, 1000, QImage::Format_Mono);
    footer.setColorTable({kWhite, kBlack});
    footer.fill(0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 1728; ++x)
            footer.setPixel(x, y, 1);
    WriteTemplate(GetUserFootersDir(CServer::GetUserInfo()), QStringLiteral("band.tif"), footer, 204, 196);
    FooterListInf_s record;
    record.FooterID = 41;
    record.FooterName = QStringLiteral("页脚");
    record.FooterPath = QStringLiteral("band.tif");
    ASSERT_TRUE(CDBFooter::AddFooter(record));

    const std::vector<QImage> original = Pages(3);
    const QString path = WriteFax(QStringLiteral("overlay.tif"), original);
    g_bComposePreview = true;
    CFaxPreviewFrame frame;
    g_bComposePreview = false;
    frame.resize(700, 560);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    ASSERT_TRUE(frame.OpenFax(path, 0, false));
    CFaxPreview* view = frame.GetPreview();
    EXPECT_FALSE(frame.Action(32871)->isEnabled()) << "no template dialog yet";
    EXPECT_FALSE(frame.HeaderBar()->isVisible());

    int offeredCount = 0;
    GetPreviewDialogs().chooseFooter = [&](QWidget*, int nPageCount, int& nTemplateID, std::vector<int32_t>& pages) {
        offeredCount = nPageCount;
        nTemplateID = 41;
        pages = {1, 3};
        return true;
    };
    frame.UpdateCommandUI();
    ASSERT_TRUE(frame.Action(32871)->isEnabled());
    frame.Action(32871)->trigger();
    EXPECT_EQ(offeredCount, 3);
    ASSERT_TRUE(view->IsOverlayShown());
    EXPECT_TRUE(frame.HeaderBar()->isVisible());
    EXPECT_EQ(frame.HeaderPositionBox()->value(), 0);
    // The bar's row takes room from the viewer, which lays the page out again; going to page 1
    // brings it back to 0.4 from the page's top-left corner (the overlay stays).
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    view->OnGotoPage(QStringLiteral("1"));
    ASSERT_TRUE(view->IsOverlayShown());
    ASSERT_EQ(view->Layout().m_nScrollY, 0);
    const PageRect viewRect = view->Layout().m_rcView;
    // The overlay lies on the page's top edge, 691 x 977 (trunc(1728 x 0.4 + 0.5), trunc(2443 x 0.4 + 0.5)).
    EXPECT_EQ(view->OverlayRect(), QRect(viewRect.left, viewRect.top, 691, 977));

    // The box value 100 puts it 100 view pixels above the page top; out of range values are
    // written back clamped, which moves it there.
    frame.HeaderPositionBox()->setValue(100);
    EXPECT_EQ(view->OverlayRect().top(), viewRect.top - 100);
    QLineEdit* box = frame.HeaderPositionBox()->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("5000"));
    EXPECT_EQ(frame.HeaderPositionBox()->value(), 2292);
    EXPECT_EQ(view->OverlayRect().top(), viewRect.top - 2292);
    frame.HeaderPositionBox()->setValue(-100);
    EXPECT_EQ(view->OverlayRect().top(), viewRect.top + 100);
    ASSERT_TRUE(SaveScreen(&frame, QStringLiteral("CFaxPreviewFrame-overlay")));

    // Added at -100: 100 view pixels below the page top, 250 lines at 0.4.
    CToolbarEx* bar = frame.HeaderBar();
    EXPECT_EQ(bar->objectName(), QStringLiteral("189"));
    QAction* add = bar->Action(32874);
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_FALSE(view->IsOverlayShown());
    EXPECT_FALSE(frame.HeaderBar()->isVisible());
    EXPECT_TRUE(view->m_bModified);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1].pixels, FaxPages::ToRgb(original[1]));
    for (size_t i : {size_t(0), size_t(2)}) {
        const QImage want = FaxPages::ToRgb(original[i]);
        EXPECT_EQ(pages[i].pixels.copy(0, 0, 1728, 250), want.copy(0, 0, 1728, 250)) << i;
        for (int y : {250, 262, 273})
            for (int x = 0; x < 1728; ++x)
                ASSERT_EQ(pages[i].pixels.pixel(x, y), kBlack) << i << " at " << x << "," << y;
        EXPECT_EQ(pages[i].pixels.copy(0, 280, 1728, 2443 - 280), want.copy(0, 280, 1728, 2443 - 280)) << i;
    }

    // Dropped with the cancel button or the right button, nothing changes.
    frame.Action(32871)->trigger();
    ASSERT_TRUE(view->IsOverlayShown());
    bar->Action(32875)->trigger();
    EXPECT_FALSE(view->IsOverlayShown());
    EXPECT_FALSE(frame.HeaderBar()->isVisible());
    frame.Action(32871)->trigger();
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(50, 50));
    EXPECT_FALSE(view->IsOverlayShown());
    EXPECT_EQ(FaxPages::ReadTiff(path)[1].pixels, FaxPages::ToRgb(original[1]));
}

TEST(CFaxPreviewFrame, PositionBoxTexts)
{
    struct Case { const char* text; bool inRange; int value; };
    const Case cases[] = {
        {"100", true, 100}, {"-100", true, -100}, {"1,000", true, 1000}, {"2292", true, 2292},
        {"-2292", true, -2292}, {"5000", false, 2292}, {"-3000", false, -2292}, {"", true, 0}, {"12ab", true, 12},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(CFaxPreviewFrame::ReadPositionBox(QString::fromLatin1(c.text), v), c.inRange) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST_F(CFaxPreviewTemplateTest, CoverGoesInFrontAsPageOne)
{
    // A cover of another size and resolution: scaled to the fax's first page.
    QImage cover(1728, 1100, QImage::Format_Mono);
    cover.setColorTable({kWhite, kBlack});
    cover.fill(1);
    WriteTemplate(GetUserCoversDir(CServer::GetUserInfo()), QStringLiteral("cover.tif"), cover, 204, 98);
    CoverListInf_s record;
    record.CoverID = 5;
    record.CoverName = QStringLiteral("封面");
    record.CoverPath = QStringLiteral("cover.tif");
    ASSERT_TRUE(CDBCover::AddCover(record));
    const QStringList tempBefore = PrivateTempFiles();

    const std::vector<QImage> original = Pages(2);
    const QString path = WriteFax(QStringLiteral("plain.tif"), original);
    CFaxPreview view;
    view.resize(600, 500);
    ASSERT_TRUE(view.OpenFaxFile(path, 0, false));
    EXPECT_FALSE(view.IsCommandEnabled(32872));
    int nChosen = 5;
    GetPreviewDialogs().chooseCover = [&](QWidget*, int& nTemplateID) {
        nTemplateID = nChosen;
        return true;
    };
    ASSERT_TRUE(view.OnCommand(32872));
    EXPECT_EQ(view.m_nPageCount, 3);
    std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(path);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].nWidth, 1728u);
    EXPECT_EQ(pages[0].nHeight, 2443u);
    EXPECT_EQ(pages[0].pixels.pixel(900, 1200), kBlack);
    EXPECT_EQ(pages[1].pixels, FaxPages::ToRgb(original[0]));
    EXPECT_EQ(pages[2].pixels, FaxPages::ToRgb(original[1]));
    EXPECT_EQ(PrivateTempFiles(), tempBefore) << "the deciphered cover is removed";

    // No template chosen, or one that is not there: nothing changes.
    for (int id : {0, 6}) {
        nChosen = id;
        ASSERT_TRUE(view.OnCommand(32872));
        EXPECT_EQ(view.m_nPageCount, 3) << id;
    }

    // A stored fax gets its cover in the deciphered copy it is shown from; the stored file waits
    // for its window to keep the change.
    nChosen = 5;
    const QString stored = WriteFax(QStringLiteral("stored.tif"), original);
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("viewer")));
    view.CloseFax();
    ASSERT_TRUE(view.OpenFaxFile(stored, 0, false));
    view.m_bModified = false;
    ASSERT_TRUE(view.OnCommand(32872));
    EXPECT_EQ(view.m_nPageCount, 3);
    EXPECT_TRUE(view.m_bModified);
    EXPECT_EQ(FaxPages::ReadTiff(view.GetFilePath()).size(), 3u);
    const QString plain = m_dir.filePath(QStringLiteral("stored-plain.tif"));
    ASSERT_TRUE(DecryptFileTo(stored, plain, QStringLiteral("viewer")));
    EXPECT_EQ(FaxPages::ReadTiff(plain).size(), 2u);
}

TEST_F(CFaxPreviewTemplateTest, DeletedPagesCountInTheShownFaxsRecordOnly)
{
    // Records name their files by name in the user's fax folders.
    const QString folder = GetReceiveFilePath(CServer::GetUserInfo(), true);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString stored = folder + QStringLiteral("record.tif");
    ASSERT_TRUE(FaxPages::WriteTiff(stored, Pages(3)));
    ASSERT_TRUE(EncryptFile(stored, QStringLiteral("viewer")));
    auto addRecord = [](int faxId, const QString& storePath) {
        Record_s rec;
        rec.Type = QStringLiteral("01");
        rec.FolderID = 1;
        rec.FaxID = faxId;
        rec.PageNum = 3;
        rec.StorePath = storePath;
        rec.Status = QStringLiteral("04");
        return CDBFaxRec::AddFaxRec(rec);
    };
    const int shown = addRecord(55, stored);
    ASSERT_TRUE(FaxPages::WriteTiff(folder + QStringLiteral("other.tif"), Pages(3)));
    const int sameIdOtherFile = addRecord(55, folder + QStringLiteral("other.tif"));
    const int otherId = addRecord(56, stored);

    CFaxPreview view;
    view.resize(600, 500);
    ASSERT_TRUE(view.OpenFaxFile(stored, 55, false));
    EXPECT_FALSE(view.IsCommandEnabled(32870));
    std::vector<int32_t> chosen{1, 2, 3};
    GetPreviewDialogs().choosePages = [&](QWidget*, int nPageCount, std::vector<int32_t>& pages) {
        EXPECT_EQ(nPageCount, view.m_nPageCount);
        pages = chosen;
        return true;
    };
    // Every page: refused, nothing asked.
    m_boxes.clear();
    ASSERT_TRUE(view.OnCommand(32870));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|不允许删除所有传真页。")});
    EXPECT_EQ(view.m_nPageCount, 3);

    chosen = {2};
    m_boxes.clear();
    ASSERT_TRUE(view.OnCommand(32870));
    EXPECT_EQ(m_boxes, QStringList{QStringLiteral("提示|确定删除选定的页吗?")});
    EXPECT_EQ(view.m_nPageCount, 2);
    auto pageNum = [](int recId) {
        Record_s rec;
        EXPECT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, recId));
        return rec.PageNum;
    };
    EXPECT_EQ(pageNum(shown), 2);
    EXPECT_EQ(pageNum(sameIdOtherFile), 3);
    EXPECT_EQ(pageNum(otherId), 3);

    // Shown without a fax id (a draft), no record changes.
    view.CloseFax();
    ASSERT_TRUE(view.OpenFaxFile(stored, 0, false));
    chosen = {1};
    ASSERT_TRUE(view.OnCommand(32870));
    EXPECT_EQ(view.m_nPageCount, 1);
    EXPECT_EQ(pageNum(shown), 2);
}

} // namespace
