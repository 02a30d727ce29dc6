#include "attach/win/HostBars.h"

#include <commctrl.h>

#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/ComClient.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/MenuIcons.h"
#include "ui/win/MenuIconsWin.h"

namespace qv {

const IID IID_IQvHostBars = {0x3B8E41D2, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x6B}};

const CLSID& HostBarsClassId(THostBarsClass cls) {
    static const CLSID ids[] = {
        {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x01}}, // Sms
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x02}}, // DocMng
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x03}}, // Dex
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x04}}, // Dex4
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x05}}, // Apex
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x06}}, // Mso
        {0x3B8E41D3, 0x6C07, 0x4F5A, {0xA1, 0x93, 0x2D, 0x7E, 0x40, 0xC5, 0x18, 0x07}}, // Mwb
    };
    return ids[cls >= hbNone && cls <= hbMwb ? cls : hbNone];
}

namespace {

IQvHostBars* gBars = nullptr;
bool gBarsHidden = false;
bool gLoadReported = false;

std::wstring HostExePath() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

HBITMAP IconBitmap(const wchar_t* stem, int state) {
    if (!stem) return nullptr;
    const int kind = MenuIconKindOf(stem);
    if (kind < 0) return nullptr;
    HBITMAP b = GetMenuBitmap(kind, state);
    return b ? b : GetMenuBitmap(kind, 0); // kinds with one picture show it in every state
}

} // namespace

IQvHostBars* HostBars() { return gBars; }

void ShowHostBars(const TTargetPref* pref, HWND wnd, bool hide) {
    if (!gBars || !pref) return;
    const TTargetIntegr in = pref->integr;
    gBars->ShowBars(wnd, (in == tiTop || in == tiFull) && !hide, (in == tiContext || in == tiFull) && !hide,
                    pref->showToolbar && !hide);
    gBarsHidden = hide;
}

void ReShowHostBars(const TTargetPref* pref, HWND wnd) {
    if (gBarsHidden) ShowHostBars(pref, wnd, false);
}

bool PopupInitBars(const THostBarsAddIn& addIn, const TTargetPref* pref, HWND wnd) {
    bool result = false;
    try {
        if (gBars) {
            ReShowHostBars(pref, wnd);
            result = true;
        } else {
            const CLSID& cls = HostBarsClassId(addIn.cls);
            TComPtr<IUnknown> obj = addIn.cls == hbNone ? TComPtr<IUnknown>() : ComCreateObject(cls, IID_IQvHostBars);
            if (obj) {
                void* p = nullptr;
                if (SUCCEEDED(obj->QueryInterface(IID_IQvHostBars, &p)) && p) gBars = static_cast<IQvHostBars*>(p);
            }
            if (gBars) {
                ShowHostBars(pref, wnd, false);
                result = true;
            } else {
                if (!gLoadReported)
                    ShowWarning(L"Application " + HostExePath() + L" failed to load " +
                                (addIn.file ? addIn.file : L"the bars add-in") + L".");
                gLoadReported = true;
                Trace(L"COM object " + GuidToText(cls) + L" not created. Error code: " +
                      std::to_wstring(long(ComLastResult())));
            }
        }
    } catch (...) {
        result = false;
    }
    Trace(std::wstring(L"PopupInitBars result=") + (result ? L"1" : L"0"), 2);
    return result;
}

void FreeHostBars() {
    if (!gBars) return;
    try {
        gBars->Finish();
    } catch (...) {
        ReportCaught(L"FreeHostBars");
    }
    gBars->Release();
    gBars = nullptr;
    gBarsHidden = false;
}

void TComBarsSink::AddMenuItem(const std::wstring& text, int menuNo, int pos, uint32_t cmd, int state, int subNo,
                               const wchar_t* icon, int iconState) {
    TBstr t(text);
    bars_->AddMenuItem(t, menuNo, pos, int(cmd), state, subNo, IconBitmap(icon, iconState));
}

void TComBarsSink::AddToolbarItem(const std::wstring& text, uint32_t cmd, int state, const wchar_t* icon) {
    TBstr t(text);
    bars_->AddToolbarItem(t, int(cmd), state, IconBitmap(icon, 1));
}

std::wstring PadCaption(const std::wstring& caption, int width) {
    // Measured once per process with the screen's menu font.
    static HDC dc = nullptr;
    static int avgA = 0, avgBlank = 0;
    if (!dc) {
        dc = ::CreateCompatibleDC(nullptr);
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
            ::SelectObject(dc, ::CreateFontIndirectW(&ncm.lfMenuFont));
        SIZE a{}, b{};
        ::GetTextExtentPoint32W(dc, L"AAAAAAAA", 8, &a);
        ::GetTextExtentPoint32W(dc, L"        ", 8, &b);
        avgA = a.cx / 8;
        avgBlank = b.cx / 8;
    }
    SIZE c{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), int(caption.size()), &c);
    return caption + std::wstring(size_t(PadBlankCount(int(c.cx), width, avgA, avgBlank)), L' ');
}

HBITMAP ToolbarButtonBitmap(uint32_t cmd) {
    const wchar_t* stem = CommandIconStem(cmd);
    const int kind = stem ? MenuIconKindOf(stem) : -1;
    return kind < 0 ? nullptr : MenuIconOnWhite(kind, 1);
}

void AddToolbarButtons(HWND tb, const std::vector<uint32_t>& cmds) {
    if (!tb || !::IsWindow(tb)) return;
    HIMAGELIST il = reinterpret_cast<HIMAGELIST>(::SendMessageW(tb, TB_GETIMAGELIST, 0, 0));
    if (!il) {
        il = ::ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 16, 16);
        ::SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(il));
    }
    int cx = 16, cy = 16;
    ::ImageList_GetIconSize(il, &cx, &cy);
    std::vector<TBBUTTON> buttons;
    TBBUTTON sep{};
    sep.fsState = TBSTATE_ENABLED;
    sep.fsStyle = BTNS_SEP;
    buttons.push_back(sep);
    for (uint32_t cmd : cmds) {
        if (cmd == 0) {
            buttons.push_back(sep);
            continue;
        }
        HBITMAP pic = ToolbarButtonBitmap(cmd);
        if (!pic) continue;
        // A host whose images are larger gets the picture centred on white.
        if (cx != 16 || cy != 16) {
            HDC screen = ::GetDC(nullptr);
            HBITMAP big = ::CreateCompatibleBitmap(screen, cx, cy);
            HDC d = ::CreateCompatibleDC(screen), s = ::CreateCompatibleDC(screen);
            ::ReleaseDC(nullptr, screen);
            HGDIOBJ o1 = ::SelectObject(d, big), o2 = ::SelectObject(s, pic);
            RECT rc{0, 0, cx, cy};
            ::FillRect(d, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            ::BitBlt(d, (cx - 16) / 2, (cy - 16) / 2, 16, 16, s, 0, 0, SRCCOPY);
            ::SelectObject(d, o1);
            ::SelectObject(s, o2);
            ::DeleteDC(d);
            ::DeleteDC(s);
            ::DeleteObject(pic);
            pic = big;
        }
        const int index = ::ImageList_AddMasked(il, pic, RGB(255, 255, 255));
        ::DeleteObject(pic);
        if (index < 0) continue;
        TBBUTTON b{};
        b.iBitmap = index;
        b.idCommand = int(cmd);
        b.fsState = TBSTATE_ENABLED;
        b.fsStyle = BTNS_BUTTON;
        b.iString = -1;
        buttons.push_back(b);
    }
    ::SendMessageW(tb, TB_ADDBUTTONSW, WPARAM(buttons.size()), reinterpret_cast<LPARAM>(buttons.data()));
    ::SendMessageW(tb, TB_AUTOSIZE, 0, 0);
}

void RemoveToolbarButtons(HWND tb) {
    if (!tb || !::IsWindow(tb)) return;
    for (int i = int(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0)) - 1; i >= 0; --i) {
        TBBUTTON b{};
        if (!::SendMessageW(tb, TB_GETBUTTON, WPARAM(i), reinterpret_cast<LPARAM>(&b))) break;
        const unsigned id = unsigned(b.idCommand);
        if (id != 0 && (id < cmdBase || id > cmdLast)) break;
        ::SendMessageW(tb, TB_DELETEBUTTON, WPARAM(i), 0);
    }
}

} // namespace qv
