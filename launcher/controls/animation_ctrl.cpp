// The control exists even when its animation cannot play (a key, a frame or a file missing): it
// then paints nothing and ignores pause and resume, and the screen goes on.
#include "animation_ctrl.h"
#include <memory>
#include "animation_frames.h"
#include "control_host.h"
#include "control_kinds.h"
#include "control_window.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "image_table.h"
#include "kind_window.h"

namespace controls {
namespace {

// Plays a looped sequence of bitmaps in a window: WM_CREATE reads the animation file, loads the
// bitmaps and starts a timer, a tick of that timer advances the cursor and invalidates the window,
// and WM_PAINT draws the frame under the cursor. This state hangs on the control's record and is
// released just before the window. Pause and resume stop or restart the timer without touching the
// cursor, so play goes on from the frame where it stopped.
struct AnimationData : KindData {
    AnimationScript script;
    AnimationBitmaps bitmaps;
    FrameCursor cursor;
    bool playable = false;
    bool running = false;  // after a resume; the timer already runs from creation with this clear
    UINT_PTR timer = 0;
};

AnimationData* Data(DispCtrlRecord& r)
{
    return static_cast<AnimationData*>(r.data.get());
}

void LoadAnimationFrames(DispCtrlRecord& r, AnimationData& data)
{
    AnimationKeyReader keys = [&r](const wchar_t* key) {
        return Host().ReadIniKey(r.file.c_str(), L"ANIMATION", key, 4096);
    };
    // A refused script leaves playable false: no timer starts, and the handlers that test the flag
    // do nothing.
    if (!ReadAnimationScript(r.file, keys, data.script))
        return;
    data.playable = true;
    data.cursor = FrameCursor(static_cast<int>(data.script.frames.size()));
    data.bitmaps.Load(data.script.folder, Host().Images());
    data.timer = static_cast<UINT_PTR>(Host().NextTimerId());
    // An INTERVAL without digits was read as 0, which SetTimer raises to its 10 ms minimum.
    SetTimer(r.window, data.timer, static_cast<UINT>(data.script.interval), nullptr);
    InvalidateIfShown(r.window, &r.paint, TRUE);
}

void Paint(DispCtrlRecord& r, HDC dc)
{
    AnimationData* data = Data(r);
    if (!data || !data->playable)
        return;
    // The cursor counts from 1 and the vector from 0: with three frames it runs 1, 2, 3, 1, so the
    // index stays within 0 to 2. A playable script has at least one frame.
    const std::wstring& frame = data->script.frames[data->cursor.current() - 1];
    if (!DrawPlainBitmap(dc, r.client.left, r.client.top, data->bitmaps.Find(frame)))
        KVDebugLogFormat(L"DrawTransparentBitmap error = %d", static_cast<int>(GetLastError()));
}

void PauseOrResume(DispCtrlRecord& r, bool resume)
{
    AnimationData* data = Data(r);
    if (!data || !data->playable)
        return;
    // Setting a timer under the same id replaces the running one, so a resume without a pause
    // restarts the interval and adds no second timer.
    if (resume)
        SetTimer(r.window, data->timer, static_cast<UINT>(data->script.interval), nullptr);
    else
        KillTimer(r.window, data->timer);
    data->running = resume;
}

LRESULT CALLBACK AnimationWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DispCtrlRecord* r = KindRecord(window, message, kKindAnimation);
    if (!r)
        return ControlWindowTail(window, message, wParam, lParam, kKindAnimation);
    switch (message) {
    case WM_CREATE: {
        TakeWindow(*r, window);
        CreateBackBuffer(*r, r->client.right, r->client.bottom);
        auto data = std::make_unique<AnimationData>();
        AnimationData& d = *data;
        r->data = std::move(data);
        LoadAnimationFrames(*r, d);
        PostMessageW(Host().MainWindow(), WM_VIEW_ARMDEVICEARRIVAL, 0, 0);
        return 0;
    }
    case WM_TIMER:
        if (AnimationData* data = Data(*r); data && data->playable && wParam == data->timer) {
            data->cursor.Advance();
            InvalidateRect(window, &r->paint, TRUE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(*r, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case SCR_TO_VIEW_ANIMETION_CTRL:
        PauseOrResume(*r, lParam != 0);
        return 0;
    default:
        return ControlWindowTail(window, message, wParam, lParam, kKindAnimation);
    }
}

bool CreateAnimation(DispCtrlRecord& r)
{
    return CreateKindWindow(r, {kKindAnimation, AnimationWndProc, L"Druvex Animetion", WS_EX_TRANSPARENT, nullptr,
                                1}) != nullptr;
}

void DestroyAnimation(DispCtrlRecord& r)
{
    // This gives the frames' bitmaps back; a message that still reaches the window afterwards
    // finds no data and neither draws nor advances.
    r.data.reset();
    DestroyKindWindow(r);
}

}  // namespace

void SetAnimationRunning(HWND animation, bool running)
{
    if (animation)
        SendMessageW(animation, SCR_TO_VIEW_ANIMETION_CTRL, 0, running ? 1 : 0);
}

const KindOps* AnimationKindOps()
{
    static const KindOps ops{kKindAnimation, CreateAnimation, NoDraw, DestroyAnimation};
    return &ops;
}

}  // namespace controls
