// Scoped owners for COM: interface pointers and system strings.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <objbase.h>
#include <cstddef>
#include <utility>

namespace com {

// One owned reference to an interface; released on scope exit.
template <typename T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes over a reference the caller already holds (a fresh object, an out parameter).
    static Ptr Adopt(T* raw)
    {
        Ptr result;
        result.raw_ = raw;
        return result;
    }
    // Takes an additional reference of its own to an interface owned elsewhere.
    static Ptr Share(T* raw)
    {
        if (raw != nullptr)
            raw->AddRef();
        Ptr result;
        result.raw_ = raw;
        return result;
    }
    ~Ptr() { reset(); }
    Ptr(const Ptr& other) : raw_(other.raw_)
    {
        if (raw_ != nullptr)
            raw_->AddRef();
    }
    Ptr& operator=(const Ptr& other)
    {
        if (this != &other)
            *this = Share(other.raw_);
        return *this;
    }
    Ptr(Ptr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other) {
            reset();
            raw_ = std::exchange(other.raw_, nullptr);
        }
        return *this;
    }
    T* get() const { return raw_; }
    T* operator->() const { return raw_; }
    T** put()
    {
        reset();
        return &raw_;
    }
    // Hands the reference to the caller.
    T* detach() { return std::exchange(raw_, nullptr); }
    void reset()
    {
        if (raw_ != nullptr)
            std::exchange(raw_, nullptr)->Release();
    }
    explicit operator bool() const { return raw_ != nullptr; }

    // The same object through another interface; empty when it has none.
    template <typename U>
    Ptr<U> As(REFIID iid) const
    {
        Ptr<U> result;
        if (raw_ != nullptr)
            raw_->QueryInterface(iid, reinterpret_cast<void**>(result.put()));
        return result;
    }

private:
    T* raw_ = nullptr;
};

// One owned BSTR; freed on scope exit.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(const wchar_t* text) : value_(text != nullptr ? SysAllocString(text) : nullptr) {}
    ~Bstr() { reset(); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Bstr& operator=(Bstr&& other) noexcept
    {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, nullptr);
        }
        return *this;
    }
    BSTR get() const { return value_; }
    BSTR* put()
    {
        reset();
        return &value_;
    }
    BSTR release() { return std::exchange(value_, nullptr); }
    void reset()
    {
        if (value_ != nullptr)
            SysFreeString(std::exchange(value_, nullptr));
    }
    // A text that is missing or empty counts as no text.
    bool empty() const { return value_ == nullptr || value_[0] == L'\0'; }

private:
    BSTR value_ = nullptr;
};

}  // namespace com
