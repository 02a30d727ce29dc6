// Object DDL: the self-contained copy of a request that DDL is extracted from after the cache
// changed (the export worker's), and the environment entry that carries the password to a
// configured extraction program.
#pragma once
#include "assist/cache/AssistUnit.h"

#include <atomic>

namespace qv {

// The levels 0 to 3 of a request with their rows copied; the copies' children are not loaded.
struct TDBObjInfo {
    TCacheObject objs[4] = {};
    TCacheRaw raws[4][2] = {}; // a context object reads its second row (database, schema)
    TAssistData ad;
    void Fill(const TAssistData& src, TDbType dbType, TAssistTarget* trm);
};

// A configured extraction program gets the password in this environment entry and as the
// first line of its standard input; its fourth argument (the password's place) stays empty.
extern const wchar_t* const kDdlPasswordVar;

struct TToolCommand;
// Runs an extraction program for an object; true when it gave its code in out. A failure sets
// the manager's lastError. On SQL Server a helper that reports "DLL Error:" gets the user a
// warning once per process (SmoWarningShown), whose OK opens the download page through
// DdlOpenUrl (the platform's browser; null: none).
bool RunDdlUtility(TAssistManager& am, const TToolCommand& cmd, const std::wstring& objName, std::wstring& out);
extern void (*DdlOpenUrl)(const std::wstring& url);
extern std::atomic<bool> SmoWarningShown;
extern const wchar_t* const kSmoDownloadUrl;

} // namespace qv
