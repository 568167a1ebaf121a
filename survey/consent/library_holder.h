// Holder of the two outside libraries: one slot each, loaded from the system folder, bound
// by export name, freed when the holder is released.
#pragma once
#include <windows.h>

#include "outside_api.h"
#include "win_handles.h"

namespace consent {

inline constexpr wchar_t kTesslineFile[] = L"Tessline.dll";
inline constexpr wchar_t kQalvoDeviceFile[] = L"qalvoDevice.dll";

class LibraryHolder {
public:
    LibraryHolder() = default;
    LibraryHolder(const LibraryHolder&) = delete;
    LibraryHolder& operator=(const LibraryHolder&) = delete;

    // Load into an empty slot and bind; true when the slot holds a bound library afterwards.
    bool LoadTessline();
    bool LoadQalvoDevice();

    const TesslineApi* tessline() const { return tessModule_ ? &tess_ : nullptr; }
    const QalvoDeviceApi* qalvoDevice() const { return qalvoModule_ ? &qalvo_ : nullptr; }
    bool bound() const { return bound_; }

    void Release();

private:
    win::UniqueModule tessModule_;
    win::UniqueModule qalvoModule_;
    TesslineApi tess_ = {};
    QalvoDeviceApi qalvo_ = {};
    bool bound_ = false;
};

}  // namespace consent
