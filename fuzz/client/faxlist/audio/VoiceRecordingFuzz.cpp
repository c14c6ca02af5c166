// Arbitrary bytes as a voice message, taken as the page viewer takes a fax file: told from fax
// pages (IsWaveAudioFile, MediaInfo's report on a RIFF container) and, when it is a Wave
// recording, opened by the desktop's voice player (CDesktopVoicePlayer, Qt Multimedia), asked its
// length and position, played and stopped. A file that is not a RIFF container is never a
// recording; a recording the player opens has a length in hours, minutes and seconds, and stands
// at its start until played and again once stopped. Any read outside a buffer, any leak, crash or
// difference is a finding.
#include "CDesktopVoicePlayer.h"
#include "FaxMail.h"
#include "FuzzCheck.h"
#include "FuzzFile.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstring>

namespace {

QString g_strFile;

bool Sane(int nHours, int nMinutes, int nSeconds)
{
    return nHours >= 0 && nMinutes >= 0 && nMinutes < 60 && nSeconds >= 0 && nSeconds < 60;
}

} // namespace

// The sound server's client library, which the player's audio output connects through, keeps
// pieces of a connection that finds no server; and the media framework's streaming threads may
// still hold a block of their own library's (GLib's) allocator when a check runs right after an
// input (seen once in thousands, not again when the input is run alone). Neither is a finding of
// the code fuzzed here, which allocates nothing through them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpulse.so\nleak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    static QTemporaryDir folder;
    g_strFile = folder.filePath(QStringLiteral("voice.wav"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteFuzzFile(g_strFile, reinterpret_cast<const char*>(data), qint64(size));
    const bool bRiff = size >= 4 && (std::memcmp(data, "RIFF", 4) == 0 || std::memcmp(data, "RIFX", 4) == 0 ||
                                     std::memcmp(data, "RF64", 4) == 0 || std::memcmp(data, "BW64", 4) == 0);
    const bool bWave = IsWaveAudioFile(g_strFile);
    check(bRiff || !bWave);
    if (!bWave)
        return 0;
    CDesktopVoicePlayer player;
    if (!player.Open(g_strFile))
        return 0;
    int h = -1, m = -1, s = -1;
    player.GetLength(h, m, s);
    check(Sane(h, m, s));
    player.GetPosition(h, m, s);
    check(h == 0 && m == 0 && s == 0);
    player.Play();
    player.Stop();
    check(!player.IsPlaying());
    player.GetPosition(h, m, s);
    check(h == 0 && m == 0 && s == 0);
    return 0;
}
