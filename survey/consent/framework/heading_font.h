// The enlarged bold font of a dialog heading.
#pragma once
#include <windows.h>

#include "gdi_object.h"

namespace framework {

// Height times 1.2 rounded down (-12 gives -15), weight doubled, everything else kept.
LOGFONTW HeadingLogFont(const LOGFONTW& base);

// The heading font made from the font the control uses now; none when it has no font.
UniqueFont CreateHeadingFont(HWND control);

}  // namespace framework
