/*
 * Derives a dialog's heading font from the font its control already uses, and returns an empty
 * owner when that font cannot be read.
 */
#include "heading_font.h"

#include <cmath>

namespace framework {

LOGFONTW HeadingLogFont(const LOGFONTW& base)
{
    LOGFONTW font = base;
    // floor rounds towards minus infinity, so a positive 12 gives 14.
    font.lfHeight = static_cast<LONG>(std::floor(static_cast<double>(base.lfHeight) * 1.2));
    // A normal weight of 400 becomes 800.
    font.lfWeight = base.lfWeight * 2;
    return font;
}

UniqueFont CreateHeadingFont(HWND control)
{
    auto current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW base = {};
    if (!current || GetObjectW(current, sizeof base, &base) != sizeof base)
        return UniqueFont();
    const LOGFONTW heading = HeadingLogFont(base);
    return UniqueFont(CreateFontIndirectW(&heading));
}

}  // namespace framework
