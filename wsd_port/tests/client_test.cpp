#include <gtest/gtest.h>

#include <cstring>

#include "fake_printer.h"
#include "port_reads.h"
#include "printer_service_client.h"
#include "xml_names.h"

namespace {

using BuildAnyFn = HRESULT(WINAPI*)(WSDXML_NAME*, LPCWSTR, WSDXML_ELEMENT**);
const BuildAnyFn BuildAny = reinterpret_cast<BuildAnyFn>(&WSDXMLBuildAnyForSingleElement);

WSDXML_NAMESPACE TestSpace = {L"urn:test", L"t", nullptr, 0, 3};
WSDXML_NAME NameA = {&TestSpace, const_cast<WCHAR*>(L"A")};
WSDXML_NAME NameB = {&TestSpace, const_cast<WCHAR*>(L"B")};
WSDXML_NAME NameC = {&TestSpace, const_cast<WCHAR*>(L"C")};
WSDXML_NAME NameTarget = {&TestSpace, const_cast<WCHAR*>(L"Target")};

WSDXML_ELEMENT* Build(WSDXML_NAME* name, const wchar_t* text = nullptr)
{
    WSDXML_ELEMENT* element = nullptr;
    EXPECT_EQ(S_OK, BuildAny(name, text, &element));
    return element;
}

TEST(WsdXmlNameList, ChainsNamesInOneBlockTree)
{
    CWsdXmlNameList list;
    CWsdXmlName first(L"PrinterDescription");
    CWsdXmlName second(L"DefaultPrintTicket", L"wprt");
    ASSERT_TRUE(list.Add(first));
    ASSERT_TRUE(list.Add(second));
    EXPECT_EQ(nullptr, first.get()) << "the list owns the name now";
    WSDXML_NAME_LIST* head = list.head();
    ASSERT_NE(nullptr, head);
    ASSERT_NE(nullptr, head->Next);
    EXPECT_EQ(nullptr, head->Next->Next);
    EXPECT_STREQ(L"PrinterDescription", head->Element->LocalName);
    EXPECT_EQ(&PrintNamespace, head->Element->Space);
    EXPECT_STREQ(L"DefaultPrintTicket", head->Next->Element->LocalName);
    EXPECT_STREQ(L"wprt", head->Next->Element->Space->PreferredPrefix);
    EXPECT_STREQ(PrintNamespace.Uri, head->Next->Element->Space->Uri);
}

TEST(WsdXmlNameList, RefusesAnEmptyName)
{
    CWsdXmlNameList list;
    CWsdXmlName none(nullptr);
    EXPECT_FALSE(list.Add(none));
    EXPECT_EQ(nullptr, list.head());
}

TEST(FindChildElement, SearchesDepthFirstAndSkipsText)
{
    // <A>text<B><Target>deep</Target></B></A><Target>shallow</Target>
    WSDXML_ELEMENT* a = Build(&NameA, L"text");
    WSDXML_ELEMENT* b = Build(&NameB);
    ASSERT_EQ(S_OK, WSDXMLAddChild(b, Build(&NameTarget, L"deep")));
    ASSERT_EQ(S_OK, WSDXMLAddChild(a, b));
    WSDXML_ELEMENT* root = Build(&NameC);
    ASSERT_EQ(S_OK, WSDXMLAddChild(root, a));
    ASSERT_EQ(S_OK, WSDXMLAddChild(root, Build(&NameTarget, L"shallow")));

    WSDXML_ELEMENT* found = FindChildElement(root->FirstChild, L"Target");
    ASSERT_NE(nullptr, found);
    EXPECT_STREQ(L"deep", FirstChildText(found));
    EXPECT_EQ(nullptr, FindChildElement(root->FirstChild, L"target")) << "names compare exactly";
    EXPECT_EQ(nullptr, FindChildElement(root->FirstChild, L"text"));
    EXPECT_EQ(nullptr, FindChildElement(nullptr, L"Target"));
    EXPECT_EQ(nullptr, FirstChildText(b)) << "B's first child is an element";
    WSDXMLCleanupElement(root);
}

TEST(StripCdata, UnwrapsOnlyWholeSections)
{
    EXPECT_EQ(L"x", StripCdata(L"<![CDATA[x]]>"));
    EXPECT_EQ(L"<![CDATA[]]>", StripCdata(L"<![CDATA[]]>"));
    EXPECT_EQ(L"a]]>b", StripCdata(L"<![CDATA[a]]>b]]>"));
    EXPECT_EQ(L"<![CDATA[abc] ]>", StripCdata(L"<![CDATA[abc] ]>"));
}

class ConnectTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        printer.Settle();
        EXPECT_EQ(0, LiveFakeObjects());
        EXPECT_EQ(0, printer.ReleaseWitnesses());
    }
    FakePrinter printer;
};

TEST_F(ConnectTest, RefusesMissingArguments)
{
    CPrinterServiceTypeProxy* proxy = reinterpret_cast<CPrinterServiceTypeProxy*>(1);
    IWSDXMLContext* context = reinterpret_cast<IWSDXMLContext*>(1);
    EXPECT_EQ(E_INVALIDARG, ConnectPrinterService(nullptr, L"urn:uuid:x", &proxy, &context));
    EXPECT_EQ(nullptr, proxy);
    EXPECT_EQ(nullptr, context);
    EXPECT_EQ(E_INVALIDARG, ConnectPrinterService(L"http://p", nullptr, &proxy));
    EXPECT_EQ(E_POINTER, ConnectPrinterService(L"http://p", L"urn:uuid:x", nullptr));
    EXPECT_TRUE(printer.log.empty());
}

TEST_F(ConnectTest, HandsOutTheProxyAndTheContextWhenAsked)
{
    CPrinterServiceTypeProxy* proxy = nullptr;
    IWSDXMLContext* context = nullptr;
    ASSERT_EQ(S_OK, ConnectPrinterService(L"http://p", L"urn:uuid:x", &proxy, &context));
    ASSERT_NE(nullptr, proxy);
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(VendorPrinterServiceId, printer.serviceIdAsked);
    const std::vector<std::wstring> asked = {L"RegisterSchema", L"CreateDeviceProxy", L"ServiceById"};
    EXPECT_EQ(asked, printer.log);

    printer.deviceId = L"MDL:X;";
    HRESULT hr = E_FAIL;
    GET_PRINTER_ELEMENTS_RESPONSE_TYPE* response = RequestPrinterElement(proxy, L"PrinterDescription", &hr);
    ASSERT_NE(nullptr, response);
    EXPECT_EQ(S_OK, hr);
    const PRINTER_ELEMENT_DATA_TYPE* data = AnsweredElement(response, L"PrinterDescription");
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ(L"MDL:X;", data->PrinterDescription->DeviceId);
    EXPECT_EQ(nullptr, AnsweredElement(response, L"PrinterStatus"));
    WSDFreeLinkedMemory(response);

    printer.elementFaults[L"PrinterStatus"] = HRESULT_FROM_WIN32(ERROR_BUSY);
    EXPECT_EQ(nullptr, RequestPrinterElement(proxy, L"PrinterStatus", &hr));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_BUSY), hr);

    proxy->Release();
    context->Release();
}

TEST_F(ConnectTest, ReturnsTheFirstFailure)
{
    printer.failures[FakeStep::CreateDeviceProxy] = HRESULT_FROM_WIN32(ERROR_HOST_UNREACHABLE);
    CPrinterServiceTypeProxy* proxy = nullptr;
    IWSDXMLContext* context = nullptr;
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_HOST_UNREACHABLE),
              ConnectPrinterService(L"http://p", L"urn:uuid:x", &proxy, &context));
    EXPECT_EQ(nullptr, proxy);
    EXPECT_EQ(nullptr, context);
}

TEST_F(ConnectTest, UnusedOperationsGoToThePrinterToo)
{
    CPrinterServiceTypeProxy* proxy = nullptr;
    ASSERT_EQ(S_OK, ConnectPrinterService(L"http://p", L"urn:uuid:x", &proxy));
    GET_ACTIVE_JOBS_REQUEST_TYPE request = {};
    GET_ACTIVE_JOBS_RESPONSE_TYPE* response = nullptr;
    EXPECT_EQ(E_NOTIMPL, proxy->GetActiveJobs(&request, &response)) << "the fake printer faults what it lacks";
    EXPECT_EQ(nullptr, response);
    proxy->Release();
}

}  // namespace
