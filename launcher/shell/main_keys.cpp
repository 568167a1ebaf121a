// A key that goes down within 150 milliseconds of the last key up is taken for the key repeat of
// a held key and dropped, as are the key ups of the keys so dropped.
#include "main_keys.h"

#include "focus_keys.h"
#include "machine_table.h"

namespace shell {
namespace {

constexpr DWORD kDebounceMs = 150;
constexpr DWORD kNoKeyUp = 0xFFFFFFFF;

struct MainKeys {
    bool building = true;
    bool keyDown = false;
    bool repeatSuppress = false;
    DWORD lastKeyUp = kNoKeyUp;
};

MainKeys& Keys()
{
    static MainKeys keys;
    return keys;
}

}  // namespace

void ResetMainKeys()
{
    Keys() = MainKeys();
}

void HoldInputUntilScreenBuilt()
{
    MainKeys& k = Keys();
    k.repeatSuppress = true;
    k.keyDown = false;
    k.building = true;
    FlushInputMessages();
}

void ReleaseInputOfBuiltScreen()
{
    Keys().building = false;
    FlushInputMessages();
}

bool ScreenBuilding()
{
    return Keys().building;
}

LRESULT OnMainKeyDown(WPARAM key)
{
    MainKeys& k = Keys();
    if (k.keyDown || k.building)
        return 0;
    DWORD now = Machine().tickCount();
    if (k.lastKeyUp != kNoKeyUp && now - k.lastKeyUp < kDebounceMs) {
        if (!k.repeatSuppress)
            k.repeatSuppress = true;
        else
            k.lastKeyUp = now;
        return 0;
    }
    k.repeatSuppress = false;
    OnCtrlKeyDown(key);
    k.keyDown = true;
    return 0;
}

LRESULT OnMainKeyUp(WPARAM key)
{
    MainKeys& k = Keys();
    if (!k.keyDown) {
        if (key == VK_RETURN || key == VK_SPACE) {
            k.repeatSuppress = false;
            k.lastKeyUp = Machine().tickCount();
        }
        return 0;
    }
    if (k.building || k.repeatSuppress)
        return 0;
    OnCtrlKeyUp(key);
    k.repeatSuppress = false;
    ReleasePushedButtons();
    k.keyDown = false;
    k.lastKeyUp = Machine().tickCount();
    return 0;
}

}  // namespace shell
