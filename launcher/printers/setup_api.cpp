/*
 * Loads the two set-up libraries on demand and hands out one process-wide table of their
 * functions. BindSetupApi fills whichever half is still unbound, BoundSetupApi only looks, and
 * ReleaseSetupApi empties the table, so a pointer obtained earlier then leads to null entries.
 * Success is judged by setupapi.dll alone: the CFGMGR32.DLL entry can be null in a table that is
 * returned, and its user has to test it.
 */
#include "setup_api.h"

#include "system_library.h"
#include "win_handles.h"

namespace {

struct Binding {
    win::UniqueModule setupapi;
    win::UniqueModule cfgmgr;
    SetupApi api;
};

Binding& TheBinding()
{
    static Binding binding;
    return binding;
}

template <typename F>
bool Bind(HMODULE module, const char* name, F& target)
{
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return target != nullptr;
}

bool BindSetupFunctions(HMODULE module, SetupApi& api)
{
    // The single & evaluates every Bind even after one has failed; && would stop at the first
    // missing function.
    const bool required = Bind(module, "SetupDiGetClassDevsW", api.getClassDevs) &
                          Bind(module, "SetupDiEnumDeviceInfo", api.enumDeviceInfo) &
                          Bind(module, "SetupDiGetDeviceRegistryPropertyW", api.getDeviceRegistryProperty) &
                          Bind(module, "SetupDiOpenDevRegKey", api.openDevRegKey) &
                          Bind(module, "SetupDiDestroyDeviceInfoList", api.destroyDeviceInfoList) &
                          Bind(module, "SetupCloseInfFile", api.closeInfFile) &
                          Bind(module, "SetupFindNextLine", api.findNextLine) &
                          Bind(module, "SetupGetMultiSzFieldW", api.getMultiSzField) &
                          Bind(module, "SetupGetStringFieldW", api.getStringField) &
                          Bind(module, "SetupFindFirstLineW", api.findFirstLine) &
                          Bind(module, "SetupOpenInfFileW", api.openInfFile);
    return required;
}

void BindSetupLibrary(Binding& binding)
{
    win::UniqueModule module(LoadSystemLibrary(L"setupapi.dll"));
    if (!module)
        return;
    // Binding goes into a copy, so a half-filled table does not reach the shared one. The copy
    // also carries over a reenumerateDevNode that is already bound.
    SetupApi api = binding.api;
    if (!BindSetupFunctions(module.get(), api))
        return;
    binding.setupapi = std::move(module);
    binding.api = api;
}

void BindConfigManager(Binding& binding)
{
    win::UniqueModule module(LoadSystemLibrary(L"CFGMGR32.DLL"));
    if (module && Bind(module.get(), "CM_Reenumerate_DevNode", binding.api.reenumerateDevNode))
        binding.cfgmgr = std::move(module);
}

}  // namespace

const SetupApi* BindSetupApi()
{
    Binding& binding = TheBinding();
    if (!binding.setupapi)
        BindSetupLibrary(binding);
    if (!binding.cfgmgr)
        BindConfigManager(binding);
    return BoundSetupApi();
}

const SetupApi* BoundSetupApi()
{
    Binding& binding = TheBinding();
    return binding.setupapi ? &binding.api : nullptr;
}

void ReleaseSetupApi()
{
    Binding& binding = TheBinding();
    // The entries are cleared before the libraries go, so none is left pointing into an unloaded
    // module.
    binding.api = SetupApi();
    binding.setupapi.reset();
    binding.cfgmgr.reset();
}
