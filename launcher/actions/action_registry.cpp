#include "action_registry.h"

#include <utility>

#include "action_dispatch.h"
#include "dialog_actions.h"
#include "dll_action.h"
#include "file_actions.h"
#include "keywords.h"
#include "install_records.h"
#include "program_actions.h"
#include "rerun_actions.h"
#include "variable_actions.h"

void RegisterActions()
{
    RegisterVariableActions();
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_MKDIR, DoMkdir},
        {ACT_RMDIR, DoRmdir},
        {ACT_FILECOPY, DoFileCopy},
        {ACT_WRITEPPSTRING, DoWritePPString},
        {ACT_DELETE_FOLDER, static_cast<ActionHandler>(DoDeleteFolder)},
        {ACT_OPEN, DoOpen},
        {ACT_APPL, DoAppl},
        {ACT_DLL, DoDLL},
        {ACT_SAVERERUN, DoSaveRerun},
        {ACT_DELETERERUN, DoDeleteRerun},
        {ACT_SAVE_ZORVIKLOG, DoSaveZorvikLog},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
    RegisterDialogActions();
}
