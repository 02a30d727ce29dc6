#include "edit/win/EditCtrlInc.h"

#include "foundation/TextRules.h"

#include <mutex>

namespace qv {

const IID IID_ISourceView4 = {0xAB12C5BD, 0xA76A, 0x4A8A, {0x87, 0x02, 0x9B, 0x6E, 0xE8, 0x48, 0x3C, 0x11}};

namespace {

std::vector<TSrcViewHost> gHosts;
std::mutex gHostsLock;

// [p, p + n) is committed memory that can be read without a fault.
bool Readable(const void* p, size_t n) {
    const auto* at = static_cast<const BYTE*>(p);
    const BYTE* end = at + n;
    if (!p || end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION mi{};
        if (!::VirtualQuery(at, &mi, sizeof mi) || mi.State != MEM_COMMIT) return false;
        const DWORD ok = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                         PAGE_EXECUTE_WRITECOPY;
        if (!(mi.Protect & ok) || (mi.Protect & PAGE_GUARD)) return false;
        at = static_cast<const BYTE*>(mi.BaseAddress) + mi.RegionSize;
    }
    return true;
}

// An interface pointer: its method table lies in a loaded module's image and QueryInterface
// points into one too.
bool LooksLikeInterface(void* obj) {
    if (!Readable(obj, sizeof(void*))) return false;
    void** vtbl = *static_cast<void***>(obj);
    if (!Readable(vtbl, 3 * sizeof(void*))) return false;
    MEMORY_BASIC_INFORMATION mi{};
    if (!::VirtualQuery(vtbl, &mi, sizeof mi) || mi.Type != MEM_IMAGE) return false;
    if (!::VirtualQuery(vtbl[0], &mi, sizeof mi) || mi.Type != MEM_IMAGE) return false;
    return true;
}

unsigned ExeMajorVersion(const std::wstring& path) {
    DWORD dummy = 0, size = ::GetFileVersionInfoSizeW(path.c_str(), &dummy);
    if (!size) return 0;
    std::vector<BYTE> buf(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, buf.data())) return 0;
    VS_FIXEDFILEINFO* fi = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&fi), &len) || !fi) return 0;
    return HIWORD(fi->dwFileVersionMS);
}

const TSrcViewHost* ThisHost() {
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!n) return nullptr;
    const std::wstring full(path, n);
    const auto slash = full.find_last_of(L"\\/");
    const std::wstring file = slash == std::wstring::npos ? full : full.substr(slash + 1);
    std::lock_guard<std::mutex> l(gHostsLock);
    for (const TSrcViewHost& h : gHosts) {
        if (!EqualAsciiText(file, h.exeName)) continue;
        const unsigned v = ExeMajorVersion(full);
        if (v >= h.minMajor && v <= h.maxMajor) return &h;
    }
    return nullptr;
}

} // namespace

void SetSrcViewHosts(std::vector<TSrcViewHost> hosts) {
    std::lock_guard<std::mutex> l(gHostsLock);
    gHosts = std::move(hosts);
}

const std::vector<TSrcViewHost>& SrcViewHosts() { return gHosts; }

IUnknown* GetSrcViewIntf(HWND wnd) {
    try {
        DWORD pid = 0;
        if (!::IsWindow(wnd) || (::GetWindowThreadProcessId(wnd, &pid), pid != ::GetCurrentProcessId())) return nullptr;
        const TSrcViewHost* host = ThisHost();
        if (!host || host->field < 0) return nullptr;
        auto* view = reinterpret_cast<BYTE*>(::GetWindowLongPtrW(wnd, GWLP_ID));
        if (!view) return nullptr;
        const size_t off = size_t(host->field) * sizeof(void*);
        if (!Readable(view, off + sizeof(void*))) return nullptr;
        void* intf = *reinterpret_cast<void**>(view + off);
        if (!LooksLikeInterface(intf)) return nullptr;
        void* out = nullptr;
        if (FAILED(static_cast<IUnknown*>(intf)->QueryInterface(IID_ISourceView4, &out))) return nullptr;
        return static_cast<IUnknown*>(out);
    } catch (...) {
        return nullptr;
    }
}

// ---- the adapter ----

namespace {

// The method at place `place` of o's table (counted from 0 at QueryInterface).
template <class... A>
HRESULT CallPlace(IUnknown* o, int place, A... a) {
    using F = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, A...);
    void** vtbl = *reinterpret_cast<void***>(o);
    return reinterpret_cast<F>(vtbl[place])(o, a...);
}

std::wstring TakeBstr(BSTR b) {
    std::wstring s = b ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
    if (b) ::SysFreeString(b);
    return s;
}

} // namespace

TSrcViewEC::TSrcViewEC(TWndHandle _wnd, void* _wndProc, bool clone) : TEditCtrl(_wnd, _wndProc, clone) {
    code = ecSrcView;
    CheckView();
}

TSrcViewEC::~TSrcViewEC() {
    if (iView) iView->Release();
}

bool TSrcViewEC::CheckView() {
    if (!iView) iView = GetSrcViewIntf(reinterpret_cast<HWND>(wnd));
    return iView != nullptr;
}

IUnknown* TSrcViewEC::TextObject() {
    if (!CheckView()) return nullptr;
    IUnknown* t = nullptr;
    if (FAILED(CallPlace(iView, 21, &t))) return nullptr;
    return t;
}

std::wstring TSrcViewEC::GetText() {
    BSTR b = nullptr;
    if (!CheckView() || FAILED(CallPlace(iView, 122, &b))) return {};
    return TakeBstr(b);
}

void TSrcViewEC::SetText(const std::wstring& value) {
    if (!CheckView()) return;
    BSTR b = ::SysAllocStringLen(value.c_str(), UINT(value.size()));
    CallPlace(iView, 121, b);
    ::SysFreeString(b);
    ResetLine();
}

int TSrcViewEC::GetCurSel(TEditPos* pos) {
    if (!CheckView()) {
        pos->sPos = -2;
        return -2;
    }
    long sel = 0;
    CallPlace(iView, 48, &sel);
    if (sel) {
        long sc = 0, sl = 0, ec = 0, el = 0;
        CallPlace(iView, 82, &sc, &sl, &ec, &el);
        *pos = TEditPos{int(sc), int(sl), int(ec), int(el)};
        OrderPos(*pos);
    } else {
        long c = 0, l = 0;
        CallPlace(iView, 32, &c);
        CallPlace(iView, 33, &l);
        *pos = TEditPos{int(c), int(l), int(c), int(l)};
    }
    return pos->sPos;
}

void TSrcViewEC::SetCurSel(TEditPos* pos) {
    if (!CheckView()) return;
    CallPlace(iView, 71, long(pos->sPos), long(pos->sLine));
    CallPlace(iView, 75, long(pos->sPos), long(pos->sLine), long(pos->ePos), long(pos->eLine));
}

void TSrcViewEC::DelCurSel(TEditPos* pos) {
    SetCurSel(pos);
    PutText(L"");
    StatDelText(pos);
}

int TSrcViewEC::GetLineCount() {
    IUnknown* t = TextObject();
    if (!t) return 0;
    long n = 0;
    CallPlace(t, 7, &n);
    t->Release();
    return int(n);
}

int TSrcViewEC::GetLineLen(int line_num) {
    IUnknown* t = TextObject();
    if (!t) return 0;
    long n = 0;
    CallPlace(t, 32, long(line_num), &n);
    t->Release();
    return int(n);
}

bool TSrcViewEC::GetLine(TEditPos* pos) {
    line.pos.sLine = pos->sLine;
    line.pos.sPos = 0;
    line.len = 0;
    if (IUnknown* t = TextObject()) {
        BSTR b = nullptr;
        if (SUCCEEDED(CallPlace(t, 26, long(pos->sLine), &b))) {
            const std::wstring s = TakeBstr(b);
            ReserveLine(int(s.size()));
            std::copy(s.begin(), s.end(), line.txt.begin() + 2);
            line.len = int(s.size());
        }
        t->Release();
    }
    return CheckLine();
}

int TSrcViewEC::GetLineHeight() {
    if (lineH == 0 && CheckView()) {
        long h = 0;
        if (SUCCEEDED(CallPlace(iView, 31, &h))) lineH = int(h);
    }
    return TEditCtrl::GetLineHeight();
}

void TSrcViewEC::PutText(const wchar_t* pch) {
    TEditPos p;
    if (GetCurSel(&p) < 0) return;
    if (IUnknown* t = TextObject()) {
        BSTR b = ::SysAllocString(pch ? pch : L"");
        CallPlace(t, 36, long(p.sPos), long(p.sLine), long(p.ePos), long(p.eLine), b);
        ::SysFreeString(b);
        t->Release();
    }
    StatPutText(pch);
    ResetLine();
}

TPoint TSrcViewEC::GetCoord(int line_num, int line_pos) {
    long x = 0, y = 0;
    if (!CheckView() || FAILED(CallPlace(iView, 123, long(line_pos), long(line_num), &x, &y))) return {0, 0};
    return {int(x), int(y)};
}

TPoint TSrcViewEC::GetCoordPos(int cX, int cY) {
    long c = -1, l = -1;
    if (!CheckView() || FAILED(CallPlace(iView, 124, long(cX), long(cY), &c, &l))) return {-1, -1};
    return {int(c), int(l)};
}

void TSrcViewEC::ScrollTopLine(int line_num) {
    if (CheckView()) CallPlace(iView, 89, long(0), long(line_num), long(line_num));
}

} // namespace qv
