// Scoped membership of the calling thread in a COM apartment.
#pragma once
#include <windows.h>
#include <objbase.h>
#include <ole2.h>

namespace com {

// Joins the calling thread to an apartment for the owner's lifetime. A thread that already
// belongs to one (of either model) keeps it; CoUninitialize runs only after a successful
// CoInitializeEx, so the thread's own balance stays intact.
class Apartment {
public:
    explicit Apartment(DWORD model = COINIT_APARTMENTTHREADED) : result_(CoInitializeEx(nullptr, model)) {}
    ~Apartment()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
    // True when COM can be used on this thread (joined now or earlier in any model).
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }
    // True when this owner initialised COM and will uninitialise it.
    bool initialised() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

// Joins the calling thread to a single-threaded apartment with OLE's services (clipboard, drag and
// drop) for the owner's lifetime; OleUninitialize runs only after a successful OleInitialize.
class OleApartment {
public:
    OleApartment() : result_(OleInitialize(nullptr)) {}
    ~OleApartment()
    {
        if (SUCCEEDED(result_))
            OleUninitialize();
    }
    OleApartment(const OleApartment&) = delete;
    OleApartment& operator=(const OleApartment&) = delete;
    bool initialised() const { return SUCCEEDED(result_); }

private:
    HRESULT result_;
};

}  // namespace com
