// Scoped owner of a GDI font.
#pragma once
#include <windows.h>

#include "win_handles.h"

namespace framework {

struct FontTraits {
    static HFONT invalid() { return nullptr; }
    static bool valid(HFONT f) { return f != nullptr; }
    static void close(HFONT f) { DeleteObject(f); }
};
using UniqueFont = win::Scoped<HFONT, FontTraits>;

}  // namespace framework
