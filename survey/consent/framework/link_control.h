// A link: an owner-drawn push button that shows its text as a link and opens its URL.
#pragma once
#include <windows.h>
#include <string>

#include "gdi_object.h"
#include "seam.h"

namespace framework {

void OpenUrlWithShell(const wchar_t* url);

// Opening a URL in the default browser: tests replace it, since a browser cannot be watched.
struct BrowserTable {
    void (*openUrl)(const wchar_t* url);
    static BrowserTable Real() { return BrowserTable{OpenUrlWithShell}; }
};
using BrowserSeam = Seam<BrowserTable>;

// Only absolute http and https URLs are links; anything else leaves the link without a target.
bool IsWebUrl(const std::wstring& url);

class LinkControl {
public:
    void Attach(HWND dialog, int id);
    // Returns false (and keeps no target) when the URL is not an absolute http or https URL.
    bool SetUrl(const std::wstring& url);
    const std::wstring& url() const { return url_; }
    void SetText(const std::wstring& text);
    // Width fitted to the text; the position stays.
    void SizeToContent();

    HWND hwnd() const { return control_; }
    int id() const { return id_; }
    // The dialog forwards its button click and owner-draw for this control.
    void OnClicked() const;
    void Draw(const DRAWITEMSTRUCT& item) const;

private:
    HWND control_ = nullptr;
    int id_ = 0;
    std::wstring url_;
    UniqueFont underlined_;
};

}  // namespace framework
