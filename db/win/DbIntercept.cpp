#include "db/win/DbIntercept.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Errors.h"
#include "db/DbClient.h"
#include "db/HostAccess.h"
#include "foundation/MySysUtils.h"
#include "foundation/win/MyRegistry.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

namespace {

std::atomic<TDBIntercept*> gIcpt[3] = {};
std::mutex gIcptLock;

// The real functions stay known after their interceptors are freed: a host thread that read
// the slot just before it was put back still reaches the real function.
std::atomic<void*> gReal[3] = {};

TDBIntercept* Kind(int k) { return gIcpt[k].load(std::memory_order_acquire); }

// OCI entries are cdecl; ODBC entries are stdcall (the same on x86-64).
using TOciBegin = int32_t(__cdecl*)(void*, void*, void*, uint32_t, uint32_t);
using TOciEnd = int32_t(__cdecl*)(void*, void*, void*, uint32_t);
using TOdbcCall = int16_t(WINAPI*)(void*, intptr_t, void*, intptr_t, void*);

int32_t __cdecl InterceptSessionBegin(void* svc, void* err, void* usr, uint32_t cred, uint32_t mode) {
    if (TDBIntercept* k0 = Kind(diSessionBegin)) {
        void* none = nullptr;
        k0->hCtx.compare_exchange_strong(none, svc);
    }
    return reinterpret_cast<TOciBegin>(gReal[diSessionBegin].load())(svc, err, usr, cred, mode);
}

int32_t __cdecl InterceptSessionEnd(void* svc, void* err, void* usr, uint32_t mode) {
    if (TDBIntercept* k0 = Kind(diSessionBegin)) {
        void* mine = svc;
        k0->hCtx.compare_exchange_strong(mine, nullptr);
    }
    return reinterpret_cast<TOciEnd>(gReal[diSessionEnd].load())(svc, err, usr, mode);
}

int16_t WINAPI InterceptOdbcCall(void* hdbc, intptr_t a2, void* a3, intptr_t a4, void* a5) {
    if (TDBIntercept* k2 = Kind(diOdbcCall)) {
        void* none = nullptr;
        k2->hCtx.compare_exchange_strong(none, hdbc);
    }
    return reinterpret_cast<TOdbcCall>(gReal[diOdbcCall].load())(hdbc, a2, a3, a4, a5);
}

void* RoutineOf(int kind) {
    switch (kind) {
        case diSessionBegin:
            return reinterpret_cast<void*>(&InterceptSessionBegin);
        case diSessionEnd:
            return reinterpret_cast<void*>(&InterceptSessionEnd);
        case diOdbcCall:
            return reinterpret_cast<void*>(&InterceptOdbcCall);
        default:
            return nullptr;
    }
}

} // namespace

TDBIntercept::TDBIntercept(int kind) : TImgIntercept(nullptr, nullptr, RoutineOf(kind)) { tag = kind; }

std::string ChooseOciLibrary(const std::function<bool(const char*)>& isLoaded) {
    static const char* const names[] = {"oci.dll", "oraclient10.dll", "oraclient9.dll", "oraclient8.dll"};
    for (const char* n : names)
        if (isLoaded(n)) return n;
    return {};
}

bool TDBIntercept::Init(const std::string&, const std::string& procName) {
    if (_inited) return true;
    if (tag == diSessionBegin || tag == diSessionEnd) {
        const std::string lib = ChooseOciLibrary([](const char* n) { return ::GetModuleHandleA(n) != nullptr; });
        if (lib.empty()) return false;
        hMod = ::GetModuleHandleW(nullptr);
        libName = lib;
    } else if (tag == diOdbcCall) {
        hMod = ::GetModuleHandleW(L"sqlsvc.dll");
        if (!hMod) return false;
        libName = "odbc32.dll";
    } else {
        return false;
    }
    if (!TImgIntercept::Init(libName, procName)) return false;
    gReal[tag].store(val_real);
    return true;
}

TDBIntercept& DbIntercept(int kind) {
    if (kind < 0 || kind > 2) kind = diOdbcCall;
    if (TDBIntercept* p = Kind(kind)) return *p;
    std::lock_guard<std::mutex> l(gIcptLock);
    if (TDBIntercept* p = Kind(kind)) return *p;
    auto* p = new TDBIntercept(kind);
    gIcpt[kind].store(p, std::memory_order_release);
    return *p;
}

bool StartOracleIntercepts() {
    TDBIntercept& b = DbIntercept(diSessionBegin);
    TDBIntercept& e = DbIntercept(diSessionEnd);
    if (b.Init({}, "OCISessionBegin")) b.SetEnabled(true);
    if (e.Init({}, "OCISessionEnd")) e.SetEnabled(true);
    return b.Enabled();
}

void* InterceptedOciContext() {
    TDBIntercept* k0 = Kind(diSessionBegin);
    return k0 ? k0->hCtx.load() : nullptr;
}

void DbStartHostSessionIntercept() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            StartOracleIntercepts();
        } catch (...) {
            ReportCaught(L"DbStartHostSessionIntercept");
        }
    });
}
void* DbHostOciContext() { return InterceptedOciContext(); }
void DbSetHostOciContext(void* hCtx) { DbIntercept(diSessionBegin).hCtx = hCtx; }

namespace {
// MS Query Analyzer's own library: whether an editor's connection is dead (the editor window's
// parent, and 1 to ask quietly), and restoring it (the window, then 1, 1).
using TQwIsConnectionDead = BOOL(WINAPI*)(HWND parent, int flag);
using TQwConnect = BOOL(WINAPI*)(HWND parent, int a, int b);
} // namespace

void* DbQueryAnalyzerHandle(void* editorWnd, bool& warn) {
    warn = false;
    TDBIntercept& k = DbIntercept(diOdbcCall);
    if (!k.Init({}, "Ord: 132")) return nullptr;
    static TQwIsConnectionDead isDead = nullptr;
    static TQwConnect connect = nullptr;
    static std::once_flag looked;
    std::call_once(looked, [] {
        if (HMODULE qry = ::GetModuleHandleW(L"sqlqry.dll")) {
            isDead = reinterpret_cast<TQwIsConnectionDead>(
                reinterpret_cast<void*>(::GetProcAddress(qry, "QW_IsConnectionDead")));
            connect = reinterpret_cast<TQwConnect>(reinterpret_cast<void*>(::GetProcAddress(qry, "QW_Connect")));
        }
    });
    k.SetEnabled(true);
    if (k.Enabled()) k.hCtx = nullptr;
    HWND parent = ::GetParent(static_cast<HWND>(editorWnd));
    void* h = nullptr;
    // Asking whether the connection lives makes the host's library call the driver manager on it,
    // which the interceptor records.
    if (isDead && !isDead(parent, 1)) {
        h = k.hCtx.load();
    } else if (connect) {
        connect(parent, 1, 1);
        if (isDead && !isDead(parent, 0))
            h = k.hCtx.load();
        else
            warn = true;
    } else {
        warn = true;
    }
    k.SetEnabled(false);
    return h;
}

bool DbAccessAccdbDriver() {
    return RegValueExists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers",
                          L"Microsoft Access Driver (*.mdb, *.accdb)");
}

void FreeDbIntercepts() {
    std::lock_guard<std::mutex> l(gIcptLock);
    for (auto& slot : gIcpt) delete slot.exchange(nullptr);
}

// ---- the Access database of an MS Access host ----

namespace {

using TNtQuerySystemInformation = LONG(WINAPI*)(ULONG cls, void* buf, ULONG len, ULONG* retLen);
using TNtQueryObject = LONG(WINAPI*)(HANDLE h, ULONG cls, void* buf, ULONG len, ULONG* retLen);

// One entry of the system handle list (information class 16), in the layout of this bitness.
struct THandleEntry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectTypeIndex;
    UCHAR handleAttributes;
    USHORT handleValue;
    void* object;
    ULONG grantedAccess;
};
struct THandleList {
    ULONG count;
    THandleEntry entries[1];
};
struct TCountedText {
    USHORT length, maximumLength;
    wchar_t* buffer;
};

struct TNtEntries {
    TNtQuerySystemInformation querySys = nullptr;
    TNtQueryObject queryObj = nullptr;
};
const TNtEntries& NtEntries() {
    static const TNtEntries e = [] {
        TNtEntries r;
        if (HMODULE nt = ::GetModuleHandleW(L"ntdll.dll")) {
            r.querySys = reinterpret_cast<TNtQuerySystemInformation>(
                reinterpret_cast<void*>(::GetProcAddress(nt, "NtQuerySystemInformation")));
            r.queryObj =
                reinterpret_cast<TNtQueryObject>(reinterpret_cast<void*>(::GetProcAddress(nt, "NtQueryObject")));
        }
        return r;
    }();
    return e;
}

std::wstring CountedText(const void* buf) {
    const auto* t = static_cast<const TCountedText*>(buf);
    if (!t->buffer || t->length == 0) return {};
    return std::wstring(t->buffer, t->length / sizeof(wchar_t));
}

// Asking the name of a synchronous pipe opened with this access blocks until the pipe is
// served; such handles are never asked.
constexpr ULONG kBlockingPipeAccess = 0x0012019F;

std::wstring FindAccessDb() {
    const TNtEntries& nt = NtEntries();
    if (!nt.querySys || !nt.queryObj) return {};
    constexpr ULONG kHandleInfo = 16, kObjName = 1, kObjType = 2;
    std::vector<uint8_t> buf(16 * 1024);
    ULONG need = 0;
    nt.querySys(kHandleInfo, buf.data(), ULONG(buf.size()), &need);
    if (need == 0) return {};
    // The list grows while it is read: room for some more entries.
    buf.assign(need + 256 * sizeof(THandleEntry), 0);
    if (nt.querySys(kHandleInfo, buf.data(), ULONG(buf.size()), &need) < 0) return {};
    const auto* list = reinterpret_cast<const THandleList*>(buf.data());
    const std::size_t room = (buf.size() - offsetof(THandleList, entries)) / sizeof(THandleEntry);
    const std::size_t count = std::min<std::size_t>(list->count, room);
    const USHORT pid = USHORT(::GetCurrentProcessId());
    std::vector<uint8_t> info(4096);
    for (std::size_t i = 0; i < count; ++i) {
        const THandleEntry& e = list->entries[i];
        if (e.processId != pid || e.grantedAccess == kBlockingPipeAccess) continue;
        HANDLE h = reinterpret_cast<HANDLE>(uintptr_t(e.handleValue));
        ULONG got = 0;
        std::fill(info.begin(), info.end(), 0);
        if (nt.queryObj(h, kObjType, info.data(), ULONG(info.size()) - 2, &got) < 0) continue;
        if (CountedText(info.data()) != L"File") continue;
        std::fill(info.begin(), info.end(), 0);
        if (nt.queryObj(h, kObjName, info.data(), ULONG(info.size()) - 2, &got) < 0) continue;
        std::wstring name = CountedText(info.data());
        if (!IsAccessDbObjectName(name)) continue;
        if (!StripDosDevicePrefix(name)) DevicePathToDos(name);
        return name;
    }
    return {};
}

} // namespace

std::wstring HostAccessDbPath() {
    try {
        if (!EqualText(GetFileName(ModuleFileName(nullptr)), L"msaccess.exe")) return {};
        return FindAccessDb();
    } catch (...) {
        return {};
    }
}

} // namespace qv
