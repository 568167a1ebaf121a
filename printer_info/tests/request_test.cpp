// Requests flattened into command records, and response filters reading hand-built responses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "command_record.h"
#include "operations.h"
#include "request.h"
#include "response_filter.h"

using namespace tess;

namespace {

// Lists the parameters as name=value in record order, so tests can check order as well as content.
// The text is copied out before holder goes out of scope. Children are not listed, and name and
// value must not be null.
std::vector<std::wstring> flattenedNames(const CRequest& request)
{
    cmdspec_autoptr holder;
    EXPECT_EQ(0, request.flatten(holder));
    std::vector<std::wstring> out;
    for (uint32_t i = 0; i < holder.get()->param_count; ++i)
        out.push_back(std::wstring(holder.get()->params[i].name) + L"=" + holder.get()->params[i].value);
    return out;
}

// Hand-built response records, owned by the test.
struct Responses {
    // The four vectors run in parallel: index i in each belongs to record i. The records hold no
    // pointers into the others until finish() sets them.
    std::vector<cmdspec_t> records;
    std::vector<std::vector<cmdparam_t>> params;
    std::vector<std::vector<cmdparam_t>> children;
    std::vector<std::vector<uint8_t>> data;

    explicit Responses(size_t n) : records(n), params(n), children(n), data(n)
    {
        for (auto& r : records)
            memset(&r, 0, sizeof r);
    }
    // Only the pointers are stored, so the strings must outlive the responses; the tests pass
    // literals. Adding the same name twice makes two parameters.
    void add(size_t i, const wchar_t* name, const wchar_t* value)
    {
        params[i].push_back(cmdparam_t{const_cast<wchar_t*>(name), const_cast<wchar_t*>(value), 0, nullptr, 0,
                                       nullptr, 0});
    }
    void addChild(size_t i, const wchar_t* name, const wchar_t* value)
    {
        children[i].push_back(cmdparam_t{const_cast<wchar_t*>(name), const_cast<wchar_t*>(value), 0, nullptr, 0,
                                         nullptr, 0});
    }
    // Replaces the record's data instead of appending to it. A size of 0 gives a null data pointer
    // in finish().
    void setData(size_t i, size_t size, uint8_t fill)
    {
        data[i].assign(size, fill);
    }
    // Children attach to the last top-level parameter of the record.
    const cmdspec_t* finish()
    {
        for (size_t i = 0; i < records.size(); ++i) {
            // Children of a record without a top-level parameter are left out, since there is
            // nothing to attach them to.
            if (!children[i].empty() && !params[i].empty()) {
                params[i].back().children = children[i].data();
                params[i].back().child_count = static_cast<uint32_t>(children[i].size());
            }
            records[i].params = params[i].data();
            records[i].param_count = static_cast<uint32_t>(params[i].size());
            records[i].data = data[i].empty() ? nullptr : data[i].data();
            records[i].data_size = static_cast<uint32_t>(data[i].size());
        }
        return records.data();
    }
};

// Ties the filter to the responses for one scope. Declare it after both, so that it is destroyed
// first and the filter lets go of the records while they still exist.
struct Looking {
    CResponseFilter& filter;
    Looking(CResponseFilter& f, Responses& r) : filter(f) { filter.lookAt(r.finish(), static_cast<uint32_t>(r.records.size())); }
    ~Looking() { filter.forgetResponses(); }
};

}  // namespace

TEST(Requests, StartAndBodyOfAResourceJob)
{
    const wchar_t* description = L"11111111-2222-3333-4444-555555555555";
    CSimpleRequest request(L"pli", OP_RESOURCE_RECEIVE, description, STEP_START);
    request.addParam(L"ormi:format", L"xml");
    EXPECT_EQ(L"StartResource", request.operationName());
    EXPECT_EQ((std::vector<std::wstring>{L"ormi:bidi=1", std::wstring(L"ormi:job_description=") + description,
                                         L"ormi:format=xml"}),
              flattenedNames(request));
    request.setStep(STEP_BODY);
    EXPECT_EQ(L"ReceiveData", request.operationName());
    // The same request object moves on to the next step and now carries two parameters instead of
    // the start's three.
    EXPECT_EQ(2u, flattenedNames(request).size());
    EXPECT_TRUE(request.jobIdText().empty());
    ASSERT_TRUE(request.setJobId(L"00004711"));
    // An empty job id is refused and the one set before stays in force, as the next two checks
    // show. Once set, the id comes first among the parameters.
    EXPECT_FALSE(request.setJobId(L""));
    EXPECT_EQ(L"00004711", request.jobIdText());
    EXPECT_EQ(L"ormi:jobID=00004711", flattenedNames(request).front());
}

TEST(Requests, KindOneCarriesBidiZeroAndItsJobId)
{
    CSimpleRequest request(L"print", 12, L"", STEP_START);
    // The number is written with leading zeros to eight digits, so 4242 becomes 00004242. The
    // empty description adds no parameter.
    request.setJobIdNumber(4242);
    EXPECT_EQ((std::vector<std::wstring>{L"ormi:jobID=00004242", L"ormi:bidi=0"}), flattenedNames(request));
    EXPECT_EQ(L"00004242", request.jobIdText());
    request.setStep(STEP_END);
    // At the end step ormi:bidi is gone and the job id stays.
    EXPECT_EQ((std::vector<std::wstring>{L"ormi:jobID=00004242"}), flattenedNames(request));
}

TEST(Requests, AuthenticationParametersOnlyOnTheStartAndCleanRetry)
{
    CAuthRequest request(L"pli", OP_RESOURCE_RECEIVE, L"d", STEP_BODY);
    request.addAuthNode(node_t(L"vbr:zkdatakey2", L"answer"));
    EXPECT_EQ(1u, flattenedNames(request).size());  // the job description alone
    // The clone takes the authentication parameters along, although the body step withholds them.
    // Changing its step leaves the original at the body step.
    std::unique_ptr<CRequest> start = request.clone();
    start->setStep(STEP_START);
    auto startNames = flattenedNames(*start);
    EXPECT_NE(startNames.end(), std::find(startNames.begin(), startNames.end(), L"vbr:zkdatakey2=answer"));

    request.setJobId(L"00000777");
    // The number is read back from the request, so the check rests on nextValidJobId alone and not
    // on how the text was converted.
    uint32_t before = request.jobId();
    // Prepares a fresh attempt: the number moves to the next valid one, while the id text and the
    // authentication parameters of the last attempt are dropped. Number and text are therefore
    // separate state, and here one is set without the other.
    request.takeNextJobId();
    EXPECT_EQ(nextValidJobId(before), request.jobId());
    EXPECT_TRUE(request.jobIdText().empty());
    EXPECT_TRUE(request.authParameters().empty());
}

TEST(Requests, SimpleCloneKeepsTheJobIdButNotTheData)
{
    CSimpleRequest request(L"pli", OP_RESOURCE_RECEIVE, L"d", STEP_BODY);
    request.setJobId(L"00000555");
    request.setData("abc", 3);
    std::unique_ptr<CRequest> copy = request.clone();
    EXPECT_EQ(L"00000555", copy->jobIdText());
    // A clone repeats the command but not its payload, so a caller that needs the body must set it
    // again.
    EXPECT_TRUE(copy->data().empty());
    EXPECT_NE(request.jobId(), 0u);
}

TEST(CommandRecord, NestedParametersAreCopiedAndFreed)
{
    node_t parent(L"ormi:parent", L"p");
    parent.setAttribute(L"b", L"2");
    // Added after b but expected first below, because the attributes come out ordered by name. The
    // one with an empty name is dropped, which leaves two.
    parent.setAttribute(L"a", L"1");
    parent.setAttribute(L"", L"ignored");
    node_t child(L"ormi:child", L"c");
    child.addChild(node_t(L"ormi:grandchild", L"g"));
    parent.addChild(child);
    cmdparam_t* array = nullptr;
    uint32_t count = 0;
    // The count covers the top level only: parent and x make 2, while child and grandchild are
    // reached through child_count at each level. The third argument of node_t ends up as the flag.
    ASSERT_EQ(0, flattenParameters(NodeList{parent, node_t(L"x", L"y", 1)}, array, count));
    ASSERT_EQ(2u, count);
    EXPECT_STREQ(L"ormi:parent", array[0].name);
    ASSERT_EQ(2u, array[0].attribute_count);
    EXPECT_STREQ(L"a", array[0].attributes[0].name);
    ASSERT_EQ(1u, array[0].child_count);
    ASSERT_EQ(1u, array[0].children[0].child_count);
    EXPECT_STREQ(L"g", array[0].children[0].children[0].value);
    EXPECT_EQ(1u, array[1].flag);
    // One call with the top-level count releases the whole tree, so nested arrays must not be
    // freed separately.
    freeParameters(array, count);
}

TEST(ResponseFilter, StatusDetailAndNestedElements)
{
    Responses r(1);
    r.add(0, L"ormi:response", L"ng");
    r.add(0, L"ormi:response_detail", L"suspended");
    // Added last on purpose: finish() hangs the children on the last top-level parameter, so
    // auth_type ends up below this one.
    r.add(0, L"ormi:capability", L"");
    r.addChild(0, L"vbr:auth_type", L"password");
    CResponseFilter filter;
    Looking look(filter, r);
    EXPECT_EQ(RESPONSE_NG, filter.status());
    EXPECT_EQ(20, filter.detailCode());
    // The search goes down into children and ignores case in names. A name that is not found gives
    // null.
    EXPECT_STREQ(L"password", filter.valueOf(L"VBR:AUTH_TYPE"));
    EXPECT_EQ(nullptr, filter.valueOf(L"vbr:agreement_type"));
}

TEST(ResponseFilter, StatusValues)
{
    // The status is compared without regard to case, and an unknown word is kept apart from a
    // missing one. A null value stands for a response without the status element; another element
    // is added so that the record is not empty.
    struct Case {
        const wchar_t* value;
        int status;
    } const cases[] = {{L"OK", RESPONSE_OK}, {L"ok", RESPONSE_OK}, {L"Ng", RESPONSE_NG}, {L"MAYBE", RESPONSE_OTHER},
                       {nullptr, RESPONSE_MISSING}};
    for (const Case& c : cases) {
        Responses r(1);
        if (c.value)
            r.add(0, L"ormi:response", c.value);
        else
            r.add(0, L"ormi:other", L"x");
        CResponseFilter filter;
        Looking look(filter, r);
        EXPECT_EQ(c.status, filter.status());
        // Without a detail element the code is 15 for each status, OK included, so the detail code
        // alone does not signal a failure.
        EXPECT_EQ(15, filter.detailCode());
    }
    CResponseFilter empty;
    EXPECT_EQ(RESPONSE_MISSING, empty.status());
    // A filter that was given no responses reports a missing status too; find() tells the two
    // apart with a code of its own.
    EXPECT_EQ(FILTER_NO_RESPONSES, empty.find(nullptr, nullptr, nullptr, nullptr));
}

TEST(ResponseFilter, JoinedBlocksAndFirstFormat)
{
    // The middle record gets no data and must be skipped without ending the join: 10 + 0 + 5 = 15
    // bytes. Of the two formats the first wins and is returned in capitals.
    Responses r(3);
    r.add(0, L"ormi:format", L"xml");
    r.add(0, L"ormi:format", L"bin");
    r.setData(0, 10, 1);
    r.setData(2, 5, 2);
    CPliRawBlockFilter filter;
    Looking look(filter, r);
    std::vector<uint8_t> joined;
    ASSERT_TRUE(filter.joinedData(joined));
    EXPECT_EQ(15u, joined.size());
    TessPLIRecord record = {};
    EXPECT_EQ(FILTER_RECORD_BUILT, filter.buildResult(&record));
    EXPECT_EQ(15, record.size);
    EXPECT_STREQ(L"XML", record.format);
    tessPLIFreeRecord(&record);
    // Freeing clears the pointer in the caller's record as well, so no stale address is left
    // behind.
    EXPECT_EQ(nullptr, record.data);
    EXPECT_EQ(FILTER_BAD_ARGUMENT, filter.buildResult(nullptr));
}

TEST(ResponseFilter, AttributeSearch)
{
    Responses r(1);
    r.add(0, L"ormi:item", L"one");
    r.addChild(0, L"ormi:kind", L"ink");
    CResponseFilter filter;
    Looking look(filter, r);
    const cmdparam_t* match = nullptr;
    // The search matches a parameter by name and by the value of an element below it, and returns
    // the outer parameter, hence the value one.
    EXPECT_EQ(FILTER_FOUND, filter.find(L"ormi:item", L"ormi:kind", L"ink", &match));
    EXPECT_STREQ(L"one", match->value);
    // Values are compared with case, unlike the names in valueOf() and the status words.
    EXPECT_EQ(FILTER_NOT_FOUND, filter.find(L"ormi:item", L"ormi:kind", L"INK", &match));
    PairList pairs;
    EXPECT_EQ(1u, filter.appendPairsOf(0, &pairs));
    // Index 1 lies past the single record and adds nothing, instead of reading beyond the array.
    EXPECT_EQ(0u, filter.appendPairsOf(1, &pairs));
}

TEST(ResponseFilter, BufferProtocolOfTheQueries)
{
    Responses r(1);
    r.add(0, L"vbr:encryption_type", L"aes12");
    CPliEncryptTypeFilter filter;
    Looking look(filter, r);
    wchar_t buffer[16] = {};
    // Lengths count characters including the terminator, so aes12 needs 6. Announcing 5 must fail
    // even though the array itself has room for 16.
    unsigned int length = 5;
    EXPECT_EQ(9, filter.buildResult(buffer, &length));
    // The failed call leaves the needed length in the variable, so the same variable can be passed
    // again and the second call succeeds.
    EXPECT_EQ(6u, length);
    EXPECT_EQ(0, filter.buildResult(buffer, &length));
    EXPECT_EQ(6u, length);
    EXPECT_STREQ(L"aes12", buffer);
    EXPECT_EQ(6, filter.buildResult(nullptr, &length));
    // The qualified name picks the base class overload that takes the element's name. An element
    // absent from the response gives 10, distinct from 9 for a short buffer and 6 for a null one.
    EXPECT_EQ(10, filter.CPliServiceFilter::buildResult(L"vbr:auth_type", buffer, &length));
}
