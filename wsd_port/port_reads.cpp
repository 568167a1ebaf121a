// Reading the printer's answer and device id from its WS-Print elements.
#include "port_reads.h"
#include "text_convert.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "printer_service_client.h"

namespace {

// Requests WS-Print elements and copies their text into the caller's buffer. ReadPrinterAnswer
// lets RequestModeElement choose between two answer elements, remembers the choice in the
// connection, and formats by it: plain text for a command answer, length-prefixed data for a
// configuration. QueryPrinterDeviceId takes the id from the printer description instead.
// ResponseOwner keeps a response alive while its data is being copied, and failed reads set the
// thread's last error through SetReadFailure.
const wchar_t CdataOpen[] = L"<![CDATA[";
const size_t CdataOpenLength = 9;
const DWORD LengthPrefixBytes = 2;
const DWORD LengthPrefixMax = 0xFFFF;

// The element data that RequestAnswered returns belongs to the response held here, so the owner
// must outlive every use of that pointer.
struct ResponseOwner {
    GET_PRINTER_ELEMENTS_RESPONSE_TYPE* value = nullptr;
    ~ResponseOwner() { reset(); }
    void reset(GET_PRINTER_ELEMENTS_RESPONSE_TYPE* next = nullptr)
    {
        if (value)
            WSDFreeLinkedMemory(value);
        value = next;
    }
};

// Copies as much of the text as fits with its NUL; returns the bytes copied without the NUL.
DWORD CopyCut(const std::string& text, char* buffer, DWORD capacity)
{
    // Keeps capacity - 1 below from wrapping round to a huge count.
    if (capacity == 0)
        return 0;
    // Ten characters into a capacity of 8 copy 7 and put the NUL at index 7.
    DWORD copied = static_cast<DWORD>(std::min<size_t>(text.size(), capacity - 1));
    memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    return copied;
}

// Takes digits alone: null or empty text, signs, spaces and numbers above 0xFFFFFFFF fail and
// leave value untouched.
bool ParseDecimal(const WCHAR* text, DWORD& value)
{
    if (!text || !*text)
        return false;
    unsigned long long n = 0;
    for (const WCHAR* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        n = n * 10 + static_cast<unsigned>(*p - L'0');
        // Tested after each digit, so n is at most 0xFFFFFFFF before the next step and cannot
        // overflow 64 bits, however long the text is.
        if (n > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<DWORD>(n);
    return true;
}

const PRINTER_ELEMENT_DATA_TYPE* RequestAnswered(IPrinterServiceTypeProxy* proxy, const wchar_t* name,
                                                 ResponseOwner& response, HRESULT& hr)
{
    // The new request runs first, then reset frees the earlier response, which ends the life of
    // data pointers taken from it.
    response.reset(RequestPrinterElement(proxy, name, &hr));
    const PRINTER_ELEMENT_DATA_TYPE* data = AnsweredElement(response.value, name);
    if (!data)
        return nullptr;
    // ReadConfigurationData follows this pointer without a test of its own, so an element lacking
    // it counts as unanswered.
    if (wcscmp(name, L"PrinterConfiguration") == 0 && !data->PrinterConfiguration)
        return nullptr;
    return data;
}

// Settles the read mode on the first read (the command element wins when the printer has both)
// and asks for the element of the mode.
const PRINTER_ELEMENT_DATA_TYPE* RequestModeElement(PortConnection& c, ResponseOwner& response, HRESULT& hr)
{
    IPrinterServiceTypeProxy* proxy = c.serviceProxy.get();
    if (c.readMode == ReadMode::ZKCommand)
        return RequestAnswered(proxy, L"ZKCommand", response, hr);
    if (c.readMode == ReadMode::PrinterConfiguration)
        return RequestAnswered(proxy, L"PrinterConfiguration", response, hr);
    // While neither element is answered the mode stays Unknown and the next read tries both again;
    // once it is set, only that element is requested for the rest of the connection.
    if (auto data = RequestAnswered(proxy, L"ZKCommand", response, hr)) {
        c.readMode = ReadMode::ZKCommand;
        return data;
    }
    if (auto data = RequestAnswered(proxy, L"PrinterConfiguration", response, hr)) {
        c.readMode = ReadMode::PrinterConfiguration;
        return data;
    }
    return nullptr;
}

// Lets a caller record the error and fail in one statement. S_OK stands for a failure without a
// COM error and turns into ERROR_INVALID_PARAMETER.
BOOL FailRead(HRESULT hr)
{
    SetReadFailure(hr);
    return FALSE;
}

WSDXML_NODE* FirstNode(WSDXML_ELEMENT* element)
{
    return element ? &element->Node : nullptr;
}

// Configuration data: a 16-bit big-endian length (the data's length plus the two prefix bytes)
// followed by the data. The printer's NumberOfBytes is believed only as far as the data that
// really arrived and fits the caller's buffer and the prefix.
BOOL ReadConfigurationData(const PRINTER_ELEMENT_DATA_TYPE& data, BYTE* buffer, DWORD bufferSize, DWORD* length)
{
    WSDXML_NODE* extensions = FirstNode(data.PrinterConfiguration->Any);
    DWORD reported = 0;
    if (!ParseDecimal(FirstChildText(FindChildElement(extensions, L"NumberOfBytes")), reported))
        return FailRead(S_OK);
    const WCHAR* readData = FirstChildText(FindChildElement(extensions, L"ReadData"));
    // The buffer needs at least three bytes: the prefix and the NUL that CopyCut writes.
    if (!readData || bufferSize <= LengthPrefixBytes)
        return FailRead(S_OK);
    // Caps the total at what the prefix can express: a 70000-byte buffer gives 65536 - 2 = 65534
    // bytes of room, CopyCut fills at most 65533 of them, and with the prefix that makes 65535.
    DWORD room = std::min(bufferSize, LengthPrefixMax + 1) - LengthPrefixBytes;
    DWORD copied = CopyCut(textconv::ToAnsi(readData), reinterpret_cast<char*>(buffer + LengthPrefixBytes), room);
    // With 300 reported and 256 copied, total is 258, stored as the bytes 0x01 and 0x02.
    DWORD total = std::min(reported, copied) + LengthPrefixBytes;
    buffer[0] = static_cast<BYTE>(total >> 8);
    buffer[1] = static_cast<BYTE>(total & 0xFF);
    *length = total;
    return TRUE;
}

BOOL ReadCommandAnswer(const PRINTER_ELEMENT_DATA_TYPE& data, BYTE* buffer, DWORD bufferSize, DWORD* length)
{
    const WCHAR* text = FirstChildText(FindChildElement(FirstNode(data.Any), L"CommandRes"));
    if (!text)
        return FailRead(S_OK);
    *length = CopyCut(textconv::ToAnsi(StripCdata(text)), reinterpret_cast<char*>(buffer), bufferSize);
    return TRUE;
}

}  // namespace

void SetReadFailure(HRESULT hr)
{
    // HRESULT_CODE keeps the low 16 bits: 0x80070005 becomes 5, which is ERROR_ACCESS_DENIED.
    SetLastError(FAILED(hr) ? HRESULT_CODE(hr) : ERROR_INVALID_PARAMETER);
}

std::wstring StripCdata(const std::wstring& text)
{
    if (text.size() <= 12 || text.compare(0, CdataOpenLength, CdataOpen) != 0)
        return text;
    // Searched from the end, so a '>' inside the data is not taken for the closing one.
    size_t close = text.rfind(L'>');
    if (close == std::wstring::npos || close < CdataOpenLength + 2 || text[close - 1] != L']' ||
        text[close - 2] != L']')
        return text;
    // For "<![CDATA[abc]]>" close is 14, so 14 - 2 - 9 = 3 characters are taken from index 9:
    // "abc".
    return text.substr(CdataOpenLength, close - 2 - CdataOpenLength);
}

BOOL ReadPrinterAnswer(PortConnection& connection, BYTE* buffer, DWORD bufferSize, DWORD* length)
{
    if (!buffer || bufferSize == 0 || !length)
        return FailRead(S_OK);
    ResponseOwner response;
    HRESULT hr = S_OK;
    const PRINTER_ELEMENT_DATA_TYPE* data = RequestModeElement(connection, response, hr);
    if (!data)
        return FailRead(hr);
    if (connection.readMode == ReadMode::ZKCommand)
        return ReadCommandAnswer(*data, buffer, bufferSize, length);
    return ReadConfigurationData(*data, buffer, bufferSize, length);
}

BOOL QueryPrinterDeviceId(PortConnection& connection, char* buffer, DWORD bufferSize, DWORD* length)
{
    if (!buffer || bufferSize == 0 || !length)
        return FailRead(S_OK);
    ResponseOwner response;
    HRESULT hr = S_OK;
    response.reset(RequestPrinterElement(connection.serviceProxy.get(), L"PrinterDescription", &hr));
    const PRINTER_ELEMENT_DATA_TYPE* data = AnsweredElement(response.value, L"PrinterDescription");
    if (!data || !data->PrinterDescription || !data->PrinterDescription->DeviceId)
        return FailRead(hr);
    std::string deviceId = textconv::ToAnsi(data->PrinterDescription->DeviceId);
    *length = static_cast<DWORD>(deviceId.size());  // the full length tells the caller what it missed
    // May cut the id: one of 50 characters in a 20-byte buffer copies 19 and a NUL, while length
    // says 50.
    CopyCut(deviceId, buffer, bufferSize);
    return TRUE;
}
