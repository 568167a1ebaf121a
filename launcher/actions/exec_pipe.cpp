// Client side of the exec pipe. The server is an outside process; the launcher relies only on the
// record layout and on the meaning of the answer (above 32 is success for an ordinary request).
// A pipe of that name can be created by anyone, so the client opens it at identification level
// (the server may learn who we are but never act as us) and writes nothing to a server that runs
// as another user.
#include "exec_pipe.h"

#include <cstring>
#include <memory>

#include "debug_log.h"
#include "machine_table.h"
#include "win_handles.h"

namespace {

template <size_t N>
bool CopyField(wchar_t (&field)[N], const std::wstring& text)
{
    if (text.size() >= N)
        return false;
    std::memcpy(field, text.data(), text.size() * sizeof(wchar_t));
    return true;
}

// The user of a process's token into buffer; NULL when it cannot be read.
PSID ProcessUser(HANDLE process, BYTE (&buffer)[256])
{
    win::UniqueHandle token;
    if (!OpenProcessToken(process, TOKEN_QUERY, token.put()))
        return nullptr;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenUser, buffer, sizeof(buffer), &size))
        return nullptr;
    return reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
}

bool ServerRunsAsThisUser(HANDLE pipe)
{
    ULONG pid = 0;
    if (!Machine().getNamedPipeServerProcessId(pipe, &pid) || pid == 0) {
        KVDebugLog(L"ExecPipe: GetNamedPipeServerProcessId failed:%lu", GetLastError());
        return false;
    }
    win::UniqueHandle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!server) {
        KVDebugLog(L"ExecPipe: OpenProcess %lu failed:%lu", pid, GetLastError());
        return false;
    }
    BYTE mine[256], theirs[256];
    const PSID self = ProcessUser(GetCurrentProcess(), mine);
    const PSID other = ProcessUser(server.get(), theirs);
    return self && other && EqualSid(self, other);
}

}  // namespace

bool FillExecPipeRequest(ExecPipeRequest& request, HWND owner, const std::wstring& file,
                         const std::wstring& parameters, const std::wstring& directory)
{
    std::memset(&request, 0, sizeof request);
    request.owner = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(owner));
    return CopyField(request.file, file) && CopyField(request.parameters, parameters) &&
           CopyField(request.directory, directory);
}

HANDLE OpenExecPipe()
{
    win::UniqueFile pipe(CreateFileW(kExecPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe)
        return INVALID_HANDLE_VALUE;
    if (!ServerRunsAsThisUser(pipe.get())) {
        KVDebugLog(L"ExecPipe: the pipe server does not run as this user; nothing sent");
        return INVALID_HANDLE_VALUE;
    }
    return pipe.release();
}

bool ExchangeExecPipeRequest(HANDLE pipe, const ExecPipeRequest& request, DWORD& answer, const wchar_t* caller)
{
    DWORD written = 0;
    if (!WriteFile(pipe, &request, sizeof request, &written, nullptr) || written != sizeof request) {
        KVDebugLog(L"%ls: WriteFile of the request failed:%lu", caller, GetLastError());
        return false;
    }
    DWORD value = 0;
    DWORD read = 0;
    if (!ReadFile(pipe, &value, sizeof value, &read, nullptr) || read != sizeof value) {
        KVDebugLog(L"%ls: ReadFile of the answer failed:%lu", caller, GetLastError());
        return false;
    }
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

void SendExecPipeCloseOrder()
{
    win::UniqueFile pipe(OpenExecPipe());
    if (!pipe)
        return;
    auto request = std::make_unique<ExecPipeRequest>();
    FillExecPipeRequest(*request, nullptr, kExecPipeCloseOrder, kExecPipeCloseOrder, L"");
    DWORD answer = 0;
    ExchangeExecPipeRequest(pipe.get(), *request, answer, L"SendCloseOrder");
}
