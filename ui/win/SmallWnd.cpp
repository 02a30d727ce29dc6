#include "ui/win/SmallWnd.h"

#include "foundation/Errors.h"
#include "foundation/win/ModuleClasses.h"

namespace qv {

TSmallWnd::~TSmallWnd() { DestroyWnd(); }

HWND TSmallWnd::CreateWnd(WNDCLASSEXW cls, DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent) {
    cls.lpfnWndProc = &TSmallWnd::WndProcOf;
    if (!cls.hInstance) cls.hInstance = ThisModule();
    if (!RegisterModuleClass(cls)) return nullptr;
    // wnd is set at WM_NCCREATE, before CreateWindowExW returns.
    ::CreateWindowExW(exStyle, cls.lpszClassName, L"", style, x, y, w, h, parent, nullptr, cls.hInstance, this);
    return wnd;
}

void TSmallWnd::DestroyWnd() noexcept {
    HWND w = wnd;
    if (!w) return;
    wnd = nullptr;
    ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    ::DestroyWindow(w);
}

TSmallWnd* TSmallWnd::Of(HWND w) noexcept {
    if (!w || reinterpret_cast<WNDPROC>(::GetClassLongPtrW(w, GCLP_WNDPROC)) != &TSmallWnd::WndProcOf) return nullptr;
    auto* self = reinterpret_cast<TSmallWnd*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    return self && self->wnd == w ? self : nullptr;
}

LRESULT TSmallWnd::Proc(UINT msg, WPARAM wParam, LPARAM lParam) { return ::DefWindowProcW(wnd, msg, wParam, lParam); }

void TSmallWnd::Paint(HDC) {}

LRESULT TSmallWnd::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(wnd, &ps);
            // EndPaint even when the painter throws, or the window is asked to paint forever.
            struct TEnd {
                HWND w;
                PAINTSTRUCT& ps;
                ~TEnd() { ::EndPaint(w, &ps); }
            } end{wnd, ps};
            Paint(dc);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(reinterpret_cast<HDC>(wParam));
            return 0;
        default:
            return Proc(msg, wParam, lParam);
    }
}

LRESULT CALLBACK TSmallWnd::WndProcOf(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* created = static_cast<TSmallWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        ::SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
        if (created) created->wnd = w;
    }
    auto* self = reinterpret_cast<TSmallWnd*>(::GetWindowLongPtrW(w, GWLP_USERDATA));
    if (!self || self->wnd != w) return ::DefWindowProcW(w, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
        // The last message: the object forgets the window, whoever destroyed it.
        self->wnd = nullptr;
        ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
        const LRESULT r = ::DefWindowProcW(w, msg, wParam, lParam);
        const wchar_t* const name = self->FName;
        GuardBoundary([&] { return std::wstring(name) + L".Destroyed"; }, [&] { self->Destroyed(); });
        if (self->FGiven) delete self;
        return r;
    }
    // A handler may free the object (the host closes the editor under an open menu): after it
    // returns, nothing of the object is touched.
    const wchar_t* const name = self->FName;
    const TFaultAnswer onFault = self->FOnFault;
    LRESULT result = 0;
    const bool done = GuardBoundary(
        [&] {
            return std::wstring(name) + L".WndProc(" + std::to_wstring(msg) + L", " + std::to_wstring(wParam) + L", " +
                   std::to_wstring(lParam) + L")";
        },
        [&] { result = self->Dispatch(msg, wParam, lParam); });
    if (done) return result;
    return onFault == TFaultAnswer::Zero ? 0 : ::DefWindowProcW(w, msg, wParam, lParam);
}

} // namespace qv
