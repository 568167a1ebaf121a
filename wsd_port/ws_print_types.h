// WS-Print printer service: namespaces, names, XML types, message bodies and operation tables.
// Hand-written subset, laid out the way the WSD code generator lays out its output for the
// published schema: only the operations, the event and the types this module uses carry members
// that matter; the other messages keep their extension point only.
#pragma once
#include "wsd_api.h"

// ---- namespaces and names ----------------------------------------------------------------

extern WSDXML_NAMESPACE PrintNamespace;        // WS-Print, preferred prefix "pri"
// Holds the single name "schema" and has index 1 in PrintNamespaces.
extern WSDXML_NAMESPACE XmlSchemaNamespace;    // XML Schema, prefix "xml"
// A namespace's position here must match the encoding in its own definition.
extern const PCWSDXML_NAMESPACE PrintNamespaces[2];

// Values are positions in PrintNames and are compiled into the serialiser programs, so a new name
// needs its row at the same position in that table. Adding at the end, just before
// PrintName_Count, leaves the existing numbers alone.
enum PrintNameIndex {
    PrintName_PrinterServiceType,
    PrintName_CreatePrintJobRequest,
    PrintName_CreatePrintJobResponse,
    PrintName_SendDocumentRequest,
    PrintName_SendDocumentResponse,
    PrintName_AddDocumentRequest,
    PrintName_AddDocumentResponse,
    PrintName_CancelJobRequest,
    PrintName_CancelJobResponse,
    PrintName_GetPrinterElementsRequest,
    PrintName_GetPrinterElementsResponse,
    PrintName_GetJobElementsRequest,
    PrintName_GetJobElementsResponse,
    PrintName_GetActiveJobsRequest,
    PrintName_GetActiveJobsResponse,
    PrintName_GetJobHistoryRequest,
    PrintName_GetJobHistoryResponse,
    PrintName_SetEventRateRequest,
    PrintName_SetEventRateResponse,
    PrintName_PrinterElementsChangeEvent,
    PrintName_PrinterStatusSummaryEvent,
    PrintName_PrinterStatusConditionEvent,
    PrintName_PrinterStatusConditionClearedEvent,
    PrintName_JobStatusEvent,
    PrintName_JobEndStateEvent,
    PrintName_PrinterDescription,
    PrintName_PrinterConfiguration,
    PrintName_PrinterStatus,
    PrintName_DefaultPrintTicket,
    PrintName_PrinterCapabilities,
    PrintName_ElementData,
    PrintName_DeviceId,
    PrintName_JobId,
    PrintName_PrintTicket,
    PrintName_RequestedElements,
    PrintName_Name,
    PrintName_PrinterElements,
    PrintName_Valid,
    PrintName_DocumentDescription,
    PrintName_DocumentId,
    PrintName_Compression,
    PrintName_Format,
    PrintName_DocumentName,
    PrintName_LastDocument,
    PrintName_JobStatus,
    PrintName_JobState,
    PrintName_JobStateReasons,
    PrintName_KOctetsProcessed,
    PrintName_MediaSheetsCompleted,
    PrintName_NumberOfDocuments,
    PrintName_EventRate,
    PrintName_ColorSupported,
    PrintName_MultipleDocumentJobsSupported,
    PrintName_PagesPerMinute,
    PrintName_PrinterName,
    PrintName_PrinterInfo,
    PrintName_PrinterLocation,
    PrintName_PrinterEventRate,
    PrintName_Storage,
    PrintName_Consumables,
    PrintName_InputBins,
    PrintName_OutputBins,
    PrintName_PrinterCurrentTime,
    PrintName_PrinterState,
    PrintName_PrinterPrimaryStateReason,
    PrintName_PrinterStateReasons,
    PrintName_ActiveConditions,
    PrintName_QueuedJobCount,
    PrintName_Count
};
// Not const, because WSDXML_NAMESPACE refers to its names through a non-const pointer. Treat the
// entries as read-only.
extern WSDXML_NAME PrintNames[PrintName_Count];

// ---- XML types -----------------------------------------------------------------------------

enum PrintTypeIndex {
    // Requests and responses alternate in the order of PrinterServiceOperation, and the events
    // follow in the order of PrinterServiceEvent. Operation n thus has its request at 2n and its
    // response at 2n + 1: CancelJob is 3, giving 6 and 7. Event n is at 18 + n, so JobStatusEvent,
    // event 4, is type 22.
    PrintType_CreatePrintJobRequest,
    PrintType_CreatePrintJobResponse,
    PrintType_SendDocumentRequest,
    PrintType_SendDocumentResponse,
    PrintType_AddDocumentRequest,
    PrintType_AddDocumentResponse,
    PrintType_CancelJobRequest,
    PrintType_CancelJobResponse,
    PrintType_GetPrinterElementsRequest,
    PrintType_GetPrinterElementsResponse,
    PrintType_GetJobElementsRequest,
    PrintType_GetJobElementsResponse,
    PrintType_GetActiveJobsRequest,
    PrintType_GetActiveJobsResponse,
    PrintType_GetJobHistoryRequest,
    PrintType_GetJobHistoryResponse,
    PrintType_SetEventRateRequest,
    PrintType_SetEventRateResponse,
    PrintType_PrinterElementsChangeEvent,
    PrintType_PrinterStatusSummaryEvent,
    PrintType_PrinterStatusConditionEvent,
    PrintType_PrinterStatusConditionClearedEvent,
    PrintType_JobStatusEvent,
    PrintType_JobEndStateEvent,
    PrintType_Count
};
// Holds the type records themselves, indexed by PrintTypeIndex.
extern WSDXML_TYPE PrintTypes[PrintType_Count];
// Pointers to the same records in the same order, in the form that SetTypes accepts.
extern const PCWSDXML_TYPE PrintTypeTable[PrintType_Count];
// Kept apart because a type record has no length field for its program.
extern const size_t PrintTypeProgramSizes[PrintType_Count];  // bytes of each type's program

// Layer the WS-Print namespaces and types are registered on; the serialiser programs encode it
// into every name and type reference.
const BYTE PrintTypeLayer = 1;  // layer 0 belongs to the WSD API's own types
// Moving PrintNamespace within PrintNamespaces means changing this value and the encoding in its
// definition as well.
const WORD PrintNamespaceIndex = 0;  // position in PrintNamespaces

// ---- message bodies --------------------------------------------------------------------------

typedef struct _WSDXML_NAME_LIST {
    struct _WSDXML_NAME_LIST* Next;
    // A qualified name, namespace and local part, so two names are equal only if both parts agree.
    WSDXML_NAME* Element;
} WSDXML_NAME_LIST;

// Each named element is optional in the program. An absent text element can show as a null
// pointer, but the BOOL and LONG members have no such mark. Check pointers before use.
typedef struct _PRINTER_DESCRIPTION_TYPE {
    BOOL ColorSupported;
    const WCHAR* DeviceId;
    BOOL MultipleDocumentJobsSupported;
    LONG PagesPerMinute;
    const WCHAR* PrinterName;
    const WCHAR* PrinterInfo;
    const WCHAR* PrinterLocation;
    WSDXML_ELEMENT* Any;
} PRINTER_DESCRIPTION_TYPE;

// The storage, consumable and bin sections stay as XML trees; a reader has to walk them to reach
// single values.
typedef struct _PRINTER_CONFIGURATION_TYPE {
    const WCHAR* PrinterEventRate;
    WSDXML_ELEMENT* Storage;
    WSDXML_ELEMENT* Consumables;
    WSDXML_ELEMENT* InputBins;
    WSDXML_ELEMENT* OutputBins;
    WSDXML_ELEMENT* Any;  // extension elements
} PRINTER_CONFIGURATION_TYPE;

// The time and the state are kept as the device's text, with no conversion to a time value or an
// enum. The reasons and conditions are trees.
typedef struct _PRINTER_STATUS_TYPE {
    const WCHAR* PrinterCurrentTime;
    const WCHAR* PrinterState;
    WSDXML_ELEMENT* PrinterPrimaryStateReason;
    WSDXML_ELEMENT* PrinterStateReasons;
    WSDXML_ELEMENT* ActiveConditions;
    LONG QueuedJobCount;
    WSDXML_ELEMENT* Any;
} PRINTER_STATUS_TYPE;

// One ElementData entry. On reading, the members after Valid are alternatives of a single optional
// choice, so at most one kind of content is filled. Test the pointer itself and do not rely on
// Name or Valid alone, since an entry may have its attributes and no content.
typedef struct _PRINTER_ELEMENT_DATA_TYPE {
    WSDXML_NAME* Name;
    BOOL Valid;
    PRINTER_DESCRIPTION_TYPE* PrinterDescription;
    PRINTER_CONFIGURATION_TYPE* PrinterConfiguration;
    PRINTER_STATUS_TYPE* PrinterStatus;
    WSDXML_ELEMENT* DefaultPrintTicket;
    WSDXML_ELEMENT* PrinterCapabilities;
    WSDXML_ELEMENT* Any;  // extension elements
} PRINTER_ELEMENT_DATA_TYPE;

// Each entry is a node plus a separately allocated data structure, both made while the response is
// read.
typedef struct _PRINTER_ELEMENT_DATA_TYPE_LIST {
    struct _PRINTER_ELEMENT_DATA_TYPE_LIST* Next;
    PRINTER_ELEMENT_DATA_TYPE* Element;
} PRINTER_ELEMENT_DATA_TYPE_LIST;

typedef struct _PRINTER_ELEMENTS_TYPE {
    // Head of the list, named after the repeated XML element. The program accepts any number of
    // entries, so an empty list is a valid answer.
    PRINTER_ELEMENT_DATA_TYPE_LIST* ElementData;
} PRINTER_ELEMENTS_TYPE;

typedef struct _REQUESTED_ELEMENTS_TYPE {
    // Needs at least one node when sent, because the program asks for one or more names.
    WSDXML_NAME_LIST* Name;
} REQUESTED_ELEMENTS_TYPE;

// The program reaches RequestedElements by its offset, so members may be added or moved without
// touching the program text, as long as everything is rebuilt.
typedef struct _GET_PRINTER_ELEMENTS_REQUEST_TYPE {
    REQUESTED_ELEMENTS_TYPE* RequestedElements;
    WSDXML_ELEMENT* Any;
} GET_PRINTER_ELEMENTS_REQUEST_TYPE;

typedef struct _GET_PRINTER_ELEMENTS_RESPONSE_TYPE {
    // Two steps lead to the data: this pointer, then the ElementData list inside it.
    PRINTER_ELEMENTS_TYPE* PrinterElements;
    WSDXML_ELEMENT* Any;
} GET_PRINTER_ELEMENTS_RESPONSE_TYPE;

typedef struct _CREATE_PRINT_JOB_REQUEST_TYPE {
    // Optional; the ticket is passed on as a ready-made tree.
    WSDXML_ELEMENT* PrintTicket;
    WSDXML_ELEMENT* Any;
} CREATE_PRINT_JOB_REQUEST_TYPE;

typedef struct _CREATE_PRINT_JOB_RESPONSE_TYPE {
    // Required in the response.
    LONG JobId;
    WSDXML_ELEMENT* Any;
} CREATE_PRINT_JOB_RESPONSE_TYPE;

// DocumentId is required, while the three text members may be left out.
typedef struct _DOCUMENT_DESCRIPTION_TYPE {
    LONG DocumentId;
    const WCHAR* Compression;
    const WCHAR* Format;
    const WCHAR* DocumentName;
    WSDXML_ELEMENT* Any;
} DOCUMENT_DESCRIPTION_TYPE;

typedef struct _SEND_DOCUMENT_REQUEST_TYPE {
    LONG JobId;
    DOCUMENT_DESCRIPTION_TYPE* DocumentDescription;
    BOOL LastDocument;
    // No op in the request program refers to this member, so it has no element in the XML body.
    IWSDAttachment* DocumentData;
    WSDXML_ELEMENT* Any;
} SEND_DOCUMENT_REQUEST_TYPE;

typedef struct _SEND_DOCUMENT_RESPONSE_TYPE {
    LONG JobId;
    WSDXML_ELEMENT* Any;
} SEND_DOCUMENT_RESPONSE_TYPE;

// The Add programs record offsets of the SEND structures. Should Add ever need a member of its
// own, it needs its own structure and its own program at the same time.
typedef SEND_DOCUMENT_REQUEST_TYPE ADD_DOCUMENT_REQUEST_TYPE;
typedef SEND_DOCUMENT_RESPONSE_TYPE ADD_DOCUMENT_RESPONSE_TYPE;

typedef struct _CANCEL_JOB_REQUEST_TYPE {
    LONG JobId;
    WSDXML_ELEMENT* Any;
} CANCEL_JOB_REQUEST_TYPE;

typedef struct _CANCEL_JOB_RESPONSE_TYPE {
    // The only member, so a reply tells nothing more in typed form.
    WSDXML_ELEMENT* Any;
} CANCEL_JOB_RESPONSE_TYPE;

// Has the same name list as the printer request, but for one job.
typedef struct _GET_JOB_ELEMENTS_REQUEST_TYPE {
    LONG JobId;
    REQUESTED_ELEMENTS_TYPE* RequestedElements;
    WSDXML_ELEMENT* Any;
} GET_JOB_ELEMENTS_REQUEST_TYPE;

// Used inside JobStatusEvent. JobId is required and the rest optional; the LONG counters cannot
// show that their element was absent.
typedef struct _JOB_STATUS_TYPE {
    LONG JobId;
    const WCHAR* JobState;
    WSDXML_ELEMENT* JobStateReasons;
    LONG KOctetsProcessed;
    LONG MediaSheetsCompleted;
    LONG NumberOfDocuments;
    WSDXML_ELEMENT* Any;
} JOB_STATUS_TYPE;

// Messages whose content this module never reads: their bodies keep the extension point.
typedef struct _WS_PRINT_OPAQUE_BODY_TYPE {
    WSDXML_ELEMENT* Any;
} WS_PRINT_OPAQUE_BODY_TYPE;
// These aliases give each message a type name of its own while sharing one layout. The opaque
// programs take the offset of Any from WS_PRINT_OPAQUE_BODY_TYPE, so an alias may become a real
// structure only along with a new program.
typedef WS_PRINT_OPAQUE_BODY_TYPE GET_JOB_ELEMENTS_RESPONSE_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE GET_ACTIVE_JOBS_REQUEST_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE GET_ACTIVE_JOBS_RESPONSE_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE GET_JOB_HISTORY_REQUEST_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE GET_JOB_HISTORY_RESPONSE_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE SET_EVENT_RATE_RESPONSE_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE PRINTER_ELEMENTS_CHANGE_EVENT_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE PRINTER_STATUS_SUMMARY_EVENT_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE PRINTER_STATUS_CONDITION_EVENT_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE PRINTER_STATUS_CONDITION_CLEARED_EVENT_TYPE;
typedef WS_PRINT_OPAQUE_BODY_TYPE JOB_END_STATE_EVENT_TYPE;

typedef struct _SET_EVENT_RATE_REQUEST_TYPE {
    LONG EventRate;
    WSDXML_ELEMENT* Any;
} SET_EVENT_RATE_REQUEST_TYPE;

typedef struct _JOB_STATUS_EVENT_TYPE {
    // Check this pointer before reading the job number.
    JOB_STATUS_TYPE* JobStatus;
    WSDXML_ELEMENT* Any;
} JOB_STATUS_EVENT_TYPE;

// ---- operation tables ------------------------------------------------------------------------

enum PrinterServiceOperation {
    // The order matches the request and response pairs of PrintTypeIndex; insert a new operation
    // at the same place in both.
    PrinterOp_CreatePrintJob,
    PrinterOp_SendDocument,
    PrinterOp_AddDocument,
    PrinterOp_CancelJob,
    PrinterOp_GetPrinterElements,
    PrinterOp_GetJobElements,
    PrinterOp_GetActiveJobs,
    PrinterOp_GetJobHistory,
    PrinterOp_SetEventRate,
    PrinterOp_Count
};

// Same order as the six event types, which start at index 18 of PrintTypes.
enum PrinterServiceEvent {
    PrinterEvent_PrinterElementsChangeEvent,
    PrinterEvent_PrinterStatusSummaryEvent,
    PrinterEvent_PrinterStatusConditionEvent,
    PrinterEvent_PrinterStatusConditionClearedEvent,
    PrinterEvent_JobStatusEvent,
    PrinterEvent_JobEndStateEvent,
    PrinterEvent_Count
};

// Indexed by PrinterServiceOperation, nine entries.
extern WSD_OPERATION PrinterServiceTypeOperations[PrinterOp_Count];
// Indexed by PrinterServiceEvent, six entries; together with two types for each operation this
// makes the 24 of PrintType_Count.
extern WSD_OPERATION PrinterServiceTypeEvents[PrinterEvent_Count];
extern WSD_PORT_TYPE PrinterServiceTypePortType;
