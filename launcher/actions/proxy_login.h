// The web-proxy login of the downloads: one generic credential of the Windows credential store
// under the launcher's own target, handed to the downloads in PXUID (user) and PXPSD (password).
// The three actions and the download worker's retries share these routines; all of them run on
// the engine thread.
#pragma once
#include "action_dispatch.h"

class CScriptEngine;

// The credential target of the proxy login.
extern const wchar_t kProxyCredentialTarget[];

// LOADPROXY_INFO: PXUID and PXPSD from the stored login, both empty when there is none.
void LoadProxyInfo(CScriptEngine& engine);
// GETPROXY_INFO: asks the user with the system's credential prompt, owned by the main window.
// Sets GETPXRESULT (1 entered, 2 cancelled, 0 failed) and returns it; PXUID and PXPSD change only
// when the user entered a login. The action hides the main window while the prompt is up (the
// dispatcher shows it again); the download worker's retries keep it as it is.
int GetProxyInfo(CScriptEngine& engine, bool hideMainWindow);
// CONFIRMPROXY_INFO: lets the credential store keep the last entered login when the user ticked
// the prompt's save box.
void ConfirmProxyInfo(CScriptEngine& engine);

void DoLoadProxyInfo(CScriptEngine& engine, const ActionCall& call);
void DoGetProxyInfo(CScriptEngine& engine, const ActionCall& call);
void DoConfirmProxyInfo(CScriptEngine& engine, const ActionCall& call);
