// A port table over the fake printer, and the checks every test ends with.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "fake_printer.h"
#include "port_function_table.h"

class PortTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(InitVELPORT(&table, sizeof(table))); }

    HANDLE Open() { return table.OpenByPortName("WSD-7c1e5a90-0001"); }

    // Everything the port made is given back: no fake object alive, no product object held.
    void ExpectAllReleased()
    {
        printer.Settle();
        EXPECT_EQ(0, LiveFakeObjects());
        EXPECT_EQ(0, printer.ReleaseWitnesses());
    }

    bool Logged(const std::wstring& entry) const
    {
        for (const std::wstring& line : printer.log)
            if (line == entry)
                return true;
        return false;
    }

    FakePrinter printer;
    PortFunctionTable table = {};
};
