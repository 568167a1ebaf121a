/*
 * Reads the model lines of a driver INF into a device list. ReadInfVersion opens the file through
 * the SetupApi table, which must already be bound, lets ModelsSection find the section for the
 * running Windows and the wanted platform, and turns each of its lines into an entry. One large
 * buffer is shared by all multi-string reads.
 */
#include "inf_models.h"

#include <vector>

#include "setup_api.h"

namespace {

constexpr DWORD kFieldBufferChars = 65536;
constexpr DWORD kMaxName = 255;

// Closes the INF at the end of the scope; the function table it refers to must outlive it.
class InfFile {
public:
    InfFile(const SetupApi& api, const std::wstring& path)
        : api_(api), handle_(api.openInfFile(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr))
    {
    }
    ~InfFile()
    {
        if (valid())
            api_.closeInfFile(handle_);
    }
    InfFile(const InfFile&) = delete;
    InfFile& operator=(const InfFile&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HINF get() const { return handle_; }

private:
    const SetupApi& api_;
    HINF handle_;
};

// A field of at most maxChars characters; false when it is missing or longer.
bool ReadName(const SetupApi& api, INFCONTEXT& line, DWORD field, std::wstring& out, DWORD maxChars = kMaxName)
{
    std::vector<wchar_t> text(maxChars + 1);
    if (!api.getStringField(&line, field, text.data(), maxChars + 1, nullptr))
        return false;
    out = text.data();
    return true;
}

// Fields from the given one to the end of the line; false when they cannot be read.
bool ReadFieldsFrom(const SetupApi& api, INFCONTEXT& line, DWORD field, std::vector<wchar_t>& buffer,
                    std::vector<std::wstring>& out)
{
    out.clear();
    if (!api.getMultiSzField(&line, field, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr))
        return false;
    for (const wchar_t* item = buffer.data(); *item; item += wcslen(item) + 1)
        out.emplace_back(item);
    return true;
}

// The PROVIDER value is the key looked up under MANUFACTURER. If that line reads
// "Models,NTx86.6.0", field 1 gives "Models", the fields from 2 on are the decorations, and the
// result is "Models.NTx86.6.0" when that one is chosen. With no version, no readable decorations
// or no fit, the plain name stands.
bool ModelsSection(const SetupApi& api, HINF inf, DriverPlatform platform, std::vector<wchar_t>& buffer,
                   std::wstring& section)
{
    INFCONTEXT line = {};
    std::wstring provider;
    if (!api.findFirstLine(inf, L"VERSION", L"PROVIDER", &line) || !ReadName(api, line, 1, provider))
        return false;
    if (!api.findFirstLine(inf, L"MANUFACTURER", provider.c_str(), &line) || !ReadName(api, line, 1, section))
        return false;
    std::vector<std::wstring> decorations;
    const auto version = RunningNtVersion();
    if (!version || !ReadFieldsFrom(api, line, 2, buffer, decorations))
        return true;
    if (const auto decoration = SelectInfDecoration(decorations, *version, platform))
        section = (section + L"." + *decoration).substr(0, kMaxName);
    return true;
}

}  // namespace

bool ReadInfVersion(const std::wstring& deviceType, const std::wstring& infPath, DeviceList& list,
                    DriverPlatform platform)
{
    const SetupApi* api = BoundSetupApi();
    if (!api)
        return false;
    std::vector<wchar_t> buffer(kFieldBufferChars);
    InfFile inf(*api, infPath);
    std::wstring section;
    if (!inf.valid() || !ModelsSection(*api, inf.get(), platform, buffer, section))
        return false;
    // Becomes true once any line's ids could be read; a file without such a line is reported as
    // failure, and ReadDeviceLists then drops its list.
    bool idsRead = false;
    INFCONTEXT line = {};
    for (bool more = api->findFirstLine(inf.get(), section.c_str(), nullptr, &line); more;
         more = api->findNextLine(&line, &line)) {
        DeviceEntry entry;
        // Field 0 is the key left of the equals sign, here the model name; a line without one is
        // skipped.
        if (!ReadName(*api, line, 0, entry.modelName, kFieldBufferChars - 1))
            continue;
        entry.deviceType = deviceType;
        std::vector<std::wstring> ids;
        // A line whose ids cannot be read still becomes an entry, but with no ids it can never
        // match a device.
        if (ReadFieldsFrom(*api, line, 2, buffer, ids)) {
            entry.hardwareIds = DeviceIdsOf(ids);
            idsRead = true;
        }
        list.push_back(std::move(entry));
    }
    return idsRead;
}
