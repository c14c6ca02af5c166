// Arbitrary bytes as a file the image editor opens: every page read in one pass
// (CxImage::DecodeFrames, which walks a TIFF's directories each from the one before). When it
// reads, it gives as many pages as the file declares, each a picture, and each page is the page
// read on its own (SetFrame, then Decode, which looks the page up from the first directory); when
// it does not, it gives no page. Any read outside a buffer, any leak, crash or difference is a
// finding.
#include "CxImage.h"
#include "FuzzCheck.h"

#include <QByteArray>
#include <QGuiApplication>

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::unique_ptr<CxImage>> pages;
    if (!CxImage::DecodeFrames(bytes, IMAGE_FORMAT_ANY, pages)) {
        check(pages.empty());
        return 0;
    }
    check(!pages.empty() && int32_t(pages.size()) == pages.front()->GetNumFrames());
    // Each page against the same page read alone; a file of many pages is compared on its first
    // few, so that one input stays quick.
    for (size_t i = 0; i < pages.size(); ++i) {
        check(pages[i]->IsValid() && pages[i]->GetType() == pages.front()->GetType());
        if (i >= 4)
            continue;
        CxImage alone;
        alone.SetFrame(int32_t(i));
        check(alone.Decode(data, size));
        check(alone.GetImage() == pages[i]->GetImage());
        check(alone.GetXDPI() == pages[i]->GetXDPI() && alone.GetYDPI() == pages[i]->GetYDPI());
    }
    return 0;
}
