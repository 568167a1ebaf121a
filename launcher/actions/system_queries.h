// Machine queries that Wine cannot answer truthfully (it always reports an Internet connection and
// a fixed drive): the real calls by default, replaceable by tests for one scope.
#pragma once
#include <windows.h>

struct SystemQueries {
    BOOL(WINAPI* internetGetConnectedState)(LPDWORD flags, DWORD reserved);
    UINT(WINAPI* getDriveType)(LPCWSTR root);
};

SystemQueries& Queries();

// Replaces the entries for its lifetime and puts the previous ones back.
class ScopedSystemQueries {
public:
    explicit ScopedSystemQueries(const SystemQueries& replacement) : saved_(Queries()) { Queries() = replacement; }
    ~ScopedSystemQueries() { Queries() = saved_; }
    ScopedSystemQueries(const ScopedSystemQueries&) = delete;
    ScopedSystemQueries& operator=(const ScopedSystemQueries&) = delete;

private:
    SystemQueries saved_;
};
