// Structural checks of the serialiser programs: the WSD run time trusts them blindly, so a wrong
// operand count, an unbalanced element or an offset past the structure corrupts memory at run time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ws_print_types.h"

namespace {

// Operand count of every op (each operand 4 bytes), by op value.
int OperandCount(BYTE op)
{
    // Zero stands both for ops without operands and for values not listed. CheckOp depends on
    // this: an op with no operands that it does not handle itself is reported as unknown. A new op
    // with operands must be added here, or its operand bytes would be read as ops.
    switch (op) {
    case OpBeginElement_: case OpElement_: case OpAttribute_: case OpQualifiedAttribute_:
    case OpFormatUnicodeString_: case OpFormatDom_: case OpFormatUri_: case OpFormatName_:
    case OpFormatDuration_: case OpFormatDateTime_: case OpProcess_: case OpFormatXMLDeclaration_:
        return 1;
    case OpFormatBool_: case OpFormatInt8_: case OpFormatInt16_: case OpFormatInt32_: case OpFormatInt64_:
    case OpFormatUInt8_: case OpFormatUInt16_: case OpFormatUInt32_: case OpFormatUInt64_:
    case OpFormatFloat_: case OpFormatDouble_: case OpFormatUuidUri_: case OpFormatStruct_:
    case OpFormatListInsertTail_: case OpFormatType_: case OpFormatDynamicType_: case OpFormatLookupType_:
        return 2;
    default:
        return 0;
    }
}

// Bytes of the value an (isptr, offset) format op writes in place.
DWORD ValueWidth(BYTE op)
{
    // Applies when the pointer flag is 0. The default of 4 covers bool, the 32-bit integers and
    // float.
    switch (op) {
    case OpFormatInt8_: case OpFormatUInt8_: return 1;
    case OpFormatInt16_: case OpFormatUInt16_: return 2;
    case OpFormatInt64_: case OpFormatUInt64_: case OpFormatDouble_: return 8;
    case OpFormatUuidUri_: return sizeof(GUID);
    default: return 4;
    }
}

// Kept apart so that a closing op must match the kind of scope that was opened last.
enum class Scope { Element, Choice, Sequence, All };

struct Frame {
    Scope scope;
    DWORD structSize;  // structure current when the scope opened, restored when it closes
};

// Walks one program from its first byte, with a stack of open scopes and the size of the structure
// that offsets currently refer to. Check decodes an op and its operands, CheckOp dispatches, and
// the helpers add to faults_ and carry on, so one run can report several faults. An object serves
// one program, because Check changes current_, stack_ and faults_. The program bytes are not
// copied and must outlive the checker.
class ProgramChecker {
public:
    ProgramChecker(const BYTE* program, size_t size, DWORD rootSize)
        : program_(program), size_(size), current_(rootSize) {}

    // Returns the faults found, empty when the program is sound.
    std::vector<std::string> Check()
    {
        size_t pos = 0;
        while (pos < size_) {
            BYTE op = program_[pos++];
            int count = OperandCount(op);
            // Tested before any operand is read. With 8 bytes in all and a two-operand op at byte
            // 5, pos is 6 and 6 + 8 = 14 is past the end.
            if (pos + 4 * count > size_)
                return Fail(pos, "operands run past the program");
            // Two slots are enough, as OperandCount returns at most 2.
            DWORD operand[2] = {};
            for (int i = 0; i < count; ++i, pos += 4)
                operand[i] = program_[pos] | program_[pos + 1] << 8 | program_[pos + 2] << 16 |
                             static_cast<DWORD>(program_[pos + 3]) << 24;
            // The end marker closes the run whatever was found before it. Open scopes and trailing
            // bytes are separate faults and may both be reported.
            if (op == OpEndOfTable) {
                if (!stack_.empty())
                    Fail(pos, "scopes left open at the end");
                if (pos != size_)
                    Fail(pos, "bytes after the end of the table");
                return faults_;
            }
            // By now pos is past the operands, so a fault names the byte after the op. A bad name
            // in an opening OpBeginElement_ is reported at byte 5.
            CheckOp(pos, op, operand);
        }
        // Reached when the bytes run out without an end marker, and also for an empty program.
        return Fail(pos, "no end of table");
    }

private:
    // Returns the whole list so that Check can record a fault and leave in one statement; the
    // other callers ignore the result and go on.
    std::vector<std::string> Fail(size_t pos, const std::string& what)
    {
        faults_.push_back("at byte " + std::to_string(pos) + ": " + what);
        return faults_;
    }

    // The high word holds the layer in its top 4 bits and the namespace index in the lower 12; the
    // low word is the name index. For example 0x10010005 is layer 1, namespace 1, name 5. The
    // tests run in this order because PrintNamespaces may be indexed only after spaceIndex has
    // passed its range check.
    void CheckName(size_t pos, DWORD encoding)
    {
        WORD space = HIWORD(encoding);
        WORD index = LOWORD(encoding);
        WORD spaceIndex = space & 0x0fff;
        if ((space >> 12) != PrintTypeLayer)
            Fail(pos, "name on a foreign layer");
        else if (spaceIndex >= 2)
            Fail(pos, "namespace index out of range");
        else if (index >= PrintNamespaces[spaceIndex]->NamesCount)
            Fail(pos, "name index out of range");
    }

    // The top 4 bits are the layer and the other 28 the type index: 0x10000003 is type 3 on layer
    // 1. PrintType_Count itself is already out of range.
    void CheckType(size_t pos, DWORD encoding)
    {
        if ((encoding >> 28) != PrintTypeLayer)
            Fail(pos, "type on a foreign layer");
        else if ((encoding & 0x0fffffff) >= PrintType_Count)
            Fail(pos, "type index out of range");
    }

    void CheckField(size_t pos, DWORD offset, DWORD width)
    {
        // The field may end exactly at the end of the structure. In one of 8 bytes, offset 4 with
        // width 4 passes, while offset 4 with width 8 reaches 12 and fails.
        if (offset + width > current_)
            Fail(pos, "field " + std::to_string(offset) + "+" + std::to_string(width) +
                          " outside a structure of " + std::to_string(current_) + " bytes");
    }

    // Saves the size before a nested structure can replace it, which lets Close bring it back.
    void Open(Scope scope) { stack_.push_back({scope, current_}); }

    void Close(size_t pos, Scope scope)
    {
        // On a mismatch nothing is popped and current_ stays, so the scope that is really open can
        // still be closed by its own op.
        if (stack_.empty() || stack_.back().scope != scope) {
            Fail(pos, "scope closed that was not open");
            return;
        }
        current_ = stack_.back().structSize;
        stack_.pop_back();
    }

    // A nested structure (or list node) is reached through a pointer field of the current one and
    // becomes current until its element closes.
    void EnterStruct(size_t pos, DWORD size, DWORD offset, DWORD minimum)
    {
        // The closing element is what restores the outer size, so without an enclosing element the
        // nested size would stay current for too long.
        if (stack_.empty() || stack_.back().scope != Scope::Element)
            Fail(pos, "structure outside an element");
        // The pointer lies in the outer structure, so this check must come before current_ takes
        // the nested size.
        CheckField(pos, offset, sizeof(void*));
        if (size < minimum)
            Fail(pos, "structure smaller than its fixed members");
        current_ = size;
    }

    // Structural ops change the scope stack, ops with special operands get their own checks, and
    // what remains falls through to the general rule for format ops after the switch.
    void CheckOp(size_t pos, BYTE op, const DWORD* operand)
    {
        switch (op) {
        case OpBeginElement_:
            CheckName(pos, operand[0]);
            Open(Scope::Element);
            return;
        case OpElement_: case OpAttribute_: case OpQualifiedAttribute_:
            CheckName(pos, operand[0]);
            return;
        case OpEndElement: Close(pos, Scope::Element); return;
        case OpBeginChoice: Open(Scope::Choice); return;
        case OpEndChoice: Close(pos, Scope::Choice); return;
        case OpBeginSequence: Open(Scope::Sequence); return;
        case OpEndSequence: Close(pos, Scope::Sequence); return;
        case OpBeginAll: Open(Scope::All); return;
        case OpEndAll: Close(pos, Scope::All); return;
        // These neither open a scope in this checker nor name a field, so there is nothing to
        // verify.
        case OpBeginAnyElement: case OpAnyElement: case OpAnyElements: case OpAnyText: case OpAnything:
        case OpAnyNumber: case OpOneOrMore: case OpOptional:
            return;
        // The operands are the nested size and the offset of the pointer to it. The minimum of 1
        // rejects an empty structure.
        case OpFormatStruct_: EnterStruct(pos, operand[0], operand[1], 1); return;
        // A list node has to hold at least two pointers, 8 bytes in a 32-bit build.
        case OpFormatListInsertTail_: EnterStruct(pos, operand[0], operand[1], 2 * sizeof(void*)); return;
        case OpFormatType_: case OpFormatDynamicType_:
            // The first operand differs: a type encoding for OpFormatType_, a name encoding for
            // OpFormatDynamicType_. The second is the offset of a pointer field in both cases.
            if (op == OpFormatType_)
                CheckType(pos, operand[0]);
            else
                CheckName(pos, operand[0]);
            CheckField(pos, operand[1], sizeof(void*));
            return;
        // Here both operands are offsets, with no encoding among them.
        case OpFormatLookupType_:
            CheckField(pos, operand[0], sizeof(void*));
            CheckField(pos, operand[1], sizeof(void*));
            return;
        default:
            break;
        }
        int count = OperandCount(op);
        if (op == OpNone || op >= OpFormatMax || count == 0) {
            Fail(pos, "unknown op " + std::to_string(op));
            return;
        }
        if (count == 1) {  // pointer to the value (text, element, name, uri, ...)
            CheckField(pos, operand[0], sizeof(void*));
            return;
        }
        // The operands are now a pointer flag and an offset.
        if (operand[0] > 1)
            Fail(pos, "pointer flag is neither 0 nor 1");
        // With the flag set, the field holds just a pointer, whatever the value's width. In a
        // 32-bit build a 64-bit value needs 8 bytes in place but 4 through a pointer.
        CheckField(pos, operand[1], operand[0] ? sizeof(void*) : ValueWidth(op));
    }

    const BYTE* program_;
    size_t size_;
    DWORD current_;
    std::vector<Frame> stack_;
    std::vector<std::string> faults_;
};

// Uses a fresh checker for each call, so no state carries over between programs.
std::vector<std::string> CheckProgram(const std::vector<BYTE>& program, DWORD rootSize)
{
    return ProgramChecker(program.data(), program.size(), rootSize).Check();
}

struct TypeCase {
    PrintTypeIndex type;
    PrintNameIndex element;  // the body element the program must open first
    DWORD bodySize;
};

// Ties each type to its body element and to the compiled size of its body structure, so a
// structure that shrinks without its program being changed is caught. Entries are looked up by
// their type value, so their order is free, but each type must be listed once.
const TypeCase TypeCases[] = {
    {PrintType_CreatePrintJobRequest, PrintName_CreatePrintJobRequest, sizeof(CREATE_PRINT_JOB_REQUEST_TYPE)},
    {PrintType_CreatePrintJobResponse, PrintName_CreatePrintJobResponse, sizeof(CREATE_PRINT_JOB_RESPONSE_TYPE)},
    {PrintType_SendDocumentRequest, PrintName_SendDocumentRequest, sizeof(SEND_DOCUMENT_REQUEST_TYPE)},
    {PrintType_SendDocumentResponse, PrintName_SendDocumentResponse, sizeof(SEND_DOCUMENT_RESPONSE_TYPE)},
    {PrintType_AddDocumentRequest, PrintName_AddDocumentRequest, sizeof(ADD_DOCUMENT_REQUEST_TYPE)},
    {PrintType_AddDocumentResponse, PrintName_AddDocumentResponse, sizeof(ADD_DOCUMENT_RESPONSE_TYPE)},
    {PrintType_CancelJobRequest, PrintName_CancelJobRequest, sizeof(CANCEL_JOB_REQUEST_TYPE)},
    {PrintType_CancelJobResponse, PrintName_CancelJobResponse, sizeof(CANCEL_JOB_RESPONSE_TYPE)},
    {PrintType_GetPrinterElementsRequest, PrintName_GetPrinterElementsRequest,
     sizeof(GET_PRINTER_ELEMENTS_REQUEST_TYPE)},
    {PrintType_GetPrinterElementsResponse, PrintName_GetPrinterElementsResponse,
     sizeof(GET_PRINTER_ELEMENTS_RESPONSE_TYPE)},
    {PrintType_GetJobElementsRequest, PrintName_GetJobElementsRequest, sizeof(GET_JOB_ELEMENTS_REQUEST_TYPE)},
    {PrintType_GetJobElementsResponse, PrintName_GetJobElementsResponse, sizeof(GET_JOB_ELEMENTS_RESPONSE_TYPE)},
    {PrintType_GetActiveJobsRequest, PrintName_GetActiveJobsRequest, sizeof(GET_ACTIVE_JOBS_REQUEST_TYPE)},
    {PrintType_GetActiveJobsResponse, PrintName_GetActiveJobsResponse, sizeof(GET_ACTIVE_JOBS_RESPONSE_TYPE)},
    {PrintType_GetJobHistoryRequest, PrintName_GetJobHistoryRequest, sizeof(GET_JOB_HISTORY_REQUEST_TYPE)},
    {PrintType_GetJobHistoryResponse, PrintName_GetJobHistoryResponse, sizeof(GET_JOB_HISTORY_RESPONSE_TYPE)},
    {PrintType_SetEventRateRequest, PrintName_SetEventRateRequest, sizeof(SET_EVENT_RATE_REQUEST_TYPE)},
    {PrintType_SetEventRateResponse, PrintName_SetEventRateResponse, sizeof(SET_EVENT_RATE_RESPONSE_TYPE)},
    {PrintType_PrinterElementsChangeEvent, PrintName_PrinterElementsChangeEvent,
     sizeof(PRINTER_ELEMENTS_CHANGE_EVENT_TYPE)},
    {PrintType_PrinterStatusSummaryEvent, PrintName_PrinterStatusSummaryEvent,
     sizeof(PRINTER_STATUS_SUMMARY_EVENT_TYPE)},
    {PrintType_PrinterStatusConditionEvent, PrintName_PrinterStatusConditionEvent,
     sizeof(PRINTER_STATUS_CONDITION_EVENT_TYPE)},
    {PrintType_PrinterStatusConditionClearedEvent, PrintName_PrinterStatusConditionClearedEvent,
     sizeof(PRINTER_STATUS_CONDITION_CLEARED_EVENT_TYPE)},
    {PrintType_JobStatusEvent, PrintName_JobStatusEvent, sizeof(JOB_STATUS_EVENT_TYPE)},
    {PrintType_JobEndStateEvent, PrintName_JobEndStateEvent, sizeof(JOB_END_STATE_EVENT_TYPE)},
};

DWORD NameEncoding(PrintNameIndex name)
{
    return WSDXML_NAME_ENCODING(name, WSDXML_NAMESPACE_ENCODING(PrintNamespaceIndex, PrintTypeLayer));
}

TEST(TypePrograms, EveryTypeIsSoundAndOpensItsBodyElement)
{
    // Adding a type without a case here breaks the build.
    static_assert(sizeof(TypeCases) / sizeof(TypeCases[0]) == PrintType_Count, "one case per type");
    for (const TypeCase& c : TypeCases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const WSDXML_TYPE* type = PrintTypeTable[c.type];
        ASSERT_NE(nullptr, type->Table);
        EXPECT_STREQ(PrintNamespace.Uri, type->Uri);
        size_t size = PrintTypeProgramSizes[c.type];
        // One op byte and four operand bytes are read below, so a shorter program must end the
        // test before that.
        ASSERT_GE(size, 5u);
        EXPECT_EQ(OpBeginElement_, type->Table[0]);
        DWORD first = type->Table[1] | type->Table[2] << 8 | type->Table[3] << 16 |
                      static_cast<DWORD>(type->Table[4]) << 24;
        EXPECT_EQ(NameEncoding(c.element), first);
        EXPECT_EQ(OpEndOfTable, type->Table[size - 1]);
        // The body size is the starting structure: offsets count from it until the program enters
        // a nested one.
        for (const std::string& fault : ProgramChecker(type->Table, size, c.bodySize).Check())
            ADD_FAILURE() << fault;
    }
}

TEST(TypePrograms, OperationsAndEventsUseTheTypesOfTheirMessages)
{
    EXPECT_EQ(PrintTypeTable[PrintType_CancelJobRequest], PrinterServiceTypeOperations[PrinterOp_CancelJob].RequestType);
    EXPECT_EQ(PrintTypeTable[PrintType_GetPrinterElementsResponse],
              PrinterServiceTypeOperations[PrinterOp_GetPrinterElements].ResponseType);
    EXPECT_EQ(PrintTypeTable[PrintType_JobStatusEvent],
              PrinterServiceTypeEvents[PrinterEvent_JobStatusEvent].RequestType);
    // Relies on the types of the operations standing first in the table as request and response
    // pairs: operation 2 uses types 4 and 5. A type inserted among them would shift every later
    // pair.
    for (int i = 0; i < PrinterOp_Count; ++i) {
        EXPECT_NE(PrinterServiceTypeOperations[i].RequestType, PrinterServiceTypeOperations[i].ResponseType);
        EXPECT_EQ(PrintTypeTable[2 * i], PrinterServiceTypeOperations[i].RequestType) << i;
        EXPECT_EQ(PrintTypeTable[2 * i + 1], PrinterServiceTypeOperations[i].ResponseType) << i;
    }
}

// Ops of a hand-made program, so the faults the checker must see can be planted one at a time.
std::vector<BYTE> Bytes(std::initializer_list<DWORD> words)
{
    std::vector<BYTE> bytes;
    // Lowest byte first, the order in which Check puts operands together again.
    for (DWORD w : words) {
        bytes.push_back(BYTE0(w));
        bytes.push_back(BYTE1(w));
        bytes.push_back(BYTE2(w));
        bytes.push_back(BYTE3(w));
    }
    return bytes;
}

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Builds one encoded op: OpFormatInt32_ with {0, 4} becomes 9 bytes, the op and two words.
std::vector<BYTE> Op(BYTE op, std::initializer_list<DWORD> operands = {})
{
    return Join({{op}, Bytes(operands)});
}

TEST(TypeProgramChecker, FindsEachPlantedFault)
{
    // Any valid name will do for these programs, as the checker does not compare names with the
    // structure.
    const DWORD jobId = NameEncoding(PrintName_JobId);
    const DWORD body = 8;  // {LONG JobId; WSDXML_ELEMENT* Any;}
    struct Case {
        const char* fault;
        std::vector<BYTE> program;
    };
    // Each program has its fault planted in an otherwise well-formed sequence. Past the body:
    // offset 8 plus 4 is 12, over 8. Smaller structure: the pointer at offset 0 fits in 8 bytes,
    // the size then drops to 4, and the field at offset 4 would end at 8. Cut short:
    // OpFormatInt32_ needs 8 operand bytes and gets 2.
    const Case cases[] = {
        {"no end of table", Join({Op(OpBeginElement_, {jobId}), Op(OpEndElement)})},
        {"element left open", Join({Op(OpBeginElement_, {jobId}), Op(OpEndOfTable)})},
        {"element closed twice", Join({Op(OpBeginElement_, {jobId}), Op(OpEndElement), Op(OpEndElement),
                                       Op(OpEndOfTable)})},
        {"choice closed by element end", Join({Op(OpBeginElement_, {jobId}), Op(OpBeginChoice), Op(OpEndElement),
                                               Op(OpEndChoice), Op(OpEndOfTable)})},
        {"name index past the names",
         Join({Op(OpBeginElement_, {NameEncoding(PrintName_Count)}), Op(OpEndElement), Op(OpEndOfTable)})},
        {"name on the run time's layer",
         Join({Op(OpBeginElement_, {WSDXML_NAME_ENCODING(PrintName_JobId, WSDXML_NAMESPACE_ENCODING(0, 0))}),
               Op(OpEndElement), Op(OpEndOfTable)})},
        {"type index past the table",
         Join({Op(OpBeginElement_, {jobId}),
               Op(OpFormatType_, {WSDXML_TYPE_ENCODING(PrintType_Count, PrintTypeLayer), 0}), Op(OpEndElement),
               Op(OpEndOfTable)})},
        {"offset past the body",
         Join({Op(OpBeginElement_, {jobId}), Op(OpFormatInt32_, {0, body}), Op(OpEndElement), Op(OpEndOfTable)})},
        {"64-bit value over the last field",
         Join({Op(OpBeginElement_, {jobId}), Op(OpFormatInt64_, {0, 4}), Op(OpEndElement), Op(OpEndOfTable)})},
        {"field of the outer structure read after entering a smaller one",
         Join({Op(OpBeginElement_, {jobId}), Op(OpFormatStruct_, {4, 0}), Op(OpFormatDom_, {4}), Op(OpEndElement),
               Op(OpEndOfTable)})},
        {"operands cut short", Join({Op(OpBeginElement_, {jobId}), {OpFormatInt32_, 0, 0}})},
        {"unknown op", Join({Op(OpBeginElement_, {jobId}), Op(OpFormatMax), Op(OpEndElement), Op(OpEndOfTable)})},
        {"bytes after the end", Join({Op(OpBeginElement_, {jobId}), Op(OpEndElement), Op(OpEndOfTable), {0}})},
    };
    // Any reported fault satisfies this, so a new case should be sound apart from the fault it
    // plants.
    for (const Case& c : cases)
        EXPECT_FALSE(CheckProgram(c.program, body).empty()) << c.fault;

    // The same shapes without the fault pass, so the faults above are what the checker reacts to.
    auto sound = Join({Op(OpBeginElement_, {jobId}), Op(OpFormatInt32_, {0, 0}), Op(OpBeginChoice),
                       Op(OpAnyElements), Op(OpFormatDom_, {4}), Op(OpEndChoice), Op(OpBeginElement_, {jobId}),
                       Op(OpFormatStruct_, {4, 4}), Op(OpFormatInt32_, {0, 0}), Op(OpEndElement),
                       Op(OpFormatDom_, {4}), Op(OpEndElement), Op(OpEndOfTable)});
    // The inner element is entered through the pointer at offset 4 (4 + 4 = 8 fits) and sets the
    // size to 4, where a 32-bit value at offset 0 just fits. Its end restores 8, so the field at
    // offset 4 after it passes again; without the restore it would be reported.
    auto faults = CheckProgram(sound, body);
    EXPECT_TRUE(faults.empty()) << (faults.empty() ? "" : faults.front());
}

}  // namespace
