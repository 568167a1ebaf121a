// The variable and registry actions: LET, DECRYPT, GET_HKCU, URLENCODE, CALC, GETSTRING_FROMLIST,
// RMBACKSLASH and DELETEREG.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#include "action_dispatch.h"

class CScriptEngine;

void DoLet(CScriptEngine& engine, const ActionCall& call);
void DoDecrypt(CScriptEngine& engine, const ActionCall& call);
void DoGetHkcu(CScriptEngine& engine, const ActionCall& call);
void DoUrlEncode(CScriptEngine& engine, const ActionCall& call);
void DoCalc(CScriptEngine& engine, const ActionCall& call);
void DoGetStringFromList(CScriptEngine& engine, const ActionCall& call);
void DoRmBackslash(CScriptEngine& engine, const ActionCall& call);
void DoDeleteReg(CScriptEngine& engine, const ActionCall& call);

void RegisterVariableActions();

// CALC's evaluation: strictly left to right on signed 32-bit values that wrap around. A division
// or remainder by 0 gives kCalcDivisionByZero, and so does a '/' or '%' read while the running
// value is that number: the evaluation stops there.
int32_t EvaluateCalcExpression(const std::wstring& expression);
// One step of it: value op number, wrapping around, never trapping (INT_MIN / -1 included).
int32_t ApplyCalcOperator(int32_t value, wchar_t op, int32_t number);
constexpr int32_t kCalcDivisionByZero = 65535;
// URLENCODE's conversion of one text (at most 511 characters out).
std::wstring UrlEncodeText(const std::wstring& text);
// DECRYPT's scrambler: every code unit XORed with the key; its own inverse.
std::wstring ScrambleText(const std::wstring& text, WORD key);

// The shipped XOR key of DECRYPT; [KELVOR] DECRYPT_KEY of the launcher INI overrides it.
constexpr WORD kDefaultDecryptKey = 0x4B56;
WORD GetDecryptKey(CScriptEngine& engine);
