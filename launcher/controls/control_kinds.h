// The control kinds: their numbers as screen files name them (CLASS), the operations every kind
// offers (a kind with keys of its own reads them too), and the factory's per-kind slot through
// which a control's window procedure finds its record during WM_CREATE.
#pragma once
#include <windows.h>

namespace controls {

struct DispCtrlRecord;
class SectionKeys;

enum DispCtrlKind : int {
    kKindNone = 0,
    kKindText = 1,
    kKindButton = 2,
    kKindBitmap = 3,
    kKindRadio = 4,
    kKindCheckBox = 5,
    kKindFrame = 6,
    kKindIcon = 7,
    kKindAnimation = 8,
    kKindProgress = 10,
    kKindBgColor = 13,
    kKindListBox = 128,
    kKindStdButton = 129,
    kKindRichText = 130,
    kKindEditBox = 131,
    kKindListView = 140,
};

// Standard-control wrappers (list box, button, rich text, edit box, list view).
inline bool IsStandardKind(int kind)
{
    return (kind >= kKindListBox && kind <= kKindEditBox) || kind == kKindListView;
}

// The skinned button family: bitmap button, radio button, check box.
inline bool IsSkinKind(int kind)
{
    return kind == kKindButton || kind == kKindRadio || kind == kKindCheckBox;
}

// The operations every control kind offers.
struct KindOps {
    int kind;
    bool (*create)(DispCtrlRecord& record);
    void (*draw)(DispCtrlRecord& record);
    void (*destroy)(DispCtrlRecord& record);
    // The keys only this kind reads, after the keys every control has; NULL when it has none.
    void (*readKeys)(DispCtrlRecord& record, const SectionKeys& keys) = nullptr;
};
// The kind's operations; NULL for a kind this program does not build.
const KindOps* FindKindOps(int kind);
// The record's kind reads its own keys from its section, when it has any.
void ReadKindKeys(DispCtrlRecord& record, const SectionKeys& keys);

// The record whose window is being created, per kind: found by WM_CREATE before the record knows
// its window.
void SetCreatingRecord(int kind, DispCtrlRecord* record);
DispCtrlRecord* CreatingRecord(int kind);

}  // namespace controls
