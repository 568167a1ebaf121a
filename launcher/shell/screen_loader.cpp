// Every key is read through the engine's INI cache from the current screen file; a missing
// required key logs what was missing and fails the screen, which closes the launcher.
#include "screen_loader.h"
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_ctrl.h"
#include "control_window.h"
#include "ctrl_table.h"
#include "engine_bridge.h"
#include "field_list.h"
#include "focus_keys.h"
#include "image_table.h"
#include "main_surfaces.h"
#include "screen_syntax.h"
#include "section_keys.h"
#include "debug_log.h"
#include "standard_ctrl.h"
#include "text_ctrl.h"
#include "unreadable_medium.h"

namespace shell {

using namespace controls;

namespace {

std::wstring Key(const wchar_t* section, const wchar_t* key, size_t size = 2048)
{
    return bridge::ReadKey(CurrentScreen().file.c_str(), section, key, size);
}

bool Condition(const std::wstring& value, bool fallback)
{
    if (value.empty())
        return fallback;
    return bridge::ScreenCondition(value, CurrentScreen().file);
}

// x1, y1, x2, y2, each field up to 64 characters; x against the width, y against the height.
void ParseArea(const std::wstring& text, int width, int height, RECT& area)
{
    area.left = ParseCoordinate(width, ListField(text, 1, 64).c_str());
    area.top = ParseCoordinate(height, ListField(text, 2, 64).c_str());
    area.right = ParseCoordinate(width, ListField(text, 3, 64).c_str());
    area.bottom = ParseCoordinate(height, ListField(text, 4, 64).c_str());
}

bool SetScreenCaption()
{
    std::wstring caption = Key(L"SCREEN", L"CAPTION", 128);
    if (caption.empty()) {
        KVDebugLog(L"CAPTION Key error");
        return false;
    }
    SetWindowTextW(MainWindow(), Bounded(bridge::Expand(caption), 256).c_str());
    return true;
}

// unreadable becomes the bitmap's path when the bitmap is what cannot be read.
bool LoadScreenBackground(std::wstring& unreadable)
{
    DispCtrlRecord& bg = CurrentScreen().background;
    InitDispCtrlRecord(bg);
    std::wstring section = Key(L"SCREEN", L"BACKGROUND", 256);
    if (section.empty()) {
        KVDebugLog(L"ScriptAnalysis BACKGROUND KEY error ");
        return false;
    }
    std::wstring file = Key(section.c_str(), L"FILE", 260);
    if (file.empty()) {
        KVDebugLog(L"ScriptAnalysis FILE KEY error ");
        return false;
    }
    std::wstring fill = Key(section.c_str(), L"FILLTYPE", 256);
    if (fill.empty()) {
        KVDebugLog(L"ScriptAnalysis FILLTYPE KEY error ");
        return false;
    }
    bg.file = Bounded(bridge::Expand(file), 260);
    if (GetFileAttributesW(bg.file.c_str()) == INVALID_FILE_ATTRIBUTES) {
        KVDebugLog(L"ScriptAnalysis file open error = %ls", bg.file.c_str());
        unreadable = bg.file;
        return false;
    }
    std::wstring transparent = Key(section.c_str(), L"TRANSPARENTCOLOR");
    if (!transparent.empty()) {
        bg.transparentColor = ParseColorCode(transparent.c_str(), transparent.size() + 1);
        bg.transparent = true;
    }
    std::wstring rtl = Key(section.c_str(), L"RTLREADING");
    if (!rtl.empty())
        bg.rtl = bridge::ScreenCondition(rtl, CurrentScreen().file);
    bg.window = MainWindow();
    bg.windowDC = MainWindowDC();
    bg.client = RECT{0, 0, MainWidth() - 1, MainHeight() - 1};
    bg.paint = bg.client;
    bg.stretch = fill.find(L"STRETCH") != std::wstring::npos;
    const bool loaded = ImageTable() && ImageTable()->AddTergetBmpDC(bg.file.c_str(), bg);
    PaintScreenBackground(bg, loaded);
    InvalidateIfShown(MainWindow(), nullptr, FALSE);
    return true;
}

bool CreatePainCtrlTable(const std::wstring& pains, int count)
{
    ShownScreen& s = CurrentScreen();
    PainRecord* last = nullptr;
    for (int i = 1; i <= count; ++i) {
        auto* pane = new PainRecord();
        pane->name = Bounded(bridge::Expand(ListField(pains, i, 64)), 260);
        pane->prev = last;
        (last ? last->next : s.panes) = pane;
        last = pane;
        ++s.paneCount;
        std::wstring area = Key(pane->name.c_str(), L"AREA", 1024);
        if (area.empty()) {
            KVDebugLog(L"CreatePainCtrlTable %ls SECTION  AREA error ", pane->name.c_str());
            return false;
        }
        ParseArea(area, MainWidth(), MainHeight(), pane->area);
    }
    return true;
}

bool CreateDispCtrlTable()
{
    for (PainRecord* pane = CurrentScreen().panes; pane; pane = pane->next) {
        std::wstring list = Key(pane->name.c_str(), L"CONTROL");
        if (list.empty()) {
            KVDebugLog(L"CreateDispCtrlTable %ls Control Section error ", pane->name.c_str());
            return false;
        }
        // Every field is a record, an empty one too: the ids of the controls after it keep their
        // places in the list.
        const int count = GetListFieldCount(list.c_str());
        if (count == 0)
            return false;
        DispCtrlRecord* last = nullptr;
        for (int n = 1; n <= count; ++n) {
            auto* record = new DispCtrlRecord();
            record->section = Bounded(bridge::Expand(ListField(list, n, 2048)), 256);
            record->pane = pane;
            record->prev = last;
            (last ? last->next : pane->first) = record;
            last = record;
            ++pane->count;
        }
    }
    for (PainRecord* pane = CurrentScreen().panes; pane; pane = pane->next)
        for (DispCtrlRecord* r = pane->first; r; r = r->next)
            ReadDispCtrlKeys(*r);
    return true;
}

bool LoadScreenPains()
{
    std::wstring pains = Key(L"SCREEN", L"PAIN");
    if (pains.empty()) {
        KVDebugLog(L"ScriptAnalysis PAIN KEY error ");
        return false;
    }
    const int count = GetListFieldCount(pains.c_str());
    if (count == 0) {
        KVDebugLog(L"ScriptAnalysis PAIN KEY format error");
        return false;
    }
    return CreatePainCtrlTable(pains, count) && CreateDispCtrlTable();
}

void ReadTextKeys(DispCtrlRecord& r)
{
    const wchar_t* sec = r.section.c_str();
    std::wstring text = Key(sec, L"TEXT", 4096);
    if (text.empty() && r.kind != kKindRichText && r.kind != kKindProgress)
        return;
    r.text = NewTextRecord();
    TextRecord& t = *r.text;
    t.text = r.kind == kKindListView ? ExpandListValue(TrimBlanks(text)) : bridge::Expand(TrimBlanks(text));
    std::wstring size = Key(sec, L"FONTSIZE", 4096);
    if (!size.empty())
        t.fontSize = ParseNumber(bridge::Expand(size));
    std::wstring face = Key(sec, L"FONTFACE", 4096);
    if (!face.empty()) {
        t.face = bridge::Expand(face);
    } else {
        wchar_t current[LF_FACESIZE] = {};
        if (MainWindowDC())
            GetTextFaceW(MainWindowDC(), LF_FACESIZE, current);
        t.face = current;
    }
    t.bold = Condition(Key(sec, L"FONTBOLD", 4096), false);
    auto colour = [&](const wchar_t* key, COLORREF fallback) {
        std::wstring v = Key(sec, key, 4096);
        return v.empty() ? fallback : ParseColorCode(v.c_str(), v.size() + 1);
    };
    COLORREF defaultText = r.kind == kKindButton ? RGB(255, 255, 255)
                           : MainWindowDC()      ? GetTextColor(MainWindowDC())
                                                 : RGB(0, 0, 0);
    t.textColor = colour(L"TEXTCOLOR", defaultText);
    t.shadowColor = colour(L"SHADOWCOLOR", 0);
    t.focusColor = colour(L"FOCUSCOLOR", 0xFFFFFF);
    t.disableColor = colour(L"DISABLECOLOR", RGB(209, 209, 209));
}

}  // namespace

bool ReadDispCtrlKeys(DispCtrlRecord& r)
{
    const wchar_t* sec = r.section.c_str();
    r.visible = Condition(Key(sec, L"IF"), true);
    r.kind = GetDispCtrlKind(Key(sec, L"CLASS").c_str());
    std::wstring tooltip = Key(sec, L"TOOLTIP");
    if (!tooltip.empty())
        r.tooltip = bridge::Expand(tooltip);
    r.rtl = Condition(Key(sec, L"RTLREADING"), false);
    std::wstring area = Key(sec, L"AREA");
    if (!area.empty() && r.pane) {
        const RECT& p = r.pane->area;
        RECT rel{};
        ParseArea(area, p.right - p.left + 1, p.bottom - p.top + 1, rel);
        r.area = RECT{rel.left + p.left, rel.top + p.top, rel.right + p.left, rel.bottom + p.top};
    }
    r.client = RECT{0, 0, r.area.right - r.area.left, r.area.bottom - r.area.top};
    std::wstring align = Key(sec, L"ALIGN");
    wchar_t a = align.empty() ? L'\0' : towupper(align[0]);
    r.align = a == L'C' ? 1 : a == L'R' ? 2 : 0;
    std::wstring event = Key(sec, L"EVENT");
    if (!event.empty())
        r.event = bridge::Expand(event);
    std::wstring file = Key(sec, L"FILE");
    if (!file.empty())
        r.file = bridge::Expand(file);
    r.enable = Condition(Key(sec, L"ENABLE"), true);
    std::wstring icon = Key(sec, L"ICONSIZE");
    wchar_t i = icon.empty() ? L'\0' : towupper(icon[0]);
    r.iconSize = i == L'M' ? 1 : i == L'L' ? 2 : 0;
    std::wstring defaultBtn = Key(sec, L"DEFAULTBTN");
    r.defaultBtn = defaultBtn.empty() ? 0 : ParseNumber(Bounded(bridge::Expand(defaultBtn), 64));
    if (r.defaultBtn == 1 && r.visible)
        r.focusMark = true;
    std::wstring fill = Key(sec, L"FILLTYPE");
    r.stretch = fill.empty() || (fill.size() == 7 && _wcsicmp(fill.c_str(), L"STRETCH") == 0);
    bool flag = Condition(Key(sec, L"FLAG"), false);
    r.state = InitialState(r.enable, flag);
    std::wstring transparent = Key(sec, L"TRANSPARENTCOLOR");
    if (!transparent.empty()) {
        r.transparentColor = ParseColorCode(transparent.c_str(), transparent.size() + 1);
        r.transparent = true;
    }
    std::wstring bgColour = Key(sec, L"BGWINDOW_COLOR");
    if (!bgColour.empty())
        r.bgWindowColor = ParseColorCode(bgColour.c_str(), bgColour.size() + 1);
    ReadTextKeys(r);
    ReadKindKeys(r, SectionKeys(CurrentScreen().file, r.section));
    if (r.text) {
        std::wstring def = Key(sec, L"DEFAULT", 260);
        if (!def.empty()) {
            // A list with a default is compared item by item: quotes count as blanks there.
            for (wchar_t& c : r.text->text)
                c = c == L'"' ? L' ' : c;
            r.listPos = GetListIndex(r.text->text.c_str(), Bounded(ExpandListValue(def), 260).c_str());
        }
    }
    return true;
}

// A control whose window cannot be made stays without one; the screen goes on, and nothing is
// logged.
int CreateDispCtrl(DispCtrlRecord& r)
{
    const KindOps* ops = FindKindOps(r.kind);
    if (!ops)
        return 1;
    SetCreatingRecord(r.kind, &r);
    ops->create(r);
    SetCreatingRecord(r.kind, nullptr);
    return 1;
}

namespace {

// Skins that the screen just built took up again stay; the rest of the old screen's go now.
class RetiredImagesSweep {
public:
    RetiredImagesSweep() = default;
    ~RetiredImagesSweep()
    {
        if (ImageTable())
            ImageTable()->ReleaseRetired();
    }
    RetiredImagesSweep(const RetiredImagesSweep&) = delete;
    RetiredImagesSweep& operator=(const RetiredImagesSweep&) = delete;
};

// A screen that cannot be built ends the run; the file to blame is kept for the message that
// tells the user so once the window has closed.
int FailScreen(const std::wstring& unreadable)
{
    NoteUnreadableFile(unreadable);
    SendMessageW(MainWindow(), WM_VIEW_SCREENFAILED, 0, 0);
    return 0;
}

}  // namespace

int ScriptAnalysis(const std::wstring& screenFile)
{
    RetiredImagesSweep sweep;
    ShownScreen& s = CurrentScreen();
    if (screenFile.size() >= 260)
        return 0;
    s.file = screenFile;
    std::wstring unreadable = s.file;
    // An unreadable screen file ends the run like any failed screen: a blank window that
    // ignores input would leave the user with nothing to do.
    HANDLE file = CreateFileW(s.file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        KVDebugLog(L"ScriptAnalysis file open error = %ls", s.file.c_str());
        return FailScreen(unreadable);
    }
    CloseHandle(file);
    if (!SetScreenCaption())
        return FailScreen(unreadable);
    if (!LoadScreenBackground(unreadable)) {
        KVDebugLog(L"BACKGROUND Key error");
        return FailScreen(unreadable);
    }
    if (!LoadScreenPains()) {
        FreeDispCtrlTable();
        return FailScreen(unreadable);
    }
    ClearWindowFlags();
    int id = 6000;
    for (PainRecord* pane = s.panes; pane; pane = pane->next)
        for (DispCtrlRecord* r = pane->first; r; r = r->next)
            r->id = id++;
    for (PainRecord* pane = s.panes; pane; pane = pane->next)
        for (DispCtrlRecord* r = pane->first; r; r = r->next)
            CreateDispCtrl(*r);
    SendMessageW(MainWindow(), WM_VIEW_SCREENBUILT, 0, 0);
    return 1;
}

DispCtrlRecord* ResetDispCtrl(DispCtrlRecord* record, int keptFocusId)
{
    DispCtrlRecord* next = record->next;
    DispCtrlRecord* prev = record->prev;
    PainRecord* pane = record->pane;
    std::wstring section = record->section;
    int id = record->id;
    DestroyDispCtrl(record, false);
    InitDispCtrlRecord(*record);
    record->next = next;
    record->prev = prev;
    record->pane = pane;
    record->section = section;
    record->id = id;
    ReadDispCtrlKeys(*record);
    // One control holds the focus: the mark DEFAULTBTN gives goes when another control holds it,
    // before or after this one in screen order.
    if ((keptFocusId && keptFocusId != id) || FindFocusHolder(record))
        record->focusMark = false;
    return next;
}

namespace {

// The launcher's focus inside a pane that is rebuilt: the standard control with the focus flag and
// the push button that the main window gives the focus back to. The reset takes their windows and
// kind data but keeps their records, so they are noted by id and given back once the pane is
// built again.
struct PaneFocus {
    int flaggedId = 0;
    int lastButtonId = 0;
};

PaneFocus NotePaneFocus(const PainRecord& pane)
{
    PaneFocus kept;
    for (DispCtrlRecord* r = pane.first; r; r = r->next) {
        const StandardCtrlData* data = StandardData(*r);
        if (!data)
            continue;
        if (data->focus && !kept.flaggedId)
            kept.flaggedId = r->id;
        if (r->kind == kKindStdButton && data->child && data->child == LastFocusWindow())
            kept.lastButtonId = r->id;
    }
    return kept;
}

DispCtrlRecord* FindInPane(const PainRecord& pane, int id)
{
    for (DispCtrlRecord* r = pane.first; id && r; r = r->next)
        if (r->id == id)
            return r;
    return nullptr;
}

// A control that cannot take the focus any more (hidden or disabled by the rebuild) passes it on to
// its neighbour, as a disabled skin control does.
void GiveBackPaneFocus(const PainRecord& pane, const PaneFocus& kept)
{
    if (DispCtrlRecord* button = FindInPane(pane, kept.lastButtonId); button && StandardData(*button))
        SetLastFocusWindow(StandardData(*button)->child);
    DispCtrlRecord* flagged = FindInPane(pane, kept.flaggedId);
    if (!flagged)
        return;
    if (GetFocusKind(*flagged) == 2)
        SetStandardFocusFlag(*flagged, true);
    else
        FocusAwayFromCtrl(flagged);
}

}  // namespace

int RedrawPain(const std::wstring& name)
{
    RetiredImagesSweep sweep;
    PainRecord* pane = CurrentScreen().panes;
    for (; pane; pane = pane->next)
        if (pane->name.size() == name.size() && _wcsicmp(pane->name.c_str(), name.c_str()) == 0)
            break;
    if (!pane)
        return 0;
    const PaneFocus kept = NotePaneFocus(*pane);
    for (DispCtrlRecord* r = pane->first; r;)
        r = ResetDispCtrl(r, kept.flaggedId);
    DispCtrlRecord* disabledFocus = nullptr;
    for (DispCtrlRecord* r = pane->first; r; r = r->next) {
        CreateDispCtrl(*r);
        if (r->focusMark && IsDisabledState(r->state))
            disabledFocus = r;
    }
    if (disabledFocus) {
        FocusAwayFromCtrl(disabledFocus);
        disabledFocus->focusMark = false;
    }
    GiveBackPaneFocus(*pane, kept);
    return 1;
}

}  // namespace shell
