#pragma once
// Every test starts clean: the shared test entry point gives each test its own data,
// configuration, runtime and cache folders (TOVIFAX_HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR,
// XDG_CACHE_HOME, XDG_DATA_HOME, and TOVIFAX_SYSCONFDIR for the virtual printer's settings, under a
// fresh temporary folder, removed after the test) and runs
// the resets added here after each test, before its folders go. Parts of the program that keep
// state for the whole process (the logged-on user, the settings object) add their reset once,
// from a static object of a source compiled into the test program.
#include <functional>

void AddTestStateReset(std::function<void()> reset);
