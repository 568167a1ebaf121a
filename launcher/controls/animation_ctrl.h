// The animation control: the frames of its animation file played in a loop by a timer, paused and
// resumed by the script, by the wait-for-medium dialog and on a device arrival.
#pragma once
#include <windows.h>

namespace controls {

// Pauses (false) or resumes (true) the animation whose window is given; NULL does nothing. Used
// by the main window (the ANIMATION action, a device arrival) and the wait-for-medium dialog.
void SetAnimationRunning(HWND animation, bool running);

}  // namespace controls
