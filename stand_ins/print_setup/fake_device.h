// Test devices and ports in the prefix: a present device node with hardware ids and a "PortName"
// in its hardware key, as a plugged-in printer leaves it, and local printer ports.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace printsetup {

// Creates a root-enumerated present device "ROOT\<base>\nnnn" of the class; returns its instance
// id, empty on failure (GetLastError tells why).
std::wstring AddFakeDevice(const GUID& deviceClass, const std::wstring& base,
                           const std::vector<std::wstring>& hardwareIds, const std::wstring& portName);
// Removes the device with this instance id; true when it is gone.
bool RemoveFakeDevice(const std::wstring& instanceId);
// Removes every device "ROOT\<base>\..." (left behind by an earlier run); returns how many.
int RemoveFakeDevices(const std::wstring& base);
// The device's friendly name (set by a driver update); empty when none.
std::wstring FakeDeviceFriendlyName(const std::wstring& instanceId);

// A fake device for the length of a scope.
class ScopedFakeDevice {
public:
    ScopedFakeDevice(const GUID& deviceClass, const std::wstring& base, const std::vector<std::wstring>& hardwareIds,
                     const std::wstring& portName)
        : instanceId_(AddFakeDevice(deviceClass, base, hardwareIds, portName))
    {
    }
    ~ScopedFakeDevice()
    {
        if (!instanceId_.empty())
            RemoveFakeDevice(instanceId_);
    }
    ScopedFakeDevice(const ScopedFakeDevice&) = delete;
    ScopedFakeDevice& operator=(const ScopedFakeDevice&) = delete;
    bool ok() const { return !instanceId_.empty(); }
    const std::wstring& instanceId() const { return instanceId_; }

private:
    std::wstring instanceId_;
};

// Adds a port to the spooler's local port monitor; true when it exists afterwards.
bool AddLocalPort(const std::wstring& name);
bool DeleteLocalPort(const std::wstring& name);

class ScopedLocalPort {
public:
    explicit ScopedLocalPort(std::wstring name) : name_(std::move(name)), ok_(AddLocalPort(name_)) {}
    ~ScopedLocalPort() { DeleteLocalPort(name_); }
    ScopedLocalPort(const ScopedLocalPort&) = delete;
    ScopedLocalPort& operator=(const ScopedLocalPort&) = delete;
    bool ok() const { return ok_; }

private:
    std::wstring name_;
    bool ok_;
};

}  // namespace printsetup
