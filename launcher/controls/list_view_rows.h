// The rows of the selectable list view and what a toggle does to them: each row is an item whose
// script variables give its text, size, tooltip and whether it may change; toggling writes the
// item's ".SELECT" variable, and three items are coupled (the reading application pulls in the
// printer-driver package and the scanner driver; deselecting the first item drops the reading
// application).
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace controls {

// The script variables the list view reads and writes (the engine's store in the launcher).
class ListViewVariables {
public:
    virtual ~ListViewVariables() = default;
    virtual std::wstring Text(const std::wstring& name) = 0;
    virtual int Number(const std::wstring& name) = 0;
    virtual void SetNumber(const std::wstring& name, int value) = 0;
};

enum : int { kImageUnchecked = 0, kImageChecked = 1 };

struct ListViewRow {
    std::wstring selectName;  // the item's name + ".SELECT"
    std::wstring text;        // the item's text, with its reading in brackets when it has one
    std::wstring sizeText;    // the second column
    std::wstring tooltip;
    bool selectable = false;
    int image = kImageUnchecked;
};

struct ToggleOutcome {
    // Refused: the error box's text and caption keys of the message file; nothing changed.
    const wchar_t* refusalText = nullptr;
    const wchar_t* refusalCaption = nullptr;
    // Accepted: rows whose check-box image changed, with the new image, in the order changed.
    std::vector<std::pair<int, int>> images;
    bool postEvent = false;  // LISTSELECT_EVENT with the value "0"
    bool refused() const { return refusalText != nullptr; }
};

class ListViewRows {
public:
    // names: the item names of the TEXT list in row order. sizeFormat: the message text that
    // shows a size (its first conversion takes the item's SIZE text). firstRowToggle: the first
    // row may be changed (the install flow lets the user choose).
    void Fill(const std::vector<std::wstring>& names, ListViewVariables& vars, const std::wstring& sizeFormat,
              bool firstRowToggle);
    ToggleOutcome Toggle(int row, ListViewVariables& vars);
    const std::vector<ListViewRow>& rows() const { return rows_; }

private:
    struct Coupling {
        const wchar_t* name;
        bool found = false;
        int row = -1;
    };
    enum { kDriverPackage, kScannerDriver, kReadingApp };

    void Select(int row, bool checked, ListViewVariables& vars);
    int FindRow(const wchar_t* selectName) const;
    void Show(int row, int image, ToggleOutcome& outcome);

    std::vector<ListViewRow> rows_;
    bool firstRowToggle_ = false;
    bool firstRowSelected_ = false;
    Coupling coupling_[3] = {{L"MORDEX.SELECT"}, {L"SCANVELL.SELECT"}, {L"VESSARI.SELECT"}};
};

// The message text with its first conversion (%s, %ls, %d and the like) replaced by value and
// "%%" by "%": a text from the message file is never handed to printf as a format.
std::wstring SubstituteMessageValue(const std::wstring& format, const std::wstring& value);

}  // namespace controls
