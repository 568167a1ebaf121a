/*
 * Binds three winspool.drv functions on construction and wraps the spooler's two-step enumeration,
 * which asks for the size and then fetches the records. A function that could not be bound makes
 * its method give an empty buffer or false, so callers need no test of their own.
 */
#include "spooler.h"

#include "system_library.h"

namespace {

template <typename F>
F Bind(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

// The Bind calls read module_, so it must stay declared before the function pointers: members are
// initialised in the order of declaration.
SpoolerLibrary::SpoolerLibrary()
    : module_(LoadSystemLibrary(L"winspool.drv")),
      enumPrinters_(Bind<decltype(enumPrinters_)>(module_.get(), "EnumPrintersW")),
      enumPorts_(Bind<decltype(enumPorts_)>(module_.get(), "EnumPortsW")),
      setDefaultPrinter_(Bind<decltype(setDefaultPrinter_)>(module_.get(), "SetDefaultPrinterW"))
{
}

std::vector<BYTE> SpoolerLibrary::LocalPrinters(DWORD level, DWORD& count, DWORD probeBytes) const
{
    count = 0;
    if (!enumPrinters_)
        return {};
    std::vector<BYTE> buffer(probeBytes);
    DWORD needed = 0;
    if (enumPrinters_(PRINTER_ENUM_LOCAL, nullptr, level, buffer.empty() ? nullptr : buffer.data(), probeBytes,
                      &needed, &count))
        return count ? buffer : std::vector<BYTE>();
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0)
        return {};
    buffer.assign(needed, 0);
    if (!enumPrinters_(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &count) || count == 0) {
        // The list can grow between the two calls and make the second fail; count is reset so that
        // it agrees with the empty buffer.
        count = 0;
        return {};
    }
    return buffer;
}

std::vector<BYTE> SpoolerLibrary::LocalPorts(DWORD& count) const
{
    count = 0;
    if (!enumPorts_)
        return {};
    DWORD needed = 0;
    // Success without a buffer means that there is nothing to list.
    if (enumPorts_(nullptr, 2, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return {};
    std::vector<BYTE> buffer(needed);
    if (!enumPorts_(nullptr, 2, buffer.data(), needed, &needed, &count) || count == 0) {
        count = 0;
        return {};
    }
    return buffer;
}

bool SpoolerLibrary::MakeDefault(const wchar_t* name) const
{
    return setDefaultPrinter_ && setDefaultPrinter_(name);
}
