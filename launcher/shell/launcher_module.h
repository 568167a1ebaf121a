// The launcher's own module and the library it keeps loaded for its run.
#pragma once
#include <windows.h>

namespace shell {

// The instance the launcher's window classes and resources belong to.
HINSTANCE LauncherInstance();
void SetLauncherInstance(HINSTANCE instance);

// Riched20.DLL, else RICHED32.DLL, held from start to exit for the rich-text controls.
void LoadRichEdit();
void FreeRichEdit();
// Whether the library held is Riched20.DLL.
bool RichEdit20();

}  // namespace shell
