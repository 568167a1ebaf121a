// The launcher's one table of loaded skin bitmaps and the blits that draw them.
#pragma once
#include <windows.h>
#include <vector>
#include "disp_ctrl_record.h"

namespace controls {

struct ImageEntry {
    HBITMAP bitmap = nullptr;
    HBITMAP mask = nullptr;
    wchar_t path[260] = {};
    int users = 0;  // controls that added the path and have not yet deleted it
    // Deleted by its last user but kept loaded until the next screen is built, so that a screen
    // rebuilt with the same skins does not read them again. Invisible to look-ups.
    bool retired = false;
    COLORREF maskColour = 0;  // the transparent colour the mask was built for (mask set)
};

class CImageRCCtrl {
public:
    static constexpr int kGrowth = 128;
    ~CImageRCCtrl() { Free(); }
    bool Create();
    int AddTergetBmpDC(const wchar_t* path, const DispCtrlRecord& record);
    int GetTergetBmpDC(const wchar_t* path, HBITMAP* bitmap, HBITMAP* mask) const;
    int DeleteTergetBmpDC(const wchar_t* path);
    // Releases the bitmaps deleted since the last call that no screen has taken up again.
    void ReleaseRetired();
    void Free();
    int count() const { return count_; }
    int capacity() const { return capacity_; }

private:
    ImageEntry* Find(const wchar_t* path, bool retired = false);
    const ImageEntry* Find(const wchar_t* path) const;
    ImageEntry* FreeSlot();
    int Grow();
    bool Revive(const wchar_t* path, const DispCtrlRecord& record);
    std::vector<ImageEntry> entries_;  // capacity + 1: the last one is the spare
    int capacity_ = 0;
    int count_ = 0;
};

HBITMAP CreateMaskBitmap(HDC dc, HBITMAP bitmap, COLORREF transparent);
BOOL DrawTransparentBitmap(HDC dest, int x, int y, HBITMAP bitmap, HBITMAP mask, bool transparent, bool mirror);
BOOL DrawTransparentBitmapEX(HDC dest, int x, int y, int width, int height, HBITMAP bitmap, HBITMAP mask,
                             bool transparent, bool mirror);
BOOL DrawPlainBitmap(HDC dest, int x, int y, HBITMAP bitmap);
SIZE BitmapSize(HBITMAP bitmap);

}  // namespace controls
