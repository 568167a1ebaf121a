/*
 * Reads texts from the MESSAGE.INI of one language folder and shows them in message boxes. Load
 * must run first: it sets the path, the reading direction, the application name and the few texts
 * kept in memory, and Text looks among those before it reads the file.
 */
#include "installer_messages.h"

#include "language_table.h"
#include "message_catalog.h"

namespace {

// Shown at a point where an uninstall may already have deleted the catalogue.
const wchar_t* const kKeptKeys[] = {L"PSVI03", L"PSVI04", L"PSVI05", L"PSVI08"};

}  // namespace

void InstallerMessages::Load(const std::wstring& programFolder, LANGID languageId)
{
    path_ = programFolder + L"RES\\MESSAGE\\" + survey::LanguageFolderForId(languageId) + L"\\MESSAGE.INI";
    rightToLeft_ = survey::ReadRightToLeftInteger(path_);
    // Emptied before the first Text call, so a second Load does not return texts of the earlier
    // language.
    kept_.clear();
    appName_ = Text(L"APPNAME");
    // C++17 evaluates Text(key) before kept_[key] inserts its entry; in the other order Text would
    // find the new empty entry and return it.
    for (const wchar_t* key : kKeptKeys)
        kept_[key] = Text(key);
}

std::wstring InstallerMessages::Text(const wchar_t* key) const
{
    auto kept = kept_.find(key);
    if (kept != kept_.end())
        return kept->second;
    return survey::ReadMessageString(path_, key, survey::MessageForm::Plain, survey::kNoOutputLimit);
}

// Catalogue texts are data, never a format: %s (or %ls) takes the application name, %% is a
// percent sign, anything else stays as written, so a stray %n or %x does nothing.
std::wstring FillPlaceholders(const std::wstring& text, const std::wstring& value, int most)
{
    std::wstring out;
    int filled = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A percent sign at the very end has no partner and is copied as written.
        bool percent = text[i] == L'%' && i + 1 < text.size();
        if (percent && text[i + 1] == L'%') {
            out += L'%';
            ++i;
        } else if (percent && filled < most && (text[i + 1] == L's' || text[i + 1] == L'S')) {
            // The inserted value is not scanned again. With "App" and most 2, "%s: 100%% %s %s"
            // becomes "App: 100% App %s".
            out += value;
            ++filled;
            ++i;
        } else if (percent && filled < most && text[i + 1] == L'l' && i + 2 < text.size() && text[i + 2] == L's') {
            out += value;
            ++filled;
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::wstring InstallerMessages::TextWithAppName(const wchar_t* key) const
{
    return FillPlaceholders(Text(key), appName_, 2);
}

UINT InstallerMessages::BoxStyle(UINT flags) const
{
    return rightToLeft_ ? flags | MB_RTLREADING | MB_RIGHT : flags;
}

int InstallerMessages::Show(const std::wstring& text, const std::wstring& caption, UINT flags) const
{
    return MessageBoxW(nullptr, text.c_str(), caption.c_str(), BoxStyle(flags));
}

void InstallerMessages::ShowError(const wchar_t* key) const
{
    Show(TextWithAppName(key), appName_, MB_OK | MB_ICONERROR);
}
