// The scanner channel's key, its requests and the checks of who sent them.
#include "aids/tasklist/win/TaskChannel.h"

#include <sddl.h>
#include <tlhelp32.h>

#include <cstring>
#include <memory>
#include <random>

#include "aids/tasklist/win/TaskListPan.h"
#include "foundation/TextRules.h"

namespace qv {

// HasEngineModule compares these with the names of loaded modules, which carry no folder.
const wchar_t* const kEngineModules[2] = {L"QuorvanePrefs64.dll", L"QuorvanePrefs.dll"};

namespace {

std::wstring gExtraModule;

constexpr uint32_t kRequestMagic = 0x51565354; // "QVST"
// The name has no Global prefix, so it belongs to the logon session: scanners and panes of one
// session share a key, and another session has its own.
constexpr const wchar_t* kKeyMapping = L"qv.tasklist.key";

// Closes its handle at the end of the scope. INVALID_HANDLE_VALUE counts as no handle too, because
// a failed snapshot returns that and not null.
struct THandle {
    HANDLE h = nullptr;
    ~THandle() {
        if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    }
};

// The SID of a token's user as text; empty when it cannot be read.
std::wstring TokenUserSid(HANDLE process) {
    THandle token;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token.h)) return {};
    // The first query only asks for the size and is expected to fail. A length of zero means that
    // even the size could not be had.
    DWORD len = 0;
    ::GetTokenInformation(token.h, TokenUser, nullptr, 0, &len);
    if (!len) return {};
    std::unique_ptr<BYTE[]> buf(new BYTE[len]);
    if (!::GetTokenInformation(token.h, TokenUser, buf.get(), len, &len)) return {};
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.get())->User.Sid, &text)) return {};
    std::wstring sid = text;
    ::LocalFree(text);
    return sid;
}

// Read once per process. A failed read is kept as an empty string, which both users of this
// function refuse.
const std::wstring& OwnSid() {
    static const std::wstring sid = TokenUserSid(::GetCurrentProcess());
    return sid;
}

bool HasEngineModule(DWORD pid) {
    THandle snap;
    // The second flag adds the 32-bit modules when a 64-bit process looks at a 32-bit one.
    snap.h = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid);
    if (snap.h == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W me{};
    // Module32FirstW fails unless the size is set beforehand.
    me.dwSize = sizeof me;
    for (BOOL ok = ::Module32FirstW(snap.h, &me); ok; ok = ::Module32NextW(snap.h, &me)) {
        for (const wchar_t* name : kEngineModules)
            if (EqualIdentText(me.szModule, name)) return true;
        if (!gExtraModule.empty() && EqualIdentText(me.szModule, gExtraModule)) return true;
    }
    return false;
}

} // namespace

void TrustModuleAsEngine(const std::wstring& moduleName) { gExtraModule = moduleName; }

// The mapping handle stays open for the life of the process, because the named section vanishes
// with its last handle. A failed call leaves mapping null, so a later call tries again.
bool PublishScannerKey() {
    static HANDLE mapping = nullptr;
    if (mapping) return true;
    const std::wstring sid = OwnSid();
    if (sid.empty()) return false;
    // Only this user may open the key: other users of the session cannot send commands.
    const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")";
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
        return false;
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    HANDLE m = ::CreateFileMappingW(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0, sizeof(uint64_t), kKeyMapping);
    // Taken at once, since the calls that follow may overwrite it. It tells a new section from one
    // that already existed.
    const DWORD err = ::GetLastError();
    ::LocalFree(sd);
    if (!m) return false;
    auto* view = static_cast<uint64_t*>(::MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, sizeof(uint64_t)));
    if (!view) {
        ::CloseHandle(m);
        return false;
    }
    // A second scanner (started while the first was ending) keeps the key already published.
    if (err != ERROR_ALREADY_EXISTS || *view == 0) {
        // Two 32-bit draws make one 64-bit key. Zero is drawn again, because ReadScannerKey takes
        // it to mean that no key was written yet.
        std::random_device rd;
        uint64_t key = 0;
        while (key == 0) key = (uint64_t(rd()) << 32) ^ rd();
        *view = key;
    }
    ::UnmapViewOfFile(view);
    mapping = m;
    return true;
}

bool ReadScannerKey(uint64_t& key) {
    THandle m;
    m.h = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kKeyMapping);
    if (!m.h) return false;
    auto* view = static_cast<const uint64_t*>(::MapViewOfFile(m.h, FILE_MAP_READ, 0, 0, sizeof(uint64_t)));
    if (!view) return false;
    key = *view;
    ::UnmapViewOfFile(view);
    return key != 0;
}

// The key is read for each request, so a key from a newly started scanner is picked up. True means
// that the scanner answered within the time, not that it accepted the request.
bool SendScannerRequest(HWND scanner, HWND sender, intptr_t command, intptr_t argument, UINT timeoutMs) {
    TScanRequest r;
    if (!ReadScannerKey(r.key)) return false;
    r.magic = kRequestMagic;
    r.size = sizeof r;
    r.command = command;
    r.argument = argument;
    r.sender = uint64_t(uintptr_t(sender));
    COPYDATASTRUCT cds{WM_APP_UPDATETASKLIST, sizeof r, &r};
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(scanner, WM_COPYDATA, WPARAM(sender), LPARAM(&cds), SMTO_NORMAL, timeoutMs, &result) !=
           0;
}

// The checks go from the window to its process's user and then to the loaded modules. why is
// written only when the result is false.
bool IsTrustedWindow(HWND wnd, std::wstring& why) {
    DWORD pid = 0;
    if (!wnd || !::IsWindow(wnd) || !::GetWindowThreadProcessId(wnd, &pid)) {
        why = L"no such window";
        return false;
    }
    THandle proc;
    proc.h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!proc.h) proc.h = ::OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    const std::wstring sid = proc.h ? TokenUserSid(proc.h) : std::wstring();
    // An empty SID is refused by itself. Otherwise two failed reads would compare as equal.
    if (sid.empty() || sid != OwnSid()) {
        why = L"the window's process belongs to another user";
        return false;
    }
    if (!HasEngineModule(pid)) {
        why = L"the window's process has not loaded the engine";
        return false;
    }
    return true;
}

bool AcceptScannerRequest(const COPYDATASTRUCT& cds, TScanRequest& req, std::wstring& why) {
    if (cds.dwData != WM_APP_UPDATETASKLIST || cds.cbData != sizeof(TScanRequest) || !cds.lpData) {
        why = L"not a scanner request";
        return false;
    }
    // The size was checked above, so the copy stays within the data. req is filled before the
    // remaining checks, so a caller may use it only when the result is true.
    std::memcpy(&req, cds.lpData, sizeof req);
    uint64_t key = 0;
    if (req.magic != kRequestMagic || req.size != sizeof req || !ReadScannerKey(key) || req.key != key) {
        why = L"the request does not carry the session's key";
        return false;
    }
    if (!IsTrustedWindow(HWND(uintptr_t(req.sender)), why)) return false;
    // Registering names a second window in the argument. It must carry the pane property and pass
    // the same process checks as the sender.
    if (req.command == 1) {
        const HWND pane = HWND(intptr_t(req.argument));
        if (!::GetPropW(pane, kTaskListPanProp)) {
            why = L"only task-list panes can be registered";
            return false;
        }
        if (!IsTrustedWindow(pane, why)) return false;
    }
    return true;
}

} // namespace qv
