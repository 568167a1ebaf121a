// The installer's texts from MESSAGE.INI and its message boxes.
#pragma once
#include <windows.h>
#include <map>
#include <string>

std::wstring FillPlaceholders(const std::wstring& text, const std::wstring& value, int most);

class InstallerMessages {
public:
    // programFolder ends with a backslash; languageId picks the language folder. The texts of
    // the final and the in-use messages are read here: an uninstall may remove the catalogue.
    void Load(const std::wstring& programFolder, LANGID languageId);
    std::wstring Text(const wchar_t* key) const;
    // The key's text with each %s replaced by the application name in turn.
    std::wstring TextWithAppName(const wchar_t* key) const;
    const std::wstring& appName() const { return appName_; }
    const std::wstring& path() const { return path_; }

    // With right-to-left reading and right alignment when the catalogue asks for them.
    UINT BoxStyle(UINT flags) const;
    int Show(const std::wstring& text, const std::wstring& caption, UINT flags) const;
    void ShowError(const wchar_t* key) const;

private:
    std::wstring path_;
    bool rightToLeft_ = false;
    std::wstring appName_;
    std::map<std::wstring, std::wstring> kept_;
};
