#include "CDlgLBAdv.h"
#include "SaveScreen.h"
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two frames of 2 x 2 pixels, red then blue, looping.
const unsigned char kTwoFrameGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
    0xff, 0x21, 0xff, 0x0b, 0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00,
    0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02,
    0x00, 0x00, 0x02, 0x04, 0x04, 0x41, 0x10, 0x05, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x2c,
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x04, 0x0c, 0xc3, 0x30, 0x05, 0x00, 0x3b};

// A GIF of the screen size given, of frames 1 x 1 pixel, written byte by byte.
QByteArray Gif(quint16 nWidth, quint16 nHeight, int nFrames)
{
    QByteArray bytes("GIF89a");
    const auto put16 = [&bytes](quint16 n) {
        bytes.append(char(n & 0xFF));
        bytes.append(char(n >> 8));
    };
    put16(nWidth);
    put16(nHeight);
    bytes.append("\x80\x00\x00", 3);              // a global colour table of two colours
    bytes.append("\xff\x00\x00\x00\x00\xff", 6); // red, blue
    if (nFrames > 1)
        bytes.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < nFrames; ++i) {
        bytes.append("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8);             // 100 ms
        bytes.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10); // at (0, 0), 1 x 1
        bytes.append("\x02\x02\x44\x01\x00", 5);                         // clear, colour 0, end
    }
    bytes.append('\x3b');
    return bytes;
}

struct Banner : ::testing::Test {
    QTemporaryDir folder;
    QWidget bar;
    CDlgLBAdv* banner = new CDlgLBAdv(&bar);

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
    void SetUp() override
    {
        banner->show();
        QTest::qWait(10);
    }
};

TEST_F(Banner, LoadsPicturesAnimationsAndFlashPlaceholders)
{
    EXPECT_EQ(banner->GetBannerHeight(), banner->height());
    EXPECT_FALSE(banner->LoadMovie(QString()));
    EXPECT_FALSE(banner->IsMovieLoaded());
    EXPECT_FALSE(banner->LoadMovie(Write("broken.gif", "not a picture")));
    EXPECT_FALSE(banner->IsMovieLoaded());
    QImage still(40, 20, QImage::Format_RGB32);
    still.fill(Qt::darkGreen);
    const QString png = folder.filePath("ad.png");
    ASSERT_TRUE(still.save(png));
    EXPECT_TRUE(banner->LoadMovie(png));
    EXPECT_TRUE(banner->IsMovieLoaded());
    EXPECT_FALSE(banner->Player().ShowsPlaceholder());
    EXPECT_TRUE(banner->LoadMovie(Write("ad.swf", QByteArray("FWS\x09", 4) + QByteArray(40, '\0'))));
    EXPECT_TRUE(banner->Player().ShowsPlaceholder());
    EXPECT_TRUE(SaveScreen(banner, QStringLiteral("CDlgLBAdv")));
}

// The server's pictures declare their size, and a picture past the page readers' bound (10,000
// pixels a side) is refused, still or animated, before anything is allocated for it; one at the
// bound is shown. A GIF is decoded at its screen's size, a side of no length taking the frame's.
TEST_F(Banner, PicturesLargerThanAPageAreRefused)
{
    const struct {
        const char* what;
        quint16 nWidth, nHeight;
        int nFrames;
        bool bLoaded;
    } cases[] = {
        {"still, at the bound", 10000, 3, 1, true},
        {"still, too wide", 10001, 1, 1, false},
        {"still, too tall", 1, 10001, 1, false},
        {"animated, at the bound", 3, 10000, 2, true},
        {"animated, too wide", 10001, 2, 2, false},
        {"screen of no width, too tall", 0, 10001, 1, false},
        {"screen of no height, too wide", 10001, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CShockwaveFlash player;
        EXPECT_EQ(player.LoadMovie(0, Write("ad", Gif(c.nWidth, c.nHeight, c.nFrames))), c.bLoaded);
    }
}

TEST_F(Banner, PlayStartsOnceAndLaterMoviesKeepPlaying)
{
    const QString gif = Write("ad.gif", QByteArray(reinterpret_cast<const char*>(kTwoFrameGif), sizeof kTwoFrameGif));
    ASSERT_TRUE(banner->LoadMovie(gif));
    EXPECT_FALSE(banner->Player().IsPlaying());
    EXPECT_TRUE(banner->Play());
    EXPECT_TRUE(banner->Player().IsPlaying());
    banner->Player().Pause();
    EXPECT_TRUE(banner->Play());   // the second Play does not reach the player
    EXPECT_FALSE(banner->Player().IsPlaying());
    ASSERT_TRUE(banner->LoadMovie(gif));
    EXPECT_TRUE(banner->Player().IsPlaying());
}

TEST_F(Banner, PictureKeepsFourPixelsFromTheEdgesAndEnterOrEscapeLeaveItOpen)
{
    banner->resize(220, 120);
    QTest::qWait(10);
    EXPECT_EQ(banner->Player().geometry(), QRect(-1, 4, 220, 112));
    QTest::keyClick(banner, Qt::Key_Escape);
    QTest::keyClick(banner, Qt::Key_Return);
    banner->close();
    EXPECT_TRUE(banner->isVisible());
}

} // namespace
