/*
 * Checks the builders of the set-up arguments, the auxiliary command line and the driver update
 * command line. Each returns a text or nothing, and value_or turns a refusal into an empty text,
 * so it shows up as a plain mismatch.
 */
#include "setup_command.h"

#include <gtest/gtest.h>

namespace {

TEST(PrinterSetupArguments, QuotesInfPortAndModelInThisOrder)
{
    EXPECT_EQ(PrinterSetupArguments(L"C:\\medium\\drv\\XK100.INF", L"LPT1:", L"Brivane XK-100 series").value_or(L""),
              L"/q /if /f \"C:\\medium\\drv\\XK100.INF\" /r \"LPT1:\" /m \"Brivane XK-100 series\" /u");
}

TEST(PrinterSetupArguments, RefusesValuesThatCouldLeaveTheirQuotes)
{
    struct Case {
        const char* name;
        std::wstring inf, port, model;
    };
    // Each row spoils one value and leaves the other two acceptable, so the refusal has a single
    // cause. The NUL row gives its length, 7, because a plain literal would end at the NUL and
    // lose the x after it.
    const Case cases[] = {
        {"quote in the model", L"a.inf", L"LPT1:", L"XK\" /b \"evil"},
        {"quote in the port", L"a.inf", L"LPT1:\"", L"XK"},
        {"quote in the INF", L"\"a.inf", L"LPT1:", L"XK"},
        {"line feed", L"a.inf", L"LPT1:", L"XK\n/x"},
        {"tab", L"a.inf", L"LPT1:", L"XK\t"},
        {"NUL inside", L"a.inf", std::wstring(L"LPT1:\0x", 7), L"XK"},
        {"C1 control", L"a.inf", L"LPT1:", L"XK\x0085"},
        {"DEL", L"a.inf", L"LPT1:", L"XK\x007F"},
        {"trailing backslash escapes the closing quote", L"C:\\drv\\", L"LPT1:", L"XK"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(PrinterSetupArguments(c.inf, c.port, c.model).has_value()) << c.name;
}

TEST(PrinterSetupArguments, KeepsOrdinaryTextAndBoundsTheLength)
{
    EXPECT_TRUE(PrinterSetupArguments(L"C:\\a b\\\x00e9.inf", L"\\\\server\\XK", L"XK (\x65e5\x672c) 100%").has_value());
    // Empty values are accepted and give empty pairs of quotes.
    EXPECT_TRUE(PrinterSetupArguments(L"", L"", L"").has_value());
    // 1040 characters with the terminator, of which the fixed part takes 27.
    const std::wstring fixed = L"/q /if /f \"\" /r \"\" /m \"\" /u";
    // 1039 - 27 leaves 1012 characters for the model; one more would need 1041 with the
    // terminator.
    const std::wstring fits(1039 - fixed.size(), L'm');
    EXPECT_EQ(PrinterSetupArguments(L"", L"", fits).value_or(L"").size(), 1039u);
    EXPECT_FALSE(PrinterSetupArguments(L"", L"", fits + L"m").has_value());
}

TEST(AuxiliaryCommandLine, JoinsProgramAndArgumentsWithinTheBound)
{
    EXPECT_EQ(AuxiliaryCommandLine(L"\"C:\\m\\RUNDLL64.EXE\"", L"/q /if").value_or(L""), L"\"C:\\m\\RUNDLL64.EXE\" /q /if");
    // The program, one blank and 1037 characters make 1039, the longest that fits; 1038 make 1040
    // and leave no room for the terminator.
    EXPECT_TRUE(AuxiliaryCommandLine(L"p", std::wstring(1037, L'a')).has_value());
    EXPECT_FALSE(AuxiliaryCommandLine(L"p", std::wstring(1038, L'a')).has_value());
}

TEST(DriverUpdateCommandLine, QuotesEachPartAndRefusesBreakingValues)
{
    EXPECT_EQ(DriverUpdateCommandLine(L"C:\\m\\Devrenew.exe", L"USBPRINT\\XK100", L"C:\\m\\XK.INF").value_or(L""),
              L"\"C:\\m\\Devrenew.exe\" \"USBPRINT\\XK100\" \"C:\\m\\XK.INF\"");
    EXPECT_FALSE(DriverUpdateCommandLine(L"C:\\m\\Devrenew.exe", L"USB\"X", L"C:\\m\\XK.INF").has_value());
    EXPECT_FALSE(DriverUpdateCommandLine(L"C:\\m\\Devrenew.exe", L"USB\\X", L"C:\\m\\XK.INF\r").has_value());
    // The 10 are six quotes, two blanks, p and f, which leaves 1013 for the id.
    const std::wstring id(1023 - 10, L'i');  // 1024 with the terminator; the rest takes 10
    EXPECT_TRUE(DriverUpdateCommandLine(L"p", id, L"f").has_value());
    EXPECT_FALSE(DriverUpdateCommandLine(L"p", id + L"i", L"f").has_value());
}

}  // namespace
