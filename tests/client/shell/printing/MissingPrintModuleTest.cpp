// A client whose print module cannot be found (this program looks for it where none was built):
// nothing prints and nothing crashes; printing warns, naming the module and why it could not be
// loaded, and the print system shows no printer.
#include "CPrintSupport.h"
#include "CPrinterBackend.h"
#include "CommonPaths.h"
#include "FaxPages.h"
#include "Printers.h"
#include "PrintingUser.h"
#include "StoredCipher.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList g_warnings;

void Record(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings.append(message);
}

TEST(MissingPrintModuleTest, PrintingFailsWithAWarningAndThePrintSystemIsEmpty)
{
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Record);
    EXPECT_EQ(NewPrintJob(), nullptr);
    EXPECT_EQ(CPrintSupport::Get(), nullptr);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].startsWith(QStringLiteral("Printing failed: the print module cannot be loaded ("))) << qPrintable(g_warnings[0]);
    EXPECT_TRUE(g_warnings[0].contains(QStringLiteral("tovifax_print.so"))) << qPrintable(g_warnings[0]);
    EXPECT_FALSE(CPrintSupport::ErrorString().isEmpty());

    const CPrinterBackend& printers = CPrinterBackend::Get();
    EXPECT_TRUE(printers.PrinterNames().isEmpty());
    EXPECT_TRUE(printers.DefaultPrinterName().isEmpty());
    EXPECT_TRUE(GetSystemPrinterName().isEmpty());

    // A received fax the user prints directly: the job is given up, its deciphered copy removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fax = dir.filePath(QStringLiteral("received.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(fax, {FaxPages::MakePage(1728, 1143, 0)}, FaxPages::TiffOptions()));
    ASSERT_TRUE(EncryptFile(fax, QStringLiteral("printer-user")));
    LogOnPrintingUser();
    g_warnings.clear();
    AutoPrintReceivedFax(fax);
    EXPECT_TRUE(QTest::qWaitFor([] { return !g_warnings.isEmpty(); }, 5000));
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.value(0).startsWith(QStringLiteral("Printing failed:")));
    EXPECT_TRUE(QFile::exists(fax)) << "the fax itself stays";
    EXPECT_TRUE(QTest::qWaitFor([] { return QDir(GetPrivateTempDir()).entryList(QDir::Files).isEmpty(); }, 5000));
}

} // namespace
