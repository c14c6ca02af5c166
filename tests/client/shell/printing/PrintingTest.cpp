#include "CMainFrame.h"
#include "CPreferences.h"
#include "CPrinterBackend.h"
#include "CServer.h"
#include "CSoundPlayer.h"
#include "CommonPaths.h"
#include "FaxPages.h"
#include "FaxPrinting.h"
#include "Linkwork.h"
#include "MainFrameServices.h"
#include "PdfPrinters.h"
#include "PdfTools.h"
#include "Printers.h"
#include "PrintingUser.h"
#include "StoredCipher.h"
#include "WndMessages.h"

#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

namespace {

class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_print = {m_dir.path(), {}};
        CPrinterBackend::SetBackend(std::make_unique<PdfPrinters>());
        LogOnPrintingUser();
    }
    void TearDown() override { CPrinterBackend::SetBackend(nullptr); }

    // A received fax of three pages as the library stores it: enciphered with the log-on id.
    QString StoredFax(bool enciphered)
    {
        FaxPages::TiffOptions standard;
        standard.fYRes = 98;
        const QString path = QDir(m_dir.path()).filePath(enciphered ? QStringLiteral("stored.tif") : QStringLiteral("plain.tif"));
        EXPECT_TRUE(FaxPages::WriteTiff(path, {FaxPages::MakePage(1728, 1143, 0), FaxPages::MakePage(1728, 1143, 1),
                                                FaxPages::MakePage(1728, 2200, 2)}, standard));
        if (enciphered) {
            EXPECT_TRUE(EncryptFile(path, QStringLiteral("printer-user")));
        }
        return path;
    }
    static QStringList PrivateTempFiles()
    {
        return QDir(GetPrivateTempDir()).entryList(QDir::Files);
    }
    // Waits until the queued print job has run.
    static bool WaitForJob(int jobs)
    {
        return QTest::qWaitFor([jobs] { return g_print.jobs.size() >= jobs && QFile::exists(PdfOf(jobs)); }, 20000);
    }
    static QString PdfOf(int job) { return PdfPrinters::PdfOf(job); }
    // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
    static QStringList PdfImages(const QString& pdf)
    {
        return RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    }

    QTemporaryDir m_dir;
};

TEST_F(PrintingTest, PrintersAreChosenByNameAndTheDefaultIsOnlyRead)
{
    EXPECT_EQ(GetSystemPrinterName(), QStringLiteral("Office Laser"));
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QStringLiteral("/untouched.pdf"));
    for (const QString& name : {QString(), QStringLiteral("Nowhere"), QStringLiteral("front")}) {
        EXPECT_FALSE(GetPrinterDevHandles(name, printer)) << qPrintable(name);
        EXPECT_EQ(printer.outputFileName(), QStringLiteral("/untouched.pdf"));
    }
    EXPECT_TRUE(GetPrinterDevHandles(QStringLiteral("Front Desk"), printer));
    EXPECT_EQ(printer.outputFileName(), PdfOf(1));
}

TEST_F(PrintingTest, AFaxFileThatCannotBeReadPrintsNothing)
{
    QPrinter printer;
    ASSERT_TRUE(GetPrinterDevHandles(QStringLiteral("Office Laser"), printer));
    EXPECT_EQ(PrintFaxFile(QDir(m_dir.path()).filePath(QStringLiteral("missing.tif")), printer), 0);
    const QString junk = QDir(m_dir.path()).filePath(QStringLiteral("junk.tif"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a fax");
    file.close();
    EXPECT_EQ(PrintFaxFile(junk, printer), 0);
    EXPECT_FALSE(QFile::exists(PdfOf(1)));
}

// The pages chosen in the print dialog print, each as itself; a range beyond the file is cut to
// it, and one holding none of its pages prints nothing. Heights tell the pages apart (1143, 1143, 2200).
TEST_F(PrintingTest, OnlyThePagesChosenPrint)
{
    struct Row {
        QPrinter::PrintRange range;
        int from, to;
        std::vector<int> heights; // of the printed pages, in order
    };
    const Row rows[] = {
        {QPrinter::AllPages, 0, 0, {1143, 1143, 2200}},
        {QPrinter::PageRange, 2, 2, {1143}},
        {QPrinter::PageRange, 3, 3, {2200}},
        {QPrinter::PageRange, 2, 3, {1143, 2200}},
        {QPrinter::PageRange, 3, 9, {2200}},
        {QPrinter::PageRange, 4, 5, {}},
    };
    const QString fax = StoredFax(false);
    int row = 0;
    for (const Row& r : rows) {
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("range%1.pdf").arg(++row));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(r.range);
        if (r.from > 0)
            printer.setFromTo(r.from, r.to);
        EXPECT_EQ(PrintFaxFile(fax, printer), static_cast<int>(r.heights.size())) << "row " << row;
        if (r.heights.empty()) {
            EXPECT_FALSE(QFile::exists(pdf)) << "row " << row;
            continue;
        }
        EXPECT_EQ(PdfPrinters::PageCount(pdf), static_cast<int>(r.heights.size())) << "row " << row;
        const QStringList images = PdfImages(pdf);
        ASSERT_EQ(images.size(), static_cast<int>(r.heights.size())) << "row " << row;
        for (size_t i = 0; i < r.heights.size(); ++i)
            EXPECT_EQ(images[int(i)].split(' ', Qt::SkipEmptyParts).value(4).toInt(), r.heights[i]) << "row " << row;
    }
}

// A received fax prints as one job: every page on its own sheet, the picture at the size its
// width and lines give (8.4 inches across, lines × 11.5 / 1100 inches down at 98 dpi), on the
// printer the user chose or, when that one is gone, on the default printer.
TEST_F(PrintingTest, AReceivedFaxPrintsEveryPageOnThePreferredPrinter)
{
    struct Row {
        const char* printer;
        bool enciphered;
        const char* expectedPrinter;
    };
    const Row rows[] = {
        {"Front Desk", true, "Front Desk"},
        {"Gone Printer", true, "Office Laser"},
        {"", false, "Office Laser"},
    };
    int job = 0;
    for (const Row& row : rows) {
        CServer::m_UsrPref.strPrinter = QString::fromUtf8(row.printer);
        AutoPrintReceivedFax(StoredFax(row.enciphered));
        ++job;
        ASSERT_TRUE(WaitForJob(job)) << row.printer;
        EXPECT_EQ(g_print.jobs.value(job - 1), QString::fromUtf8(row.expectedPrinter));
        const QString pdf = PdfOf(job);
        EXPECT_EQ(PdfPrinters::PageCount(pdf), 3) << qPrintable(pdf);
        const QStringList images = PdfImages(pdf);
        ASSERT_EQ(images.size(), 3) << qPrintable(images.join('\n'));
        const int heights[] = {1143, 1143, 2200};
        for (int i = 0; i < 3; ++i) {
            const QStringList f = images[i].split(' ', Qt::SkipEmptyParts);
            ASSERT_GE(f.size(), 14);
            EXPECT_EQ(f[0].toInt(), i + 1);
            EXPECT_EQ(f[3].toInt(), 1728);
            EXPECT_EQ(f[4].toInt(), heights[i]);
            EXPECT_NEAR(f[12].toDouble(), 1728 / 8.4, 0.51);
            EXPECT_NEAR(f[13].toDouble(), 1100 / 11.5, 0.51);
        }
        // The deciphered copy and the page bitmaps are gone once the job is printed.
        EXPECT_TRUE(QTest::qWaitFor([] { return PrivateTempFiles().isEmpty(); }, 5000))
            << qPrintable(PrivateTempFiles().join(' '));
    }
}

TEST_F(PrintingTest, NothingPrintsWithoutTheOptionOrTheRightToKeepFaxes)
{
    const QString fax = StoredFax(true);
    CServer::m_UsrPref.bPrintDir = 0;
    AutoPrintReceivedFax(fax);
    EXPECT_TRUE(PrivateTempFiles().isEmpty()) << "no deciphered copy is made";
    CServer::m_UsrPref.bPrintDir = 1;
    CServer::Permission.ParsePerm(QStringLiteral("1|30"));
    AutoPrintReceivedFax(fax);
    EXPECT_TRUE(PrivateTempFiles().isEmpty());
    // Whatever was queued has run once the events are handled.
    QCoreApplication::processEvents();
    QTest::qWait(0);
    EXPECT_TRUE(g_print.jobs.isEmpty());
    // The same fax with the option on and the right prints.
    CServer::Permission.ParsePerm(QStringLiteral("11"));
    AutoPrintReceivedFax(fax);
    ASSERT_TRUE(WaitForJob(1));
    EXPECT_EQ(g_print.jobs, QStringList{QStringLiteral("Front Desk")});
}

// The library tells the main window of a fax to print with message 0x86C and the file's path.
TEST_F(PrintingTest, TheMainWindowPrintsTheFaxOfMessage86C)
{
    CSoundPlayer::SetFactory([] { return std::unique_ptr<CSoundPlayer>(); });
    GetMainFrameServices() = {};
    CPreferences* prefs = GetPreferences();
    prefs->m_nCloseMode = 1;
    prefs->m_nTrayMinimise = 0;
    {
        CMainFrame frame;
        const QString fax = StoredFax(true);
        EXPECT_EQ(SendMessage(frame.Handle(), WM_LW_AUTOPRINT, 0, 0), 0);
        EXPECT_EQ(SendMessage(frame.Handle(), WM_LW_AUTOPRINT, reinterpret_cast<WParam>(&fax), 0), 0);
        ASSERT_TRUE(WaitForJob(1));
        EXPECT_EQ(g_print.jobs, QStringList{QStringLiteral("Front Desk")});
        EXPECT_EQ(PdfPrinters::PageCount(PdfOf(1)), 3);
    }
    CSoundPlayer::SetFactory(nullptr);
    DeletePreferences();
}

} // namespace
