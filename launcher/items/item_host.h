// What the install items need from the layers above them: the download of an item's manage
// document, which the downloads do. The shell installs its host at start; without it no document
// arrives and an online item list reports no connection.
#pragma once
#include "host_slot.h"

class CScriptEngine;

class ItemHost {
public:
    virtual ~ItemHost() = default;

    // The manage document of an application; true when it arrived, then <appId>.XMLURL names the
    // local file.
    virtual bool FetchManageDocument(CScriptEngine& engine, const wchar_t* appId, const wchar_t* url) = 0;
};

class DetachedItemHost : public ItemHost {
public:
    bool FetchManageDocument(CScriptEngine&, const wchar_t*, const wchar_t*) override { return false; }
};

using ItemHostSlot = HostSlot<ItemHost, DetachedItemHost>;
