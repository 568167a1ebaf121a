// A guard around calls into code that may fault, such as an outside library running in this
// process: an access violation, a division by zero or an exception raised and left unhandled
// inside ends the guarded call and comes back as a result, instead of ending the process.
//
// The guard unwinds what the faulting code had registered and leaves it at that: locks that code
// held stay held and threads it started keep running, so code that faulted is not to be trusted
// (or called) again.
#pragma once
#include <windows.h>

namespace guard {

struct Fault {
    bool happened = false;
    DWORD code = 0;                 // the exception code, e.g. EXCEPTION_ACCESS_VIOLATION
    const void* address = nullptr;  // where it was raised
};

// Runs body(context) under an exception frame of its own. The body must not throw C++ exceptions.
// After a fault the floating-point control state is the one found on entry.
Fault RunGuarded(void (*body)(void*), void* context);

// The same for any callable without arguments; a C++ exception leaving it ends the process.
template <typename Body>
Fault Guarded(Body&& body)
{
    auto call = [&body] { body(); };
    return RunGuarded([](void* context) noexcept { (*static_cast<decltype(call)*>(context))(); }, &call);
}

}  // namespace guard
