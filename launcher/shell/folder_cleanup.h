// Deletion of the medium checker's work folder.
#pragma once
#include <string>

namespace shell {

// True for a full path below a drive or share root: "X:\dir..." or "\\server\share\dir...".
bool IsDeletableFolder(const std::wstring& folder);
// Deletes the files of the folder and its sub-folders (and the emptied sub-folders); a file
// that cannot be deleted is left and the walk goes on. Refuses empty, relative and root paths.
bool DeleteFolderFiles(const std::wstring& folder);

}  // namespace shell
