// Window classification into edit codes, the Actipro assembly probe, and the Win32 side of
// the adapter base (window seam and adapter factory).
#include "edit/win/EditChoiceWin.h"
#include "edit/win/EditHighlightWin.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "edit/win/AseCtrl.h"
#include "edit/win/EditCtrlInc.h"
#include "edit/win/EditJava.h"
#include "edit/win/AccessEC.h"
#include "edit/win/DimensionEC.h"
#include "edit/win/VsTextEC.h"
#include "edit/win/StandardEC.h"
#include "edit/win/StyledTextEC.h"
#include "edit/win/WeditEC.h"
#include "foundation/TextRules.h"

namespace qv {

namespace {

HWND H(TWndHandle w) { return reinterpret_cast<HWND>(w); }

intptr_t SeamCall(TEditCtrl& ec, unsigned msg, uintptr_t w, intptr_t l) {
    if (ec.isSendMsg) return ::SendMessageW(H(ec.wnd), msg, w, l);
    if (ec.wnd_proc) return ::CallWindowProcW(reinterpret_cast<WNDPROC>(ec.wnd_proc), H(ec.wnd), msg, w, l);
    return 0;
}
bool SeamPost(TWndHandle wnd, unsigned msg, uintptr_t w, intptr_t l) { return ::PostMessageW(H(wnd), msg, w, l) != 0; }
TPoint SeamCaret() {
    POINT p{0, 0};
    ::GetCaretPos(&p);
    return {int(p.x), int(p.y)};
}
TRect SeamClient(TWndHandle wnd) {
    RECT r{0, 0, 0, 0};
    ::GetClientRect(H(wnd), &r);
    return {int(r.left), int(r.top), int(r.right), int(r.bottom)};
}
bool SeamMeasure(TEditCtrl& ec, int& height, int& width) {
    HDC dc = ::GetDC(H(ec.wnd));
    if (!dc) return false;
    HFONT font = reinterpret_cast<HFONT>(ec.WndProc(WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    SIZE sz{0, 0};
    BOOL ok = ::GetTextExtentPoint32W(dc, L"12345678", 8, &sz);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(H(ec.wnd), dc);
    height = int(sz.cy);
    width = int(sz.cx);
    return ok != 0;
}
bool SeamCursorIn(TWndHandle trmWnd, TPoint& pt) {
    POINT p;
    if (!::GetCursorPos(&p) || ::WindowFromPoint(p) != H(trmWnd)) return false;
    ::ScreenToClient(H(trmWnd), &p);
    pt = {int(p.x), int(p.y)};
    return true;
}
void SeamInvalidate(TWndHandle wnd) { ::InvalidateRect(H(wnd), nullptr, FALSE); }
void SeamRedraw(TWndHandle wnd, unsigned flags) { ::RedrawWindow(H(wnd), nullptr, nullptr, flags); }
bool SeamHScroll(TWndHandle wnd, int& nMin, int& nMax, int& nPage, int& nPos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(H(wnd), SB_HORZ, &si)) return false;
    nMin = si.nMin, nMax = si.nMax, nPage = int(si.nPage), nPos = si.nPos;
    return true;
}

TEditCtrl* Factory(TEditCode code, TWndHandle wnd, void* wndProc, bool clone) {
    // SWT windows get the plug-in's adapter only when the plug-in drives them.
    if (code == ecJavaSwt && IsEclipseEditor(wnd)) return new TEclipseEC(wnd, wndProc, clone);
    // Actipro windows likewise get the add-in's adapter only when the add-in answers for them.
    if (code == ecActipro &&
        IsActiproEditor(wnd, GetActiproEditorKind() == 4 ? kAseEditorClassIdWinForms : kAseEditorClassId))
        return new TActiproEC(wnd, wndProc, clone);
    switch (EditClassOfCode(code)) {
        case TEditClass::Standard:
            return new TStandardEC(wnd, wndProc, clone);
        case TEditClass::StyledText:
            return new TStyledTextEC(wnd, wndProc, clone);
        case TEditClass::SrcView:
            return new TSrcViewEC(wnd, wndProc, clone);
        case TEditClass::Wedit:
            return new TWeditEC(wnd, wndProc, clone);
        case TEditClass::Ultra:
            return new TUltraEC(wnd, wndProc, clone);
        case TEditClass::Access:
            return new TAccessEC(wnd, wndProc, clone);
        case TEditClass::Linear:
            return new TLinearEC(wnd, wndProc, clone);
        case TEditClass::Dimension:
            return new TDimensionEC(wnd, wndProc, clone);
        case TEditClass::VsText:
            return new TVsTextEC(wnd, wndProc, clone);
        case TEditClass::WpfText:
            return new TWpfTextEdit(wnd, wndProc, clone);
        case TEditClass::LEdit:
            return new TLEditEC(wnd, wndProc, clone);
        default:
            return nullptr; // the adapters of the other host controls are not built yet
    }
}

std::wstring ClassName(HWND wnd) {
    wchar_t buf[256] = {};
    int n = ::GetClassNameW(wnd, buf, 256);
    return std::wstring(buf, size_t(n > 0 ? n : 0));
}
// Window class names compare by ASCII case.
bool Eq(const std::wstring& s, const wchar_t* t) { return EqualAsciiText(s, t); }
bool Begins(const std::wstring& s, const wchar_t* t, size_t n) {
    return s.size() >= n && EqualAsciiText(std::wstring_view(s).substr(0, n), std::wstring_view(t, n));
}
bool HasStyle(HWND wnd, LONG_PTR style) { return (::GetWindowLongPtrW(wnd, GWL_STYLE) & style) != 0; }

std::atomic<int> gActiproKind{0};

// Toad above 6.4 hosts the Windows Forms build without loading it under a name we know.
bool IsNewToad() {
    wchar_t path[MAX_PATH] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!n) return false;
    std::wstring p(path, n);
    size_t slash = p.find_last_of(L"\\/");
    if (!Eq(p.substr(slash == std::wstring::npos ? 0 : slash + 1), L"TOAD.EXE")) return false;
    DWORD dummy = 0, size = ::GetFileVersionInfoSizeW(path, &dummy);
    if (!size) return false;
    std::wstring buf(size / sizeof(wchar_t) + 1, L'\0');
    if (!::GetFileVersionInfoW(path, 0, size, buf.data())) return false;
    VS_FIXEDFILEINFO* fi = nullptr;
    UINT len = 0;
    if (!::VerQueryValueW(buf.data(), L"\\", reinterpret_cast<void**>(&fi), &len) || !fi) return false;
    unsigned major = HIWORD(fi->dwFileVersionMS), minor = LOWORD(fi->dwFileVersionMS);
    return major > 6 || (major == 6 && minor > 4);
}

} // namespace

void InstallWin32EditAdapters() {
    static const bool once = [] {
        TEditWinSeam s;
        s.callWnd = SeamCall;
        s.postMsg = SeamPost;
        s.caretPos = SeamCaret;
        s.clientRect = SeamClient;
        s.measureText = SeamMeasure;
        s.cursorIn = SeamCursorIn;
        s.invalidate = SeamInvalidate;
        s.redraw = SeamRedraw;
        s.hScrollInfo = SeamHScroll;
        SetEditWinSeam(s);
        InstallWin32Highlight();
        SetWindowAdapterFactory(Factory);
        return true;
    }();
    (void)once;
}

int GetActiproEditorKind() {
    int k = gActiproKind.load();
    if (k) return k;
    static const struct {
        const wchar_t* suffix;
        int kind;
    } mods[] = {{L"Net20.ni.", 2}, {L"Net20.", 2}, {L"ni.", 2}, {L"", 2}, {L"Winforms.ni.", 4}, {L"WinForms.", 4}};
    for (const auto& m : mods) {
        std::wstring name = std::wstring(L"ActiproSoftware.SyntaxEditor.") + m.suffix + L"dll";
        if (::GetModuleHandleW(name.c_str())) {
            k = m.kind;
            break;
        }
    }
    if (!k && IsNewToad()) k = 4;
    if (k) gActiproKind.store(k);
    return k;
}

TEditCode GetEditCode(TWndHandle wnd_) {
    InstallWin32EditAdapters();
    HWND wnd = H(wnd_);
    std::wstring cls = ClassName(wnd);
    if (cls.size() < 4) return ecStandard;
    switch (AsciiUpper(cls[0])) {
        case L'A':
            if (Begins(cls, L"ATL:", 4)) {
                if (IUnknown* v = GetSrcViewIntf(wnd)) {
                    v->Release();
                    return ecSrcView;
                }
            }
            return ecStandard;
        case L'D':
            return Eq(cls, L"DimensionEdit") ? ecDimEdit : ecStandard;
        case L'E':
            if (Eq(cls, L"Edit") && !HasStyle(wnd, ES_MULTILINE)) return ecNone;
            return Eq(cls, L"EditControl") ? ecUltraEdit : ecStandard;
        case L'H':
            return Begins(cls, L"HwndWrapper", 11) ? ecWpfEdit : ecStandard;
        case L'L':
            return Eq(cls, L"LEdit32") ? ecLEdit : ecStandard;
        case L'O':
            if (Eq(cls, L"OKttbx")) return HasStyle(wnd, WS_VSCROLL) ? ecAccess : ecNone;
            return ecStandard;
        case L'S':
            if (Eq(cls, L"SqlplusWClass")) return ecLinear;
            if (Begins(cls, L"SWT_Window", 10)) return ecJavaSwt;
            return Begins(std::wstring(L"Scintilla"), cls.c_str(), cls.size()) ? ecWxStc : ecStandard;
        case L'T':
            if (Eq(cls, L"TScriptEditor") || Eq(cls, L"TScrivlet") || Eq(cls, L"TqvUnicodeEdit")) return ecUcEdit;
            return (Eq(cls, L"TSciMemo") || Eq(cls, L"TtdDScintilla")) ? ecWxStc : ecStandard;
        case L'V':
            return Eq(cls, L"VsTextEditPane") ? ecVsEdit : ecStandard;
        case L'W': {
            if (Begins(cls, L"WindowsForms", 12)) {
                size_t dot = cls.find(L'.', 11);
                if (dot == std::wstring::npos) return ecNone;
                std::wstring rest = cls.substr(dot + 1);
                if (rest.find(L"Scintilla") != std::wstring::npos) return ecWxStc;
                if (Begins(rest, L"Window.", 7) && GetActiproEditorKind() != 0) return ecActipro;
                if (Begins(rest, L"Edit.", 5) && HasStyle(wnd, ES_MULTILINE)) return ecStandard;
                return ecNone;
            }
            if (Eq(cls, L"wedit")) return HasStyle(wnd, ES_MULTILINE) ? ecWedit : ecNone;
            if (Eq(cls, L"wxWindowClassNR")) {
                wchar_t title[1025] = {};
                ::GetWindowTextW(wnd, title, 1025);
                return Eq(title, L"stcwindow") ? ecWxStc : ecStandard;
            }
            return ecStandard;
        }
        default:
            return ecStandard;
    }
}

} // namespace qv
