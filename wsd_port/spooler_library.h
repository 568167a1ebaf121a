// The print spooler's client library, loaded from the system folder for the duration of one use.
// Loading it has side effects (Wine starts spooler services), so nothing binds it at start-up.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "win_handles.h"

class SpoolerLibrary {
public:
    SpoolerLibrary();
    explicit operator bool() const { return openPrinter && getPrinter && closePrinter && xcvData; }

    decltype(&OpenPrinterW) openPrinter = nullptr;
    decltype(&GetPrinterW) getPrinter = nullptr;
    decltype(&ClosePrinter) closePrinter = nullptr;
    decltype(&XcvDataW) xcvData = nullptr;

private:
    win::UniqueModule module_;
};

// A printer or transceive handle, closed through the library that opened it.
class ScopedPrinter {
public:
    explicit ScopedPrinter(const SpoolerLibrary& spooler) : spooler_(spooler) {}
    ~ScopedPrinter()
    {
        if (handle_)
            spooler_.closePrinter(handle_);
    }
    ScopedPrinter(const ScopedPrinter&) = delete;
    ScopedPrinter& operator=(const ScopedPrinter&) = delete;
    HANDLE* put() { return &handle_; }
    HANDLE get() const { return handle_; }

private:
    const SpoolerLibrary& spooler_;
    HANDLE handle_ = nullptr;
};
