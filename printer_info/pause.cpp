/*
 * The real pause table blocks the calling thread through Windows' Sleep.
 */
#include "pause.h"

#include <windows.h>

namespace tess {
namespace {

void sleepFor(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

}  // namespace

PauseTable PauseTable::Real()
{
    return {sleepFor};
}

}  // namespace tess
