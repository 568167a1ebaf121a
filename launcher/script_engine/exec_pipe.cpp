// Client side of the exec pipe. The server is an outside process; the launcher relies only on the
// record layout and on the meaning of the answer (above 32 is success for an ordinary request).
#include "exec_pipe.h"

#include <cstring>

#include "debug_log.h"
#include "win_handles.h"

namespace {

template <size_t N>
bool CopyField(wchar_t (&field)[N], const std::wstring& text)
{
    // Equal length is refused too, since one element must stay for the NUL: a field of 260 takes
    // at most 259 characters.
    if (text.size() >= N)
        return false;
    // Copies no terminator; the NUL comes from the zeroing in FillExecPipeRequest, which therefore
    // has to run first.
    std::memcpy(field, text.data(), text.size() * sizeof(wchar_t));
    return true;
}

}  // namespace

bool FillExecPipeRequest(ExecPipeRequest& request, HWND owner, const std::wstring& file,
                         const std::wstring& parameters, const std::wstring& directory)
{
    std::memset(&request, 0, sizeof request);
    // Window handles carry only 32 significant bits, also in 64-bit processes, so the cast loses
    // nothing.
    request.owner = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
    // Stops at the first text that does not fit and leaves the record partly filled, so it must
    // not be sent after a false result.
    return CopyField(request.file, file) && CopyField(request.parameters, parameters) &&
           CopyField(request.directory, directory);
}

HANDLE OpenExecPipe()
{
    return CreateFileW(kExecPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool ExchangeExecPipeRequest(HANDLE pipe, const ExecPipeRequest& request, DWORD& answer)
{
    DWORD written = 0;
    if (!WriteFile(pipe, &request, sizeof request, &written, nullptr) || written != sizeof request) {
        KVDebugLog(L"FileExecute: WriteFile of the request failed:%lu", GetLastError());
        return false;
    }
    DWORD value = 0;
    DWORD read = 0;
    // The handle is synchronous, so this blocks until the server answers or the pipe breaks.
    if (!ReadFile(pipe, &value, sizeof value, &read, nullptr) || read != sizeof value) {
        KVDebugLog(L"FileExecute: ReadFile of the answer failed:%lu", GetLastError());
        return false;
    }
    // Assigned only after a complete read; on failure the caller's variable keeps its old value.
    answer = value;
    return true;
}

bool FileExecute(const ExecPipeRequest& request, DWORD& answer)
{
    win::UniqueFile pipe(OpenExecPipe());
    if (!pipe)
        return false;
    return ExchangeExecPipeRequest(pipe.get(), request, answer);
}
