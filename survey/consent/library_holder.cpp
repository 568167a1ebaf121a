// Every export is bound by name through one table per library. Of QalvoDevice, the four the
// library contract requires and the three this program calls must all resolve: a write is
// never half-made through a missing entry point.
#include "library_holder.h"

#include "system_library.h"

namespace consent {

namespace {

// One row of a binding table. The slot points into the api struct being filled, so a table must
// not outlive that struct.
struct Binding {
    const char* name;
    void** slot;
    bool required;
};

template <size_t N>
bool BindAll(HMODULE module, const Binding (&table)[N])
{
    bool complete = true;
    // The loop does not stop at a missing export: every slot is written, with null where the name
    // was not found, and only a required row makes the result false.
    for (const Binding& row : table) {
        *row.slot = reinterpret_cast<void*>(GetProcAddress(module, row.name));
        if (!*row.slot && row.required)
            complete = false;
    }
    return complete;
}

// Views a typed function pointer as a void* slot, so that one table can bind functions of
// different signatures. This relies on function and data pointers having the same size, as they do
// on Windows.
template <typename Fn>
void** Slot(Fn& fn)
{
    return reinterpret_cast<void**>(&fn);
}

}  // namespace

bool LibraryHolder::LoadTessline()
{
    // A library already held is kept: a repeated call returns true without loading or binding
    // again.
    if (!tessModule_) {
        win::UniqueModule module(LoadSystemLibrary(kTesslineFile));
        // Binding fills this local struct first. The members change only after each required name
        // has resolved, so a partly bound table cannot be reached through tessline().
        TesslineApi api = {};
        const Binding table[] = {
            {"tessQueryPLIType", Slot(api.tessQueryPLIType), true},
            {"tessQueryEncryptType", Slot(api.tessQueryEncryptType), true},
            {"tessGetPLI", Slot(api.tessGetPLI), true},
            {"tessPLIUnobfuscate", Slot(api.tessPLIUnobfuscate), true},
            {"tessPLIFreeRecord", Slot(api.tessPLIFreeRecord), true},
            {"tessPLIFreeHint", Slot(api.tessPLIFreeHint), true},
            {"tessFreePLIType", Slot(api.tessFreePLIType), true},
            {"tessPliSendQuestionnaireData", Slot(api.tessPliSendQuestionnaireData), true},
            {"tessPliGetCapabilities", Slot(api.tessPliGetCapabilities), true},
            {"tessPliFreeCapabilities", Slot(api.tessPliFreeCapabilities), true},
        };
        // The short circuit matters: BindAll must not be given a null module.
        bound_ = module && BindAll(module.get(), table);
        if (bound_) {
            tess_ = api;
            tessModule_ = std::move(module);
        }
    }
    return static_cast<bool>(tessModule_);
}

bool LibraryHolder::LoadQalvoDevice()
{
    if (!qalvoModule_) {
        win::UniqueModule module(LoadSystemLibrary(kQalvoDeviceFile));
        QalvoDeviceApi api = {};
        // Two rows are optional, PDGetConfiguration and PDGetDeviceUniqueId. Their pointers can be
        // null after a successful load, so code that starts to use them must test them first.
        const Binding table[] = {
            {"PDQuerySupportService", Slot(api.PDQuerySupportService), true},
            {"PDReleaseSupportService", Slot(api.PDReleaseSupportService), true},
            {"PDGetMacAddress", Slot(api.PDGetMacAddress), true},
            {"PDReleaseMacAddress", Slot(api.PDReleaseMacAddress), true},
            {"PDGetCapabilities", Slot(api.PDGetCapabilities), true},
            {"PDReleaseIString", Slot(api.PDReleaseIString), true},
            {"PDGetConfiguration", Slot(api.PDGetConfiguration), false},
            {"PDSetConfiguration", Slot(api.PDSetConfiguration), true},
            {"PDGetDeviceUniqueId", Slot(api.PDGetDeviceUniqueId), false},
        };
        bound_ = module && BindAll(module.get(), table);
        if (bound_) {
            qalvo_ = api;
            qalvoModule_ = std::move(module);
        }
    }
    return static_cast<bool>(qalvoModule_);
}

void LibraryHolder::Release()
{
    // The accessors test the module members, so from here on they return null. Function pointers
    // copied out of the tables earlier must not be called any more.
    tessModule_.reset();
    qalvoModule_.reset();
    tess_ = {};
    qalvo_ = {};
    bound_ = false;
}

}  // namespace consent
