// The keys that reach the main window: held while a screen is built, debounced after a key goes
// up, then handed to the key rules of the screen (focus_keys.h).
#pragma once
#include <windows.h>

namespace shell {

// No key down, none held back, no key up seen, a screen being built.
void ResetMainKeys();
// Steps 1-2 of a screen build: keys and control notifications wait until the screen is built.
void HoldInputUntilScreenBuilt();
// WM_VIEW_SCREENBUILT: input that came meanwhile is dropped, and the screen takes keys again.
void ReleaseInputOfBuiltScreen();
bool ScreenBuilding();

LRESULT OnMainKeyDown(WPARAM key);
LRESULT OnMainKeyUp(WPARAM key);

}  // namespace shell
