// Run-time binding of the spooler functions this module uses.
#include "spooler_library.h"

#include "system_library.h"

namespace {
template <typename Fn>
Fn Bind(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
}  // namespace

SpoolerLibrary::SpoolerLibrary() : module_(LoadSystemLibrary(L"winspool.drv"))
{
    if (!module_)
        return;
    openPrinter = Bind<decltype(openPrinter)>(module_.get(), "OpenPrinterW");
    getPrinter = Bind<decltype(getPrinter)>(module_.get(), "GetPrinterW");
    closePrinter = Bind<decltype(closePrinter)>(module_.get(), "ClosePrinter");
    xcvData = Bind<decltype(xcvData)>(module_.get(), "XcvDataW");
}
