// Table tests of the protocol tables, result mappings, address classification and small parsers.
#include <gtest/gtest.h>

#include "norrow_mng.h"
#include "operations.h"
#include "ormisec.h"
#include "request.h"
#include "resolver.h"
#include "response_filter.h"
#include "sequence.h"

#include <map>

using namespace tess;

TEST(OperationsTable, NamesPerStep)
{
    // The last rows show that an unknown operation or a step beyond the known ones gives an empty
    // string and not a null pointer, since EXPECT_STREQ tells the two apart.
    struct Case {
        uint32_t id;
        int step;
        const wchar_t* name;
    } const cases[] = {
        {0, 0, L"GetCapability"}, {1, 2, L"GetStatus"},     {2, 0, L"StartResource"}, {2, 1, L"ReceiveData"},
        {2, 2, L"EndResource"},   {23, 1, L"SendData"},     {3, 1, L"ReceiveData"},   {7, 1, L"ModeShift"},
        {10, 1, L"SetJobConfiguration"}, {12, 2, L"EndJob"}, {13, 1, L"CancelJob"},  {21, 1, L"SetConfiguration"},
        {22, 1, L"TestPrint"},    {24, 0, L""},             {25, 1, L""},             {2, 3, L""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name, operationName(c.id, c.step)) << c.id << "/" << c.step;
}

TEST(OperationsTable, Kinds)
{
    // The three lists together name each id from 0 to 24 exactly once. A new or moved operation
    // has to be entered in one of them.
    for (uint32_t id : {2u, 3u, 4u, 5u, 9u, 14u, 20u, 21u, 22u, 23u})
        EXPECT_EQ(0, operationKind(id)) << id;
    for (uint32_t id : {6u, 7u, 8u, 10u, 11u, 12u})
        EXPECT_EQ(1, operationKind(id)) << id;
    for (uint32_t id : {0u, 1u, 13u, 15u, 16u, 17u, 18u, 19u, 24u})
        EXPECT_EQ(2, operationKind(id)) << id;
}

// Reduces a list to its names, so that one comparison checks both the content and the order.
static std::vector<std::wstring> names(const NodeList& list)
{
    std::vector<std::wstring> out;
    for (const node_t& n : list)
        out.push_back(n.name());
    return out;
}

TEST(ParameterOrder, InsertionFollowsTheTable)
{
    // The calls arrive in the wrong order on purpose: the position comes from the table and not
    // from the time of insertion, and a name the table does not know goes last.
    NodeList list;
    ASSERT_TRUE(insertOrdered(list, node_t(L"ormi:datasize", L"5"), true, false));
    ASSERT_TRUE(insertOrdered(list, node_t(L"x:other", L"o"), true, false));
    ASSERT_TRUE(insertOrdered(list, node_t(L"ormi:format", L"xml"), true, false));
    EXPECT_EQ((std::vector<std::wstring>{L"ormi:format", L"ormi:datasize", L"x:other"}), names(list));

    // These names belong before, between and after those already present, and x:other still has to
    // stay at the end.
    ASSERT_TRUE(insertOrdered(list, node_t(L"ormi:jobID", L"1"), true, false));
    ASSERT_TRUE(insertOrdered(list, node_t(L"ormi:inputbin", L"2"), true, false));
    ASSERT_TRUE(insertOrdered(list, node_t(L"ormi:bidi", L"1"), true, false));
    EXPECT_EQ((std::vector<std::wstring>{L"ormi:jobID", L"ormi:bidi", L"ormi:format", L"ormi:datasize",
                                         L"ormi:inputbin", L"x:other"}),
              names(list));
}

TEST(ParameterOrder, ReplaceDuplicateAndEmptyNames)
{
    NodeList list;
    insertOrdered(list, node_t(L"ormi:jobID", L"old"), true, false);
    // The first flag allows replacing an entry of the same name, the second allows adding another
    // one beside it. With neither, the call returns false and the old value stays.
    EXPECT_FALSE(insertOrdered(list, node_t(L"ormi:jobID", L"new"), false, false));
    EXPECT_EQ(L"old", list[0].value());
    EXPECT_TRUE(insertOrdered(list, node_t(L"ormi:jobID", L"new"), true, false));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(L"new", list[0].value());
    EXPECT_TRUE(insertOrdered(list, node_t(L"ormi:jobID", L"dup"), false, true));
    EXPECT_EQ(2u, list.size());
    // An empty name is refused even though replacing is allowed.
    EXPECT_FALSE(insertOrdered(list, node_t(L"", L"x"), true, false));
    // Names compare with case: another spelling is another parameter, placed at the end.
    EXPECT_TRUE(insertOrdered(list, node_t(L"ORMI:JOBID", L"case"), false, false));
    EXPECT_EQ(L"ORMI:JOBID", list.back().name());
}

TEST(JobIds, ValidityAndSuccession)
{
    // 100 is refused and 101 accepted, so the search for a successor of 7 goes straight to 101.
    // 12345678 is refused although its neighbour 12345679 is valid, and the successor of 12345677
    // therefore skips it.
    EXPECT_FALSE(isValidJobId(0));
    EXPECT_FALSE(isValidJobId(100));
    EXPECT_TRUE(isValidJobId(101));
    EXPECT_FALSE(isValidJobId(12345678));
    EXPECT_EQ(12345679u, nextValidJobId(12345677));
    EXPECT_EQ(101u, nextValidJobId(7));
    // The successor may grow to nine digits, and jobIdText then writes all nine. Shorter ids are
    // padded with zeros to eight.
    EXPECT_EQ(100000000u, nextValidJobId(99999999));
    EXPECT_EQ(L"100000000", jobIdText(100000000));
    EXPECT_EQ(L"00000101", jobIdText(101));
    // The ids are random, so a single draw would prove little. The upper bound keeps their text at
    // eight digits.
    for (int i = 0; i < 50; ++i) {
        uint32_t id = randomValidJobId();
        EXPECT_TRUE(isValidJobId(id));
        EXPECT_LT(id, 100000000u);
    }
}

TEST(ResultMapping, TransportCodes)
{
    // Each row is the transport code and the library's result. 0, 3, 4 and 8 pass through, 9 to 12
    // are translated, and 13 and -1 end as the general code 1.
    const int expected[][2] = {{0, 0}, {3, 3}, {4, 4}, {8, 8}, {9, 12}, {10, 27}, {11, 30}, {12, 32}, {13, 1}, {-1, 1}};
    for (const auto& row : expected)
        EXPECT_EQ(row[1], mapTransportResult(row[0])) << row[0];
}

TEST(ResultMapping, ResponseDetails)
{
    // An empty detail has its own code, 15, and is not treated like a text such as PaperJam, which
    // gives 1. Several named details share that 1 as well.
    struct Case {
        const wchar_t* text;
        int code;
    } const cases[] = {
        {L"", 15},           {L"ParameterError", 16},     {L"NotSupportService", 25},
        {L"notsupportoperation", 25}, {L"NotStart", 1},    {L"IllegalJobID", 23},
        {L"IllegalOperation", 1},     {L"AuthenticationError", 17}, {L"AuthenticationSettingRequired", 18},
        {L"OutOfRange", 19},          {L"suspended", 20},  {L"DeviceUseOtherJob", 21},
        {L"AlreadyStart", 1},         {L"Wakeup", 22},     {L"Initializing", 28},
        {L"ShuttingDown", 29},        {L"PaperJam", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, detailCodeOf(c.text)) << std::string(c.text, c.text + wcslen(c.text));
}

TEST(AddressClassification, Table)
{
    struct Case {
        const wchar_t* text;
        int cls;
    } const cases[] = {
        {L"192.168.0.10", ADDRESS_IPV4}, {L"999.1.1.1", ADDRESS_IPV4},  {L"1.2.3.4.5", ADDRESS_NAME},
        {L"1.2.3", ADDRESS_NAME},        {L"1234.1.1.1", ADDRESS_NAME}, {L"fe80::1", ADDRESS_IPV6},
        {L"printer", ADDRESS_IPV6},      {L"printer.local", ADDRESS_NAME}, {L"a.b.c.d", ADDRESS_NAME},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cls, classifyAddress(c.text));
}

TEST(FlagsWord, AttemptOptionsAndHighBits)
{
    EXPECT_EQ(0u, composeFlagsWord(0, 0, 0));
    // Only the low six bits of the second argument are kept, so 0x7F becomes 0x3F.
    EXPECT_EQ(0x3Fu, composeFlagsWord(0, 0x7F, 0));
    // The low 16 bits of the first argument are dropped, and the third is shifted above the six
    // option bits: 5 * 64 + 2 = 322.
    EXPECT_EQ((5u << 6) | 2u, composeFlagsWord(0xFFFF, 2, 5));
    EXPECT_EQ(0x30000u | 1u, composeFlagsWord(0x30000, 1, 0));
    // 0x800 shifted by six is 0x20000, the very bit the first argument already carries. The parts
    // are joined with OR, so the result stays 0x20000; adding them would give 0x40000.
    EXPECT_EQ(0x20000u | (0x800u << 6), composeFlagsWord(0x20000, 0, 0x800));
}

TEST(DataSizeText, Parsing)
{
    // Blanks around the number are accepted, while a sign, trailing letters, an empty text and a
    // number beyond the range of int are refused. 2147483647 is the largest accepted value.
    struct Case {
        const wchar_t* text;
        bool ok;
        int value;
    } const cases[] = {
        {L"0", true, 0},     {L"1024", true, 1024}, {L"  77 ", true, 77}, {L"-1", false, 0},
        {L"12a", false, 0},  {L"", false, 0},        {L"99999999999", false, 0}, {L"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        // No row expects -5, so an accepted text that left the value unwritten would be noticed.
        int value = -5;
        EXPECT_EQ(c.ok, parseDataSize(c.text, value));
        if (c.ok) {
            EXPECT_EQ(c.value, value);
        }
    }
}

TEST(KeyText, Derivation)
{
    // Everything after the first equals sign is the key, later equals signs included.
    EXPECT_EQ("abc=d", keyText("user=abc=d"));
    EXPECT_EQ("", keyText("trailing="));
    // Without an equals sign only the hex digits are kept, in lower case: 0A, 9f and BE remain and
    // the separators and xyz fall out. A text with no hex digits gives an empty key.
    EXPECT_EQ("0a9fbe", keyText("0A-9f:xyzBE"));
    EXPECT_EQ("", keyText("ghij"));
}

TEST(EncryptionParameters, ExactLengthForTheBody)
{
    uint32_t kind = 0, index = 0;
    EXPECT_TRUE(getEncryptionParam("000000040000000b", kind, index));
    EXPECT_EQ(4u, kind);
    EXPECT_EQ(11u, index);
    // Only the lower four digits of each group count, so FFFF0004 is read as 4 and ABCD0002 as 2.
    EXPECT_TRUE(getEncryptionParam("FFFF0004ABCD0002", kind, index));
    EXPECT_EQ(4u, kind);
    EXPECT_EQ(2u, index);
    // Exactly 16 hex digits are required: 17 and 14 characters fail, as does a single g.
    EXPECT_FALSE(getEncryptionParam("000000040000000b0", kind, index));
    EXPECT_FALSE(getEncryptionParam("00000004000000", kind, index));
    EXPECT_FALSE(getEncryptionParam("0000000g0000000b", kind, index));
}

TEST(ServiceRecord, LengthPrefixedPairs)
{
    // Each entry is a length byte followed by that many characters. "a=b=c" is split at its first
    // equals sign, "xyz" has none and is dropped, the zero length is skipped, and the final 9
    // promises more than the two bytes left, so that entry is dropped without reading past the
    // end.
    const uint8_t record[] = {5, 'a', '=', 'b', '=', 'c', 3, 'x', 'y', 'z', 0, 4, 'k', '=', 'v', 'v', 9, 'q', '='};
    std::map<std::string, std::string> pairs = parseTxtRecord(record, sizeof record);
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ("b=c", pairs["a"]);
    EXPECT_EQ("vv", pairs["k"]);
    EXPECT_TRUE(parseTxtRecord(nullptr, 4).empty());
}

TEST(Resolvers, ServiceLookupAndBonjourNamesFail)
{
    CV4Resolver v4;
    EXPECT_EQ(30, v4.lookupService(L"printer"));
    CBonjourResolver bonjour;
    // Starts with one entry so that the check below shows that a failed lookup empties the list.
    std::vector<ResolvedEntry> entries(1);
    EXPECT_EQ(30, bonjour.resolve(L"printer.local", RESOLVE_V4, &entries));
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(1, bonjour.resolve(nullptr, RESOLVE_V4, &entries));
    EXPECT_EQ(L"", bonjour.reverse(L"1.2.3.4"));
}

TEST(Resolvers, LiteralsResolveToOneEntry)
{
    CV4Resolver v4;
    std::vector<ResolvedEntry> entries;
    // Asking for both families still gives one entry for an IPv4 literal. Asking for IPv6 alone,
    // below, fails with 32 and does not convert the address.
    ASSERT_EQ(0, v4.resolve(L"127.0.0.1", RESOLVE_V4 | RESOLVE_V6 | RESOLVE_SINGLE, &entries));
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(AF_INET, entries[0].family);
    EXPECT_EQ(L"127.0.0.1", entries[0].address);
    EXPECT_EQ(32, v4.resolve(L"127.0.0.1", RESOLVE_V6, &entries));
    uint8_t buffer[128];
    int length = 0;
    ASSERT_TRUE(v4.setupSockaddr(buffer, length, L"10.1.2.3", 0));
    EXPECT_EQ(static_cast<int>(sizeof(sockaddr_in)), length);
    EXPECT_EQ(inet_addr("10.1.2.3"), reinterpret_cast<sockaddr_in*>(buffer)->sin_addr.s_addr);
    CV6Resolver v6;
    // The last argument ends up as the scope id, which a link-local address needs to name its
    // network interface.
    ASSERT_TRUE(v6.setupSockaddr(buffer, length, L"fe80::1", 7));
    EXPECT_EQ(7u, reinterpret_cast<sockaddr_in6*>(buffer)->sin6_scope_id);
    EXPECT_FALSE(v6.setupSockaddr(buffer, length, L"not-an-address", 0));
}
