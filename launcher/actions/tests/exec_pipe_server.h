// A test server of the exec pipe on a thread of its own: it takes requests one after another,
// keeps each record as it arrived and answers every one with a fixed value, or, made to hang up,
// takes the record and closes the pipe without an answer.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ExecPipeServer {
public:
    explicit ExecPipeServer(DWORD answer, bool answers = true);
    ~ExecPipeServer();
    ExecPipeServer(const ExecPipeServer&) = delete;
    ExecPipeServer& operator=(const ExecPipeServer&) = delete;

    bool WaitForRequests(size_t count, DWORD milliseconds = 5000);
    std::vector<std::string> Requests();
    size_t Connections();

private:
    void ThreadMain();
    HANDLE CreateInstance();

    DWORD answer_;
    bool answers_;
    HANDLE stop_;
    HANDLE ready_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    size_t connections_ = 0;
};
