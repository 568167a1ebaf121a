// The keyword tables. The hash folds only a-z, as the look-up does, so a key is found exactly
// when it equals a table name without regard to ASCII case.
#include "keywords.h"

#include <cwchar>

// Maps script words to numeric ids, and action ids back to names. A KeywordTable spreads copies of
// the rows over buckets with HashKeyword, and Lookup hashes the wanted name with the same bucket
// count, then compares names in that one bucket. ActionName skips the hash and indexes
// ActionKeywords directly, so the row at index i must hold id i + 1. IF stands in both tables, as
// condition 11 and as action 1, so the two vocabularies need separate KeywordTable objects.
const Keyword ConditionKeywords[21] = {
    {1, L"OR"}, {2, L"IFEXIST"}, {3, L"IFNOTEXIST"}, {4, L"IFEXISTDIR"}, {5, L"IFNOTEXISTDIR"},
    {6, L"IFEXISTFILE"}, {7, L"IFINVARIDCHAR"}, {8, L"IFINVARIDSPECIALCHAR"}, {9, L"IFINVARIDSTRLEN"},
    {10, L"IFINVARIDPATHFORMAT"}, {11, L"IF"}, {12, L"IFNOT"}, {13, L"IFEQ"}, {14, L"IFNE"}, {15, L"IFGT"},
    {16, L"IFGE"}, {17, L"IFLT"}, {18, L"IFLE"}, {19, L"IFSAMEDRIVE"}, {20, L"IFNOTSAMEDRIVE"},
    {21, L"IFWRITABLEPATH"},
};

const Keyword ActionKeywords[74] = {
    {1, L"IF"}, {2, L"THEN"}, {3, L"ELSE"}, {4, L"ENDIF"}, {5, L"LET"}, {6, L"DECRYPT"}, {7, L"GET_HKCU"},
    {8, L"URLENCODE"}, {9, L"CALC"}, {10, L"OPEN"}, {11, L"UNZIPINSTALL"}, {12, L"APPL"}, {13, L"DLL"},
    {14, L"MESSAGE"}, {15, L"FILECOPY"}, {16, L"WRITEPPSTRING"}, {17, L"MKDIR"}, {18, L"RMDIR"}, {19, L"LOG"},
    {20, L"END"}, {21, L"GOSUB"}, {22, L"PAUSE"}, {23, L"REDRAW"}, {24, L"SETFOCUS"}, {25, L"DELETEREG"},
    {26, L"LANGUAGE"}, {27, L"COUNTRY"}, {28, L"DISKSPACE"}, {29, L"DRIVELETTER"}, {30, L"INITITEM"},
    {31, L"ITEMINFO"}, {32, L"ITEMINFO_EASY"}, {33, L"ITEMINFO_INSTALLED"}, {34, L"ERASEITEM"},
    {35, L"INITPROGRESS"}, {36, L"PROGRESS"}, {37, L"GETSTRING_FROMLIST"}, {38, L"SELECTFOLDER"},
    {39, L"REBOOTMODE"}, {40, L"PORTSELECT"}, {41, L"ADDPRINTER"}, {42, L"DLLARBITRATE"}, {43, L"DRIVEINFO"},
    {44, L"ANIMATION"}, {45, L"TIMER"}, {46, L"EJECTMODE"}, {47, L"SAVERERUN"}, {48, L"DELETERERUN"},
    {49, L"RMBACKSLASH"}, {50, L"APPDOWNLOADDLG"}, {51, L"VESSARIDOWNLOAD"}, {52, L"CREATEPROGRESSDLG"},
    {53, L"UPDATEPROGRESSDLG"}, {54, L"CHECKIFCOPYWSPT"}, {55, L"SAVE_ZORVIKLOG"}, {56, L"SEARCH_PRNICON"},
    {57, L"SETWINDOWZPOS"}, {58, L"SETCOUNTRYLIST"}, {59, L"CHECK_ALLON"}, {60, L"CHECK_ALLOFF"},
    {61, L"OPENREADME"}, {62, L"OPENTRIBTNDLG"}, {63, L"OPENTWINBTNDLG"}, {64, L"STARTLATESTDL"},
    {65, L"STARTWAITDLG"}, {66, L"LOADPROXY_INFO"}, {67, L"GETPROXY_INFO"}, {68, L"CONFIRMPROXY_INFO"},
    {69, L"REMOVEALLMESSAGE"}, {70, L"GET_INTERNET_CONNECTION_STATE"}, {71, L"CONNECT_CDC"},
    {72, L"DELETE_FOLDER"}, {73, L"SEARCHPRINTER"}, {74, L"CABLELESSSETUP"},
};

// Adds up each character's distance from "A", so names made of the same letters collide whatever
// their order; Lookup settles that by comparing the names. For "IF" or "if" the sum is 8 + 5 = 13,
// which is bucket 3 of 10. bucketCount must not be 0, as it is the divisor.
unsigned HashKeyword(const wchar_t* name, unsigned bucketCount)
{
    unsigned sum = 0;
    for (; *name; ++name) {
        unsigned c = *name;
        if (c >= L'a' && c <= L'z')
            c -= L'a' - L'A';
        sum += c - static_cast<unsigned>(L'A');  // wraps modulo 2^32 for characters below "A"
    }
    return sum % bucketCount;
}

KeywordTable::KeywordTable(const Keyword* rows, size_t rowCount, unsigned bucketCount) : buckets_(bucketCount)
{
    for (size_t i = 0; i < rowCount; ++i)
        buckets_[HashKeyword(rows[i].name, bucketCount)].push_back(rows[i]);
}

int KeywordTable::Lookup(const wchar_t* name) const
{
    // With no buckets the hash would divide by zero, so an empty table answers "not a keyword"
    // here.
    if (!name || buckets_.empty())
        return 0;
    for (const Keyword& keyword : buckets_[HashKeyword(name, static_cast<unsigned>(buckets_.size()))])
        if (_wcsicmp(keyword.name, name) == 0)
            return keyword.id;
    return 0;
}

const wchar_t* ActionName(int id)
{
    // Turns away 0, the answer of a failed look-up, which would otherwise index the row before the
    // table.
    if (id < 1 || id > ACT_COUNT)
        return L"";
    return ActionKeywords[id - 1].name;
}
