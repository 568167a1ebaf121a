// CXmlDom against real MSXML: loading, the element and attribute queries and their codes.
#include <gtest/gtest.h>

#include <thread>

#include "items_fixture.h"
#include "xml_dom.h"

using itemstest::FixturePath;
using itemstest::Text;

namespace {

// The marker text makes a node without an id visible in the joined list instead of dropping it
// silently.
std::wstring IdOf(const XmlNode& node)
{
    com::Bstr id;
    if (CXmlDom::GetAttribute(node.get(), L"id", id) != kXmlOk)
        return L"<no id>";
    return id.get();
}

// Joins the ids in list order, so one string comparison checks which nodes were found, how many,
// and in what order.
std::wstring Ids(const XmlNodeList& nodes)
{
    std::wstring ids;
    for (const XmlNode& node : nodes)
        ids += (ids.empty() ? L"" : L",") + IdOf(node);
    return ids;
}

// Each test gets its own freshly loaded query.xml. A failed load in SetUp stops the test before
// its body, so the queries can rely on a document being there.
class XmlDomTest : public itemstest::ComTest {
protected:
    void SetUp() override { ASSERT_EQ(kXmlOk, dom_.Load(FixturePath(L"query.xml").c_str())); }
    // Looks among the direct children of the root. EXPECT is used because ASSERT cannot stand in a
    // function that returns a value. After a failure the returned node is empty, and its null
    // pointer would make the next query start at the root.
    XmlNode Child(const wchar_t* name)
    {
        XmlNode node;
        EXPECT_EQ(kXmlOk, dom_.GetChild(nullptr, name, nullptr, nullptr, node));
        return node;
    }
    CXmlDom dom_;
};

// ---- loading ----

class XmlLoadTest : public itemstest::ComTest {};

TEST_F(XmlLoadTest, LoadsDocumentAndKeepsItsPath)
{
    CXmlDom dom;
    EXPECT_FALSE(dom.IsLoaded());
    const std::wstring path = FixturePath(L"query.xml");
    ASSERT_EQ(kXmlOk, dom.Load(path.c_str()));
    EXPECT_TRUE(dom.IsLoaded());
    EXPECT_EQ(path, dom.Path());
    XmlNode root;
    ASSERT_EQ(kXmlOk, dom.GetRoot(root));
    EXPECT_EQ(1, CXmlDom::CheckRootName(root.get(), L"catalog"));
    // Root names are compared with case, and a null node simply counts as no match.
    EXPECT_EQ(0, CXmlDom::CheckRootName(root.get(), L"Catalog"));
    EXPECT_EQ(0, CXmlDom::CheckRootName(nullptr, L"catalog"));
}

TEST_F(XmlLoadTest, RefusesWhatCannotBeLoaded)
{
    testsupport::TempDir dir(L"xmlload");
    const std::wstring empty = itemstest::WriteDocument(dir, L"empty.xml", "");
    struct Case {
        const char* what;
        std::wstring path;
        DWORD expected;
    } cases[] = {
        {"missing file", dir.file(L"nothing.xml"), kXmlFailed},
        {"malformed", FixturePath(L"malformed.xml"), kXmlFailed},
        {"empty file", empty, kXmlFailed},
    };
    // A new object for each case, so that IsLoaded() reflects this load alone.
    for (const Case& c : cases) {
        CXmlDom dom;
        EXPECT_EQ(c.expected, dom.Load(c.path.c_str())) << c.what;
        EXPECT_FALSE(dom.IsLoaded()) << c.what;
    }
    CXmlDom dom;
    // A null path has its own code, apart from the general failure for files that cannot be read
    // or parsed.
    EXPECT_EQ(kXmlNoPath, dom.Load(nullptr));
    EXPECT_FALSE(dom.IsLoaded());
}

// A document must not pull other files in: the parser refuses the DTD (or, where a parser
// ignores that setting, leaves the external entity unresolved).
TEST_F(XmlLoadTest, ExternalEntitiesAreNotResolved)
{
    // Each parser is listed alone; with both in one list the first usable one would hide how the
    // other behaves.
    for (const std::vector<const wchar_t*>& progIds :
         {std::vector<const wchar_t*>{L"Msxml2.DOMDocument.6.0"}, std::vector<const wchar_t*>{L"Msxml2.DOMDocument.3.0"}}) {
        XmlParserSeam::Override parsers;
        parsers->progIds = progIds;
        CXmlDom dom;
        const DWORD loaded = dom.Load(FixturePath(L"external_entity.xml").c_str());
        // A refused document also passes, since then there is no text into which the entity could
        // have been drawn.
        if (loaded != kXmlOk)
            continue;
        XmlNode root;
        ASSERT_EQ(kXmlOk, dom.GetRoot(root));
        com::Bstr text;
        // The text of the root includes that of all its descendants, so entity content would show
        // wherever it was inserted.
        ASSERT_EQ(S_OK, root->get_text(text.put()));
        // A null string stands for empty text here, because a std::wstring must not be built from
        // a null pointer.
        const std::wstring all = text.get() != nullptr ? text.get() : L"";
        EXPECT_EQ(std::wstring::npos, all.find(L"TOPSECRET")) << progIds.front();
    }
}

// The parse itself works for both lengths (the "\." steps collapse); only the stored path
// must fit in 260 characters.
TEST_F(XmlLoadTest, RefusesPathThatDoesNotFitAfterParsing)
{
    const std::wstring fixtures = testsupport::JoinPath(testsupport::ProgramDir(), L"items_fixtures");
    const std::wstring tail = L"\\query.xml";
    // Pads the folder part to an exact total length without changing the file it names. Each "\."
    // adds two characters, and a single backslash fills an odd gap. From 100 characters, 79 steps
    // reach 258 and one backslash makes 259; 80 steps reach 260 directly.
    auto padded = [&](size_t total) {
        std::wstring path = fixtures;
        while (path.size() + tail.size() + 2 <= total)
            path += L"\\.";
        if (path.size() + tail.size() < total)
            path += L"\\";  // a doubled separator is still the same folder
        return path + tail;
    };
    const std::wstring fits = padded(259);
    const std::wstring tooLong = padded(260);
    // These checks also catch a program folder already too long to be padded to the wanted length.
    ASSERT_EQ(259u, fits.size());
    ASSERT_EQ(260u, tooLong.size());
    CXmlDom good;
    EXPECT_EQ(kXmlOk, good.Load(fits.c_str()));
    // The path is kept as it was given, with its padding, and not in a shortened form.
    EXPECT_EQ(fits, good.Path());
    CXmlDom bad;
    // The document has already been parsed when its path is refused, so the failed load must also
    // give up the parsed document.
    EXPECT_EQ(kXmlFailed, bad.Load(tooLong.c_str()));
    EXPECT_FALSE(bad.IsLoaded());
}

TEST_F(XmlLoadTest, ReportsMissingParserAndFallsBackToOlderParser)
{
    XmlParserSeam::Override parsers;
    // A reference into the override, so each assignment below replaces the list that the next Load
    // goes through.
    std::vector<const wchar_t*>& progIds = parsers->progIds;
    const std::wstring path = FixturePath(L"query.xml");

    progIds = {L"Brivane.NoSuchParser.1"};
    CXmlDom none;
    // This code means that no parser on the list could be created, whatever the state of the
    // document.
    EXPECT_EQ(kXmlNoParser, none.Load(path.c_str()));
    EXPECT_FALSE(none.IsLoaded());

    // The list is tried in order, and an entry that cannot be created is passed over.
    progIds = {L"Brivane.NoSuchParser.1", L"Msxml2.DOMDocument.3.0"};
    CXmlDom older;
    EXPECT_EQ(kXmlOk, older.Load(path.c_str()));
}

// The codes differ by method: the two selections, GetChild and GetElementText report
// kXmlNotLoaded, while FindElement and GetRoot give only kXmlFailed and FindElementText gives
// null. The list and the node stay empty throughout.
TEST_F(XmlLoadTest, QueriesWithoutDocumentReportNotLoaded)
{
    CXmlDom dom;
    XmlNodeList nodes;
    XmlNode node;
    com::Bstr text;
    EXPECT_EQ(kXmlNotLoaded, dom.SelectNodes(nullptr, L"item", nullptr, nullptr, nodes));
    EXPECT_EQ(kXmlNotLoaded, dom.SelectChildren(nullptr, L"item", nullptr, nullptr, nodes));
    EXPECT_EQ(kXmlNotLoaded, dom.GetChild(nullptr, L"item", nullptr, nullptr, node));
    EXPECT_EQ(kXmlNotLoaded, dom.GetElementText(nullptr, L"name", nullptr, nullptr, text));
    EXPECT_EQ(kXmlFailed, dom.FindElement(nullptr, L"item", nullptr, nullptr, node));
    EXPECT_EQ(nullptr, dom.FindElementText(nullptr, L"name", nullptr, nullptr));
    EXPECT_EQ(kXmlFailed, dom.GetRoot(node));
    EXPECT_TRUE(nodes.empty());
    EXPECT_FALSE(node);
}

// LoadXmlDocument replaces the holder's document through the reference. Any failure sets the
// holder to null, even if it held a good document before, so a caller must not count on the old
// one surviving.
TEST_F(XmlLoadTest, ReaderHolderKeepsOnlyLoadedDocuments)
{
    CXmlDom* holder = nullptr;
    ASSERT_EQ(kXmlOk, LoadXmlDocument(FixturePath(L"query.xml").c_str(), holder));
    ASSERT_NE(nullptr, holder);
    EXPECT_TRUE(holder->IsLoaded());
    EXPECT_EQ(kXmlFailed, LoadXmlDocument(FixturePath(L"malformed.xml").c_str(), holder));
    EXPECT_EQ(nullptr, holder);
    // Loads again so that the null path below also meets a filled holder. The test ends with a
    // null holder and has nothing left to free.
    ASSERT_EQ(kXmlOk, LoadXmlDocument(FixturePath(L"query.xml").c_str(), holder));
    EXPECT_EQ(kXmlFailed, LoadXmlDocument(nullptr, holder));
    EXPECT_EQ(nullptr, holder);
}

// The wrapper joins COM itself when its thread has not, and leaves a thread that already
// belongs to an apartment (of either model) exactly as it found it.
TEST(XmlDomApartment, WorksOnAnyThreadAndKeepsTheThreadsComBalance)
{
    struct Case {
        const char* what;
        bool joinFirst;
        DWORD model;
    } cases[] = {
        {"thread without COM", false, COINIT_APARTMENTTHREADED},
        {"single-threaded apartment", true, COINIT_APARTMENTTHREADED},
        {"multithreaded apartment", true, COINIT_MULTITHREADED},
    };
    for (const Case& c : cases) {
        // Starting values that no correct run leaves behind, so a worker that ends early fails the
        // checks after the join.
        DWORD loaded = 0xFFFFFFFF;
        size_t found = 0;
        HRESULT afterwards = E_FAIL;
        // COM membership belongs to a thread, so each case needs a new one; the test's own thread
        // would carry its state from case to case.
        std::thread worker([&] {
            if (c.joinFirst) {
                // Inside the lambda a failed ASSERT leaves only the worker, and the starting
                // values then make the outer checks fail.
                ASSERT_EQ(S_OK, CoInitializeEx(nullptr, c.model));
            }
            {
                // The inner block ends the wrapper's life before the apartment is probed, so
                // whatever it joined must be undone by then. The node list is declared after the
                // document and so releases its nodes first, while the wrapper still exists.
                CXmlDom dom;
                loaded = dom.Load(FixturePath(L"query.xml").c_str());
                XmlNodeList nodes;
                dom.SelectNodes(nullptr, L"item", nullptr, nullptr, nodes);
                found = nodes.size();
            }
            // S_OK: the thread was left without COM; S_FALSE: it still belongs to its apartment.
            afterwards = CoInitializeEx(nullptr, c.model);
            // Every successful CoInitializeEx, S_FALSE included, needs its own CoUninitialize.
            // This one balances the probe, the next one the join at the start.
            if (SUCCEEDED(afterwards))
                CoUninitialize();
            if (c.joinFirst)
                CoUninitialize();
        });
        worker.join();
        EXPECT_EQ(kXmlOk, loaded) << c.what;
        EXPECT_EQ(5u, found) << c.what;
        EXPECT_EQ(c.joinFirst ? S_FALSE : S_OK, afterwards) << c.what;
    }
}

// ---- element queries ----

struct SelectCase {
    const char* what;
    const wchar_t* parent;  // a direct child of the root, or null for the root
    const wchar_t* tag;
    // Name and value work as a pair: without a value the name alone does not filter.
    const wchar_t* attrName;
    const wchar_t* attrValue;
    DWORD expected;
    // The expected ids as Ids() joins them, empty if nothing is found.
    const wchar_t* ids;
};

// Without a filter every match at any depth is returned, but with one only the first in document
// order. Items 2 and 4 both have the kind "beta"; the result is just 2, which lies inside group.
// SelectChildren behaves differently on both points.
TEST_F(XmlDomTest, SelectNodesSearchesAllDepthsInDocumentOrder)
{
    const SelectCase cases[] = {
        {"all items", nullptr, L"item", nullptr, nullptr, kXmlOk, L"1,2,3,4,5"},
        {"first match only, found deep", nullptr, L"item", L"kind", L"beta", kXmlOk, L"2"},
        {"case matters", nullptr, L"item", L"kind", L"Beta", kXmlOk, L"3"},
        {"empty attribute never matches", nullptr, L"item", L"kind", L"", kXmlNotFound, L""},
        {"no value fits", nullptr, L"item", L"kind", L"gamma", kXmlNotFound, L""},
        {"attribute absent", nullptr, L"item", L"colour", L"red", kXmlNotFound, L""},
        {"no such tag", nullptr, L"entry", nullptr, nullptr, kXmlNotFound, L""},
        {"below a child", L"group", L"item", nullptr, nullptr, kXmlOk, L"2"},
        {"name alone is no filter", nullptr, L"item", L"kind", nullptr, kXmlOk, L"1,2,3,4,5"},
    };
    for (const SelectCase& c : cases) {
        // An empty node hands a null parent to the query, which then starts at the root.
        XmlNode parent = c.parent != nullptr ? Child(c.parent) : XmlNode();
        XmlNodeList nodes;
        EXPECT_EQ(c.expected, dom_.SelectNodes(parent.get(), c.tag, c.attrName, c.attrValue, nodes)) << c.what;
        EXPECT_EQ(std::wstring(c.ids), Ids(nodes)) << c.what;
        XmlNode first;
        const DWORD found = dom_.FindElement(parent.get(), c.tag, c.attrName, c.attrValue, first);
        // FindElement has a single failure code, so the kXmlNotFound of SelectNodes corresponds to
        // kXmlFailed here.
        EXPECT_EQ(c.expected == kXmlOk ? kXmlOk : kXmlFailed, found) << c.what;
        if (found == kXmlOk) {
            EXPECT_EQ(IdOf(nodes.front()), IdOf(first)) << c.what;
        }
    }
}

// Only direct children count, so item 2 inside group is missing from the root's list, and "beta"
// now gives item 4. A filter keeps every match, and a miss is kXmlFailed where SelectNodes reports
// kXmlNotFound. GetChild returns the same codes and the first node of the same selection.
TEST_F(XmlDomTest, SelectChildrenTakesDirectChildrenAndEveryMatch)
{
    const SelectCase cases[] = {
        {"direct children only", nullptr, L"item", nullptr, nullptr, kXmlOk, L"1,3,4,5"},
        {"every match kept", nullptr, L"item", L"kind", L"beta", kXmlOk, L"4"},
        {"case matters", nullptr, L"item", L"kind", L"BETA", kXmlFailed, L""},
        {"empty attribute never matches", nullptr, L"item", L"kind", L"", kXmlFailed, L""},
        {"nested child", L"group", L"item", nullptr, nullptr, kXmlOk, L"2"},
        {"no such child", nullptr, L"name", nullptr, nullptr, kXmlFailed, L""},
    };
    for (const SelectCase& c : cases) {
        XmlNode parent = c.parent != nullptr ? Child(c.parent) : XmlNode();
        XmlNodeList nodes;
        EXPECT_EQ(c.expected, dom_.SelectChildren(parent.get(), c.tag, c.attrName, c.attrValue, nodes)) << c.what;
        EXPECT_EQ(std::wstring(c.ids), Ids(nodes)) << c.what;
        XmlNode first;
        EXPECT_EQ(c.expected, dom_.GetChild(parent.get(), c.tag, c.attrName, c.attrValue, first)) << c.what;
        // front() must not be called on an empty list, which is what the failing cases leave.
        if (!nodes.empty()) {
            EXPECT_EQ(IdOf(nodes.front()), IdOf(first)) << c.what;
        }
    }
    // Matches are appended to the list without clearing it: alpha adds item 1, the second call
    // adds item 5. A caller that reuses a list has to clear it first.
    XmlNodeList both;
    ASSERT_EQ(kXmlOk, dom_.SelectChildren(nullptr, L"item", L"kind", L"alpha", both));
    ASSERT_EQ(kXmlOk, dom_.SelectChildren(nullptr, L"item", L"id", L"5", both));
    EXPECT_EQ(L"1,5", Ids(both));
}

// Without a filter, an element that has children yields the text of its first child, so item 1
// gives "First". With a filter the matching element yields its whole text, so item 3 gives its
// name and size run together as "Third42". An element without text counts as a failure.
TEST_F(XmlDomTest, ElementTextFirstOccurrenceOrFilteredElement)
{
    struct Case {
        const char* what;
        const wchar_t* parent;
        const wchar_t* tag;
        const wchar_t* attrName;
        const wchar_t* attrValue;
        DWORD expected;
        const wchar_t* text;
    } cases[] = {
        {"first anywhere", nullptr, L"name", nullptr, nullptr, kXmlOk, L"First"},
        {"below a child", L"group", L"name", nullptr, nullptr, kXmlOk, L"Deep"},
        {"empty element has no text", nullptr, L"empty", nullptr, nullptr, kXmlFailed, nullptr},
        {"element with children gives its first child's text", nullptr, L"item", nullptr, nullptr, kXmlOk, L"First"},
        {"filtered: the element's whole text", nullptr, L"item", L"id", L"3", kXmlOk, L"Third42"},
        {"filtered: no fit", nullptr, L"item", L"id", L"9", kXmlFailed, nullptr},
        {"no such tag", nullptr, L"missing", nullptr, nullptr, kXmlFailed, nullptr},
    };
    for (const Case& c : cases) {
        XmlNode parent = c.parent != nullptr ? Child(c.parent) : XmlNode();
        com::Bstr text;
        EXPECT_EQ(c.expected, dom_.GetElementText(parent.get(), c.tag, c.attrName, c.attrValue, text)) << c.what;
        // Separates a null result from an empty string, as a failure has to leave the text null.
        if (c.text != nullptr)
            EXPECT_STREQ(c.text, text.get()) << c.what;
        else
            EXPECT_EQ(nullptr, text.get()) << c.what;
    }
}

TEST_F(XmlDomTest, AttributesAndNodeTexts)
{
    XmlNode third;
    ASSERT_EQ(kXmlOk, dom_.FindElement(nullptr, L"item", L"id", L"3", third));
    com::Bstr kind;
    EXPECT_EQ(kXmlOk, CXmlDom::GetAttribute(third.get(), L"kind", kind));
    EXPECT_STREQ(L"Beta", kind.get());
    // The variable still holds "Beta" from the call above, so the null check that follows shows
    // that a miss clears the output.
    EXPECT_EQ(kXmlNotFound, CXmlDom::GetAttribute(third.get(), L"colour", kind));
    EXPECT_EQ(nullptr, kind.get());
    XmlNode blank;
    ASSERT_EQ(kXmlOk, dom_.FindElement(nullptr, L"item", L"id", L"5", blank));
    EXPECT_EQ(kXmlNotFound, CXmlDom::GetAttribute(blank.get(), L"kind", kind));

    // The caller owns the returned string and must free it; an element without text gives null
    // instead of an empty string.
    CountedString* text = CXmlDom::GetText(third.get());
    EXPECT_EQ(L"Third42", Text(text));
    FreeCountedString(text);
    XmlNode empty;
    ASSERT_EQ(kXmlOk, dom_.FindElement(nullptr, L"empty", nullptr, nullptr, empty));
    EXPECT_EQ(nullptr, CXmlDom::GetText(empty.get()));

    text = dom_.FindElementText(nullptr, L"item", L"kind", L"beta");
    // The search goes through all depths, so it meets item 2 inside group before item 4 and
    // returns its name and size joined.
    EXPECT_EQ(L"Deep010", Text(text));
    FreeCountedString(text);
    EXPECT_EQ(nullptr, dom_.FindElementText(nullptr, L"item", L"kind", L"nothing"));

    CountedString* id = nullptr;
    EXPECT_EQ(1, GetXmlAttrString(third.get(), L"id", &id));
    EXPECT_EQ(L"3", Text(id));
    FreeCountedString(id);
    // On a miss the function returns 0 and writes nothing, so a caller can preset a default.
    CountedString* untouched = nullptr;
    EXPECT_EQ(0, GetXmlAttrString(blank.get(), L"kind", &untouched));
    EXPECT_EQ(nullptr, untouched);
}

// The number's base follows its prefix, as in C: the size "010" below group is read as octal and
// gives 8, not 10. If the element is missing or empty, the result is 0 and the caller's value
// stays.
TEST_F(XmlDomTest, ElementTextAndNumberKeepDefaultsWhenMissing)
{
    XmlNode group = Child(L"group");
    XmlNode third;
    ASSERT_EQ(kXmlOk, dom_.FindElement(nullptr, L"item", L"id", L"3", third));
    struct Case {
        const char* what;
        // A borrowed pointer; group and third above keep their nodes alive while the table is in
        // use.
        IXMLDOMNode* node;
        const wchar_t* tag;
        int found;
        DWORD number;
    } cases[] = {
        {"hexadecimal", nullptr, L"size", 1, 16},
        {"octal", group.get(), L"size", 1, 8},
        {"decimal", third.get(), L"size", 1, 42},
        {"empty element", nullptr, L"empty", 0, 777},
        {"no element", nullptr, L"weight", 0, 777},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so a number left by the previous case cannot pass for a kept
        // default.
        DWORD number = 777;
        EXPECT_EQ(c.found, GetXmlElementNumber(dom_, c.node, c.tag, &number)) << c.what;
        EXPECT_EQ(c.number, number) << c.what;
    }
    CountedString* name = nullptr;
    EXPECT_EQ(1, GetXmlElementText(dom_, group.get(), L"name", &name));
    EXPECT_EQ(L"Deep", Text(name));
    FreeCountedString(name);
    CountedString* untouched = nullptr;
    EXPECT_EQ(0, GetXmlElementText(dom_, nullptr, L"empty", &untouched));
    EXPECT_EQ(nullptr, untouched);
}

// Each url is stored under the number in its priority attribute. A repeated number keeps the entry
// met first, and the first url without the attribute ends the collection, so the order in the
// document decides what is kept.
TEST_F(XmlDomTest, CollectByPriorityKeepsFirstOfEachKeyAndStopsAtMissingKey)
{
    XmlNode urls = Child(L"urls");
    std::map<DWORD, std::wstring> entries;
    ASSERT_EQ(kXmlOk, dom_.CollectByPriority(urls.get(), L"url", L"priority", entries));
    const std::map<DWORD, std::wstring> expected = {{1, L"http://a.example/1"}, {2, L"http://b.example/2"}};
    EXPECT_EQ(expected, entries);

    std::map<DWORD, std::wstring> none;
    // The temporary node lives until the end of the full expression, so its pointer is valid
    // during the call. The group has no url to collect, which gives kXmlNotFound and leaves the
    // map empty.
    EXPECT_EQ(kXmlNotFound, dom_.CollectByPriority(Child(L"group").get(), L"url", L"priority", none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
