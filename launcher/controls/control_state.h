// The state of a control record: what the record's `state` holds. Skin buttons use Off, On,
// the disabled pair and OffHover; check boxes and radio buttons use all eight.
#pragma once

namespace controls {

enum ControlState : int {
    kStateOff = 0,          // normal, or off
    kStateOn = 1,           // pressed, or on
    kStateDisabledOff = 2,  // disabled and off
    kStateDisabledOn = 3,   // disabled and on
    kStateOnHover = 4,      // on with the pointer over it
    kStateOffHover = 5,     // hover, or off with the pointer over it
    kStateOnHeld = 6,       // on while the mouse button is held on it
    kStateOffHeld = 7,      // off while the mouse button is held on it
};
constexpr int kControlStateCount = 8;

inline bool IsDisabledState(int state)
{
    return state == kStateDisabledOff || state == kStateDisabledOn;
}

// On or on with the pointer over it: a checked check box, the chosen radio button.
inline bool IsCheckedState(int state)
{
    return state == kStateOn || state == kStateOnHover;
}

// The state the main window reports with DCN_STATE: the hover states count as their plain ones.
inline int ReportedState(int state)
{
    return state == kStateOnHover ? kStateOn : state == kStateOffHover ? kStateOff : state;
}

// The initial state of a record from its ENABLE and FLAG keys.
inline int InitialState(bool enabled, bool flag)
{
    if (enabled)
        return flag ? kStateOn : kStateOff;
    return flag ? kStateDisabledOn : kStateDisabledOff;
}

}  // namespace controls
