// The worker writes the probe's results before it signals the event; the main thread reads them
// only after a successful wait. The event exists before the worker does, so a wait never finds
// it missing. The probe state, library holder included, is shared with the worker, so a worker
// that outlives a bounded join still writes into live memory and runs in a loaded library.
#include "agreement_sender.h"

#include <cwchar>

#include "com_conf_wrap.h"
#include "consent_items.h"
#include "consent_write.h"
#include "printer_probe.h"

namespace consent {

struct AgreementSender::Probe {
    explicit Probe(std::shared_ptr<LibraryHolder> h) : holder(std::move(h)) {}
    std::shared_ptr<LibraryHolder> holder;
    win::UniqueHandle done;
    DefaultPrinterFacts facts;
    int agreementType = kAgreementNone;
};

namespace {

int AgreementTypeOf(const wchar_t* text)
{
    if (!text)
        return kAgreementNone;
    if (_wcsicmp(text, L"typeB") == 0)
        return kAgreementTypeB;
    if (_wcsicmp(text, L"typeC") == 0)
        return kAgreementTypeC;
    return kAgreementNone;
}

}  // namespace

bool QueryPliType(LibraryHolder& holder, const wchar_t* printerName, int& agreementType, bool usb)
{
    TessComConfWrap wrap;
    auto record = std::make_unique<TessPliCapabilities>();
    *record = {};
    FillComConf(wrap, printerName, usb, CallKind::Query);
    if (!holder.LoadTessline())
        return false;
    const TesslineApi& api = *holder.tessline();
    if (api.tessPliGetCapabilities(wrap.conf(), record.get()) != 0)
        return false;
    agreementType = AgreementTypeOf(record->agreementType);
    api.tessPliFreeCapabilities(record.get());
    return true;
}

AgreementSender::AgreementSender(std::shared_ptr<LibraryHolder> holder)
    : probe_(std::make_shared<Probe>(std::move(holder)))
{
}

AgreementSender::~AgreementSender()
{
    Join(kJoinLimitMs);
}

bool AgreementSender::Start()
{
    probe_->done.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!probe_->done)
        return false;
    auto* shared = new std::shared_ptr<Probe>(probe_);
    thread_.reset(CreateThread(nullptr, 0, ThreadProc, shared, 0, nullptr));
    if (!thread_) {
        delete shared;
        SetEvent(probe_->done.get());
        return false;
    }
    return true;
}

bool AgreementSender::Join(DWORD milliseconds)
{
    if (!thread_)
        return true;
    if (WaitForSingleObject(thread_.get(), milliseconds) != WAIT_OBJECT_0)
        return false;
    thread_.reset();
    return true;
}

HANDLE AgreementSender::event() const
{
    return probe_->done.get();
}

int AgreementSender::agreementType() const
{
    return probe_->agreementType;
}

const std::wstring& AgreementSender::defaultPrinterName() const
{
    return probe_->facts.defaultName;
}

DWORD WINAPI AgreementSender::ThreadProc(void* parameter)
{
    std::unique_ptr<std::shared_ptr<Probe>> owner(static_cast<std::shared_ptr<Probe>*>(parameter));
    Probe& probe = **owner;
    if (ProbeDefaultPrinter(probe)) {
        int type = probe.agreementType;
        if (QueryPliType(*probe.holder, probe.facts.printerName.c_str(), type, probe.facts.usb))
            probe.agreementType = type;
    }
    SetEvent(probe.done.get());
    return 0;
}

// The default printer is queried only when the spooler shows it online and talking to the
// maker's language monitor.
bool AgreementSender::ProbeDefaultPrinter(Probe& probe)
{
    return consent::ProbeDefaultPrinter(probe.facts) && !(probe.facts.status & kPrinterStatusOffline) &&
           probe.facts.languageMonitor;
}

void AgreementSender::SendConsent(LibraryHolder& holder, bool service, bool analysis, DWORD version) const
{
    const PrinterTarget printer{probe_->facts.printerName, probe_->facts.usb};
    const DWORD serviceCode = service ? kAgree : kDisagree;
    const ConsentItems items = {
        {kItemMarker, kMarker3050},
        {kItemService, serviceCode},
        {kItemAnalysis, analysis ? kAgree : kDisagree},
        {kItemPolicyVersion, version},
    };
    if (probe_->agreementType == kAgreementTypeB)
        SendConsentTypeB(holder, printer, serviceCode);
    else if (probe_->agreementType == kAgreementTypeC)
        SendConsentTypeC(holder, items, printer);
}

}  // namespace consent
