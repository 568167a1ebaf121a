// The item list is built from the fixed install-item table, the medium's application variants in
// the chosen language, and online from the manage document of every present item.
#include "item_list.h"

#include <string>
#include <vector>

#include "cd_const.h"
#include "file_actions.h"
#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "install_items.h"
#include "item_host.h"
#include "machine_table.h"
#include "manage_doc.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// Compared with the variant's whole installOs text, so any difference in spacing or order means no
// match.
constexpr wchar_t kVistaOnlySystems[] = L"WinVista32/Vista64/Win7 32/Win7 64/Win8 32/Win8 64";

bool Connected()
{
    // The call needs a place for the connection flags, but only its yes or no is used.
    DWORD flags = 0;
    return Machine().internetGetConnectedState(&flags) != FALSE;
}

// Null texts and null buffers become "", so the result can go straight into wcscmp. The pointer
// still belongs to the counted string and must not outlive it.
const wchar_t* Text(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}

std::wstring DecimalOf(const CountedString* text)
{
    // Starts at 0, so the text "0" results when the conversion stores nothing.
    DWORD number = 0;
    CountedStringToUInt(text, &number);
    return std::to_wstring(number);
}

// The bytes of a download in thirds of a megabyte, rounded up.
DWORD ThirdsOfMegabyte(LONGLONG size)
{
    const ULONGLONG bytes = size > 0 ? static_cast<ULONGLONG>(size) : 0;
    // Adding one less than a megabyte before the shift rounds up: 1 byte gives 1, 1,000,000 bytes
    // give 3, and exactly 10 MB (10,485,760 bytes) give 30. A negative size has already become 0.
    const ULONGLONG thirds = (bytes * 3 + (1ULL << 20) - 1) >> 20;
    return thirds > 0xFFFFFFFFULL ? 0xFFFFFFFF : static_cast<DWORD>(thirds);
}

// The exact size of the package, for the check of the downloaded file; "0" when none is known.
std::wstring ByteCount(LONGLONG size)
{
    return std::to_wstring(size > 0 ? size : 0);
}

bool PassedOver(KV4VARMACRO& variables, const AppLangInfo& variant)
{
    // Only the first five characters of OS are compared, so every name that begins with WinXP
    // counts.
    if (wcscmp(Text(variant.installOs), kVistaOnlySystems) == 0 && variables.GetString(L"OS").compare(0, 5, L"WinXP") == 0)
        return true;
    // Only the first system entry is consulted, and its slot may be null. A variant whose first
    // entry asks for major version 6 or higher is dropped on an older system.
    if (variables.GetUInt(L"OS_MAJOR") < 6 && variant.systemCount > 0 && variant.systems && variant.systems[0] &&
        variant.systems[0]->major >= 6)
        return true;
    // A driver-only install keeps nothing but the driver codes; a variant without an application
    // code is dropped as well.
    return variables.GetString(L"INSTALLFLOW") == L"DrvOnly" && !IsDriverCode(Text(variant.appId));
}

void MarkPresent(const AppLangInfo& variant)
{
    for (InstallItemRow& row : InstallItems()) {
        if (!variant.appId || wcscmp(row.code, variant.appId->buffer) != 0)
            continue;
        row.present = 1;
        // Each text changes only when the variant carries it; otherwise the row keeps what it had,
        // since InitItems resets only the present flags.
        if (variant.needMemory)
            SetRowText(row.need, DecimalOf(variant.needMemory));
        if (variant.size)
            SetRowText(row.size, DecimalOf(variant.size));
        if (variant.appManageUrl)
            SetRowText(row.url, Text(variant.appManageUrl));
    }
}

// Every key of the script's section of the item, first value expanded.
void PublishSection(CScriptEngine& engine, const std::wstring& scriptFile, const InstallItemRow& row)
{
    std::vector<IniLine> lines;
    if (!engine.IniCache().GetSection(scriptFile, row.name, lines))
        return;
    for (const IniLine& line : lines) {
        std::wstring key;
        ValueList values;
        // The count must be above 0 because values.front() needs at least one value; a key without
        // values publishes nothing.
        if (!IsBlankKey(line) && ReadActionLine(engine.Expansion(), key, values, line) > 0)
            engine.Variables().SetString(ItemVariable(row, key.c_str()), values.front());
    }
}

// The web's application list: its manage document gives the driver-support list's address.
bool ReadWebList(CScriptEngine& engine, const AppPartition& partition)
{
    KV4VARMACRO& variables = engine.Variables();
    // This row is local and not part of the table, so the web list is never counted or listed as
    // an install item.
    InstallItemRow webRow = MakeWebListRow();
    if (partition.webList && partition.webList->appManageUrl) {
        SetRowText(webRow.url, Text(partition.webList->appManageUrl));
        variables.SetString(ItemVariable(webRow, L"XMLURL"), webRow.url);
    }
    if (!Connected()) {
        variables.SetInt(L"NO_WEBCONECTED", 1);
        return false;
    }
    if (!ItemHostSlot::Get().FetchManageDocument(engine, webRow.name, webRow.url)) {
        variables.SetInt(L"NO_WEBCONECTED", 1);
        return false;
    }
    // The flag is read again after the fetch, so a 1 set in the meantime ends the run even though
    // the fetch reported success.
    if (variables.GetUInt(L"NO_WEBCONECTED") == 1)
        return false;
    ManageResult result{};
    // The fetch has set XMLURL to the local file, so it must be read only now. The result of the
    // load is not tested: the web list's document does not decide whether items are listed.
    LoadManageInfFile(variables, variables.GetString(ItemVariable(webRow, L"XMLURL")).c_str(), result);
    variables.SetString(ItemVariable(webRow, L"APP_URL"), result.url);
    variables.SetString(ItemVariable(webRow, L"DL_BYTES"), ByteCount(result.size));
    return true;
}

// PassedOver drops one row and the list goes on; Failed ends the whole INITITEM.
enum class RowOutcome { Listed, PassedOver, Failed };

RowOutcome ListRow(CScriptEngine& engine, const std::wstring& scriptFile, const InstallItemRow& row, bool online)
{
    KV4VARMACRO& variables = engine.Variables();
    ManageResult manage{};  // a document without a full download leaves these at nothing
    DWORD downloadSize = 0;
    if (online) {
        if (!Connected() || !ItemHostSlot::Get().FetchManageDocument(engine, row.name, row.url)) {
            variables.SetInt(L"NO_WEBCONECTED", 1);
            return RowOutcome::Failed;
        }
        // Leaving before PublishSection means that a row passed over gets none of its section's
        // variables in this run.
        if (!LoadManageInfFile(variables, variables.GetString(ItemVariable(row, L"XMLURL")).c_str(), manage))
            return RowOutcome::PassedOver;
        downloadSize = ThirdsOfMegabyte(manage.size);
    }
    // The section goes first so that the values written below win over keys of the same name in
    // the script, such as SIZE.
    PublishSection(engine, scriptFile, row);
    if (online)
        variables.SetInt(ItemVariable(row, L"SIZE"), static_cast<int>(manage.capacity));
    else
        variables.SetString(ItemVariable(row, L"SIZE"), row.need);
    // Offline these three still get written, with 0, "0" and the empty result, so no values of an
    // earlier online run remain.
    variables.SetInt(ItemVariable(row, L"DL_SIZE"), static_cast<int>(downloadSize));
    variables.SetString(ItemVariable(row, L"DL_BYTES"), ByteCount(manage.size));
    variables.SetString(ItemVariable(row, L"APP_URL"), manage.url);
    return RowOutcome::Listed;
}

}  // namespace

bool InitItems(CScriptEngine& engine, const std::wstring& scriptFile)
{
    // Cleared before any early return, so a run that fails before the marking leaves no item
    // present for the summary actions.
    for (InstallItemRow& row : InstallItems())
        row.present = 0;
    ProductHolder* holder = GetProductHolder();
    if (!holder || !holder->info)
        return false;
    KV4VARMACRO& variables = engine.Variables();
    AppPartition partition;
    if (PartitionAppList(holder->info, variables.GetString(L"ZKSLANG").c_str(), partition) != 0)
        return false;
    // Both are reset before the first step that can set NO_WEBCONECTED, so a 1 found afterwards
    // comes from this run.
    variables.SetString(L"NO_WEBCONECTED", L"0");
    variables.SetString(L"DL_CANCEL_EVENT", L"0");
    const std::wstring xmlFolder = variables.GetString(L"WORK_DLAPPXML_FOLDER");
    // Manage documents of an earlier run are removed before new ones are fetched; the test keeps
    // an empty path from reaching the folder deletion.
    if (!xmlFolder.empty())
        DoDeleteFolder(xmlFolder);
    // Capture mode lists the items as an offline run does, even when ONLINEFLAG is 1.
    const bool online = variables.GetUInt(L"ONLINEFLAG") == 1 && variables.GetUInt(L"CAPTUREMODE") != 1;
    if (online && !ReadWebList(engine, partition))
        return false;
    for (const AppLangInfo* variant : partition.others)
        if (!PassedOver(variables, *variant))
            MarkPresent(*variant);
    std::wstring list;
    int listed = 0;
    for (const InstallItemRow& row : InstallItems()) {
        if (!row.present)
            continue;
        const RowOutcome outcome = ListRow(engine, scriptFile, row, online);
        // ITEMLIST_APPL and its count are not written on this path and keep their earlier values,
        // while variables of rows already listed stay published.
        if (outcome == RowOutcome::Failed)
            return false;
        if (outcome == RowOutcome::PassedOver)
            continue;
        // The names are quoted and separated by commas, as in "PrinterDriver","FaxDriver"; the
        // counter is 0 only for the first, which gets no comma.
        list += (listed++ ? L",\"" : L"\"") + std::wstring(row.name) + L"\"";
    }
    variables.SetString(L"ITEMLIST_APPL", list);
    variables.SetInt(L"ITEMLIST_APPL_NUM", listed);
    // An empty list is reported through the same flag as a lost connection, offline too.
    if (listed == 0) {
        variables.SetInt(L"NO_WEBCONECTED", 1);
        return false;
    }
    return true;
}

void EraseItems(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section)
{
    std::vector<IniLine> items;
    if (!engine.IniCache().GetSection(scriptFile, section, items))
        return;
    // Each key of the named section is an item, and the item's own section tells which variables
    // to delete. Variables that ListRow adds go only if that section has a key of the same name.
    for (const IniLine& item : items) {
        std::vector<IniLine> lines;
        if (!engine.IniCache().GetSection(scriptFile, item.key, lines))
            continue;
        for (const IniLine& line : lines) {
            std::wstring key;
            ValueList values;
            // Only the key matters here, so the number of values is ignored and keys without
            // values are deleted too.
            ReadActionLine(engine.Expansion(), key, values, line);
            if (!key.empty())
                engine.Variables().Delete(item.key + L"." + key);
        }
    }
    engine.Variables().SetString(L"ITEMLIST", L"");
}

void DoInitItem(CScriptEngine& engine, const ActionCall& call)
{
    // The result is dropped; the script sees the outcome in NO_WEBCONECTED and the ITEMLIST_APPL
    // variables.
    InitItems(engine, call.file);
}

void DoEraseItem(CScriptEngine& engine, const ActionCall& call)
{
    EraseItems(engine, call.file, call.argument);
}
