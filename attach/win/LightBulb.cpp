#include "attach/win/LightBulb.h"

#include <commctrl.h>

#include <cmath>
#include <memory>

#include "assist/EditUnit.h"
#include "attach/IdleRules.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/MySysUtils.h"
#include "foundation/SysSeams.h"
#include "foundation/win/ModuleClasses.h"
#include "ui/IniFile.h"

namespace qv {

namespace {

const wchar_t* const kBulbProp = L"Quorvane.LightBulb";
constexpr UINT_PTR kBlinkTimer = 1;
constexpr const wchar_t* kReminderHint =
    L"The FTS code repository has not been updated for a while and its content might be outdated.\n"
    L"As a result, the quality of code reuse suggestions might be low.";

bool RepositoryTried = false; // one attempt per process to open the repository
bool ReminderChecked = false; // one reminder check per process

// Days since 30 December 1899 of a FILETIME (UTC).
double DaysOf(const FILETIME& ft) {
    const ULONGLONG t = (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return double(t) / (10000000.0 * 86400.0) - 109205.0;
}

} // namespace

TPixmap LightBulbPicture(bool lit) {
    constexpr TColor transp = RGBColor(255, 0, 255);
    constexpr int w = 12, h = 16;
    TPixmap p(w, h, transp);
    const TColor glass = lit ? RGBColor(255, 214, 0) : RGBColor(206, 206, 190),
                 shine = lit ? RGBColor(255, 250, 200) : RGBColor(238, 238, 230),
                 rim = lit ? RGBColor(196, 128, 0) : RGBColor(128, 128, 120), metal = RGBColor(150, 150, 150),
                 thread = RGBColor(96, 96, 96);
    // The glass: a disc of radius 5.5 around (5.5, 5.5), its rim darker, a highlight up left.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x - 5.5, y - 5.5);
            if (d > 5.9) continue;
            p.SetPixel(x, y, d > 4.9 ? rim : glass);
        }
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 5; ++x)
            if (std::hypot(x - 3.2, y - 3.6) < 1.6) p.SetPixel(x, y, shine);
    // The neck and the screw base.
    p.Fill(3, 10, 6, 2, rim);
    p.Fill(4, 10, 4, 1, glass);
    for (int y = 12; y < 15; ++y) p.Fill(3, y, 6, 1, y % 2 ? thread : metal);
    p.Fill(5, 15, 2, 1, thread);
    p.transparent = true;
    return p;
}

TLightBulb::TLightBulb(HWND editor) : TNonRectControl(editor) {
    FPos.sLine = -1;
    allowMove = false;
    if (!wnd) return;
    SetImage(LightBulbPicture(true));
    SetImageOut(LightBulbPicture(false));
    ::SetPropW(wnd, kBulbProp, this);
    ::ShowWindow(wnd, SW_HIDE);
}

TLightBulb::~TLightBulb() {
    if (wnd) {
        if (timerOn_) ::KillTimer(wnd, kBlinkTimer);
        ::RemovePropW(wnd, kBulbProp);
    }
}

void TLightBulb::OnTrmKeyPress(TTargetManager&, wchar_t) {
    FFound = 0;
    // The repository is opened once per process, without messages; without it the bulb rests.
    if (!RepositoryTried) {
        RepositoryTried = true;
        TraceTitled(L"LightBulb", L"code repository: not available");
    }
}

void TLightBulb::Hide() {
    FPos.sLine = -1;
    if (timerOn_ && wnd) ::KillTimer(wnd, kBlinkTimer);
    timerOn_ = false;
    UpdatePos();
}

void TLightBulb::UpdatePos() {
    if (!wnd) return;
    TTargetManager* trm = TTargetManager::Get(parent);
    bool show = FPos.sLine >= 0 && FFound > 0 && trm && trm->edit;
    if (show) {
        TEditCtrl& ec = *trm->edit->ec;
        const TPoint at = ec.GetCoord(FPos.sLine, ec.GetLinePos(FPos.sLine));
        RECT client{};
        ::GetClientRect(parent, &client);
        RECT self{};
        ::GetWindowRect(wnd, &self);
        const TBulbPlace pl = PlaceBulb(at.x, at.y, self.right - self.left, self.bottom - self.top, client.left,
                                        client.top, client.bottom);
        show = pl.visible;
        if (show) ::SetWindowPos(wnd, HWND_TOP, pl.left, pl.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (!show) ::ShowWindow(wnd, SW_HIDE);
}

bool TLightBulb::TakeSuggestions(const std::wstring& matchText, size_t found) {
    if (FKeys.empty() || !EqualText(matchText, FKeys)) return false;
    FFound = found;
    StartBlink();
    return true;
}

void TLightBulb::StartBlink() {
    UpdatePos();
    FBlink.Start();
    manualLight = false;
    if (wnd) timerOn_ = ::SetTimer(wnd, kBlinkTimer, TBulbBlink::intervalMs, &TLightBulb::BlinkTick) != 0;
}

void CALLBACK TLightBulb::BlinkTick(HWND w, UINT, UINT_PTR, DWORD) {
    auto* b = static_cast<TLightBulb*>(::GetPropW(w, kBulbProp));
    if (!b) return;
    switch (b->FBlink.Tick()) {
        case TBulbBlink::bsRepaint:
            b->manualLight = b->FBlink.lit;
            ::InvalidateRect(w, nullptr, FALSE);
            break;
        case TBulbBlink::bsHide:
            b->manualLight = false;
            b->Hide();
            break;
        default:
            break;
    }
}

void TLightBulb::Click() {
    TNonRectControl::Click();
    if (FFound == 0) return;
    // The suggestions open in the context search popup, which this build does not have.
    TraceTitled(L"LightBulb", L"context search popup: not available");
    FFound = 0;
    Hide();
}

TUpdateCodeRepoIcon::TUpdateCodeRepoIcon(HWND editor) : TNonRectControl(editor), hint(kReminderHint) {
    allowMove = false;
    if (!wnd) return;
    SetImage(LightBulbPicture(true));
    SetImageOut(LightBulbPicture(false));
    // Its top-left corner 20 pixels left of and above the client area's bottom-right corner,
    // anchored there.
    RECT c{};
    ::GetClientRect(editor, &c);
    SetPosition({c.right - 20, c.bottom - 20});
    tip_ = AddWindowTip(wnd, hint.c_str(), 420);
}

void TUpdateCodeRepoIcon::Click() {
    HMENU m = ::CreatePopupMenu();
    ::AppendMenuW(m, MF_STRING, 1, L"Schedule Update");
    ::AppendMenuW(m, MF_STRING, 2, L"Update Now");
    ::AppendMenuW(m, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(m, MF_STRING, 3, L"Hide");
    POINT pt{};
    ::GetCursorPos(&pt);
    popupShown = true;
    const int chosen =
        ::TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, pt.x, pt.y, 0, wnd, nullptr);
    ::DestroyMenu(m);
    popupShown = false;
    if (chosen) ReminderMenuClick(chosen == 3 ? 0 : chosen); // frees this icon
}

void TUpdateCodeRepoIcon::ReminderMenuClick(int tag) {
    TTargetManager* trm = TTargetManager::Get(parent);
    if (!trm) return;
    const HWND editor = parent;
    if (tag == 1) TraceTitled(L"CodeRepo", L"scheduled repository update: not available");
    // The target lets the icon go first: the command may take a while.
    trm->ftsUpdInfo.reset();
    if (tag == 2) ::SendMessageW(editor, WM_COMMAND, cmdUpdateCodeRepository, 0);
}

TUpdateCodeRepoIcon* TUpdateCodeRepoIcon::CheckCodeRepo(TTargetManager& trm) {
    if (ReminderChecked) return nullptr;
    ReminderChecked = true;
    const std::wstring file = GetCodeRepoDir() + L"qvCodeRepo.db";
    WIN32_FILE_ATTRIBUTE_DATA fa{};
    const bool exists = ::GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &fa) != 0;
    FILETIME nowUtc{};
    ::GetSystemTimeAsFileTime(&nowUtc);
    const double age = exists ? DaysOf(nowUtc) - DaysOf(fa.ftLastWriteTime) : 0;
    const double now = SysSeams().nowLocal();
    TIniFile ini(GetIniFile());
    if (!ReminderDue(exists, age, now, ini.ReadInteger(L"CodeRepo", L"LastCheck", 0))) return nullptr;
    ini.WriteInteger(L"CodeRepo", L"LastCheck", static_cast<int32_t>(std::floor(now)));
    ini.UpdateFile();
    auto icon = std::make_unique<TUpdateCodeRepoIcon>(trm.wnd);
    if (!icon->wnd) return nullptr;
    return icon.release();
}

void TUpdateCodeRepoIcon::ResetProcessCheck() { ReminderChecked = false; }


} // namespace qv
