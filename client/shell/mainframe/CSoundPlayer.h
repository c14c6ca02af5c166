#pragma once
// The notification sound behind a small interface: the program plays through the desktop's audio,
// tests a fake that records the calls; a machine without audio gets no player at all.
#include <QString>
#include <functional>
#include <memory>

class CSoundPlayer {
public:
    virtual ~CSoundPlayer() = default;
    virtual bool Open(const QString& path) = 0;
    virtual void Play() = 0;

    // A new player, or null when none can be made.
    static std::unique_ptr<CSoundPlayer> Create();
    // Replaces what Create makes (tests); null restores the desktop's player.
    static void SetFactory(std::function<std::unique_ptr<CSoundPlayer>()> factory);
};
