// Reads the disc-information document into CdConstInfo. Every stage that a medium cannot do
// without reports its own code and leaves what was read so far in the record; optional parts
// that are unusable are left empty and the walks that follow pass over them.
#include "cd_const.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "xml_dom.h"

namespace {

// The one loaded product of the process, owned here. It can be set and still hold a partly read
// record, because a failed load does not clear it.
ProductHolder* g_product = nullptr;

constexpr DWORD kDefaultVerLevel = 3;
constexpr DWORD kDefaultCdWebType = 2;
constexpr size_t kVersionChars = 32;
// "Custom" in the medium's install-level text.
constexpr wchar_t kCustomInstallLevel[] = L"\u30AB\u30B9\u30BF\u30E0";

// The memory is zeroed but no constructor runs, so T must be valid with all its bytes zero. The
// clean-up relies on this: pointers not yet filled are null and counts are 0. Blocks from here go
// back through GlobalDelete, which runs no destructor either.
template <typename T>
T* GlobalNew(size_t count = 1)
{
    return static_cast<T*>(GlobalAlloc(GPTR, sizeof(T) * count));
}

void GlobalDelete(void* block)
{
    if (block != nullptr)
        GlobalFree(block);
}

void FreeText(CountedString*& text)
{
    FreeCountedString(text);
    text = nullptr;
}

// ---- major.minor texts ----

// Splits "major.minor[...]" into its first two numbers; fewer than two pieces fail.
bool SplitVersion(const CountedString* text, DWORD& major, DWORD& minor)
{
    // Texts of 31 characters still pass; 32 or more are refused.
    if (text == nullptr || text->buffer == nullptr || wcslen(text->buffer) >= kVersionChars)
        return false;
    // Pieces are the non-empty runs between dots, as a token split gives them.
    std::vector<std::wstring> pieces;
    const std::wstring whole(text->buffer);
    // Empty pieces are skipped and the loop ends after two, so "6.1.7601" gives 6 and 1, ".5.1"
    // gives 5 and 1, and "10" fails with a single piece. At the last piece find returns npos,
    // which min turns into the text's length; start then passes the end and stops the loop.
    for (size_t start = 0; start <= whole.size() && pieces.size() < 2;) {
        const size_t dot = std::min(whole.find(L'.', start), whole.size());
        if (dot > start)
            pieces.push_back(whole.substr(start, dot - start));
        start = dot + 1;
    }
    if (pieces.size() < 2)
        return false;
    const wchar_t* first = pieces[0].c_str();
    const wchar_t* second = pieces[1].c_str();
    // Base 10 is fixed, so a leading zero does not mean octal: "010" is 10. A piece that does not
    // start with a number reads as 0 and is not an error.
    major = wcstoul(first, nullptr, 10);
    minor = wcstoul(second, nullptr, 10);
    return true;
}

// ---- supported systems ----

struct OsTexts {
    CountedString* version = nullptr;
    CountedString* servicePack = nullptr;
    CountedString* architecture = nullptr;
    // Frees whichever texts were read, also when ParseCoverOs returns in the middle of an entry.
    ~OsTexts()
    {
        FreeCountedString(version);
        FreeCountedString(servicePack);
        FreeCountedString(architecture);
    }
};

// Returns null when the version does not split or memory runs out. The caller stores that null in
// the list, so whoever walks the systems must check each entry.
CoverOsInfo* BuildCoverOs(const OsTexts& texts)
{
    DWORD major = 0;
    DWORD minor = 0;
    if (!SplitVersion(texts.version, major, minor))
        return nullptr;
    // Entries come from the process heap while the array that holds them comes from GlobalAlloc;
    // FreeCoverOsList has to release each with its own function.
    auto* os = static_cast<CoverOsInfo*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(CoverOsInfo)));
    if (os == nullptr)
        return nullptr;
    os->major = major;
    os->minor = minor;
    DWORD spMajor = 0;
    DWORD spMinor = 0;
    // The service pack may fail to split, as "0" does with its single piece; both numbers then
    // keep the 0 from the zeroed block. Larger numbers are cut to 16 bits.
    if (SplitVersion(texts.servicePack, spMajor, spMinor)) {
        os->spMajor = static_cast<WORD>(spMajor);
        os->spMinor = static_cast<WORD>(spMinor);
    }
    os->architecture = wcstoul(texts.architecture->buffer, nullptr, 10);
    return os;
}

void FreeCoverOsList(CoverOsInfo**& systems, DWORD& count)
{
    if (systems != nullptr) {
        for (DWORD index = 0; index < count; ++index)
            HeapFree(GetProcessHeap(), 0, systems[index]);
        GlobalDelete(systems);
    }
    systems = nullptr;
    count = 0;
}

// All three elements must exist in every "os" node, otherwise the whole list fails. A version that
// is there but unusable only leaves a null entry.
DWORD ParseCoverOs(CXmlDom& document, const XmlNodeList& osNodes, CoverOsInfo**& systems, DWORD& count)
{
    systems = GlobalNew<CoverOsInfo*>(osNodes.size());
    if (systems == nullptr)
        return kXmlFailed;
    // The count is set before the entries are filled. If a later node fails, the remaining slots
    // are still null and FreeCoverOsList can walk the full array.
    count = static_cast<DWORD>(osNodes.size());
    for (DWORD index = 0; index < count; ++index) {
        IXMLDOMNode* os = osNodes[index].get();
        OsTexts texts;
        if (!GetXmlElementText(document, os, L"mj_ver", &texts.version) ||
            !GetXmlElementText(document, os, L"sp_ver", &texts.servicePack) ||
            !GetXmlElementText(document, os, L"architecture", &texts.architecture))
            return kXmlFailed;
        systems[index] = BuildCoverOs(texts);
    }
    return kXmlOk;
}

// The "os" children of the node's child "Win" of type "cover_os"; false when there are none.
bool CoverOsNodes(CXmlDom& document, IXMLDOMNode* node, XmlNodeList& osNodes)
{
    XmlNode win;
    return document.GetChild(node, L"Win", L"type", L"cover_os", win) == kXmlOk &&
           document.SelectChildren(win.get(), L"os", nullptr, nullptr, osNodes) == kXmlOk;
}

// ---- applications ----

void FreeAppLangInfo(AppLangInfo* variant)
{
    if (variant == nullptr)
        return;
    // Every text member of a variant has to be in this list to be released, so a new text field in
    // kTextFields needs an entry here as well.
    for (CountedString** text : {&variant->appId, &variant->lngId, &variant->installLang, &variant->appVer,
                                 &variant->needMemory, &variant->size, &variant->appManageUrl,
                                 &variant->folderName, &variant->infoFileUrl, &variant->setupInfoPath,
                                 &variant->installOs})
        FreeText(*text);
    FreeCoverOsList(variant->systems, variant->systemCount);
    GlobalDelete(variant);
}

void FreeAppInfo(AppInfo* app)
{
    if (app == nullptr)
        return;
    FreeText(app->appId);
    if (app->variants != nullptr) {
        for (DWORD index = 0; index < app->variantCount; ++index)
            FreeAppLangInfo(app->variants[index]);
        GlobalDelete(app->variants);
    }
    GlobalDelete(app);
}

// Pairs an element name with the member that receives it, so ParseAppLangData can read the
// optional parts in a loop. A new optional number needs only a new row in the table.
struct NumberField {
    const wchar_t* tag;
    DWORD AppLangInfo::*field;
};
struct TextField {
    const wchar_t* tag;
    CountedString* AppLangInfo::*field;
};

// Optional parts of a variant, read once lng_id and app_ver are there.
const NumberField kNumberFields[] = {
    {L"ver_level", &AppLangInfo::verLevel},     {L"cd_web_type", &AppLangInfo::cdWebType},
    {L"priority", &AppLangInfo::priority},      {L"essential", &AppLangInfo::essential},
    {L"disp_min_width", &AppLangInfo::dispMinWidth}, {L"disp_min_height", &AppLangInfo::dispMinHeight},
};
const TextField kTextFields[] = {
    {L"need_memory", &AppLangInfo::needMemory},   {L"app_manage_url", &AppLangInfo::appManageUrl},
    {L"size", &AppLangInfo::size},                {L"foldername", &AppLangInfo::folderName},
    {L"install_os", &AppLangInfo::installOs},     {L"install_lang", &AppLangInfo::installLang},
    {L"info_file_url", &AppLangInfo::infoFileUrl}, {L"setup_info_path", &AppLangInfo::setupInfoPath},
};

void ParseAppLangData(CXmlDom& document, IXMLDOMNode* lng, AppLangInfo& variant)
{
    // Read ahead of the required parts, so custom is set even for a variant whose read stops
    // below. Without the element it keeps the 0 of the zeroed block.
    com::Bstr installLevel;
    if (document.GetElementText(lng, L"install_level", nullptr, nullptr, installLevel) == kXmlOk)
        variant.custom = wcscmp(installLevel.get(), kCustomInstallLevel) == 0 ? 1 : 0;
    // A missing lng_id or app_ver ends the read without an error. The variant stays in the list
    // with its defaults, and SelectAppLanguage passes over it if it has no language id.
    if (!GetXmlAttrString(lng, L"lng_id", &variant.lngId))
        return;
    if (!GetXmlElementText(document, lng, L"app_ver", &variant.appVer))
        return;
    for (const NumberField& number : kNumberFields)
        GetXmlElementNumber(document, lng, number.tag, &(variant.*number.field));
    for (const TextField& text : kTextFields)
        GetXmlElementText(document, lng, text.tag, &(variant.*text.field));
    XmlNodeList osNodes;
    // The result is not used: systems are optional for a variant, and a list that failed halfway
    // stays with its null slots for the normal clean-up.
    if (CoverOsNodes(document, lng, osNodes))
        ParseCoverOs(document, osNodes, variant.systems, variant.systemCount);
}

AppLangInfo* NewAppLangInfo(const CountedString* appId)
{
    AppLangInfo* variant = GlobalNew<AppLangInfo>();
    if (variant == nullptr)
        return nullptr;
    // Defaults are in place from the start, so a variant whose read stops early still has them.
    variant->verLevel = kDefaultVerLevel;
    variant->cdWebType = kDefaultCdWebType;
    // Each variant gets its own copy of the application id, which FreeAppLangInfo releases
    // separately from the one in AppInfo. The caller must pass a non-null id.
    variant->appId = CreateCountedString(appId->buffer);
    return variant;
}

void ParseAppLangList(CXmlDom& document, IXMLDOMNode* coverLng, AppInfo& app)
{
    XmlNodeList lngNodes;
    if (document.SelectChildren(coverLng, L"lng", nullptr, nullptr, lngNodes) != kXmlOk)
        return;
    app.variants = GlobalNew<AppLangInfo*>(lngNodes.size());
    if (app.variants == nullptr)
        return;
    // Set only once the array exists, so a count above 0 means there is an array to walk. A
    // variant that could not be allocated leaves a null slot, and the others keep the positions of
    // their nodes.
    app.variantCount = static_cast<DWORD>(lngNodes.size());
    for (DWORD index = 0; index < app.variantCount; ++index) {
        AppLangInfo* variant = NewAppLangInfo(app.appId);
        if (variant == nullptr)
            continue;
        app.variants[index] = variant;
        ParseAppLangData(document, lngNodes[index].get(), *variant);
    }
}

// An application without "cover_lng" gives null, which ParseAppEntry stores as an empty slot. One
// without "app_id" is returned with no variants, so no language can be selected from it.
AppInfo* ParseOneApp(CXmlDom& document, IXMLDOMNode* appNode)
{
    XmlNode coverLng;
    if (document.GetChild(appNode, L"cover_lng", nullptr, nullptr, coverLng) != kXmlOk)
        return nullptr;
    CountedString* type = nullptr;
    GetXmlAttrString(coverLng.get(), L"type", &type);
    AppInfo* app = GlobalNew<AppInfo>();
    // The id must be read before the variants, because NewAppLangInfo copies it from the
    // application without checking for null.
    if (app != nullptr && GetXmlAttrString(appNode, L"app_id", &app->appId)) {
        app->single = EqualCountedString(type, L"single");
        ParseAppLangList(document, coverLng.get(), *app);
    }
    FreeCountedString(type);
    return app;
}

DWORD ParseAppEntry(CXmlDom& document, const XmlNodeList& appNodes, CdConstInfo& info)
{
    info.apps = GlobalNew<AppInfo*>(appNodes.size());
    if (info.apps == nullptr)
        return kXmlFailed;
    info.appCount = static_cast<DWORD>(appNodes.size());
    // A single unusable application does not fail the stage; its slot stays null and
    // SelectAppLanguage answers null for it.
    for (DWORD index = 0; index < info.appCount; ++index)
        info.apps[index] = ParseOneApp(document, appNodes[index].get());
    return kXmlOk;
}

// ---- the document stages ----

DWORD ReadMedium(CXmlDom& document, IXMLDOMNode* root, CdConstInfo& info)
{
    // The format, type and languages are required, each with its own code, while the document id
    // and version may be missing. Reading stops at the first required part that fails, so a
    // missing type also leaves the languages unread.
    if (!GetXmlElementText(document, root, L"cd_format", &info.cdFormat))
        return kCdConstNoFormat;
    GetXmlElementText(document, root, L"cd_doc_id", &info.cdDocId);
    GetXmlElementText(document, root, L"cd_ver", &info.cdVer);
    CountedString* cdType = nullptr;
    if (!GetXmlElementText(document, root, L"cd_type", &cdType))
        return kCdConstNoType;
    // A type that normalises to nothing (such as "AB_") is kept as no text; the product
    // variables treat it as an empty type.
    info.cdType = NormaliseCdType(cdType);
    // The record keeps only the normalised copy; the raw text is released here.
    FreeCountedString(cdType);
    CountedString* languages = nullptr;
    if (!GetXmlElementText(document, root, L"cd_lng", &languages))
        return kCdConstNoLanguages;
    const DWORD split = SplitLangList(languages, &info.languages);
    FreeCountedString(languages);
    return split == 0 ? kXmlOk : kCdConstNoLanguages;
}

DWORD ReadSystems(CXmlDom& document, IXMLDOMNode* root, CdConstInfo& info)
{
    XmlNodeList osNodes;
    // A medium must list its systems, unlike a variant, so here both a missing list and a failed
    // read end the parse.
    if (!CoverOsNodes(document, root, osNodes) ||
        ParseCoverOs(document, osNodes, info.systems, info.systemCount) != kXmlOk)
        return kCdConstNoSystems;
    return kXmlOk;
}

DWORD ReadDevice(CXmlDom& document, IXMLDOMNode* root, CdConstInfo& info)
{
    XmlNode device;
    if (document.GetChild(root, L"device_info", nullptr, nullptr, device) != kXmlOk)
        return kCdConstNoDevice;
    // These three are required; the driver names after them are not.
    if (!GetXmlElementText(document, device.get(), L"device_id", &info.deviceId) ||
        !GetXmlElementText(document, device.get(), L"device_type", &info.deviceType) ||
        !GetXmlElementNumber(document, device.get(), L"if_type", &info.ifType))
        return kCdConstNoDevice;
    GetXmlElementText(document, device.get(), L"printer_driver_name", &info.printerDriverName);
    GetXmlElementText(document, device.get(), L"scanner_driver_name", &info.scannerDriverName);
    GetXmlElementText(document, device.get(), L"fax_driver_name", &info.faxDriverName);
    XmlNode launcher;
    // A missing "kelvor_info" gives the same code as a missing device, although the device fields
    // are already in the record by then. The two names inside it are optional.
    if (document.GetChild(root, L"kelvor_info", nullptr, nullptr, launcher) != kXmlOk)
        return kCdConstNoDevice;
    GetXmlElementText(document, launcher.get(), L"LongName", &info.longName);
    GetXmlElementText(document, launcher.get(), L"ShortName", &info.shortName);
    return kXmlOk;
}

DWORD ReadApps(CXmlDom& document, IXMLDOMNode* root, CdConstInfo& info)
{
    XmlNode appList;
    XmlNodeList appNodes;
    if (document.GetChild(root, L"app_list", nullptr, nullptr, appList) != kXmlOk ||
        document.SelectChildren(appList.get(), L"app", nullptr, nullptr, appNodes) != kXmlOk ||
        ParseAppEntry(document, appNodes, info) != kXmlOk)
        return kCdConstNoApps;
    return kXmlOk;
}

using Stage = DWORD (*)(CXmlDom&, IXMLDOMNode*, CdConstInfo&);
// ParseCdConst runs the stages in this order and stops at the first failure, so a medium without
// systems ends with neither device nor applications read. A stage has to return kXmlOk to let the
// next one run.
const Stage kStages[] = {ReadMedium, ReadSystems, ReadDevice, ReadApps};

}  // namespace

ProductHolder* GetProductHolder()
{
    return g_product;
}

CountedString* NormaliseCdType(const CountedString* cdType)
{
    if (cdType == nullptr || cdType->buffer == nullptr)
        return nullptr;
    std::wstring text(cdType->buffer);
    // The bracket is cut off first, so an underscore inside it does not count: "AB_CD(E_F)"
    // becomes "AB_CD" and then "CD". Without a bracket find gives npos and the whole text is kept.
    text = text.substr(0, text.find(L'('));
    const size_t underscore = text.rfind(L'_');
    if (underscore != std::wstring::npos)
        text.erase(0, underscore + 1);
    return CreateCountedString(text.c_str());
}

// A ';' at the start of a piece belongs to that piece; a trailing empty piece is dropped.
DWORD SplitLangList(const CountedString* text, CountedStringList* list)
{
    if (text == nullptr || text->buffer == nullptr || list == nullptr || text->length <= 2)
        return kCdConstNoLanguages;
    const std::wstring whole(text->buffer);
    size_t start = 0;
    bool split = false;
    for (size_t index = 0; index < whole.size(); ++index) {
        // A separator right at the start of a piece is taken as its first character. In "EN;;FR"
        // the first ';' ends "EN", the second stands at the new start and is passed over, and the
        // rest becomes ";FR".
        if (whole[index] != L';' || index == start)
            continue;
        if (AppendListText(whole.substr(start, index - start).c_str(), list) != 0)
            return kCdConstNoLanguages;
        start = index + 1;
        split = true;
    }
    const std::wstring last = whole.substr(start);
    // "EN;FR;" ends with an empty rest, which is dropped because a split has happened. A text
    // without any separator is added whole as the only language.
    if (!split || !last.empty()) {
        if (AppendListText(last.c_str(), list) != 0)
            return kCdConstNoLanguages;
    }
    return 0;
}

// Returns 0 when all stages succeed, otherwise the code of the first failure. Even then
// holder.info stays set with what was read, and the holder still owns it.
DWORD ParseCdConst(ProductHolder& holder)
{
    if (holder.document == nullptr)
        return kCdConstNoDocument;
    // A second parse replaces the record, so pointers taken from the old one, such as those in an
    // AppPartition, are no longer valid.
    if (holder.info != nullptr) {
        FreeCdConstInfo(holder.info);
        GlobalDelete(holder.info);
    }
    holder.info = GlobalNew<CdConstInfo>();
    if (holder.info == nullptr)
        return kCdConstNoDocument;
    XmlNode root;
    if (holder.document->GetRoot(root) != kXmlOk)
        return kCdConstNoDocument;
    if (!CXmlDom::CheckRootName(root.get(), L"CDConst"))
        return kCdConstBadRoot;
    for (Stage stage : kStages) {
        const DWORD result = stage(*holder.document, root.get(), *holder.info);
        if (result != kXmlOk)
            return result;
    }
    return 0;
}

DWORD ParseCdConst()
{
    return g_product != nullptr ? ParseCdConst(*g_product) : kCdConstNoDocument;
}

bool LoadCdConstFile(const wchar_t* path)
{
    // The previous product is released before the new file is read, so a failed load does not
    // bring it back. After a failure GetProductHolder may still return the new holder with an
    // incomplete record.
    FreeProductInfo(g_product);
    g_product = GlobalNew<ProductHolder>();
    if (g_product == nullptr)
        return false;
    if (LoadXmlDocument(path, g_product->document) != kXmlOk)
        return false;
    return ParseCdConst(*g_product) == 0;
}

// Takes ownership of the holder; null just unloads the current product. The holder and its record
// must come from GlobalAlloc, since FreeProductInfo returns them with GlobalFree.
void InstallProductHolder(ProductHolder* holder)
{
    // Without this check, installing the current holder again would free it and then store the
    // dead pointer.
    if (holder == g_product)
        return;
    FreeProductInfo(g_product);
    g_product = holder;
}

void FreeProductInfo(ProductHolder* holder)
{
    if (holder == nullptr)
        return;
    // The global is cleared before the holder goes, so GetProductHolder cannot return a freed
    // block afterwards.
    if (holder == g_product)
        g_product = nullptr;
    DeleteXmlDocument(holder->document);
    if (holder->info != nullptr) {
        FreeCdConstInfo(holder->info);
        GlobalDelete(holder->info);
    }
    GlobalDelete(holder);
}

// Releases what the record holds but not the record itself; the callers follow with GlobalDelete.
void FreeCdConstInfo(CdConstInfo* info)
{
    if (info == nullptr)
        return;
    for (CountedString** text : {&info->cdFormat, &info->cdDocId, &info->cdVer, &info->cdType})
        FreeText(*text);
    FreeCoverOsList(info->systems, info->systemCount);
    for (CountedString** text : {&info->deviceId, &info->deviceType, &info->printerDriverName,
                                 &info->scannerDriverName, &info->faxDriverName, &info->longName,
                                 &info->shortName})
        FreeText(*text);
    if (info->apps != nullptr) {
        // Slots may be null for applications that could not be read; FreeAppInfo accepts that.
        for (DWORD index = 0; index < info->appCount; ++index)
            FreeAppInfo(info->apps[index]);
        GlobalDelete(info->apps);
    }
    info->apps = nullptr;
    info->appCount = 0;
    FreeCountedStringList(&info->languages);
}

// The exact language first; else the last "EN" variant; else the first variant that names
// a language at all.
AppLangInfo* SelectAppLanguage(const AppInfo* app, const wchar_t* language)
{
    if (app == nullptr || app->variants == nullptr)
        return nullptr;
    AppLangInfo* english = nullptr;
    AppLangInfo* first = nullptr;
    // The loop cannot stop at "EN", since an exact match may come later. With DE, EN and FR,
    // asking for FR gives FR and asking for IT gives EN; with only DE and FR, asking for IT gives
    // DE.
    for (DWORD index = 0; index < app->variantCount; ++index) {
        AppLangInfo* variant = app->variants[index];
        if (variant == nullptr || variant->lngId == nullptr)
            continue;
        if (EqualCountedString(variant->lngId, language))
            return variant;
        if (EqualCountedString(variant->lngId, L"EN"))
            english = variant;
        if (first == nullptr)
            first = variant;
    }
    return english != nullptr ? english : first;
}

// The partition holds pointers into info and owns nothing, so it must not be used after the record
// is freed or parsed again.
DWORD PartitionAppList(const CdConstInfo* info, const wchar_t* language, AppPartition& partition)
{
    // Cleared first, so every early return leaves an empty partition. A missing record is an
    // error, but a null language or a record without applications counts as success with nothing
    // found.
    partition = AppPartition();
    if (info == nullptr)
        return kCdConstNoDocument;
    if (language == nullptr || info->apps == nullptr)
        return 0;
    for (DWORD index = 0; index < info->appCount; ++index) {
        AppLangInfo* variant = SelectAppLanguage(info->apps[index], language);
        if (variant == nullptr)
            continue;
        // The three named ids have one slot each, and a later application with the same id
        // replaces the earlier one. The others keep the order of the document.
        if (EqualCountedString(variant->appId, L"DRVX"))
            partition.launcher = variant;
        else if (EqualCountedString(variant->appId, L"QLNV"))
            partition.survey = variant;
        else if (EqualCountedString(variant->appId, L"EID_"))
            partition.webList = variant;
        else
            partition.others.push_back(variant);
    }
    return 0;
}

DWORD PartitionAppList(const wchar_t* language, AppPartition& partition)
{
    // With no product loaded this passes null on, which gives kCdConstNoDocument.
    return PartitionAppList(g_product != nullptr ? g_product->info : nullptr, language, partition);
}
