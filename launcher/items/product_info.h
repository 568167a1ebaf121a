// The product information of the medium: the disc-information document found in SRC\CDC (or the
// newer one that a download left in LATEST_XML.PATH), kept as the program's product record, and
// the script variables made from it.
#pragma once
#include <string>

class CScriptEngine;

// Loads the document and, only when it is complete, replaces the product record and sets the
// medium-type and product variables; a missing or damaged document leaves the earlier record and
// variables as they were and gives false.
bool InitProductInfo(CScriptEngine& engine);
// The path of the document to read; false when there is none (the engine's found flag says the same).
bool FindCdInfoFile(CScriptEngine& engine, std::wstring& path);
