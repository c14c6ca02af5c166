// Arbitrary bytes as a page file: read by the page image library (TIFF, PNG, JPEG, BMP, GIF or
// JPEG 2000 by their first bytes, every page of a multi-page file), written back as TIFF and PNG
// (read back equal) and as GIF and JPEG 2000 (read back) when they read; read
// as a fax TIFF for printing (page count, each page into a 24-bit bitmap); and read as a BMP file
// for printing, drawn onto a small page. Any read outside a buffer, any leak, any crash or a
// result that does not read back is a finding.
#include "CPrintRegion.h"
#include "CTiffPageDib.h"
#include "CxImage.h"
#include "DIBSection.h"
#include "DibFile.h"
#include "FuzzCheck.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QString g_strFile;

void ReadAsPageImage(const uint8_t* data, size_t size)
{
    CxImage image;
    if (!image.Decode(data, size))
        return;
    const int32_t nFrames = std::min(image.GetNumFrames(), 8);
    for (int32_t i = 0; i < nFrames; ++i) {
        CxImage page;
        page.SetFrame(i);
        if (!page.Decode(data, size))
            continue;
        check(page.IsValid() && page.GetWidth() > 0 && page.GetHeight() > 0);
        if (static_cast<uint64_t>(page.GetWidth()) * page.GetHeight() > 4u * 1024 * 1024)
            continue;
        for (uint32_t nType : {uint32_t(IMAGE_FORMAT_TIF), uint32_t(IMAGE_FORMAT_PNG)}) {
            QByteArray bytes;
            check(page.Encode(bytes, nType));
            CxImage back;
            check(back.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
            // Colours with alpha are kept in TIFF files weighed by their alpha: equal in that form.
            if (nType == IMAGE_FORMAT_TIF && page.GetImage().format() == QImage::Format_ARGB32)
                check(back.GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                      page.GetImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
            else
                check(back.GetImage() == page.GetImage());
        }
        for (uint32_t nType : {uint32_t(IMAGE_FORMAT_GIF), uint32_t(IMAGE_FORMAT_JP2)}) {
            QByteArray bytes;
            check(page.Encode(bytes, nType));
            CxImage back;
            check(back.Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())));
            check(back.GetWidth() == page.GetWidth() && back.GetHeight() == page.GetHeight());
        }
    }
}

void ReadForPrinting(const uint8_t* data, size_t size)
{
    QFile file(g_strFile);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    CTiffPageDib reader;
    const int32_t nPages = std::min(reader.ReadPages(g_strFile), 4);
    for (int32_t i = 0; i < nPages; ++i) {
        DIBSection dib;
        if (reader.LoadPage(dib, i))
            check(dib.GetBits() && dib.m_nWidth == reader.m_nWidth && dib.m_nHeight == reader.m_nHeight);
    }

    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    buffer.open(QIODevice::ReadOnly);
    const QByteArray header = ReadDibHeader(buffer);
    DibInfoHeader info;
    check(header.isEmpty() || GetDibInfo(header, &info) == 1);

    QImage page(16, 16, QImage::Format_RGB32);
    QPainter painter(&page);
    PrintDibFile(CPrintRegion{&painter, QRect(0, 0, 16, 16), g_strFile});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The print path reads a file: one of the run's own, in a folder that goes when the run ends.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/fuzz-imaging-XXXXXX"));
    if (!dir.isValid())
        std::abort();
    g_strFile = dir.filePath(QStringLiteral("page.bin"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAsPageImage(data, size);
    ReadForPrinting(data, size);
    return 0;
}
