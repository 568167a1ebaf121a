/*
 * Holds the current control host; installing null brings back the detached one.
 */
#include "control_host.h"

namespace shell {
namespace {

DetachedControlHost g_noHost;
ControlHost* g_host = &g_noHost;

}  // namespace

void SetControlHost(ControlHost* host)
{
    g_host = host ? host : &g_noHost;
}

ControlHost& Host()
{
    return *g_host;
}

}  // namespace shell
