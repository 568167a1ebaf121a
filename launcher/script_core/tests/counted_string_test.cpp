/*
 * Checks the counted strings and the linked list built from them. A record is created from a text,
 * compared or turned into a number, and freed by the test that made it, unless it is appended to a
 * list, which then frees it with its nodes. The list tests check the order of the nodes, the
 * count, and that a refused append leaves the list as it was.
 */
#include <gtest/gtest.h>

#include "counted_string.h"

namespace {

// Frees the list's nodes and records at scope exit.
struct ScopedList {
    CountedStringList list{};
    // Runs as well when a failed ASSERT leaves the test early.
    ~ScopedList() { FreeCountedStringList(&list); }
};

TEST(CountedString, CreateAndCompare)
{
    CountedString* a = CreateCountedString(L"abc");
    ASSERT_NE(nullptr, a);
    // The length includes the NUL: three characters and one.
    EXPECT_EQ(4u, a->length);
    EXPECT_STREQ(L"abc", a->buffer);
    EXPECT_EQ(nullptr, CreateCountedString(L""));
    EXPECT_EQ(nullptr, CreateCountedString(nullptr));

    CountedString* b = CreateCountedString(L"abcdef", 3);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(4u, b->length);
    EXPECT_EQ(1, EqualCountedString(a, b));
    EXPECT_EQ(1, EqualCountedString(a, L"abc"));
    EXPECT_EQ(0, EqualCountedString(a, L"ABC"));
    EXPECT_EQ(0, EqualCountedString(a, L"abcd"));
    // The cast picks the record overload; a bare nullptr would fit the text overload as well.
    EXPECT_EQ(0, EqualCountedString(a, static_cast<const CountedString*>(nullptr)));
    EXPECT_EQ(0, EqualCountedString(nullptr, L"abc"));
    FreeCountedString(a);
    FreeCountedString(b);
    FreeCountedString(nullptr);
}

TEST(CountedString, ToUInt)
{
    struct Case {
        const wchar_t* text;
        DWORD value;
    };
    // The prefix chooses the base: 0x1F is 16 + 15 = 31 and 010 is octal 8. Reading stops at the
    // first character that is no digit, and a text without digits still succeeds with 0.
    const Case cases[] = {{L"42", 42}, {L"0x1F", 31}, {L"010", 8}, {L"12ab", 12}, {L"z", 0}};
    for (const Case& c : cases) {
        CountedString* s = CreateCountedString(c.text);
        // A start value found in no case shows that the result is really written, also for "z".
        DWORD value = 77;
        EXPECT_EQ(1, CountedStringToUInt(s, &value)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
        FreeCountedString(s);
    }
    DWORD value = 77;
    EXPECT_EQ(0, CountedStringToUInt(nullptr, &value));
    EXPECT_EQ(77u, value);
}

TEST(CountedStringList, AppendsAtTheTail)
{
    ScopedList l;
    EXPECT_EQ(nullptr, FindListTail(&l.list));
    EXPECT_EQ(0u, AppendListText(L"one", &l.list));
    EXPECT_EQ(0u, AppendListText(L"two", &l.list));
    EXPECT_EQ(0u, AppendCountedString(CreateCountedString(L"three"), &l.list));
    EXPECT_EQ(3u, l.list.count);
    const wchar_t* expected[] = {L"one", L"two", L"three"};
    const CountedStringNode* node = l.list.first;
    for (const wchar_t* text : expected) {
        ASSERT_NE(nullptr, node);
        EXPECT_STREQ(text, node->text->buffer);
        node = node->next;
    }
    EXPECT_EQ(nullptr, node);
    EXPECT_STREQ(L"three", FindListTail(&l.list)->text->buffer);
}

TEST(CountedStringList, MissingPiecesAreRefused)
{
    ScopedList l;
    EXPECT_EQ(kCountedStringMissing, AppendListText(L"", &l.list));
    EXPECT_EQ(kCountedStringMissing, AppendListText(nullptr, &l.list));
    EXPECT_EQ(0u, l.list.count);
    EXPECT_EQ(nullptr, l.list.first);
    EXPECT_EQ(kCountedStringMissing, AppendListText(L"x", nullptr));
    EXPECT_EQ(kCountedStringMissing, AppendCountedString(nullptr, &l.list));
    // This record lives on the stack, so an append that accepted it would leave the list freeing
    // memory that was never allocated.
    CountedString hollow{5, nullptr};
    EXPECT_EQ(kCountedStringMissing, AppendCountedString(&hollow, &l.list));
    EXPECT_EQ(0u, l.list.count);
}

}  // namespace
