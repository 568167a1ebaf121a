// The language and country choice of the script: LANGUAGE switches the launcher's language,
// COUNTRY picks a country of the residence's list, SETCOUNTRYLIST names that list's countries.
#pragma once
#include "action_dispatch.h"

class CScriptEngine;

void DoLanguage(CScriptEngine& engine, const ActionCall& call);
void DoCountry(CScriptEngine& engine, const ActionCall& call);
void DoSetCountryList(CScriptEngine& engine, const ActionCall& call);
