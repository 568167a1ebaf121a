// Writing the consent answers into a confirmed printer through QalvoDevice.
#pragma once
#include <windows.h>
#include <map>
#include <string>

#include "library_holder.h"

namespace consent {

struct PrinterTarget {
    std::wstring name;
    bool usb = false;
};

// Item id -> value (answer code, or the number for items 3 and 6).
using ConsentItems = std::map<int, DWORD>;

// The printer's capability list for the item names the value text as a whole token.
bool DeviceAcceptsValue(LibraryHolder& holder, int itemId, const wchar_t* valueText, const PrinterTarget& printer);

// Every item of the group is accepted by the printer's capability lists (one query for the group).
bool ValidateConsentItems(LibraryHolder& holder, const ConsentItems& group, const PrinterTarget& printer);

bool SendConsentTypeB(LibraryHolder& holder, const PrinterTarget& printer, DWORD serviceCode);
bool SendConsentTypeC(LibraryHolder& holder, const ConsentItems& items, const PrinterTarget& printer);

}  // namespace consent
