// The exec-pipe request: the launcher asks an outside process to open a file or start a program
// for it ("\\.\pipe\KELVOR4_EXEC_PIPE"), one fixed-size record out, one 4-byte answer back.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#pragma pack(push, 1)
struct ExecPipeRequest {
    uint32_t owner;               // window handle of the sender as a 32-bit value
    wchar_t file[260];            // NUL-terminated, rest zero
    wchar_t parameters[2048];
    wchar_t directory[260];       // all zero when no directory is given
};
#pragma pack(pop)
static_assert(sizeof(ExecPipeRequest) == 5140, "the exec-pipe record is 5140 bytes on the wire");

constexpr wchar_t kExecPipeName[] = L"\\\\.\\pipe\\KELVOR4_EXEC_PIPE";
// Text of file and parameters in the order that asks the server to close.
constexpr wchar_t kExecPipeCloseOrder[] = L"CLOSE_ORDER";

// Fills the record (zeroed first); false when a text does not fit its field (nothing is cut).
bool FillExecPipeRequest(ExecPipeRequest& request, HWND owner, const std::wstring& file,
                         const std::wstring& parameters, const std::wstring& directory);

// Opens the pipe as the client; INVALID_HANDLE_VALUE when no server listens.
HANDLE OpenExecPipe();
// Writes the whole record and reads the answer; false (and a log line) when either fails.
bool ExchangeExecPipeRequest(HANDLE pipe, const ExecPipeRequest& request, DWORD& answer);
// FileExecute: open, write, read, close. false when the pipe could not be opened or the exchange failed.
bool FileExecute(const ExecPipeRequest& request, DWORD& answer);
