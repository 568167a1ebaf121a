// What names the main window: its class, and the resources it is made with (kelvor.rc).
#pragma once

namespace shell {

constexpr wchar_t kMainClassName[] = L"Druvex Setup Ver 4";
constexpr int kIconResource = 101;
// One entry: Alt+"?" gives the command.
constexpr int kAcceleratorTable = 9998;
constexpr int kAcceleratorCommand = 9999;

}  // namespace shell
