// Builds zip archives in memory for tests: stored or deflated entries with names written as given,
// so that hostile names, links and damaged data can be packed as well as ordinary packages.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

struct EntryPlan {
    std::string name;  // bytes as stored in the archive
    std::string data;
    bool deflate = true;
    bool utf8 = false;                // sets the UTF-8 name flag
    uint8_t host = 0;                 // 0 DOS/Windows, 3 Unix
    uint32_t externalAttributes = 0;  // Unix mode in the high word for host 3
    bool wrongCrc = false;            // stores a CRC that does not match the data
    int32_t sizeError = 0;            // added to the uncompressed size written in the headers
    std::string localName;            // the local header's name when it differs from the directory's
    std::string unicodePath;          // a Unicode Path extra field (UTF-8) in both headers
};

class ZipWriter {
public:
    ZipWriter& File(const std::string& name, const std::string& data, bool deflate = true);
    ZipWriter& Directory(const std::string& name);
    ZipWriter& UnixLink(const std::string& name, const std::string& target);
    ZipWriter& Add(const EntryPlan& entry);
    std::string Bytes() const;
    bool Write(const std::wstring& path) const;

private:
    std::vector<EntryPlan> entries_;
};

}  // namespace ziptest
