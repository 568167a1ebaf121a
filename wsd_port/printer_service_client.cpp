// WS-Print client: connection to the printer service and element reads.
#include "printer_service_client.h"

#include <cwchar>

#include "com_ptr.h"
#include "wsd_platform.h"
#include "xml_names.h"

const wchar_t VendorPrinterServiceId[] = L"http://schemas.brivane.com/wsd/2009/PrinterService";

namespace {

const int MaxSearchDepth = 256;  // the printer's answer decides the depth: keep the walk bounded

HRESULT OpenServiceProxy(IWSDDeviceProxy* device, IWSDServiceProxy** service)
{
    HRESULT hr = device->GetServiceProxyById(VendorPrinterServiceId, service);
    if (SUCCEEDED(hr) && *service)
        return S_OK;
    *service = nullptr;
    hr = device->GetServiceProxyByType(&PrintNames[PrintName_PrinterServiceType], service);
    if (SUCCEEDED(hr) && !*service)
        hr = E_NOINTERFACE;
    return hr;
}

WSDXML_ELEMENT* FindInChain(WSDXML_NODE* node, const wchar_t* localName, int depth)
{
    if (depth > MaxSearchDepth)
        return nullptr;
    for (; node; node = node->Next) {
        if (node->Type != WSDXML_NODE::ElementType)
            continue;
        auto element = reinterpret_cast<WSDXML_ELEMENT*>(node);
        if (element->Name && element->Name->LocalName && wcscmp(element->Name->LocalName, localName) == 0)
            return element;
        if (WSDXML_ELEMENT* found = FindInChain(element->FirstChild, localName, depth + 1))
            return found;
    }
    return nullptr;
}

}  // namespace

HRESULT ConnectPrinterService(const wchar_t* deviceAddress, const wchar_t* localAddress,
                              CPrinterServiceTypeProxy** serviceProxy, IWSDXMLContext** xmlContext)
{
    if (serviceProxy)
        *serviceProxy = nullptr;
    if (xmlContext)
        *xmlContext = nullptr;
    if (!deviceAddress || !localAddress)
        return E_INVALIDARG;
    if (!serviceProxy)
        return E_POINTER;

    com::Ptr<IWSDXMLContext> context;
    HRESULT hr = WSDXMLCreateContext(context.put());
    if (SUCCEEDED(hr))
        hr = Platform().registerPrintSchema(context.get());
    com::Ptr<IWSDDeviceProxy> device;
    if (SUCCEEDED(hr))
        hr = Platform().createDeviceProxy(deviceAddress, localAddress, context.get(), device.put());
    com::Ptr<IWSDServiceProxy> service;
    if (SUCCEEDED(hr))
        hr = OpenServiceProxy(device.get(), service.put());
    CPrinterServiceTypeProxy* proxy = nullptr;
    if (SUCCEEDED(hr))
        hr = CreateCPrinterServiceTypeProxy(service.get(), &proxy);
    if (FAILED(hr))
        return hr;
    proxy->SetRequestTimeout(Platform().requestTimeoutMs);
    *serviceProxy = proxy;
    if (xmlContext)
        *xmlContext = context.detach();
    return S_OK;
}

GET_PRINTER_ELEMENTS_RESPONSE_TYPE* RequestPrinterElement(IPrinterServiceTypeProxy* proxy, const wchar_t* localName,
                                                          HRESULT* result, const wchar_t* prefix)
{
    HRESULT ignored;
    HRESULT& hr = result ? *result : ignored;
    hr = E_INVALIDARG;
    if (!proxy || !localName)
        return nullptr;
    CWsdXmlName name(localName, prefix);
    CWsdXmlNameList names;
    if (!names.Add(name)) {
        hr = E_OUTOFMEMORY;
        return nullptr;
    }
    REQUESTED_ELEMENTS_TYPE requested = {names.head()};
    GET_PRINTER_ELEMENTS_REQUEST_TYPE request = {&requested, nullptr};
    GET_PRINTER_ELEMENTS_RESPONSE_TYPE* response = nullptr;
    hr = proxy->GetPrinterElements(&request, &response);
    if (SUCCEEDED(hr) && response)
        return response;
    if (response)
        WSDFreeLinkedMemory(response);
    if (SUCCEEDED(hr))
        hr = E_FAIL;
    return nullptr;
}

const PRINTER_ELEMENT_DATA_TYPE* AnsweredElement(const GET_PRINTER_ELEMENTS_RESPONSE_TYPE* response,
                                                 const wchar_t* localName)
{
    if (!response || !response->PrinterElements)
        return nullptr;
    for (auto node = response->PrinterElements->ElementData; node; node = node->Next) {
        const PRINTER_ELEMENT_DATA_TYPE* data = node->Element;
        if (data && data->Valid && data->Name && data->Name->LocalName &&
            wcscmp(data->Name->LocalName, localName) == 0)
            return data;
    }
    return nullptr;
}

WSDXML_ELEMENT* FindChildElement(WSDXML_NODE* first, const wchar_t* localName)
{
    if (!localName)
        return nullptr;
    return FindInChain(first, localName, 0);
}

const WCHAR* FirstChildText(const WSDXML_ELEMENT* element)
{
    if (!element || !element->FirstChild || element->FirstChild->Type != WSDXML_NODE::TextType)
        return nullptr;
    return reinterpret_cast<const WSDXML_TEXT*>(element->FirstChild)->Text;
}
