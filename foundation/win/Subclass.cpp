// Subclass chains kept in window properties. Besides the chain itself the unit remembers which
// windows carry its procedure, so that unloading the module can give them their own procedures
// back instead of leaving them pointing into freed code.
#include "foundation/win/Subclass.h"

#include <mutex>
#include <set>
#include <string>

#include "foundation/Errors.h"

namespace qv {

namespace {

std::wstring MakeSuffix() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    wchar_t buf[16];
    swprintf(buf, 16, L" %02u %02u%02u%02u", t.wDay, t.wHour, t.wMinute, t.wSecond);
    return buf;
}

std::wstring PropName(const std::wstring& name) {
    return (name.empty() ? std::wstring(L"Subclass.Last") : name) + SubclassSuffix();
}

// The window's own procedure, kept on a window whose last object left while a foreign subclass
// sat above ours: that subclass still calls SubclassWndProc, which then only passes through.
std::wstring PassThroughProp() { return L"Subclass.Orig" + SubclassSuffix(); }

WNDPROC PassThroughProc(HWND wnd) { return reinterpret_cast<WNDPROC>(::GetPropW(wnd, PassThroughProp().c_str())); }

// Windows whose procedure chain holds SubclassWndProc; touched from the windows' threads and
// from the module's finalisation.
std::mutex gLock;
std::set<HWND> gWindows;

void Register(HWND wnd) {
    std::lock_guard<std::mutex> g(gLock);
    gWindows.insert(wnd);
}

void Unregister(HWND wnd) {
    std::lock_guard<std::mutex> g(gLock);
    gWindows.erase(wnd);
}

WNDPROC CurrentProc(HWND wnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

// Once a foreign procedure holds the address of ours, the module must never be unloaded.
void PinModule() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&SubclassWndProc)), &self);
}

} // namespace

const std::wstring& SubclassSuffix() {
    static const std::wstring suffix = MakeSuffix();
    return suffix;
}

namespace {
[[maybe_unused]] const std::wstring& gSuffixAtLoad = SubclassSuffix();
}

// ---- TSubclass ------------------------------------------------------------------------------

TSubclass::TSubclass(HWND wnd_, bool subclassNow) : wnd(wnd_) {
    if (subclassNow) SetSubclassed(true);
}

TSubclass::~TSubclass() { SetSubclassed(false); }

LRESULT TSubclass::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) { return WndProcPrev(msg, wParam, lParam); }

LRESULT TSubclass::WndProcPrev(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (subPrev) return subPrev->WndProc(msg, wParam, lParam);
    if (procReal) return ::CallWindowProcW(procReal, wnd, msg, wParam, lParam);
    return ::DefWindowProcW(wnd, msg, wParam, lParam);
}

WNDPROC TSubclass::WndProcReal() const {
    const TSubclass* first = this;
    while (first->subPrev) first = first->subPrev;
    return first->procReal;
}

void TSubclass::AddSubclass(const std::wstring& name, void* data) {
    ::SetPropW(wnd, PropName(name).c_str(), data ? data : this);
}

void TSubclass::DelSubclass(const std::wstring& name) { ::RemovePropW(wnd, PropName(name).c_str()); }

void TSubclass::SetSubclassed(bool value) {
    if (value == isSub) return;
    isSub = value;
    if (value) {
        subPrev = GetSubclass(wnd);
        if (subPrev) subPrev->subNext = this;
        AddSubclass({});
        if (WNDPROC orig = PassThroughProc(wnd)) {
            // Our procedure is still in the window's chain, below a foreign one: join there.
            procReal = orig;
            ::RemovePropW(wnd, PassThroughProp().c_str());
        } else {
            procReal = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassWndProc)));
            Register(wnd);
        }
        return;
    }
    if (subPrev) subPrev->subNext = subNext;
    if (subNext) {
        subNext->subPrev = subPrev;
        subNext->procReal = procReal;
    } else {
        if (subPrev)
            AddSubclass({}, subPrev);
        else
            DelSubclass({});
        if (procReal) {
            if (CurrentProc(wnd) == &SubclassWndProc) {
                ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procReal));
                if (!subPrev && procReal != &SubclassWndProc) Unregister(wnd);
            } else if (!subPrev) {
                // Someone subclassed the window after us and calls our procedure: putting the
                // old procedure back would cut that subclass out.
                ::SetPropW(wnd, PassThroughProp().c_str(), reinterpret_cast<HANDLE>(procReal));
                PinModule();
            }
        }
    }
    subPrev = nullptr;
    subNext = nullptr;
    procReal = nullptr;
}

TSubProc::TSubProc(HWND wnd_, TSubProcObj subProc_) : TSubclass(wnd_, false), subProc(std::move(subProc_)) {
    SetSubclassed(true);
}

LRESULT TSubProc::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return subProc ? subProc(this, msg, wParam, lParam) : TSubclass::WndProc(msg, wParam, lParam);
}

// ---- Finding and dispatching ---------------------------------------------------------------------

namespace {
LRESULT SubclassWndProcBody(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
}

TSubclass* GetSubclass(HWND wnd, const std::wstring& name) {
    if (!wnd) return nullptr;
    return static_cast<TSubclass*>(::GetPropW(wnd, PropName(name).c_str()));
}

bool IsSubclassed(HWND wnd, const std::wstring& name) { return GetSubclass(wnd, name) != nullptr; }

LRESULT CALLBACK SubclassWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return SubclassWndProcBody(wnd, msg, wParam, lParam);
}

namespace {
LRESULT SubclassWndProcBody(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TSubclass* sub = GetSubclass(wnd);
    auto dispatch = [&]() -> LRESULT {
        if (sub) return sub->WndProc(msg, wParam, lParam);
        if (WNDPROC orig = PassThroughProc(wnd)) {
            if (msg == WM_NCDESTROY) {
                ::RemovePropW(wnd, PassThroughProp().c_str());
                Unregister(wnd);
            }
            return ::CallWindowProcW(orig, wnd, msg, wParam, lParam);
        }
        return ::DefWindowProcW(wnd, msg, wParam, lParam);
    };
    if (sub && sub->excPass) {
        // The owner handles failures itself; only the silent abort ends here.
        try {
            return dispatch();
        } catch (const EAbort&) {
            return 0;
        }
    }
    return GuardBoundary(
        LRESULT(0),
        [&] {
            return L"SubclassWndProc(" + std::to_wstring(msg) + L"," + std::to_wstring(static_cast<INT_PTR>(wParam)) +
                   L"," + std::to_wstring(static_cast<INT_PTR>(lParam)) + L")";
        },
        dispatch);
}
} // namespace

void FinalizeSubclasses() {
    std::set<HWND> windows;
    {
        std::lock_guard<std::mutex> g(gLock);
        windows.swap(gWindows);
    }
    for (HWND wnd : windows) {
        if (!::IsWindow(wnd)) continue;
        WNDPROC orig = PassThroughProc(wnd);
        TSubclass* last = GetSubclass(wnd);
        if (last) orig = last->WndProcReal();
        if (orig && orig != &SubclassWndProc) {
            if (CurrentProc(wnd) == &SubclassWndProc)
                ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
            else
                PinModule();
        }
        ::RemovePropW(wnd, PassThroughProp().c_str());
        ::RemovePropW(wnd, PropName({}).c_str());
        for (TSubclass* s = last; s;) {
            TSubclass* prev = s->subPrev;
            s->isSub = false;
            s->subPrev = s->subNext = nullptr;
            s->procReal = nullptr;
            s = prev;
        }
    }
}

namespace {
// Defined last: it must be destroyed before the suffix and the window set it uses.
struct TFinalizer {
    ~TFinalizer() { FinalizeSubclasses(); }
} gFinalizer;
} // namespace

} // namespace qv
