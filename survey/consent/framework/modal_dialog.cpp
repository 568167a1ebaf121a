// The template is copied and its extended style patched before DialogBoxIndirectParamW, so a
// right-to-left layout is in place before the dialog creates its controls (they inherit it).
#include "modal_dialog.h"

#include <cstring>
#include <vector>

namespace framework {

namespace {

// While this is null, templates come from the program's own module.
HINSTANCE g_resourceModule = nullptr;

HINSTANCE ResourceModule()
{
    return g_resourceModule ? g_resourceModule : GetModuleHandleW(nullptr);
}

bool LoadTemplate(UINT id, std::vector<BYTE>& bytes)
{
    HINSTANCE module = ResourceModule();
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5) /* RT_DIALOG */);
    if (!info)
        return false;
    HGLOBAL loaded = LoadResource(module, info);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = SizeofResource(module, info);
    // The size check guarantees a full header, so AddExtendedStyle can read and write up to byte
    // 12 without leaving the buffer.
    if (!data || size < sizeof(DLGTEMPLATE))
        return false;
    // The bytes are copied because the locked resource is not meant to be written to.
    bytes.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size);
    return true;
}

void AddExtendedStyle(std::vector<BYTE>& bytes, DWORD exStyle)
{
    // DLGTEMPLATEEX: dlgVer, signature 0xFFFF, helpID, exStyle at offset 8.
    // DLGTEMPLATE: style, then dwExtendedStyle at offset 4.
    WORD signature = 0;
    // Bytes 2 and 3 hold the signature in the extended form and the upper half of the style in the
    // plain one, so 0xFFFF there tells the two apart.
    std::memcpy(&signature, bytes.data() + 2, sizeof signature);
    const size_t offset = signature == 0xFFFF ? 8 : 4;
    DWORD current = 0;
    std::memcpy(&current, bytes.data() + offset, sizeof current);
    // The new bits are added to the template's own, so a layout style of 0 changes nothing.
    current |= exStyle;
    std::memcpy(bytes.data() + offset, &current, sizeof current);
}

}  // namespace

ModalDialog::ModalDialog(UINT templateId, HWND parent) : templateId_(templateId), parent_(parent) {}

void ModalDialog::SetResourceModule(HINSTANCE module)
{
    g_resourceModule = module;
}

INT_PTR ModalDialog::DoModal()
{
    std::vector<BYTE> bytes;
    // This is the same value DialogBoxIndirectParamW gives when it fails to create the dialog.
    if (!LoadTemplate(templateId_, bytes))
        return -1;
    AddExtendedStyle(bytes, GetLayoutStyle());
    // The copy is DWORD aligned as the template functions require.
    std::vector<DWORD> aligned((bytes.size() + 3) / 4);
    // The element count is rounded up to whole DWORDs: 18 bytes take 5 elements, and the spare
    // bytes stay zero.
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    return DialogBoxIndirectParamW(ResourceModule(), reinterpret_cast<LPCDLGTEMPLATEW>(aligned.data()), parent_,
                                   DialogProc, reinterpret_cast<LPARAM>(this));
}

void ModalDialog::EndDialog(INT_PTR result)
{
    // Does nothing before the window exists or after WM_NCDESTROY has cleared the handle. The
    // leading :: picks the Windows function instead of this method.
    if (hwnd_)
        ::EndDialog(hwnd_, result);
}

bool ModalDialog::IsChecked(int id) const
{
    return IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
}

void ModalDialog::SetCheck(int id, bool checked)
{
    CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool ModalDialog::OnCommand(WORD id, WORD code)
{
    if (code != BN_CLICKED)
        return false;
    if (id == IDOK) {
        OnOK();
        return true;
    }
    if (id == IDCANCEL) {
        OnCancel();
        return true;
    }
    return false;
}

std::optional<INT_PTR> ModalDialog::OnMessage(UINT, WPARAM, LPARAM)
{
    return std::nullopt;
}

INT_PTR CALLBACK ModalDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<ModalDialog*>(lParam);
        // The object pointer from DoModal is stored before OnInitDialog runs, because calls made
        // there can send messages that come back through this procedure and need it.
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        self->hwnd_ = hwnd;
        return self->OnInitDialog();
    }
    auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, when no object is attached
    // yet.
    if (!self)
        return FALSE;
    return self->Dispatch(message, wParam, lParam);
}

INT_PTR ModalDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Overrides see each message first, and a returned value ends the dispatch. One that answers
    // WM_DESTROY or WM_NCDESTROY itself therefore skips the clean-up below.
    if (auto handled = OnMessage(message, wParam, lParam))
        return *handled;
    switch (message) {
    case WM_COMMAND:
        return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_DESTROY:
        OnDestroy();
        return FALSE;
    case WM_NCDESTROY:
        // This is the window's last message. Clearing both links keeps the procedure from reaching
        // the object and the object from using a dead handle.
        SetWindowLongPtrW(hwnd_, DWLP_USER, 0);
        hwnd_ = nullptr;
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace framework
