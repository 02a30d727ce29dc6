#include "editors/win/SingleInst.h"

#include "foundation/Errors.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/win/SmallWnd.h"

namespace qv {

namespace {

struct TFindData {
    const TecSingleInstance* self;
    std::wstring text;
    bool accepted = false;
};

BOOL CALLBACK OfferTo(HWND wnd, LPARAM lp) {
    auto* d = reinterpret_cast<TFindData*>(lp);
    if (wnd == d->self->Receiver()) return TRUE;
    wchar_t cls[256] = {};
    if (!::GetClassNameW(wnd, cls, 255) || d->self->ClassName() != cls) return TRUE;
    // The text travels whole, whatever its length (an atom holds 255 characters only).
    COPYDATASTRUCT cd{};
    cd.dwData = WM_SI_INSTINFO;
    cd.cbData = DWORD(d->text.size() * sizeof(wchar_t));
    cd.lpData = d->text.empty() ? nullptr : d->text.data();
    DWORD_PTR r = 0;
    ::SendMessageTimeoutW(wnd, WM_COPYDATA, WPARAM(d->self->Receiver()), reinterpret_cast<LPARAM>(&cd),
                          SMTO_ABORTIFHUNG, 5000, &r);
    if (r == 1) {
        d->accepted = true;
        return FALSE;
    }
    return TRUE;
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
        if (w && Of(w) != this) {
            DestroyWnd();
            return nullptr;
        }
        return w;
    }
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_COPYDATA) return owner.Received(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        return TSmallWnd::Proc(msg, wParam, lParam);
    }
};

TecSingleInstance::TecSingleInstance(std::wstring name, TsiSendParam send, TAccept accept)
    : FName(std::move(name)), FSend(send), FAccept(std::move(accept)) {}

TecSingleInstance::~TecSingleInstance() { FReceiver.reset(); }

bool TecSingleInstance::HandOver(const std::vector<std::wstring>& args) const {
    TFindData d{this, InstanceParamText(args, FSend)};
    ::EnumWindows(OfferTo, reinterpret_cast<LPARAM>(&d));
    return d.accepted;
}

bool TecSingleInstance::Loaded(bool active, const std::vector<std::wstring>& args) {
    FActive = active;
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

LRESULT TecSingleInstance::Received(const COPYDATASTRUCT* data) {
    // Only an argument text of another instance: whole UTF-16 characters under our tag.
    if (!FActive || !data || data->dwData != WM_SI_INSTINFO || data->cbData % sizeof(wchar_t) != 0) return 0;
    if (data->cbData && !data->lpData) return 0;
    const std::wstring text =
        data->cbData ? std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t))
                     : std::wstring();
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
