#pragma once
// Whether the caps, num and scroll locks are on, for the status bar's indicators. The desktop
// gives no portable answer; the keyboard's lock lights, as the kernel shows them, do. Tests (and
// machines without such lights) put a source of their own in place.
#include <functional>

class CKeyLocks {
public:
    enum Lock { Caps, Num, Scroll };

    static bool IsOn(Lock lock);
    // Replaces where the states come from; null goes back to the keyboard's lights.
    static void SetSource(std::function<bool(Lock)> source);
};
