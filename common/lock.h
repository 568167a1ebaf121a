// Locks of the suite: an in-process critical section and a kernel mutex, each with a scoped
// guard, so no code enters a lock it may leave by an early return without leaving it.
#pragma once
#include <windows.h>

namespace lock {

// An in-process lock. Cheaper than a kernel mutex under Wine, where each mutex wait is a server
// round trip; use it wherever the exclusion never crosses a process.
class CriticalSection {
public:
    CriticalSection() { InitializeCriticalSection(&section_); }
    ~CriticalSection() { DeleteCriticalSection(&section_); }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    void Enter() { EnterCriticalSection(&section_); }
    void Leave() { LeaveCriticalSection(&section_); }

private:
    CRITICAL_SECTION section_;
};

// Holds a critical section for its scope.
class Guard {
public:
    explicit Guard(CriticalSection& section) : section_(section) { section_.Enter(); }
    ~Guard() { section_.Leave(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    CriticalSection& section_;
};

// Holds a kernel mutex for its scope once the wait succeeded (an abandoned mutex is owned too).
class MutexGuard {
public:
    MutexGuard(HANDLE mutex, DWORD milliseconds = INFINITE) : mutex_(mutex)
    {
        const DWORD outcome = mutex_ ? WaitForSingleObject(mutex_, milliseconds) : WAIT_FAILED;
        owned_ = outcome == WAIT_OBJECT_0 || outcome == WAIT_ABANDONED;
    }
    ~MutexGuard()
    {
        if (owned_)
            ReleaseMutex(mutex_);
    }
    MutexGuard(const MutexGuard&) = delete;
    MutexGuard& operator=(const MutexGuard&) = delete;
    bool owned() const { return owned_; }

private:
    HANDLE mutex_;
    bool owned_ = false;
};

}  // namespace lock
