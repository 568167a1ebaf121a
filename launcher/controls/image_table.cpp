// Skin bitmaps are decoded once per path and shared: every control that adds a path is
// counted, and the bitmap is released only when the last of them deletes it, so a control
// torn down early never pulls the image from under another that still draws it. A bitmap whose
// last user deleted it stays loaded, retired, until the next screen is built: rebuilding a screen
// destroys every control before it creates the new ones, and would otherwise read every skin again.
#include "image_table.h"
#include "bitmap_file.h"
#include "gdi_objects.h"
#include "debug_log.h"
#include <cwchar>

namespace controls {
namespace {

bool SamePath(const wchar_t* a, const wchar_t* b)
{
    return wcslen(a) == wcslen(b) && _wcsicmp(a, b) == 0;
}

bool IsFree(const ImageEntry& entry)
{
    return entry.path[0] == L'\0' && entry.bitmap == nullptr;
}

void ReleaseEntry(ImageEntry& entry)
{
    if (entry.bitmap)
        DeleteObject(entry.bitmap);
    if (entry.mask)
        DeleteObject(entry.mask);
    entry = ImageEntry{};
}

}  // namespace

bool CImageRCCtrl::Create()
{
    try {
        entries_.assign(kGrowth + 1, ImageEntry{});
    } catch (...) {
        KVDebugLog(L"HeapAlloc error(CImageRCCtrl::Create)");
        return false;
    }
    capacity_ = kGrowth;
    count_ = 0;
    return true;
}

ImageEntry* CImageRCCtrl::Find(const wchar_t* path, bool retired)
{
    for (ImageEntry& entry : entries_)
        if (entry.path[0] && entry.retired == retired && SamePath(entry.path, path))
            return &entry;
    return nullptr;
}

// The first free entry up to the capacity; retired bitmaps make room when none is free, and the
// spare after the last entry is the answer when all are in use.
ImageEntry* CImageRCCtrl::FreeSlot()
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < capacity_; ++i)
            if (IsFree(entries_[i]))
                return &entries_[i];
        ReleaseRetired();
    }
    return &entries_[capacity_];
}

// A retired bitmap serves again when its mask was built for what the record asks; otherwise it
// goes, and the file is read again with the record's colour.
bool CImageRCCtrl::Revive(const wchar_t* path, const DispCtrlRecord& record)
{
    ImageEntry* retired = Find(path, true);
    if (!retired)
        return false;
    bool fits = record.transparent ? retired->mask && retired->maskColour == record.transparentColor : !retired->mask;
    if (!fits) {
        ReleaseEntry(*retired);
        return false;
    }
    retired->retired = false;
    retired->users = 1;
    ++count_;
    return true;
}

const ImageEntry* CImageRCCtrl::Find(const wchar_t* path) const
{
    return const_cast<CImageRCCtrl*>(this)->Find(path);
}

int CImageRCCtrl::AddTergetBmpDC(const wchar_t* path, const DispCtrlRecord& record)
{
    if (entries_.empty() && !Create()) {
        KVDebugLog(L"HeapAlloc error(CImageRCCtrl::AddTergetBmpDC)");
        return 0;
    }
    if (!path || !wcschr(path, L'\\')) {
        KVDebugLog(L"Path error(CImageRCCtrl::AddTergetBmpDC)  %ls", path ? path : L"");
        return 0;
    }
    if (wcslen(path) > 259)
        return 0;
    if (ImageEntry* existing = Find(path); existing && existing->bitmap) {
        ++existing->users;
        return 1;
    }
    if (Revive(path, record))
        return Grow();
    ImageEntry* slot = FreeSlot();
    slot->bitmap = LoadBitmapFile(path, LR_CREATEDIBSECTION);
    if (!slot->bitmap) {
        KVDebugLog(L"AddTergetBmpDC Disp Image file Load error = %ls (CImageRCCtrl::AddTergetBmpDC)", path);
        *slot = ImageEntry{};
        return 0;
    }
    if (record.transparent) {
        HDC dc = GetDC(record.window);
        slot->mask = CreateMaskBitmap(dc, slot->bitmap, record.transparentColor);
        slot->maskColour = record.transparentColor;
        ReleaseDC(record.window, dc);
    }
    wcscpy(slot->path, path);
    slot->users = 1;
    ++count_;
    return Grow();
}

int CImageRCCtrl::Grow()
{
    if (count_ < capacity_)
        return 1;
    KVDebugLog(L"Image control table cverflow %d (CImageRCCtrl::AddTergetBmpDC) Next Size %d", count_,
            capacity_ + kGrowth);
    try {
        entries_.resize(capacity_ + kGrowth + 1);
    } catch (...) {
        KVDebugLog(L"HeapReAlloc error(CImageRCCtrl::AddTergetBmpDC)");
        return 0;
    }
    capacity_ += kGrowth;
    return 1;
}

int CImageRCCtrl::GetTergetBmpDC(const wchar_t* path, HBITMAP* bitmap, HBITMAP* mask) const
{
    const ImageEntry* entry = (count_ > 0 && path) ? Find(path) : nullptr;
    if (!entry || !entry->bitmap) {
        KVDebugLog(L"Not found %ls file in m_ImageDCtrl(CImageRCCtrl::GetTergetBmpDC)", path ? path : L"");
        return 0;
    }
    if (bitmap)
        *bitmap = entry->bitmap;
    if (mask)
        *mask = entry->mask;
    return 1;
}

int CImageRCCtrl::DeleteTergetBmpDC(const wchar_t* path)
{
    ImageEntry* entry = path ? Find(path) : nullptr;
    if (!entry)
        return 0;
    if (--entry->users > 0)
        return 1;
    if (ImageEntry* older = Find(path, true))
        ReleaseEntry(*older);
    entry->retired = true;
    --count_;
    return 1;
}

void CImageRCCtrl::ReleaseRetired()
{
    for (ImageEntry& entry : entries_)
        if (entry.retired)
            ReleaseEntry(entry);
}

void CImageRCCtrl::Free()
{
    for (ImageEntry& entry : entries_)
        ReleaseEntry(entry);
    entries_.clear();
    capacity_ = 0;
    count_ = 0;
}

SIZE BitmapSize(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info))
        return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

// Leaves the colour bitmap black where it is transparent and returns a mask that is 1
// there, so that a draw is mask with SRCAND followed by the bitmap with SRCPAINT.
HBITMAP CreateMaskBitmap(HDC dc, HBITMAP bitmap, COLORREF transparent)
{
    SIZE size = BitmapSize(bitmap);
    MemoryDC colourDC(dc);
    MemoryDC maskDC(dc);
    if (!colourDC || !maskDC)
        return nullptr;
    HBITMAP mask = CreateBitmap(size.cx, size.cy, 1, 1, nullptr);
    if (!mask)
        return nullptr;
    SelectedObject colourSel(colourDC.get(), bitmap);
    SelectedObject maskSel(maskDC.get(), mask);
    COLORREF oldBk = SetBkColor(colourDC.get(), transparent);
    BitBlt(maskDC.get(), 0, 0, size.cx, size.cy, colourDC.get(), 0, 0, SRCCOPY);
    BitBlt(maskDC.get(), 0, 0, size.cx, size.cy, nullptr, 0, 0, DSTINVERT);
    SetBkColor(colourDC.get(), RGB(255, 255, 255));
    COLORREF oldMaskBk = SetBkColor(maskDC.get(), RGB(0, 0, 0));
    COLORREF oldMaskText = SetTextColor(colourDC.get(), RGB(0, 0, 0));
    BitBlt(colourDC.get(), 0, 0, size.cx, size.cy, maskDC.get(), 0, 0, SRCAND);
    BitBlt(maskDC.get(), 0, 0, size.cx, size.cy, nullptr, 0, 0, DSTINVERT);
    SetTextColor(colourDC.get(), oldMaskText);
    SetBkColor(maskDC.get(), oldMaskBk);
    SetBkColor(colourDC.get(), oldBk);
    return mask;
}

namespace {

BOOL CopyPiece(HDC dest, int x, int y, int width, int height, HDC src, int srcWidth, int srcHeight, DWORD rop,
               bool mirror)
{
    if (mirror)
        return StretchBlt(dest, x + width - 1, y, -width, height, src, 0, 0, srcWidth, srcHeight, rop);
    if (width == srcWidth && height == srcHeight)
        return BitBlt(dest, x, y, width, height, src, 0, 0, rop);
    return StretchBlt(dest, x, y, width, height, src, 0, 0, srcWidth, srcHeight, rop);
}

BOOL DrawImage(HDC dest, int x, int y, int width, int height, HBITMAP bitmap, HBITMAP mask, bool transparent,
               bool mirror)
{
    SIZE size = BitmapSize(bitmap);
    MemoryDC src(dest);
    if (!src || !bitmap)
        return FALSE;
    int oldMode = SetStretchBltMode(dest, COLORONCOLOR);
    BOOL result;
    if (transparent && mask) {
        {
            SelectedObject sel(src.get(), mask);
            COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
            COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
            CopyPiece(dest, x, y, width, height, src.get(), size.cx, size.cy, SRCAND, mirror);
            SetTextColor(dest, oldText);
            SetBkColor(dest, oldBk);
        }
        SelectedObject sel(src.get(), bitmap);
        CopyPiece(dest, x, y, width, height, src.get(), size.cx, size.cy, SRCPAINT, mirror);
        result = TRUE;
    } else {
        SelectedObject sel(src.get(), bitmap);
        result = CopyPiece(dest, x, y, width, height, src.get(), size.cx, size.cy, SRCCOPY, mirror);
    }
    SetStretchBltMode(dest, oldMode);
    return result;
}

}  // namespace

BOOL DrawTransparentBitmap(HDC dest, int x, int y, HBITMAP bitmap, HBITMAP mask, bool transparent, bool mirror)
{
    SIZE size = BitmapSize(bitmap);
    POINT extent{size.cx, size.cy};
    DPtoLP(dest, &extent, 1);
    BOOL ok = DrawImage(dest, x, y, extent.x, extent.y, bitmap, mask, transparent, mirror);
    if (!ok && !(transparent && mask))
        KVDebugLog(L"DrawTransparentBitmap error = %d", static_cast<int>(GetLastError()));
    return ok;
}

BOOL DrawTransparentBitmapEX(HDC dest, int x, int y, int width, int height, HBITMAP bitmap, HBITMAP mask,
                             bool transparent, bool mirror)
{
    BOOL ok = DrawImage(dest, x, y, width, height, bitmap, mask, transparent, mirror);
    if (!ok && !(transparent && mask))
        KVDebugLog(L"DrawTransparentBitmapEX error = %d", static_cast<int>(GetLastError()));
    return ok;
}

BOOL DrawPlainBitmap(HDC dest, int x, int y, HBITMAP bitmap)
{
    SIZE size = BitmapSize(bitmap);
    MemoryDC src(dest);
    SelectedObject sel(src.get(), bitmap);
    BOOL ok = BitBlt(dest, x, y, size.cx, size.cy, src.get(), 0, 0, SRCCOPY);
    if (!ok)
        KVDebugLog(L"DrawTransparentBitmap error = %d", static_cast<int>(GetLastError()));
    return ok;
}

}  // namespace controls
