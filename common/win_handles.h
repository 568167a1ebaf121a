// Scoped owners of Win32 handles: one owner per resource, released on scope exit.
#pragma once
#include <windows.h>
#include <utility>

namespace win {

// Holds one resource value; Traits supplies the empty value, the validity test and the closing
// call. Copying is deleted because two owners would close the same handle twice, and a move leaves
// its source empty.
template <typename T, typename Traits>
class Scoped {
public:
    Scoped() = default;
    explicit Scoped(T value) : value_(value) {}
    ~Scoped() { reset(); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    Scoped(Scoped&& other) noexcept : value_(other.release()) {}
    Scoped& operator=(Scoped&& other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    T get() const { return value_; }
    // For functions that return a handle through a pointer. What is held is closed first, as the
    // callee's write would otherwise overwrite it and leak it.
    T* put() { reset(); return &value_; }
    // Hands the value to the caller without closing it; from then on closing is the caller's duty.
    T release() { return std::exchange(value_, Traits::invalid()); }
    // Closes the old value before storing the new one, so the argument must not be the handle
    // already held.
    void reset(T value = Traits::invalid())
    {
        if (Traits::valid(value_))
            Traits::close(value_);
        value_ = value;
    }
    explicit operator bool() const { return Traits::valid(value_); }

private:
    T value_ = Traits::invalid();
};

struct HandleTraits {  // handles that use NULL as "none" (threads, events, mutexes)
    static HANDLE invalid() { return nullptr; }
    // Both empty values are refused, whichever one the creating function returns on failure.
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
struct FileHandleTraits {  // handles that use INVALID_HANDLE_VALUE as "none" (files, pipes)
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(HANDLE h) { CloseHandle(h); }
};
// Search handles from FindFirstFile need FindClose; CloseHandle is not valid for them.
struct FindTraits {
    static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
    static bool valid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void close(HANDLE h) { FindClose(h); }
};
struct KeyTraits {
    static HKEY invalid() { return nullptr; }
    static bool valid(HKEY k) { return k != nullptr; }
    static void close(HKEY k) { RegCloseKey(k); }
};
// Each owner stands for one reference on the module: FreeLibrary lowers the load count, and the
// module is unmapped when that reaches zero.
struct ModuleTraits {
    static HMODULE invalid() { return nullptr; }
    static bool valid(HMODULE m) { return m != nullptr; }
    static void close(HMODULE m) { FreeLibrary(m); }
};

using UniqueHandle = Scoped<HANDLE, HandleTraits>;
using UniqueFile = Scoped<HANDLE, FileHandleTraits>;
using UniqueFind = Scoped<HANDLE, FindTraits>;
using UniqueKey = Scoped<HKEY, KeyTraits>;
using UniqueModule = Scoped<HMODULE, ModuleTraits>;

}  // namespace win
