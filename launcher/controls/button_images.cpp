// The images of the skinned button family in the launcher's image table.
#include <windows.h>
#include "button_family.h"
#include "button_family_parts.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "image_table.h"

namespace controls::buttons {
namespace {

// Lists twelve paths, three pieces in four states. The other states share a file with one of
// these, so every name ButtonImagePath can build for this record is covered.
std::vector<std::wstring> ButtonImages(const DispCtrlRecord& r)
{
    std::vector<std::wstring> paths;
    for (wchar_t piece : {L'L', L'M', L'R'})
        for (int state : {kStateOff, kStateOn, kStateDisabledOff, kStateOffHover})
            paths.push_back(ButtonImagePath(r, piece, state));
    return paths;
}

// Lists eight paths, which must match the names CheckImagePath builds; a look missing here would
// not be loaded for drawing.
std::vector<std::wstring> ToggleImages(const wchar_t* prefix)
{
    std::vector<std::wstring> paths;
    std::wstring folder = BitmapFolder();
    for (const wchar_t* on : {L"ON", L"OFF"})
        for (const wchar_t* look : {L"ENABLE", L"DISABLE", L"ONMOUSE", L"PUSH"}) {
            std::wstring format = std::wstring(L"%ls\\") + prefix + L"_%ls_%ls.BMP";
            paths.push_back(Format(format.c_str(), folder, on, look));
        }
    return paths;
}

// The list is computed anew for adding and for removing, so a button's colour and size must stay
// the same in between, or other names would be removed than were added.
std::vector<std::wstring> ImagesOf(const DispCtrlRecord& r)
{
    if (r.kind == kKindButton)
        return ButtonImages(r);
    return ToggleImages(r.kind == kKindRadio ? L"RADIO" : L"CHECKBOX");
}

}  // namespace

void AddImages(DispCtrlRecord& r)
{
    if (!Host().Images())
        return;
    // Paths that were too long come back empty and are skipped, here and in RemoveImages.
    for (const std::wstring& path : ImagesOf(r))
        if (!path.empty())
            Host().Images()->AddTergetBmpDC(path.c_str(), r);
}

void RemoveImages(DispCtrlRecord& r)
{
    if (!Host().Images())
        return;
    for (const std::wstring& path : ImagesOf(r))
        if (!path.empty())
            Host().Images()->DeleteTergetBmpDC(path.c_str());
}

}  // namespace controls::buttons
