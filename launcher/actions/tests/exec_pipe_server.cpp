/*
 * Runs one background thread that creates a pipe instance, waits for a client or the stop event,
 * reads one record, answers it if so configured, and starts again with a new instance. The
 * constructor returns after the first instance has been tried, and the destructor stops and joins
 * the thread. Records and the connection count pass to the test's thread under one mutex, with a
 * condition variable to wait on. A record is published after its answer was sent, so a client can
 * have its answer before the record shows up here.
 */
#include "exec_pipe_server.h"

#include <chrono>

#include "exec_pipe.h"

// The thread starts in the body, not in the initialiser list: the mutex and the condition variable
// are declared after the thread member and would not exist yet.
ExecPipeServer::ExecPipeServer(DWORD answer, bool answers)
    : answer_(answer), answers_(answers), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    thread_ = std::thread([this] { ThreadMain(); });
    WaitForSingleObject(ready_, 5000);  // the first instance exists before any client tries
}

ExecPipeServer::~ExecPipeServer()
{
    // The handles are closed after the join because the thread waits on them until it ends.
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
    CloseHandle(ready_);
}

HANDLE ExecPipeServer::CreateInstance()
{
    // At most one instance exists at a time, so a second client finds the pipe busy until the loop
    // has closed this one and made the next.
    return CreateNamedPipeW(kExecPipeName, PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED,
                            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 8192, 8192, 0, nullptr);
}

void ExecPipeServer::ThreadMain()
{
    OVERLAPPED overlapped = {};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    for (;;) {
        HANDLE pipe = CreateInstance();
        // Set even when the creation failed, so the constructor does not sit out its five seconds.
        SetEvent(ready_);
        if (pipe == INVALID_HANDLE_VALUE)
            break;
        ResetEvent(overlapped.hEvent);
        BOOL connected = ConnectNamedPipe(pipe, &overlapped);
        if (!connected && GetLastError() == ERROR_IO_PENDING) {
            HANDLE waits[2] = {overlapped.hEvent, stop_};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIo(pipe);
                CloseHandle(pipe);
                break;
            }
            // The stop event ends the wait above by leaving the loop; reaching this point means a
            // client connected. The next branch handles a client that came between creating the
            // pipe and waiting on it, which Windows reports as an error.
            connected = TRUE;
        } else if (!connected && GetLastError() == ERROR_PIPE_CONNECTED) {
            connected = TRUE;
        }
        if (connected) {
            std::string record;
            char buffer[8192];
            // A byte pipe may deliver the record in pieces, so reading goes on until its full size
            // has arrived. A client that hangs up early leaves a short record, which is kept but
            // not answered.
            while (record.size() < sizeof(ExecPipeRequest)) {
                DWORD read = 0;
                ResetEvent(overlapped.hEvent);
                if (!ReadFile(pipe, buffer, sizeof buffer, &read, &overlapped)) {
                    if (GetLastError() != ERROR_IO_PENDING ||
                        WaitForSingleObject(overlapped.hEvent, 5000) != WAIT_OBJECT_0 ||
                        !GetOverlappedResult(pipe, &overlapped, &read, FALSE))
                        break;
                }
                if (read == 0)
                    break;
                record.append(buffer, read);
            }
            if (answers_ && record.size() == sizeof(ExecPipeRequest)) {
                DWORD written = 0;
                ResetEvent(overlapped.hEvent);
                if (!WriteFile(pipe, &answer_, sizeof answer_, &written, &overlapped) &&
                    GetLastError() == ERROR_IO_PENDING)
                    WaitForSingleObject(overlapped.hEvent, 5000);
                // Waits until the client has read the answer; disconnecting discards whatever is
                // still unread.
                FlushFileBuffers(pipe);
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // Counts clients that sent nothing too, so this number can exceed that of the
                // stored requests.
                ++connections_;
                if (!record.empty())
                    requests_.push_back(record);
            }
            changed_.notify_all();
        }
        DisconnectNamedPipe(pipe);
        CloseHandle(pipe);
        if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0)
            break;
    }
    CloseHandle(overlapped.hEvent);
}

bool ExecPipeServer::WaitForRequests(size_t count, DWORD milliseconds)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return requests_.size() >= count; });
}

std::vector<std::string> ExecPipeServer::Requests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

size_t ExecPipeServer::Connections()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return connections_;
}
