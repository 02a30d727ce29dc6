// Binding of a vendor client library loaded at run time by file name: entry points are looked
// up by name into the procedure fields of a client object, and every checked call hands its
// result to the client's CheckRes, which raises the client's EDbError with the failing entry.
// No vendor header is used: each client declares the C signatures it calls itself.
#pragma once
#include <cstdint>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>

namespace qv {

// One row of an entry table. Row 0 is the header ("TXxxClient.Init"), the rows after it follow
// the client's procedure fields. hPos is the 1-based argument holding the handle whose
// diagnostics explain a failure; 0 means the result is not checked.
struct TApiDispatch {
    uintptr_t hPos;
    const wchar_t* name;
    intptr_t data; // per client: ODBC handle type, MySQL failure kind | statement flag
};

class EDbError : public std::exception {
public:
    EDbError(const TApiDispatch* _disp, std::wstring _errMsg, int _errCode);
    const char* what() const noexcept override { return utf8_.c_str(); }
    const std::wstring& Message() const noexcept { return message; }
    void SetMessage(std::wstring m);
    virtual ~EDbError() = default;
    // Client decorations read by the manager's error report.
    virtual bool IsOdbc() const { return false; }
    virtual bool IsConnLost() const { return false; } // a send failed: the session is gone
    virtual std::wstring SqlState() const { return {}; }
    virtual std::wstring DetailText() const { return {}; } // "\nError level: ..." lines

    std::wstring message;
    int errCode = 0;
    int errLine = 0; // 1-based line in the statement, 0 unknown
    int errPos = 0;  // 1-based character position, 0 unknown
    int errLen = 0;
    int errRecId = 0;
    const TApiDispatch* disp = nullptr;
    int isWarning = 0;

private:
    std::string utf8_;
};

// Library loading seam: dlopen / LoadLibraryExW with the library's own folder searched first.
void* DbLoadLibrary(const std::wstring& fileName);
// Why the last DbLoadLibrary of this thread failed, in the system's words (dlerror, or the
// Windows loader's message for its error code, e.g. the missing dependency's name); empty when
// the system gives no reason.
std::wstring DbLoadLibraryError(const std::wstring& fileName);
// Whether the engine runs under Wine, where a Windows client library may stand on a library of
// the host system (Wine's odbc32 on unixODBC's libodbc.so.2).
bool DbUnderWine();
// Waits at most ms milliseconds for a client library's socket to have something to read (or to
// fail): false when the time ran out. The clients bound their waits for a server's answer by the
// command time-out with it.
bool DbWaitReadable(intptr_t socket, int ms);
void* DbGetProc(void* lib, const char* name);
void DbFreeLibrary(void* lib);
// The host program's own Oracle session: the first Oracle manager starts the interception of
// the host's OCI session calls (once per process); the context of the host's first live
// session is then kept there, and a target that knows the host's handle puts it there itself.
// Elsewhere than on Windows there is never a host session. win/DbIntercept.cpp, DbLoad.cpp.
void DbStartHostSessionIntercept();
void* DbHostOciContext();
void DbSetHostOciContext(void* hCtx);
// The Access database file the host process has open (drive form), empty in any host other
// than "msaccess.exe" or when none is open. Never raises.
std::wstring HostAccessDbPath();
// Whether the machine's ODBC has the Access driver that also opens ".accdb" files.
bool DbAccessAccdbDriver();
// In MS Query Analyzer: the connection handle of the editor whose window's parent is
// editorParent, recorded while the host's library is made to use it ("sqlqry.dll" restores a
// dropped connection first); nullptr with warn set when the host could not restore it, nullptr
// alone when the host is not MS Query Analyzer.
void* DbQueryAnalyzerHandle(void* editorParent, bool& warn);

class TDbClient {
public:
    TDbClient() = default;
    TDbClient(const TDbClient&) = delete;
    TDbClient& operator=(const TDbClient&) = delete;
    virtual ~TDbClient();

    // Loads dllName and binds arrLen entries (rows 1..arrLen of arr) into the procedure block
    // `procs` (arrLen pointer-sized fields in table order). True when bound, also when bound
    // before. Raises EDbError -11001 (library) or -11002 (entry point); then nothing stays bound.
    bool Init(const std::wstring& dllName, const TApiDispatch* arr, int arrLen, void* procs);
    // Turns failure results of checked calls into exceptions; the base passes res through.
    virtual int CheckRes(int res) { return res; }
    // Looks up an optional export after Init; null when missing.
    void* Optional(const char* name) const;

    void* hDll = nullptr;
    std::wstring dllFile;
    int raiseLvl = 0; // <0 raise nothing, 0 failures, >0 also success-with-info
    const TApiDispatch* disp = nullptr;
    void* parm = nullptr;
    int dbType = 0;

protected:
    // A call of a bound entry point through its table row: unchecked rows return the raw result,
    // checked rows record the row and the handle argument, then return CheckRes(result).
    // F is any function pointer: on i686 the ODBC entries are __stdcall, a type of its own.
    template <class F, class... A>
    auto Call(const TApiDispatch& row, F fn, A&&... args) -> decltype(fn(std::forward<A>(args)...)) {
        using R = decltype(fn(std::forward<A>(args)...));
        if (row.hPos == 0) return fn(std::forward<A>(args)...);
        disp = &row;
        parm = nullptr;
        size_t i = 0;
        ((++i == row.hPos ? void(parm = AsHandle(args)) : void()), ...);
        R res = fn(std::forward<A>(args)...);
        if constexpr (std::is_pointer_v<R>) {
            CheckRes(res ? 1 : 0); // handle results: the check sees null as 0
            return res;
        } else {
            return R(CheckRes(int(res)));
        }
    }

private:
    template <class T>
    static void* AsHandle(const T& v) {
        if constexpr (std::is_pointer_v<T>)
            return (void*)v;
        else if constexpr (std::is_integral_v<T>)
            return reinterpret_cast<void*>(intptr_t(v));
        else
            return nullptr;
    }
};

} // namespace qv
