// Stand-in of Velhub for the tests. The INI file named by VELHUB_STANDIN_INI has one section
// per port: PLI (or PLIFile, a file holding the text), MDL, MID and VER give the answers; a
// missing key makes that query fail; Open=0 refuses the port. Every open and close is counted
// in section [Counters] (Opened, Closed) and the last open mode is kept as LastMode.
#include <windows.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The handle given to callers holds only the section name, so each query looks its answer up in
// the INI again.
struct Port {
    char name[128];
};

std::string IniPath()
{
    char path[MAX_PATH] = {};
    DWORD n = GetEnvironmentVariableA("VELHUB_STANDIN_INI", path, MAX_PATH);
    // When the path does not fit, the call returns the needed size, so n < MAX_PATH rejects that
    // case as well as an unset variable; both give an empty path.
    return n > 0 && n < MAX_PATH ? path : "";
}

bool ReadKey(const char* section, const char* key, std::string& out)
{
    // Serves as the default value, which lets a key that is present but empty count as found while
    // an absent key does not.
    static const char missing[] = "\x01missing";
    std::string ini = IniPath();
    if (ini.empty())
        return false;
    std::string buffer(65536, '\0');
    DWORD n = GetPrivateProfileStringA(section, key, missing, &buffer[0], static_cast<DWORD>(buffer.size()),
                                       ini.c_str());
    // Cuts the zero padding off; without this the comparison with the marker below could never
    // match.
    buffer.resize(n);
    if (buffer == missing)
        return false;
    out = buffer;
    return true;
}

bool ReadFileText(const std::string& path, std::string& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    char chunk[4096];
    size_t got;
    out.clear();
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, got);
    std::fclose(f);
    return true;
}

void Count(const char* counter)
{
    std::string ini = IniPath();
    int value = GetPrivateProfileIntA("Counters", counter, 0, ini.c_str());
    char text[16];
    std::snprintf(text, sizeof text, "%d", value + 1);
    WritePrivateProfileStringA("Counters", counter, text, ini.c_str());
}

int Answer(void* handle, const char* key, char* buffer, int size, int* status)
{
    if (handle == nullptr || buffer == nullptr || size <= 0)
        return 0;
    auto* port = static_cast<Port*>(handle);
    std::string text;
    bool found = ReadKey(port->name, key, text);
    // PLIFile is consulted only when PLI is absent; an empty PLI still wins.
    if (!found && std::strcmp(key, "PLI") == 0) {
        std::string file;
        found = ReadKey(port->name, "PLIFile", file) && ReadFileText(file, text);
    }
    if (status)
        *status = found ? 0 : -1;
    if (!found)
        return 0;
    // Text that is too long is cut and still reported as success: with size 8 and 10 characters, n
    // is 7, buffer[7] gets the terminator and the result is 1.
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : static_cast<size_t>(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return 1;
}

}  // namespace

extern "C" void* __cdecl vhOpenPort(const char* name, int mode)
{
    std::string ini = IniPath();
    // Names up to 127 characters pass, which leaves room for the terminator in the copy below.
    if (name == nullptr || ini.empty() || std::strlen(name) >= sizeof(Port::name))
        return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%d", mode);
    // Written before the Open check, so a refused port also updates LastMode.
    WritePrivateProfileStringA("Counters", "LastMode", text, ini.c_str());
    std::string open;
    // Only the exact value 1 opens the port; a missing key refuses it too.
    if (!ReadKey(name, "Open", open) || open != "1")
        return nullptr;
    // The caller owns this object until it passes the handle to vhClose.
    auto* port = new Port{};
    std::strcpy(port->name, name);
    Count("Opened");
    return port;
}

extern "C" int __cdecl vhGetPLISilent(void* port, char* buffer, int size, int* status)
{
    return Answer(port, "PLI", buffer, size, status);
}

extern "C" int __cdecl vhGetMDL(void* port, char* buffer, int size, int* status)
{
    return Answer(port, "MDL", buffer, size, status);
}

extern "C" int __cdecl vhGetMID(void* port, char* buffer, int size, int* status)
{
    return Answer(port, "MID", buffer, size, status);
}

extern "C" int __cdecl vhGetVER(void* port, char* buffer, int size, int* status)
{
    return Answer(port, "VER", buffer, size, status);
}

extern "C" int __cdecl vhClose(void* port)
{
    // A null handle is not counted as a close.
    if (port == nullptr)
        return 0;
    delete static_cast<Port*>(port);
    Count("Closed");
    return 1;
}
