// WS-Print namespaces, names and XML types (hand-written subset in the generator's layout).
#include "ws_print_types.h"

namespace {
// The same array serves PrintNamespace and each row of PrintTypes, so a type and the names inside
// its program cannot drift apart in their namespace.
const WCHAR PrintNamespaceUri[] = L"http://schemas.microsoft.com/windows/2006/08/wdp/print";
const WCHAR XmlSchemaNamespaceUri[] = L"http://www.w3.org/2001/XMLSchema";

// The row needs only the address of XmlSchemaNamespace, which the header declares, so it may stand
// before that object's definition. The cast is there because WSDXML_NAME holds a plain WCHAR
// pointer; the literal behind it must still never be written to.
WSDXML_NAME XmlSchemaNames[] = {
    {&XmlSchemaNamespace, const_cast<WCHAR*>(L"schema")},
};

}  // namespace

// The last value, 0, is the namespace's encoding. It has to equal both PrintNamespaceIndex and the
// position in PrintNamespaces, since the programs refer to the namespace by that number and not by
// its URI.
WSDXML_NAMESPACE PrintNamespace = {PrintNamespaceUri, L"pri", PrintNames, PrintName_Count, 0};
// One name, and encoding 1 because this is the second entry of PrintNamespaces.
WSDXML_NAMESPACE XmlSchemaNamespace = {XmlSchemaNamespaceUri, L"xml", XmlSchemaNames, 1, 1};
// RegisterPrintSchema hands this array to the XML context. Swapping the entries would make index
// 0, which the programs encode into their names, mean XML Schema. The extern declaration in the
// header gives the const array external linkage.
const PCWSDXML_NAMESPACE PrintNamespaces[2] = {&PrintNamespace, &XmlSchemaNamespace};

// Builds the wide local name from the token itself: PRINT_NAME(JobId) becomes the address of
// PrintNamespace and L"JobId". The token is therefore the exact, case-sensitive XML name.
#define PRINT_NAME(local) {&PrintNamespace, const_cast<WCHAR*>(L## #local)}
// Rows must follow PrintNameIndex exactly, because programs store only the index: JobId is encoded
// as 32 and must be the row at position 32. A row left out would shift the names after it and
// leave a zeroed entry at the end; a swapped pair would put the wrong element names on the wire.
WSDXML_NAME PrintNames[PrintName_Count] = {
    PRINT_NAME(PrinterServiceType),
    PRINT_NAME(CreatePrintJobRequest),
    PRINT_NAME(CreatePrintJobResponse),
    PRINT_NAME(SendDocumentRequest),
    PRINT_NAME(SendDocumentResponse),
    PRINT_NAME(AddDocumentRequest),
    PRINT_NAME(AddDocumentResponse),
    PRINT_NAME(CancelJobRequest),
    PRINT_NAME(CancelJobResponse),
    PRINT_NAME(GetPrinterElementsRequest),
    PRINT_NAME(GetPrinterElementsResponse),
    PRINT_NAME(GetJobElementsRequest),
    PRINT_NAME(GetJobElementsResponse),
    PRINT_NAME(GetActiveJobsRequest),
    PRINT_NAME(GetActiveJobsResponse),
    PRINT_NAME(GetJobHistoryRequest),
    PRINT_NAME(GetJobHistoryResponse),
    PRINT_NAME(SetEventRateRequest),
    PRINT_NAME(SetEventRateResponse),
    PRINT_NAME(PrinterElementsChangeEvent),
    PRINT_NAME(PrinterStatusSummaryEvent),
    PRINT_NAME(PrinterStatusConditionEvent),
    PRINT_NAME(PrinterStatusConditionClearedEvent),
    PRINT_NAME(JobStatusEvent),
    PRINT_NAME(JobEndStateEvent),
    PRINT_NAME(PrinterDescription),
    PRINT_NAME(PrinterConfiguration),
    PRINT_NAME(PrinterStatus),
    PRINT_NAME(DefaultPrintTicket),
    PRINT_NAME(PrinterCapabilities),
    PRINT_NAME(ElementData),
    PRINT_NAME(DeviceId),
    PRINT_NAME(JobId),
    PRINT_NAME(PrintTicket),
    PRINT_NAME(RequestedElements),
    PRINT_NAME(Name),
    PRINT_NAME(PrinterElements),
    PRINT_NAME(Valid),
    PRINT_NAME(DocumentDescription),
    PRINT_NAME(DocumentId),
    PRINT_NAME(Compression),
    PRINT_NAME(Format),
    PRINT_NAME(DocumentName),
    PRINT_NAME(LastDocument),
    PRINT_NAME(JobStatus),
    PRINT_NAME(JobState),
    PRINT_NAME(JobStateReasons),
    PRINT_NAME(KOctetsProcessed),
    PRINT_NAME(MediaSheetsCompleted),
    PRINT_NAME(NumberOfDocuments),
    PRINT_NAME(EventRate),
    PRINT_NAME(ColorSupported),
    PRINT_NAME(MultipleDocumentJobsSupported),
    PRINT_NAME(PagesPerMinute),
    PRINT_NAME(PrinterName),
    PRINT_NAME(PrinterInfo),
    PRINT_NAME(PrinterLocation),
    PRINT_NAME(PrinterEventRate),
    PRINT_NAME(Storage),
    PRINT_NAME(Consumables),
    PRINT_NAME(InputBins),
    PRINT_NAME(OutputBins),
    PRINT_NAME(PrinterCurrentTime),
    PRINT_NAME(PrinterState),
    PRINT_NAME(PrinterPrimaryStateReason),
    PRINT_NAME(PrinterStateReasons),
    PRINT_NAME(ActiveConditions),
    PRINT_NAME(QueuedJobCount),
};
#undef PRINT_NAME

// Serialiser programs, one per type, in the op format of the WSD run time: each op byte is followed
// by its 4-byte little-endian operands. A message program begins the body element, formats the
// members into the message structure (OFFSET of the field in the structure being filled; a nested
// structure is allocated by OpFormatStruct / OpFormatListInsertTail and stays current until its
// element ends) and closes with OpEndOfTable.
#define PN(local) WSDXML_NAME_ENCODING(PrintName_##local, WSDXML_NAMESPACE_ENCODING(PrintNamespaceIndex, PrintTypeLayer))
// The field argument is used twice, as the XML element name and as the structure member whose
// offset is recorded. INT32_ELEMENT(CANCEL_JOB_REQUEST_TYPE, JobId) needs both PrintName_JobId and
// a JobId member, so a member cannot be renamed on its own. The macro expands to bare
// comma-separated bytes and fits only inside an array initializer.
#define INT32_ELEMENT(type, field) OpBeginElement(PN(field)), OpFormatInt32(type, field, 0), OpEndElement
// The member has to be a BOOL, since the op writes a value of that width at the recorded offset.
#define BOOL_ELEMENT(type, field) OpBeginElement(PN(field)), OpFormatBool(type, field, 0), OpEndElement
// The member is a pointer to the text, not a buffer inside the structure.
#define TEXT_ELEMENT(type, field) OpBeginElement(PN(field)), OpFormatUnicodeString(type, field), OpEndElement
// Keeps the element's content as a WSDXML_ELEMENT tree instead of mapping it to members. It suits
// content such as PrintTicket or Storage, whose inner elements have no entries in PrintNames.
#define DOM_ELEMENT(type, field) OpBeginElement(PN(field)), OpFormatDom(type, field), OpEndElement
// Collects elements the program does not name into the member called Any, so the type passed in
// must have one. It stands after the named elements, as the last item before the closing op, so
// that the wildcard does not take elements meant for the ops above it.
#define EXTENSIONS(type) OpAnyElements, OpFormatDom(type, Any)
// A body whose whole content goes to Any. The offset comes from WS_PRINT_OPAQUE_BODY_TYPE whatever
// the message, so the message's own structure must be that type or an alias of it.
#define OPAQUE_PROGRAM(message)                                                                     \
    {OpBeginElement(PN(message)), EXTENSIONS(WS_PRINT_OPAQUE_BODY_TYPE), OpEndElement, OpEndOfTable}

namespace {

// OpOptional applies to the one element that follows it, here the whole PrintTicket element
// produced by the macro. A request without a ticket is still valid for this program.
const BYTE CreatePrintJobRequestProgram[] = {
    OpBeginElement(PN(CreatePrintJobRequest)),
        OpOptional, DOM_ELEMENT(CREATE_PRINT_JOB_REQUEST_TYPE, PrintTicket),
        EXTENSIONS(CREATE_PRINT_JOB_REQUEST_TYPE),
    OpEndElement,
    OpEndOfTable};

// JobId has no OpOptional, so a response without it does not match the program.
const BYTE CreatePrintJobResponseProgram[] = {
    OpBeginElement(PN(CreatePrintJobResponse)),
        INT32_ELEMENT(CREATE_PRINT_JOB_RESPONSE_TYPE, JobId),
        EXTENSIONS(CREATE_PRINT_JOB_RESPONSE_TYPE),
    OpEndElement,
    OpEndOfTable};

// The document data travels as a MIME attachment beside the envelope, not through this program.
#define SEND_DOCUMENT_REQUEST_PROGRAM(message)                                                      \
    {OpBeginElement(PN(message)),                                                                   \
         INT32_ELEMENT(SEND_DOCUMENT_REQUEST_TYPE, JobId),                                          \
         OpBeginElement(PN(DocumentDescription)),                                                   \
             OpFormatStruct(DOCUMENT_DESCRIPTION_TYPE, SEND_DOCUMENT_REQUEST_TYPE, DocumentDescription), \
             INT32_ELEMENT(DOCUMENT_DESCRIPTION_TYPE, DocumentId),                                  \
             OpOptional, TEXT_ELEMENT(DOCUMENT_DESCRIPTION_TYPE, Compression),                      \
             OpOptional, TEXT_ELEMENT(DOCUMENT_DESCRIPTION_TYPE, Format),                           \
             OpOptional, TEXT_ELEMENT(DOCUMENT_DESCRIPTION_TYPE, DocumentName),                     \
             EXTENSIONS(DOCUMENT_DESCRIPTION_TYPE),                                                 \
         OpEndElement,                                                                              \
         OpOptional, BOOL_ELEMENT(SEND_DOCUMENT_REQUEST_TYPE, LastDocument),                        \
         EXTENSIONS(SEND_DOCUMENT_REQUEST_TYPE),                                                    \
     OpEndElement,                                                                                  \
     OpEndOfTable}
// Takes only the message name; the member offsets are fixed to SEND_DOCUMENT_RESPONSE_TYPE.
#define SEND_DOCUMENT_RESPONSE_PROGRAM(message)                                                     \
    {OpBeginElement(PN(message)),                                                                   \
         INT32_ELEMENT(SEND_DOCUMENT_RESPONSE_TYPE, JobId),                                         \
         EXTENSIONS(SEND_DOCUMENT_RESPONSE_TYPE),                                                   \
     OpEndElement,                                                                                  \
     OpEndOfTable}

// The Send and Add programs come from the same macros and differ only in the encoded name of the
// body element: index 3 for SendDocumentRequest, 5 for AddDocumentRequest. A change to either
// macro therefore alters both operations. Sharing the offsets is valid because the ADD structures
// are typedefs of the SEND ones.
const BYTE SendDocumentRequestProgram[] = SEND_DOCUMENT_REQUEST_PROGRAM(SendDocumentRequest);
const BYTE SendDocumentResponseProgram[] = SEND_DOCUMENT_RESPONSE_PROGRAM(SendDocumentResponse);
const BYTE AddDocumentRequestProgram[] = SEND_DOCUMENT_REQUEST_PROGRAM(AddDocumentRequest);
const BYTE AddDocumentResponseProgram[] = SEND_DOCUMENT_RESPONSE_PROGRAM(AddDocumentResponse);

// The job number is the one typed value of the request and is required.
const BYTE CancelJobRequestProgram[] = {
    OpBeginElement(PN(CancelJobRequest)),
        INT32_ELEMENT(CANCEL_JOB_REQUEST_TYPE, JobId),
        EXTENSIONS(CANCEL_JOB_REQUEST_TYPE),
    OpEndElement,
    OpEndOfTable};

// There is no typed member to read here; whatever the device puts in the body ends up in Any.
const BYTE CancelJobResponseProgram[] = {
    OpBeginElement(PN(CancelJobResponse)),
        EXTENSIONS(CANCEL_JOB_RESPONSE_TYPE),
    OpEndElement,
    OpEndOfTable};

// <RequestedElements><Name>qname</Name>...</RequestedElements>, one list node per name.
#define REQUESTED_ELEMENTS(type)                                                                    \
    OpBeginElement(PN(RequestedElements)),                                                          \
        OpFormatStruct(REQUESTED_ELEMENTS_TYPE, type, RequestedElements),                           \
        OpOneOrMore, OpBeginElement(PN(Name)),                                                      \
            OpFormatListInsertTail(WSDXML_NAME_LIST, REQUESTED_ELEMENTS_TYPE, Name),                \
            OpFormatName(WSDXML_NAME_LIST, Element),                                                \
        OpEndElement,                                                                               \
    OpEndElement

// The structure type is passed to REQUESTED_ELEMENTS because the position of the RequestedElements
// pointer depends on the message. OpOneOrMore means the list must hold at least one name, so a
// caller cannot ask for everything by sending an empty list. OpFormatName handles each entry as a
// qualified name, not as plain text.
const BYTE GetPrinterElementsRequestProgram[] = {
    OpBeginElement(PN(GetPrinterElementsRequest)),
        REQUESTED_ELEMENTS(GET_PRINTER_ELEMENTS_REQUEST_TYPE),
        EXTENSIONS(GET_PRINTER_ELEMENTS_REQUEST_TYPE),
    OpEndElement,
    OpEndOfTable};

// Filling goes down three levels: the PrinterElements structure, one list node for each
// ElementData appended at the tail so that document order is kept, and the data structure hung on
// that node. The type arguments must follow this nesting, because each offset is applied to
// whichever structure is current. The optional choice lets an ElementData carry one section or
// none, so Name and Valid may arrive with no content. DefaultPrintTicket and PrinterCapabilities
// have no structure of their own and go straight into the data structure as trees.
const BYTE GetPrinterElementsResponseProgram[] = {
    OpBeginElement(PN(GetPrinterElementsResponse)),
        OpBeginElement(PN(PrinterElements)),
            OpFormatStruct(PRINTER_ELEMENTS_TYPE, GET_PRINTER_ELEMENTS_RESPONSE_TYPE, PrinterElements),
            OpAnyNumber, OpBeginElement(PN(ElementData)),
                OpFormatListInsertTail(PRINTER_ELEMENT_DATA_TYPE_LIST, PRINTER_ELEMENTS_TYPE, ElementData),
                OpFormatStruct(PRINTER_ELEMENT_DATA_TYPE, PRINTER_ELEMENT_DATA_TYPE_LIST, Element),
                OpAttribute(PN(Name)), OpFormatName(PRINTER_ELEMENT_DATA_TYPE, Name),
                OpAttribute(PN(Valid)), OpFormatBool(PRINTER_ELEMENT_DATA_TYPE, Valid, 0),
                OpOptional, OpBeginChoice,
                    OpBeginElement(PN(PrinterDescription)),
                        OpFormatStruct(PRINTER_DESCRIPTION_TYPE, PRINTER_ELEMENT_DATA_TYPE, PrinterDescription),
                        OpOptional, BOOL_ELEMENT(PRINTER_DESCRIPTION_TYPE, ColorSupported),
                        OpOptional, TEXT_ELEMENT(PRINTER_DESCRIPTION_TYPE, DeviceId),
                        OpOptional, BOOL_ELEMENT(PRINTER_DESCRIPTION_TYPE, MultipleDocumentJobsSupported),
                        OpOptional, INT32_ELEMENT(PRINTER_DESCRIPTION_TYPE, PagesPerMinute),
                        OpOptional, TEXT_ELEMENT(PRINTER_DESCRIPTION_TYPE, PrinterName),
                        OpOptional, TEXT_ELEMENT(PRINTER_DESCRIPTION_TYPE, PrinterInfo),
                        OpOptional, TEXT_ELEMENT(PRINTER_DESCRIPTION_TYPE, PrinterLocation),
                        EXTENSIONS(PRINTER_DESCRIPTION_TYPE),
                    OpEndElement,
                    OpBeginElement(PN(PrinterConfiguration)),
                        OpFormatStruct(PRINTER_CONFIGURATION_TYPE, PRINTER_ELEMENT_DATA_TYPE, PrinterConfiguration),
                        OpOptional, TEXT_ELEMENT(PRINTER_CONFIGURATION_TYPE, PrinterEventRate),
                        OpOptional, DOM_ELEMENT(PRINTER_CONFIGURATION_TYPE, Storage),
                        OpOptional, DOM_ELEMENT(PRINTER_CONFIGURATION_TYPE, Consumables),
                        OpOptional, DOM_ELEMENT(PRINTER_CONFIGURATION_TYPE, InputBins),
                        OpOptional, DOM_ELEMENT(PRINTER_CONFIGURATION_TYPE, OutputBins),
                        EXTENSIONS(PRINTER_CONFIGURATION_TYPE),
                    OpEndElement,
                    OpBeginElement(PN(PrinterStatus)),
                        OpFormatStruct(PRINTER_STATUS_TYPE, PRINTER_ELEMENT_DATA_TYPE, PrinterStatus),
                        OpOptional, TEXT_ELEMENT(PRINTER_STATUS_TYPE, PrinterCurrentTime),
                        OpOptional, TEXT_ELEMENT(PRINTER_STATUS_TYPE, PrinterState),
                        OpOptional, DOM_ELEMENT(PRINTER_STATUS_TYPE, PrinterPrimaryStateReason),
                        OpOptional, DOM_ELEMENT(PRINTER_STATUS_TYPE, PrinterStateReasons),
                        OpOptional, DOM_ELEMENT(PRINTER_STATUS_TYPE, ActiveConditions),
                        OpOptional, INT32_ELEMENT(PRINTER_STATUS_TYPE, QueuedJobCount),
                        EXTENSIONS(PRINTER_STATUS_TYPE),
                    OpEndElement,
                    DOM_ELEMENT(PRINTER_ELEMENT_DATA_TYPE, DefaultPrintTicket),
                    DOM_ELEMENT(PRINTER_ELEMENT_DATA_TYPE, PrinterCapabilities),
                    EXTENSIONS(PRINTER_ELEMENT_DATA_TYPE),
                OpEndChoice,
            OpEndElement,
        OpEndElement,
        EXTENSIONS(GET_PRINTER_ELEMENTS_RESPONSE_TYPE),
    OpEndElement,
    OpEndOfTable};

// Uses the same name list as the printer request, but RequestedElements follows JobId in this
// structure. Its offset is 8 with 64-bit pointers and 4 with 32-bit ones, against 0 in
// GET_PRINTER_ELEMENTS_REQUEST_TYPE, so the wrong type argument would store the pointer over the
// wrong member.
const BYTE GetJobElementsRequestProgram[] = {
    OpBeginElement(PN(GetJobElementsRequest)),
        INT32_ELEMENT(GET_JOB_ELEMENTS_REQUEST_TYPE, JobId),
        REQUESTED_ELEMENTS(GET_JOB_ELEMENTS_REQUEST_TYPE),
        EXTENSIONS(GET_JOB_ELEMENTS_REQUEST_TYPE),
    OpEndElement,
    OpEndOfTable};

// This program and the four after it give their messages a body name and nothing typed. To read a
// value from one of them, give the message its own structure and its own program together;
// changing just the typedef would leave the offset of Any pointing into the old layout.
const BYTE GetJobElementsResponseProgram[] = OPAQUE_PROGRAM(GetJobElementsResponse);
const BYTE GetActiveJobsRequestProgram[] = OPAQUE_PROGRAM(GetActiveJobsRequest);
const BYTE GetActiveJobsResponseProgram[] = OPAQUE_PROGRAM(GetActiveJobsResponse);
const BYTE GetJobHistoryRequestProgram[] = OPAQUE_PROGRAM(GetJobHistoryRequest);
const BYTE GetJobHistoryResponseProgram[] = OPAQUE_PROGRAM(GetJobHistoryResponse);

// EventRate travels as a required 32-bit integer, unlike PrinterEventRate in the printer
// configuration, which is handled as text.
const BYTE SetEventRateRequestProgram[] = {
    OpBeginElement(PN(SetEventRateRequest)),
        INT32_ELEMENT(SET_EVENT_RATE_REQUEST_TYPE, EventRate),
        EXTENSIONS(SET_EVENT_RATE_REQUEST_TYPE),
    OpEndElement,
    OpEndOfTable};

// The reply to SetEventRate and the next four events are opaque too. They still need programs,
// because their types are registered by position along with the typed ones.
const BYTE SetEventRateResponseProgram[] = OPAQUE_PROGRAM(SetEventRateResponse);
const BYTE PrinterElementsChangeEventProgram[] = OPAQUE_PROGRAM(PrinterElementsChangeEvent);
const BYTE PrinterStatusSummaryEventProgram[] = OPAQUE_PROGRAM(PrinterStatusSummaryEvent);
const BYTE PrinterStatusConditionEventProgram[] = OPAQUE_PROGRAM(PrinterStatusConditionEvent);
const BYTE PrinterStatusConditionClearedEventProgram[] = OPAQUE_PROGRAM(PrinterStatusConditionClearedEvent);

// The only event here with typed members. JobId must be present, while the state, its reasons and
// the counters may each be left out. The counters are plain LONG members, which have no separate
// value for an absent element, so a reader cannot take a 0 as proof that the device reported zero.
const BYTE JobStatusEventProgram[] = {
    OpBeginElement(PN(JobStatusEvent)),
        OpBeginElement(PN(JobStatus)),
            OpFormatStruct(JOB_STATUS_TYPE, JOB_STATUS_EVENT_TYPE, JobStatus),
            INT32_ELEMENT(JOB_STATUS_TYPE, JobId),
            OpOptional, TEXT_ELEMENT(JOB_STATUS_TYPE, JobState),
            OpOptional, DOM_ELEMENT(JOB_STATUS_TYPE, JobStateReasons),
            OpOptional, INT32_ELEMENT(JOB_STATUS_TYPE, KOctetsProcessed),
            OpOptional, INT32_ELEMENT(JOB_STATUS_TYPE, MediaSheetsCompleted),
            OpOptional, INT32_ELEMENT(JOB_STATUS_TYPE, NumberOfDocuments),
            EXTENSIONS(JOB_STATUS_TYPE),
        OpEndElement,
        EXTENSIONS(JOB_STATUS_EVENT_TYPE),
    OpEndElement,
    OpEndOfTable};

// Carries no typed job number: a reader that needs one has to look through the tree in Any.
const BYTE JobEndStateEventProgram[] = OPAQUE_PROGRAM(JobEndStateEvent);

}  // namespace

#undef OPAQUE_PROGRAM
#undef SEND_DOCUMENT_REQUEST_PROGRAM
#undef SEND_DOCUMENT_RESPONSE_PROGRAM
#undef REQUESTED_ELEMENTS
#undef EXTENSIONS
#undef DOM_ELEMENT
#undef TEXT_ELEMENT
#undef BOOL_ELEMENT
#undef INT32_ELEMENT
#undef PN

// Rows must follow PrintTypeIndex, so that PrintTypes[PrintType_CancelJobRequest], entry 6, runs
// CancelJobRequestProgram. Each row keeps only a pointer to its program, which loses the array's
// length; the run time finds the end by OpEndOfTable, and PrintTypeProgramSizes keeps the length
// for other uses.
WSDXML_TYPE PrintTypes[PrintType_Count] = {
    {PrintNamespaceUri, CreatePrintJobRequestProgram},
    {PrintNamespaceUri, CreatePrintJobResponseProgram},
    {PrintNamespaceUri, SendDocumentRequestProgram},
    {PrintNamespaceUri, SendDocumentResponseProgram},
    {PrintNamespaceUri, AddDocumentRequestProgram},
    {PrintNamespaceUri, AddDocumentResponseProgram},
    {PrintNamespaceUri, CancelJobRequestProgram},
    {PrintNamespaceUri, CancelJobResponseProgram},
    {PrintNamespaceUri, GetPrinterElementsRequestProgram},
    {PrintNamespaceUri, GetPrinterElementsResponseProgram},
    {PrintNamespaceUri, GetJobElementsRequestProgram},
    {PrintNamespaceUri, GetJobElementsResponseProgram},
    {PrintNamespaceUri, GetActiveJobsRequestProgram},
    {PrintNamespaceUri, GetActiveJobsResponseProgram},
    {PrintNamespaceUri, GetJobHistoryRequestProgram},
    {PrintNamespaceUri, GetJobHistoryResponseProgram},
    {PrintNamespaceUri, SetEventRateRequestProgram},
    {PrintNamespaceUri, SetEventRateResponseProgram},
    {PrintNamespaceUri, PrinterElementsChangeEventProgram},
    {PrintNamespaceUri, PrinterStatusSummaryEventProgram},
    {PrintNamespaceUri, PrinterStatusConditionEventProgram},
    {PrintNamespaceUri, PrinterStatusConditionClearedEventProgram},
    {PrintNamespaceUri, JobStatusEventProgram},
    {PrintNamespaceUri, JobEndStateEventProgram},
};

// Works only where the program array itself is visible, as sizeof on the pointer kept in
// PrintTypes would give the size of a pointer. PROGRAM_SIZE(CancelJobRequest) is
// sizeof(CancelJobRequestProgram), the closing OpEndOfTable included.
#define PROGRAM_SIZE(message) sizeof(message##Program)
const size_t PrintTypeProgramSizes[PrintType_Count] = {
    PROGRAM_SIZE(CreatePrintJobRequest),      PROGRAM_SIZE(CreatePrintJobResponse),
    PROGRAM_SIZE(SendDocumentRequest),        PROGRAM_SIZE(SendDocumentResponse),
    PROGRAM_SIZE(AddDocumentRequest),         PROGRAM_SIZE(AddDocumentResponse),
    PROGRAM_SIZE(CancelJobRequest),           PROGRAM_SIZE(CancelJobResponse),
    PROGRAM_SIZE(GetPrinterElementsRequest),  PROGRAM_SIZE(GetPrinterElementsResponse),
    PROGRAM_SIZE(GetJobElementsRequest),      PROGRAM_SIZE(GetJobElementsResponse),
    PROGRAM_SIZE(GetActiveJobsRequest),       PROGRAM_SIZE(GetActiveJobsResponse),
    PROGRAM_SIZE(GetJobHistoryRequest),       PROGRAM_SIZE(GetJobHistoryResponse),
    PROGRAM_SIZE(SetEventRateRequest),        PROGRAM_SIZE(SetEventRateResponse),
    PROGRAM_SIZE(PrinterElementsChangeEvent), PROGRAM_SIZE(PrinterStatusSummaryEvent),
    PROGRAM_SIZE(PrinterStatusConditionEvent), PROGRAM_SIZE(PrinterStatusConditionClearedEvent),
    PROGRAM_SIZE(JobStatusEvent),             PROGRAM_SIZE(JobEndStateEvent),
};
#undef PROGRAM_SIZE

// SetTypes takes an array of pointers to types, not an array of types, hence this second table.
// Entry i must point at PrintTypes[i]. A new message needs an enum value, a program, a PrintTypes
// row, a size and a pointer here, all at the same position.
const PCWSDXML_TYPE PrintTypeTable[PrintType_Count] = {
    &PrintTypes[0],  &PrintTypes[1],  &PrintTypes[2],  &PrintTypes[3],  &PrintTypes[4],  &PrintTypes[5],
    &PrintTypes[6],  &PrintTypes[7],  &PrintTypes[8],  &PrintTypes[9],  &PrintTypes[10], &PrintTypes[11],
    &PrintTypes[12], &PrintTypes[13], &PrintTypes[14], &PrintTypes[15], &PrintTypes[16], &PrintTypes[17],
    &PrintTypes[18], &PrintTypes[19], &PrintTypes[20], &PrintTypes[21], &PrintTypes[22], &PrintTypes[23],
};

// Adding a type changes the enum's count and stops the build here, as a reminder to extend the
// three tables above before raising the number.
static_assert(PrintType_Count == 24, "every type of the table has an entry");
// The last name, QueuedJobCount, has index 67, which makes the count 68. Raise it together with
// the new row in PrintNames.
static_assert(PrintName_Count == 68, "every name of the table has an entry");
