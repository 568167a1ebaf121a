// Deletion of the medium checker's work folder.
#pragma once
#include <string>

namespace shell {

// Deletes the files of the folder and its sub-folders, then the emptied folders and the folder
// itself; a file that cannot be deleted is left (and with it the folders that hold it) and the
// walk goes on. Refuses what IsDeletableFolder refuses (empty, relative, root and unexpanded
// paths); a folder that is a link is removed as a link, never walked.
bool DeleteFolderFiles(const std::wstring& folder);

}  // namespace shell
