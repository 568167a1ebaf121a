/*
 * Turns the per-item script variables of the install-item table into the totals, lists and flags
 * that the script shows and later steps use. A registered handler passes the engine's variables to
 * a public function, which walks the table and reads values such as PrinterDriver.SELECT. Nothing
 * is cached between calls: the shared state is the table's present flags and the variables
 * themselves. INITITEM must therefore have marked the present rows first, and a summary has to be
 * run again after a selection changes.
 */
#include "item_actions.h"

#include <algorithm>
#include <set>
#include <vector>

#include "action_dispatch.h"
#include "install_items.h"
#include "keywords.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// Replaces every weight other than 0 in an online run, so all weighted items then count alike in
// TOTALWEIGHT.
constexpr DWORD kOnlineWeight = 180;

DWORD Number(KV4VARMACRO& variables, const InstallItemRow& row, const wchar_t* key)
{
    return variables.GetUInt(ItemVariable(row, key));
}

bool Online(KV4VARMACRO& variables)
{
    return variables.GetUInt(L"ONLINEFLAG") == 1;
}

// The comma depends on the list, not on the text: an empty text added to an empty list leaves no
// trace, while "A" followed by an empty text becomes "A,".
void Append(std::wstring& list, const std::wstring& text)
{
    if (!list.empty())
        list += L",";
    list += text;
}

template <typename Visit>
void ForEachPresent(Visit visit)
{
    for (InstallItemRow& row : InstallItems())
        if (row.present)
            visit(row);
}

// The three writes that ITEMINFO and ITEMINFO_EASY share, and the sums behind them.
struct Summary {
    std::wstring installItems;
    // Only a present row that is not selected clears this, so with no present rows at all
    // ALLSELECTFLAG becomes 1.
    bool allSelected = true;
    DWORD space = 0;
};

// Steps 1, 2 and 5 for one row; false when the row is not selected.
bool Summarise(KV4VARMACRO& variables, const InstallItemRow& row, Summary& summary, DWORD& size)
{
    if (Number(variables, row, L"SELECT") == 0) {
        summary.allSelected = false;
        return false;
    }
    Append(summary.installItems, row.name);
    size = Number(variables, row, L"SIZE");
    // Online the download needs room beside the installed item: SIZE 120 and DL_SIZE 31 count as
    // 151. The caller gets the same sum through size and can split it further.
    if (Online(variables))
        size += Number(variables, row, L"DL_SIZE");
    summary.space += size;
    return true;
}

void DoItemInfo(CScriptEngine& engine, const ActionCall&) { ItemInfo(engine.Variables()); }
void DoItemInfoEasy(CScriptEngine& engine, const ActionCall&) { ItemInfoEasy(engine.Variables()); }
void DoItemInfoInstalled(CScriptEngine& engine, const ActionCall&)
{
    // The lambda holds the engine by reference, which is enough because ItemInfoInstalled uses it
    // only during the call.
    ItemInfoInstalled(engine.Variables(), [&engine](const std::wstring& text) { return engine.ExpandMacro(text); });
}
void DoInitProgress(CScriptEngine& engine, const ActionCall&) { InitProgress(engine.Variables()); }
void DoCheckAllOn(CScriptEngine& engine, const ActionCall&) { CheckAllOn(engine.Variables()); }
void DoCheckAllOff(CScriptEngine& engine, const ActionCall&) { CheckAllOff(engine.Variables()); }

}  // namespace

SelectedItems GetSelectedItems(KV4VARMACRO& variables)
{
    SelectedItems selected;
    ForEachPresent([&](const InstallItemRow& row) {
        if (Number(variables, row, L"SELECT") == 0)
            return;
        ++selected.count;
        selected.needsSupportList = selected.needsSupportList || row.needsSupportList != 0;
        selected.ownDownload = selected.ownDownload || row.ownDownload != 0;
    });
    return selected;
}

void ItemInfo(KV4VARMACRO& variables)
{
    Summary summary;
    std::wstring locations;
    std::vector<std::wstring> steps;
    DWORD driverSpace = 0, appSpace = 0, totalWeight = 0;
    bool eula = false;
    ForEachPresent([&](const InstallItemRow& row) {
        DWORD size = 0;
        if (!Summarise(variables, row, summary, size))
            return;
        if (Number(variables, row, L"EULA_NECESSITY") == 1)
            eula = true;
        DWORD weight = Number(variables, row, L"WEIGHT");
        // A weight of 0 stays 0, so such an item adds nothing online either. Weights 40, 0 and 25
        // total 65 offline and 360 online. The new weight is also written back, so that later
        // readers of the item's WEIGHT agree with TOTALWEIGHT.
        if (Online(variables) && weight != 0) {
            weight = kOnlineWeight;
            variables.SetInt(ItemVariable(row, L"WEIGHT"), static_cast<int>(kOnlineWeight));
        }
        totalWeight += weight;
        // LOCATION decides between the two partial sums, and each selected row goes into exactly
        // one, so DRVITEMSPACE and APPITEMSPACE add up to ITEMSPACE.
        if (Number(variables, row, L"LOCATION") != 0) {
            Append(locations, variables.GetString(ItemVariable(row, L"TEXT")));
            appSpace += size;
        } else {
            driverSpace += size;
        }
        const std::wstring step = variables.GetString(ItemVariable(row, L"STEPNAME"));
        // The search keeps the steps in the order of their first item; a set would sort them by
        // name. Several items may share one step, which is then listed once.
        if (std::find(steps.begin(), steps.end(), step) == steps.end())
            steps.push_back(step);
    });
    std::wstring stepList;
    for (const std::wstring& step : steps)
        Append(stepList, step);
    variables.SetString(L"INSTALLITEM", summary.installItems);
    variables.SetInt(L"ALLSELECTFLAG", summary.allSelected ? 1 : 0);
    variables.SetString(L"LOCATIONITEM", locations);
    variables.SetString(L"STEPITEM", stepList);
    variables.SetInt(L"ITEMSPACE", static_cast<int>(summary.space));
    variables.SetInt(L"DRVITEMSPACE", static_cast<int>(driverSpace));
    variables.SetInt(L"APPITEMSPACE", static_cast<int>(appSpace));
    variables.SetInt(L"TOTALWEIGHT", static_cast<int>(totalWeight));
    variables.SetInt(L"EULA_SHOW", eula ? 1 : 0);
}

void ItemInfoEasy(KV4VARMACRO& variables)
{
    Summary summary;
    ForEachPresent([&](const InstallItemRow& row) {
        DWORD size = 0;
        // The result can be ignored: an unselected row has only cleared allSelected, and the split
        // by location that needs size is not made here.
        Summarise(variables, row, summary, size);
    });
    variables.SetString(L"INSTALLITEM", summary.installItems);
    variables.SetInt(L"ALLSELECTFLAG", summary.allSelected ? 1 : 0);
    variables.SetInt(L"ITEMSPACE", static_cast<int>(summary.space));
}

// Every piece between commas counts, empty ones included: an empty INSTALLEDITEM is one empty
// piece, and it stays in the list as an empty first entry.
void ItemInfoInstalled(KV4VARMACRO& variables, const std::function<std::wstring(const std::wstring&)>& expand)
{
    // The set drops duplicates and sorts by text, so the table order is lost. With
    // "SCANNER,PRINTER" recorded earlier and FAX newly installed, the result is
    // "FAX,PRINTER,SCANNER".
    std::set<std::wstring> kinds;
    const std::wstring earlier = variables.GetString(L"INSTALLEDITEM");
    for (size_t start = 0;;) {
        const size_t comma = earlier.find(L',', start);
        kinds.insert(expand(earlier.substr(start, comma - start)));  // npos - start: to the end
        // The test comes after the insertion so that the last piece, which no comma follows, is
        // recorded too.
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    ForEachPresent([&](const InstallItemRow& row) {
        // Both flags are needed: an item that is installed but not selected now gets into the list
        // only through the earlier INSTALLEDITEM.
        if (Number(variables, row, L"SELECT") != 0 && Number(variables, row, L"INSTALLED") != 0)
            kinds.insert(row.kind);
    });
    std::wstring list;
    for (auto kind = kinds.begin(); kind != kinds.end(); ++kind)
        list += (kind == kinds.begin() ? L"" : L",") + *kind;
    variables.SetString(L"INSTALLEDITEM", list);
}

void InitProgress(KV4VARMACRO& variables)
{
    variables.SetInt(L"INSTALLEDWEIGHT", 0);
    variables.SetInt(L"INSTALLEDTIME", 0);
    DWORD count = 0, minutes = 0;
    // The remaining time is a flat estimate per item, not based on size or weight: four counted
    // items give a RESTTIME of 12 online and 8 offline.
    const DWORD perItem = Online(variables) ? 3 : 2;
    ForEachPresent([&](const InstallItemRow& row) {
        // Only an IGNORE of exactly 1 takes a selected item out of the count and the time.
        if (Number(variables, row, L"SELECT") != 0 && Number(variables, row, L"IGNORE") != 1) {
            ++count;
            minutes += perItem;
        }
    });
    variables.SetInt(L"NUMOFINSTALLITEM", static_cast<int>(count));
    variables.SetInt(L"INSTALLITEMPOS", 0);
    variables.SetInt(L"PROGRESS", 0);
    variables.SetInt(L"RESTTIME", static_cast<int>(minutes));
}

void CheckAllOn(KV4VARMACRO& variables)
{
    // Rows that fail either test keep their SELECT as it is; they are not cleared.
    ForEachPresent([&](const InstallItemRow& row) {
        if (Number(variables, row, L"ENABLE") == 1 && Number(variables, row, L"CANSELECT") == 1)
            variables.SetInt(ItemVariable(row, L"SELECT"), 1);
    });
}

void CheckAllOff(KV4VARMACRO& variables)
{
    // Unlike CheckAllOn this walks the whole table, absent rows included, and does not ask for
    // CANSELECT. An item whose ENABLE is not 1 keeps its selection.
    for (const InstallItemRow& row : InstallItems())
        if (Number(variables, row, L"ENABLE") == 1)
            variables.SetInt(ItemVariable(row, L"SELECT"), 0);
}

void RegisterItemActions()
{
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_ITEMINFO, DoItemInfo},
        {ACT_ITEMINFO_EASY, DoItemInfoEasy},
        {ACT_ITEMINFO_INSTALLED, DoItemInfoInstalled},
        {ACT_INITPROGRESS, DoInitProgress},
        {ACT_CHECK_ALLON, DoCheckAllOn},
        {ACT_CHECK_ALLOFF, DoCheckAllOff},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
}
