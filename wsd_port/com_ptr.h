// Scoped owner of one COM interface reference.
#pragma once
#include <unknwn.h>
#include <utility>

// Holds one counted reference to a COM object: copying adds a reference, moving and detach hand
// the existing one on, and reset or destruction releases it.
template <typename T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference the caller already holds.
    static ComPtr Adopt(T* raw) { ComPtr p; p.ptr_ = raw; return p; }
    ComPtr(const ComPtr& other) : ptr_(other.ptr_) { if (ptr_) ptr_->AddRef(); }
    ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept { std::swap(ptr_, other.ptr_); return *this; }
    ~ComPtr() { reset(); }

    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    // Releases the held reference first, so an out-parameter call that overwrites the pointer
    // cannot leak it.
    T** put() { reset(); return &ptr_; }
    T* detach() { return std::exchange(ptr_, nullptr); }
    void reset()
    {
        // The field is cleared before Release runs, so a nested reset finds null.
        if (ptr_)
            std::exchange(ptr_, nullptr)->Release();
    }

private:
    T* ptr_ = nullptr;
};
