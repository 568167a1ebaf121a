// The factory's tables: the kinds this program builds and the per-kind slot of the record whose
// window is being created.
#include "control_kinds.h"

namespace shell {

const KindOps* TextKindOps();
const KindOps* ButtonKindOps();
const KindOps* RadioKindOps();
const KindOps* CheckBoxKindOps();

namespace {

DispCtrlRecord* g_creating[256] = {};

}  // namespace

const KindOps* FindKindOps(int kind)
{
    const KindOps* all[] = {TextKindOps(), ButtonKindOps(), RadioKindOps(), CheckBoxKindOps()};
    for (const KindOps* ops : all)
        if (ops->kind == kind)
            return ops;
    return nullptr;
}

void SetCreatingRecord(int kind, DispCtrlRecord* record)
{
    g_creating[kind & 0xFF] = record;
}

DispCtrlRecord* CreatingRecord(int kind)
{
    return g_creating[kind & 0xFF];
}

}  // namespace shell
