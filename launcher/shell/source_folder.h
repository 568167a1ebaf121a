// Where the medium is: the source folder and the launcher INI.
#pragma once

namespace shell {

// No source folder, none given, no launcher INI.
void ResetSourceFolder();
// Takes the source folder from the command line when its first argument exists.
void ReadSourceFolder(const wchar_t* commandLine);
// The launcher INI path from the source folder (or the program's folder, which then becomes the
// source folder); false when it does not fit or, in the program's folder, does not exist.
bool CInfoGetKvsetPas();

const wchar_t* SourceFolder();
// Whether the source folder came from the command line.
bool SourceGiven();
const wchar_t* LauncherIniPath();

}  // namespace shell
