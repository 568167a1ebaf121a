// CXmlDom: one read-only XML document parsed by MSXML, with the few element, text and attribute
// queries the launcher's document readers use; and the reader helpers built on it.
#pragma once
#include <windows.h>
#include <msxml2.h>

#include <map>
#include <string>
#include <vector>

#include "com_apartment.h"
#include "com_ptr.h"
#include "counted_string.h"
#include "seam.h"

constexpr DWORD kXmlOk = 0;
constexpr DWORD kXmlFailed = 0x80000000;
constexpr DWORD kXmlNotLoaded = 0x80000001;  // query without a loaded document
constexpr DWORD kXmlNoParser = 0x80000002;   // no parser, or no document element
constexpr DWORD kXmlNoPath = 0x80000008;
constexpr DWORD kXmlNotFound = 0x80000016;   // attribute missing, or nothing fits the filter

constexpr size_t kXmlPathChars = 260;

// The parsers a document may be read with, by ProgID in order of preference (the newest first);
// a test narrows the list to reach one parser, or the fall-back past a missing one.
struct XmlParserTable {
    std::vector<const wchar_t*> progIds;
    static XmlParserTable Real();
};
using XmlParserSeam = Seam<XmlParserTable>;

using XmlNode = com::Ptr<IXMLDOMNode>;
using XmlNodeList = std::vector<XmlNode>;

// A "parent" of null means the document element. A filter applies when both the attribute
// name and value are given; attribute values and names compare exactly.
class CXmlDom {
public:
    CXmlDom();
    ~CXmlDom();
    CXmlDom(const CXmlDom&) = delete;
    CXmlDom& operator=(const CXmlDom&) = delete;

    DWORD Load(const wchar_t* path);
    DWORD GetRoot(XmlNode& node);
    static int CheckRootName(IXMLDOMNode* node, const wchar_t* expected);

    DWORD SelectNodes(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                      const wchar_t* attrValue, XmlNodeList& nodes);
    DWORD FindElement(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                      const wchar_t* attrValue, XmlNode& node);
    DWORD SelectChildren(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* attrName,
                         const wchar_t* attrValue, XmlNodeList& nodes);
    DWORD GetChild(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* attrName,
                   const wchar_t* attrValue, XmlNode& node);

    DWORD GetElementText(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                         const wchar_t* attrValue, com::Bstr& text);
    static DWORD GetAttribute(IXMLDOMNode* node, const wchar_t* name, com::Bstr& text);
    static CountedString* GetText(IXMLDOMNode* node);
    CountedString* FindElementText(IXMLDOMNode* parent, const wchar_t* tag,
                                   const wchar_t* attrName, const wchar_t* attrValue);
    DWORD CollectByPriority(IXMLDOMNode* parent, const wchar_t* childTag, const wchar_t* keyAttr,
                            std::map<DWORD, std::wstring>& entries);

    bool IsLoaded() const { return notLoaded_ == 0; }
    const wchar_t* Path() const { return path_; }

private:
    com::Ptr<IXMLDOMElement> ElementOrRoot(IXMLDOMNode* parent) const;
    void Release();

    com::Apartment apartment_;  // first member: COM stays joined until the interfaces are gone
    com::Ptr<IXMLDOMDocument> document_;
    DWORD notLoaded_ = 1;
    wchar_t path_[kXmlPathChars] = {};
    com::Ptr<IXMLDOMElement> root_;
};

// Replaces the holder's document with a newly loaded one; on failure the slot stays null.
DWORD LoadXmlDocument(const wchar_t* path, CXmlDom*& holderDocument);
void DeleteXmlDocument(CXmlDom* document);

// 1 and a new record when the attribute exists and is not empty, else 0.
int GetXmlAttrString(IXMLDOMNode* node, const wchar_t* name, CountedString** text);
// The first element of that tag anywhere below the node: 1 and a new record when it has a
// non-empty text, else 0 with the output untouched.
int GetXmlElementText(CXmlDom& document, IXMLDOMNode* node, const wchar_t* tag, CountedString** text);
// The same element's text as an unsigned number in base 0; 0 leaves the caller's default.
int GetXmlElementNumber(CXmlDom& document, IXMLDOMNode* node, const wchar_t* tag, DWORD* number);
