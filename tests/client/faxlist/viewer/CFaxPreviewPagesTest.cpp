#include "CFaxPreview.h"

#include "CMemBitmap.h"
#include "CServer.h"
#include "FaxPages.h"
#include "ImageResampler.h"
#include "StoredCipher.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// What the viewer must show for its view rectangle: the page as read by libtiff itself, cut to the
// source rectangle and resampled to the view's size, bilinearly, or with the tent in a direction
// shrunk more than twice.
std::vector<uint32_t> Expected(const QImage& page, const CPreviewLayout& layout)
{
    const PageRect src = layout.m_rcSource;
    const PageRect view = layout.m_rcView;
    std::vector<uint32_t> cut(static_cast<size_t>(src.Width()) * src.Height());
    for (int y = 0; y < src.Height(); ++y)
        std::memcpy(cut.data() + static_cast<size_t>(y) * src.Width(),
                    reinterpret_cast<const uint32_t*>(page.constScanLine(src.top + y)) + src.left,
                    static_cast<size_t>(src.Width()) * 4);
    std::vector<uint32_t> shown(static_cast<size_t>(view.Width()) * view.Height());
    CMemBitmap source(reinterpret_cast<uint8_t*>(cut.data()), src.Width(), src.Height(), 32);
    CMemBitmap display(reinterpret_cast<uint8_t*>(shown.data()), view.Width(), view.Height(), 32);
    ImageResampler resampler;
    const auto filter = [](int nDst, int nSrc) { return nSrc > 2 * nDst ? RESAMPLE_TENT : RESAMPLE_BILINEAR; };
    resampler.Init(filter(view.Width(), src.Width()), filter(view.Height(), src.Height()), view.Width(), view.Height(),
                   src.Width(), src.Height());
    resampler.Process(display, 0, 0, source, 0, 0);
    return shown;
}

bool ShowsPage(const CFaxPreview& view, const QImage& page)
{
    const PageRect v = view.Layout().m_rcView;
    const uint32_t* bits = view.DisplayBits();
    if (!bits)
        return false;
    const std::vector<uint32_t> expected = Expected(page, view.Layout());
    return std::equal(expected.begin(), expected.end(), bits) && expected.size() == size_t(v.Width()) * v.Height();
}

} // namespace

// Paging reuses the page's memory from page to page and resamples a fitted page where it lies:
// every page shown, whole or zoomed, going forward, back and by number, is still that page.
TEST(CFaxPreviewPagesTest, EveryPageShowsItsOwnPixelsWhilePagingBothWays)
{
    UserInfo_s user;
    user.LoginID = QStringLiteral("pages");
    CServer::SetUserInfo(user, false);
    QTemporaryDir dir;
    std::vector<QImage> pages;
    for (int i = 0; i < 4; ++i)
        pages.push_back(FaxPages::MakePage(1728, i == 2 ? 1100 : 2200, i + 3));
    const QString path = dir.filePath(QStringLiteral("stored.tif"));
    ASSERT_TRUE(FaxPages::WriteTiff(path, pages));
    std::vector<QImage> read;
    for (const FaxPages::PageInfo& info : FaxPages::ReadTiff(path))
        read.push_back(info.pixels);
    ASSERT_EQ(read.size(), 4u);
    ASSERT_TRUE(EncryptFile(path, user.LoginID));

    CFaxPreview view;
    view.resize(700, 800);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(view.OpenFaxFile(path, 1, false));
    ASSERT_EQ(view.m_nPageCount, 4);

    const struct {
        void (CFaxPreview::*move)();
        int nPage;
    } moves[] = {{nullptr, 0},
                 {&CFaxPreview::OnNextPage, 1},
                 {&CFaxPreview::OnNextPage, 2},
                 {&CFaxPreview::OnPrevPage, 1},
                 {&CFaxPreview::OnLastPage, 3},
                 {&CFaxPreview::OnPrevPage, 2},
                 {&CFaxPreview::OnFirstPage, 0}};
    for (const auto& m : moves) {
        if (m.move)
            (view.*m.move)();
        ASSERT_EQ(view.m_nCurPage, m.nPage);
        // As shown after the change (zoom 0.4), fitted (the whole page), and zoomed in (a part).
        EXPECT_TRUE(ShowsPage(view, read[m.nPage])) << "page " << m.nPage + 1 << " at 0.4";
        view.OnFitToWindow();
        EXPECT_TRUE(ShowsPage(view, read[m.nPage])) << "page " << m.nPage + 1 << " fitted";
        for (int i = 0; i < 5; ++i)
            view.OnZoomIn();
        EXPECT_LT(view.Layout().m_rcSource.Width(), view.Layout().m_nImageWidth) << "page " << m.nPage + 1;
        EXPECT_TRUE(ShowsPage(view, read[m.nPage])) << "page " << m.nPage + 1 << " zoomed";
    }
    view.OnGotoPage(QStringLiteral("3"));
    EXPECT_TRUE(ShowsPage(view, read[2]));

    // Closed and opened again, the first page is read afresh.
    view.CloseFax();
    EXPECT_EQ(view.DisplayBits(), nullptr);
    ASSERT_TRUE(view.OpenFaxFile(path, 1, false));
    view.OnFitToWindow();
    EXPECT_TRUE(ShowsPage(view, read[0]));
}
