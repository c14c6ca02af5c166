#pragma once

#include <QString>

#include <functional>
#include <memory>

// The player of voice messages behind a small interface: the program plays through the desktop's
// audio, tests use a fake that records the calls. Destroying a player releases it.
class CVoicePlayer
{
public:
    virtual ~CVoicePlayer() = default;

    // Opens a recording and waits until it has loaded; false when it cannot be read or played.
    virtual bool Open(const QString& path) = 0;
    virtual bool Play() = 0;
    virtual void Pause() = 0;
    // Stops and goes back to the start.
    virtual void Stop() = 0;
    // Playing, not paused, stopped or at the end (where the position goes back to the start).
    virtual bool IsPlaying() const = 0;
    virtual void GetLength(int& nHours, int& nMinutes, int& nSeconds) const = 0;
    virtual void GetPosition(int& nHours, int& nMinutes, int& nSeconds) const = 0;
    // Volume of the left and right channels, 0..100 each.
    virtual void GetVolume(int& nLeft, int& nRight) const = 0;
    virtual void SetVolume(int nLeft, int nRight) = 0;

    // A new player, or null when none can be made.
    static std::unique_ptr<CVoicePlayer> Create();
    // Replaces what Create makes (tests); null restores the desktop's player.
    static void SetFactory(std::function<std::unique_ptr<CVoicePlayer>()> factory);
};
