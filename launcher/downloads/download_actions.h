// The download actions: APPDOWNLOADDLG and VESSARIDOWNLOAD build a list of the selected packages
// and ask the main window for the download window; INITITEM's manage documents and STARTLATESTDL's
// newer disc-information document run without a window; CREATEPROGRESSDLG and UPDATEPROGRESSDLG
// hand the five-text bundle to the install-progress window.
#pragma once
#include <windows.h>

#include <string>

#include "action_dispatch.h"

class CScriptEngine;

// The five texts of the download and install-progress windows, one after another, each ended by
// a NUL (at most 8192 characters in all).
std::wstring BuildTextBundle(CScriptEngine& engine);

void DoAppDownloadDlg(CScriptEngine& engine, const ActionCall& call);
void DoVessariDownload(CScriptEngine& engine, const ActionCall& call);
void DoCreateProgressDlg(CScriptEngine& engine, const ActionCall& call);
void DoUpdateProgressDlg(CScriptEngine& engine, const ActionCall& call);
void DoStartLatestDl(CScriptEngine& engine, const ActionCall& call);

// The manage document of an application into SRC\DL_APPXML\<appId>; true when it arrived, then
// <appId>.XMLURL names the local file.
bool DownloadAppXml(CScriptEngine& engine, const wchar_t* appId, const wchar_t* url);
// The newer disc-information document into SRC\LATEST_XML; true when it arrived, then
// LATEST_XML.PATH names it.
bool DownloadLatestXml(CScriptEngine& engine, const std::wstring& url);

// The address of the latest document as the launcher asks for it: the whole text in lower case,
// character by character (the servers of the maker's media hold the documents under those names).
std::wstring LatestXmlAddress(const std::wstring& address);

// Registers UNZIPINSTALL and the download and item actions.
void RegisterDownloadActions();
