// A printer queue of the test prefix, made the default printer for the scope: Wine's spooler
// keeps the port name, the attributes and the driver's monitor name as given.
#pragma once
#include <windows.h>
#include <string>

class TestPrinter {
public:
    // monitor: the driver's language monitor name, or nullptr for none.
    TestPrinter(const std::wstring& name, const std::wstring& port, bool bidi, const wchar_t* monitor);
    ~TestPrinter();
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    bool ready() const { return ready_; }
    const std::wstring& name() const { return name_; }

private:
    std::wstring name_;
    std::wstring previousDefault_;
    bool ready_ = false;
};
