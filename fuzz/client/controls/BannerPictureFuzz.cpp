// Arbitrary bytes as a picture file the server sends for the banner (an advertisement), loaded by
// the banner's player as the main window loads it, started and drawn. A picture the player takes
// decodes within the page readers' bound; so does every frame of an animation it takes (the first
// few, decoded one by one as the player would play them), and a Flash file shows the placeholder. Any read outside a buffer, any leak, crash, or picture past the bound is a
// finding.
#include "CShockwaveFlash.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"
#include "FuzzWidgetProcess.h"
#include "PageSizeBound.h"

#include <QFile>
#include <QImageReader>
#include <QMovie>

#include <cstdint>

namespace {

QString g_strFile;

bool WithinBound(const QSize& size)
{
    return size.isValid() && PageSizeBound::Allowed(uint64_t(size.width()), uint64_t(size.height()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // No name suffix: the reader goes by the file's first bytes, as for the server's files.
    g_strFile = StartWidgetFuzzProcess(argc, argv) + QStringLiteral("/advertisement");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_strFile, reinterpret_cast<const char*>(data), qint64(size));
    CShockwaveFlash player;
    player.resize(220, 112);
    if (!player.LoadMovie(0, g_strFile))
        return 0;
    check(player.ShowsPlaceholder() == CShockwaveFlash::IsFlashFile(g_strFile));
    player.Play();
    player.grab();
    if (player.ShowsPlaceholder())
        return 0;
    // What the player decoded, decoded again: the picture, or the first frames of the animation.
    QImageReader reader(g_strFile);
    if (!reader.supportsAnimation() || reader.imageCount() == 1) {
        const QImage picture = reader.read();
        check(picture.isNull() || WithinBound(picture.size()));
        return 0;
    }
    QMovie movie(g_strFile);
    for (int i = 0; i < 16 && movie.jumpToNextFrame(); ++i)
        check(WithinBound(movie.currentImage().size()));
    return 0;
}
