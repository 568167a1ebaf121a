// Appends into a fixed character buffer; an append that would not fit leaves the text as it
// was and marks the whole text as overflowed, so a cut record is never taken for a whole one.
#pragma once
#include <cstddef>
#include <cstring>

class BoundedText {
public:
    BoundedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity)
    {
        if (capacity_ > 0)
            buffer_[0] = '\0';
    }
    bool Append(const char* text) { return Append(text, std::strlen(text)); }
    bool Append(const char* text, size_t length)
    {
        if (overflowed_ || capacity_ == 0 || length >= capacity_ - length_) {
            overflowed_ = true;
            return false;
        }
        std::memcpy(buffer_ + length_, text, length);
        length_ += length;
        buffer_[length_] = '\0';
        return true;
    }
    const char* text() const { return buffer_; }
    size_t length() const { return length_; }
    bool overflowed() const { return overflowed_; }

private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool overflowed_ = false;
};
