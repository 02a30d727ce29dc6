// Running the outside DDL extraction programs: one argument per value (never a command line
// pieced together from catalogue names), secrets only in the environment or on standard input,
// and the places where the vendors' programs are found. The platform parts (how a program runs,
// where pg_dump, db2look and ddlgen live) are seams: Windows installs its own
// (assist/cache/win/DdlToolsWin.h); the portable defaults run programs through POSIX.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Kinds.h"
#include "foundation/prefs/ToolPrefs.h"

namespace qv {

struct TToolCommand {
    std::wstring program;           // the tool as configured or found
    std::vector<std::wstring> args; // each one argument, as the tool is to receive it
    std::wstring curDir;            // empty: the tool's folder
    std::vector<std::wstring> env;  // "NAME=value" entries put before the process's environment
    bool hasInput = false;
    std::string input;     // written to standard input, then the pipe is closed
    int timeoutMs = 60000; // ended after this long without output
    // Aborts the run: on Windows an event handle, elsewhere the address of a std::atomic<bool>.
    uintptr_t hBreak = 0;
    // What happens at the time-out (ExecConsoleProcess's modes): 0 stop waiting and leave the
    // program running, 1 end it, 2 show its console and go on waiting, 3 end it and keep its
    // console hidden throughout.
    int consoleMode = 3;
    // Each piece of standard output as it is read (on a reader's thread), when set.
    std::function<void(const std::wstring&)> onOutput;
    // A bare program name (no folder) is searched on the path rather than in the current folder.
    bool searchPath = false;
};
// Exit code, or -1 when the program could not be started, 258 after the time-out (the output
// so far kept), 259 when aborted. outBytes and errBytes hold the bytes as the program wrote them.
struct TToolResult {
    int code = -1;
    std::wstring out, err;
    std::string outBytes, errBytes;
};
constexpr int kToolNotStarted = -1, kToolTimeout = 258, kToolAborted = 259;

using TToolRunner = std::function<TToolResult(const TToolCommand&)>;
void SetToolRunner(TToolRunner runner); // empty: the platform default
TToolResult RunToolCommand(const TToolCommand& cmd);
// The platform default, whatever runner is installed (POSIX; nothing on Windows).
TToolResult RunToolDefault(const TToolCommand& cmd);

// One argument is quoted for a Windows command line with QuoteCmdArg (foundation/prefs/ToolPrefs.h).
// True when a value can go through the command interpreter (cmd /c) as one quoted argument:
// no double quote, percent sign, exclamation mark or line break, which the interpreter would
// read inside quotes too.
bool CmdInterpreterSafe(const std::wstring& arg);

// The pg_dump programs on this machine, by ascending version (major * 65536 + minor).
struct TPgDumpEntry {
    std::wstring path;
    uint32_t version = 0;
};
using TPgDumpLister = std::function<std::vector<TPgDumpEntry>()>;
// The process-wide list is made once, on first use, by the lister (empty: the platform
// default); setting a lister makes the list again on next use.
void SetPgDumpLister(TPgDumpLister lister);
const std::vector<TPgDumpEntry>& PgDumpList();
// Sorted by version, one entry per version (the first kept).
void NormalisePgDumpList(std::vector<TPgDumpEntry>& list);
// The first entry not below the wanted version, else the highest; false for an empty list.
bool FindPgDumpIn(const std::vector<TPgDumpEntry>& list, uint32_t& version, std::wstring& path);

// The built-in tool of a database kind: its installed path (empty when not installed) and its
// file name (empty for kinds without a tool).
using TToolLocator = std::function<std::wstring(TDbType dbType)>;
void SetToolLocator(TToolLocator locator);
std::wstring LocateDdlTool(TDbType dbType);
std::wstring DdlToolFileName(TDbType dbType);
std::wstring FileNameOf(const std::wstring& path);

// SQL Server's DDL helper library: a COM object reaching the server's management objects. One
// per completion manager, made on first use from the library at a path.
class IDdlLoader {
public:
    virtual ~IDdlLoader() = default;
    // connected tells whether the server accepted the login; false when the call itself failed.
    virtual bool Connect(const std::wstring& server, const std::wstring& user, const std::wstring& pswd,
                         bool& connected) = 0;
    // kind: the object kind word ("table", "view", "procedure", "function", "synonym",
    // "datatype", "tabletype"). False when the call failed.
    virtual bool GetDDL(const std::wstring& database, const std::wstring& schema, const std::wstring& kind,
                        const std::wstring& name, std::wstring& ddl) = 0;
    virtual std::wstring LastError() = 0;
};
// Null when the library cannot be loaded or holds no such object.
using TDdlLoaderFactory = std::function<std::unique_ptr<IDdlLoader>(const std::wstring& libraryPath)>;
void SetDdlLoaderFactory(TDdlLoaderFactory factory); // empty: none can be made (portable builds)
std::unique_ptr<IDdlLoader> CreateDdlLoader(const std::wstring& libraryPath);

} // namespace qv
