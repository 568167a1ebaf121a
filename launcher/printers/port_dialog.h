// The printer-port selection dialog: the spooler's ports in a list, Back and Next.
#pragma once
#include <windows.h>
#include <string>

#include "port_list.h"

struct PortDialogTexts {
    std::wstring caption;  // KVM2101
    std::wstring label;    // KVM2102
    std::wstring back;     // KVM0005
    std::wstring next;     // KVM0006
    std::wstring fontName;
    BYTE charset = DEFAULT_CHARSET;
};

enum class PortDialogResult { Next = 0, Back = 1 };

// Runs the modal dialog (template from resources, right-to-left twin on request) owned by owner.
// Next makes selectedPort the chosen port's name; Back leaves it as it was.
PortDialogResult RunPortSelectDialog(HWND owner, HINSTANCE resources, bool rightToLeft, const PortDialogTexts& texts,
                                     const PortList& ports, std::wstring& selectedPort);
