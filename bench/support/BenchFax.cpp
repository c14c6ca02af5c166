/*
 * Draws pages of text in memory and encodes them as one TIFF file, which WriteStored then
 * enciphers in place. Pages are counted from 0 inside and printed from 1.
 */
#include "BenchFax.h"

#include "CxImage.h"
#include "StoredCipher.h"

#include <QFile>
#include <QPainter>

#include <memory>

namespace {
constexpr int kWidth = 1728;
constexpr int kHeight = 2200;
constexpr int kLines = 45;
constexpr int kDpiX = 204;
constexpr int kDpiY = 196;
} // namespace

BenchFax::BenchFax(const QString& line) : m_strLine(line) {}

QImage BenchFax::Page(int nPage) const
{
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter dc(&page);
    QFont font;
    font.setPixelSize(36);
    dc.setFont(font);
    // The last baseline is at 140 + 44 * 45 = 2120, inside the 2,200-pixel page.
    for (int nLine = 0; nLine < kLines; ++nLine)
        dc.drawText(120, 140 + nLine * 45, m_strLine.arg(nPage + 1).arg(nLine + 1));
    dc.end();
    // The colour table makes index 0 white and index 1 black; the threshold sends the grey edges
    // of smoothed text to one or the other, with no dither pattern.
    return page.convertToFormat(QImage::Format_Mono, {qRgb(255, 255, 255), qRgb(0, 0, 0)}, Qt::ThresholdDither);
}

bool BenchFax::Write(const QString& path, int nPages, int nFirst) const
{
    // This vector owns the images and must outlive the encoding, since the encoder gets only the
    // plain pointers.
    std::vector<std::unique_ptr<CxImage>> pages;
    std::vector<CxImage*> pointers;
    for (int i = 0; i < nPages; ++i) {
        pages.push_back(std::make_unique<CxImage>());
        pages.back()->SetImage(Page(nFirst + i), kDpiX, kDpiY);
        pointers.push_back(pages.back().get());
    }
    return Write(path, pointers);
}

bool BenchFax::WriteStored(const QString& path, int nPages, const QString& passphrase) const
{
    return Write(path, nPages) && EncryptFile(path, passphrase);
}

bool BenchFax::Write(const QString& path, const std::vector<CxImage*>& pages)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && CxImage::EncodeF(file, pages.data(), int32_t(pages.size()), IMAGE_FORMAT_TIF);
}
