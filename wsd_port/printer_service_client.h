// Connecting to a printer's WS-Print service and reading its elements.
#pragma once
#include "print_service_proxy.h"

// The maker's printer service, asked for by id before falling back to the port type.
extern const wchar_t VendorPrinterServiceId[];

HRESULT ConnectPrinterService(const wchar_t* deviceAddress, const wchar_t* localAddress,
                              CPrinterServiceTypeProxy** serviceProxy, IWSDXMLContext** xmlContext = nullptr);

// Asks the printer for one element of the WS-Print namespace. The caller frees the response with
// WSDFreeLinkedMemory. NULL when the request failed; `result` (optional) gets the HRESULT.
GET_PRINTER_ELEMENTS_RESPONSE_TYPE* RequestPrinterElement(IPrinterServiceTypeProxy* proxy, const wchar_t* localName,
                                                          HRESULT* result = nullptr, const wchar_t* prefix = nullptr);

// The record of the response that answers the named element validly, or NULL.
const PRINTER_ELEMENT_DATA_TYPE* AnsweredElement(const GET_PRINTER_ELEMENTS_RESPONSE_TYPE* response,
                                                 const wchar_t* localName);

// Depth-first search of a sibling chain and its descendants for an element of that local name.
WSDXML_ELEMENT* FindChildElement(WSDXML_NODE* first, const wchar_t* localName);

// The text of the element's first child when that child is a text node, else NULL.
const WCHAR* FirstChildText(const WSDXML_ELEMENT* element);
