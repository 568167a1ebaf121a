// Tessline's pauses: between progress reports of a command and before the retry of a timed-out
// job. One seam, so tests see the pause asked for instead of waiting it out.
#pragma once
#include <cstdint>

#include "seam.h"

namespace tess {

struct PauseTable {
    void (*pause)(uint32_t milliseconds);

    static PauseTable Real();  // Sleep
};

using PauseSeam = Seam<PauseTable>;

inline void pauseFor(uint32_t milliseconds)
{
    PauseSeam::Get().pause(milliseconds);
}

}  // namespace tess
