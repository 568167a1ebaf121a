// The few start-up variables the shell's screens rely on (source, skin, screen and message
// folders, screen size), set before the engine thread runs.
#pragma once

class CScriptEngine;

namespace shell {

void SetStartupVariables(CScriptEngine& engine);
void SetScreenVariables(CScriptEngine& engine);

}  // namespace shell
