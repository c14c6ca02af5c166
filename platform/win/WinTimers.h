#pragma once
// Window-less timers: a callback every interval on the thread that set the timer, served by that
// thread's event loop. Ids are nonzero; a timer may kill itself from its own callback.
#include <functional>

using TimerProc = std::function<void(unsigned int id)>;

// Starts a repeating timer on the calling thread; 0 when the thread cannot run timers
// (no application object).
unsigned int SetTimer(unsigned int intervalMs, TimerProc proc);
// Stops a timer set on the calling thread; false when it is not running there.
bool KillTimer(unsigned int id);
// The interval in ms of a timer running on the calling thread; 0 when it is not running there.
unsigned int GetTimerInterval(unsigned int id);
