// The factory's tables: the kinds this program builds, their own keys and the per-kind slot of the
// record whose window is being created.
#include "control_kinds.h"
#include "disp_ctrl_record.h"

namespace controls {

// Finds the operations of a control kind by its number and keeps, per kind, the record whose
// window is being created. ReadKindKeys relies on FindKindOps, so a kind missing from its table
// reads no keys of its own. A creating slot holds a single pointer: setting it again for the same
// kind replaces the earlier record.
const KindOps* TextKindOps();
const KindOps* ButtonKindOps();
const KindOps* RadioKindOps();
const KindOps* CheckBoxKindOps();
const KindOps* BitmapKindOps();
const KindOps* FrameKindOps();
const KindOps* IconKindOps();
const KindOps* AnimationKindOps();
const KindOps* StepProgressKindOps();
const KindOps* BgColorKindOps();
const KindOps* ListBoxKindOps();
const KindOps* PushButtonKindOps();
const KindOps* RichTextKindOps();
const KindOps* EditBoxKindOps();
const KindOps* ListViewKindOps();

namespace {

DispCtrlRecord* g_creating[256] = {};

}  // namespace

const KindOps* FindKindOps(int kind)
{
    // Filled on the first call rather than at program start, so it does not depend on the order in
    // which other files initialise their statics.
    static const KindOps* const all[] = {
        TextKindOps(),          ButtonKindOps(),   BitmapKindOps(),    RadioKindOps(),
        CheckBoxKindOps(),      FrameKindOps(),    IconKindOps(),      AnimationKindOps(),
        StepProgressKindOps(),  BgColorKindOps(),  ListBoxKindOps(),   PushButtonKindOps(),
        RichTextKindOps(),      EditBoxKindOps(),  ListViewKindOps(),
    };
    for (const KindOps* ops : all)
        if (ops->kind == kind)
            return ops;
    return nullptr;
}

void ReadKindKeys(DispCtrlRecord& record, const SectionKeys& keys)
{
    const KindOps* ops = FindKindOps(record.kind);
    if (ops && ops->readKeys)
        ops->readKeys(record, keys);
}

void SetCreatingRecord(int kind, DispCtrlRecord* record)
{
    // The mask keeps the index within the 256 slots: kind 140 uses slot 140, while 256 would share
    // slot 0.
    g_creating[kind & 0xFF] = record;
}

DispCtrlRecord* CreatingRecord(int kind)
{
    return g_creating[kind & 0xFF];
}

}  // namespace controls
