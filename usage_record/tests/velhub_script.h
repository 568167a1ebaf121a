// Scripts the Velhub stand-in: the answers per port go into an INI file in a temp folder, and
// VELHUB_STANDIN_INI points the stand-in (loaded into this process or a child) at it.
#pragma once
#include <string>

#include "test_support.h"

namespace recordtest {

struct PrinterAnswers {
    std::string pli = "PLI:PAGES=1234;INK=C50,M40,Y30,K20;";
    std::string model = "Brivane PX-7";
    std::string serial = "SN0042X";
    std::string romVersion = "1.02.03";
    bool hasPli = true, hasModel = true, hasSerial = true, hasRomVersion = true, opens = true;
};

class VelhubScript {
public:
    VelhubScript();
    ~VelhubScript();
    void SetPort(const std::string& port, const PrinterAnswers& answers);
    int Counter(const char* name) const;
    const std::wstring& iniPath() const { return ini_; }

private:
    testsupport::TempDir dir_{L"velhub"};
    std::wstring ini_;
};

// Puts the full (or the partial) stand-in into the system folder as VELHUB.DLL.
bool InstallVelhub(bool partial = false);
bool RemoveVelhub();
// The same for another folder (beside the test program, a current folder).
bool PlaceVelhubIn(const std::wstring& folder, bool partial = false);
bool RemoveVelhubFrom(const std::wstring& folder);

}  // namespace recordtest
