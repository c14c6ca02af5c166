/*
 * Works on fax files as lists of decoded pages: an operation loads its inputs completely, moves or
 * filters the page pointers, and hands the final list to WritePages, which encodes it as one TIFF.
 * Loading ends before the output is opened, so an output path may also be an input path. PDF
 * export shares the loading step, but builds its document in memory with libharu and stores the
 * bytes through WriteFileWhole. The editing operations pass m_strError down to receive the reason
 * for a failed write.
 */
#include "CFaxPageTool.h"

#include "CheckedSaveFile.h"
#include "FaxPageGeometry.h"
#include "SystemReason.h"

#include <QFileInfo>

#include <hpdf.h>

#include <algorithm>

namespace {

bool Listed(const std::vector<int32_t>& pages, int32_t nNumber)
{
    return std::find(pages.begin(), pages.end(), nNumber) != pages.end();
}

// Pages whose number (from 1) is or is not in the list, read as TIFF pages.
bool SelectPages(const QString& strTiff, const std::vector<int32_t>& pages, bool bKeepListed, QString& error)
{
    CFaxPageTool::PageList all;
    if (!QFileInfo::exists(strTiff) || !CFaxPageTool::LoadPages(strTiff, IMAGE_FORMAT_TIF, all))
        return false;
    CFaxPageTool::PageList chosen;
    // Index i stands for page i + 1: with three pages and the list {2}, keeping leaves page 2 and
    // deleting leaves pages 1 and 3. Numbers outside the file match nothing, and duplicates change
    // nothing.
    for (size_t i = 0; i < all.size(); ++i)
        if (Listed(pages, static_cast<int32_t>(i + 1)) == bKeepListed)
            chosen.push_back(std::move(all[i]));
    // WritePages refuses an empty list, so deleting every page, or keeping only numbers that do
    // not exist, returns false and leaves the file as it was.
    return CFaxPageTool::WritePages(strTiff, chosen, &error);
}

// libharu reports errors to this handler; it returns without acting, so SaveAsPdf has to check
// each status and null handle itself.
void IgnorePdfError(HPDF_STATUS, HPDF_STATUS, void*)
{
}

// Frees the document however the export ends.
struct PdfDoc
{
    HPDF_Doc pdf = HPDF_New(IgnorePdfError, nullptr);
    ~PdfDoc()
    {
        if (pdf)
            HPDF_Free(pdf);
    }
};

} // namespace

bool CFaxPageTool::LoadPages(const QString& strPath, uint32_t nImageType, PageList& pages)
{
    return CxImage::LoadFrames(strPath, nImageType, pages);
}

bool CFaxPageTool::WritePages(const QString& strPath, const PageList& pages, QString* reason)
{
    // The encoder takes raw pointers; the pages stay owned by the caller's list.
    std::vector<CxImage*> array;
    for (const auto& page : pages)
        array.push_back(page.get());
    if (array.empty())
        return false;
    CheckedSaveFile file(strPath);
    // The order matters: encoding needs an open file, and commit runs only after a complete
    // encode. A failure at any step falls through to cancel.
    if (file.open() && CxImage::EncodeF(file.device(), array.data(), static_cast<int32_t>(array.size()), IMAGE_FORMAT_TIF)
        && file.commit())
        return true;
    file.cancel();
    if (reason)
        *reason = FileReason(file.errorString());
    return false;
}

bool CFaxPageTool::InsertPagesFront(const QString& strTarget, const QString& strCover)
{
    if (!QFileInfo::exists(strTarget) || !QFileInfo::exists(strCover))
        return false;
    PageList target, cover;
    if (!LoadPages(strTarget, IMAGE_FORMAT_ANY, target) || !LoadPages(strCover, IMAGE_FORMAT_ANY, cover))
        return false;
    // Only the cover pages are scaled to this size; later target pages keep their own, even if
    // they differ from the first.
    const int32_t w = static_cast<int32_t>(target.front()->GetWidth());
    const int32_t h = static_cast<int32_t>(target.front()->GetHeight());
    for (auto& page : cover)
        if (!page->Resample(w, h, 1))
            return false;
    // The target's pages go behind the cover's in the cover list, which is the one written; target
    // holds only null pointers afterwards.
    for (auto& page : target)
        cover.push_back(std::move(page));
    return WritePages(strTarget, cover, &m_strError);
}

bool CFaxPageTool::KeepPages(const QString& strTiff, const std::vector<int32_t>& pages)
{
    return SelectPages(strTiff, pages, true, m_strError);
}

bool CFaxPageTool::DeletePages(const QString& strTiff, const std::vector<int32_t>& pages)
{
    return SelectPages(strTiff, pages, false, m_strError);
}

bool CFaxPageTool::AppendTiff(const QString& strOutput, const QString& strFirst, const QString& strSecond)
{
    return JoinTiffs(strOutput, {strFirst, strSecond});
}

bool CFaxPageTool::JoinTiffs(const QString& strOutput, const QStringList& inputs)
{
    if (inputs.isEmpty())
        return false;
    PageList all;
    for (const QString& input : inputs) {
        PageList pages;
        if (!QFileInfo::exists(input) || !LoadPages(input, IMAGE_FORMAT_TIF, pages))
            return false;
        for (auto& page : pages)
            all.push_back(std::move(page));
    }
    return WritePages(strOutput, all, &m_strError);
}

bool CFaxPageTool::SaveAsPdf(const QString& strPdf, const QString& strTiff)
{
    PageList pages;
    if (!QFileInfo::exists(strTiff) || !LoadPages(strTiff, IMAGE_FORMAT_TIF, pages))
        return false;
    PdfDoc doc;
    if (!doc.pdf || HPDF_SetCompressionMode(doc.pdf, HPDF_COMP_ALL) != HPDF_OK)
        return false;
    for (const auto& image : pages) {
        // Size and resolution are taken before Resample changes the image, because the paper size
        // below depends on the original values.
        const int32_t w = static_cast<int32_t>(image->GetWidth()), h = static_cast<int32_t>(image->GetHeight());
        const int32_t rx = image->GetXDPI(), ry = image->GetYDPI();
        const QSize square = FaxPageGeometry::SquarePixelSize(w, h, FaxPageGeometry::PageFactor(w, h, rx, ry));
        QByteArray png;
        if (!image->Resample(square.width(), square.height(), 1) || !image->Encode(png, IMAGE_FORMAT_PNG))
            return false;
        // The page is as large as its paper: a fax page's pixels are square now, at the resolution
        // across its 1728 pixels; any other page keeps a resolution per side.
        double dDpiX = rx, dDpiY = ry;
        if (w == FaxPageGeometry::kFaxWidth)
            dDpiY = rx;
        else if (h == FaxPageGeometry::kFaxWidth)
            dDpiX = ry;
        // These are divisors below, so a page without a positive resolution ends the export.
        if (dDpiX <= 0 || dDpiY <= 0)
            return false;
        // PDF lengths are in points of 1/72 inch: 1728 pixels at 204 dpi give 1728 * 72 / 204,
        // about 610 points.
        const auto fWidth = static_cast<HPDF_REAL>(square.width() * 72.0 / dDpiX);
        const auto fHeight = static_cast<HPDF_REAL>(square.height() * 72.0 / dDpiY);
        HPDF_Page page = HPDF_AddPage(doc.pdf);
        if (!page || HPDF_Page_SetWidth(page, fWidth) != HPDF_OK || HPDF_Page_SetHeight(page, fHeight) != HPDF_OK)
            return false;
        // The finished document opens at its last page.
        HPDF_Destination destination = HPDF_Page_CreateDestination(page);
        if (!destination || HPDF_Destination_SetXYZ(destination, 0, HPDF_Page_GetHeight(page), 1) != HPDF_OK ||
            HPDF_SetOpenAction(doc.pdf, destination) != HPDF_OK)
            return false;
        HPDF_Image picture = HPDF_LoadPngImageFromMem(doc.pdf, reinterpret_cast<const HPDF_BYTE*>(png.constData()),
                                                       static_cast<HPDF_UINT>(png.size()));
        if (!picture || HPDF_Page_DrawImage(page, picture, 0, 0, fWidth, fHeight) != HPDF_OK)
            return false;
    }
    if (HPDF_SaveToStream(doc.pdf) != HPDF_OK)
        return false;
    // The buffer gets the stream's full size; nSize goes in as its capacity and comes back as the
    // bytes read. Reaching the end of the stream is accepted as a successful read.
    QByteArray bytes(static_cast<int>(HPDF_GetStreamSize(doc.pdf)), '\0');
    HPDF_UINT32 nSize = static_cast<HPDF_UINT32>(bytes.size());
    if (HPDF_ReadFromStream(doc.pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &nSize) != HPDF_OK &&
        HPDF_GetError(doc.pdf) != HPDF_STREAM_EOF)
        return false;
    bytes.truncate(static_cast<int>(nSize));
    if (WriteFileWhole(strPdf, bytes, &m_strError))
        return true;
    m_strError = FileReason(m_strError);
    return false;
}
