// The printer ports offered by the port selection dialog.
#pragma once
#include <string>
#include <vector>

struct PortInfo {
    std::wstring name;
    std::wstring description;
};

// Entries "name" + '"' + two blanks + "(description)"; the quote separates the name.
struct PortList {
    std::vector<std::wstring> entries;
    size_t longest = 0;  // length of the longest entry, plus one
};

// Leaves out the ports that the dialog never offers (USB, IEEE 1394 and the fax link ports) and
// builds the entries; an entry of more than 256 characters empties the whole list.
PortList BuildPortList(const std::vector<PortInfo>& ports);
// "LPT" ports first (case-sensitive), each group by UTF-16 code units.
void SortPortList(PortList& list);
// The local ports as the spooler reports them; empty on failure.
std::vector<PortInfo> EnumLocalPorts();
// Enumerates, builds and sorts.
PortList EnumPrinterPorts();

// The port name of an entry (before the quote); empty when the quote is missing.
std::wstring PortNameOf(const std::wstring& entry);
// What the list box shows: the entry without its quote; empty when the quote is missing or first.
std::wstring DisplayTextOf(const std::wstring& entry);
// Index of the entry to preselect: "LPT1:", else "FILE:" (without regard to case), else 0.
size_t PreselectedPort(const PortList& list);
