// WS-Print namespaces, names and XML types (hand-written subset in the generator's layout).
#include "ws_print_types.h"

namespace {
const WCHAR PrintNamespaceUri[] = L"http://schemas.microsoft.com/windows/2006/08/wdp/print";
const WCHAR XmlSchemaNamespaceUri[] = L"http://www.w3.org/2001/XMLSchema";

WSDXML_NAME XmlSchemaNames[] = {
    {&XmlSchemaNamespace, const_cast<WCHAR*>(L"schema")},
};

// The serialiser programs of these types come from the code generator run over the schema; the
// entries here keep the type identities that the proxy hands to the WSD run time, with an empty
// program each.
const BYTE EmptyTypeProgram[] = {0};
}  // namespace

WSDXML_NAMESPACE PrintNamespace = {PrintNamespaceUri, L"pri", PrintNames, PrintName_Count, 0};
WSDXML_NAMESPACE XmlSchemaNamespace = {XmlSchemaNamespaceUri, L"xml", XmlSchemaNames, 1, 1};
const PCWSDXML_NAMESPACE PrintNamespaces[2] = {&PrintNamespace, &XmlSchemaNamespace};

#define PRINT_NAME(local) {&PrintNamespace, const_cast<WCHAR*>(L## #local)}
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
};
#undef PRINT_NAME

#define PRINT_TYPE {PrintNamespaceUri, EmptyTypeProgram}
WSDXML_TYPE PrintTypes[PrintType_Count] = {
    PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE,
    PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE,
    PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE, PRINT_TYPE,
};
#undef PRINT_TYPE

const PCWSDXML_TYPE PrintTypeTable[PrintType_Count] = {
    &PrintTypes[0],  &PrintTypes[1],  &PrintTypes[2],  &PrintTypes[3],  &PrintTypes[4],  &PrintTypes[5],
    &PrintTypes[6],  &PrintTypes[7],  &PrintTypes[8],  &PrintTypes[9],  &PrintTypes[10], &PrintTypes[11],
    &PrintTypes[12], &PrintTypes[13], &PrintTypes[14], &PrintTypes[15], &PrintTypes[16], &PrintTypes[17],
    &PrintTypes[18], &PrintTypes[19], &PrintTypes[20], &PrintTypes[21], &PrintTypes[22], &PrintTypes[23],
};

static_assert(PrintType_Count == 24, "every type of the table has an entry");
static_assert(PrintName_Count == 34, "every name of the table has an entry");
