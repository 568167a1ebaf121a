// The checker's work folder comes from a script variable: the delete takes the same safe form as
// DELETE_FOLDER (no relative, root or unexpanded path, links removed and never walked, files in
// use tried a bounded number of times). The folder itself goes once it is empty.
#include "folder_cleanup.h"

#include "file_actions.h"

namespace shell {

bool DeleteFolderFiles(const std::wstring& folder)
{
    return DeleteScriptFolder(folder, 1, L"DeleteFolderFiles");
}

}  // namespace shell
