// The page files' handle in a program whose libtiff cannot be loaded (its forwarders built to open
// a library that does not exist): every opening fails with a reason, the program goes on, and the
// missing library is reported once.
#include "LazyLibrary.h"
#include "TiffHandle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList g_reports;

void Record(const QString& library, const QString& reason)
{
    g_reports << library + QStringLiteral(": ") + reason;
}

TEST(TiffLibraryMissing, EveryOpeningFailsAndTheLibraryIsReportedOnce)
{
    LazyLibrary::SetMissingReport(Record);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.tif"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("II*\0", 4);
    file.close();

    TiffHandle reader;
    EXPECT_FALSE(reader.OpenFile(path));
    EXPECT_EQ(reader.Get(), nullptr);
    EXPECT_TRUE(reader.GetLastError().contains(QStringLiteral("libtiff"))) << qPrintable(reader.GetLastError());
    const QByteArray bytes("II*\0", 4);
    TiffHandle memory;
    EXPECT_FALSE(memory.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
    QByteArray out;
    TiffHandle writer;
    EXPECT_FALSE(writer.CreateInMemory(out));
    EXPECT_TRUE(out.isEmpty());

    ASSERT_EQ(g_reports.size(), 1) << qPrintable(g_reports.join(QLatin1Char('\n')));
    EXPECT_TRUE(g_reports.first().startsWith(QStringLiteral("libtovifax-absent-tiff.so.6: "))) << qPrintable(g_reports.first());
    LazyLibrary::SetMissingReport(nullptr);
}

} // namespace
