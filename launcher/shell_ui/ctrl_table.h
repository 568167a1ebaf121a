// The control table of the current screen: look-ups, destruction, focus movement, the
// key rules, redraw by kind, background painting and the common control window-procedure tail.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace shell {

constexpr WORD DCN_STATE_CODE = 5000;
constexpr WORD DCN_SELECT_CODE = 5001;

// The operations every control kind offers.
struct KindOps {
    int kind;
    bool (*create)(DispCtrlRecord& record);
    void (*draw)(DispCtrlRecord& record);
    void (*destroy)(DispCtrlRecord& record);
};
const KindOps* FindKindOps(int kind);

// The record whose window is being created, per kind: found by WM_CREATE before the
// record knows its window.
void SetCreatingRecord(int kind, DispCtrlRecord* record);
DispCtrlRecord* CreatingRecord(int kind);

DispCtrlRecord* FirstDispCtrl();
DispCtrlRecord* NextInScreen(DispCtrlRecord* record);  // wraps
DispCtrlRecord* PrevInScreen(DispCtrlRecord* record);  // wraps
DispCtrlRecord* FindDispCtrl(HWND window, int id);
DispCtrlRecord* FindDispCtrlByHwnd(HWND window);
DispCtrlRecord* FindNextDispCtrlOfKind(DispCtrlRecord* after, int kind);
HWND GetAnimationCtrlWindow();

DispCtrlRecord* DestroyDispCtrl(DispCtrlRecord* record, bool freeRecord);
void FreeDispCtrlTable();
int RedrawDispCtrl(DispCtrlRecord& record);
void PaintCtrlBackground(const DispCtrlRecord& record, HDC dc);

int GetFocusKind(const DispCtrlRecord& record);
DispCtrlRecord* GetFocusDispCtrl();
void ClearFocusMarks();
void SetFocusMarkByHwnd(HWND window);
void FocusCheckedRadio(DispCtrlRecord* radio);
void FocusNextCtrl(DispCtrlRecord* current);
void FocusPrevCtrl(DispCtrlRecord* current);
void FocusAwayFromCtrl(DispCtrlRecord* record);
bool SetFocusByName();
int OnCtrlKeyDown(WPARAM key);
int OnCtrlKeyUp(WPARAM key);
void ReleasePushedButtons();
void ReleaseRadioGroup(DispCtrlRecord& radio);
void FlushInputMessages();
void SendStateNotification(const DispCtrlRecord& record);
void InvalidateCtrl(const DispCtrlRecord& record);

LRESULT DispCtrlDefProc(UINT message, HWND window, WPARAM wParam, LPARAM lParam, int kind);
int GetDispCtrlText(HWND window, int kind, wchar_t* buffer, int size);
int SetDispCtrlText(HWND window, int kind, const wchar_t* text);
bool RegisterSkinClass(WNDPROC proc, UINT style, WNDCLASSEXW& description);
// Registers "Druvex Child-window%d" with the next class number and copies the name into the record.
bool RegisterCtrlClass(DispCtrlRecord& record, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush);
void TrackMouseHover(HWND window);
int DrawTextRtl(HDC dc, bool rtl, const wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
void InitLogFont(int points, bool smoothing, LOGFONTW& font, bool bold);
int ShowMessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption);
bool IsQueryCancelAutoPlay(UINT message);
void GetCtrlClientRect(DispCtrlRecord& record);
void ClearWindowFlags();
void SetWindowFlag(HWND window);
int GetWindowFlag(HWND window);
int GetOsFamily();
int DetectTextEncoding(const BYTE* bytes, size_t length);
void CreateBackBuffer(DispCtrlRecord& record, int width, int height);
void ReleaseBackBuffer(DispCtrlRecord& record);

}  // namespace shell
