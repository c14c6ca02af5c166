// The seal dialogs over a real user database and real seal files: which seals the chooser offers,
// the password checks, the date seal view's box rules and rendering, the composer's CallCfg.ini,
// the seal file generator and its password change.
#include "AppDirs.h"
#include "AppMessageBox.h"
#include "CBadgeFile.h"
#include "CBadgeView.h"
#include "CClientDBManager.h"
#include "CDBBadge.h"
#include "CDlgBadgeChgPsd.h"
#include "CDlgBadgeGen.h"
#include "CDlgBadgePsd.h"
#include "CDlgDateBadge.h"
#include "CDlgSelSeal.h"
#include "CServer.h"
#include "CommonDigest.h"
#include "CommonPaths.h"
#include "CxImage.h"
#include "DialogBuilder.h"
#include "SaveScreen.h"
#include "SealPassPhrase.h"
#include "StoredCipher.h"
#include "TestModal.h"
#include "UiString.h"
#include "../../../linkwork/common/LocaleGuard.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using BadgeRect = CBadgeView::BadgeRect;

// Looks a control up by its numeric id, which works because the dialogs name each child widget
// with the id's decimal text, so id 1247 is found as "1247". The result is null when no child has
// that name or when the child is not a T, so the type argument must fit the control as well as the
// id.
template <typename T>
T* Item(QWidget* dialog, int id)
{
    return dialog->findChild<T*>(QString::number(id));
}

// Sends a real left click to the button's centre, so the press runs through the dialog's own slots
// and a disabled button ignores it. When the click opens a modal dialog it returns only after that
// dialog has closed, which is why a handler is registered with OnNextModal beforehand.
void Click(QWidget* dialog, int id)
{
    QTest::mouseClick(Item<QPushButton>(dialog, id), Qt::LeftButton);
}

// A picture that is a red disc on white, as seals are.
QImage SealPicture(int size = 120)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::red);
    painter.setPen(Qt::NoPen);
    // The margin of 10 pixels keeps the corners white: the default size of 120 gives a disc 100
    // across, and 64 gives one of 44.
    painter.drawEllipse(10, 10, size - 20, size - 20);
    return image;
}

// Each test runs as a logged-on user with a connected database and an existing seal folder.
// Message boxes are answered without being shown, so a test checks a refusal by comparing the
// collected texts with the resource strings.
class SealDialogsTest : public ::testing::Test {
protected:
    // The texts of the message boxes since the start of the test or the last clear(), in the order
    // they appeared. Tests clear it between steps so that a later comparison sees that step's
    // boxes alone.
    QStringList boxes;
    UserInfo_s user;

    void SetUp() override
    {
        // A fatal failure here ends SetUp, and the framework then skips the test body, so no test
        // goes on without its database.
        ASSERT_TRUE(CClientDBManager::ConnectDB(QStringLiteral("sealer")));
        DialogBuilder::SetTextSource(LoadUiString);
        // Answering IDOK at once keeps a message box from blocking the test. The lambda holds
        // this, so it must not outlive the fixture.
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes.append(text);
            return IDOK;
        });
        user.SUserID = 7;
        user.LoginID = QStringLiteral("sealer");
        user.SUserName = QStringLiteral("Seal keeper");
        user.BadgeList = QStringLiteral("3|5");
        CServer::SetUserInfo(user, true);
        // AddSeal writes straight into this folder, so it has to exist before the first seal is
        // added.
        QDir().mkpath(GetUserBadgesDir(user));
    }

    void TearDown() override
    {
        // Drops the handler before the fixture it points to is destroyed, so a later message box
        // cannot append to a dead list.
        MsgBox::setHandler(nullptr);
        CServer::SetUserInfo(UserInfo_s(), true);
        CClientDBManager::Disconnect();
    }

    // A seal file in the user's seal folder with the picture and the password's digest, and its row.
    void AddSeal(int id, const QString& name, const QString& password, const QImage& picture = SealPicture())
    {
        // The picture goes through a PNG file because a seal stores the encoded bytes of a picture
        // file, not its raw pixels. The ASSERT lines below leave this helper on failure but do not
        // stop the calling test.
        const QString pictureFile = QDir(AppDirs::dataDir()).filePath(name + QStringLiteral(".png"));
        ASSERT_TRUE(picture.save(pictureFile, "PNG"));
        QFile in(pictureFile);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray data = in.readAll();
        const QByteArray digest = MD5String(password).toLatin1();
        BadgeFile_s seal;
        seal.PwdLen = int(digest.size());
        // Exactly PwdLen characters are copied and no terminator is added, so readers of the
        // digest must rely on PwdLen.
        std::copy_n(digest.constData(), digest.size(), seal.Password);
        seal.DataLen = int(data.size());
        // Data points into the byte array above, which therefore has to stay alive and unchanged
        // until WriteFile has returned. Nothing is to be freed here.
        seal.Data = reinterpret_cast<unsigned char*>(data.data());
        ASSERT_TRUE(CBadgeFile().WriteFile(GetUserBadgesDir(user) + name + QStringLiteral(".ksb"), seal));
        BadgeList_s row;
        row.BadgeID = id;
        row.BadgeName = name;
        // The row keeps the bare file name. The folder comes from GetUserBadgesDir, so a path
        // stored here must be relative to it.
        row.Path = name + QStringLiteral(".ksb");
        ASSERT_TRUE(CDBBadge::AddBadge(row));
    }

    static QString Text(unsigned int id) { return LoadUiString(id); }
};

// A row that exists in memory alone, with no file and no database entry, for the rules that look
// at nothing but ids.
BadgeList_s Seal(int id)
{
    BadgeList_s seal;
    seal.BadgeID = id;
    seal.BadgeName = QStringLiteral("seal %1").arg(id);
    return seal;
}

} // namespace

TEST(SealChooserRules, AllowedIdsPickSealsInSealOrderOncePerMention)
{
    const std::vector<BadgeList_s> seals{Seal(3), Seal(5), Seal(8)};
    // The result follows the order of the seals: "5","3" still gives 3, 5. Each mention adds an
    // entry, so " 5 " and "5" give 5 twice, while empty and blank entries give none. An id is read
    // from its leading digits, so "03" means 3 and "8x" means 8, and an id without a seal, such as
    // 9, is passed over.
    struct Case {
        QStringList allowed;
        std::vector<int> shown;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("9")}, {}},
        {{QStringLiteral("5"), QStringLiteral("3")}, {3, 5}},
        {{QStringLiteral(" 5 "), QStringLiteral("5"), QString(), QStringLiteral("  ")}, {5, 5}},
        {{QStringLiteral("03"), QStringLiteral("8x")}, {3, 8}},
    };
    for (const Case& c : cases) {
        std::vector<int> shown;
        for (const BadgeList_s& seal : CDlgSelSeal::AllowedSeals(seals, c.allowed))
            shown.push_back(seal.BadgeID);
        EXPECT_EQ(shown, c.shown) << c.allowed.join(QLatin1Char(',')).toStdString();
    }
}

TEST(SealChooserRules, PasswordLengthsAndTheOrderOfThePasswordChangeChecks)
{
    // A valid length is 1 to 20 characters, both ends included; the four lines test each limit and
    // its neighbour outside.
    EXPECT_FALSE(CDlgBadgePsd::IsPasswordLengthValid(QString()));
    EXPECT_TRUE(CDlgBadgePsd::IsPasswordLengthValid(QStringLiteral("a")));
    EXPECT_TRUE(CDlgBadgePsd::IsPasswordLengthValid(QString(20, QLatin1Char('x'))));
    EXPECT_FALSE(CDlgBadgePsd::IsPasswordLengthValid(QString(21, QLatin1Char('x'))));

    // One character over the limit, but hashed as the current password below. The old password
    // therefore matches, and the case reaches the length check that follows the match.
    const QString longOld(21, QLatin1Char('o'));
    const QString digest = MD5String(QStringLiteral("old"));
    // Each row breaks a rule while the rules before it hold, which pins the order: old password
    // matches, old length, new length, repetition equal. The first row also has an empty new
    // password and a differing repetition, yet reports 1799 because the old password is examined
    // first. A message of 0 with field 0 means the change may go ahead.
    struct Case {
        QString current, oldPassword, newPassword, repeat;
        unsigned int message;
        int field;
    } cases[] = {
        {digest, QStringLiteral("wrong"), QString(), QStringLiteral("x"), 1799, CDlgBadgeChgPsd::IDC_EDIT_OLD},
        {MD5String(longOld), longOld, QStringLiteral("new"), QStringLiteral("new"), 1800, CDlgBadgeChgPsd::IDC_EDIT_OLD},
        {digest, QStringLiteral("old"), QString(), QString(), 1801, CDlgBadgeChgPsd::IDC_EDIT_NEW},
        {digest, QStringLiteral("old"), QString(21, QLatin1Char('n')), QString(21, QLatin1Char('n')), 1801,
         CDlgBadgeChgPsd::IDC_EDIT_NEW},
        {digest, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("New"), 1802,
         CDlgBadgeChgPsd::IDC_EDIT_REPEAT},
        {digest, QStringLiteral("old"), QStringLiteral("new"), QStringLiteral("new"), 0, 0},
    };
    for (const Case& c : cases) {
        const auto [message, field] = CDlgBadgeChgPsd::CheckPasswords(c.current, c.oldPassword, c.newPassword, c.repeat);
        EXPECT_EQ(message, c.message) << c.oldPassword.toStdString() << " " << c.newPassword.toStdString();
        EXPECT_EQ(field, c.field);
    }
}

TEST_F(SealDialogsTest, TheChooserShowsTheAllowedSealsAndAsksForTheSealsOwnPassword)
{
    // Finance and Legal get different passwords, so accepting "abc" later shows which seal was
    // checked. Seal 8 shares Finance's password but is not in the allowed list and must not
    // appear.
    AddSeal(3, QStringLiteral("Finance"), QStringLiteral("abc"));
    AddSeal(5, QStringLiteral("Legal"), QStringLiteral("xyz"));
    AddSeal(8, QStringLiteral("Other"), QStringLiteral("abc"));

    CDlgSelSeal dialog({QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("5")});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), Text(1639));
    QListWidget* list = dialog.SealList();
    // The list "5","3","5" yields three entries: Finance once, then Legal twice for its two
    // mentions.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Finance"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("Legal"));
    EXPECT_EQ(list->item(2)->text(), QStringLiteral("Legal"));
    // The entry carries the seal's id as user data.
    EXPECT_EQ(list->item(0)->data(Qt::UserRole).toInt(), 3);
    EXPECT_FALSE(list->item(0)->icon().isNull());
    SaveScreen(&dialog, QStringLiteral("CDlgSelSeal"));

    // Nothing selected: said so, for OK and for the date seal alike.
    Click(&dialog, IDOK);
    Click(&dialog, CDlgSelSeal::IDC_EDIT_DATE);
    EXPECT_EQ(boxes, QStringList({Text(1911), Text(1911)}));
    boxes.clear();

    // With two selected the first in the list counts; 21 characters are refused before any check,
    // a wrong case is a wrong password, and cancelling keeps the list open and selected.
    list->item(2)->setSelected(true);
    // Selected after the lower entry on purpose: the position in the list decides, not the order
    // of selection. The seal that counts is Finance.
    list->item(0)->setSelected(true);
    const QStringList typed{QString(21, QLatin1Char('a')), QStringLiteral("ABC"), QStringLiteral("abc")};
    int round = 0;
    for (const QString& password : typed) {
        // Registered before the click because the prompt runs its own event loop inside it. The
        // three rounds type a password that is too long, one in the wrong case and the right one.
        OnNextModal<CDlgBadgePsd>([&](CDlgBadgePsd* prompt) {
            if (round == 0)
                SaveScreen(prompt, QStringLiteral("CDlgBadgePsd"));
            Item<QLineEdit>(prompt, 1247)->setText(password);
            Click(prompt, IDOK);
            // A password refused by the prompt leaves it open, as in the first round. Without this
            // reject the click that opened it would never return.
            if (prompt->isVisible())
                prompt->reject();
        });
        Click(&dialog, IDOK);
        ++round;
    }
    // Three rounds give two boxes, since the right password passes silently. The size is asserted
    // first because the next lines index into the list.
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0], FillUiText(Text(1807), {QStringLiteral("20")}));
    EXPECT_EQ(boxes[1], Text(1912));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_SelBadge.BadgeID, 3);
    // LocalValue 0 with an empty LocalText1 marks a plain seal; composing a date seal sets them to
    // 1 and to the path of the composed picture.
    EXPECT_EQ(dialog.m_SelBadge.LocalValue, 0);
    EXPECT_TRUE(dialog.m_SelBadge.LocalText1.isEmpty());
}

TEST_F(SealDialogsTest, AMissingOrForeignSealFileNeverAcceptsAPassword)
{
    AddSeal(3, QStringLiteral("Finance"), QStringLiteral("abc"));
    const QString sealFile = GetUserBadgesDir(user) + QStringLiteral("Finance.ksb");
    EXPECT_TRUE(CDlgSelSeal::IsBadgePasswordRight(sealFile, QStringLiteral("abc")));
    EXPECT_FALSE(CDlgSelSeal::IsBadgePasswordRight(sealFile, QStringLiteral("abcd")));
    // An empty password must not match the digest of a file that cannot be read; otherwise a
    // missing seal would open for an empty entry. The next line asks the same of an empty path.
    EXPECT_FALSE(CDlgSelSeal::IsBadgePasswordRight(GetUserBadgesDir(user) + QStringLiteral("none.ksb"), QString()));
    EXPECT_FALSE(CDlgSelSeal::IsBadgePasswordRight(QString(), QString()));
}

TEST(BadgeViewRules, HitZonesSizeAndCentreTests)
{
    const BadgeRect box{100, 50, 200, 80};
    // The strips reach a little beyond the box: with the left edge at 100, x = 99 is still Left
    // and 98 is Outside, while on the right x = 200 is Right and 201 is Outside. The side strips
    // cover the rows from 50 up to but not including 80, so (99, 49) is Top and (99, 80) is Bottom
    // rather than corners.
    struct Case {
        QPoint pt;
        CBadgeView::Zone zone;
    } cases[] = {
        // A corner is where two strips overlap; the side strips stop at the box's top and bottom.
        {{99, 50}, CBadgeView::TopLeft},     {{100, 50}, CBadgeView::TopLeft},   {{200, 50}, CBadgeView::TopRight},
        {{99, 79}, CBadgeView::BottomLeft},  {{200, 79}, CBadgeView::BottomRight}, {{99, 49}, CBadgeView::Top},
        {{99, 80}, CBadgeView::Bottom},      {{200, 80}, CBadgeView::Bottom},    {{150, 49}, CBadgeView::Top},
        {{150, 50}, CBadgeView::Top},        {{99, 65}, CBadgeView::Left},       {{201, 65}, CBadgeView::Outside},
        {{200, 65}, CBadgeView::Right},      {{150, 80}, CBadgeView::Bottom},    {{150, 65}, CBadgeView::Inside},
        {{98, 65}, CBadgeView::Outside},     {{150, 81}, CBadgeView::Outside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CBadgeView::HitTest(box, c.pt), c.zone) << c.pt.x() << "," << c.pt.y();

    // Both sides need at least 10 pixels. A box with its edges swapped, such as the last one, has
    // negative sides and fails too, so a dragged box has to be normalised before this test.
    EXPECT_TRUE(CBadgeView::PassesSizeTest({0, 0, 10, 10}));
    EXPECT_FALSE(CBadgeView::PassesSizeTest({0, 0, 9, 10}));
    EXPECT_FALSE(CBadgeView::PassesSizeTest({0, 0, 10, 9}));
    EXPECT_FALSE(CBadgeView::PassesSizeTest({20, 20, 0, 0}));
    const QSize client(300, 200);
    // The box may stick out of the view as long as its centre stays inside. The first box has its
    // centre at (1, 1); with a right edge of 48 the centre moves to x = -1. The third has its
    // centre at x = 301, past the width of 300, and a view without a size accepts no box.
    EXPECT_TRUE(CBadgeView::PassesCentreTest({-50, -50, 52, 52}, client));
    EXPECT_FALSE(CBadgeView::PassesCentreTest({-50, -50, 48, 52}, client));
    EXPECT_FALSE(CBadgeView::PassesCentreTest({250, 150, 352, 240}, client));
    EXPECT_FALSE(CBadgeView::PassesCentreTest({10, 10, 20, 20}, QSize()));

    // The picture's centre 10 pixels up and left of the middle, odd sides one pixel longer.
    const BadgeRect place = CBadgeView::PicturePlace(QSize(300, 200), QSize(101, 50));
    // The middle of 300 x 200 is (150, 100), less 10 each way gives (140, 90). Half of 101 is
    // rounded up to 51 on both sides, so the place is 102 wide, while the even height of 50 splits
    // into 25 and 25.
    EXPECT_EQ(place, (BadgeRect{140 - 51, 90 - 25, 140 + 51, 90 + 25}));
}

TEST(BadgeViewRules, TurnedTextGrowsToHoldItAndReadsUpwardsAtNinety)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(30);
    const QImage flat = CBadgeView::MakeTextImage(QStringLiteral("2024 03 05"), font, 0);
    const QImage turned = CBadgeView::MakeTextImage(QStringLiteral("2024 03 05"), font, 90);
    ASSERT_FALSE(flat.isNull());
    // A quarter turn swaps the sides exactly, with no extra row or column from rounding.
    EXPECT_EQ(turned.width(), flat.height());
    EXPECT_EQ(turned.height(), flat.width());
    const QImage half = CBadgeView::MakeTextImage(QStringLiteral("2024 03 05"), font, 45);
    // A rectangle of w x h turned by 45 degrees needs a width of (w + h) times the square root of
    // one half, rounded to the nearest pixel. With 150 x 34, for example, that is 184 x 0.7071 =
    // 130.1, so 130.
    EXPECT_EQ(half.width(), int(std::sqrt(0.5) * (flat.width() + flat.height()) + 0.5));
    EXPECT_TRUE(CBadgeView::MakeTextImage(QString(), font, 0).isNull());
    // Read from bottom to top: the text's first character ("2") is in the lower part.
    auto inkRows = [](const QImage& image, int fromY, int toY) {
        // Counts the dark pixels in the rows from fromY up to but not including toY.
        int ink = 0;
        for (int y = fromY; y < toY; ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        return ink;
    };
    // Checks that the lowest quarter of the turned image holds some ink.
    EXPECT_GT(inkRows(turned, turned.height() * 3 / 4, turned.height()), 0);
}

TEST_F(SealDialogsTest, TheViewsBoxFollowsTheMouseWithinItsRules)
{
    CBadgeView view;
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    std::vector<BadgeRect> reported;
    // The message carries a pointer to the box in wParam, so the box is copied while the message
    // is being handled and the pointer is not kept.
    const WndHandle handle = RegisterMsgTarget(&view, [&](unsigned int msg, WParam wParam, LParam) -> LResult {
        if (msg == CBadgeView::WM_BADGEVIEW_RECTCHANGED)
            reported.push_back(*reinterpret_cast<BadgeRect*>(wParam));
        return 0;
    });
    view.SetNotifyHandle(handle);
    view.SetBadge({100, 100, 221, 131}, 0, QStringLiteral("2024 03 05"));

    // A click outside centres the box on the click; 121 wide becomes 120.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(60, 250));
    // Half of 121 is cut to 60, so x runs from 60 - 60 = 0 to 60 + 60 = 120. The height of 31
    // shrinks to 30 in the same way: 250 - 15 = 235 to 250 + 15 = 265.
    EXPECT_EQ(view.TextBox(), (BadgeRect{0, 235, 120, 265}));
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), view.TextBox());

    // Drawing a box from bottom-right to top-left gives it normalised; one smaller than 10 x 10
    // brings the last one back.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 180));
    QTest::mouseMove(&view, QPoint(150, 120));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 120));
    EXPECT_EQ(view.TextBox(), (BadgeRect{150, 120, 200, 180}));
    // The press is outside the current box, so it starts a new one instead of moving or resizing.
    // The result would be 5 wide and 20 high, and failing on one side is enough to restore the
    // previous box.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(&view, QPoint(25, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(25, 40));
    EXPECT_EQ(view.TextBox(), (BadgeRect{150, 120, 200, 180}));

    // The right edge pulled towards the left stops at 10 pixels, the accumulated offset with it.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    // This step leaves a width of 20 and is taken. The next would put the right edge at 100, left
    // of the left edge at 150, and is refused as a whole: the edge stays at 170 and is not clamped
    // to the smallest width.
    QTest::mouseMove(&view, QPoint(170, 150));
    QTest::mouseMove(&view, QPoint(100, 150));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 150));
    EXPECT_EQ(view.TextBox(), (BadgeRect{150, 120, 170, 180}));

    // Moving stops where the centre would leave the view.
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(160, 150));
    // Moves the box by 100 to 250 - 270, with its centre at 260. The next step of 140 would put
    // the centre at 400, beyond the view's width of 300, so it is dropped and the box stays where
    // the last valid step left it.
    QTest::mouseMove(&view, QPoint(260, 150));
    QTest::mouseMove(&view, QPoint(400, 150));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(400, 150));
    EXPECT_EQ(view.TextBox(), (BadgeRect{250, 120, 270, 180}));
}

TEST_F(SealDialogsTest, ARenderedDateSealHasItsTextOnlyInsideTheMappedBox)
{
    const QString pictureFile = QDir(AppDirs::dataDir()).filePath(QStringLiteral("white.png"));
    // A white picture makes the date the sole source of other colours, so each pixel that is not
    // white can be counted as text.
    QImage white(160, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(pictureFile, "PNG"));

    CBadgeView view;
    view.resize(300, 240);
    // With no picture there is nothing to stamp, and the result is an empty path.
    EXPECT_TRUE(view.RenderDateSeal().isEmpty());
    view.SetPicture(pictureFile);
    // The size is chosen well above the 25 rows of the box set below, so that the text has to be
    // cut at its upper and lower edge.
    view.SetTextFont(QStringLiteral("Arial"), -40);
    // The picture lies at (140 - 80, 110 - 50); the box maps to (70, 20) - (130, 45) on it.
    view.SetBadge({130, 80, 190, 105}, 0, QStringLiteral("2024 03 05"));
    // The text must keep to the same place whether its background is transparent or not.
    for (bool transparent : {false, true}) {
        view.SetTransparent(transparent);
        const QString path = view.RenderDateSeal();
        ASSERT_FALSE(path.isEmpty());
        EXPECT_TRUE(path.startsWith(GetPrivateTempDir()));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".bmp")));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(2), QByteArray("BM"));
        const QImage rendered(path);
        ASSERT_EQ(rendered.size(), QSize(160, 100));
        // top and bottom start beyond the opposite ends of the picture, so the first ink pixel
        // sets both.
        int inside = 0, outside = 0, top = rendered.height(), bottom = -1;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x) {
                // The mask removes the alpha byte, and anything short of full white counts,
                // including the grey edges of smoothed digits.
                const bool ink = (rendered.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                // The right and bottom edges are exclusive, so the last row that can hold text is
                // 44.
                const bool inBox = x >= 70 && x < 130 && y >= 20 && y < 45;
                (inBox ? inside : outside) += ink;
                if (ink) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        EXPECT_GT(inside, 0);
        EXPECT_EQ(outside, 0);
        // The text keeps its font's size: digits taller than the box run through it from edge to
        // edge, cut off rather than shrunk to fit.
        EXPECT_EQ(top, 20);
        EXPECT_EQ(bottom, 44);
        QFile::remove(path);
    }
}

TEST_F(SealDialogsTest, TheComposerStartsFromCallCfgAndWritesItBackAfterCancel)
{
    // The blocks below share this file and build on each other: the second reads what the first
    // composer left behind, and the later ones change a single key. Each composer is gone before
    // the next block begins.
    const QString ini = CDlgDateBadge::CallCfgPath();
    EXPECT_EQ(ini, QDir(AppDirs::dataDir()).filePath(QStringLiteral("CallCfg.ini")));
    AddSeal(3, QStringLiteral("Finance"), QStringLiteral("abc"));
    BadgeList_s seal;
    seal.BadgeID = 3;
    seal.Path = QStringLiteral("Finance.ksb");
    {
        // First use: the defaults, and the default face name brings today's date.
        CDlgDateBadge composer(seal);
        EXPECT_EQ(composer.m_nLeft, 170);
        EXPECT_EQ(composer.m_nTop, 170);
        EXPECT_EQ(composer.m_nRight, 290);
        EXPECT_EQ(composer.m_nBottom, 200);
        EXPECT_EQ(composer.m_nAngle, 0);
        EXPECT_EQ(composer.m_nFontSize, -48);
        EXPECT_EQ(composer.m_strFaceName, QStringLiteral("Arial"));
        EXPECT_EQ(composer.m_strDate, QDate::currentDate().toString(QStringLiteral("yyyy MM dd")));
        EXPECT_EQ(CDlgDateBadge::TodayText(), composer.m_strDate);
        composer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&composer));
        EXPECT_EQ(composer.windowTitle(), Text(2194));
        ASSERT_EQ(composer.PictureList()->count(), 1);
        composer.PictureList()->item(0)->setSelected(true);
        EXPECT_TRUE(composer.View()->HasPicture());
        // Typing a number moves the box; the view's move writes the fields.
        Item<QLineEdit>(&composer, CDlgDateBadge::IDC_EDIT_LEFT)->setText(QStringLiteral("120"));
        // Moving the left edge alone stretches the box to a width of 170, which the next click
        // keeps.
        EXPECT_EQ(composer.View()->TextBox(), (BadgeRect{120, 170, 290, 200}));
        // The click lies outside the box and centres it: 100 - 85 = 15 to 100 + 85 = 185 across,
        // and 60 - 15 = 45 to 60 + 15 = 75 down. These values show up in the fields and later in
        // the file.
        QTest::mouseClick(composer.View(), Qt::LeftButton, {}, QPoint(100, 60));
        EXPECT_EQ(Item<QLineEdit>(&composer, CDlgDateBadge::IDC_EDIT_LEFT)->text(), QStringLiteral("15"));
        EXPECT_EQ(Item<QLineEdit>(&composer, CDlgDateBadge::IDC_EDIT_TOP)->text(), QStringLiteral("45"));
        SaveScreen(&composer, QStringLiteral("CDlgDateBadge"));
        // Cancelling drops the date seal but not the settings, as the next block reads the moved
        // box from the file.
        composer.reject();
    }
    {
        QSettings written(ini, QSettings::IniFormat);
        EXPECT_EQ(written.value(QStringLiteral("DATE/Left")).toString(), QStringLiteral("15"));
        EXPECT_EQ(written.value(QStringLiteral("DATE/Right")).toString(), QStringLiteral("185"));
        EXPECT_EQ(written.value(QStringLiteral("FONT/FontSize")).toString(), QStringLiteral("-48"));
        EXPECT_EQ(written.value(QStringLiteral("FONT/FaceName")).toString(), QStringLiteral("Arial"));
    }
    {
        // A face name read brings today's date; a long one is kept whole.
        const QString longFace(40, QLatin1Char('F'));
        // The temporary QSettings writes its change out when it is destroyed at the end of this
        // statement, before the composer below reads the file.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("FONT/FaceName"), longFace);
        CDlgDateBadge composer(seal);
        EXPECT_EQ(composer.m_nLeft, 15);
        EXPECT_EQ(composer.m_strFaceName, longFace);
        const QDate today = QDate::currentDate();
        EXPECT_EQ(composer.m_strDate, today.toString(QStringLiteral("yyyy MM dd")));
    }
    {
        // Present and empty: Arial and no date.
        QSettings(ini, QSettings::IniFormat).setValue(QStringLiteral("FONT/FaceName"), QString());
        // A key that is present but empty differs from a missing one: both end up with Arial, but
        // the missing key brought today's date and the empty one brings none.
        CDlgDateBadge composer(seal);
        EXPECT_EQ(composer.m_strFaceName, QStringLiteral("Arial"));
        EXPECT_TRUE(composer.m_strDate.isEmpty());
    }
}

TEST_F(SealDialogsTest, AComposedDateSealIsWhatTheChosenSealStamps)
{
    AddSeal(3, QStringLiteral("Finance"), QStringLiteral("abc"));
    CDlgSelSeal dialog({QStringLiteral("3")});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.SealList()->item(0)->setSelected(true);
    // The icon as it was before composing, kept to show afterwards that the list entry has
    // changed.
    const QImage before = dialog.SealList()->item(0)->icon().pixmap(128, 128).toImage();
    // The handler runs while the click on the date button is still in progress, so it has to leave
    // the composer closed on each path; the check at its end sees to that if generating did not
    // close it.
    OnNextModal<CDlgDateBadge>([](CDlgDateBadge* composer) {
        // Generating with no picture selected is refused first.
        Click(composer, IDOK);
        composer->PictureList()->item(0)->setSelected(true);
        // The box centred on the picture, so that the date lands on it.
        const QSize size = composer->View()->size();
        // The picture's centre lies 10 pixels up and left of the view's middle: w / 2 - 10 is the
        // same as (w - 20) / 2.
        QTest::mouseClick(composer->View(), Qt::LeftButton, {}, QPoint((size.width() - 20) / 2, (size.height() - 20) / 2));
        // A double click on a picture generates at once.
        emit composer->PictureList()->itemDoubleClicked(composer->PictureList()->item(0));
        if (composer->isVisible())
            composer->reject();
    });
    Click(&dialog, CDlgSelSeal::IDC_EDIT_DATE);
    EXPECT_EQ(boxes, QStringList{Text(1911)});
    // The composed picture is handed over as a file named in LocalText1, and LocalValue 1 tells
    // that it is to be used.
    EXPECT_EQ(dialog.m_SelBadge.LocalValue, 1);
    ASSERT_FALSE(dialog.m_SelBadge.LocalText1.isEmpty());
    EXPECT_TRUE(QFile::exists(dialog.m_SelBadge.LocalText1));
    EXPECT_NE(dialog.SealList()->item(0)->icon().pixmap(128, 128).toImage(), before);

    // Composing a date does not replace the password check: accepting the dialog still needs the
    // seal's own password.
    OnNextModal<CDlgBadgePsd>([](CDlgBadgePsd* prompt) {
        Item<QLineEdit>(prompt, 1247)->setText(QStringLiteral("abc"));
        Click(prompt, IDOK);
    });
    Click(&dialog, IDOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_SelBadge.LocalValue, 1);
    // Path still names the original seal file, so the composed picture does not take its place in
    // the row.
    EXPECT_EQ(dialog.m_SelBadge.Path, QStringLiteral("Finance.ksb"));
}

TEST_F(SealDialogsTest, TheGeneratorWritesASealFileTheLibraryReadsAndChangesItsPassword)
{
    const QString bmp = QDir(AppDirs::dataDir()).filePath(QStringLiteral("stamp.bmp"));
    ASSERT_TRUE(SealPicture(64).save(bmp, "BMP"));
    QFile bmpFile(bmp);
    ASSERT_TRUE(bmpFile.open(QIODevice::ReadOnly));
    // Kept to prove that the seal file carries the picture file byte for byte, not a picture
    // encoded anew.
    const QByteArray pictureBytes = bmpFile.readAll();

    CDlgBadgeGen generator;
    generator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&generator));
    EXPECT_EQ(generator.windowTitle(), Text(2130));
    // Which buttons work depends on the loaded file: with none, neither; with a plain picture,
    // setting a password; with a seal file, changing it through OK.
    EXPECT_FALSE(Item<QPushButton>(&generator, CDlgBadgeGen::IDC_SET_PASSWORD)->isEnabled());
    EXPECT_FALSE(Item<QPushButton>(&generator, IDOK)->isEnabled());
    // Generating checks for a picture first and for a password second, so the same click gives
    // 1804 here and 1805 once a picture is loaded.
    Click(&generator, CDlgBadgeGen::IDC_GENERATE);
    EXPECT_EQ(boxes, QStringList{Text(1804)});

    ASSERT_TRUE(generator.UseFile(bmp));
    EXPECT_TRUE(Item<QPushButton>(&generator, CDlgBadgeGen::IDC_SET_PASSWORD)->isEnabled());
    EXPECT_FALSE(Item<QPushButton>(&generator, IDOK)->isEnabled());
    EXPECT_EQ(Item<QLineEdit>(&generator, CDlgBadgeGen::IDC_FILE_NAME)->text(), QStringLiteral("stamp.bmp"));
    Click(&generator, CDlgBadgeGen::IDC_GENERATE);
    EXPECT_EQ(boxes.last(), Text(1805));
    // Setting the password twice shows that the later one replaces the earlier, with no question
    // about the old one while the seal is not yet written.
    for (const char* password : {"first", "abc"}) {
        OnNextModal<CDlgBadgePsd>([password](CDlgBadgePsd* prompt) {
            Item<QLineEdit>(prompt, 1247)->setText(QString::fromLatin1(password));
            Click(prompt, IDOK);
        });
        Click(&generator, CDlgBadgeGen::IDC_SET_PASSWORD);
    }
    EXPECT_EQ(generator.m_strDigest, MD5String(QStringLiteral("abc")));
    EXPECT_TRUE(Item<QPushButton>(&generator, CDlgBadgeGen::IDC_SET_PASSWORD)->isEnabled());
    SaveScreen(&generator, QStringLiteral("CDlgBadgeGen"));

    // The file: "KSB", then the cipher text of [32][digest][picture length][picture bytes].
    const QString sealPath = QDir(AppDirs::dataDir()).filePath(QStringLiteral("new.ksb"));
    ASSERT_TRUE(generator.GenerateTo(sealPath));
    QFile sealFile(sealPath);
    ASSERT_TRUE(sealFile.open(QIODevice::ReadOnly));
    const QByteArray content = sealFile.readAll();
    ASSERT_TRUE(content.startsWith("KSB"));
    std::string block;
    // The three letters in front are plain text and must be skipped, as the cipher text starts
    // right after them.
    ASSERT_TRUE(DecryptText(content.constData() + 3, int(content.size() - 3), SealFilePassPhrase().c_str(), block));
    // The length is given explicitly because the zero bytes would otherwise end the string. The
    // four bytes are 32, the length of the digest in characters, lowest byte first; the text that
    // follows is the MD5 of "abc".
    std::string expected("\x20\x00\x00\x00", 4);
    expected += "900150983cd24fb0d6963f7d28e17f72";
    const auto length = uint32_t(pictureBytes.size());
    // Appends the picture's length in four bytes, lowest first: a length of 300, or 0x012C, would
    // give 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        expected.push_back(char((length >> shift) & 0xFF));
    expected += pictureBytes.toStdString();
    EXPECT_EQ(block, expected);

    // Browsing the seal file takes its digest; the old password is proven before the new one.
    ASSERT_TRUE(generator.UseFile(sealPath));
    // The picture inside a seal file is unpacked into a temporary file. The flag tells that file
    // apart from one the user chose, which must not be deleted.
    EXPECT_TRUE(generator.m_bTempPic);
    const QString tempPicture = generator.m_strPicFile;
    EXPECT_TRUE(tempPicture.startsWith(GetPrivateTempDir()));
    EXPECT_FALSE(Item<QPushButton>(&generator, CDlgBadgeGen::IDC_SET_PASSWORD)->isEnabled());
    EXPECT_TRUE(Item<QPushButton>(&generator, IDOK)->isEnabled());
    OnNextModal<CDlgBadgeChgPsd>([](CDlgBadgeChgPsd* change) {
        SaveScreen(change, QStringLiteral("CDlgBadgeChgPsd"));
        // The old password has to match the digest taken from the seal file, which comes from the
        // second of the two passwords set above.
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_OLD)->setText(QStringLiteral("abc"));
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_NEW)->setText(QStringLiteral("new"));
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_REPEAT)->setText(QStringLiteral("new"));
        Click(change, IDOK);
    });
    Click(&generator, IDOK);
    EXPECT_EQ(generator.m_strDigest, MD5String(QStringLiteral("new")));
    const QString again = QDir(AppDirs::dataDir()).filePath(QStringLiteral("again.ksb"));
    ASSERT_TRUE(generator.GenerateTo(again));
    BadgeFile_s read;
    // Reads back the file written after the change: the picture is untouched and the digest alone
    // is new.
    ASSERT_TRUE(CBadgeFile().ReadFile(again, read));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(read.Data), read.DataLen), pictureBytes);
    EXPECT_EQ(QByteArray(read.Password, read.PwdLen), MD5String(QStringLiteral("new")).toLatin1());
    // ReadFile leaves the picture buffer to the caller, who must release it as an array.
    delete[] read.Data;

    // A plain picture after the seal file: the seal's picture goes, its digest is forgotten.
    ASSERT_TRUE(generator.UseFile(bmp));
    EXPECT_FALSE(QFile::exists(tempPicture));
    EXPECT_TRUE(generator.m_strDigest.isEmpty());

    // A file with the seal's letters that does not read is refused and changes nothing.
    const QString damaged = QDir(AppDirs::dataDir()).filePath(QStringLiteral("damaged.ksb"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("KSB0011AABB");
    // Closed before use so that the bytes are on disk when the generator opens the file.
    out.close();
    boxes.clear();
    EXPECT_FALSE(generator.UseFile(damaged));
    EXPECT_EQ(boxes, QStringList{Text(40341)});
    // The plain picture loaded before is still the current one, so a refused file leaves the
    // generator ready for use.
    EXPECT_EQ(generator.m_strPicFile, bmp);

    // A seal file that cannot be written is said so, and an old one stays whole.
    boxes.clear();
    EXPECT_FALSE(generator.GenerateTo(QDir(AppDirs::dataDir()).filePath(QStringLiteral("no/such/folder/x.ksb"))));
    EXPECT_EQ(boxes, QStringList{Text(40342)});
}

TEST_F(SealDialogsTest, TheGeneratorShowsThePictureInItsProportionsWithTransparencyOverWhite)
{
    // Twice as wide as high: the left half transparent, the right half red.
    QImage picture(200, 100, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so it has let go of the picture
    // before save() reads it.
    QPainter(&picture).fillRect(100, 0, 100, 100, Qt::red);
    const QString png = QDir(AppDirs::dataDir()).filePath(QStringLiteral("wide.png"));
    ASSERT_TRUE(picture.save(png, "PNG"));

    CDlgBadgeGen generator;
    generator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&generator));
    ASSERT_TRUE(generator.UseFile(png));
    const QImage shown = generator.grab().toImage();
    SaveScreen(&generator, QStringLiteral("CDlgBadgeGen-transparent"));
    // On a screen with a scale factor the grabbed image has more pixels than the dialog has units,
    // so positions are multiplied by this ratio before a pixel is read.
    const qreal scale = shown.width() / qreal(generator.width());
    const QRect frame = Item<QWidget>(&generator, CDlgBadgeGen::IDC_PREVIEW)->geometry().adjusted(10, 10, -10, -10);
    // Takes a position as a fraction of the preview area, so (0.75, 0.5) is the middle of its
    // right half whatever the dialog's size.
    const auto at = [&](double x, double y) {
        return shown.pixelColor(QPoint(int((frame.left() + x * frame.width()) * scale),
                                       int((frame.top() + y * frame.height()) * scale)));
    };
    const QColor white(Qt::white), red(Qt::red);
    EXPECT_EQ(at(0.25, 0.5), white) << "the transparent half";
    EXPECT_EQ(at(0.75, 0.5), red) << "the red half";
    // The frame is nearly square, so a picture kept in shape leaves white above and below it.
    EXPECT_EQ(at(0.75, 0.04), white);
    EXPECT_EQ(at(0.75, 0.96), white);
    // A picture twice as wide as high fills about the middle half of the square's height, roughly
    // 0.25 to 0.75. So 0.35 still hits red, while 0.04 and 0.96 fall on the white bands.
    EXPECT_EQ(at(0.75, 0.35), red);
}

TEST_F(SealDialogsTest, PasswordChangeRefusesInOrderAndKeepsTheDialogOpen)
{
    CDlgBadgeChgPsd change(MD5String(QStringLiteral("old")));
    change.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
    EXPECT_EQ(change.windowTitle(), Text(1626));
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_OLD)->setText(QStringLiteral("old"));
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_NEW)->setText(QStringLiteral("new"));
    // The old password and the length of the new one are valid, which leaves the differing
    // repetition as the sole reason for refusal.
    Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_REPEAT)->setText(QStringLiteral("newer"));
    Click(&change, IDOK);
    EXPECT_EQ(boxes, QStringList{Text(1802)});
    EXPECT_TRUE(change.isVisible());
    // The field returned by the check gets the focus, so the user can correct the entry that was
    // refused.
    EXPECT_TRUE(Item<QLineEdit>(&change, CDlgBadgeChgPsd::IDC_EDIT_REPEAT)->hasFocus());
}

TEST_F(SealDialogsTest, APasswordTheCodePageCannotHoldIsRefusedBeforeAnythingIsWritten)
{
    // Code page 1252 holds "pw" but not the face: such a password has no digest.
    const LocaleGuard western("en_US.UTF-8");
    // The face lies outside the 16-bit range and takes two UTF-16 units, so the text is 4 units
    // long and well within the length limit.
    const QString face = QString::fromUtf16(u"\U0001F600pw");
    EXPECT_FALSE(CDlgBadgePsd::IsPasswordDigestible(face));
    EXPECT_TRUE(CDlgBadgePsd::IsPasswordDigestible(QStringLiteral("pw")));
    // The old password is right and the two new entries are equal, so the refusal can come from
    // nothing but the missing digest. It is reported at the field for the new password.
    const auto [message, field] = CDlgBadgeChgPsd::CheckPasswords(MD5String(QStringLiteral("old")), QStringLiteral("old"),
                                                                  face, face);
    EXPECT_EQ(message, 40346u);
    EXPECT_EQ(field, int(CDlgBadgeChgPsd::IDC_EDIT_NEW));

    const QString bmp = QDir(AppDirs::dataDir()).filePath(QStringLiteral("face.bmp"));
    ASSERT_TRUE(SealPicture(64).save(bmp, "BMP"));
    CDlgBadgeGen generator;
    generator.show();
    ASSERT_TRUE(generator.UseFile(bmp));
    // Set: refused in the prompt, which stays open with its field; no digest is taken.
    bool stayedOpen = false;
    OnNextModal<CDlgBadgePsd>([&](CDlgBadgePsd* prompt) {
        Item<QLineEdit>(prompt, 1247)->setText(face);
        Click(prompt, IDOK);
        // Noted before the cancel below closes the prompt, and checked after the click has
        // returned.
        stayedOpen = prompt->isVisible();
        Click(prompt, IDCANCEL);
    });
    Click(&generator, CDlgBadgeGen::IDC_SET_PASSWORD);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes, QStringList{Text(40346)});
    EXPECT_TRUE(generator.m_strDigest.isEmpty());
    Click(&generator, CDlgBadgeGen::IDC_GENERATE);
    EXPECT_EQ(boxes.last(), Text(1805)) << "nothing to write without a password";

    // Change: the seal keeps its digest and still takes its old password.
    OnNextModal<CDlgBadgePsd>([](CDlgBadgePsd* prompt) {
        Item<QLineEdit>(prompt, 1247)->setText(QStringLiteral("abc"));
        Click(prompt, IDOK);
    });
    Click(&generator, CDlgBadgeGen::IDC_SET_PASSWORD);
    const QString sealPath = QDir(AppDirs::dataDir()).filePath(QStringLiteral("face.ksb"));
    ASSERT_TRUE(generator.GenerateTo(sealPath));
    // Loading the seal file makes the digest of "abc" the current one, against which the change
    // dialog tests the old password.
    ASSERT_TRUE(generator.UseFile(sealPath));
    boxes.clear();
    OnNextModal<CDlgBadgeChgPsd>([&](CDlgBadgeChgPsd* change) {
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_OLD)->setText(QStringLiteral("abc"));
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_NEW)->setText(face);
        Item<QLineEdit>(change, CDlgBadgeChgPsd::IDC_EDIT_REPEAT)->setText(face);
        Click(change, IDOK);
        stayedOpen = change->isVisible();
        Click(change, IDCANCEL);
    });
    Click(&generator, IDOK);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes, QStringList{Text(40346)});
    EXPECT_EQ(generator.m_strDigest, MD5String(QStringLiteral("abc")));
    // Writes over the file the seal was loaded from, to show that the refused change has left a
    // usable digest and the picture in place.
    ASSERT_TRUE(generator.GenerateTo(sealPath));
    EXPECT_TRUE(CDlgSelSeal::IsBadgePasswordRight(sealPath, QStringLiteral("abc")));
}
