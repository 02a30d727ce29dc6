// Subclass chains kept in window properties. Besides the chain itself the unit remembers which
// windows carry its procedure, with a copy of their properties, so that a message costs no
// property round trip and unloading the module can give the windows their own procedures back
// instead of leaving them pointing into freed code.
#include "foundation/win/Subclass.h"

#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Errors.h"

namespace qv {

namespace {

std::wstring MakeSuffix() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    return ClaimSubclassSuffix(t.wDay, t.wHour * 3600u + t.wMinute * 60u + t.wSecond);
}

// The chain head's property name, made once (never destroyed, like the tables below).
const std::wstring& LastProp() {
    static const auto* s = new std::wstring(L"Subclass.Last" + SubclassSuffix());
    return *s;
}

std::wstring PropName(const std::wstring& name) { return name.empty() ? LastProp() : name + SubclassSuffix(); }

// The window's own procedure, kept on a window whose last object left while a foreign subclass
// sat above ours: that subclass still calls SubclassWndProc, which then only passes through.
const std::wstring& PassThroughProp() {
    static const auto* s = new std::wstring(L"Subclass.Orig" + SubclassSuffix());
    return *s;
}

// Windows whose procedure chain holds SubclassWndProc, each with a copy of the properties this
// module keeps on it (the chain head, the pass-through procedure and the named registrations).
// Every write of those properties goes through this unit and updates the copy in the same step,
// and a window leaves the table when it is destroyed or its own procedure is back, so a lookup
// for a listed window is answered here without a round trip to the window server; any other
// window is asked directly. Touched from the windows' threads and from the module's finalisation.
struct TWindowProps {
    std::vector<std::pair<std::wstring, void*>> props; // full property names (suffix included)
    void* Find(const std::wstring& full) const {
        for (const auto& p : props)
            if (p.first == full) return p.second;
        return nullptr;
    }
    void Put(const std::wstring& full, void* value) {
        for (auto& p : props)
            if (p.first == full) {
                p.second = value;
                return;
            }
        props.emplace_back(full, value);
    }
    void Drop(const std::wstring& full) {
        for (auto it = props.begin(); it != props.end(); ++it)
            if (it->first == full) {
                props.erase(it);
                return;
            }
    }
};

// Never destroyed: objects freed late in the module's unloading may still unlink.
std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}
std::unordered_map<HWND, TWindowProps>& Windows() {
    static auto* w = new std::unordered_map<HWND, TWindowProps>;
    return *w;
}

BOOL CALLBACK ImportProp(HWND, LPWSTR name, HANDLE data, ULONG_PTR out) {
    // Atoms have no name to compare.
    if (IS_INTRESOURCE(name)) return TRUE;
    const std::wstring n = name;
    const std::wstring& sfx = SubclassSuffix();
    if (n.size() > sfx.size() && n.compare(n.size() - sfx.size(), sfx.size(), sfx) == 0)
        reinterpret_cast<TWindowProps*>(out)->Put(n, data);
    return TRUE;
}

// The window's chain now holds our procedure: its current properties of this module are copied.
void Register(HWND wnd) {
    TWindowProps props;
    ::EnumPropsExW(wnd, &ImportProp, reinterpret_cast<LPARAM>(&props));
    std::lock_guard<std::mutex> g(Lock());
    Windows()[wnd] = std::move(props);
}

void Unregister(HWND wnd) {
    std::lock_guard<std::mutex> g(Lock());
    Windows().erase(wnd);
}

void SetProp(HWND wnd, const std::wstring& full, void* value) {
    const bool set = ::SetPropW(wnd, full.c_str(), value) != 0;
    std::lock_guard<std::mutex> g(Lock());
    auto it = Windows().find(wnd);
    if (it == Windows().end()) return;
    if (set)
        it->second.Put(full, value);
    else
        it->second.Drop(full); // a window that refuses properties is not one to answer for
}

void RemoveProp(HWND wnd, const std::wstring& full) {
    ::RemovePropW(wnd, full.c_str());
    std::lock_guard<std::mutex> g(Lock());
    auto it = Windows().find(wnd);
    if (it != Windows().end()) it->second.Drop(full);
}

std::atomic<bool> gAnswerFromCopies{true};

// The property from the copy of a listed window, else from the window itself.
void* GetProp(HWND wnd, const std::wstring& full) {
    if (gAnswerFromCopies.load(std::memory_order_relaxed)) {
        std::lock_guard<std::mutex> g(Lock());
        auto it = Windows().find(wnd);
        if (it != Windows().end()) return it->second.Find(full);
    }
    return ::GetPropW(wnd, full.c_str());
}

WNDPROC CurrentProc(HWND wnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

WNDPROC PassThroughProc(HWND wnd) { return reinterpret_cast<WNDPROC>(GetProp(wnd, PassThroughProp())); }

// A window whose chain was moved above a foreign subclass (MakeNewest) carries both of our
// procedures: SubclassWndProc, below the foreign one, only passes through to the window's own
// procedure (PassThroughProp), and SubclassTopWndProc, on top, runs the chain, whose first object
// then calls the foreign procedure. "Subclass.Top" marks that state; "Subclass.TopOrig" holds
// what SubclassTopWndProc passes to while no object is linked and another procedure sits above it.
const std::wstring& TopProp() {
    static const auto* s = new std::wstring(L"Subclass.Top" + SubclassSuffix());
    return *s;
}
const std::wstring& TopPassThroughProp() {
    static const auto* s = new std::wstring(L"Subclass.TopOrig" + SubclassSuffix());
    return *s;
}

bool ChainOnTop(HWND wnd) { return GetProp(wnd, TopProp()) != nullptr; }

WNDPROC TopPassThroughProc(HWND wnd) { return reinterpret_cast<WNDPROC>(GetProp(wnd, TopPassThroughProp())); }

// The procedure of ours that runs the window's chain.
WNDPROC ChainProc(HWND wnd) { return ChainOnTop(wnd) ? &SubclassTopWndProc : &SubclassWndProc; }

// Once a foreign procedure holds the address of ours, the module must never be unloaded.
void PinModule() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&SubclassWndProc)), &self);
}

} // namespace

std::wstring ClaimSubclassSuffix(unsigned day, unsigned secondOfDay) {
    constexpr unsigned kDay = 24 * 3600;
    std::wstring suffix;
    for (unsigned k = 0; k < kDay; ++k) {
        const unsigned s = (secondOfDay + k) % kDay;
        wchar_t buf[16];
        swprintf(buf, 16, L" %02u %02u%02u%02u", day % 100, s / 3600, s / 60 % 60, s % 60);
        suffix = buf;
        // The claim is an event named for this process and the suffix, left open for the
        // process's life: a module that comes later never takes a suffix one before it had.
        const std::wstring name = L"Local\\QvSubclassSuffix." + std::to_wstring(::GetCurrentProcessId()) + suffix;
        HANDLE h = ::CreateEventW(nullptr, TRUE, FALSE, name.c_str());
        if (!h) break; // no claim possible: the time alone, as a lone module has it
        if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
        ::CloseHandle(h);
    }
    return suffix;
}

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

void TSubclass::AddSubclass(const std::wstring& name, void* data) { SetProp(wnd, PropName(name), data ? data : this); }

void TSubclass::DelSubclass(const std::wstring& name) { RemoveProp(wnd, PropName(name)); }

void TSubclass::SetSubclassed(bool value) {
    if (value == isSub) return;
    isSub = value;
    if (value) {
        subPrev = GetSubclass(wnd);
        if (subPrev) subPrev->subNext = this;
        AddSubclass({});
        // Joining a live chain leaves the window's procedure alone: a foreign subclass above the
        // chain stays in the window's chain (MakeNewest is the way above it).
        if (subPrev) return;
        if (ChainOnTop(wnd)) {
            // Our top procedure stayed below a later one and passes through to what it had.
            procReal = TopPassThroughProc(wnd);
            RemoveProp(wnd, TopPassThroughProp());
        } else if (WNDPROC orig = PassThroughProc(wnd)) {
            // Our procedure is still in the window's chain, below a foreign one: join there.
            procReal = orig;
            RemoveProp(wnd, PassThroughProp());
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
        if (procReal && !subPrev) {
            const bool top = ChainOnTop(wnd);
            if (CurrentProc(wnd) == ChainProc(wnd)) {
                ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procReal));
                // Out of the top: the foreign procedure below still calls SubclassWndProc, which
                // passes through as before the move.
                if (top)
                    RemoveProp(wnd, TopProp());
                else if (procReal != &SubclassWndProc)
                    Unregister(wnd);
            } else {
                // Someone subclassed the window after us and calls our procedure: putting the
                // old procedure back would cut that subclass out.
                SetProp(wnd, top ? TopPassThroughProp() : PassThroughProp(), reinterpret_cast<void*>(procReal));
                PinModule();
            }
        }
    }
    subPrev = nullptr;
    subNext = nullptr;
    procReal = nullptr;
}

bool TSubclass::MakeNewest() {
    if (!isSub) return false;
    if (subNext) {
        // Newest of the chain: out and in again at its head.
        SetSubclassed(false);
        SetSubclassed(true);
    }
    const WNDPROC current = CurrentProc(wnd);
    if (current == ChainProc(wnd)) return true;
    // A procedure set after ours sits above the chain. Its saved procedure is ours and it calls
    // that for every message, so the chain cannot simply be put on top again (the message would
    // come round twice): SubclassWndProc stays below it as a pass-through, and the chain moves to
    // the second procedure above it. There is one second procedure, so this works once.
    if (ChainOnTop(wnd) || current == &SubclassWndProc || current == &SubclassTopWndProc) return false;
    TSubclass* first = this;
    while (first->subPrev) first = first->subPrev;
    SetProp(wnd, PassThroughProp(), reinterpret_cast<void*>(first->procReal));
    SetProp(wnd, TopProp(), reinterpret_cast<void*>(1));
    first->procReal = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassTopWndProc)));
    PinModule();
    return true;
}

TSubProc::TSubProc(HWND wnd_, TSubProcObj subProc_) : TSubclass(wnd_, false), subProc(std::move(subProc_)) {
    SetSubclassed(true);
}

LRESULT TSubProc::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return subProc ? subProc(this, msg, wParam, lParam) : TSubclass::WndProc(msg, wParam, lParam);
}

// ---- Finding and dispatching ---------------------------------------------------------------------

TSubclass* GetSubclass(HWND wnd, const std::wstring& name) {
    if (!wnd) return nullptr;
    return static_cast<TSubclass*>(GetProp(wnd, name.empty() ? LastProp() : name + SubclassSuffix()));
}

bool IsSubclassed(HWND wnd, const std::wstring& name) { return GetSubclass(wnd, name) != nullptr; }

namespace {

// Both of our procedures: the one that runs the chain hands the message to its newest object;
// the other (or either one while no object is linked) passes it to the procedure it replaced.
LRESULT Dispatch(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, bool top) {
    const bool onTop = ChainOnTop(wnd);
    TSubclass* sub = top == onTop ? GetSubclass(wnd) : nullptr;
    auto dispatch = [&]() -> LRESULT {
        if (sub) return sub->WndProc(msg, wParam, lParam);
        const std::wstring& prop = top ? TopPassThroughProp() : PassThroughProp();
        if (WNDPROC orig = reinterpret_cast<WNDPROC>(GetProp(wnd, prop))) {
            if (msg == WM_NCDESTROY) {
                RemoveProp(wnd, prop);
                if (top) RemoveProp(wnd, TopProp());
            }
            return ::CallWindowProcW(orig, wnd, msg, wParam, lParam);
        }
        return ::DefWindowProcW(wnd, msg, wParam, lParam);
    };
    // The window's properties go with it: objects still linked after its last message are not
    // answered for any more (a later window may get the same handle).
    struct TGone {
        HWND wnd;
        bool last;
        ~TGone() {
            if (last) Unregister(wnd);
        }
    } gone{wnd, msg == WM_NCDESTROY};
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

// Dispatch is the guard of both (it passes a failure on where the subclass's owner asks for it).
LRESULT CALLBACK SubclassWndProc(HWND wnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam) { // seam-check: allow unguarded-entry — Dispatch guards
    return Dispatch(wnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK SubclassTopWndProc(HWND wnd, UINT msg, WPARAM wParam,
                                    LPARAM lParam) { // seam-check: allow unguarded-entry — Dispatch guards
    return Dispatch(wnd, msg, wParam, lParam, true);
}

void AnswerSubclassLookupsFromCopies(bool on) { gAnswerFromCopies.store(on, std::memory_order_relaxed); }

void FinalizeSubclasses() {
    std::unordered_map<HWND, TWindowProps> windows;
    {
        std::lock_guard<std::mutex> g(Lock());
        windows.swap(Windows());
    }
    // Unlisted now: every lookup below asks the window itself.
    for (const auto& entry : windows) {
        HWND wnd = entry.first;
        if (!::IsWindow(wnd)) continue;
        TSubclass* last = GetSubclass(wnd);
        if (ChainOnTop(wnd)) {
            // SubclassWndProc stays below the foreign procedure, passing through; the top one
            // goes when it is still the window's procedure, else it passes through as well.
            const WNDPROC below = last ? last->WndProcReal() : TopPassThroughProc(wnd);
            if (below && CurrentProc(wnd) == &SubclassTopWndProc) {
                ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(below));
                ::RemovePropW(wnd, TopProp().c_str());
                ::RemovePropW(wnd, TopPassThroughProp().c_str());
            } else if (below) {
                ::SetPropW(wnd, TopPassThroughProp().c_str(), reinterpret_cast<HANDLE>(below));
            }
            PinModule();
        } else {
            WNDPROC orig = PassThroughProc(wnd);
            if (last) orig = last->WndProcReal();
            if (orig && orig != &SubclassWndProc) {
                if (CurrentProc(wnd) == &SubclassWndProc)
                    ::SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
                else
                    PinModule();
            }
            ::RemovePropW(wnd, PassThroughProp().c_str());
        }
        ::RemovePropW(wnd, LastProp().c_str());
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
struct TFinalizer {
    ~TFinalizer() { FinalizeSubclasses(); }
} gFinalizer;
} // namespace

} // namespace qv
