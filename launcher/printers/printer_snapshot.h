// The printer queues of the spooler: snapshots before and after an installation, and look-ups.
#pragma once
#include <set>
#include <string>

// Printer names ordered by their UTF-16 code units.
using PrinterSnapshot = std::set<std::wstring>;

// The names of the local printers; empty on any failure.
PrinterSnapshot TakePrinterSnapshot();
// Removes every name of before from after; returns how many remain.
size_t DiffPrinterSnapshot(const PrinterSnapshot& before, PrinterSnapshot& after);
// True when a local printer has this name (without regard to case). Names of 260 characters or
// more are never installed.
bool IsPrinterInstalled(const std::wstring& name);
// Makes the printer the default one; failures are silent.
void SetDefaultPrinterByName(const std::wstring& name);
// The first local printer whose driver is the model and whose port is the port cut at its first
// colon (both without regard to case); empty when none.
std::wstring FindPrinterByDriverPort(const std::wstring& port, const std::wstring& model);
