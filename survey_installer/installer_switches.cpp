/*
 * Turns the arguments into an InstallerSwitches value, one at a time from left to right, so a
 * later mode letter or key path replaces an earlier one.
 */
#include "installer_switches.h"

#include <cwctype>

namespace {

void ApplySwitch(wchar_t letter, InstallerSwitches& s, unsigned long (*readAnalysis)())
{
    switch (std::towupper(letter)) {
    case L'A': s.mode = 1; break;
    case L'B': s.mode = 2; break;
    case L'C': s.confirmAutoSend = true; break;
    case L'D': s.mode = 3; break;
    // Only -E calls readAnalysis: a result of 1 gives mode 2, anything else mode 4.
    case L'E': s.mode = readAnalysis() == 1 ? 2 : 4; break;
    case L'K': s.noQuestion = true; break;
    case L'O': s.keepDataFolder = true; break;
    case L'P': s.mode = 4; break;
    case L'R': s.uninstall = true; break;
    case L'S': s.silent = true; break;
    default: break;  // unknown letters are ignored
    }
}

}  // namespace

InstallerSwitches ParseSwitches(const std::vector<std::wstring>& args, unsigned long (*readAnalysis)())
{
    InstallerSwitches s;
    for (const auto& arg : args) {
        if (!arg.empty() && arg[0] == L'-') {
            // Only the second character counts, in either case, so -remove works as -R; a lone
            // dash is ignored.
            if (arg.size() > 1)
                ApplySwitch(arg[1], s, readAnalysis);
            continue;
        }
        s.keyPath = arg;
        s.hasKeyPath = true;
    }
    return s;
}
