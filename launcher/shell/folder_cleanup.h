// Deletion of the medium checker's work folder.
#pragma once
#include <string>

namespace shell {

// Deletes the files of the folder and its sub-folders (and the emptied sub-folders); a file
// that cannot be deleted is left and the walk goes on. Refuses what IsDeletableFolder refuses
// (empty, relative, root and unexpanded paths).
bool DeleteFolderFiles(const std::wstring& folder);

}  // namespace shell
