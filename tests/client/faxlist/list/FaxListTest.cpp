// The record callbacks and folder counts, and the fax list view over a real user database.
#include "CDBUser.h"
#include "CFaxManager.h"
#include "CToviFaxCView.h"
#include "FaxListFixture.h"
#include "SaveScreen.h"
#include "SystemFolders.h"
#include "TextFit.h"
#include "UiString.h"

#include <QHeaderView>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using FaxManagerTest = FaxListFixture;
using FaxListViewTest = FaxListFixture;

namespace {
// The list filling a window as wide as the main window's and a few rows high.
CToviFaxCView* ListInWindow(QWidget& window)
{
    auto* view = new CToviFaxCView(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    window.resize(1600, 300);
    return view;
}

// The list painted now: the columns are fitted before the rows that came into view are drawn.
CToviFaxCView& Painted(CToviFaxCView& view)
{
    view.viewport()->repaint();
    return view;
}

// The approver and seal texts of the rows in view that are wider than their columns, as painted.
QString CutNamesInView(CToviFaxCView& view)
{
    Painted(view);
    QStringList cut;
    const int first = view.rowAt(0);
    int last = view.rowAt(view.viewport()->height() - 1);
    if (last < 0)
        last = view.Model()->rowCount() - 1;
    for (int row = std::max(first, 0); first >= 0 && row <= last; ++row)
        for (int c : {COL_BADGE, COL_AUDIT}) {
            const QModelIndex cell = view.Model()->index(row, c);
            if (!view.isColumnHidden(c) && view.sizeHintForIndex(cell).width() > view.columnWidth(c))
                cut << view.Model()->Text(row, c);
        }
    return cut.join(QLatin1Char('\n'));
}
} // namespace

TEST_F(FaxManagerTest, CaptionsCarryTheUnreadCountInBoldAndLoseIt)
{
    const QString name = FolderName(userFolder);
    EXPECT_EQ(CFaxManager::CountUnread(userFolder), 0);
    CFaxManager::UpdateTreeNum(userFolder);
    EXPECT_EQ(host.captions[name], QStringLiteral("A(B)")) << "a folder's own parentheses are its name";
    EXPECT_FALSE(host.bold[name]);

    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AddFax(userFolder, false, QStringLiteral("u%1").arg(i)));
    AddFax(userFolder, true, QStringLiteral("read"));
    CFaxManager::UpdateTreeNum(userFolder);
    EXPECT_EQ(host.captions[name], QStringLiteral("A(B)(3)"));
    EXPECT_TRUE(host.bold[name]);
    CFaxManager::UpdateTreeNum(userFolder);
    EXPECT_EQ(host.captions[name], QStringLiteral("A(B)(3)")) << "a recount replaces the count";

    for (int id : ids) {
        Record_s rec;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id));
        rec.SubType |= 1 | 4;
        ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
    }
    CFaxManager::UpdateTreeNum(userFolder);
    EXPECT_EQ(host.captions[name], QStringLiteral("A(B)"));
    EXPECT_FALSE(host.bold[name]);

    // A top folder's caption is the tree's own text; its count is replaced the same way.
    const QString inbox = FolderName(1);
    host.captions[inbox] = QStringLiteral("收件箱(7)");
    AddFax(1, false, QStringLiteral("in"));
    CFaxManager::UpdateTreeNum(1);
    EXPECT_EQ(host.captions[inbox], QStringLiteral("收件箱(1)"));

    // A folder's caption written by LoadFolders; nothing else is touched by one folder's recount.
    AddFax(subFolder, false, QStringLiteral("s"));
    CFaxManager::UpdateTreeNum(subFolder);
    EXPECT_EQ(host.captions[QStringLiteral("Clients")], QStringLiteral("Clients(1)"));
    EXPECT_EQ(host.captions[inbox], QStringLiteral("收件箱(1)"));
    host.captions[QStringLiteral("Clients")] = QStringLiteral("Clients");
    CFaxManager::LoadFolders();
    EXPECT_EQ(host.captions[QStringLiteral("Clients")], QStringLiteral("Clients(1)"));

    // Without a host, or for a folder not in the tree, nothing changes and nothing fails.
    SetFaxFolderHost(nullptr);
    CFaxManager::UpdateTreeNum(subFolder);
    SetFaxFolderHost(&host);
    CFaxManager::UpdateTreeNum(99999);
}

TEST_F(FaxManagerTest, CallbacksTouchOnlyTheShownFolder)
{
    CToviFaxCView view;
    host.selected = userFolder;
    AddFax(userFolder, false, QStringLiteral("first"));
    CFaxManager::FillList(&view, userFolder, true);
    ASSERT_EQ(view.Model()->rowCount(), 1);

    Record_s other;
    other.FolderID = subFolder;
    other.Title = QStringLiteral("elsewhere");
    ASSERT_GT(CDBFaxRec::AddFaxRec(other), 0);
    CFaxManager::InsertRec(&other);
    EXPECT_EQ(view.Model()->rowCount(), 1) << "a record of another folder is not listed";

    Record_s here;
    here.FolderID = userFolder;
    here.Title = QStringLiteral("arrived");
    ASSERT_GT(CDBFaxRec::AddFaxRec(here), 0);
    CFaxManager::InsertRec(&here);
    ASSERT_EQ(view.Model()->rowCount(), 2);
    EXPECT_EQ(view.Model()->Text(0, COL_TITLE), QStringLiteral("arrived")) << "new rows go to the top";
    EXPECT_TRUE(view.Model()->IsUnreadAt(0));

    here.SubType = 1;
    here.Title = QStringLiteral("renamed");
    CFaxManager::UpdateRec(&here);
    EXPECT_EQ(view.Model()->Text(0, COL_TITLE), QStringLiteral("renamed"));
    EXPECT_FALSE(view.Model()->IsUnreadAt(0));

    // Removing a row recounts its folder, also when the list does not show the record.
    host.captions[QStringLiteral("Clients")] = QStringLiteral("Clients");
    CFaxManager::ListRemoveRec(&other);
    EXPECT_EQ(view.Model()->rowCount(), 2);
    EXPECT_EQ(host.captions[QStringLiteral("Clients")], QStringLiteral("Clients(1)"));
    CFaxManager::ListRemoveRec(&here);
    EXPECT_EQ(view.Model()->rowCount(), 1);
    EXPECT_EQ(view.FindRowByRecID(here.RecID), -1);

    // The fax folder shows received and failed faxes together: the second fill keeps the rows.
    AddFax(4, false, QStringLiteral("received"));
    AddFax(5, false, QStringLiteral("failed"));
    CFaxManager::FillList(&view, 4, true);
    CFaxManager::FillList(&view, 5, false);
    EXPECT_EQ(view.Model()->rowCount(), 2);
}

TEST_F(FaxListViewTest, SelectingOneRowMarksItReadAndShowsIt)
{
    CToviFaxCView view;
    view.resize(900, 300);
    host.selected = userFolder;
    const int a = AddFax(userFolder, false, QStringLiteral("alpha"));
    const int b = AddFax(userFolder, false, QStringLiteral("beta"));
    CFaxManager::FillList(&view, userFolder, true);
    CFaxManager::UpdateTreeNum(userFolder);
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(2)"));
    SaveScreen(&view, QStringLiteral("CToviFaxCView"));

    view.selectRow(view.FindRowByRecID(a));
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, a));
    EXPECT_EQ(rec.SubType & 1, 1);
    EXPECT_EQ(view.CurrentRecord().RecID, a);
    EXPECT_FALSE(view.Model()->IsUnreadAt(view.FindRowByRecID(a)));
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    ASSERT_EQ(host.previewed.size(), 1u);
    EXPECT_TRUE(host.previewed[0].endsWith(QStringLiteral("alpha.tif")));

    // Two rows selected: nothing is read and the preview stays.
    view.selectionModel()->select(view.Model()->index(view.FindRowByRecID(b), 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, b));
    EXPECT_EQ(rec.SubType & 1, 0);
    EXPECT_EQ(host.previewed.size(), 1u);
    QVector<int> ids;
    view.GetSelectedRecIDs(ids);
    EXPECT_EQ(ids.size(), 2);

    // A fax not shown for a missing part of the installation (named by that part's own message)
    // is not called damaged and stays unread; clicked again once it shows, it is read.
    view.clearSelection();
    host.previewResult = FaxPreviewResult::PartMissing;
    view.selectRow(view.FindRowByRecID(b));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, b));
    EXPECT_EQ(rec.SubType & 1, 0);
    EXPECT_TRUE(view.Model()->IsUnreadAt(view.FindRowByRecID(b)));
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)(1)"));
    EXPECT_TRUE(boxes.empty());
    host.previewResult = FaxPreviewResult::Shown;
    const QRect cell = view.visualRect(view.Model()->index(view.FindRowByRecID(b), 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, b));
    EXPECT_EQ(rec.SubType & 1, 1);
    EXPECT_EQ(host.captions[FolderName(userFolder)], QStringLiteral("A(B)"));
    EXPECT_TRUE(boxes.empty());

    // A damaged file still marks the fax read, with the message.
    rec.SubType &= ~1;
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(rec));
    CFaxManager::UpdateRec(&rec);
    view.clearSelection();
    host.previewResult = FaxPreviewResult::Unreadable;
    view.selectRow(view.FindRowByRecID(b));
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, b));
    EXPECT_EQ(rec.SubType & 1, 1);
    EXPECT_EQ(boxes, std::vector<QString>{LoadUiString(1747)});
}

TEST_F(FaxListViewTest, ADraftWithoutAFileEmptiesThePreviewWithoutAWarning)
{
    CToviFaxCView view;
    view.resize(900, 300);
    host.selected = SystemFolder::Drafts;
    Record_s draft;
    draft.FolderID = SystemFolder::Drafts;
    draft.SubType = 1;
    draft.Title = QStringLiteral("无文件");
    const int id = CDBFaxRec::AddFaxRec(draft);
    const int other = AddFax(SystemFolder::Drafts, true, QStringLiteral("gone"));
    CFaxManager::FillList(&view, SystemFolder::Drafts, true);
    // The real preview cannot open an empty path either.
    host.previewResult = FaxPreviewResult::Unreadable;
    view.selectRow(view.FindRowByRecID(id));
    EXPECT_EQ(view.CurrentRecord().RecID, id);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(host.previewed.empty());
    EXPECT_EQ(host.previewClosed, 1) << "the pages of the fax shown before go";
    // A record whose file should be there and is not still says so.
    view.clearSelection();
    view.selectRow(view.FindRowByRecID(other));
    EXPECT_EQ(view.CurrentRecord().RecID, other);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(FaxListViewTest, HallFaxesNeedTheReadPermission)
{
    CToviFaxCView view;
    host.selected = 6;
    const int id = AddFax(6, false, QStringLiteral("hall"));
    CFaxManager::FillList(&view, 6, true);
    CServer::Permission.ParsePerm(QString());
    view.selectRow(0);
    Record_s rec;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(rec, id));
    EXPECT_EQ(rec.SubType & 1, 0);
    EXPECT_TRUE(host.previewed.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("传真大厅")));
}

TEST_F(FaxListViewTest, ColumnsCarryTheirHeadingsAndTheRecordsTexts)
{
    CToviFaxCView view;
    const QStringList headings = {
        QStringLiteral("主题"), QStringLiteral("发件人"), QStringLiteral("收件人"), QStringLiteral("抄送"),
        QStringLiteral("页数"), QStringLiteral("发送时间"), QStringLiteral("签章"), QStringLiteral("签审"),
        QStringLiteral("发送次数"), QStringLiteral("状态"), QStringLiteral("定时时间"),
        QStringLiteral("签审或签章流程有效时间"), QStringLiteral("备注"),
    };
    ASSERT_EQ(view.Model()->columnCount(), headings.size());
    for (int c = 0; c < headings.size(); ++c)
        EXPECT_EQ(view.Model()->headerData(c, Qt::Horizontal).toString(), headings[c]) << c;

    struct Case {
        bool onTime;
        bool alwaysValid;
        const char* onTimeText;
        const char* validText;
    };
    const Case cases[] = {
        {true, true, "是", "总是有效"},
        {false, false, "否", "2026-05-01 18:00:00"},
    };
    host.selected = userFolder;
    for (const Case& c : cases) {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 1;
        rec.Title = QStringLiteral("报价单");
        rec.PageNum = 12;
        rec.SendTime = QStringLiteral("2026-04-30 09:15:00");
        rec.SentTime = QStringLiteral("3");
        rec.SendOnTime = c.onTime;
        rec.AuditAlwaysEnable = c.alwaysValid;
        rec.CheckTime = QStringLiteral("2026-05-01 18:00:00");
        rec.Remark = QStringLiteral("加急");
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
        CFaxManager::FillList(&view, userFolder, true);
        const int row = view.FindRowByRecID(rec.RecID);
        ASSERT_GE(row, 0);
        EXPECT_EQ(view.Model()->Text(row, COL_TITLE), QStringLiteral("报价单"));
        EXPECT_EQ(view.Model()->Text(row, COL_PAGES), QStringLiteral("12"));
        EXPECT_EQ(view.Model()->Text(row, COL_SENDTIME), QStringLiteral("2026-04-30 09:15:00"));
        EXPECT_EQ(view.Model()->Text(row, COL_SENTCOUNT), QStringLiteral("3"));
        EXPECT_EQ(view.Model()->Text(row, COL_ONTIME), QString::fromUtf8(c.onTimeText));
        EXPECT_EQ(view.Model()->Text(row, COL_VALIDTIME), QString::fromUtf8(c.validText));
        EXPECT_EQ(view.Model()->Text(row, COL_REMARK), QStringLiteral("加急"));
        ASSERT_TRUE(CDBFaxRec::DelFaxRec(rec.RecID));
    }
}

// Times, states and the approvers' names are read whole at the list's own font, also in the bold
// of unread rows, at the window's width (a time under the count of tries of sent faxes among
// them); the last column takes the rest of the list.
TEST_F(FaxListViewTest, TimesStatesAndNamesFitTheirColumns)
{
    UserInfo_s approver;
    approver.SUserID = 2;
    approver.LoginID = QStringLiteral("demo2");
    approver.SUserName = QStringLiteral("Demo Two");
    approver.FaxTel = QStringLiteral("01088888889");
    ASSERT_TRUE(CDBUser::AddLocalUser(approver));
    QWidget window;
    CToviFaxCView* view = ListInWindow(window);
    // 已发送/成功.
    constexpr int kSucceeded = 19;
    host.selected = kSucceeded;
    for (const char* status : {"00", "03", "08", "13", "14"}) {
        Record_s rec;
        rec.FolderID = kSucceeded;
        rec.SubType = 0;
        rec.Title = QStringLiteral("报价单");
        rec.SendTime = QStringLiteral("2026-01-28 18:59:58");
        rec.SentTime = QStringLiteral("2026-12-15 20:40:08");
        rec.CheckExp = QStringLiteral("U2");
        rec.CheckTime = QStringLiteral("2026-12-31 23:58:59");
        rec.Status = QString::fromLatin1(status);
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    CFaxManager::FillList(view, kSucceeded, true);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(view->Model()->Text(0, COL_AUDIT).startsWith(QStringLiteral("Demo Two")));
    EXPECT_EQ(CutTextReport(&window), QString());
    const QHeaderView* header = view->horizontalHeader();
    EXPECT_EQ(header->sectionViewportPosition(COL_REMARK) + header->sectionSize(COL_REMARK), view->viewport()->width());
    SaveScreen(&window, QStringLiteral("CToviFaxCView-columns-whole"));
}

// A folder's rows are measured as they come into view, not all at once: a name far down the
// list, a name written into a row, and a name in a column shown again are read whole too.
TEST_F(FaxListViewTest, ApproverNamesComingIntoViewAreNeverCut)
{
    const std::pair<int, const char*> users[] = {
        {2, "Demo Two"}, {3, "Maximiliane Konstantinopoulou-Wetherby"}, {4, "Bartholomew Featherstonehaugh-Cholmondeley"}};
    for (const auto& [id, name] : users) {
        UserInfo_s user;
        user.SUserID = id;
        user.LoginID = QStringLiteral("u%1").arg(id);
        user.SUserName = QString::fromLatin1(name);
        user.FaxTel = QStringLiteral("0108888888%1").arg(id);
        ASSERT_TRUE(CDBUser::AddLocalUser(user));
    }
    QWidget window;
    CToviFaxCView* view = ListInWindow(window);
    host.selected = userFolder;
    // Listed last first: the first record added is the bottom row, out of view.
    std::vector<int> ids;
    for (int i = 0; i < 60; ++i) {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 1;
        rec.Title = QStringLiteral("报价单 %1").arg(i);
        rec.CheckExp = i == 0 ? QStringLiteral("U3") : QStringLiteral("U2");
        ids.push_back(CDBFaxRec::AddFaxRec(rec));
        ASSERT_GT(ids.back(), 0);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CFaxManager::FillList(view, userFolder, true);
    ASSERT_GE(view->rowAt(view->viewport()->height() - 1), 0) << "the list is longer than its window";
    const int fitted = Painted(*view).columnWidth(COL_AUDIT);
    EXPECT_EQ(CutNamesInView(*view), QString());

    view->scrollToBottom();
    ASSERT_TRUE(view->Model()->Text(view->Model()->rowCount() - 1, COL_AUDIT).startsWith(QStringLiteral("Maximiliane")));
    EXPECT_GT(Painted(*view).columnWidth(COL_AUDIT), fitted) << "the long name widened its column once in view";
    EXPECT_EQ(CutNamesInView(*view), QString());
    SaveScreen(&window, QStringLiteral("CToviFaxCView-names-scrolled"));

    // A row in view rewritten with a longer name.
    view->scrollToTop();
    Record_s top;
    ASSERT_TRUE(CDBFaxRec::GetFaxRecByRecID(top, view->Model()->RecIdAt(0)));
    top.CheckExp = QStringLiteral("U4");
    ASSERT_TRUE(CDBFaxRec::ModiFaxRec(top));
    view->UpdateRecordRow(top, userFolder);
    ASSERT_TRUE(view->Model()->Text(0, COL_AUDIT).startsWith(QStringLiteral("Bartholomew")));
    EXPECT_EQ(CutNamesInView(*view), QString());

    // Hidden while the folder was filled, shown after it.
    view->setColumnHidden(COL_AUDIT, true);
    view->setColumnWidth(COL_AUDIT, fitted);
    CFaxManager::FillList(view, userFolder, true);
    view->setColumnHidden(COL_AUDIT, false);
    EXPECT_EQ(CutNamesInView(*view), QString());

    // Every row has been in view: no text of the list is cut.
    view->scrollToBottom();
    EXPECT_TRUE(CutTextReport(&window).isEmpty()) << CutTextReport(&window).toStdString();
}

// Counts the cells measured for the approver and seal columns.
class MeasuringDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    mutable int measured = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() == COL_BADGE || index.column() == COL_AUDIT)
            ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
};

// Faxes arriving one by one (each a row inserted) are measured once, when the list is painted,
// not once for every row added before it.
TEST_F(FaxListViewTest, RowsAddedOneByOneAreMeasuredOncePerPaint)
{
    QWidget window;
    CToviFaxCView* view = ListInWindow(window);
    auto* delegate = new MeasuringDelegate(view);
    view->setItemDelegate(delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    delegate->measured = 0;
    for (int i = 0; i < 40; ++i) {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 1;
        rec.Title = QStringLiteral("报价单 %1").arg(i);
        rec.CheckExp = QStringLiteral("U2");
        rec.RecID = CDBFaxRec::AddFaxRec(rec);
        ASSERT_GT(rec.RecID, 0);
        view->AddRecordRow(rec, userFolder);
    }
    Painted(*view);
    const int inView = view->rowAt(view->viewport()->height() - 1) - view->rowAt(0) + 1;
    ASSERT_GT(inView, 1) << "the list is longer than its window";
    EXPECT_LE(delegate->measured, 2 * inView) << "the rows in view were measured more than once";
    EXPECT_EQ(CutNamesInView(*view), QString());
}

TEST_F(FaxListViewTest, EveryColumnCanBeHiddenFromTheHeadingsMenu)
{
    CToviFaxCView view;
    auto menuNow = [&view] { return std::unique_ptr<QMenu>(view.CreateColumnMenu(nullptr)); };
    std::unique_ptr<QMenu> menu = menuNow();
    ASSERT_EQ(menu->actions().size(), FAX_LIST_COLUMNS);
    EXPECT_EQ(menu->actions()[COL_REMARK]->text(), QStringLiteral("备注"));
    EXPECT_TRUE(menu->actions()[COL_REMARK]->isChecked());
    menu->actions()[COL_REMARK]->trigger();
    EXPECT_TRUE(view.isColumnHidden(COL_REMARK));
    menu = menuNow();
    EXPECT_FALSE(menu->actions()[COL_REMARK]->isChecked());
    menu->actions()[COL_REMARK]->trigger();
    EXPECT_FALSE(view.isColumnHidden(COL_REMARK));

    EXPECT_TRUE(SaveScreen(menu.get(), QStringLiteral("CToviFaxCView-columns")));

    // Every column but the subject hidden: the subject stays.
    for (int c = 1; c < FAX_LIST_COLUMNS; ++c)
        menuNow()->actions()[c]->trigger();
    menu = menuNow();
    EXPECT_FALSE(menu->actions()[COL_TITLE]->isEnabled());
    EXPECT_TRUE(menu->actions()[COL_PAGES]->isEnabled());
    for (int c = 1; c < FAX_LIST_COLUMNS; ++c)
        EXPECT_TRUE(view.isColumnHidden(c)) << c;
}

TEST_F(FaxListViewTest, EveryColumnSortsByTheTextItShows)
{
    // Sorting reads a column's stored field alone: the text made from it must be the row's text.
    UserInfo_s user;
    user.SUserID = 9;
    user.SUserName = QStringLiteral("张三");
    user.FaxExt = QStringLiteral("8001");
    CDBUser::AddLocalUser(user);
    struct Fax {
        QString title, sender, pages, status, remark;
        bool onTime;
    };
    const Fax faxes[] = {
        {QStringLiteral("b"), QStringLiteral("8001"), QStringLiteral("3"), QStringLiteral("04"), QStringLiteral("z"), true},
        {QString::fromUtf8("合同=1"), QStringLiteral("02155557777"), QStringLiteral("12"), QStringLiteral("06"),
         QString::fromUtf8("备注"), false},
        {QStringLiteral("a"), QString(), QStringLiteral("1"), QStringLiteral("05"), QString(), false},
    };
    for (const Fax& fax : faxes) {
        Record_s rec;
        rec.FolderID = userFolder;
        rec.SubType = 1;
        rec.Title = fax.title;
        rec.SendNum = fax.sender;
        rec.TargetNum = fax.sender + QStringLiteral("|010-1");
        rec.PageNum = fax.pages.toInt();
        rec.Status = fax.status;
        rec.Remark = fax.remark;
        rec.SendOnTime = fax.onTime;
        rec.SendTime = QStringLiteral("2026-03-0%1 08:00:00").arg(fax.pages.size());
        ASSERT_GT(CDBFaxRec::AddFaxRec(rec), 0);
    }
    CToviFaxCView view;
    host.selected = userFolder;
    CFaxManager::FillList(&view, userFolder, true);
    FaxListCaches caches;
    caches.Load();
    for (int c = 0; c < FAX_LIST_COLUMNS; ++c) {
        SCOPED_TRACE(c);
        const char* field = FaxColumnStoredField(c);
        if (!field)
            continue;
        std::vector<std::pair<int, QString>> values;
        ASSERT_TRUE(CDBFaxRec::GetFaxRecColumn(values, userFolder, QString::fromLatin1(field)));
        for (const auto& [recId, value] : values)
            EXPECT_EQ(FaxColumnFieldText(c, value, userFolder, caches), view.Model()->Text(view.FindRowByRecID(recId), c));
        view.OnColumnClick(c);
        for (int r = 1; r < view.Model()->rowCount(); ++r) {
            const FaxSortKey before = FaxColumnSortKey(view.Model()->Text(r - 1, c), c);
            const FaxSortKey after = FaxColumnSortKey(view.Model()->Text(r, c), c);
            const int order = CompareFaxSortKeys(before, after);
            EXPECT_TRUE(view.SortDescending() ? order >= 0 : order <= 0) << "row " << r;
        }
    }
    EXPECT_EQ(FaxColumnStoredField(COL_VALIDTIME), nullptr) << "the validity column reads two fields";
}

TEST_F(FaxListViewTest, HeadingClicksSortByValueAndReverse)
{
    CToviFaxCView view;
    view.resize(900, 300);
    host.selected = userFolder;
    AddFax(userFolder, true, QStringLiteral("b"), 10, QStringLiteral("2026-01-02 9:00:00"));
    AddFax(userFolder, true, QStringLiteral("a"), 2, QStringLiteral("2026-01-02 10:00:00"));
    AddFax(userFolder, true, QStringLiteral("c"), 9, QStringLiteral("2025-12-31 23:59:59"));
    CFaxManager::FillList(&view, userFolder, true);
    auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < view.Model()->rowCount(); ++r)
            texts << view.Model()->Text(r, c);
        return texts.join(QLatin1Char(','));
    };
    EXPECT_EQ(column(COL_TITLE), QStringLiteral("c,a,b")) << "filled rows come in reverse table order";
    view.OnColumnClick(COL_PAGES);
    EXPECT_EQ(column(COL_PAGES), QStringLiteral("2,9,10")) << "first click ascending, by number";
    view.OnColumnClick(COL_PAGES);
    EXPECT_EQ(column(COL_PAGES), QStringLiteral("10,9,2"));
    view.OnColumnClick(COL_SENDTIME);
    EXPECT_EQ(column(COL_TITLE), QStringLiteral("c,b,a")) << "times by value, not by text";
    view.OnColumnClick(COL_TITLE);
    EXPECT_EQ(column(COL_TITLE), QStringLiteral("c,b,a"));
    view.OnColumnClick(COL_TITLE);
    EXPECT_EQ(column(COL_TITLE), QStringLiteral("a,b,c"));

    // The selection follows its record through a sort.
    view.selectRow(view.FindRowByRecID(view.Model()->RecIdAt(0)));
    const int selectedRec = view.Model()->RecIdAt(0);
    view.OnColumnClick(COL_TITLE);
    QVector<int> ids;
    view.GetSelectedRecIDs(ids);
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(ids[0], selectedRec);
}
