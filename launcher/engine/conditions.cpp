// Condition evaluation: one table row per operator (argument count and test), read by one loop.
#include "conditions.h"

#include <cwchar>
#include <cwctype>
#include <vector>

#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "keywords.h"
#include "language_variables.h"
#include "path_helpers.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"

namespace {

constexpr size_t kPathChars = 260;

// Lives for one test only: it holds references to the script file name and the values of the
// current line. Arg expands the value anew at each call and does not check the index; the
// valuesNeeded check in EvaluateCondition keeps it in range.
struct ConditionContext {
    CScriptEngine& engine;
    const std::wstring& scriptFile;
    const ValueList& values;
    std::wstring Arg(size_t index) const { return engine.ExpandMacro(values[index]); }
    DWORD Number(size_t index) const { return ToUInt(Arg(index)); }
};

using ConditionTest = bool (*)(const ConditionContext&);

struct ConditionRule {
    int id;
    size_t valuesNeeded;
    ConditionTest test;
};

// The unsigned numbers are compared as signed ones, so 0xFFFFFFFF counts as -1 and is less than 0.
// The result is -1, 0 or 1, and the six numeric operators differ only in how they test it against
// 0.
int CompareNumbers(const ConditionContext& c)
{
    const int a = static_cast<int>(c.Number(0));
    const int b = static_cast<int>(c.Number(1));
    return a < b ? -1 : (a > b ? 1 : 0);
}

// A new operator needs one row here. valuesNeeded must cover the highest index its test passes to
// Arg or Number, since nothing else guards the access. For the length operator the limit itself is
// still allowed: with 5, a text of 5 characters gives false and one of 6 gives true.
const ConditionRule kConditionRules[] = {
    {COND_IFEXIST, 1, [](const ConditionContext& c) { return ExistsFileInPattern(c.Arg(0)); }},
    {COND_IFNOTEXIST, 1, [](const ConditionContext& c) { return !ExistsFileInPattern(c.Arg(0)); }},
    {COND_IFEXISTDIR, 1, [](const ConditionContext& c) { return ExistsDirectory(c.Arg(0)); }},
    {COND_IFNOTEXISTDIR, 1, [](const ConditionContext& c) { return !ExistsDirectory(c.Arg(0)); }},
    {COND_IFEXISTFILE, 1,
     [](const ConditionContext& c) { return ExistsRegionFile(c.engine, c.scriptFile, c.Arg(0)); }},
    {COND_IFINVARIDCHAR, 1, [](const ConditionContext& c) { return HasInvalidChar(c.Arg(0)); }},
    {COND_IFINVARIDSPECIALCHAR, 1, [](const ConditionContext& c) { return HasInvalidSpecialChar(c.Arg(0)); }},
    {COND_IFINVARIDSTRLEN, 2, [](const ConditionContext& c) { return c.Arg(0).size() > c.Number(1); }},
    {COND_IFINVARIDPATHFORMAT, 1, [](const ConditionContext& c) { return IsInvalidPathFormat(c.Arg(0)); }},
    {COND_IF, 2, [](const ConditionContext& c) { return _wcsicmp(c.Arg(0).c_str(), c.Arg(1).c_str()) == 0; }},
    {COND_IFNOT, 2, [](const ConditionContext& c) { return _wcsicmp(c.Arg(0).c_str(), c.Arg(1).c_str()) != 0; }},
    {COND_IFEQ, 2, [](const ConditionContext& c) { return CompareNumbers(c) == 0; }},
    {COND_IFNE, 2, [](const ConditionContext& c) { return CompareNumbers(c) != 0; }},
    {COND_IFGT, 2, [](const ConditionContext& c) { return CompareNumbers(c) > 0; }},
    {COND_IFGE, 2, [](const ConditionContext& c) { return CompareNumbers(c) >= 0; }},
    {COND_IFLT, 2, [](const ConditionContext& c) { return CompareNumbers(c) < 0; }},
    {COND_IFLE, 2, [](const ConditionContext& c) { return CompareNumbers(c) <= 0; }},
    {COND_IFSAMEDRIVE, 2, [](const ConditionContext& c) { return IsSameDrive(c.Arg(0), c.Arg(1)); }},
    {COND_IFNOTSAMEDRIVE, 2, [](const ConditionContext& c) { return !IsSameDrive(c.Arg(0), c.Arg(1)); }},
    {COND_IFWRITABLEPATH, 1, [](const ConditionContext& c) { return IsWritablePath(c.Arg(0)); }},
};

const ConditionRule* FindRule(int id)
{
    for (const ConditionRule& rule : kConditionRules)
        if (rule.id == id)
            return &rule;
    return nullptr;
}

void LogBadLine(CScriptEngine& engine, const std::wstring& file, const std::wstring& section,
                const std::wstring& key, const wchar_t* complaint)
{
    engine.Log(L"[" + file + L"," + section + L"] " + key + complaint + L"\n");
}

}  // namespace

// term holds the AND of the current group and result the OR of the groups already closed. For a
// false line, OR, then a true line: term turns false, OR stores false in result and sets term back
// to true, the last line keeps it true, and the section is true.
bool EvaluateCondition(const std::wstring& section, CScriptEngine& engine, const std::wstring& scriptFile)
{
    if (_wcsicmp(section.c_str(), L"TRUE") == 0)
        return true;
    if (_wcsicmp(section.c_str(), L"FALSE") == 0)
        return false;
    std::vector<IniLine> lines;
    // A section that is not found is false, while one that exists without lines is true. The file
    // name is expanded for the lookup; the section name is used as given.
    if (!engine.IniCache().GetSection(engine.ExpandMacro(scriptFile), section, lines)) {
        engine.Log(L"EvaluateCondition [" + scriptFile + L"," + section + L"] is not found.\n");
        return false;
    }
    bool result = false;
    // Starting at true makes the first line decide the group alone, and it is also what makes an
    // empty section true.
    bool term = true;
    for (const IniLine& line : lines) {
        if (IsBlankKey(line))
            continue;
        const int id = engine.ConditionTable().Lookup(line.key);
        if (id == COND_OR) {
            result = result || term;
            term = true;
            continue;
        }
        const ConditionRule* rule = FindRule(id);
        // A line that is skipped here or for missing values is logged and leaves term as it was;
        // the lines after it are still tested.
        if (!rule) {
            LogBadLine(engine, scriptFile, section, line.key,
                       line.values.size() < 2 ? L" is INVALID operator or missing parameter." : L" is INVALID operator.");
            continue;
        }
        if (line.values.size() < rule->valuesNeeded) {
            LogBadLine(engine, scriptFile, section, line.key, L" is INVALID operator or missing parameter.");
            continue;
        }
        // Every line of a group is tested, also after the group turned false: IFEXISTFILE sets
        // the language variables as it resolves its file.
        const ConditionContext context{engine, scriptFile, line.values};
        // The test stands left of && on purpose: with the operands swapped, a false term would
        // skip the call and with it the side effects of the test.
        term = rule->test(context) && term;
    }
    return result || term;
}

// Without an engine every condition is false, even the name TRUE, because EvaluateCondition is not
// reached.
bool EvaluateScreenCondition(const std::wstring& section, const std::wstring& screenFile)
{
    CScriptEngine* engine = GetScriptEngine();
    return engine ? EvaluateCondition(section, *engine, screenFile) : false;
}

bool ExistsDirectory(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so the directory bit alone would also be found for
    // a path that does not exist. The comparison has to stay.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Colon and backslash are missing from this set because they are legal at certain places in a
// path; HasInvalidSpecialChar checks where they stand.
bool HasInvalidChar(const std::wstring& text)
{
    return text.find_first_of(L"\"*,/;<>?|") != std::wstring::npos;
}

// A colon is accepted only as the second character, and two backslashes in a row are refused
// anywhere, also at the start. C:\a passes; C:\a\\b, ab:c and \\server\share do not.
bool HasInvalidSpecialChar(const std::wstring& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L':' && i != 1)
            return true;
        if (text[i] == L'\\' && i > 0 && text[i - 1] == L'\\')
            return true;
    }
    return false;
}

bool IsInvalidPathFormat(const std::wstring& path)
{
    if (path.size() >= kPathChars || path.size() < 3 || path[1] != L':' || path[2] != L'\\')
        return true;
    return !iswalpha(path[0]);
}

namespace {

// Attributes do not tell whether the user may write, so a file is really created in the folder and
// removed again. Only the creation decides the result; a failed deletion does not change it.
bool ProbeWritableFolder(const std::wstring& folder)
{
    const std::wstring probe = folder + L"\\KV4.tmp";
    win::UniqueFile file(CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    // The handle has to be closed before the deletion: the file was opened without
    // FILE_SHARE_DELETE, so DeleteFileW would fail while it is open.
    file.reset();
    DeleteFileW(probe.c_str());
    return true;
}

}  // namespace

bool IsWritablePath(const std::wstring& path)
{
    if (path.size() >= kPathChars || path.size() < 3 || path[1] != L':' || path[2] != L'\\')
        return false;
    // The first three characters are the drive root with its backslash, the form GetDriveTypeW
    // expects. Removable, network and optical drives are refused here before the path itself is
    // looked at.
    if (GetDriveTypeW(path.substr(0, 3).c_str()) != DRIVE_FIXED)
        return false;
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW(path.c_str(), &data));
    if (find)
        return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? ProbeWritableFolder(path) : false;
    // Read straight after the failed search, before another API call can replace the code. A path
    // that does not exist yet counts as writable; other errors, such as denied access, make it
    // false.
    const DWORD error = GetLastError();
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
}

// The section names its file through FILE and REGION, and ResolveRegionFile turns both into one
// path. An empty path means false. The expanded script file name is used for both lookups.
bool ExistsRegionFile(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section)
{
    CIniCache& cache = engine.IniCache();
    const std::wstring file = engine.ExpandMacro(scriptFile);
    const std::wstring fileValue = cache.GetString(file, section, L"FILE");
    ValueList regions;
    cache.GetValues(file, section, L"REGION", regions);
    const std::wstring path = ResolveRegionFile(engine, file, fileValue, regions);
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
