// Scoped owners of GDI objects: memory DCs, selections (restoring the previous object),
// created objects, window DCs and back buffers.
#pragma once
#include <windows.h>
#include <utility>

namespace controls {

class MemoryDC {
public:
    explicit MemoryDC(HDC compatible) : dc_(CreateCompatibleDC(compatible)) {}
    ~MemoryDC() { if (dc_) DeleteDC(dc_); }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~SelectedObject() { if (old_) SelectObject(dc_, old_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

template <typename T>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(T object) : object_(object) {}
    ~GdiObject() { reset(); }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    T get() const { return object_; }
    T release() { return std::exchange(object_, nullptr); }
    void reset(T object = nullptr)
    {
        if (object_)
            DeleteObject(object_);
        object_ = object;
    }
    explicit operator bool() const { return object_ != nullptr; }

private:
    T object_ = nullptr;
};

class WindowDC {
public:
    explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
    ~WindowDC() { if (dc_) ReleaseDC(window_, dc_); }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A window's DC from GetDC, kept until reset or scope exit (ReleaseDC).
class OwnedWindowDC {
public:
    OwnedWindowDC() = default;
    ~OwnedWindowDC() { Reset(); }
    OwnedWindowDC(const OwnedWindowDC&) = delete;
    OwnedWindowDC& operator=(const OwnedWindowDC&) = delete;
    OwnedWindowDC(OwnedWindowDC&& other) noexcept
        : window_(std::exchange(other.window_, nullptr)), dc_(std::exchange(other.dc_, nullptr)) {}
    OwnedWindowDC& operator=(OwnedWindowDC&& other) noexcept
    {
        if (this != &other) {
            Reset();
            window_ = std::exchange(other.window_, nullptr);
            dc_ = std::exchange(other.dc_, nullptr);
        }
        return *this;
    }
    HDC Acquire(HWND window)
    {
        Reset();
        window_ = window;
        dc_ = GetDC(window);
        return dc_;
    }
    void Reset()
    {
        if (dc_)
            ReleaseDC(window_, dc_);
        dc_ = nullptr;
        window_ = nullptr;
    }
    HDC get() const { return dc_; }

private:
    HWND window_ = nullptr;
    HDC dc_ = nullptr;
};

// A bitmap to draw on off screen, in the format of the given DC (see the definition).
HBITMAP CreateBufferBitmap(HDC compatible, int width, int height);

// A DC of the display, made once for the whole run: what control back buffers and fonts are made
// compatible with. A control that took its own window's DC instead would cost Wine a wineserver
// round trip to take it and three to let it go (its cached DC is reset to the whole screen).
HDC ScreenDC();

// A memory DC that holds a bitmap compatible with another DC: the off-screen picture a window
// paints from. On reset the DC's first bitmap is selected back before the DC and the bitmap go.
class BackBuffer {
public:
    BackBuffer() = default;
    ~BackBuffer() { Reset(); }
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    BackBuffer(BackBuffer&& other) noexcept
        : dc_(std::exchange(other.dc_, nullptr)), bitmap_(std::exchange(other.bitmap_, nullptr)),
          oldBitmap_(std::exchange(other.oldBitmap_, nullptr)) {}
    BackBuffer& operator=(BackBuffer&& other) noexcept
    {
        if (this != &other) {
            Reset();
            dc_ = std::exchange(other.dc_, nullptr);
            bitmap_ = std::exchange(other.bitmap_, nullptr);
            oldBitmap_ = std::exchange(other.oldBitmap_, nullptr);
        }
        return *this;
    }
    // Sizes below 1 become 1; the mapping mode follows the compatible DC. False without a DC.
    bool Create(HDC compatible, int width, int height)
    {
        Reset();
        dc_ = CreateCompatibleDC(compatible);
        if (!dc_)
            return false;
        SetMapMode(dc_, GetMapMode(compatible));
        bitmap_ = CreateBufferBitmap(compatible, width > 0 ? width : 1, height > 0 ? height : 1);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        return true;
    }
    void Reset()
    {
        if (dc_) {
            if (oldBitmap_)
                SelectObject(dc_, oldBitmap_);
            DeleteDC(dc_);
        }
        if (bitmap_)
            DeleteObject(bitmap_);
        dc_ = nullptr;
        bitmap_ = nullptr;
        oldBitmap_ = nullptr;
    }
    HDC dc() const { return dc_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
};

}  // namespace controls
