// Batch processing by order numbers against the test fax server, over a real user database and
// enciphered TIFF faxes: the CSV lists it reads, the request for missing orders, the refusals of
// proceed and export, and the pages each exported file keeps.
#include "../../../linkwork/common/LocaleGuard.h"
#include "CDBFaxOrder.h"
#include "CDBFaxRec.h"
#include "CDlgFaxSend.h"
#include "CSortListCtrl.h"
#include "CommonPaths.h"
#include "DialogBuilder.h"
#include "FaxPages.h"
#include "OnlineFixture.h"
#include "Packet.h"
#include "SaveScreen.h"
#include "StoredCipher.h"
#include "TestPump.h"
#include "TestWireReader.h"
#include "UiString.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using Orders = std::vector<StringPair>;

// Drives the batch dialog from a CSV file to exported TIFF files. One table test checks the parser
// alone; the others run on a fixture that logs on to the test server, files enciphered faxes under
// order numbers and collects message boxes. A test files its orders, imports a list, and then
// proceeds or exports, since both work on the checked rows of the last import. Requests are read
// from the frames the server received, and exported pages are recognised by comparing pixels with
// generated ones. Message boxes and frames pile up, so tests clear them between steps.
QString WriteCsv(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath(name);
    // The file is closed when this object goes out of scope, so the bytes are on disk before the
    // caller passes the path on. Truncation lets one name serve for several cases.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

QByteArray Utf8(const char* text)
{
    return QByteArray(text);
}

// Two results are told apart: a readable table without usable rows gives true and an empty list,
// as with the header alone, while a file without a comma in its header gives false.
TEST(BatchOrderList, CsvFilesGiveTheirOrderRows)
{
    const StringPair a001{QStringLiteral("A001"), QStringLiteral("1|3")};
    const StringPair a002{QStringLiteral("A002"), QStringLiteral("0")};
    struct Case {
        const char* name;
        QByteArray bytes;
        bool read;
        Orders orders;
    };
    // In the doubled quotes case, CSV unquoting turns """A001""" into "A001" with its quotes, and
    // the expected A001 shows that those go too. A short line is judged by what it lacks: "A002"
    // alone keeps its row with empty pages, but "5" alone, where the order number is the second
    // column, gives no row.
    const Case cases[] = {
        {"the two columns", Utf8("申请编号,发送页\r\nA001,1|3\r\nA002,0\r\n"), true, {a001, a002}},
        {"quoted", Utf8("\"申请编号\",\"发送页\"\n\"A001\",\"1|3\"\n\"A002\",0\n"), true, {a001, a002}},
        {"doubled quotes", Utf8("申请编号,发送页\n\"\"\"A001\"\"\",\"1|3\"\n"), true, {a001}},
        {"other order", Utf8("发送页,申请编号\n1|3,A001\n0,A002\n"), true, {a001, a002}},
        {"more columns", Utf8("序号,申请编号,客户,发送页,备注\n1,A001,张三,1|3,x\n2,A002,李四,0,\n"), true, {a001, a002}},
        {"a line without pages has none", Utf8("申请编号,发送页\nA001,1|3\nA002\nA003,2\n"), true,
         {a001, {QStringLiteral("A002"), QString()}, {QStringLiteral("A003"), QStringLiteral("2")}}},
        {"lines without an order number", Utf8("申请编号,发送页\nA001,1|3\n,\n\n , \n\"\",5\nA002,0\n"), true, {a001, a002}},
        {"a line that stops before the order number", Utf8("发送页,申请编号\n1|3,A001\n5\n0,A002\n"), true, {a001, a002}},
        {"a column missing", Utf8("申请编号,页\nA001,1|3\n"), true, {}},
        {"header only", Utf8("申请编号,发送页\n"), true, {}},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + Utf8("申请编号,发送页\nA001,1|3\n"), true, {a001}},
        {"header without a comma", Utf8("申请编号\nA001\n"), false, {}},
        {"empty file", QByteArray(), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stale entry must be gone after a successful read, so the list is replaced and not
        // appended to. After a failed read its content is left unchecked.
        Orders orders{{QStringLiteral("stale"), QString()}};
        EXPECT_EQ(CDlgFaxSend::ReadOrderList(WriteCsv(QStringLiteral("list.csv"), c.bytes), orders), c.read);
        if (c.read) {
            EXPECT_EQ(orders, c.orders);
        }
    }
    Orders orders;
    EXPECT_FALSE(CDlgFaxSend::ReadOrderList(QDir(qEnvironmentVariable("TOVIFAX_HOME")).filePath("missing.csv"), orders));

    // A list a Chinese spreadsheet saved in GBK.
    const LocaleGuard chinese("zh_CN.UTF-8");
    // The guard lives to the end of the test, so the read happens under the Chinese locale.
    // Getting the a001 row proves that both column headings were recognised in this encoding.
    ASSERT_TRUE(CDlgFaxSend::ReadOrderList(
        WriteCsv(QStringLiteral("gbk.csv"), "\xc9\xea\xc7\xeb\xb1\xe0\xba\xc5,\xb7\xa2\xcb\xcd\xd2\xb3\r\nA001,1|3\r\n"),
        orders));
    EXPECT_EQ(orders, Orders{a001});
}

// Adds to the online fixture a logged-on user, an export folder and helpers for orders, pages and
// requests. AddOrder and PageSeeds both rely on Pages giving the same image for the same position.
class FaxSendTest : public OnlineFixture {
protected:
    QString loginId;
    // The export folder lies inside a folder of its own, so that a file written beside it shows.
    QTemporaryDir outer;
    QString targetPath;

    void SetUp() override
    {
        OnlineFixture::SetUp();
        // Logging on comes first: the login ID and the receive folder below are both taken from
        // the server's user info. AddOrder needs that folder to exist.
        TakeAsLoggedOn(5);
        loginId = CServer::GetUserInfo().LoginID;
        DialogBuilder::SetTextSource(LoadUiString);
        ASSERT_TRUE(QDir().mkpath(GetReceiveFilePath(CServer::GetUserInfo(), true)));
        targetPath = outer.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(targetPath));
    }

    // Page i is made from seed i + 1, so seeds match the page numbers written in the lists, and 0
    // stays free for an unknown page.
    static std::vector<QImage> Pages(int count)
    {
        std::vector<QImage> pages;
        for (int i = 0; i < count; ++i)
            pages.push_back(FaxPages::MakePage(1728, 400, i + 1));
        return pages;
    }

    // A fax of pages filed under the order, in the fax table or in the order table.
    void AddOrder(const QString& orderNum, int pageCount, bool orderTable = false)
    {
        Record_s rec;
        rec.FolderID = 4;
        rec.Type = QStringLiteral("01");
        rec.OrderNum = orderNum;
        rec.PageNum = pageCount;
        // The file is named by a counter and not by the order number, so orders such as "../x" can
        // be stored, and two faxes of one order do not overwrite each other.
        rec.StorePath = GetReceiveFilePath(CServer::GetUserInfo(), true) + QStringLiteral("order%1.tif").arg(++m_files);
        ASSERT_TRUE(FaxPages::WriteTiff(rec.StorePath, Pages(pageCount)));
        // The TIFF is written plain and then enciphered in place under the login ID. A failed
        // assertion here leaves just this helper; the calling test goes on.
        ASSERT_TRUE(EncryptFile(rec.StorePath, loginId));
        ASSERT_GT(orderTable ? CDBFaxOrder::AddFaxRec(rec) : CDBFaxRec::AddFaxRec(rec), 0);
    }

    // The seeds of a file's pages.
    static std::vector<int> PageSeeds(const QString& path)
    {
        std::vector<int> seeds;
        // Four pages are the most that a test files, so every genuine page finds its original. A
        // page matching none gives seed 0 and fails the comparison.
        const std::vector<QImage> originals = Pages(4);
        for (const FaxPages::PageInfo& page : FaxPages::ReadTiff(path)) {
            int seed = 0;
            for (size_t i = 0; i < originals.size(); ++i)
                if (page.pixels == FaxPages::ToRgb(originals[i]))
                    seed = int(i) + 1;
            seeds.push_back(seed);
        }
        return seeds;
    }

    // The order numbers of the 187 requests the server received of those queued so far: it has
    // read them all once a frame queued after them, which no one else sends, has come.
    std::vector<std::vector<std::string>> OrderRequests()
    {
        static constexpr uint8_t kFence = 250;
        const auto fences = [this] {
            const std::vector<uint8_t> opcodes = server.Opcodes();
            return std::count(opcodes.begin(), opcodes.end(), kFence);
        };
        // Frames of earlier calls may still be held, so the fence count is taken before sending
        // and the wait is for a higher one. Counting after the send could miss a fence that had
        // already arrived, and the wait would then time out.
        const auto before = fences();
        Packet fence(kFence, 0, CPacketSocket::PROTOCOL, true);
        CLinkwork::Connection().SendPacket(&fence, false);
        EXPECT_TRUE(PumpUntil([&] { return fences() > before; }, 20000));
        std::vector<std::vector<std::string>> requests;
        for (const TestFaxServer::Frame& frame : server.Frames()) {
            if (frame.opcode != 187)
                continue;
            // The body holds the number 5 that SetUp logged on with, the count of order numbers,
            // and then that many strings. Bytes left over fail the test as well as missing ones.
            TestWireReader reader(frame.body);
            EXPECT_EQ(reader.U32(), 5u);
            std::vector<std::string> numbers(reader.U32());
            for (std::string& number : numbers)
                number = reader.String();
            EXPECT_TRUE(reader.Ok() && reader.AtEnd());
            requests.push_back(numbers);
        }
        return requests;
    }

    // Gives the texts in the order the boxes appeared, including those from earlier steps unless
    // the test has cleared them.
    std::vector<QString> Texts() const
    {
        std::vector<QString> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        return texts;
    }

    // The caller ends each order number in lines with a newline, as in "A009\n".
    QString Message(unsigned int id, const QString& lines) const { return FillUiText(LoadUiString(id), {lines}); }

private:
    // Raised before use, so the first fax is order1.tif.
    int m_files = 0;
};

TEST_F(FaxSendTest, ImportListsTheOrdersAndAsksTheServerForTheMissingOnes)
{
    AddOrder(QStringLiteral("A001"), 4);
    AddOrder(QStringLiteral("A002"), 4, true);
    CDlgFaxSend dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("传真批量处理"));

    // A001 lies in the fax table and A002 in the order table. Both count as present, which leaves
    // A003 as the one number to ask for.
    dialog.ImportFile(WriteCsv(QStringLiteral("orders.csv"), Utf8("申请编号,发送页\nA001,1|3\nA002,0\nA003,2\n")));
    CSortListCtrl* list = dialog.OrderList();
    ASSERT_EQ(list->GetItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->GetItemText(row, 0), QString::number(row + 1));
        EXPECT_EQ(list->topLevelItem(row)->checkState(0), Qt::Checked);
    }
    EXPECT_EQ(list->GetItemText(2, 1), QStringLiteral("A003"));
    EXPECT_EQ(list->GetItemText(0, 2), QStringLiteral("1|3"));
    SaveScreen(&dialog, QStringLiteral("CDlgFaxSend"));
    EXPECT_EQ(OrderRequests(), (std::vector<std::vector<std::string>>{{"A003"}}));

    // With every order present the request goes all the same, empty.
    server.ClearReceived();
    // The lower-case a001 must match the stored A001; otherwise the request would name it.
    dialog.ImportFile(WriteCsv(QStringLiteral("present.csv"), Utf8("申请编号,发送页\na001,1\n")));
    EXPECT_EQ(list->GetItemCount(), 1);
    // The inner braces stand for one request with no numbers in it, which differs from the empty
    // result expected below, where no request was sent.
    EXPECT_EQ(OrderRequests(), (std::vector<std::vector<std::string>>{{}}));

    // A file that is no list: message 2157, the rows stay, nothing is asked.
    server.ClearReceived();
    dialog.ImportFile(WriteCsv(QStringLiteral("bad.csv"), Utf8("申请编号\nA001\n")));
    // The boxes were not cleared before, so this single text also proves that the two earlier
    // imports showed no message.
    EXPECT_EQ(Texts(), std::vector<QString>{LoadUiString(2157)});
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_TRUE(OrderRequests().empty());
}

TEST_F(FaxSendTest, LinesWithoutAnOrderNumberMakeNoRowAndBlockNothing)
{
    AddOrder(QStringLiteral("A001"), 4);
    CDlgFaxSend dialog;
    dialog.show();
    dialog.ImportFile(WriteCsv(QStringLiteral("blank.csv"), Utf8("申请编号,发送页\n,\nA001,1|3\n,2\n")));
    ASSERT_EQ(dialog.OrderList()->GetItemCount(), 1);
    // Rows are numbered by what is listed: A001 is on the second data line of the file but gets
    // number 1.
    EXPECT_EQ(dialog.OrderList()->GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(OrderRequests(), (std::vector<std::vector<std::string>>{{}})) << "nothing to ask for";
    ASSERT_TRUE(dialog.ExportTo(targetPath));
    // Button 2155 proceeds in fax mode and 2156 in mail mode. Neither may stumble over the skipped
    // lines.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2155")), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_arrResult, (Orders{{QStringLiteral("A001"), QStringLiteral("1|3")}}));
}

TEST_F(FaxSendTest, ProceedNeedsCheckedOrdersThatAreAllPresentAndKeepsTheMode)
{
    AddOrder(QStringLiteral("A001"), 4);
    CDlgFaxSend dialog;
    dialog.show();
    // Nothing has been imported yet, so the empty list meets the same refusal as a list with no
    // row checked.
    dialog.OnProceed();
    EXPECT_EQ(Texts(), std::vector<QString>{LoadUiString(2152)});

    dialog.ImportFile(WriteCsv(QStringLiteral("orders.csv"), Utf8("申请编号,发送页\nA001,1|3\nA009,0\n")));
    // The import comes before the clearing, so whatever it may have shown does not mix with the
    // refusal checked next.
    boxes.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2155")), Qt::LeftButton);
    // A001 is present and is not named; the missing A009 alone blocks both rows, and the dialog
    // stays open.
    EXPECT_EQ(Texts(), std::vector<QString>{Message(2153, QStringLiteral("A009\n"))});
    EXPECT_TRUE(dialog.isVisible());

    // Unchecked rows do not count; none checked at all is 2152 again.
    dialog.OrderList()->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    dialog.OrderList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    boxes.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2156")), Qt::LeftButton);
    EXPECT_EQ(Texts(), std::vector<QString>{LoadUiString(2152)});

    dialog.OrderList()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    boxes.clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("2156")), Qt::LeftButton);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A009 is still missing but unchecked, so it neither blocks the step nor reaches the result.
    EXPECT_EQ(dialog.m_arrResult, (Orders{{QStringLiteral("A001"), QStringLiteral("1|3")}}));
    EXPECT_TRUE(dialog.m_bMailMode);
    EXPECT_FALSE(dialog.m_bFaxMode);

    // Enter proceeds in fax mode at first.
    CDlgFaxSend second;
    second.show();
    second.ImportFile(WriteCsv(QStringLiteral("one.csv"), Utf8("申请编号,发送页\nA001,0\n")));
    // No button has been clicked in this dialog, so the mode comes from what Enter triggers.
    QTest::keyClick(&second, Qt::Key_Return);
    EXPECT_EQ(second.result(), QDialog::Accepted);
    EXPECT_TRUE(second.m_bFaxMode);
    EXPECT_FALSE(second.m_bMailMode);
}

TEST_F(FaxSendTest, ExportWritesTheChosenPagesOfEachOrderAndRefusesNamesThatAreNoFileNames)
{
    AddOrder(QStringLiteral("A001"), 4);
    AddOrder(QStringLiteral("A002"), 4, true);
    // Both names are filed as real orders, so the refusal below is due to the name and not to a
    // missing fax.
    AddOrder(QStringLiteral("../x"), 2);
    AddOrder(QStringLiteral("a/b"), 2);
    CDlgFaxSend dialog;
    dialog.show();
    const QDir folder(targetPath);
    // An older A002.tif is replaced whole.
    QFile old(folder.filePath(QStringLiteral("A002.tif")));
    // The three bytes are no TIFF. Were the new pages added to them or the file skipped, the page
    // check on A002.tif would fail.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    dialog.ImportFile(WriteCsv(QStringLiteral("orders.csv"), Utf8("申请编号,发送页\nA001,1|3\nA002,0\n")));
    ASSERT_TRUE(dialog.ExportTo(targetPath));
    EXPECT_TRUE(boxes.empty());
    // The page text "1|3" picks pages 1 and 3 of four, while "0" stands for the whole fax, pages 1
    // to 4.
    EXPECT_EQ(PageSeeds(folder.filePath(QStringLiteral("A001.tif"))), (std::vector<int>{1, 3}));
    EXPECT_EQ(PageSeeds(folder.filePath(QStringLiteral("A002.tif"))), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"A001.tif", "A002.tif"})) << "nothing left beside them";

    for (const char* unsafe : {"../x", "a/b"}) {
        boxes.clear();
        // A001 comes first and now asks for all its pages. If rows were written before every name
        // was checked, A001.tif would hold four pages instead of the earlier two.
        dialog.ImportFile(WriteCsv(QStringLiteral("unsafe.csv"), Utf8("申请编号,发送页\nA001,0\n") + unsafe + ",0\n"));
        EXPECT_FALSE(dialog.ExportTo(targetPath));
        EXPECT_EQ(Texts(), std::vector<QString>{Message(40380, QString::fromUtf8(unsafe) + QLatin1Char('\n'))});
        EXPECT_EQ(PageSeeds(folder.filePath(QStringLiteral("A001.tif"))), (std::vector<int>{1, 3})) << "nothing written";
    }
    // From the export folder, "../x" would lead into this outer directory, so a stray file would
    // show up here.
    EXPECT_EQ(QDir(outer.path()).entryList(QDir::Files), QStringList()) << "nothing beside the folder";

    // Missing orders and no checked order write nothing either.
    boxes.clear();
    dialog.ImportFile(WriteCsv(QStringLiteral("missing.csv"), Utf8("申请编号,发送页\nB001,0\n")));
    EXPECT_FALSE(dialog.ExportTo(targetPath));
    dialog.OrderList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(dialog.ExportTo(targetPath));
    // The first export fails on the missing B001. Once its row is unchecked, the second finds no
    // checked row and gives the other message.
    EXPECT_EQ(Texts(), (std::vector<QString>{Message(2153, QStringLiteral("B001\n")), LoadUiString(2152)}));
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 2);
}

TEST_F(FaxSendTest, ExportWritesEveryRowApartAndNamesTheRowsWithoutPages)
{
    AddOrder(QStringLiteral("A1001"), 4);
    AddOrder(QStringLiteral("A1002"), 4);
    CDlgFaxSend dialog;
    dialog.show();
    const QDir folder(targetPath);
    // Taken before the export, so files that were already in the private folder do not count as
    // leftovers.
    const QStringList privateBefore = QDir(GetPrivateTempDir()).entryList(QDir::Files);
    // A1001 is listed twice with different pages, and A1002 is present but its line has no page
    // text.
    dialog.ImportFile(WriteCsv(QStringLiteral("orders.csv"), Utf8("申请编号,发送页\nA1001,1|2\nA1002\nA1001,2\n")));
    ASSERT_EQ(dialog.OrderList()->GetItemCount(), 3);
    // The row without pages is reported in a message, yet the export still succeeds for the
    // others.
    ASSERT_TRUE(dialog.ExportTo(targetPath));
    EXPECT_EQ(Texts(), std::vector<QString>{Message(40381, QStringLiteral("A1002\n"))});
    // The second A1001 row gets "(2)" in its name instead of replacing the first file. It is
    // listed first because "(" sorts before ".".
    EXPECT_EQ(folder.entryList(QDir::Files), (QStringList{"A1001(2).tif", "A1001.tif"}));
    EXPECT_EQ(PageSeeds(folder.filePath(QStringLiteral("A1001.tif"))), (std::vector<int>{1, 2}));
    EXPECT_EQ(PageSeeds(folder.filePath(QStringLiteral("A1001(2).tif"))), (std::vector<int>{2}));
    EXPECT_EQ(QDir(GetPrivateTempDir()).entryList(QDir::Files), privateBefore) << "no working copy left";
}

} // namespace
