// The coupling is kept with the rows it points into: a list view of another screen starts with
// nothing found, so a row index never outlives the rows it was taken from.
#include "list_view_rows.h"
#include <cwchar>

namespace controls {
namespace {

constexpr size_t kNameLimit = 1024;
constexpr size_t kTextLimit = 2048;
constexpr size_t kSizeLimit = 64;

// The limit counts a terminating null as a C buffer would, so at most limit - 1 characters stay: a
// limit of 64 keeps 63.
std::wstring Bounded(std::wstring text, size_t limit)
{
    if (text.size() >= limit)
        text.resize(limit - 1);
    return text;
}

bool IsConversionLetter(wchar_t c)
{
    return wcschr(L"sSdiuxXc", c) != nullptr;
}

// Length of a printf conversion starting at text[i] == '%' (flags, width, precision and
// a length modifier before the letter), or 0 when none follows.
size_t ConversionLength(const std::wstring& text, size_t i)
{
    // For "%ls" at i = 0, j passes the 'l' and stops at the 's' on index 2, which gives a length
    // of 3. "100% " gives 0, as the text ends before a letter is met.
    size_t j = i + 1;
    while (j < text.size() && wcschr(L"-+ #0123456789.hlLI", text[j]))
        ++j;
    return j < text.size() && IsConversionLetter(text[j]) ? j - i + 1 : 0;
}

}  // namespace

std::wstring SubstituteMessageValue(const std::wstring& format, const std::wstring& value)
{
    std::wstring out;
    bool substituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out.push_back(L'%');
            ++i;
            continue;
        }
        // Only the first conversion takes the value; later ones are copied as they stand, so "%s
        // of %s" with "5 MB" becomes "5 MB of %s".
        size_t length = substituted ? 0 : ConversionLength(format, i);
        if (length == 0) {
            out.push_back(L'%');
            continue;
        }
        out += value;
        substituted = true;
        // The loop's own ++i steps over the last character of the conversion.
        i += length - 1;
    }
    return out;
}

void ListViewRows::Fill(const std::vector<std::wstring>& names, ListViewVariables& vars,
                        const std::wstring& sizeFormat, bool firstRowToggle)
{
    rows_.clear();
    firstRowToggle_ = firstRowToggle;
    firstRowSelected_ = false;
    for (Coupling& c : coupling_)
        c.found = false, c.row = -1;
    for (const std::wstring& field : names) {
        std::wstring name = Bounded(field, kNameLimit);
        ListViewRow row;
        row.text = Bounded(vars.Text(name + L".TEXT"), kTextLimit);
        std::wstring reading = vars.Text(name + L".RUBI");
        // Bounded again, because the added reading can push a text that already fitted past the
        // limit.
        if (!reading.empty())
            row.text = Bounded(row.text + L" (" + reading + L")", kTextLimit);
        row.selectable = vars.Number(name + L".CANSELECT") != 0;
        row.selectName = name + L".SELECT";
        // A row that may not change shows unchecked even when its variable is 1; the variable
        // itself is left alone.
        row.image = row.selectable && vars.Number(row.selectName) == 1 ? kImageChecked : kImageUnchecked;
        row.sizeText = Bounded(SubstituteMessageValue(sizeFormat, vars.Text(name + L".SIZE")), kSizeLimit);
        row.tooltip = vars.Text(name + L".TOOLTIP");
        rows_.push_back(std::move(row));
    }
}

// Compares the whole name, ".SELECT" included; with duplicate items the first row wins, and -1
// means the item is not listed.
int ListViewRows::FindRow(const wchar_t* selectName) const
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].selectName == selectName)
            return static_cast<int>(i);
    return -1;
}

void ListViewRows::Show(int row, int image, ToggleOutcome& outcome)
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return;
    // The stored image must change together with the reported one, since the next Toggle reads it
    // to choose its direction.
    rows_[row].image = image;
    outcome.images.emplace_back(row, image);
}

// Writes variables and coupling state only; Toggle updates the images afterwards. The row is used
// unchecked as an index, so the caller must have tested its range.
void ListViewRows::Select(int row, bool checked, ListViewVariables& vars)
{
    const std::wstring& name = rows_[row].selectName;
    if (checked) {
        vars.SetNumber(name, 1);
        if (row == 0)
            firstRowSelected_ = true;
        if (name == coupling_[kReadingApp].name) {
            // Toggle shows the coupled driver rows as checked only while this flag is set.
            firstRowSelected_ = true;
            for (int c : {kDriverPackage, kScannerDriver}) {
                int found = FindRow(coupling_[c].name);
                // An item that is not in the list keeps its variable untouched.
                if (found < 0)
                    continue;
                coupling_[c].found = true;
                coupling_[c].row = found;
                vars.SetNumber(coupling_[c].name, 1);
            }
        }
        return;
    }
    vars.SetNumber(name, 0);
    int reading = FindRow(coupling_[kReadingApp].name);
    // Without a listed reading application there is nothing to drop, and the flag stays as it was.
    if (row == 0 && reading >= 0) {
        firstRowSelected_ = false;
        coupling_[kReadingApp].found = true;
        coupling_[kReadingApp].row = reading;
        vars.SetNumber(coupling_[kReadingApp].name, 0);
    }
}

ToggleOutcome ListViewRows::Toggle(int row, ListViewVariables& vars)
{
    ToggleOutcome outcome;
    // Also takes the -1 the list view passes when no row is active: the outcome is then neither
    // refused nor posts an event.
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return outcome;
    // Tested before selectable, so this message wins when both refusals apply to the first row.
    if (row == 0 && !firstRowToggle_) {
        outcome.refusalText = L"KVM1454";
        outcome.refusalCaption = L"KVM0101";
        return outcome;
    }
    if (!rows_[row].selectable) {
        outcome.refusalText = L"KVM1682";
        outcome.refusalCaption = L"KVM1681";
        return outcome;
    }
    int image = rows_[row].image == kImageChecked ? kImageUnchecked : kImageChecked;
    Select(row, image == kImageChecked, vars);
    outcome.postEvent = true;
    Show(row, image, outcome);
    Coupling& readingApp = coupling_[kReadingApp];
    if (!readingApp.found) {
        int found = FindRow(readingApp.name);
        if (found >= 0)
            readingApp.found = true, readingApp.row = found;
    }
    // Read after Select so that it sees the values just written. With VESSARI.SELECT on row 2,
    // unchecking row 0 sets it to 0 and clears the flag, and images becomes {0, 0}, {2, 0}.
    int readingSelected = vars.Number(readingApp.name);
    if (readingSelected == 1 && firstRowSelected_)
        for (int c : {kDriverPackage, kScannerDriver})
            if (coupling_[c].found)
                Show(coupling_[c].row, kImageChecked, outcome);
    if (readingSelected == 0 && !firstRowSelected_ && readingApp.found)
        Show(readingApp.row, kImageUnchecked, outcome);
    return outcome;
}

}  // namespace controls
