// Answers the message boxes of a run: a thread finds a box by its caption, notes its text and
// caption, and presses the given button.
#pragma once
#include <windows.h>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace installertest {

struct SeenBox {
    std::wstring caption;
    std::wstring text;
};

class MessageBoxAnswerer {
public:
    // Watches for boxes with any of the captions and answers each with command (IDOK, IDYES...).
    MessageBoxAnswerer(std::vector<std::wstring> captions, WORD command);
    ~MessageBoxAnswerer();
    std::vector<SeenBox> seen() const;

private:
    void Watch();

    std::vector<std::wstring> captions_;
    WORD command_;
    std::atomic<bool> stop_{false};
    mutable std::mutex lock_;
    std::vector<SeenBox> seen_;
    std::thread thread_;
};

}  // namespace installertest
