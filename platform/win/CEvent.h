#pragma once
// An event object for threads: set, reset and waited on with a timeout. An auto-reset event
// lets exactly one wait through per Set; a manual-reset one stays set until Reset.
#include <condition_variable>
#include <mutex>

class CEvent {
public:
    explicit CEvent(bool manualReset = false, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // Waits until set or until timeoutMs passed (negative: no limit); true when set.
    bool Wait(int timeoutMs = -1);

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    const bool m_manualReset;
    bool m_set;
};
