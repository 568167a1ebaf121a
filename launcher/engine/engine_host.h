// What the engine needs from the program above it: the start-up variables, the product documents,
// the download work folders and the check of a rerun file. The shell installs its host at start;
// without it the engine leaves those steps out.
#pragma once
#include <string>

#include "host_slot.h"

class CScriptEngine;

class EngineHost {
public:
    virtual ~EngineHost() = default;

    // Fills the predefined variables; run by Start on the interface thread before the thread starts.
    virtual void InitVariables(CScriptEngine& engine) = 0;
    // Sets SCREENWIDTH and the other screen variables again after a resume replaced the store.
    virtual void SetScreenVariables(CScriptEngine& engine) = 0;
    // Frees the product record of the disc-information document; run by the destructor.
    virtual void ReleaseProductInfo(CScriptEngine& engine) = 0;
    // Deletes a download work folder with its contents; run by the destructor.
    virtual void DeleteFolder(const std::wstring& folder) = 0;
    // At a resume: whether a variable of the rerun file, and its starting procedure, are the ones
    // this launcher saved.
    virtual bool AcceptRerunVariable(const std::wstring& name, const std::wstring& value) = 0;
    virtual bool AcceptRerunStart(const std::wstring& procedure) = 0;
};

// No start-up variables, nothing to release, the work folders kept, everything in a rerun file taken.
class DetachedEngineHost : public EngineHost {
public:
    void InitVariables(CScriptEngine&) override {}
    void SetScreenVariables(CScriptEngine&) override {}
    void ReleaseProductInfo(CScriptEngine&) override {}
    void DeleteFolder(const std::wstring&) override {}
    bool AcceptRerunVariable(const std::wstring&, const std::wstring&) override { return true; }
    bool AcceptRerunStart(const std::wstring&) override { return true; }
};

using EngineHostSlot = HostSlot<EngineHost, DetachedEngineHost>;
