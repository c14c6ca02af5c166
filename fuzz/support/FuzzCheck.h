#pragma once
// What a fuzz target finds by itself: a condition its input must never break stops the run as a
// crash does, so that the fuzzer keeps the input.
inline void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
