// What the actions need from the layers above them: the modal dialogs that the engine thread opens
// itself (the shell's), and the folders of the engine's current download list (the downloads').
// The shell installs its host at start; without it the three dialog actions report failure and
// only the folders the variables and the engine name hold downloads.
#pragma once
#include <string>
#include <vector>

#include "host_slot.h"

class CScriptEngine;

class ActionHost {
public:
    virtual ~ActionHost() = default;

    virtual int OpenReadme(const std::wstring& path) = 0;  // IDOK when shown, 0 when not
    virtual int OpenTriButtonDialog() = 0;                 // 1, 2, or 0 when not set up
    virtual int OpenTwinButtonDialog() = 0;                // IDOK, IDCANCEL, or 0 when not set up
    // The folders of the current list: its work folder, each item's folder, file and extraction.
    virtual std::vector<std::wstring> DownloadListFolders(CScriptEngine& engine) = 0;
};

class DetachedActionHost : public ActionHost {
public:
    int OpenReadme(const std::wstring&) override { return 0; }
    int OpenTriButtonDialog() override { return 0; }
    int OpenTwinButtonDialog() override { return 0; }
    std::vector<std::wstring> DownloadListFolders(CScriptEngine&) override { return {}; }
};

using ActionHostSlot = HostSlot<ActionHost, DetachedActionHost>;
