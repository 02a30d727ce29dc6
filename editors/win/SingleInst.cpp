#include "editors/win/SingleInst.h"

#include "foundation/Errors.h"
#include "foundation/win/ModuleClasses.h"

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
    DWORD_PTR r = 0;
    ::SendMessageTimeoutA(wnd, WM_SI_INSTINFO, atom, 0, SMTO_ABORTIFHUNG, 5000, &r);
    if (atom) ::GlobalDeleteAtom(atom);
    if (r == 1) {
        d->accepted = true;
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

TecSingleInstance::TecSingleInstance(std::wstring name, TsiSendParam send, TAccept accept)
    : FName(std::move(name)), FSend(send), FAccept(std::move(accept)) {}

TecSingleInstance::~TecSingleInstance() {
    if (FWnd) ::DestroyWindow(FWnd);
}

bool TecSingleInstance::HandOver(const std::vector<std::wstring>& args) const {
    TFindData d{this, ToAnsi(InstanceParamText(args, FSend))};
    ::EnumWindows(OfferTo, reinterpret_cast<LPARAM>(&d));
    return d.accepted;
}

bool TecSingleInstance::Loaded(bool active, const std::vector<std::wstring>& args) {
    FActive = active;
    if (FActive && HandOver(args)) return true;
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    const std::wstring cls = ClassName();
    WNDCLASSEXW wc{sizeof(wc)};
    if (::GetClassInfoExW(inst, cls.c_str(), &wc) && wc.lpfnWndProc != Proc) ::UnregisterClassW(cls.c_str(), inst);
    if (!::GetClassInfoExW(inst, cls.c_str(), &wc)) {
        wc = WNDCLASSEXW{sizeof(wc)};
        wc.lpfnWndProc = Proc;
        wc.hInstance = inst;
        wc.lpszClassName = cls.c_str();
        RegisterModuleClass(wc);
    }
    FWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW, cls.c_str(), L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, inst, nullptr);
    if (FWnd) ::SetWindowLongPtrW(FWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return false;
}

LRESULT CALLBACK TecSingleInstance::Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TecSingleInstance*>(::GetWindowLongPtrW(wnd, GWLP_USERDATA));
    if (msg != WM_SI_INSTINFO || !self) return ::DefWindowProcW(wnd, msg, wParam, lParam);
    if (!self->FActive) return 0;
    char buf[256] = {};
    const UINT n = wParam ? ::GlobalGetAtomNameA(static_cast<ATOM>(wParam), buf, 256) : 0;
    const std::wstring text = FromAnsi(buf, static_cast<int>(n));
    bool accept = true;
    GuardBoundary([] { return std::wstring(L"Single instance: the handed-over arguments"); },
                  [&] { accept = !self->FAccept || self->FAccept(text); });
    if (!accept) return 0;
    self->BringToFront();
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
