// kelvor_snap.exe <out.bmp> [timeout ms]: waits for the launcher's visible main window and
// saves a picture of it (caption included) as a 24-bit BMP. Exit code 0 when saved.
#include <windows.h>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

HWND WaitForLauncher(DWORD timeout)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowW(L"Druvex Setup Ver 4", nullptr);
        if (window && IsWindowVisible(window))
            return window;
        // The unsigned difference stays right when the tick count wraps. The test follows the
        // lookup, so even a timeout of 0 looks once.
        if (GetTickCount() - start > timeout)
            return nullptr;
        Sleep(50);
    }
}

bool SaveWindow(HWND window, const wchar_t* path)
{
    RECT rect;
    // Screen coordinates including caption and borders. The copy below is taken from the screen,
    // so a window lying on top appears in the picture.
    GetWindowRect(window, &rect);
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // A positive height makes the rows run bottom-up, the order a BMP file uses, so the bits can
    // be written unchanged.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, w, h, screen, rect.left, rect.top, SRCCOPY);
    // GDI may still hold the copy in its batch; the flush completes it before the bits are read
    // directly.
    GdiFlush();
    // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    DWORD rowBytes = (w * 3 + 3) & ~3u;
    DWORD size = rowBytes * h;
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                          sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    bool ok = false;
    if (FILE* f = _wfopen(path, L"wb")) {
        ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&info.bmiHeader, sizeof(info.bmiHeader), 1, f) == 1 &&
             fwrite(bits, size, 1, f) == 1;
        fclose(f);
    }
    // A bitmap cannot be deleted while it is selected into a DC.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fwprintf(stderr, L"usage: kelvor_snap <out.bmp> [timeout ms] [settle ms]\n");
        return 2;
    }
    DWORD timeout = argc > 2 ? wcstoul(argv[2], nullptr, 10) : 20000;
    DWORD settle = argc > 3 ? wcstoul(argv[3], nullptr, 10) : 1000;
    HWND window = WaitForLauncher(timeout);
    if (!window) {
        fwprintf(stderr, L"kelvor_snap: no visible launcher window within %lu ms\n", timeout);
        return 1;
    }
    // A window counts as visible before its contents are painted, so the picture waits a little
    // longer.
    Sleep(settle);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 255);
    wprintf(L"window: \"%ls\"\n", title);
    return SaveWindow(window, argv[1]) ? 0 : 1;
}
