/*
 * Fills the connection record for one printer call and answers the transport's cancel poll.
 * FillComConf stores the wrapper's own address as the callback context, so the wrapper must
 * outlive the call that uses the record.
 */
#include "com_conf_wrap.h"

#include <cwchar>
#include <iterator>

namespace consent {

namespace {

// C calling convention, as the transport calls it.
int CancelCheck(void* context)
{
    return static_cast<const TessComConfWrap*>(context)->IsCancelled() ? 1 : 0;
}

}  // namespace

TessComConfWrap::TessComConfWrap() : conf_{} {}

bool TessComConfWrap::IsCancelled() const
{
    return cancelEvent_ && WaitForSingleObject(cancelEvent_, 0) == WAIT_OBJECT_0;
}

void FillComConf(TessComConfWrap& wrap, const wchar_t* printerName, bool usb, CallKind kind)
{
    TessComConf& conf = *wrap.conf();
    conf.connection = usb ? 5 : 4;
    wcsncpy(conf.address, printerName ? printerName : L"", std::size(conf.address) - 1);
    // wcsncpy adds no terminator to a name it cuts short, so the last element is set here.
    conf.address[std::size(conf.address) - 1] = L'\0';
    conf.cancelCheck = CancelCheck;
    conf.cancelContext = &wrap;
    const bool query = kind == CallKind::Query;
    conf.retryCount = query ? 0 : 3;
    conf.link = query ? 0 : 1;
}

}  // namespace consent
