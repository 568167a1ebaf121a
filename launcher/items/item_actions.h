// The item selection and summary actions: what the user selected, how much room, time and how
// many steps it needs, and which kinds of items are installed. They read and write only script
// variables and walk the install-item table in table order.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

class KV4VARMACRO;

struct SelectedItems {
    DWORD count = 0;               // present items whose SELECT is not 0
    bool needsSupportList = false; // one of them needs the driver-support list
    bool ownDownload = false;      // the item with a download action of its own is among them
};

SelectedItems GetSelectedItems(KV4VARMACRO& variables);

void ItemInfo(KV4VARMACRO& variables);      // ITEMINFO
void ItemInfoEasy(KV4VARMACRO& variables);  // ITEMINFO_EASY
// ITEMINFO_INSTALLED; each piece of the earlier INSTALLEDITEM passes through expand.
void ItemInfoInstalled(KV4VARMACRO& variables, const std::function<std::wstring(const std::wstring&)>& expand);
void InitProgress(KV4VARMACRO& variables);  // INITPROGRESS
void CheckAllOn(KV4VARMACRO& variables);    // CHECK_ALLON
void CheckAllOff(KV4VARMACRO& variables);   // CHECK_ALLOFF

// Registers the handlers of the actions above with the dispatcher.
void RegisterItemActions();
