// Names and name lists in WSD linked memory.
#include "xml_names.h"

#include <cwchar>

WCHAR* CopyLinkedText(void* parent, const wchar_t* text)
{
    size_t length = wcslen(text);
    // The count includes the terminator, so "ab" takes three WCHARs; text must not be null, since
    // wcslen reads it unchecked.
    auto copy = static_cast<WCHAR*>(WSDAllocateLinkedMemory(parent, (length + 1) * sizeof(WCHAR)));
    if (copy)
        wmemcpy(copy, text, length + 1);
    return copy;
}

CWsdXmlName::CWsdXmlName(const wchar_t* localName, const wchar_t* prefix)
{
    if (!localName)
        return;
    auto name = static_cast<WSDXML_NAME*>(WSDAllocateLinkedMemory(nullptr, sizeof(WSDXML_NAME)));
    if (!name)
        return;
    // Without a prefix the name points at the shared PrintNamespace entry, which it does not own.
    name->Space = &PrintNamespace;
    name->LocalName = CopyLinkedText(name, localName);
    if (name->LocalName && prefix) {
        auto space = static_cast<WSDXML_NAMESPACE*>(WSDAllocateLinkedMemory(name, sizeof(WSDXML_NAMESPACE)));
        WCHAR* prefixCopy = space ? CopyLinkedText(space, prefix) : nullptr;
        // The prefix is set on a copy, because writing it to PrintNamespace would change every
        // name that shares that entry.
        if (prefixCopy) {
            *space = PrintNamespace;
            space->PreferredPrefix = prefixCopy;
            name->Space = space;
        } else {
            // Clearing LocalName sends a failed prefix down the same cleanup path as a failed text
            // copy; freeing name also frees its children, and get() then returns null.
            name->LocalName = nullptr;
        }
    }
    if (!name->LocalName) {
        WSDFreeLinkedMemory(name);
        return;
    }
    name_ = name;
}

CWsdXmlName::~CWsdXmlName()
{
    if (name_)
        WSDFreeLinkedMemory(name_);
}

WSDXML_NAME* CWsdXmlName::release()
{
    WSDXML_NAME* name = name_;
    name_ = nullptr;
    return name;
}

CWsdXmlNameList::~CWsdXmlNameList()
{
    if (head_)
        WSDFreeLinkedMemory(head_);
}

bool CWsdXmlNameList::Add(CWsdXmlName& name)
{
    if (!name.get())
        return false;
    // For the first node tail_ is null, which makes that node the root that the destructor frees.
    auto node = static_cast<WSDXML_NAME_LIST*>(WSDAllocateLinkedMemory(tail_, sizeof(WSDXML_NAME_LIST)));
    if (!node)
        return false;
    node->Next = nullptr;
    // Ownership moves only once the node exists, so after a failed Add the caller's object still
    // frees its name.
    node->Element = name.release();
    WSDAttachLinkedMemory(node, node->Element);
    if (tail_)
        tail_->Next = node;
    else
        head_ = node;
    tail_ = node;
    return true;
}
