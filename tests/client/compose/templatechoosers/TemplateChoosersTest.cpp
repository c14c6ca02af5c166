// The header-footer and cover choosers over a real user database and enciphered TIFF templates in
// the user's folders: the rules of kinds, keywords and pages, their messages, and the template the
// hosted preview shows.
#include "AppMessageBox.h"
#include "CClientDBManager.h"
#include "CDBCover.h"
#include "CDBFooter.h"
#include "CDlgCover.h"
#include "CDlgFooter.h"
#include "CFaxPreview.h"
#include "CPreferences.h"
#include "CReportList.h"
#include "CServer.h"
#include "CSortListCtrl.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "FaxPages.h"
#include "SaveScreen.h"
#include "TextFit.h"
#include "StoredCipher.h"
#include "UiString.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// These rules are static functions of the chooser, so they are checked without a dialog, a user or
// a database.
TEST(TemplateChooserRules, KindsTypesAndPatterns)
{
    const QString privateText = QStringLiteral("私有"), publicText = QStringLiteral("公有");
    // A kind narrows the query only when it equals one of the two labels passed in. Everything
    // else falls back to QUERY_ALL: the label for all, the empty text, and "私有 " with its trailing
    // blank.
    const struct {
        const char* kind;
        QUERY_TYPE type;
    } kinds[] = {{"私有", QUERY_PRIVATE}, {"公有", QUERY_PUBLIC}, {"全部", QUERY_ALL}, {"", QUERY_ALL}, {"私有 ", QUERY_ALL}};
    for (const auto& k : kinds)
        EXPECT_EQ(CTemplateChooser::QueryTypeOf(QString::fromUtf8(k.kind), privateText, publicText), k.type) << k.kind;
    // Private is the exact text "2". The row "02" guards against comparing numbers, which would
    // take it for 2, and " 2" and "2 " guard against trimming.
    const struct {
        const char* type;
        bool isPrivate;
    } types[] = {{"2", true}, {"1", false}, {"", false}, {"22", false}, {" 2", false}, {"2 ", false}, {"02", false}};
    for (const auto& t : types)
        EXPECT_EQ(CTemplateChooser::IsPrivateType(QString::fromLatin1(t.type)), t.isPrivate) << '"' << t.type << '"';
    // An empty keyword gives a single "*", which lets every text through, while "a" is wrapped on
    // both sides so that it is found anywhere in the text.
    EXPECT_EQ(CTemplateChooser::KeywordPattern(QString()), QStringLiteral("*"));
    EXPECT_EQ(CTemplateChooser::KeywordPattern(QStringLiteral("a")), QStringLiteral("*a*"));
}

// Each test runs as a user named after itself, so its database and template folders are apart from
// those of the other tests. Message boxes are not shown: their texts gather in boxes, in order,
// and each is answered with IDOK.
class ChoosersTest : public ::testing::Test {
protected:
    QStringList boxes;
    UserInfo_s user;

    void SetUp() override
    {
        GetPreferences();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        user.SUserID = 2;
        user.LoginID = QStringLiteral("choosers-") + QString::fromLatin1(info->name());
        // The same login ID opens the database below and is handed to EncryptFile in
        // WriteTemplate, so the user has to be complete before a template is added.
        CServer::SetUserInfo(user, true);
        ASSERT_TRUE(CClientDBManager::ConnectDB(user.LoginID));
        DialogBuilder::SetTextSource(LoadUiString);
        MsgBox::setHandler([this](MsgBox::Owner, const QString& text, const QString&, unsigned int) {
            boxes << text;
            return IDOK;
        });
    }

    void TearDown() override
    {
        // The handler holds a pointer to this fixture, which is destroyed after the test, so it
        // must not stay installed.
        MsgBox::setHandler(nullptr);
        CClientDBManager::Disconnect();
        CServer::SetUserInfo(UserInfo_s(), true);
    }

    // An enciphered template of pages in the folder, as the library stores them.
    void WriteTemplate(const QString& folder, const QString& name, int pages)
    {
        // A failed ASSERT in a helper leaves only the helper and the calling test runs on, so the
        // first failure reported is the one to look at.
        ASSERT_TRUE(QDir().mkpath(folder));
        std::vector<QImage> images;
        for (int i = 0; i < pages; ++i)
            images.push_back(FaxPages::MakePage(1728, 2200, i + 1));
        // Folder and name are joined without a separator, so the folder must end in one. The TIFF
        // has to be finished before it is enciphered on the next line.
        ASSERT_TRUE(FaxPages::WriteTiff(folder + name, images));
        ASSERT_TRUE(EncryptFile(folder + name, user.LoginID));
    }

    void AddFooter(int id, const char* name, const char* subject, const char* type, const char* remark, int pages)
    {
        FooterListInf_s footer;
        footer.FooterID = id;
        footer.FooterName = QString::fromUtf8(name);
        footer.FooterSubject = QString::fromUtf8(subject);
        footer.Type = QString::fromUtf8(type);
        footer.Remark = QString::fromUtf8(remark);
        // The record holds the bare file name, as footer1.tif for id 1; the folder comes from the
        // user when the file is written and when the preview looks for it.
        footer.FooterPath = QStringLiteral("footer%1.tif").arg(id);
        ASSERT_TRUE(CDBFooter::AddFooter(footer));
        WriteTemplate(GetUserFootersDir(user), footer.FooterPath, pages);
    }

    // Works as AddFooter does, but with the table and the folder of the covers, so equal ids of a
    // cover and a footer do not meet.
    void AddCover(int id, const char* name, const char* subject, const char* type, const char* remark, int pages)
    {
        CoverListInf_s cover;
        cover.CoverID = id;
        cover.CoverName = QString::fromUtf8(name);
        cover.CoverSubject = QString::fromUtf8(subject);
        cover.Type = QString::fromUtf8(type);
        cover.Remark = QString::fromUtf8(remark);
        cover.CoverPath = QStringLiteral("cover%1.tif").arg(id);
        ASSERT_TRUE(CDBCover::AddCover(cover));
        WriteTemplate(GetUserCoversDir(user), cover.CoverPath, pages);
    }

    // Joins columns 0 and 2 of each row, giving for example "页脚乙/私有". The rows keep their order,
    // so a comparison with the result also fixes the order of the list.
    static QStringList Names(const CTemplateChooser& dialog)
    {
        QStringList names;
        for (int row = 0; row < dialog.TemplateList()->GetItemCount(); ++row)
            names << dialog.TemplateList()->GetItemText(row, 0) + QLatin1Char('/')
                    + dialog.TemplateList()->GetItemText(row, 2);
        return names;
    }

    // The two choosers number their controls differently, so the ids are passed in. Attribute 0
    // searches the name, 1 the subject and 2 the remark; kind 0 is all, 1 private and 2 public.
    // All three controls are set each time, so nothing is left over from the search before.
    static void Search(CTemplateChooser& dialog, int keywordId, int attributeId, int kindId, const char* keyword,
                       int attribute, int kind)
    {
        dialog.findChild<QLineEdit*>(QString::number(keywordId))->setText(QString::fromUtf8(keyword));
        dialog.findChild<QComboBox*>(QString::number(attributeId))->setCurrentIndex(attribute);
        dialog.findChild<QComboBox*>(QString::number(kindId))->setCurrentIndex(kind);
        dialog.OnSearch();
    }
};

// The four types are "1", "2", empty and "22", so that the shown kind and the searched kind can be
// told apart. "公司" stands only in the subjects of 1 and 3, and "内部" only in the remark of 2, so a
// search in the wrong column finds nothing.
TEST_F(ChoosersTest, FooterListsSearchesPreviewsAndReturnsTheTemplateAndPages)
{
    AddFooter(1, "页眉甲", "公司抬头", "1", "每页", 1);
    AddFooter(2, "页脚乙", "机密", "2", "仅内部", 2);
    AddFooter(3, "空类型", "公司页脚", "", "", 1);
    AddFooter(4, "长类型", "x", "22", "", 1);

    // The 3 is the number of pages of the fax, not of the template; it decides which pages OK
    // returns at the end.
    CDlgFooter dialog(3);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("页眉页脚"));
    // At start every template, the first selected and shown.
    EXPECT_EQ(Names(dialog), (QStringList{"页眉甲/公有", "页脚乙/私有", "空类型/公有", "长类型/公有"}));
    ASSERT_NE(dialog.PreviewView(), nullptr);
    EXPECT_EQ(dialog.PreviewedPath(), GetUserFootersDir(user) + QStringLiteral("footer1.tif"));
    // The count equals the one page written, which shows that the enciphered file was really
    // opened and not merely named.
    EXPECT_EQ(dialog.PreviewView()->m_nPageCount, 1);
    EXPECT_FALSE(dialog.PageList()->isEnabled()) << "all pages are chosen";
    SaveScreen(&dialog, QStringLiteral("CDlgFooter"));
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // Selecting another row shows it.
    dialog.TemplateList()->clearSelection();
    // The selection was cleared first because setSelected adds to it, and this step needs exactly
    // one selected row.
    dialog.TemplateList()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.PreviewView()->m_nPageCount, 2);

    struct Case {
        const char* keyword;
        int attribute, kind;
        QStringList names;
    };
    const Case cases[] = {
        {"公司", 1, 0, {"页眉甲/公有", "空类型/公有"}},  // subject, anywhere in it
        {"", 0, 1, {"页脚乙/私有"}},                   // private only
        {"", 0, 2, {"页眉甲/公有"}},                   // public: of type "1" only, though shown as public
        {"内部", 2, 0, {"页脚乙/私有"}},               // remark
        {"乙", 0, 0, {"页脚乙/私有"}},
    };
    for (const Case& c : cases) {
        Search(dialog, 1266, 1265, 1264, c.keyword, c.attribute, c.kind);
        EXPECT_EQ(Names(dialog), c.names) << c.keyword;
    }

    // All pages of a three-page fax.
    Search(dialog, 1266, 1265, 1264, "", 0, 0);
    // No row is selected by hand after the last search: the search itself selects the first row,
    // and that is where the id 1 comes from.
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nFooterID, 1);
    // The choice of pages was never touched, so it still means all, and the count 3 becomes the
    // pages 1, 2 and 3, counted from 1.
    EXPECT_EQ(dialog.m_vecPages, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(boxes.isEmpty());
}

// Each block makes its own dialog with another page count over the same two templates. The boxes
// are emptied between the blocks, so each comparison sees only the messages of its own dialog.
TEST_F(ChoosersTest, FooterRefusesNoPageAndNoTemplate)
{
    // A stored row with id 0 fills row 0 of the list, which puts the template with id 5 at row 1.
    AddFooter(0, "零号", "x", "1", "", 1);
    AddFooter(5, "五号", "y", "1", "", 1);
    const QString noPage = LoadUiString(2003), noTemplate = LoadUiString(2004);
    {
        // Chosen pages with none ticked; then pages 1 and 3 ticked.
        CDlgFooter dialog(3);
        dialog.show();
        dialog.TemplateList()->clearSelection();
        dialog.TemplateList()->topLevelItem(1)->setSelected(true);
        // This button switches from all pages to chosen ones and so enables the page list. Nothing
        // is ticked yet, so the first OK must be refused and must leave the dialog open.
        QTest::mouseClick(dialog.findChild<QRadioButton*>(QStringLiteral("1273")), Qt::LeftButton);
        EXPECT_TRUE(dialog.PageList()->isEnabled());
        dialog.OnOK();
        EXPECT_EQ(boxes, QStringList{noPage});
        EXPECT_TRUE(dialog.isVisible());
        // Row 0 stands for page 1 and row 2 for page 3, so the result below is {1, 3}.
        dialog.PageList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.PageList()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        SaveScreen(&dialog, QStringLiteral("CDlgFooter-chosenpages"));
        dialog.OnOK();
        EXPECT_EQ(dialog.m_nFooterID, 5);
        EXPECT_EQ(dialog.m_vecPages, (std::vector<int>{1, 3}));
    }
    boxes.clear();
    {
        // A fax of no pages: all of its pages are none.
        CDlgFooter dialog(0);
        dialog.show();
        dialog.TemplateList()->clearSelection();
        dialog.TemplateList()->topLevelItem(1)->setSelected(true);
        dialog.OnOK();
        // The choice is still all pages, but all of 0 pages is an empty list, which gets the same
        // message as ticking none.
        EXPECT_EQ(boxes, QStringList{noPage});
    }
    boxes.clear();
    {
        // The template of id 0 is no template; two selected rows, or none, do nothing.
        CDlgFooter dialog(2);
        dialog.show();
        // Row data carries the template id. The check makes sure that the row selected at the
        // start is the one with id 0, as the refusal below depends on it.
        ASSERT_EQ(dialog.TemplateList()->GetItemData(0), 0);
        dialog.OnOK();
        EXPECT_EQ(boxes, QStringList{noTemplate});
        EXPECT_EQ(dialog.m_nFooterID, 0);
        boxes.clear();
        // Both rows are selected here and none in the next try. Neither gives a message, unlike in
        // the cover chooser, which asks for one cover in both cases.
        dialog.TemplateList()->selectAll();
        dialog.OnOK();
        dialog.TemplateList()->clearSelection();
        dialog.OnOK();
        EXPECT_TRUE(boxes.isEmpty());
        EXPECT_TRUE(dialog.isVisible());
        // No refused OK may leave pages behind: with a fax of two pages they would be {1, 2}.
        EXPECT_TRUE(dialog.m_vecPages.empty());
    }
}

// The third cover has an empty type: it is shown as public, yet a search for public covers leaves
// it out, just as with the footers.
TEST_F(ChoosersTest, CoverListsSearchesPreviewsAndReturnsTheCover)
{
    AddCover(7, "标准封面", "传真", "1", "常用", 1);
    AddCover(8, "私人封面", "个人", "2", "备用", 2);
    AddCover(9, "无类型", "传真件", "", "", 1);
    CDlgCover dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("传真封面"));
    EXPECT_EQ(Names(dialog), (QStringList{"标准封面/公有", "私人封面/私有", "无类型/公有"}));
    EXPECT_EQ(dialog.PreviewedPath(), GetUserCoversDir(user) + QStringLiteral("cover7.tif"));
    EXPECT_EQ(dialog.PreviewView()->m_nPageCount, 1);
    SaveScreen(&dialog, QStringLiteral("CDlgCover"));
    EXPECT_EQ(CutTextReport(&dialog).toStdString(), "");

    // "备" stands only in the remark of cover 8, while "传真" stands in the subjects of 7 and 9, so
    // the last two cases also check that the chosen column is the one searched.
    const struct {
        const char* keyword;
        int attribute, kind;
        QStringList names;
    } cases[] = {
        {"", 0, 1, {"私人封面/私有"}},
        {"", 0, 2, {"标准封面/公有"}},
        {"备", 2, 0, {"私人封面/私有"}},
        {"传真", 1, 0, {"标准封面/公有", "无类型/公有"}},
    };
    for (const auto& c : cases) {
        Search(dialog, 1267, 1268, 1269, c.keyword, c.attribute, c.kind);
        EXPECT_EQ(Names(dialog), c.names) << c.keyword;
    }

    // Two rows selected: no new preview, and OK asks for one cover.
    Search(dialog, 1267, 1268, 1269, "", 0, 0);
    // The search has already selected row 0, so this makes two selected rows. Cover 8 has two
    // pages, so a preview that had followed the selection would now count 2 and not 1.
    dialog.TemplateList()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.PreviewView()->m_nPageCount, 1);
    dialog.OnOK();
    EXPECT_EQ(boxes, QStringList{LoadUiString(2012)});
    EXPECT_TRUE(dialog.isVisible());

    dialog.TemplateList()->clearSelection();
    dialog.TemplateList()->topLevelItem(1)->setSelected(true);
    EXPECT_EQ(dialog.PreviewView()->m_nPageCount, 2);
    // Pressing the button, where the steps above called OnOK directly, also checks that the button
    // is connected to it.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nCoverID, 8);
}

// No cover is added, so there is no row to select, and OK answers as it does for two selected
// rows.
TEST_F(ChoosersTest, CancelLeavesNoCoverAndAnEmptyTableGivesTheMessage)
{
    CDlgCover dialog;
    dialog.show();
    EXPECT_EQ(dialog.TemplateList()->GetItemCount(), 0);
    dialog.OnOK();
    EXPECT_EQ(boxes, QStringList{LoadUiString(2012)});
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The id stays 0 after a refused OK and a cancel, so it must be set only when a cover is
    // accepted.
    EXPECT_EQ(dialog.m_nCoverID, 0);
}

} // namespace
