// Stand-in for the maker's command transport QalvoNorrow.dll, carrying a simulated printer.
// Transport entry points (C calling convention): Initialize, SendCommand, Terminate,
// freeCommandResponse, with the records of printer_info/transport_api.h.
//
// Test control, from code (exports, C calling convention; load QalvoNorrow.dll by the same
// path the library uses so that both see one printer):
//   simReset()                         defaults, empty transcript, no faults (no settings file read)
//   simSet(key, value)                 1 when the key is known; see the settings below
//   simLoadSettings(path)              reads section [printer] of an INI file (key=value lines)
//   simCommandCount(), simCommandAt(i, buffer, capacity)
//                                      transcript lines "service/Operation name=value ... #data=N #flags=0x..";
//                                      simCommandAt returns the length needed including the NUL
//   simOutstandingResponses()          response arrays handed out and not yet freed
//   simOpenHandles()                   transport handles initialised and not terminated
//   simLastQuestionnaire(buffer, capacity)
//                                      deciphered body of the last accepted SendData (size, -1 none)
//   simLastAddress(buffer, capacity)   address text of the last Initialize; returns its type
// Without code: at load the printer reads the file that the environment variable
// QALVO_NORROW_SIM names, else "QalvoNorrowSim.ini" beside the DLL when present, section
// [printer]. Settings (defaults in brackets):
//   status [idle]  auth_type [password]  encryption_type [aes128]  questionnaire_record_type [xml]
//   questionnaire_type [ENQ_TYPE1]  agreement_type [typeB]  support_data_format [xml,bin]
//     (the value <none> leaves the element out of the answer)
//   password []  require_auth [0]  record [an XML text]  record_size [0: use record]
//   record_format [xml]  record_key [record=pli-key-1]  cipher [4]  key_index [3]
//   block_size [1024]  checksum [cumulative|perblock|none]  tamper_block [-1]
//   datasize_override []  challenge [random]  omit_jobid [0]  hooks [0: only data-size hooks]
//   security_file [ormisec.ini beside the DLL]  cipher_params_extra []
//   delay_ms [0: each command is answered after this many milliseconds, at most 60000]
//   fault.<Operation> = <transport code>[x<count>] | noresponse | noresponse-expected
//   ng.<Operation> = <detail> (empty: NG without detail)
//   response.<Operation> = <ormi:response value> (<none> drops it)
#pragma once
#include <wchar.h>

#include "transport_api.h"

#ifdef __cplusplus
extern "C" {
#endif
void __cdecl simReset(void);
int __cdecl simSet(const wchar_t* key, const wchar_t* value);
int __cdecl simLoadSettings(const wchar_t* path);
int __cdecl simCommandCount(void);
int __cdecl simCommandAt(int index, wchar_t* buffer, unsigned int capacity);
int __cdecl simOutstandingResponses(void);
int __cdecl simOpenHandles(void);
int __cdecl simLastQuestionnaire(void* buffer, unsigned int capacity);
int __cdecl simLastAddress(wchar_t* buffer, unsigned int capacity);

typedef void(__cdecl* SimResetFn)(void);
typedef int(__cdecl* SimSetFn)(const wchar_t*, const wchar_t*);
typedef int(__cdecl* SimLoadSettingsFn)(const wchar_t*);
typedef int(__cdecl* SimCountFn)(void);
typedef int(__cdecl* SimCommandAtFn)(int, wchar_t*, unsigned int);
typedef int(__cdecl* SimBytesFn)(void*, unsigned int);
typedef int(__cdecl* SimAddressFn)(wchar_t*, unsigned int);
#ifdef __cplusplus
}
#endif
