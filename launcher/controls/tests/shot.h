// Pictures of a test's screen for a person to look at: saved as BMP when KV_TEST_SHOTS names a
// folder, nothing otherwise (the shared helper of tests/support).
#pragma once
#include <string>
#include "screen_capture.h"

namespace controlstest {

using testsupport::SaveShot;

}  // namespace controlstest
