#pragma once
// Runs the calling thread's Qt event loop while a test waits: sockets, timers and queued
// messages of the code under test are served meanwhile.
#include <functional>

// Processes events until pred() holds or timeoutMs passed; returns pred().
bool PumpUntil(const std::function<bool()>& pred, int timeoutMs = 5000);
// Processes events for ms milliseconds.
void PumpFor(int ms);
