#pragma once
// What a started process reports to the start-up benchmark once its first dialog is shown: the
// moment (monotonic clock, shared by parent and children) and how many shared objects it has
// loaded by then, one line each ("shown <ns>", "objects <n>").
class StartMarks
{
public:
    static long long MonotonicNs();
    // Distinct shared objects mapped into this process.
    static int LoadedObjects();
    static void Print();
};
