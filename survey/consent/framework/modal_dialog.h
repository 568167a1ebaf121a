// Modal dialogs from dialog templates in the program's resources, with virtual handlers.
#pragma once
#include <windows.h>
#include <optional>

namespace framework {

class ModalDialog {
public:
    ModalDialog(UINT templateId, HWND parent);
    virtual ~ModalDialog() = default;
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Runs the dialog; the result given to EndDialog, or -1 when it could not be created.
    INT_PTR DoModal();
    void EndDialog(INT_PTR result);

    HWND hwnd() const { return hwnd_; }
    HWND Item(int id) const { return GetDlgItem(hwnd_, id); }
    bool IsChecked(int id) const;
    void SetCheck(int id, bool checked);

    // Extended style added to the window before any control exists (right to left layout).
    virtual DWORD GetLayoutStyle() const { return 0; }

    // Where dialog templates are found; the program module unless set.
    static void SetResourceModule(HINSTANCE module);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual bool OnCommand(WORD id, WORD code);
    // Any other message; a value means handled and is the dialog procedure's result.
    virtual std::optional<INT_PTR> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnDestroy() {}

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    HWND parent_;
    HWND hwnd_ = nullptr;
};

}  // namespace framework
