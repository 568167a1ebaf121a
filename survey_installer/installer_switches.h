// The installer's command line: switches chosen by their second character, the caller's key.
#pragma once
#include <string>
#include <vector>

struct InstallerSwitches {
    int mode = 0;  // install mode 0..4
    bool confirmAutoSend = false;  // -C
    bool noQuestion = false;       // -K
    bool keepDataFolder = false;   // -O
    bool uninstall = false;        // -R
    bool silent = false;           // -S
    std::wstring keyPath;
    bool hasKeyPath = false;
};

// Arguments after the program name. analysis is the consent store's ANALYSIS, read by -E.
InstallerSwitches ParseSwitches(const std::vector<std::wstring>& args, unsigned long (*readAnalysis)());
