// The addresses the dialogs' web-page button may open.
#pragma once
#include <string>

namespace shell {

// Only an absolute http or https address with a host: anything else (a file, a program, a
// relative name, a shell verb target) would be run by the shell rather than shown in a browser.
bool IsWebAddress(const std::wstring& address);

}  // namespace shell
