// What the printer tests share: driver INF files written to a scratch folder, and clean-up of the
// queues that a test's installation leaves on the prefix's spooler.
#pragma once
#include <string>
#include <vector>

#include "test_support.h"

namespace printertest {

// The [Version] and [Strings] sections around the given [Manufacturer] line and model sections;
// the provider is "Brivane" (written as %BRIVANE%).
std::string InfText(const std::string& manufacturerLine, const std::string& modelSections);
// An INF with one undecorated models section "Brivane" holding the given model lines.
std::string SimpleInf(const std::string& modelLines);
std::wstring WriteInf(const testsupport::TempDir& folder, const wchar_t* name, const std::string& text);
// The ASCII text of a path, as the stand-ins note it in their logs.
std::string Narrow(const std::wstring& text);

// Deletes the named queues now and at scope exit.
class QueueCleanup {
public:
    explicit QueueCleanup(std::vector<std::wstring> names);
    ~QueueCleanup();
    QueueCleanup(const QueueCleanup&) = delete;
    QueueCleanup& operator=(const QueueCleanup&) = delete;

private:
    std::vector<std::wstring> names_;
};

// The default printer, put back at scope exit.
class DefaultPrinterKeeper {
public:
    DefaultPrinterKeeper();
    ~DefaultPrinterKeeper();
    DefaultPrinterKeeper(const DefaultPrinterKeeper&) = delete;
    DefaultPrinterKeeper& operator=(const DefaultPrinterKeeper&) = delete;

private:
    std::wstring previous_;
};
std::wstring CurrentDefaultPrinter();
// The port of the named queue; empty when there is no such queue.
std::wstring FindQueueOnPort(const std::wstring& queue);

}  // namespace printertest
