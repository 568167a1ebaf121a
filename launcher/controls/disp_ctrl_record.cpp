// Defaults of the records that the screen loader fills.
#include "disp_ctrl_record.h"

namespace controls {

void InitDispCtrlRecord(DispCtrlRecord& record)
{
    record = DispCtrlRecord{};
}

std::unique_ptr<TextRecord> NewTextRecord()
{
    return std::make_unique<TextRecord>();
}

}  // namespace controls
