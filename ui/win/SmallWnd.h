// The base of the module's small windows (hints, splitters, shaped controls, editor side bars):
// the class is registered through the module's class list, so unloading takes it back, and
// every message enters through the one boundary guard, so nothing thrown by a handler reaches
// the host. A window of this base keeps its object in GWLP_USERDATA; nothing else may use it.
#pragma once
#include <windows.h>

#include <string>

namespace qv {

class TSmallWnd {
public:
    // Destroys a window still there, without telling this object (it is going).
    virtual ~TSmallWnd();
    TSmallWnd(const TSmallWnd&) = delete;
    TSmallWnd& operator=(const TSmallWnd&) = delete;

    // The window; set from WM_NCCREATE on and null again once the window is destroyed.
    HWND wnd = nullptr;
    // Lets go of the window and destroys it: none of its last messages reach this object.
    void DestroyWnd() noexcept;

    // What a message whose handler threw is answered with, after the guard reported it.
    enum class TFaultAnswer { DefWindowProc, Zero };

    // The object of a window of this base (of a class CreateWnd registered), else null.
    static TSmallWnd* Of(HWND w) noexcept;
    // Hands an object made with new to its window, once created: it is deleted after the
    // window's last message, whoever destroys the window.
    void GiveToWnd() noexcept { FGiven = true; }

protected:
    // name is the window's in reports ("<name>.WndProc"): a literal that outlives the object.
    explicit TSmallWnd(const wchar_t* name, TFaultAnswer onFault = TFaultAnswer::DefWindowProc) noexcept
        : FName(name), FOnFault(onFault) {}
    // Registers cls (when it is not yet) through RegisterModuleClass with this base's procedure
    // and creates the window on this object; null when either fails. Messages sent during
    // creation already reach Proc. hInstance null means the module's own.
    HWND CreateWnd(WNDCLASSEXW cls, DWORD exStyle, DWORD style, int x, int y, int w, int h, HWND parent);

    // Every message but WM_PAINT, WM_PRINTCLIENT and WM_NCDESTROY; the default is DefWindowProcW.
    virtual LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam);
    // WM_PAINT with the DC of BeginPaint (EndPaint follows, also when it throws), and
    // WM_PRINTCLIENT with its DC.
    virtual void Paint(HDC dc);
    // After the window's last message, with wnd null again (before a given object is deleted).
    // Behind the guard too.
    virtual void Destroyed() {}

private:
    static LRESULT CALLBACK WndProcOf(HWND w, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    const wchar_t* FName;
    TFaultAnswer FOnFault;
    bool FGiven = false;
};

} // namespace qv
