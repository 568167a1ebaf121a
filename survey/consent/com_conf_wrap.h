// A fresh, zero-filled connection record per printer call, with the cancel check the
// transport asks (never cancelled here: no cancel event is attached).
#pragma once
#include <windows.h>

#include "outside_api.h"

namespace consent {

class TessComConfWrap {
public:
    TessComConfWrap();
    virtual ~TessComConfWrap() = default;
    TessComConfWrap(const TessComConfWrap&) = delete;
    TessComConfWrap& operator=(const TessComConfWrap&) = delete;

    virtual bool IsCancelled() const;

    TessComConf* conf() { return &conf_; }
    void AttachCancelEvent(HANDLE event) { cancelEvent_ = event; }

private:
    TessComConf conf_;
    HANDLE cancelEvent_ = nullptr;
};

enum class CallKind { Query, DeviceWrite };

// Connection type 5 for a USB port, else 4; the printer name (at most 255 characters);
// retry count and link word 0 and 0 for a Tessline query, 3 and 1 for QalvoDevice calls.
void FillComConf(TessComConfWrap& wrap, const wchar_t* printerName, bool usb, CallKind kind);

}  // namespace consent
