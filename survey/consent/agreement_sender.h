// The printer probe of a run without arguments (worker thread) and the consent write into the
// confirmed printer (main thread).
#pragma once
#include <windows.h>
#include <memory>
#include <string>

#include "library_holder.h"
#include "win_handles.h"

namespace consent {

inline constexpr DWORD kJoinLimitMs = 30000;  // the probe's transport gives up well before

enum AgreementType { kAgreementNone = 1, kAgreementTypeB = 2, kAgreementTypeC = 3 };

// The capability query through Tessline: "typeB" -> 2, "typeC" -> 3, anything else -> 1.
// True when the query itself succeeded; the type is left as it was otherwise.
bool QueryPliType(LibraryHolder& holder, const wchar_t* printerName, int& agreementType, bool usb);

// The probe shares its library holder: a worker that outlives a bounded join keeps the holder,
// and with it Tessline, loaded for as long as it may still run inside the library, also after
// every other owner let go at the end of the program.
class AgreementSender {
public:
    explicit AgreementSender(std::shared_ptr<LibraryHolder> holder);
    ~AgreementSender();
    AgreementSender(const AgreementSender&) = delete;
    AgreementSender& operator=(const AgreementSender&) = delete;

    // Creates the event, then the worker; false when either cannot be made.
    bool Start();
    // Joins the worker within the limit; false when it is still running.
    bool Join(DWORD milliseconds);

    HANDLE event() const;
    // Read only after event() is signalled.
    int agreementType() const;
    const std::wstring& defaultPrinterName() const;

    void SendConsent(LibraryHolder& holder, bool service, bool analysis, DWORD version) const;

private:
    struct Probe;
    static DWORD WINAPI ThreadProc(void* parameter);
    static bool ProbeDefaultPrinter(Probe& probe);

    std::shared_ptr<Probe> probe_;
    win::UniqueHandle thread_;
};

}  // namespace consent
