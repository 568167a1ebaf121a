// INITITEM and ERASEITEM: the list of install items that this medium and the web offer, published
// to the script as <item>.<KEY> variables and in ITEMLIST_APPL, and the removal of those variables.
// Besides the download size in thirds of a megabyte (<item>.DL_SIZE), an online run records the
// package's exact byte count (<item>.DL_BYTES), against which the downloaded file is checked. The
// manage documents arrive through the item host; the connection state is the machine table's.
#pragma once
#include <windows.h>

#include "action_dispatch.h"

class CScriptEngine;

// INITITEM on the script file: true when at least one item was listed.
bool InitItems(CScriptEngine& engine, const std::wstring& scriptFile);
// ERASEITEM with the section that names the items.
void EraseItems(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section);

void DoInitItem(CScriptEngine& engine, const ActionCall& call);
void DoEraseItem(CScriptEngine& engine, const ActionCall& call);
