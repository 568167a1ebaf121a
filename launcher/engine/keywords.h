// The two fixed vocabularies of the script language, hashed into bucket tables: 74 action names
// and 21 condition operators. Ids run from 1 in table order; 0 means "not a keyword".
#pragma once
#include <string>
#include <vector>

// Gives the action and condition words of the scripts numeric ids. A Keyword row pairs an id with
// its text, the enums name the same ids for code, and KeywordTable turns either table into a
// look-up by name. Enum and table are two copies of one numbering, so a change to one must be made
// in the other as well.
struct Keyword {
    int id;
    const wchar_t* name;
};

enum ConditionId {
    COND_OR = 1, COND_IFEXIST, COND_IFNOTEXIST, COND_IFEXISTDIR, COND_IFNOTEXISTDIR, COND_IFEXISTFILE,
    COND_IFINVARIDCHAR, COND_IFINVARIDSPECIALCHAR, COND_IFINVARIDSTRLEN, COND_IFINVARIDPATHFORMAT,
    COND_IF, COND_IFNOT, COND_IFEQ, COND_IFNE, COND_IFGT, COND_IFGE, COND_IFLT, COND_IFLE,
    COND_IFSAMEDRIVE, COND_IFNOTSAMEDRIVE, COND_IFWRITABLEPATH,
};

enum ActionId {
    ACT_IF = 1, ACT_THEN, ACT_ELSE, ACT_ENDIF, ACT_LET, ACT_DECRYPT, ACT_GET_HKCU, ACT_URLENCODE, ACT_CALC,
    ACT_OPEN, ACT_UNZIPINSTALL, ACT_APPL, ACT_DLL, ACT_MESSAGE, ACT_FILECOPY, ACT_WRITEPPSTRING, ACT_MKDIR,
    ACT_RMDIR, ACT_LOG, ACT_END, ACT_GOSUB, ACT_PAUSE, ACT_REDRAW, ACT_SETFOCUS, ACT_DELETEREG, ACT_LANGUAGE,
    ACT_COUNTRY, ACT_DISKSPACE, ACT_DRIVELETTER, ACT_INITITEM, ACT_ITEMINFO, ACT_ITEMINFO_EASY,
    ACT_ITEMINFO_INSTALLED, ACT_ERASEITEM, ACT_INITPROGRESS, ACT_PROGRESS, ACT_GETSTRING_FROMLIST,
    ACT_SELECTFOLDER, ACT_REBOOTMODE, ACT_PORTSELECT, ACT_ADDPRINTER, ACT_DLLARBITRATE, ACT_DRIVEINFO,
    ACT_ANIMATION, ACT_TIMER, ACT_EJECTMODE, ACT_SAVERERUN, ACT_DELETERERUN, ACT_RMBACKSLASH,
    ACT_APPDOWNLOADDLG, ACT_VESSARIDOWNLOAD, ACT_CREATEPROGRESSDLG, ACT_UPDATEPROGRESSDLG, ACT_CHECKIFCOPYWSPT,
    ACT_SAVE_ZORVIKLOG, ACT_SEARCH_PRNICON, ACT_SETWINDOWZPOS, ACT_SETCOUNTRYLIST, ACT_CHECK_ALLON,
    ACT_CHECK_ALLOFF, ACT_OPENREADME, ACT_OPENTRIBTNDLG, ACT_OPENTWINBTNDLG, ACT_STARTLATESTDL,
    ACT_STARTWAITDLG, ACT_LOADPROXY_INFO, ACT_GETPROXY_INFO, ACT_CONFIRMPROXY_INFO, ACT_REMOVEALLMESSAGE,
    ACT_GET_INTERNET_CONNECTION_STATE, ACT_CONNECT_CDC, ACT_DELETE_FOLDER, ACT_SEARCHPRINTER,
    ACT_CABLELESSSETUP,
    // Equals the last action, 74, and is the upper limit that ActionName checks. An action
    // appended after ACT_CABLELESSSETUP needs this moved to it.
    ACT_COUNT = ACT_CABLELESSSETUP,
};

extern const Keyword ConditionKeywords[21];
extern const Keyword ActionKeywords[74];

unsigned HashKeyword(const wchar_t* name, unsigned bucketCount);

class KeywordTable {
public:
    // Copies the rows but only the pointers to their names, so the name text must outlive the
    // table.
    KeywordTable(const Keyword* rows, size_t rowCount, unsigned bucketCount);
    int Lookup(const wchar_t* name) const;
    // Passes on a C string, so a name counts only up to its first NUL.
    int Lookup(const std::wstring& name) const { return Lookup(name.c_str()); }

private:
    // The outer size is the divisor of the hash; resizing it after construction would leave rows
    // in buckets where Lookup no longer searches.
    std::vector<std::vector<Keyword>> buckets_;
};

inline int LookupKeyword(const KeywordTable& table, const std::wstring& name) { return table.Lookup(name); }

// The name of an action id (empty for an id outside the table).
const wchar_t* ActionName(int id);
