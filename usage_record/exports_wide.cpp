// The wide exports: the ANSI forms convert their arguments and come here.
#include "zorvik_record.h"

#include "record_file.h"
#include "usage_record_builder.h"
#include "velhub_port.h"

// The context is only required to be non-null here; the reading itself depends on the port alone.
extern "C" NewRomBuffer* __cdecl GetNEWROMW(const PLIdataContextW* context, const wchar_t* port)
{
    if (context == nullptr || port == nullptr)
        return nullptr;
    return ReadPrinterData(port);
}

extern "C" char* __cdecl MakePLIdataW(const PLIdataContextW* context, const NewRomBuffer* rom)
{
    // NEWROM_FAILED is a marker value rather than a buffer, so it has to be turned away before rom
    // is dereferenced below.
    if (context == nullptr || rom == nullptr || rom == NEWROM_FAILED)
        return nullptr;
    return BuildPrinterRecord(*context, *rom);
}

extern "C" char* __cdecl MakeNPLIdataW(const PLIdataContextW* context, const char* text)
{
    if (context == nullptr || text == nullptr)
        return nullptr;
    return BuildApplicationRecord(*context, text);
}

extern "C" int __cdecl SavePLIdataW(const PLIdataContextW* context, const wchar_t* name, const char* record)
{
    if (context == nullptr || name == nullptr || record == nullptr)
        return 0;
    return SaveRecordFile(context->outputFolder, name, record);
}

// The port text serves twice, as the port to read and as the file name, so it must also pass
// IsSafeRecordName for the result to be 1.
extern "C" int __cdecl GetPLIdataW(const PLIdataContextW* context, const wchar_t* port)
{
    if (context == nullptr || port == nullptr)
        return 0;
    NewRomBuffer* rom = GetNEWROMW(context, port);
    if (rom == nullptr || rom == NEWROM_FAILED)
        return 0;
    char* record = MakePLIdataW(context, rom);
    // Both results of MakePLIdataW need the buffer released, hence the free before the null check.
    GlobalFree(rom);
    if (record == nullptr)
        return 0;
    int saved = SavePLIdataW(context, port, record);
    GlobalFree(record);
    return saved;
}
