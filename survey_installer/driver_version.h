// The version of an installed copy: field 2 of [VERSION] DriverVer of its SETUP.INI.
#pragma once
#include <string>

struct CopyVersion {
    long parts[3] = {0, 0, 0};
    int count = 0;
};

// Numbers as C integer literals (0x.. and 0.. honoured) separated by runs of tabs, blanks
// and points; at most three are read.
CopyVersion ParseCopyVersion(const std::wstring& text);
// Installer: newer than 6.7.0. Pre-installer (third number not read): newer than 6.7.
bool IsNewerThanInstaller(const CopyVersion& v);
bool IsNewerThanPreinstaller(const CopyVersion& v);
// Field 2 of DriverVer of the SETUP.INI in the target folder of section UNINSTALLER of the
// open control file; empty when that file cannot be read.
std::wstring InstalledCopyVersionText(void* inf);
