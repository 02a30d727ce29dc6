/*
 * Finds a running instance by enumerating top-level windows for the receiver's class name, and
 * passes the arguments to it as ANSI text in a global atom. On the sending side Loaded calls
 * HandOver, which sends the message from OfferTo; on the other side the receiver window's Proc
 * leads to Received, which asks FAccept and raises the main window. The reply 1 travels back as
 * the message result and makes Loaded return true. Loaded must run before this instance can
 * receive anything, since it creates the window.
 */
#include "editors/win/SingleInst.h"

#include "foundation/Errors.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

struct TFindData {
    const TecSingleInstance* self;
    std::string text;
    bool accepted = false;
};

BOOL CALLBACK OfferTo(HWND wnd, LPARAM lp) {
    auto* d = reinterpret_cast<TFindData*>(lp);
    if (wnd == d->self->Receiver()) return TRUE;
    char cls[256] = {};
    if (!::GetClassNameA(wnd, cls, 255)) return TRUE;
    std::wstring name = d->self->ClassName();
    if (std::string(name.begin(), name.end()) != cls) return TRUE;
    const ATOM atom = ::GlobalAddAtomA(d->text.c_str());
    // Stays 0 when the send fails or the other instance does not reply within 5000 ms, so the
    // search goes on to the next window.
    DWORD_PTR r = 0;
    ::SendMessageTimeoutA(wnd, WM_SI_INSTINFO, atom, 0, SMTO_ABORTIFHUNG, 5000, &r);
    // Freed only after the send has returned, because the receiver reads the text through the atom
    // while handling the message.
    if (atom) ::GlobalDeleteAtom(atom);
    if (r == 1) {
        d->accepted = true;
        // Ends the enumeration, so at most one instance accepts the text. EnumWindows then returns
        // FALSE as well, which is why HandOver reads the accepted flag instead.
        return FALSE;
    }
    return TRUE;
}

std::string ToAnsi(const std::wstring& s) {
    const int n = ::WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring FromAnsi(const char* s, int len) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, s, len, nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, s, len, out.data(), n);
    return out;
}

} // namespace

struct TecSingleInstance::TReceiver final : TSmallWnd {
    explicit TReceiver(TecSingleInstance& o) : TSmallWnd(L"TecSingleInstance"), owner(o) {}
    TecSingleInstance& owner;
    // The window, on a class of this base only.
    HWND Create(const std::wstring& cls) {
        WNDCLASSEXW wc{};
        wc.lpszClassName = cls.c_str();
        HWND w = CreateWnd(wc, WS_EX_TOOLWINDOW, WS_POPUP, 0, 0, 0, 0, nullptr);
        // A window not bound to this object would never reach Proc below; null makes Loaded
        // unregister the class and try once more.
        if (w && Of(w) != this) {
            DestroyWnd();
            return nullptr;
        }
        return w;
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        return msg == WM_SI_INSTINFO ? owner.Received(wParam) : TSmallWnd::Proc(msg, wParam, lParam);
    }
};

TecSingleInstance::TecSingleInstance(std::wstring name, TsiSendParam send, TAccept accept)
    : FName(std::move(name)), FSend(send), FAccept(std::move(accept)) {}

TecSingleInstance::~TecSingleInstance() { FReceiver.reset(); }

bool TecSingleInstance::HandOver(const std::vector<std::wstring>& args) const {
    TFindData d{this, ToAnsi(InstanceParamText(args, FSend))};
    ::EnumWindows(OfferTo, reinterpret_cast<LPARAM>(&d));
    return d.accepted;
}

bool TecSingleInstance::Loaded(bool active, const std::vector<std::wstring>& args) {
    FActive = active;
    // Offered before the own receiver exists; on acceptance none is created. An inactive instance
    // skips the offer but still gets its window, so SetActive can turn it on later.
    if (FActive && HandOver(args)) return true;
    FReceiver = std::make_unique<TReceiver>(*this);
    FWnd = FReceiver->Create(ClassName());
    if (!FWnd) {
        // A class of that name left with another procedure (an earlier module's): taken back.
        ::UnregisterClassW(ClassName().c_str(), ThisModule());
        FWnd = FReceiver->Create(ClassName());
    }
    return false;
}

LRESULT TecSingleInstance::Received(WPARAM atom) {
    if (!FActive) return 0;
    char buf[256] = {};
    // Atom 0 gives an empty text, which still goes to FAccept.
    const UINT n = atom ? ::GlobalGetAtomNameA(static_cast<ATOM>(atom), buf, 256) : 0;
    const std::wstring text = FromAnsi(buf, static_cast<int>(n));
    // Without a callback every text is accepted.
    bool accept = true;
    GuardBoundary([] { return std::wstring(L"Single instance: the handed-over arguments"); },
                  [&] { accept = !FAccept || FAccept(text); });
    if (!accept) return 0;
    BringToFront();
    return 1;
}

void TecSingleInstance::BringToFront() const {
    HWND m = mainWindow;
    if (!m) return;
    if (::IsIconic(m)) ::ShowWindow(m, SW_RESTORE);
    HWND fg = ::GetForegroundWindow();
    if (fg != m) {
        const DWORD fgThread = ::GetWindowThreadProcessId(fg, nullptr), own = ::GetWindowThreadProcessId(m, nullptr);
        // Windows limits who may take the foreground, so the input queues are joined briefly when
        // another thread holds it.
        if (fgThread == own || !fg) {
            ::SetForegroundWindow(m);
        } else if (::AttachThreadInput(fgThread, own, TRUE)) {
            ::SetForegroundWindow(m);
            ::AttachThreadInput(fgThread, own, FALSE);
            ::SetForegroundWindow(m);
        } else {
            ::SetForegroundWindow(m);
        }
    }
    ::BringWindowToTop(m);
    ::SetActiveWindow(m);
}

} // namespace qv
