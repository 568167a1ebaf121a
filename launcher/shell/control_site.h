// The main window as the host of its screen's controls.
#pragma once
#include "control_host.h"

namespace shell {

// The one host of the launcher's controls: the shell state, the control table and its focus and
// key rules.
controls::ControlHost& MainWindowControlHost();

}  // namespace shell
