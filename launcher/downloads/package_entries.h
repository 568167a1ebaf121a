// The launcher's own look at a downloaded package before the unzip library gets it. The library is
// an outside one and may trust the names in its packages, so every name an entry carries (in the
// central directory, in the local header the directory points to, in a Unicode Path field), read
// in each code page a library may read it in, must stay inside the folder the package is
// extracted into.
#pragma once
#include <windows.h>

#include <string>

#include "win_handles.h"

enum class PackageVerdict {
    Safe,
    Unreadable,   // no central directory that can be read whole (or one the launcher does not read)
    UnsafeEntry,  // an entry would land outside the folder, or is a link
};

struct PackageCheck {
    PackageVerdict verdict = PackageVerdict::Unreadable;
    std::wstring entry;  // the refused name as read
};

// Reads the package's entries. held keeps the package open for reading, with writing and deleting
// shared out, so that the library reads the package that was checked.
PackageCheck CheckPackageEntries(const std::wstring& package, const std::wstring& target, win::UniqueFile& held);

// An entry name (slashes or backslashes) is refused when it is empty, absolute, names a drive or
// a stream, has a ".." part, holds a NUL, or would otherwise lead outside the target folder.
bool IsSafeEntryName(const std::wstring& name, const std::wstring& target);

// The reason of a refusal, for the log.
std::wstring PackageCheckText(const PackageCheck& check);
