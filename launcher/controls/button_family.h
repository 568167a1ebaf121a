// The skinned button family: bitmap button, check box and radio button.
#pragma once
#include <string>
#include "disp_ctrl_record.h"

namespace controls {

std::wstring ButtonImagePath(const DispCtrlRecord& record, wchar_t piece, int state);
// Image of a check box or radio button for its state; empty when no row fits.
std::wstring CheckImagePath(const DispCtrlRecord& record, const wchar_t* prefix);

}  // namespace controls
