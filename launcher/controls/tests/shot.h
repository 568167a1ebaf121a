// Pictures of a test's screen for a person to look at: saved as BMP when KV_TEST_SHOTS names a
// folder, nothing otherwise.
#pragma once
#include <string>
#include "screen_capture.h"

namespace controlstest {

void SaveShot(const testsupport::ScreenCapture& picture, const std::wstring& name);

}  // namespace controlstest
