// The launcher reads its disc-information and manage documents through MSXML. The wrapper only
// reads: it never changes or saves a document, and it reports through result codes, never logs.
#include "xml_dom.h"

#include <cwchar>

namespace {

// MinGW's libuuid lacks the ids of the later MSXML interfaces.
const IID kIidXmlDocument2 = {0x2933bf95, 0x7b36, 0x11d2, {0xb2, 0x0e, 0x00, 0xc0, 0x4f, 0x98, 0x3e, 0x60}};

// Tries the ProgIDs in table order and returns the first that both resolves to a class id and
// yields an instance. A parser that is not registered or cannot be created only moves the loop on.
// With none usable the result is an empty pointer, which Load reports as kXmlNoParser. COM must
// already be joined on the calling thread.
com::Ptr<IXMLDOMDocument> CreateParser()
{
    com::Ptr<IXMLDOMDocument> document;
    for (const wchar_t* progId : XmlParserSeam::Get().progIds) {
        CLSID clsid;
        if (FAILED(CLSIDFromProgID(progId, &clsid)))
            continue;
        if (SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                       reinterpret_cast<void**>(document.put()))) && document)
            return document;
    }
    document.reset();
    return document;
}

// setProperty belongs to IXMLDOMDocument2, so the document is first queried for that interface; a
// parser without it gives false and the property stays as it was.
bool SetDocumentProperty(IXMLDOMDocument* document, const wchar_t* name, bool value)
{
    com::Ptr<IXMLDOMDocument2> document2 = com::Ptr<IXMLDOMDocument>::Share(document).As<IXMLDOMDocument2>(kIidXmlDocument2);
    if (!document2)
        return false;
    com::Bstr property(name);
    VARIANT setting;
    VariantInit(&setting);
    setting.vt = VT_BOOL;
    // A VT_BOOL holds VARIANT_TRUE, which is -1 and not 1, so the C++ bool is translated rather
    // than assigned.
    setting.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return SUCCEEDED(document2->setProperty(property.get(), setting));
}

// The documents come from the medium or from the web: neither may pull in other files
// through external entities or a DTD, which the 3.0 parser would otherwise resolve.
void ForbidOutsideReferences(IXMLDOMDocument* document)
{
    document->put_resolveExternals(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    SetDocumentProperty(document, L"ProhibitDTD", true);
}

// The settings must be made before load, because they govern the parse itself.
bool ParseFile(IXMLDOMDocument* document, const wchar_t* path)
{
    // An asynchronous load may return before the document is parsed; the success flag and the root
    // would then be read too early.
    if (FAILED(document->put_async(VARIANT_FALSE)))
        return false;
    ForbidOutsideReferences(document);
    com::Bstr pathText(path);
    if (!pathText.get())
        return false;
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_BSTR;
    source.bstrVal = pathText.get();  // still owned by pathText
    VARIANT_BOOL success = VARIANT_FALSE;
    // For a missing or malformed file load can return S_FALSE, which SUCCEEDED accepts, so the
    // flag has to be tested as well.
    return SUCCEEDED(document->load(source, &success)) && success == VARIANT_TRUE;
}

// One half of a filter counts as no filter: a name with a null value selects as if neither were
// given. An empty value string still counts as a filter.
bool IsFilter(const wchar_t* attrName, const wchar_t* attrValue)
{
    return attrName != nullptr && attrValue != nullptr;
}

// The attribute's text as the filters and attribute reads see it: an attribute without a
// first child (an empty value) has no text.
bool ReadAttributeText(IXMLDOMNode* node, const wchar_t* name, com::Bstr& text)
{
    com::Ptr<IXMLDOMNamedNodeMap> attributes;
    if (node == nullptr || name == nullptr || FAILED(node->get_attributes(attributes.put())) || !attributes)
        return false;
    com::Bstr attrName(name);
    XmlNode attribute;
    // A missing attribute is reported as S_FALSE, a success code, so the test is against S_OK and
    // not FAILED. The same holds for the first child below.
    if (attributes->getNamedItem(attrName.get(), attribute.put()) != S_OK || !attribute)
        return false;
    XmlNode firstChild;
    if (attribute->get_firstChild(firstChild.put()) != S_OK || !firstChild)
        return false;
    return SUCCEEDED(attribute->get_text(text.put())) && text.get() != nullptr;
}

// A missing or empty attribute matches nothing. The value goes straight to wcscmp and must not be
// null; callers make sure of that with IsFilter.
bool AttributeEquals(IXMLDOMNode* node, const wchar_t* name, const wchar_t* value)
{
    com::Bstr text;
    return ReadAttributeText(node, name, text) && wcscmp(text.get(), value) == 0;
}

// A null node, a null name or a failed read counts as a mismatch. The node name includes its
// namespace prefix, so "p:item" does not equal "item".
bool NodeNameEquals(IXMLDOMNode* node, const wchar_t* name)
{
    com::Bstr nodeName;
    return node != nullptr && name != nullptr && SUCCEEDED(node->get_nodeName(nodeName.put())) &&
           nodeName.get() != nullptr && wcscmp(nodeName.get(), name) == 0;
}

// getElementsByTagName below the element; false when the call fails.
bool ElementsByTag(IXMLDOMElement* element, const wchar_t* tag, com::Ptr<IXMLDOMNodeList>& list, long& length)
{
    length = 0;
    com::Bstr tagName(tag);
    if (element == nullptr || tagName.get() == nullptr ||
        FAILED(element->getElementsByTagName(tagName.get(), list.put())) || !list)
        return false;
    // An empty list is still a success with length 0; the callers decide which result code that
    // becomes.
    return SUCCEEDED(list->get_length(&length));
}

// Gives an empty pointer for an index past the end or a failed read, so callers must test each
// item before using it.
XmlNode ListItem(IXMLDOMNodeList* list, long index)
{
    XmlNode item;
    if (list->get_item(index, item.put()) != S_OK)
        item.reset();
    return item;
}

}  // namespace

XmlParserTable XmlParserTable::Real()
{
    return {{L"Msxml2.DOMDocument.6.0", L"Msxml2.DOMDocument.3.0"}};
}

CXmlDom::CXmlDom() = default;

CXmlDom::~CXmlDom()
{
    Release();
}

// Resetting the flag together with the interfaces makes later queries answer kXmlNotLoaded instead
// of using an empty root.
void CXmlDom::Release()
{
    root_.reset();
    document_.reset();
    notLoaded_ = 1;
}

// Parses first and marks the document as loaded last, so a return on the way leaves IsLoaded
// false. A null path is refused before Release, which means that a document loaded earlier
// survives that one failure.
DWORD CXmlDom::Load(const wchar_t* path)
{
    if (path == nullptr)
        return kXmlNoPath;
    Release();
    document_ = CreateParser();
    if (!document_)
        return kXmlNoParser;
    if (!ParseFile(document_.get(), path))
        return kXmlFailed;
    if (document_->get_documentElement(root_.put()) != S_OK || !root_)
        return kXmlFailed;
    // The buffer holds 259 characters and the terminator: a path of 259 is accepted, one of 260
    // fails although its document was parsed.
    if (wcslen(path) >= kXmlPathChars)
        return kXmlFailed;
    wcsncpy(path_, path, kXmlPathChars - 1);
    path_[kXmlPathChars - 1] = L'\0';
    notLoaded_ = 0;
    return kXmlOk;
}

// Fetches the document element again and renews root_, the default parent of the other queries,
// before handing it out as a plain node.
DWORD CXmlDom::GetRoot(XmlNode& node)
{
    node.reset();
    root_.reset();
    if (!document_ || document_->get_documentElement(root_.put()) != S_OK || !root_)
        return kXmlFailed;
    node = root_.As<IXMLDOMNode>(IID_IXMLDOMNode);
    return node ? kXmlOk : kXmlFailed;
}

// Compares the name of whichever node it is given; it does not check that the node is the root.
int CXmlDom::CheckRootName(IXMLDOMNode* node, const wchar_t* expected)
{
    return NodeNameEquals(node, expected) ? 1 : 0;
}

// A parent that is not an element, such as a text node, fails the interface query and gives an
// empty pointer, which the callers report as kXmlFailed.
com::Ptr<IXMLDOMElement> CXmlDom::ElementOrRoot(IXMLDOMNode* parent) const
{
    if (parent == nullptr)
        return root_;
    return com::Ptr<IXMLDOMNode>::Share(parent).As<IXMLDOMElement>(IID_IXMLDOMElement);
}

// Searches all levels below the parent and appends to nodes without clearing it. Without a filter
// it adds each element of that tag; with one it stops at the first match, so a filtered call adds
// at most one node.
DWORD CXmlDom::SelectNodes(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                           const wchar_t* attrValue, XmlNodeList& nodes)
{
    if (!IsLoaded())
        return kXmlNotLoaded;
    com::Ptr<IXMLDOMNodeList> list;
    long length = 0;
    if (!ElementsByTag(ElementOrRoot(parent).get(), tag, list, length))
        return kXmlFailed;
    if (length < 1)
        return kXmlNotFound;
    const bool filtered = IsFilter(attrName, attrValue);
    for (long index = 0; index < length; ++index) {
        XmlNode item = ListItem(list.get(), index);
        if (!item)
            continue;
        if (!filtered) {
            nodes.push_back(std::move(item));
            continue;
        }
        if (AttributeEquals(item.get(), attrName, attrValue)) {
            nodes.push_back(std::move(item));
            return kXmlOk;
        }
    }
    // A filtered search that gets here has run through the list without a match.
    return filtered || nodes.empty() ? kXmlNotFound : kXmlOk;
}

// Takes the first node SelectNodes finds and folds its different failures into kXmlFailed, so
// callers cannot tell "not loaded" from "not found" here.
DWORD CXmlDom::FindElement(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                           const wchar_t* attrValue, XmlNode& node)
{
    node.reset();
    XmlNodeList nodes;
    if (SelectNodes(parent, tag, attrName, attrValue, nodes) != kXmlOk || nodes.empty())
        return kXmlFailed;
    node = std::move(nodes.front());
    return kXmlOk;
}

// Unlike SelectNodes it looks only at direct children, adds every match even with a filter, and
// reports an empty outcome as kXmlFailed.
DWORD CXmlDom::SelectChildren(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* attrName,
                              const wchar_t* attrValue, XmlNodeList& nodes)
{
    if (!IsLoaded())
        return kXmlNotLoaded;
    com::Ptr<IXMLDOMElement> element = ElementOrRoot(parent);
    com::Ptr<IXMLDOMNodeList> children;
    long length = 0;
    if (!element || FAILED(element->get_childNodes(children.put())) || !children ||
        FAILED(children->get_length(&length)))
        return kXmlFailed;
    const bool filtered = IsFilter(attrName, attrValue);
    // The list may already hold nodes from the caller, so success is judged by growth and not by
    // the list being non-empty.
    const size_t before = nodes.size();
    for (long index = 0; index < length; ++index) {
        XmlNode child = ListItem(children.get(), index);
        if (!child || !NodeNameEquals(child.get(), name))
            continue;
        if (filtered && !AttributeEquals(child.get(), attrName, attrValue))
            continue;
        nodes.push_back(std::move(child));
    }
    return nodes.size() > before ? kXmlOk : kXmlFailed;
}

// The first matching direct child. Result codes of SelectChildren pass through unchanged, and
// kXmlOk from it guarantees that front() exists.
DWORD CXmlDom::GetChild(IXMLDOMNode* parent, const wchar_t* name, const wchar_t* attrName,
                        const wchar_t* attrValue, XmlNode& node)
{
    node.reset();
    XmlNodeList nodes;
    const DWORD result = SelectChildren(parent, name, attrName, attrValue, nodes);
    if (result != kXmlOk)
        return result;
    node = std::move(nodes.front());
    return kXmlOk;
}

DWORD CXmlDom::GetElementText(IXMLDOMNode* parent, const wchar_t* tag, const wchar_t* attrName,
                              const wchar_t* attrValue, com::Bstr& text)
{
    text.reset();
    if (!IsLoaded())
        return kXmlNotLoaded;
    com::Ptr<IXMLDOMNodeList> list;
    long length = 0;
    if (!ElementsByTag(ElementOrRoot(parent).get(), tag, list, length) || length < 1)
        return kXmlFailed;
    if (!IsFilter(attrName, attrValue)) {
        // An empty element has no child and therefore no text.
        XmlNode first = ListItem(list.get(), 0);
        XmlNode firstChild;
        if (!first || first->get_firstChild(firstChild.put()) != S_OK || !firstChild)
            return kXmlFailed;
        // Without a filter only the first child node is read: for <a>x<b>y</b></a> the text is
        // "x". The filtered branch below reads the whole element and gives "xy".
        firstChild->get_text(text.put());
        return text.get() != nullptr ? kXmlOk : kXmlFailed;
    }
    for (long index = 0; index < length; ++index) {
        XmlNode item = ListItem(list.get(), index);
        if (item && AttributeEquals(item.get(), attrName, attrValue)) {
            item->get_text(text.put());
            return text.get() != nullptr ? kXmlOk : kXmlFailed;
        }
    }
    return kXmlFailed;
}

// An empty value is treated like a missing attribute, so on kXmlOk the text has at least one
// character.
DWORD CXmlDom::GetAttribute(IXMLDOMNode* node, const wchar_t* name, com::Bstr& text)
{
    text.reset();
    if (!ReadAttributeText(node, name, text) || text.empty()) {
        text.reset();
        return kXmlNotFound;
    }
    return kXmlOk;
}

// Null stands for a null node, a failed read and an empty text alike; otherwise the caller
// receives a new record.
CountedString* CXmlDom::GetText(IXMLDOMNode* node)
{
    com::Bstr text;
    if (node == nullptr || FAILED(node->get_text(text.put())) || text.empty())
        return nullptr;
    return CreateCountedString(text.get());
}

CountedString* CXmlDom::FindElementText(IXMLDOMNode* parent, const wchar_t* tag,
                                        const wchar_t* attrName, const wchar_t* attrValue)
{
    XmlNode node;
    if (FindElement(parent, tag, attrName, attrValue, node) != kXmlOk)
        return nullptr;
    return GetText(node.get());
}

// Download URLs carry a priority; the lowest key comes first and a repeated key keeps the
// earlier URL. A child without text or key ends the walk with what was collected so far.
DWORD CXmlDom::CollectByPriority(IXMLDOMNode* parent, const wchar_t* childTag, const wchar_t* keyAttr,
                                 std::map<DWORD, std::wstring>& entries)
{
    XmlNodeList nodes;
    // The search covers all levels below the parent, not only its direct children.
    if (SelectNodes(parent, childTag, nullptr, nullptr, nodes) != kXmlOk)
        return kXmlNotFound;
    for (const XmlNode& node : nodes) {
        com::Bstr text;
        com::Bstr key;
        // Stopping here still ends in kXmlOk, even when the first node is the incomplete one and
        // nothing was added.
        if (FAILED(node->get_text(text.put())) || text.empty() || GetAttribute(node.get(), keyAttr, key) != kXmlOk)
            break;
        // emplace leaves an existing key alone, and the map sorts by number: keys 20, 10, 10 in
        // document order give the first URL of 10, then that of 20. The key is read in base 10, so
        // "010" is 10.
        entries.emplace(static_cast<DWORD>(wcstoul(key.get(), nullptr, 10)), std::wstring(text.get()));
    }
    return kXmlOk;
}

DWORD LoadXmlDocument(const wchar_t* path, CXmlDom*& holderDocument)
{
    // The old document goes before the new one is tried, and the slot is cleared at once so that a
    // failed load leaves no dangling pointer.
    DeleteXmlDocument(holderDocument);
    holderDocument = nullptr;
    if (path == nullptr)
        return kXmlFailed;
    CXmlDom* document = new CXmlDom();
    if (document->Load(path) != kXmlOk) {
        delete document;
        return kXmlFailed;
    }
    holderDocument = document;
    return kXmlOk;
}

void DeleteXmlDocument(CXmlDom* document)
{
    delete document;
}

// The output is written only after the record exists, so each return of 0 leaves the caller's
// pointer as it was.
int GetXmlAttrString(IXMLDOMNode* node, const wchar_t* name, CountedString** text)
{
    com::Bstr value;
    if (text == nullptr || CXmlDom::GetAttribute(node, name, value) != kXmlOk)
        return 0;
    CountedString* record = CreateCountedString(value.get());
    if (record == nullptr)
        return 0;
    *text = record;
    return 1;
}

// Passes no filter, so the text comes from the first child node of the first such element, as
// GetElementText reads it.
int GetXmlElementText(CXmlDom& document, IXMLDOMNode* node, const wchar_t* tag, CountedString** text)
{
    com::Bstr value;
    if (text == nullptr || document.GetElementText(node, tag, nullptr, nullptr, value) != kXmlOk || value.empty())
        return 0;
    CountedString* record = CreateCountedString(value.get());
    if (record == nullptr)
        return 0;
    *text = record;
    return 1;
}

// Base 0 lets the prefix choose the notation: "0x1F" gives 31, "010" is octal and gives 8, and
// "10" gives 10.
int GetXmlElementNumber(CXmlDom& document, IXMLDOMNode* node, const wchar_t* tag, DWORD* number)
{
    com::Bstr value;
    if (number == nullptr || document.GetElementText(node, tag, nullptr, nullptr, value) != kXmlOk || value.empty())
        return 0;
    *number = static_cast<DWORD>(wcstoul(value.get(), nullptr, 0));
    return 1;
}
