// An animation is all or nothing: when any part of its file is missing the control stays empty
// rather than playing a sequence with holes.
#include "animation_frames.h"
#include "bitmap_file.h"
#include "image_table.h"
#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace controls {
namespace {

constexpr size_t kPathLimit = 260;
constexpr size_t kSectionNameLimit = 256;

// The frame section as the system's profile reader returns it, in a buffer as large as the file
// (a section can never hold more characters than the file has bytes).
std::vector<wchar_t> ReadFrameSection(const std::wstring& file, const std::wstring& section)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) || data.nFileSizeHigh != 0)
        return {};
    DWORD size = data.nFileSizeLow;
    if (size < 2)
        return {};
    std::vector<wchar_t> buffer(size + 2, L'\0');
    GetPrivateProfileSectionW(section.c_str(), buffer.data(), size, file.c_str());
    return buffer;
}

bool FileOpens(const std::wstring& path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

std::wstring FolderOf(const std::wstring& path)
{
    if (path.size() >= kPathLimit)
        return {};
    size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool AllFramesExist(const AnimationScript& script)
{
    for (const std::wstring& frame : script.frames) {
        std::wstring path = script.folder + L"\\" + frame;
        if (path.size() >= kPathLimit || !FileOpens(path))
            return false;
    }
    return true;
}

}  // namespace

int LeadingInteger(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && iswspace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        if (value <= 0x7FFFFFFF)
            value = value * 10 + (text[i] - L'0');
    if (value > 0x7FFFFFFF)
        value = 0x7FFFFFFF;
    return static_cast<int>(negative ? -value : value);
}

std::vector<std::wstring> CountedEntries(const wchar_t* list)
{
    std::vector<std::wstring> entries;
    for (const wchar_t* p = list; p && *p; p += wcslen(p) + 1)
        if (*p != L';')
            entries.emplace_back(p, wcsnlen(p, kPathLimit - 1));
    return entries;
}

namespace {

bool ReadScript(const std::wstring& animationFile, const AnimationKeyReader& readKey, AnimationScript& script)
{
    std::wstring section = readKey(L"FILE");
    if (section.empty())
        return false;
    section.resize(std::min(section.size(), kSectionNameLimit - 1));
    std::wstring interval = readKey(L"INTERVAL");
    if (interval.empty())
        return false;
    script.interval = LeadingInteger(interval);
    std::vector<wchar_t> list = ReadFrameSection(animationFile, section);
    if (list.empty())
        return false;
    script.frames = CountedEntries(list.data());
    if (script.frames.empty())
        return false;
    script.folder = FolderOf(animationFile);
    return !script.folder.empty() && AllFramesExist(script);
}

}  // namespace

bool ReadAnimationScript(const std::wstring& animationFile, const AnimationKeyReader& readKey,
                         AnimationScript& script)
{
    script = AnimationScript{};
    if (ReadScript(animationFile, readKey, script))
        return true;
    script = AnimationScript{};
    return false;
}

// Taken from the shared image table, the frames of a screen rebuilt with the same animation are
// still loaded (the table keeps what the last screen gave back until the next one is built),
// where reading them again would cost a dozen wineserver round trips each.
size_t AnimationBitmaps::Load(const std::wstring& folder, CImageRCCtrl* shared)
{
    Clear();
    folder_ = folder;
    shared_ = shared;
    std::wstring pattern = folder + L"\\*.BMP";
    if (pattern.size() >= kPathLimit)
        return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        std::wstring path = folder + L"\\" + found.cFileName;
        if (path.size() >= kPathLimit)
            break;
        Entry entry;
        entry.name = found.cFileName;
        entry.bitmap = LoadBitmap(path);
        entries_.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries_.size();
}

// A frame is drawn as it is: the table is asked for it as for a skin without a transparent colour.
HBITMAP AnimationBitmaps::LoadBitmap(const std::wstring& path) const
{
    if (!shared_)
        return LoadBitmapFile(path.c_str(), LR_DEFAULTSIZE | LR_CREATEDIBSECTION);
    DispCtrlRecord plain;
    HBITMAP bitmap = nullptr;
    if (shared_->AddTergetBmpDC(path.c_str(), plain) && !shared_->GetTergetBmpDC(path.c_str(), &bitmap, nullptr))
        shared_->DeleteTergetBmpDC(path.c_str());
    return bitmap;
}

HBITMAP AnimationBitmaps::Find(const std::wstring& name) const
{
    for (const Entry& entry : entries_)
        if (entry.name.size() == name.size() && _wcsicmp(entry.name.c_str(), name.c_str()) == 0)
            return entry.bitmap;
    return nullptr;
}

void AnimationBitmaps::Clear()
{
    for (Entry& entry : entries_) {
        if (!entry.bitmap)
            continue;
        if (shared_)
            shared_->DeleteTergetBmpDC((folder_ + L"\\" + entry.name).c_str());
        else
            DeleteObject(entry.bitmap);
    }
    entries_.clear();
    shared_ = nullptr;
}

}  // namespace controls
