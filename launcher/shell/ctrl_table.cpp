// The control table of the current screen: panes in order, controls in order within a pane.
// Screen order is pane order, then control order within a pane, wrapping at both ends.
#include "ctrl_table.h"

#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

#include "animation_ctrl.h"
#include "control_kinds.h"
#include "gdi_objects.h"
#include "launcher_module.h"
#include "main_surfaces.h"
#include "standard_ctrl.h"

namespace shell {

using namespace controls;

namespace {

std::unique_ptr<CImageRCCtrl> g_images;
// A null window marks a free slot. The list is filled from the front and grows by 20 when no slot
// is free.
std::vector<std::pair<HWND, int>> g_destroying;  // windows of standard-control wrappers being destroyed

// Goes to the last pane, then back through the earlier ones until a pane holds a control; null
// when the screen has none.
DispCtrlRecord* LastDispCtrl()
{
    PainRecord* pane = CurrentScreen().panes;
    if (!pane)
        return nullptr;
    while (pane->next)
        pane = pane->next;
    for (; pane; pane = pane->prev) {
        DispCtrlRecord* record = pane->first;
        if (!record)
            continue;
        while (record->next)
            record = record->next;
        return record;
    }
    return nullptr;
}

// PtInRect leaves out the right and bottom edges, so an area that reaches the outer one's right or
// bottom edge is not inside: with an outer right of 100, an inner right of 99 passes and 100
// fails.
bool Inside(const RECT& inner, const RECT& outer)
{
    POINT corners[] = {{inner.left, inner.top}, {inner.right, inner.top},
                       {inner.left, inner.bottom}, {inner.right, inner.bottom}};
    for (POINT p : corners)
        if (!PtInRect(&outer, p))
            return false;
    return true;
}

// The first match in screen order wins, not the tightest one. ForEachCtrl cannot stop early, so
// `found` turns its later calls into no-ops; the look-ups below use the same pattern.
const DispCtrlRecord* ContainingOfKind(const DispCtrlRecord& record, int kind)
{
    const DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!found && r.kind == kind && &r != &record && Inside(record.area, r.area))
            found = &r;
    });
    return found;
}

}  // namespace

ShownScreen& CurrentScreen()
{
    static ShownScreen screen;
    return screen;
}

// The panes are raw pointers and the assignment only drops them, so a screen that is up has to go
// through FreeDispCtrlTable first.
void ResetScreen()
{
    CurrentScreen() = ShownScreen();
    g_images.reset();
    g_destroying.assign(20, {nullptr, 0});
}

CImageRCCtrl* ImageTable()
{
    return g_images.get();
}

// The table object stays when Create fails, so success shows in the result and not in a non-null
// ImageTable.
bool CreateImageTable()
{
    g_images = std::make_unique<CImageRCCtrl>();
    return g_images->Create();
}

void FreeImageTable()
{
    if (g_images)
        g_images->Free();
    g_images.reset();
}

DispCtrlRecord* FirstDispCtrl()
{
    for (PainRecord* pane = CurrentScreen().panes; pane; pane = pane->next)
        if (pane->first)
            return pane->first;
    return nullptr;
}

// A null record starts at the first control. A screen's only control is its own successor, so a
// loop must stop at its starting record; null comes back only from a screen without controls.
DispCtrlRecord* NextInScreen(DispCtrlRecord* record)
{
    if (!record)
        return FirstDispCtrl();
    if (record->next)
        return record->next;
    for (PainRecord* pane = record->pane ? record->pane->next : nullptr; pane; pane = pane->next)
        if (pane->first)
            return pane->first;
    return FirstDispCtrl();
}

// Mirror of NextInScreen: from a pane's first control it goes to the last control of the nearest
// earlier pane that has one. With two controls in pane 1, none in pane 2 and one in pane 3, the
// one in pane 3 leads to the second of pane 1.
DispCtrlRecord* PrevInScreen(DispCtrlRecord* record)
{
    if (!record)
        return LastDispCtrl();
    if (record->prev)
        return record->prev;
    for (PainRecord* pane = record->pane ? record->pane->prev : nullptr; pane; pane = pane->prev) {
        DispCtrlRecord* r = pane->first;
        if (!r)
            continue;
        while (r->next)
            r = r->next;
        return r;
    }
    return LastDispCtrl();
}

DispCtrlRecord* FindDispCtrl(HWND window, int id)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        // Only the low words of the ids are compared, so 4100 (0x1004) also finds a record with
        // the id 0x11004.
        if (!found && r.window == window && LOWORD(r.id) == LOWORD(id))
            found = &r;
    });
    return found;
}

DispCtrlRecord* FindDispCtrlByHwnd(HWND window)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        // The test of `window` keeps a null handle from matching a record that has no window.
        if (!found && window && r.window == window)
            found = &r;
    });
    return found;
}

DispCtrlRecord* FindNextDispCtrlOfKind(DispCtrlRecord* after, int kind)
{
    // With a null `after` the search starts at the first control, otherwise behind `after`. It
    // does not wrap, so repeated calls end with null; a record that is not in the table gives null
    // too.
    bool passed = after == nullptr;
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (found)
            return;
        if (!passed) {
            passed = &r == after;
            return;
        }
        if (r.kind == kind && r.visible)
            found = &r;
    });
    return found;
}

// The first animation control whatever its IF: one created hidden has armed the device-arrival
// reaction all the same, and its timer runs, so it is paused and resumed like a shown one.
HWND GetAnimationCtrlWindow()
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        if (!found && r.kind == kKindAnimation)
            found = &r;
    });
    return found ? found->window : nullptr;
}

void RunScreenAnimation(bool running)
{
    SetAnimationRunning(GetAnimationCtrlWindow(), running);
}

DispCtrlRecord* FindStandardCtrlByChild(HWND child)
{
    DispCtrlRecord* found = nullptr;
    ForEachCtrl([&](DispCtrlRecord& r) {
        const StandardCtrlData* data = StandardData(r);
        if (!found && child && data && data->child == child)
            found = &r;
    });
    return found;
}

// Does not unlink the record: with freeRecord the neighbours' pointers to it go stale, so the
// caller must be dropping the whole chain. Without it the emptied record keeps its place.
DispCtrlRecord* DestroyDispCtrl(DispCtrlRecord* record, bool freeRecord)
{
    DispCtrlRecord* next = record->next;
    if (const KindOps* ops = FindKindOps(record->kind))
        ops->destroy(*record);
    // Windows refuses to unregister a class that still has a window, so the kind's destroy comes
    // first.
    if (record->className[0])
        UnregisterClassW(record->className, LauncherInstance());
    record->className[0] = L'\0';
    // After the class: a kind's data may hold the class's background brush.
    record->data.reset();
    record->steps.reset();
    record->text.reset();
    if (freeRecord)
        delete record;
    return next;
}

void FreeDispCtrlTable()
{
    ShownScreen& s = CurrentScreen();
    // Destroying a window sends messages whose handlers walk the table: take the panes out of
    // the table first so that no handler meets a record that is already freed.
    PainRecord* panes = std::exchange(s.panes, nullptr);
    s.paneCount = 0;
    for (PainRecord* pane = panes; pane;) {
        for (DispCtrlRecord* r = pane->first; r;)
            r = DestroyDispCtrl(r, true);
        PainRecord* next = pane->next;
        delete pane;
        pane = next;
    }
    // The bitmap is looked up by the background's file name, so it goes before the record with
    // that name is reset.
    if (g_images && !s.background.file.empty())
        g_images->DeleteTergetBmpDC(s.background.file.c_str());
    InitDispCtrlRecord(s.background);
    s.panes = nullptr;
    s.paneCount = 0;
}

void PaintCtrlBackground(const DispCtrlRecord& record, HDC dc)
{
    bool haveColour = false;
    COLORREF colour = RGB(255, 255, 255);
    const DispCtrlRecord* bg = ContainingOfKind(record, kKindBgColor);
    // A frame without a background colour gives white. A background-colour control gives its own
    // colour, with or without a frame.
    if (ContainingOfKind(record, kKindFrame)) {
        haveColour = true;
        if (bg)
            colour = bg->bgWindowColor;
    } else if (bg) {
        haveColour = true;
        colour = bg->bgWindowColor;
    }
    const RECT& p = record.paint;
    if (haveColour) {
        GdiObject<HBRUSH> brush(CreateSolidBrush(colour));
        GdiObject<HPEN> pen(CreatePen(PS_DOT, 1, colour));
        SelectedObject b(dc, brush.get());
        SelectedObject pn(dc, pen.get());
        // Rectangle leaves out the right and bottom edges, while `paint` counts them in: left 0
        // and right 99 need 100 to fill columns 0 to 99.
        Rectangle(dc, p.left, p.top, p.right + 1, p.bottom + 1);
        return;
    }
    const HDC back = BackBufferDC();
    if (!back)
        return;
    // The back buffer is addressed from the area's corner and `dc` from 0,0, which puts the part
    // of the picture behind the control into it.
    BitBlt(dc, 0, 0, record.client.right + 1, record.client.bottom + 1, back, record.area.left, record.area.top,
           SRCCOPY);
}

void ClearWindowFlags()
{
    for (auto& entry : g_destroying)
        entry = {nullptr, 0};
}

void SetWindowFlag(HWND window)
{
    auto& list = g_destroying;
    for (auto& entry : list)
        if (!entry.first) {
            entry = {window, 1};
            return;
        }
    try {
        // With all 20 slots taken the list grows to 40 and the window gets slot 20, the first new
        // one. After FreeWindowFlags it grows from 0 to 20 and slot 0 is used.
        list.resize(list.size() + 20, {nullptr, 0});
        list[list.size() - 20] = {window, 1};
    } catch (...) {
    }
}

// A null window may meet a free slot, whose value is 0 like the answer for an unknown window.
int GetWindowFlag(HWND window)
{
    for (const auto& entry : g_destroying)
        if (entry.first == window)
            return entry.second;
    return 0;
}

void FreeWindowFlags()
{
    g_destroying.clear();
}

}  // namespace shell
