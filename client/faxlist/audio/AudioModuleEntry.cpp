// What the audio module offers the program: one function per player, found by name (CAudioModule).
// The caller owns the player it gets.
#include "CDesktopSoundPlayer.h"
#include "CDesktopVoicePlayer.h"

extern "C" Q_DECL_EXPORT CVoicePlayer* TovifaxCreateVoicePlayer()
{
    return new CDesktopVoicePlayer;
}

extern "C" Q_DECL_EXPORT CSoundPlayer* TovifaxCreateSoundPlayer()
{
    return new CDesktopSoundPlayer;
}
