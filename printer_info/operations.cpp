/*
 * Answers questions about commands by searching fixed tables from the front, and keeps a parameter
 * list in protocol order. insertOrdered removes or respects a node of the same name, then asks
 * insertionPoint for the place, which comes from the node's rank in kParameterOrder. Names are
 * compared exactly, including case. Only the caller's list is changed.
 */
#include "operations.h"

#include <iterator>

namespace tess {

namespace {

// The step number indexes names directly: id 4 gives StartJob for step 0, SendData for 1 and
// EndJob for 2.
struct OperationRow {
    uint32_t id;
    const wchar_t* names[3];  // start, body, end
};

// Searched in row order; id 24 ends the table.
const OperationRow kOperations[] = {
    {0, {L"GetCapability", L"GetCapability", L"GetCapability"}},
    {1, {L"GetStatus", L"GetStatus", L"GetStatus"}},
    {2, {L"StartResource", L"ReceiveData", L"EndResource"}},
    {23, {L"StartResource", L"SendData", L"EndResource"}},
    {3, {L"StartJob", L"ReceiveData", L"EndJob"}},
    {4, {L"StartJob", L"SendData", L"EndJob"}},
    {5, {L"StartJob", L"CheckData", L"EndJob"}},
    {6, {L"StartJob", L"DeleteData", L"EndJob"}},
    {7, {L"StartJob", L"ModeShift", L"EndJob"}},
    {8, {L"StartJob", L"SendData", L"EndJob"}},
    {9, {L"StartJob", L"SetConfiguration", L"EndJob"}},
    {10, {L"StartJob", L"SetJobConfiguration", L"EndJob"}},
    {11, {L"StartJob", L"UpdateData", L"EndJob"}},
    {12, {L"StartJob", L"VendorCmd", L"EndJob"}},
    {13, {L"CancelJob", L"CancelJob", L"CancelJob"}},
    {14, {L"Cleaning", L"Cleaning", L"Cleaning"}},
    {15, {L"GetConfiguration", L"GetConfiguration", L"GetConfiguration"}},
    {16, {L"GetJobIDList", L"GetJobIDList", L"GetJobIDList"}},
    {17, {L"InstructHeldJob", L"InstructHeldJob", L"InstructHeldJob"}},
    {18, {L"PowerOff", L"PowerOff", L"PowerOff"}},
    {19, {L"PowerOn", L"PowerOn", L"PowerOn"}},
    {20, {L"RollerCleaning", L"RollerCleaning", L"RollerCleaning"}},
    {21, {L"StartJob", L"SetConfiguration", L"EndJob"}},
    {22, {L"StartJob", L"TestPrint", L"EndJob"}},
    {24, {nullptr, nullptr, nullptr}},
};

const uint32_t kKindZero[] = {2, 3, 4, 5, 9, 14, 20, 21, 22, 23};
const uint32_t kKindOne[] = {6, 7, 8, 10, 11, 12};

// The position in this array is the rank that parameterOrderIndex returns, so moving an entry
// changes where parameters stand in the commands.
const wchar_t* const kParameterOrder[] = {
    L"ormi:jobID",       L"ormi:bidi",          L"ormi:poweronmode",     L"vbr:zkoperation",
    L"vbr:zkmode",       L"ormi:job_description", L"ormi:format",        L"ormi:datasize",
    L"ormi:datawidth",   L"ormi:datalength",    L"ormi:papersize",       L"ormi:papertype",
    L"ormi:custom_papertype", L"ormi:icc_name", L"ormi:borderlessprint", L"vbr:selfPLIagreement",
    L"vbr:nextpage",     L"ormi:type",          L"ormi:inkgroup",        L"ormi:inputbin",
};

template <size_t N>
bool contains(const uint32_t (&ids)[N], uint32_t id)
{
    for (uint32_t candidate : ids) {
        if (candidate == id)
            return true;
    }
    return false;
}

// Returns the list's size when nothing matches, so callers must compare before using the result as
// an index.
size_t findByName(const NodeList& list, const std::wstring& name)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name() == name)
            return i;
    }
    return list.size();
}

// Right after the first node bearing the nearest earlier table name; the front when none is there.
size_t insertionPoint(const NodeList& list, const std::wstring& name)
{
    int index = parameterOrderIndex(name);
    // A name without a rank goes to the end of the list.
    if (index < 0)
        return list.size();
    // Walks from the next lower rank towards 0. With ormi:jobID and ormi:format in the list,
    // ormi:bidi has rank 1, finds ormi:jobID at position 0 and goes to position 1, between the
    // two.
    for (int earlier = index - 1; earlier >= 0; --earlier) {
        size_t at = findByName(list, kParameterOrder[earlier]);
        if (at < list.size())
            return at + 1;
    }
    return 0;
}

}  // namespace

const wchar_t* operationName(uint32_t id, int step)
{
    if (step < 0 || step > 2)
        return L"";
    for (const OperationRow& row : kOperations) {
        // The closing row holds null names, so it must stop the search before its id is compared;
        // id 24 then gives empty text instead of a null pointer.
        if (row.id == 24)
            break;
        if (row.id == id)
            return row.names[step];
    }
    return L"";
}

int operationKind(uint32_t id)
{
    if (contains(kKindZero, id))
        return 0;
    if (contains(kKindOne, id))
        return 1;
    // Ids in neither list, unknown ones included, count as single commands.
    return 2;
}

int parameterOrderIndex(const std::wstring& name)
{
    for (size_t i = 0; i < std::size(kParameterOrder); ++i) {
        if (name == kParameterOrder[i])
            return static_cast<int>(i);
    }
    return -1;
}

bool insertOrdered(NodeList& list, const node_t& node, bool replace, bool allowDuplicates)
{
    if (node.name().empty())
        return false;
    if (!allowDuplicates) {
        // Only the first node of that name is found and, with replace, removed; further ones from
        // earlier duplicate inserts remain.
        size_t existing = findByName(list, node.name());
        if (existing < list.size()) {
            if (!replace)
                return false;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(existing));
        }
    }
    // Worked out after the removal, because erasing shifts the positions behind it. With
    // duplicates allowed in an ordered list, the new node lands before older ones of its name, as
    // insertionPoint looks only at lower ranks.
    size_t at = insertionPoint(list, node.name());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), node);
    return true;
}

}  // namespace tess
