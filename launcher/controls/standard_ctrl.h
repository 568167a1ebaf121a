// The wrapper family around standard Windows controls (list box, push button, rich text, edit box
// and the list view): a skinned wrapper window, a child standard control subclassed so that Tab
// follows the launcher's focus order and the system keys that close or minimise are swallowed, and
// the focus flag that tells which standard control holds the launcher's focus.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace controls {

struct StandardCtrlData : KindData {
    bool focus = false;        // the launcher's focus is on this control
    int childId = 0;
    HWND child = nullptr;
    std::unique_ptr<MemoryDC> fontDC;  // holds the font while the control lives
    WNDPROC previous = nullptr;
    HWND tooltip = nullptr;    // the list view's
    bool tabDown = false;      // a Tab key-down reached the child: its key-up moves the focus
};

// The standard data of a wrapper record; NULL for other kinds or before it exists.
StandardCtrlData* StandardData(const DispCtrlRecord& record);
bool StandardFocusFlag(const DispCtrlRecord& record);
void SetStandardFocusFlag(DispCtrlRecord& record, bool focus);

struct WrapperShape {
    int kind;
    WNDPROC proc;
    const wchar_t* title;
    DWORD exStyle;
    int sizeExtra;   // 1: (x2 - x1 + 1) by (y2 - y1 + 1)
    bool applyIf;    // hide the wrapper when IF is 0 (else only the child is hidden)
    bool detachIme;
    bool classRegistered = false;  // the record's className is registered already
};

enum class ChildIme { WhenControlled, Always, Never };

struct ChildShape {
    const wchar_t* className;
    const wchar_t* title;
    DWORD exStyle;
    DWORD style;
    WNDPROC subclass;
    ChildIme ime;
};

// The two halves of Create: the wrapper (false when it cannot be made), then the child with its
// font, the kind's set-up and the subclass (a wrapper without a child is still a control). A kind
// with data of its own puts its StandardCtrlData-derived record into record.data first.
bool CreateStandardCtrl(DispCtrlRecord& record, const WrapperShape& wrapper, const ChildShape& child,
                        void (*setUp)(DispCtrlRecord& record, StandardCtrlData& data));
void DestroyStandardCtrl(DispCtrlRecord& record);

// The start of every wrapper procedure: the record (none for a window being destroyed) and the
// messages every kind of the family answers alike. True when the message is answered (result set).
bool StandardWrapperBegin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind,
                          DispCtrlRecord*& record, LRESULT& result);
// A wrapper that holds the keyboard focus itself hands keys to the screen's key rules, and a
// key-down they took on to its child; keySeen pairs the key-up with it.
LRESULT ForwardWrapperKey(DispCtrlRecord& record, UINT message, WPARAM wParam, LPARAM lParam, bool& keySeen);
// The tail of a wrapper procedure: common messages, then the default handling.
LRESULT StandardWrapperTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind);

struct SubclassRules {
    bool clearSkinMarksOnFocus;  // push button, rich text, edit box
    bool passTabKeyDown;         // all but the edit box
};

// The child's subclass procedure up to the kind's own messages: returns true with result set when
// the message was answered here; record is the wrapper's record (NULL when the child is unknown).
bool StandardSubclassMessage(DispCtrlRecord*& record, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                             const SubclassRules& rules, LRESULT& result);
LRESULT CallPrevious(const DispCtrlRecord* record, HWND child, UINT message, WPARAM wParam, LPARAM lParam);

// Holds a standard control from drawing while it is filled, and lets it draw once afterwards: a
// list that redraws after every item it takes asks the wineserver each time.
class FillWithoutRedraw {
public:
    explicit FillWithoutRedraw(HWND control) : control_(control) { SendMessageW(control_, WM_SETREDRAW, FALSE, 0); }
    ~FillWithoutRedraw()
    {
        SendMessageW(control_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control_, nullptr, TRUE);
    }
    FillWithoutRedraw(const FillWithoutRedraw&) = delete;
    FillWithoutRedraw& operator=(const FillWithoutRedraw&) = delete;

private:
    HWND control_;
};

// Gives this control the launcher's focus flag and takes it from every other standard control.
void TakeStandardFocus(DispCtrlRecord& record);
// WM_COMMAND to the main window with the control id, a notification code and the wrapper.
void NotifyMainWindow(const DispCtrlRecord& record, WORD code);
// Scrolls the window under a wheel message one line.
void ScrollUnderWheel(WPARAM wParam, LPARAM lParam);

}  // namespace controls
