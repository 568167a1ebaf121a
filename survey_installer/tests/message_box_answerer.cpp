/*
 * A background thread polls for visible dialogs with the given captions, records each one and
 * posts the chosen command to it. The destructor stops and joins the thread.
 */
#include "message_box_answerer.h"

namespace installertest {

// thread_ is the last member declared, so Watch starts when the other members are already built.
MessageBoxAnswerer::MessageBoxAnswerer(std::vector<std::wstring> captions, WORD command)
    : captions_(std::move(captions)), command_(command), thread_([this] { Watch(); })
{
}

MessageBoxAnswerer::~MessageBoxAnswerer()
{
    stop_ = true;
    thread_.join();
}

std::vector<SeenBox> MessageBoxAnswerer::seen() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return seen_;
}

void MessageBoxAnswerer::Watch()
{
    while (!stop_) {
        for (const auto& caption : captions_) {
            HWND box = FindWindowW(L"#32770", caption.c_str());
            if (!box || !IsWindowVisible(box))
                continue;
            wchar_t text[2048] = {};
            GetDlgItemTextW(box, 0xFFFF, text, 2048);
            {
                // The lock covers only the append, so seen() never waits while a box closes.
                std::lock_guard<std::mutex> guard(lock_);
                seen_.push_back({caption, text});
            }
            // Posted, not sent, so this thread does not block on the box's handling.
            PostMessageW(box, WM_COMMAND, command_, 0);
            // Let the box go before looking again, so one box is counted once.
            for (int i = 0; i < 100 && IsWindow(box) && !stop_; ++i)
                Sleep(20);
        }
        Sleep(20);
    }
}

}  // namespace installertest
