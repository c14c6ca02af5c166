#include "OnlineFixture.h"

#include "CMainFrame.h"
#include "CPreferences.h"
#include "CSoundPlayer.h"
#include "FaxPages.h"
#include "MainFrameServices.h"
#include "PdfPrinters.h"
#include "TestFaxFiles.h"
#include "TestTagRecord.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fax arrives from the fax server into the main window of a logged-on user: the library stores
// it enciphered and asks the window to print it (0x86C), which prints it on the user's printer
// when the user asked for direct printing.
class ReceivedFaxPrintTest : public OnlineFixture {
protected:
    void SetUp() override
    {
        OnlineFixture::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        g_print = {m_dir.path(), {}};
        CPrinterBackend::SetBackend(std::make_unique<PdfPrinters>());
        CSoundPlayer::SetFactory([] { return std::unique_ptr<CSoundPlayer>(); });
        GetMainFrameServices() = {};
        CPreferences* prefs = GetPreferences();
        prefs->m_nCloseMode = 1;
        prefs->m_nTrayMinimise = 0;
        QString loginId;
        OpenUserDB(&loginId);
        UserInfo_s user;
        user.SUserID = 5;
        user.LoginID = loginId;
        CServer::SetUserInfo(user, true);
        CServer::m_enumLogMode = LOGIN_ONLINE;
        CServer::Permission.ParsePerm(QStringLiteral("1|11"));
    }
    void TearDown() override
    {
        OnlineFixture::TearDown();
        CSoundPlayer::SetFactory(nullptr);
        CPrinterBackend::SetBackend(nullptr);
        DeletePreferences();
    }

    // The server sends a fax file of four pages in two parts, then its record (received, a fax).
    void ReceiveFax(uint32_t faxId)
    {
        FaxPages::TiffOptions fine;
        const QString path = m_dir.filePath(QStringLiteral("sent-%1.tif").arg(faxId));
        ASSERT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 2286, int(faxId)), FaxPages::MakePage(1728, 2286, 1),
                                               FaxPages::MakePage(1728, 2286, 2), FaxPages::MakePage(1728, 1100, 3)}, fine));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const Bytes content(bytes.begin(), bytes.end());
        const Bytes hash = TestFaxFiles::Md5(content);
        const size_t half = content.size() / 2;
        server.SendFrame(132, TestFaxFiles::HeaderBody(hash, uint32_t(content.size()), "tif"));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, false, 0, Bytes(content.begin(), content.begin() + half)));
        server.SendFrame(132, TestFaxFiles::PartBody(hash, true, uint32_t(half), Bytes(content.begin() + half, content.end())));
        Bytes body = hash;
        TestTagRecord record;
        record.Int(2, faxId).Int(3, 60).Text(4, "01").Text(6, "Invoice").Text(24, "06");
        record.AppendTo(body);
        Deliver(142, body);
    }

    QTemporaryDir m_dir;
};

TEST_F(ReceivedFaxPrintTest, AReceivedFaxPrintsAsOneJobWhenTheUserAskedForIt)
{
    CMainFrame frame;
    SetMainWnd(frame.Handle());

    CServer::m_UsrPref.bPrintDir = 0;
    ReceiveFax(700);
    QTest::qWait(0);
    EXPECT_TRUE(g_print.jobs.isEmpty()) << "direct printing is off";

    CServer::m_UsrPref.bPrintDir = 1;
    CServer::m_UsrPref.strPrinter = QStringLiteral("Front Desk");
    ReceiveFax(701);
    ASSERT_TRUE(QTest::qWaitFor([] { return g_print.jobs.size() == 1 && QFile::exists(PdfPrinters::PdfOf(1)); }, 20000));
    EXPECT_EQ(g_print.jobs, QStringList{QStringLiteral("Front Desk")});
    EXPECT_EQ(PdfPrinters::PageCount(PdfPrinters::PdfOf(1)), 4);
    // Every page carries its picture on 8.4 x 11.5 inches: above 98 lines per inch a page is a full
    // sheet long whatever its number of lines.
    const QStringList images = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), PdfPrinters::PdfOf(1)})
                                   .split('\n', Qt::SkipEmptyParts)
                                   .mid(2);
    ASSERT_EQ(images.size(), 4) << qPrintable(images.join('\n'));
    for (int i = 0; i < 4; ++i) {
        const QStringList f = images[i].split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(f.size(), 14);
        EXPECT_EQ(f[0].toInt(), i + 1);
        EXPECT_EQ(f[4].toInt(), i < 3 ? 2286 : 1100);
        EXPECT_NEAR(f[12].toDouble(), 1728 / 8.4, 0.51) << "page " << i + 1;
        EXPECT_NEAR(f[13].toDouble(), f[4].toInt() / 11.5, 0.51) << "page " << i + 1;
    }
    SetMainWnd(0);
}

} // namespace
