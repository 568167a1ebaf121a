// The exec-pipe client: the launcher asks an outside process to open a file or start a program
// for it ("\\.\pipe\KELVOR4_EXEC_PIPE"), one fixed-size record out, one 4-byte answer back. OPEN
// and the shutdown's close order both go through here.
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

// Opens the pipe as the client at identification level and checks that the server process runs
// as this user before anything is written. INVALID_HANDLE_VALUE when no server listens or the
// server fails the check: such a peer is treated as no pipe.
HANDLE OpenExecPipe();
// Writes the whole record and reads the answer; false (and a log line naming the caller) when
// either fails.
bool ExchangeExecPipeRequest(HANDLE pipe, const ExecPipeRequest& request, DWORD& answer,
                             const wchar_t* caller = L"FileExecute");
// FileExecute: open, write, read, close. false when there is no (trusted) pipe or the exchange failed.
bool FileExecute(const ExecPipeRequest& request, DWORD& answer);
// The shutdown's close order: CLOSE_ORDER as file and parameters, no owner; the answer is not used.
void SendExecPipeCloseOrder();
