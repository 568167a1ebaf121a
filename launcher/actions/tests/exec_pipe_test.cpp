// The exec-pipe record on the wire and the exchange with a server.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>

#include "exec_pipe.h"
#include "exec_pipe_server.h"
#include "machine_table.h"
#include "newer_api.h"

namespace {

TEST(ExecPipe, RecordLayout)
{
    // The offsets follow from the field sizes: 4 bytes of owner, 260 characters of file (520
    // bytes, to 524), 2048 of parameters (4096 bytes, to 4620) and 260 of directory, which ends
    // the record at 5140.
    EXPECT_EQ(offsetof(ExecPipeRequest, owner), 0u);
    EXPECT_EQ(offsetof(ExecPipeRequest, file), 4u);
    EXPECT_EQ(offsetof(ExecPipeRequest, parameters), 524u);
    EXPECT_EQ(offsetof(ExecPipeRequest, directory), 4620u);

    ExecPipeRequest request;
    // Filled with a non-zero pattern first, so every zero found below was written by
    // FillExecPipeRequest.
    std::memset(&request, 0xCC, sizeof request);
    ASSERT_TRUE(FillExecPipeRequest(request, reinterpret_cast<HWND>(0x1234), L"a.exe", L"-x", L""));
    EXPECT_EQ(request.owner, 0x1234u);
    EXPECT_STREQ(request.file, L"a.exe");
    EXPECT_STREQ(request.parameters, L"-x");
    EXPECT_EQ(request.file[200], L'\0') << "the rest of a field is zero";
    EXPECT_EQ(request.parameters[2047], L'\0');
    for (wchar_t c : request.directory)
        ASSERT_EQ(c, L'\0') << "no directory: all zero";
}

TEST(ExecPipe, FieldsThatDoNotFitAreRefusedNotCut)
{
    struct Case {
        size_t file, parameters, directory;
        bool fits;
    } cases[] = {
        {259, 2047, 259, true},
        {260, 0, 0, false},
        {1, 2048, 0, false},
        {1, 0, 260, false},
    };
    // The first row is the longest that fits: each field keeps one character for its terminator,
    // 259 of 260 and 2047 of 2048. The other rows exceed one field by exactly one character, so
    // each limit is tested by itself.
    for (const Case& c : cases) {
        ExecPipeRequest request;
        EXPECT_EQ(FillExecPipeRequest(request, nullptr, std::wstring(c.file, L'f'), std::wstring(c.parameters, L'p'),
                                      std::wstring(c.directory, L'd')),
                  c.fits)
            << c.file << "/" << c.parameters << "/" << c.directory;
    }
}

TEST(ExecPipe, FileExecuteWritesTheRecordAndReadsTheAnswer)
{
    ExecPipeServer server(0x12345678);
    ExecPipeRequest request;
    ASSERT_TRUE(FillExecPipeRequest(request, reinterpret_cast<HWND>(0x42), L"C:\\x\\setup.exe", L"/q", L"C:\\x"));
    DWORD answer = 0;
    ASSERT_TRUE(FileExecute(request, answer));
    EXPECT_EQ(answer, 0x12345678u);
    // The server stores a record after sending the answer, so FileExecute may return before the
    // record is in the list. Without this wait, front() could be called on an empty vector.
    ASSERT_TRUE(server.WaitForRequests(1));
    const std::string bytes = server.Requests().front();
    ASSERT_EQ(bytes.size(), 5140u);
    EXPECT_EQ(std::memcmp(bytes.data(), &request, sizeof request), 0);
}

// Fails as the system call would, with an error code and without writing a process id.
BOOL WINAPI ForeignPipeServer(HANDLE, PULONG)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// A server whose user cannot be checked gets nothing: a failed check, and a system that cannot
// tell a pipe's server (Windows XP).
TEST(ExecPipe, ServerFailingTheCheckGetsNothing)
{
    struct Row {
        const char* what;
        bool foreignServer;
        bool olderSystem;
    } const rows[] = {
        {"the check fails", true, false},
        {"the system cannot check", false, true},
    };
    for (const Row& row : rows) {
        // A server that would answer 42 is running in both rows, so the failure below comes from
        // the check and not from a missing pipe.
        ExecPipeServer server(42);
        MachineSeam::Override machine;
        newer::NewerApiSeam::Override system;
        if (row.foreignServer)
            machine->getNamedPipeServerProcessId = ForeignPipeServer;
        if (row.olderSystem)
            system->getNamedPipeServerProcessId = nullptr;
        ExecPipeRequest request;
        FillExecPipeRequest(request, nullptr, L"x", L"", L"");
        // A value the server never sends: finding 7 afterwards shows that the answer was left
        // untouched.
        DWORD answer = 7;
        EXPECT_FALSE(FileExecute(request, answer)) << row.what;
        EXPECT_EQ(answer, 7u) << row.what;
        // The close order has to pass the same check. Had it or the request been delivered, the
        // server would have stored a record within the 300 ms.
        SendExecPipeCloseOrder();
        EXPECT_FALSE(server.WaitForRequests(1, 300)) << row.what;
        EXPECT_TRUE(server.Requests().empty()) << row.what;
    }
}

TEST(ExecPipe, NoServerNoExchange)
{
    ExecPipeRequest request;
    FillExecPipeRequest(request, nullptr, L"x", L"", L"");
    DWORD answer = 7;
    // With no pipe of that name the call has to report failure and leave the caller's answer as it
    // was.
    EXPECT_FALSE(FileExecute(request, answer));
    EXPECT_EQ(answer, 7u);
}

}  // namespace
