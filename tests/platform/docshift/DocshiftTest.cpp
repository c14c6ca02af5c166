#include "CDocshift.h"
#include "FaxPages.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document of two A4 pages with text on each.
bool WritePdf(const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    if (!painter.isActive())
        return false;
    painter.setFont(QFont(QStringLiteral("Sans"), 40));
    painter.drawText(200, 400, QStringLiteral("Page one"));
    pdf.newPage();
    painter.drawText(200, 400, QStringLiteral("Page two"));
    return painter.end();
}

TEST(DocshiftTest, PdfBecomesFaxPages)
{
    QTemporaryDir dir;
    // A '%' in a name is no page number format, a leading '-' no option.
    const QString source = dir.filePath(QStringLiteral("-report 100%d.pdf"));
    ASSERT_TRUE(WritePdf(source));
    CDocshift agent;
    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0) << "Ghostscript must be installed";
    EXPECT_FALSE(agent.Ghostscript().isEmpty());
    const QString target = dir.filePath(QStringLiteral("fax %d.tif"));
    ASSERT_EQ(agent.ConvertDoc(source, target), 0);
    const std::vector<FaxPages::PageInfo> pages = FaxPages::ReadTiff(target);
    ASSERT_EQ(pages.size(), 2u);
    for (const FaxPages::PageInfo& page : pages) {
        EXPECT_EQ(page.nWidth, 1728u);
        EXPECT_EQ(page.nHeight, 2292u);
        EXPECT_EQ(page.nBits, 1);
        EXPECT_EQ(page.nCompression, 3) << "CCITT group 3";
        EXPECT_FLOAT_EQ(page.fXRes, 204);
        EXPECT_FLOAT_EQ(page.fYRes, 196);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "nothing but the source and the target";
}

TEST(DocshiftTest, FailuresLeaveNoTarget)
{
    QTemporaryDir dir;
    CDocshift agent;
    const QString target = dir.filePath(QStringLiteral("fax.tif"));
    EXPECT_EQ(agent.ConvertDoc(dir.filePath(QStringLiteral("a.pdf")), target), 1) << "not started";

    ASSERT_EQ(agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false), 0);
    const QString broken = dir.filePath(QStringLiteral("broken.pdf"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a PDF at all");
    file.close();
    EXPECT_EQ(agent.ConvertDoc(broken, target), 3);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    if (agent.Office().isEmpty()) {
        EXPECT_EQ(agent.ConvertDoc(dir.filePath(QStringLiteral("letter.odt")), target), 2);
    }
}

TEST(DocshiftTest, WithoutGhostscriptTheAgentDoesNotStart)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    CDocshift agent;
    const int result = agent.InitAgent(QStringLiteral("ToviPrinter"), 60, false);
    qputenv("PATH", path);
    EXPECT_NE(result, 0);
    EXPECT_TRUE(agent.Ghostscript().isEmpty());
}

} // namespace
