#include "server/win/TrayItem.h"

#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "attach/ProductMenu.h"
#include "server/TrayTexts.h"
#include "ui/MenuIcons.h"
#include "ui/win/MenuIconsWin.h"

namespace qv {

namespace {

// The two 16 x 16 pictures: a rounded square with a "Q", blue while active, grey while suspended.
HICON MakeTrayIcon(bool suspended) {
    const int n = 16;
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), n, -n, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = ::GetDC(nullptr);
    HBITMAP color = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    if (!color) return nullptr;
    auto* px = static_cast<uint32_t*>(bits);
    const uint32_t fill = suspended ? 0xFF8C8C8C : 0xFF1F6FC5, ring = 0xFFFFFFFF;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool corner = (x == 0 || x == n - 1) && (y == 0 || y == n - 1);
            uint32_t c = corner ? 0 : fill;
            // the letter: a ring of radius about 4.5 around (7.5, 7) and a tail to the lower right
            const double dx = x - 7.5, dy = y - 7.0, r2 = dx * dx + dy * dy;
            if (!corner && ((r2 >= 12.0 && r2 <= 24.0) || (x >= 9 && x <= 12 && y - x >= -1 && y - x <= 0 && y >= 10)))
                c = ring;
            px[y * n + x] = c;
        }
    HBITMAP mask = ::CreateBitmap(n, n, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    HICON icon = ::CreateIconIndirect(&ii);
    ::DeleteObject(mask);
    ::DeleteObject(color);
    return icon;
}

TTrayItem* gTrayItem = nullptr; // the one item of the process, for the timer messages

} // namespace

TTrayItem::TTrayItem(HWND parentWnd, UINT msg, const TTrayInstalled& installed) : prntWnd(parentWnd) {
    gTrayItem = this;
    nd.cbSize = IsWinVista() ? sizeof(NOTIFYICONDATAW) : NOTIFYICONDATAW_V2_SIZE; // 956 and 936 bytes in 32 bits
    nd.hWnd = parentWnd;
    nd.uID = 1;
    nd.uFlags = NIF_MESSAGE | NIF_ICON;
    nd.uCallbackMessage = msg;
    for (int i = 0; i < 2; ++i) {
        const wchar_t* name = i ? L"iconSrvTray1" : L"iconSrvTray0";
        icons[i] =
            static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), name, IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
        if (!icons[i]) icons[i] = MakeTrayIcon(i == 1);
    }
    nd.hIcon = icons[0];
    AddIcon();
    popup = ::CreatePopupMenu();
    menuIconsInProgram = true;
    SetMenuIconLookup(&CommandIconStem);
    UINT pos = 0;
    for (const TTrayRow& r : TrayMenuRows(installed)) {
        MENUITEMINFOW mi{sizeof(mi)};
        if (!r.cmd) {
            mi.fMask = MIIM_FTYPE;
            mi.fType = MFT_SEPARATOR;
            ::InsertMenuItemW(popup, pos++, TRUE, &mi);
            continue;
        }
        std::wstring caption = r.caption;
        mi.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
        mi.wID = r.cmd;
        mi.dwTypeData = caption.data();
        mi.fState = r.cmd == trOptions ? MFS_DEFAULT : 0;
        if (r.cmd == trTarget) mi.fState |= MFS_GRAYED;
        PutMenuItem(popup, pos++, true, mi);
    }
    ::SetMenuDefaultItem(popup, trOptions, FALSE);
}

TTrayItem::~TTrayItem() {
    ::KillTimer(prntWnd, kHintTimer);
    ::KillTimer(prntWnd, kBalloonTimer);
    DelIcon();
    if (popup) ::DestroyMenu(popup);
    for (HICON i : icons)
        if (i) ::DestroyIcon(i);
    if (gTrayItem == this) gTrayItem = nullptr;
}

bool TTrayItem::AddIcon() { return iconShown = ::Shell_NotifyIconW(NIM_ADD, &nd) != FALSE; }
bool TTrayItem::SetIcon(HICON ico) {
    nd.hIcon = ico;
    return ::Shell_NotifyIconW(NIM_MODIFY, &nd) != FALSE;
}
bool TTrayItem::DelIcon() {
    const bool r = ::Shell_NotifyIconW(NIM_DELETE, &nd) != FALSE;
    iconShown = false;
    return r;
}

void TTrayItem::Balloon(const std::wstring& caption, const std::wstring& txt, DWORD icon, UINT timeout) {
    NOTIFYICONDATAW b = nd;
    b.uFlags = NIF_INFO;
    wcsncpy(b.szInfoTitle, caption.substr(0, 63).c_str(), 64);
    wcsncpy(b.szInfo, txt.substr(0, 255).c_str(), 256);
    b.uTimeout = timeout;
    b.dwInfoFlags = icon;
    lastBalloon = b;
    ::Shell_NotifyIconW(NIM_MODIFY, &b);
}

void TTrayItem::ShowInfo(const std::wstring& caption, const std::wstring& txt, bool isWarn) {
    Balloon(caption, txt, isWarn ? NIIF_WARNING : NIIF_INFO, 30000);
}

void TTrayItem::ShowTimed(const std::wstring& caption, const std::wstring& txt, int timeout) {
    Balloon(caption, txt, NIIF_INFO, static_cast<UINT>(timeout));
    ::SetTimer(prntWnd, kBalloonTimer, static_cast<UINT>(timeout), nullptr);
}

void TTrayItem::ShowError(const std::wstring& txt) { Balloon(L"Quorvane - Error", txt, NIIF_ERROR, 20000); }

void TTrayItem::StartHint() {
    if (isSkip1) {
        isSkip1 = false;
        return;
    }
    if (!isTimer && !FindTrayTipWnd()) {
        ::SetTimer(prntWnd, kHintTimer, 1000, nullptr);
        isTimer = true;
    }
    ::GetCursorPos(&mpos);
}

void TTrayItem::ShowHint() {
    int typed = 0, added = 0;
    using TGetStat = void(WINAPI*)(int*, int*);
    const wchar_t* hookName = HookLibName;
    if (HMODULE hook = ::GetModuleHandleW(hookName))
        if (auto get = reinterpret_cast<TGetStat>(::GetProcAddress(hook, "PrefsGetStat"))) get(&typed, &added);
    SendToServerWnd(StatHintText(typed, added, IsWin10()), prntWnd, 16);
}

void TTrayItem::OnTimer(UINT_PTR id) {
    ::KillTimer(prntWnd, id); // every timer of the item fires once
    if (id == kHintTimer) {
        POINT p{};
        ::GetCursorPos(&p);
        if (isTimer && !isPopup && p.x == mpos.x && p.y == mpos.y) ShowHint();
        isTimer = false;
    } else if (id == kBalloonTimer) {
        isSkip1 = true;
        HideTrayTip();
    }
}

void TTrayItem::ShowPopup() {
    isPopup = true;
    ::SetForegroundWindow(prntWnd);
    POINT p{};
    if (::GetCursorPos(&p)) // the server window draws the owner-drawn items
        ::TrackPopupMenu(popup, TPM_BOTTOMALIGN | TPM_RIGHTALIGN, p.x, p.y, 0, prntWnd, nullptr);
    ::PostMessageW(prntWnd, WM_NULL, 0, 0);
    isPopup = false;
}

void TTrayItem::Reverse() {
    icon_id = (icon_id + 1) % 2;
    SetIcon(icons[icon_id]);
    std::wstring caption = icon_id ? L"Resume All" : L"Suspend All";
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_STRING;
    mi.dwTypeData = caption.data();
    if (!::SetMenuItemInfoW(popup, trSuspend, FALSE, &mi)) ShowLastError(L"TU: SetMenuItemInfo", false);
}

} // namespace qv
