#include "attach/win/LightBulb.h"

#include <algorithm>
#include <commctrl.h>

#include <cmath>
#include <memory>

#include "aids/coderepo/CodeRepo.h"
#include "aids/coderepo/win/RepoSchedule.h"
#include "aids/coderepo/SearchWords.h"
#include "aids/coderepo/win/ContextSearchForm.h"
#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "attach/IdleRules.h"
#include "attach/win/TargetList.h"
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
    resetHook_ = AddRepoResetHook([this] {
        FSearchThread.reset(); // made again, on the new file, by the next search
        FList.clear();
    });
}

TLightBulb::~TLightBulb() {
    RemoveRepoResetHook(resetHook_);
    if (FSearchThread) {
        FSearchThread->Stop();
        FSearchThread.reset();
    }
    FResForm.reset();
    if (wnd) {
        if (timerOn_) ::KillTimer(wnd, kBlinkTimer);
        ::RemovePropW(wnd, kBulbProp);
    }
}

namespace {

const TOptionsPref* OptionsOf(const TTargetManager& trm) {
    return trm.list && trm.list->prefs ? trm.list->prefs->options.get() : nullptr;
}

// How far above the caret line the keys are looked for: the scan stops at the statement's first
// word or after a few keys, and a key costs the same in a script of any length.
constexpr int kBulbLinesBack = 40;

// The editor's lines from kBulbLinesBack above the caret line to it, read with comment masking
// off.
std::vector<std::wstring> LinesUpTo(TEditCtrl& ec, int lastLine) {
    std::vector<std::wstring> lines;
    const bool was = ec.hideCommOff;
    ec.hideCommOff = true;
    for (int i = std::max(0, lastLine - kBulbLinesBack); i <= lastLine; ++i) {
        const int start = ec.GetLinePos(i);
        TEditPos p{start, i, start, i};
        ec.GetLine(&p);
        lines.emplace_back(ec.line.txt.data() + 2, size_t(std::max(0, ec.line.len)));
    }
    ec.hideCommOff = was;
    return lines;
}

} // namespace

void TLightBulb::OnTrmKeyPress(TTargetManager& trm, wchar_t key) {
    FList.clear();
    if (FResForm && !FResForm->wnd) FResForm.reset();
    // The repository is opened once per process, without messages; without it the bulb rests.
    if (!CodeRepository()) {
        if (RepositoryTried) return;
        RepositoryTried = true;
        if (!OpenCodeRepository(false)) {
            TraceTitled(L"LightBulb", L"code repository: not available");
            return;
        }
    }
    if (wnd && ::IsWindowVisible(wnd)) Hide();
    TfrmContextSearch* pane = FindContextSearchForm(trm.wnd);
    TAssistManager* am = trm.AssistMng();
    const bool bulbOn = am && am->pref && am->pref->aiKind != 0;
    if (!pane && !bulbOn) return;
    const TOptionsPref* o = OptionsOf(trm);
    if (!trm.edit || !trm.edit->ec) return;
    TEditCtrl& ec = *trm.edit->ec;
    TEditPos sel{};
    if (ec.GetCurSel(&sel) < 0) return;
    const TKeyCheckHelper filter =
        TKeyCheckHelper::ForDbType(o ? o->aiMinLength : 3, o ? o->aiIgnoreLst : std::wstring(), trm.GetdbType());
    TBulbKeyOptions opt;
    opt.maxKeys = o ? o->aiMaxKeys : 5;
    opt.split = o ? o->aiSplit : true;
    const std::vector<std::wstring> lines = LinesUpTo(ec, sel.eLine);
    // The caret's column in its line: the keys are read left of it.
    const int caretCol = sel.ePos - ec.GetLinePos(sel.eLine);
    const TBulbKeys k = CollectKeys(lines, caretCol, key, sel.IsRange(), opt,
                                    [&](const std::wstring& w) { return filter.IsSearchWord(w, true); });
    FKeys = k.keys;
    FKeyCount = k.count;
    FPos = {sel.ePos, sel.eLine, sel.ePos, sel.eLine};
    if (pane && pane->AutoMode() && filter.IsSearchWord(k.paneWord, true)) pane->SetSearchText(k.paneWord);
    const int minKeys = std::max(1, o ? o->aiMinKeys : 2);
    if (!bulbOn || FKeyCount < minKeys) return;
    StartSearch(trm);
}

void TLightBulb::StartSearch(TTargetManager& trm) {
    if (!FSearchThread) {
        if (!sink_)
            sink_ = std::make_unique<TRepoResultSink>(
                [this](const std::wstring& text, TFoundList& list) { return TakeSuggestions(text, list); });
        const TOptionsPref* o = OptionsOf(trm);
        FSearchThread = std::make_unique<TAIThread>(CodeRepositoryFile(), sink_->Deliver());
        FSearchThread->waitPump = &PumpSentMessages;
        FSearchThread->maxItems = o ? o->aiMaxItems : 5;
        FSearchThread->maxDist = o ? o->aiMaxDist : 2;
        FSearchThread->minKeys = o ? o->aiMinKeys : 2;
        TAssistManager* am = trm.AssistMng();
        const int kind = am && am->pref ? am->pref->aiKind : 1;
        const int dbKind = am && am->pref ? int(am->pref->dbType) : 0;
        // 2: keys of the same database kind; 3: also the connection's current database (and on
        // Oracle and MySQL its schema), whatever the server. Names are matched literally.
        std::wstring db, sch;
        if (kind == 3 && am) {
            TAssistData ad;
            if (am->InitAssistData(ad)) {
                db = ad.GetCtxDB();
                sch = ad.GetCtxSchema();
            }
        }
        FSearchThread->objFlt = ReuseObjectFilter(kind, dbKind, db, sch, dbKind == dbOracle || dbKind == dbMySql);
    }
    FSearchThread->Search(FKeys);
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
    bool show = FPos.sLine >= 0 && !FList.empty() && trm && trm->edit;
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

bool TLightBulb::TakeSuggestions(const std::wstring& matchText, TFoundList& list) {
    if (FKeys.empty() || !EqualText(matchText, FKeys)) return false;
    FList = std::move(list);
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
    // A popup closed since (its window gone) is freed here, outside its own messages.
    if (FResForm && !FResForm->wnd) FResForm.reset();
    if (FResForm) {
        ::SetWindowPos(FResForm->wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return;
    }
    if (FList.empty()) return;
    TTargetManager* trm = TTargetManager::Get(parent);
    TContextSearchSite site;
    if (trm) {
        site.editor = trm->wnd;
        site.openCode = [trm](const std::wstring& code, const std::wstring& file, const std::wstring& db) {
            trm->OpenNewFile(code, file, db, L"");
        };
    }
    FResForm = std::make_unique<TfrmContextSearch>(parent, true, site);
    if (!FResForm->wnd) {
        FResForm.reset();
        return;
    }
    FResForm->SetResults(std::move(FList), FKeys);
    FList.clear();
    RECT r{};
    ::GetWindowRect(wnd, &r);
    FResForm->Popup({r.left, r.bottom}, r.bottom - r.top);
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
    // The target lets the icon go first: the command may take a while.
    trm->ftsUpdInfo.reset();
    if (tag == 1) ScheduleCodeRepositoryUpdate(editor);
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
