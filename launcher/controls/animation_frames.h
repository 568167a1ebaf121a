// The animation file of an animation control and the frames it plays: which bitmaps, in what
// order, at what interval, and the bitmaps of the animation's folder loaded once.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

namespace controls {

class CImageRCCtrl;

// Reads ANIMATION/FILE and ANIMATION/INTERVAL of the animation file (through the launcher's INI
// cache in the launcher, any reader in tests); a missing key reads as empty.
using AnimationKeyReader = std::function<std::wstring(const wchar_t* key)>;

struct AnimationScript {
    std::wstring folder;               // the animation file's folder, no trailing backslash
    int interval = 0;                  // milliseconds
    std::vector<std::wstring> frames;  // frame file names in playing order, comments left out
};

// Fills script from the animation file; false when the file gives no playable animation (a key
// missing, an empty frame section, a frame file that does not exist, a path without a folder).
bool ReadAnimationScript(const std::wstring& animationFile, const AnimationKeyReader& readKey,
                         AnimationScript& script);

// Leading decimal digits with an optional sign, as the interval is written; no digits give 0.
int LeadingInteger(const std::wstring& text);

// Entries of a double-NUL-terminated list in order, leaving out those that begin with ";".
std::vector<std::wstring> CountedEntries(const wchar_t* list);

// The frame being shown (1-based) and the step to the next one, back to 1 after the last.
class FrameCursor {
public:
    explicit FrameCursor(int count = 0) : count_(count) {}
    int current() const { return current_; }
    int count() const { return count_; }
    void Advance() { current_ = current_ >= count_ ? 1 : current_ + 1; }

private:
    int count_;
    int current_ = 1;
};

// Every "*.BMP" file of one folder, loaded as a DIB section and kept under its file name.
class AnimationBitmaps {
public:
    AnimationBitmaps() = default;
    ~AnimationBitmaps() { Clear(); }
    AnimationBitmaps(const AnimationBitmaps&) = delete;
    AnimationBitmaps& operator=(const AnimationBitmaps&) = delete;

    // Loads the folder's bitmaps; returns the number of entries (files that failed to load stay
    // as entries without a bitmap, so that a frame naming them draws nothing). With a shared
    // image table the bitmaps are taken from it and given back to it by Clear (see the definition).
    size_t Load(const std::wstring& folder, CImageRCCtrl* shared = nullptr);
    // Equal length and equal without regard to case; no match gives no bitmap.
    HBITMAP Find(const std::wstring& name) const;
    void Clear();
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::wstring name;
        HBITMAP bitmap = nullptr;
    };
    HBITMAP LoadBitmap(const std::wstring& path) const;
    std::vector<Entry> entries_;
    std::wstring folder_;
    CImageRCCtrl* shared_ = nullptr;
};

}  // namespace controls
