/*
 * Times loading a bitmap from disk and stretching it over a plain window, and supplies the clock
 * and the median used for that. BareBitmapReloadAndDraw leaves the path in a global, where the
 * window procedure picks it up, and sends its window one private message per repeat. The procedure
 * loads, draws and frees the bitmap within that message, so no repeat profits from an earlier load
 * into memory of its own.
 */
#include "bench_support.h"
#include <windows.h>
#include <algorithm>

namespace benchsupport {
namespace {

constexpr UINT kReload = WM_APP + 1;
std::wstring g_bitmapPath;

LRESULT CALLBACK FloorProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != kReload)
        return DefWindowProcW(window, message, wParam, lParam);
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(nullptr, g_bitmapPath.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAP info{};
    GetObjectW(bitmap, sizeof(info), &info);
    StretchBlt(dc, 0, 0, 790, 530, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    DeleteObject(bitmap);
    return 0;
}

}  // namespace

double NowMs()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return 1000.0 * c.QuadPart / f.QuadPart;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: of 20 sorted times, the
    // eleventh.
    return values[values.size() / 2];
}

double BareBitmapReloadAndDraw(const std::wstring& bitmapPath, int repeats)
{
    g_bitmapPath = bitmapPath;
    WNDCLASSW wc{};
    wc.lpfnWndProc = FloorProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchFloor";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Floor", WS_OVERLAPPED | WS_CAPTION, 0, 0, 790, 560, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOW);
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        double t = NowMs();
        // The window belongs to this thread, so SendMessageW calls FloorProc directly and returns
        // when the drawing calls are done.
        SendMessageW(window, kReload, 0, 0);
        times.push_back(NowMs() - t);
    }
    DestroyWindow(window);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
    return Median(times);
}

}  // namespace benchsupport
