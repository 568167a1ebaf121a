/*
 * Saves a capture as a BMP in the KV_TEST_SHOTS folder, or does nothing when that is unset or
 * empty.
 */
#include "shot.h"
#include <cstdlib>

namespace controlstest {

void SaveShot(const testsupport::ScreenCapture& picture, const std::wstring& name)
{
    const wchar_t* folder = _wgetenv(L"KV_TEST_SHOTS");
    if (!folder || !*folder)
        return;
    picture.SaveBmp(std::wstring(folder) + L"\\" + name + L".bmp");
}

}  // namespace controlstest
