// Capability lists returned by QalvoDevice belong to it and go back through PDReleaseIString;
// lists passed to PDSetConfiguration are built and freed here.
#include "consent_write.h"

#include <cstdint>
#include <vector>

#include "com_conf_wrap.h"
#include "consent_items.h"

namespace consent {

namespace {

// Write counts both of these results as success.
constexpr int kWriteDone = 0;
constexpr int kWriteDoneAlready = 17;

// The library's list for the duration of a check.
class CapabilityList {
public:
    // Takes over a list the library returned, and the destructor hands it back. The api reference
    // must stay valid until then.
    CapabilityList(const QalvoDeviceApi& api, QalvoItem* items, int count) : api_(api), items_(items), count_(count) {}
    ~CapabilityList() { api_.PDReleaseIString(items_, count_); }
    CapabilityList(const CapabilityList&) = delete;
    CapabilityList& operator=(const CapabilityList&) = delete;

    // Entries in order up to the first one without text.
    template <typename Visit>
    bool AnyEntry(Visit visit) const
    {
        // A null list has no entries, whatever the count says.
        for (int i = 0; i < count_ && items_; ++i) {
            if (!items_[i].text)
                return false;
            if (visit(items_[i]))
                return true;
        }
        return false;
    }

private:
    const QalvoDeviceApi& api_;
    QalvoItem* items_;
    int count_;
};

uint64_t MaskOf(const QalvoItem& item)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(item.maskHigh) << 32) | item.maskLow;
}

const QalvoDeviceApi* LoadedQalvo(LibraryHolder& holder)
{
    return holder.LoadQalvoDevice() ? holder.qalvoDevice() : nullptr;
}

bool ItemAccepted(const CapabilityList& list, int itemId, DWORD value)
{
    const uint64_t mask = ItemIdToMask(itemId);
    const wchar_t* answer = IsRangeItem(itemId) ? nullptr : ConsentAnswerText(value);
    // An answer code without a table row has no text to look for, so it is refused before the list
    // is searched.
    if (!IsRangeItem(itemId) && !answer)
        return false;
    // Entries for other items are passed over. When several entries carry the item's mask, one
    // that accepts the value is enough.
    return list.AnyEntry([&](const QalvoItem& entry) {
        if (MaskOf(entry) != mask)
            return false;
        return IsRangeItem(itemId) ? RangeAdmits(entry.text, value) : ContainsToken(entry.text, answer);
    });
}

// Entry texts owned by the list being written.
struct WriteList {
    std::vector<std::wstring> texts;
    std::vector<QalvoItem> items;

    void Add(const std::wstring& text, uint64_t mask)
    {
        texts.push_back(text);
        // The text pointer stays null until Finish, because a later push_back may move the strings
        // and leave an earlier pointer dangling. The mask is split into halves, so 256 gives low
        // 256 and high 0.
        items.push_back({nullptr, static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32)});
    }
    // Call this after the last Add. The returned array and its texts belong to this list and stay
    // valid only while it lives unchanged.
    QalvoItem* Finish()
    {
        for (size_t i = 0; i < items.size(); ++i)
            items[i].text = texts[i].data();
        return items.data();
    }
};

bool Write(LibraryHolder& holder, const PrinterTarget& printer, WriteList& list)
{
    const QalvoDeviceApi* api = LoadedQalvo(holder);
    if (!api)
        return false;
    TessComConfWrap wrap;
    FillComConf(wrap, printer.name.c_str(), printer.usb, CallKind::DeviceWrite);
    QalvoItem* items = list.Finish();
    // The list belongs to the caller, so its entries and texts outlive this call.
    const int result = api->PDSetConfiguration(wrap.conf(), items, static_cast<int>(list.items.size()));
    return result == kWriteDone || result == kWriteDoneAlready;
}

}  // namespace

bool DeviceAcceptsValue(LibraryHolder& holder, int itemId, const wchar_t* valueText, const PrinterTarget& printer)
{
    // The library takes the mask by address, so it needs a variable of its own. An unknown item
    // ends here, before the library is loaded.
    uint64_t mask = ItemIdToMask(itemId);
    if (mask == 0)
        return false;
    TessComConfWrap wrap;
    FillComConf(wrap, printer.name.c_str(), printer.usb, CallKind::DeviceWrite);
    const QalvoDeviceApi* api = LoadedQalvo(holder);
    if (!api)
        return false;
    QalvoItem* items = nullptr;
    int count = 0;
    if (api->PDGetCapabilities(wrap.conf(), &mask, &items, &count) != 0)
        return false;
    // The owner is created only after a successful query, so a failed one releases nothing. From
    // here on each return gives the list back.
    const CapabilityList list(*api, items, count);
    // Masks are not compared here, because the query asked for a single item.
    return list.AnyEntry([&](const QalvoItem& entry) { return ContainsToken(entry.text, valueText); });
}

bool ValidateConsentItems(LibraryHolder& holder, const ConsentItems& group, const PrinterTarget& printer)
{
    uint64_t mask = 0;
    // The masks are joined for a single query: items 4 and 5 give 64 | 128 = 192. An unknown id
    // adds no bit.
    for (const auto& item : group)
        mask |= ItemIdToMask(item.first);
    if (mask == 0)
        return false;
    TessComConfWrap wrap;
    FillComConf(wrap, printer.name.c_str(), printer.usb, CallKind::DeviceWrite);
    const QalvoDeviceApi* api = LoadedQalvo(holder);
    if (!api)
        return false;
    QalvoItem* items = nullptr;
    int count = 0;
    if (api->PDGetCapabilities(wrap.conf(), &mask, &items, &count) != 0)
        return false;
    const CapabilityList list(*api, items, count);
    // One refused item fails the whole group, so callers put items that may fail independently
    // into separate groups.
    for (const auto& item : group) {  // std::map: ascending item id
        if (!ItemAccepted(list, item.first, item.second))
            return false;
    }
    return true;
}

bool SendConsentTypeB(LibraryHolder& holder, const PrinterTarget& printer, DWORD serviceCode)
{
    const wchar_t* service = ConsentAnswerText(serviceCode);
    if (!service || !DeviceAcceptsValue(holder, kItemTypeBService, service, printer))
        return false;
    WriteList list;
    list.Add(service, ItemIdToMask(kItemTypeBService));
    // The marker is optional. A printer whose list lacks the token "0000" still gets the service
    // answer alone.
    if (DeviceAcceptsValue(holder, kItemMarker, L"0000", printer))
        list.Add(ConsentAnswerText(kMarker3050), ItemIdToMask(kItemMarker));
    return Write(holder, printer, list);
}

bool SendConsentTypeC(LibraryHolder& holder, const ConsentItems& items, const PrinterTarget& printer)
{
    ConsentItems groupA;
    ConsentItems groupB;
    // The marker is validated apart from the other items, so its refusal does not hold back the
    // answers, nor theirs the marker.
    for (const auto& item : items)
        (item.first == kItemMarker ? groupB : groupA).insert(item);
    ConsentItems toWrite;
    if (!groupA.empty() && ValidateConsentItems(holder, groupA, printer))
        toWrite.insert(groupA.begin(), groupA.end());
    if (!groupB.empty() && ValidateConsentItems(holder, groupB, printer))
        toWrite.insert(groupB.begin(), groupB.end());
    if (toWrite.empty())
        return false;
    WriteList list;
    for (const auto& item : toWrite) {
        // Values 4, 5 and 7 for items 4, 5 and 6 become "agree", "disagree" and "7". A value
        // without a text abandons the whole write, so no partial list is sent.
        const auto text = ItemValueText(item.first, item.second);
        if (!text)
            return false;
        list.Add(*text, ItemIdToMask(item.first));
    }
    return Write(holder, printer, list);
}

}  // namespace consent
