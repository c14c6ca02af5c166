// Arbitrary bytes as a TIFF written again with some of its pages changed, as the editor saves an
// edited page and a seal is stamped on a received fax (CxImage::ChangeTiffPages): the pages not
// chosen are copied as stored (TiffHandle::CanCopyPageTo, CopyPageFrom), the chosen ones read,
// changed and written again. Three bytes ahead of the file steer it: the pages chosen (bit i
// picks page i, of the first eight), how many pages are kept (255: all, else the low four bits),
// and flags (bit 0: the change fails; bit 1: the page copied on its own goes into a big-endian
// file; bits 2 to 4: which page that is).
// A file written holds exactly the pages asked for, in the input's byte order, numbered in order,
// and each page that reads from the input reads the same from it (pixels and resolution); a
// failed change fails the whole with a reason. A page copied on its own into a file of either
// byte order reads as the page it came from. Pages are copied in memory: the run's temporary
// folder stays empty. Any read outside a buffer, any leak, crash or difference is a
// finding.
#include "CxImage.h"
#include "FuzzCheck.h"
#include "TiffHandle.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>

namespace {

QString g_strFolder;

// Whether page nPage of tiff reads the same as page nSame of same (both when neither reads).
bool SamePage(const QByteArray& tiff, int32_t nPage, const QByteArray& same, int32_t nSame, bool& bRead)
{
    CxImage page, other;
    page.SetFrame(nPage);
    other.SetFrame(nSame);
    bRead = page.Decode(reinterpret_cast<const uint8_t*>(tiff.constData()), size_t(tiff.size()), IMAGE_FORMAT_TIF);
    if (!bRead)
        return true;
    return other.Decode(reinterpret_cast<const uint8_t*>(same.constData()), size_t(same.size()), IMAGE_FORMAT_TIF) &&
           other.GetImage() == page.GetImage() && other.GetXDPI() == page.GetXDPI() && other.GetYDPI() == page.GetYDPI();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    // The temporary folder from here on: the application's own start-up files are made above.
    static QTemporaryDir folder;
    g_strFolder = folder.path();
    qputenv("TMPDIR", QFile::encodeName(g_strFolder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t nChosen = data[0];
    const int32_t nKept = data[1] == 255 ? -1 : data[1] & 15;
    const uint8_t nFlags = data[2];
    const bool bChangeFails = (nFlags & 1) != 0;
    const QByteArray tiff = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));

    int32_t nFound = 0;
    bool bBigEndian = false;
    {
        TiffHandle input;
        if (input.OpenMemory(data + 3, size - 3)) {
            int32_t nCut = -1;
            nFound = input.CountPages(nCut);
            bBigEndian = TIFFIsBigEndian(input.Get()) != 0;
        }
    }
    const int32_t nCount = nKept >= 0 ? std::min(nKept, nFound) : nFound;
    const auto chosen = [nChosen](int32_t nPage, int32_t) { return nPage < 8 && ((nChosen >> nPage) & 1) != 0; };
    int32_t nChanged = 0;
    const auto change = [&nChanged, bChangeFails](CxImage&) {
        ++nChanged;
        return !bChangeFails;
    };
    QByteArray out;
    QString error;
    if (!CxImage::ChangeTiffPages(tiff, chosen, change, out, &error, nKept)) {
        check(!error.isEmpty());
    } else {
        // Every chosen page was changed, and a change that fails would have failed the whole.
        int32_t nChosenPages = 0;
        for (int32_t i = 0; i < std::min(nCount, 8); ++i)
            nChosenPages += chosen(i, nCount) ? 1 : 0;
        check(nCount > 0 && nChanged == nChosenPages && !(bChangeFails && nChanged > 0));
        TiffHandle written;
        check(written.OpenMemory(reinterpret_cast<const uint8_t*>(out.constData()), size_t(out.size())));
        check(TIFFNumberOfDirectories(written.Get()) == tdir_t(nCount));
        check((TIFFIsBigEndian(written.Get()) != 0) == bBigEndian);
        for (int32_t i = 0; i < nCount; ++i) {
            uint16_t nPage = 0, nPages = 0;
            check(TIFFSetDirectory(written.Get(), tdir_t(i)) && TIFFGetField(written.Get(), TIFFTAG_PAGENUMBER, &nPage, &nPages));
            check(nPage == i && nPages == nCount);
        }
        // Page against page, on the first few so that one input stays quick; a chosen page was
        // read to be changed, so it reads.
        for (int32_t i = 0; i < std::min(nCount, 4); ++i) {
            bool bRead = false;
            check(SamePage(tiff, i, out, i, bRead));
            check(bRead || !chosen(i, nCount));
        }
    }

    // One page copied as stored into a file of its own, of either byte order.
    const int32_t nOne = (nFlags >> 2) & 7;
    if (nOne < nFound) {
        TiffHandle reader;
        check(reader.OpenMemory(data + 3, size - 3));
        QByteArray one;
        TiffHandle writer;
        check(writer.CreateInMemory(one, (nFlags & 2) != 0));
        const bool bCopied =
            TIFFSetDirectory(reader.Get(), tdir_t(nOne)) && reader.CanCopyPageTo(writer) && writer.CopyPageFrom(reader, 0, 1);
        writer.Close();
        bool bRead = false;
        check(!bCopied || SamePage(tiff, nOne, one, 0, bRead));
    }
    check(QDir(g_strFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    return 0;
}
