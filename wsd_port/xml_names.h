// Element names and name lists in WSD linked memory, as the WS-Print requests carry them.
#pragma once
#include "ws_print_types.h"

// One name in the WS-Print namespace. With a prefix, the name carries its own copy of the
// namespace entry that prefers that prefix.
class CWsdXmlName {
public:
    explicit CWsdXmlName(const wchar_t* localName, const wchar_t* prefix = nullptr);
    ~CWsdXmlName();
    CWsdXmlName(const CWsdXmlName&) = delete;
    CWsdXmlName& operator=(const CWsdXmlName&) = delete;

    WSDXML_NAME* get() const { return name_; }
    WSDXML_NAME* release();  // the caller (a list) takes the block

private:
    WSDXML_NAME* name_ = nullptr;
};

// A chain of list nodes, each allocated under the one before, so the first node owns the chain.
class CWsdXmlNameList {
public:
    CWsdXmlNameList() = default;
    virtual ~CWsdXmlNameList();
    CWsdXmlNameList(const CWsdXmlNameList&) = delete;
    CWsdXmlNameList& operator=(const CWsdXmlNameList&) = delete;

    bool Add(CWsdXmlName& name);  // takes the name on success
    WSDXML_NAME_LIST* head() const { return head_; }

private:
    WSDXML_NAME_LIST* head_ = nullptr;
    WSDXML_NAME_LIST* tail_ = nullptr;
};

// Copies a text into linked memory under the given parent; NULL when out of memory.
WCHAR* CopyLinkedText(void* parent, const wchar_t* text);
