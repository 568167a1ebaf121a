/*
 * Connects action numbers to the functions that carry them out. The variable actions register
 * themselves first, then a local table is walked row by row, and the dialog actions come last. A
 * number reaches the dispatcher from here only through one of these three steps, so a new action
 * needs a row in the table or a place in one of the two family functions.
 */
#include "action_registry.h"

#include <utility>

#include "action_dispatch.h"
#include "dialog_actions.h"
#include "dll_action.h"
#include "drive_actions.h"
#include "file_actions.h"
#include "keywords.h"
#include "install_records.h"
#include "language_actions.h"
#include "program_actions.h"
#include "progress_actions.h"
#include "proxy_login.h"
#include "rerun_actions.h"
#include "system_actions.h"
#include "variable_actions.h"

void RegisterActions()
{
    RegisterVariableActions();
    // The cast on DoDeleteFolder picks the overload that has the handler's signature.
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
        {ACT_LANGUAGE, DoLanguage},
        {ACT_COUNTRY, DoCountry},
        {ACT_SETCOUNTRYLIST, DoSetCountryList},
        {ACT_DISKSPACE, DoDiskSpace},
        {ACT_DRIVELETTER, DoDriveLetter},
        {ACT_DRIVEINFO, DoDriveInfo},
        {ACT_PROGRESS, DoProgress},
        {ACT_TIMER, DoTimer},
        {ACT_GET_INTERNET_CONNECTION_STATE, DoGetInternetConnectionState},
        {ACT_DLLARBITRATE, DoDllArbitrate},
        {ACT_LOADPROXY_INFO, DoLoadProxyInfo},
        {ACT_GETPROXY_INFO, DoGetProxyInfo},
        {ACT_CONFIRMPROXY_INFO, DoConfirmProxyInfo},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
    RegisterDialogActions();
}
