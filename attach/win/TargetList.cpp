#include "attach/win/TargetList.h"
#include "attach/win/TargetSpelling.h"
#include "attach/win/EditorDocks.h"

#include "attach/win/TargetForm.h"
#include "attach/win/HostBars.h"
#include "attach/win/HostMenu.h"
#include "assist/list/HistoryUnit.h"
#include "ui/win/BaseForm.h"

#include <objbase.h>

#include <algorithm>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/TextCodec.h"
#include "attach/KeyRules.h"
#include "attach/TargetProbes.h"
#include "edit/EditChoice.h"
#include "edit/win/EditJava.h"
#include "edit/win/EditChoiceWin.h"
#include "edit/win/StandardEC.h"
#include "db/DbConnect.h"
#include "api/win/ErrorForm.h"
#include "attach/win/ApiTarget.h"
#include "attach/win/AttachEntry.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetHook.h"
#include "attach/win/TargetManager.h"
#include "attach/win/TargetSnips.h"
#include "scs/ScsProject.h"
#include "foundation/CommandTable.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"

namespace qv {

TTargetList* TargetList = nullptr;
TFirstTargetHook FirstTargetHook = nullptr;
uint16_t WebSearchKey = vk::F12;
bool AllSuspended = false, SuspendFrozen = false;
int TypingMinutes = 0;
bool TypingIdle = true;
bool AddonHintShown = false;
bool LibUnloading = false;
std::vector<TSavedTarget> SavedTargets;

namespace {

constexpr UINT_PTR idHintTimer = 60894; // seam-check: allow command-number — a timer id, not a command
constexpr UINT_PTR idStatTimer = 60895; // seam-check: allow command-number — a timer id, not a command
constexpr UINT_PTR idSynTimer = 60896;  // seam-check: allow command-number — a timer id, not a command

void CALLBACK StatTick(HWND, UINT, UINT_PTR, DWORD) {
    if (!TypingIdle) {
        ++TypingMinutes;
        TypingIdle = true;
    }
}

std::wstring ExePath() {
    wchar_t buf[MAX_PATH * 2];
    DWORD n = ::GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    return std::wstring(buf, n);
}

std::wstring FileNameOf(const std::wstring& path) {
    size_t p = path.find_last_of(L"\\/");
    return p == std::wstring::npos ? path : path.substr(p + 1);
}

// The completion manager an options node keeps in its run-time slot.
TAssistManager* AssistManagerOf(TAssistPref* ap) { return ap ? static_cast<TAssistManager*>(ap->data) : nullptr; }

} // namespace

std::wstring TopLevelTitle(HWND wnd) {
    HWND top = ::GetAncestor(wnd, GA_ROOT);
    if (!top) top = wnd;
    wchar_t buf[1025];
    int n = ::GetWindowTextW(top, buf, 1025);
    return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring WindowClassName(HWND wnd) {
    wchar_t buf[256];
    int n = ::GetClassNameW(wnd, buf, 256);
    return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

TTargetList::TTargetList() {
    path[0] = ExePath();
    path[1] = FileNameOf(path[0]);
    hostVersion = HostFileVersion();
    hintTimer = std::make_unique<TWndTimer>(nullptr, idHintTimer, 2000);
    synTimer = std::make_unique<TWndTimer>(nullptr, idSynTimer, 1000);
    statTimer = std::make_unique<TWndTimer>(nullptr, idStatTimer, 60000, &StatTick);
    TypingIdle = true;
    TypingMinutes = 0;
    SetSuspend(false, false);
    ::CoInitialize(nullptr);
    TargetList = this;
    InstallTargetTaskSources();
    // The error dialog shows on the thread of the first target.
    ErrorFormHost() = [] {
        TTargetList* l = TargetList;
        return l && !l->trgList.empty() ? l->trgList.front()->wnd : HWND(nullptr);
    };
}

TTargetList::TTargetList(TPrivate) : isPrivate(true) {
    path[0] = ExePath();
    path[1] = FileNameOf(path[0]);
    hostVersion = HostFileVersion();
    hintTimer = std::make_unique<TWndTimer>(nullptr, idHintTimer, 2000);
    synTimer = std::make_unique<TWndTimer>(nullptr, idSynTimer, 1000);
    statTimer = std::make_unique<TWndTimer>(nullptr, idStatTimer, 60000, &StatTick);
    ::CoInitialize(nullptr);
}

TTargetList::~TTargetList() {
    GuardBoundary([] { return std::wstring(L"TTargetList.Destroy"); },
                  [&] {
                      if (TargetList == this) {
                          TargetList = nullptr;
                          ErrorFormHost() = nullptr;
                      }
                      wchar_t addr[32];
                      swprintf(addr, 32, L"%08llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
                      TraceTitled(std::wstring(L"TargetList at $") + addr, L"Destroy");
                      if (!isPrivate) {
                          PopupTarget = nullptr;
                          RemoveTargetHook();
                      } else if (Contains(PopupTarget)) {
                          PopupTarget = nullptr;
                      }
                      for (TTargetManager* t : trgList) t->SetSubclassed(false);
                      std::vector<TTargetManager*> all;
                      all.swap(trgList);
                      for (TTargetManager* t : all) delete t;
                      DeleteSharedManagers();
                      hintTimer.reset();
                      synTimer.reset();
                      statTimer.reset();
                      ::CoUninitialize();
                      if (!isPrivate && ::GetModuleHandleW(L"madExcept32.dll")) LibUnloading = true;
                      if (prefs && !isPrivate) {
                          SaveUsedTargets();
                          prefs.reset();
                      }
                  });
}

void TTargetList::SaveUsedTargets() {
    if (!prefs || isPrivate) return;
    for (TPref* p : TargetPrefs()) {
        auto* t = static_cast<TTargetPref*>(p);
        if (t->isUsed)
            GuardBoundary([] { return std::wstring(L"PrefsSaveTarget"); }, [&] { PrefsSaveTarget(t, true); });
    }
}

void TTargetList::DeleteSharedManagers() {
    std::vector<void*> all;
    all.swap(mngList);
    if (prefs) {
        // The snippet and formatting managers by their nodes; the rest are completion managers.
        auto take = [&](TPref* node, auto del) {
            auto it = std::find(all.begin(), all.end(), node->data);
            if (!node->data || it == all.end()) return;
            all.erase(it);
            del(node);
        };
        for (TPref* p : prefs->snips->prefs->Items())
            take(p, [](TPref* n) { DeleteSnipsManager(static_cast<TSnipsPref*>(n)); });
        for (TPref* p : prefs->rules) take(p, [](TPref* n) { DeleteFormatManager(static_cast<TFormatRulesPref*>(n)); });
        for (TPref* p : prefs->assists->prefs->Items()) p->data = nullptr;
    }
    for (void* m : all) {
        ReleaseSCSProjectAssist(static_cast<TAssistManager*>(m));
        delete static_cast<TAssistManager*>(m);
    }
}

void TTargetList::PrefsReloadSnips(TPrefsRoot& root) {
    if (!prefs || !root.snips) return;
    std::swap(prefs->snips, root.snips);
    SetRootOf(prefs->snips.get(), prefs.get());
    SetRootOf(root.snips.get(), &root);
    // Every reference moves to the node of the same caption in the new group; an old node's
    // manager goes, and then the new node gets one when it is enabled and has none.
    auto move = [&](TSnipsPref*& ref) {
        if (!ref) return;
        TSnipsPref* old = ref;
        ref = dynamic_cast<TSnipsPref*>(prefs->snips->FindKid(old->Caption()));
        if (!old->data) return;
        auto it = std::find(mngList.begin(), mngList.end(), old->data);
        if (it != mngList.end()) mngList.erase(it);
        DeleteSnipsManager(old);
        if (ref && ref->enabled && !ref->data) mngList.push_back(CreateSnipsManager(ref));
    };
    for (TPref* p : TargetPrefs()) {
        auto* t = static_cast<TTargetPref*>(p);
        move(t->snips);
        move(t->initRefs.snips);
    }
    for (TTargetManager* t : trgList) move(t->trgPrefSel.snips);
}

void SetRootOf(TPref* node, TPrefRoot* root) {
    if (!node) return;
    node->root = root;
    if (auto* g = dynamic_cast<TPrefGroup*>(node))
        for (TPref* k : g->prefs->Items()) SetRootOf(k, root);
}

std::vector<TPref*> TTargetList::TargetPrefs() const {
    if (!prefs || !prefs->targets) return {};
    return prefs->targets->prefs->Items();
}

bool TTargetList::MatchesHost(const TTargetPref& p, const std::wstring& title) const {
    return p.IsTargetExe(path[1], path[0]) && p.IsTargetTitle(title);
}

void* TTargetList::CheckWnd(HWND trgWnd, const std::wstring& trgName) {
    PrefsLoad(trgWnd, true);
    if (!prefs) return nullptr;
    TTargetPref* trg = nullptr;
    if (!trgName.empty()) {
        for (TPref* p : TargetPrefs())
            if (p->FCaption == trgName) {
                trg = static_cast<TTargetPref*>(p);
                break;
            }
    } else {
        if (TTargetManager* t = TTargetManager::Get(trgWnd))
            trg = t->pref;
        else
            trg = PrefsFind(trgWnd);
        if (trg && !trg->enabled) trg = nullptr;
    }
    return trg ? AddTarget(trg, trgWnd) : nullptr;
}

bool AttachNamedTarget(uintptr_t editorWnd, const wchar_t* targetName) {
    const HWND w = HWND(editorWnd);
    if (!TargetList || !w || !::IsWindow(w) || !targetName) return false;
    if (TTargetManager::Get(w)) return true;
    return TargetList->CheckWnd(w, targetName) != nullptr;
}

void TTargetList::PrefsLoad(HWND trgWnd, bool doEnum) {
    if (prefs) return;
    prefs = LoadPrefsRoot();
    if (!prefs->Load()) TraceTitled(L"TargetList", L"PrefsLoad: options not loaded");
    const TKeysPref& keys = prefs->options->keys;
    TargetOptionsKeyFallback = keys.key[kTargetSlot];
    ClosePanesKeyFallback = keys.key[kClosePanesSlot];
    if (!TargetOptionsKeyCell) TargetOptionsKeyCell = &TargetOptionsKeyFallback;
    if (!ClosePanesKeyCell) ClosePanesKeyCell = &ClosePanesKeyFallback;
    ErrHandling = prefs->options->errHndl;
    ErrReportEmail = prefs->options->email;
    ErrReportProxySrv = prefs->options->proxySrv;
    ErrReportProxyPort = prefs->options->proxyPort;
    if (doEnum && !LibUnloading) {
        const std::wstring title = TopLevelTitle(trgWnd);
        std::vector<TPref*> all = TargetPrefs();
        std::vector<TTargetPref*> matching;
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            auto* t = static_cast<TTargetPref*>(*it);
            if (MatchesHost(*t, title))
                matching.push_back(t);
            else
                t->Delete();
        }
        for (TTargetPref* t : matching) EnumWnd(t);
        if (TTargetManager* t = TTargetManager::Get(::GetFocus())) t->WndProc(WM_SETFOCUS, 0, 0);
        if (TargetPrefs().empty()) prefs->CreateDefaultTarget();
    }
}

TTargetPref* TTargetList::PrefsFind(HWND trgWnd) {
    const std::wstring cls = WindowClassName(trgWnd);
    const std::wstring title = TopLevelTitle(trgWnd);
    std::vector<TPref*> all = TargetPrefs();
    TTargetPref* found = nullptr;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        auto* t = static_cast<TTargetPref*>(*it);
        if (!t->IsTargetCls(cls)) continue;
        found = t;
        if (MatchesHost(*t, title)) break;
    }
    return found;
}

void TTargetList::EnumWnd(TTargetPref* trg) {
    if (!trg->enabled || trg->clsName.empty() || enumerated_.count(trg)) return;
    TraceTitled(L"TargetList", L"EnumWnd (class=" + trg->clsName + L")");
    enumerated_.insert(trg);
    struct Ctx {
        TTargetList* self;
        TTargetPref* trg;
    } ctx{this, trg};
    auto searchChildren = [](HWND parent, Ctx& c, auto& self) -> void {
        std::vector<HWND> kids;
        for (HWND k = ::GetWindow(parent, GW_CHILD); k; k = ::GetWindow(k, GW_HWNDNEXT)) kids.push_back(k);
        for (HWND k : kids)
            if (c.trg->IsTargetCls(WindowClassName(k))) c.self->AddTarget(c.trg, k);
        for (HWND k : kids) self(k, c, self);
    };
    std::vector<HWND> tops;
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND w, LPARAM l) CALLBACK -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&tops));
    for (HWND w : tops) {
        wchar_t buf[1025];
        int n = ::GetWindowTextW(w, buf, 1025);
        if (!trg->IsTargetTitle(std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0))) continue;
        if (trg->IsTargetCls(WindowClassName(w))) AddTarget(trg, w);
        searchChildren(w, ctx, searchChildren);
    }
}

bool TTargetList::PrefsShowForm(TTargetPref* trg, HWND trgWnd) {
    TraceTitled(L"TargetList", L"ShowForm");
    if (!prefs) return false;
    TTargetManager* trm = TTargetManager::Get(trgWnd);
    if (!trg && trm) trg = trm->pref;
    if (!trg) trg = PrefsFind(trgWnd);
    // A window no preference takes gets a new one for this program and the window's class.
    std::unique_ptr<TTargetPref> fresh;
    if (!trg) {
        fresh = std::make_unique<TTargetPref>(prefs->targets.get());
        fresh->SetExeName(path[1]);
        fresh->clsName = WindowClassName(trgWnd);
        fresh->initRefs.GetRefs(*fresh);
        trg = fresh.get();
    }
    TTargetPref* chosen = trg;
    if (ShowTargetForm(chosen, trgWnd) != 1) return false; // a new preference goes with `fresh`
    if (fresh && chosen == fresh.get()) prefs->targets->AddKid(fresh.release());
    enumerated_.erase(chosen);
    if (chosen->scope == tsWindow) {
        AddTarget(chosen, trgWnd);
    } else {
        EnumWnd(chosen);
        if (chosen->scope == tsGlobal) PrefsSaveTarget(chosen, false);
    }
    ShowHostBars(chosen, trgWnd, false);
    trm = TTargetManager::Get(trgWnd);
    if (trm && trm->pref == chosen) {
        if (chosen->indAssist && chosen->assist && (!trm->indAssist || trm->indAssist->pref != chosen->assist)) {
            trm->indAssist.reset();
            InitTarget(chosen);
            trm->indAssist = std::make_unique<TAssistManager>(chosen->assist);
            trm->indAssist->NotifyCtxChanged();
        }
        trm->trgPrefSel.GetRefs(*chosen);
    }
    return true;
}

void TTargetList::SetSuspend(bool val, bool doFreeze) {
    if (doFreeze) SuspendFrozen = true;
    AllSuspended = SuspendFrozen || val;
    TraceTitled(L"TargetList", std::wstring(L"SetSuspend=") + (AllSuspended ? L"1" : L"0"));
}

namespace {
// A neighbouring service of the close-down that this build does not have.
void NoService(const wchar_t* what) {
    TraceTitled(L"TargetList", std::wstring(L"CloseQuery: ") + what + L": not available");
}
} // namespace

int TTargetList::CloseQuery(HWND wnd, UINT_PTR wPar) {
    (void)wnd;
    GuardBoundary([] { return std::wstring(L"CloseQuery"); },
                  [&] {
                      TraceTitled(L"TargetList", L"CloseQuery " + std::to_wstring(wPar));
                      // The documents of the host's document manager are saved first.
                      NoService(L"document manager");
                      ClosingAllForms = true;
                      struct TFlag {
                          ~TFlag() { ClosingAllForms = false; }
                      } flag;
                      NoService(L"source control project");
                      // Newest first; a form whose closing fails only leaves the list.
                      const std::vector<TBaseForm*> forms = BaseForms();
                      for (size_t i = forms.size(); i-- > 0;) {
                          TBaseForm* f = forms[i];
                          if (!IsFormAlive(f)) continue;
                          try {
                              f->Close();
                          } catch (const EAbort&) {
                              throw;
                          } catch (...) {
                              DropLiveForm(f);
                              Trace(L"Exception: invalid form pointer " + std::to_wstring(i));
                          }
                      }
                      ClosingAllForms = false;
                      SpellCloseDown(); // the word processor quits
                      // The multi-connection manager's own list is private: only the process's
                      // list frees it.
                      if (!isPrivate) FreeMultiConnManager();
                      CloseAll(1);
                      TraceTitled(L"TargetList", L"CloseQuery: form closed");
                      FreeMainWindowSubs();
                      SavedTargets.clear();
                      for (TTargetManager* t : trgList) SavedTargets.push_back({t->wnd, t->GetConnInfo(false, L"")});
                      for (TPref* p : TargetPrefs()) {
                          auto* t = static_cast<TTargetPref*>(p);
                          if (t->isUsed) PrefsSaveTarget(t, true);
                      }
                      for (TTargetManager* t : trgList) t->SetSubclassed(false);
                      std::vector<TTargetManager*> all;
                      all.swap(trgList);
                      for (TTargetManager* t : all) delete t;
                      DeleteSharedManagers();
                      enumerated_.clear();
                      prefs.reset();
                      FreeHistoryList();
                      FreePopupUnit();
                      if (!isPrivate) FreeAPITarget();
                  });
    return 0;
}

void TTargetList::CloseAll(INT_PTR lPar) {
    std::vector<TTargetManager*> all = trgList;
    for (TTargetManager* t : all)
        if (Contains(t)) t->DoCmd(cmdClosePanes, lPar);
}

int TTargetList::GetStatistics() {
    if (!prefs) return 0;
    uint32_t user = 0, qv = 0;
    for (TPref* p : TargetPrefs()) {
        auto* t = static_cast<TTargetPref*>(p);
        user += static_cast<uint32_t>(t->statist.typedUser);
        qv += static_cast<uint32_t>(t->statist.typedQV);
    }
    return static_cast<int>((user & 0xFFFF) | ((qv & 0xFFFF) << 16));
}

void TTargetList::InitTarget(TTargetPref* trg) {
    if (trg->snips && trg->snips->enabled && !trg->snips->data) mngList.push_back(CreateSnipsManager(trg->snips));
    if (trg->rules && trg->rules->enabled && !trg->rules->data) mngList.push_back(CreateFormatManager(trg->rules));
    if (trg->assist && !trg->indAssist && !trg->assist->data) {
        auto* am = new TAssistManager(trg->assist);
        trg->assist->data = am;
        mngList.push_back(am);
    }
    if (trg->isUsed) return;
    trg->isUsed = true;
    trg->keys2 = trg->keys;
    auto cell = [&](int32_t*& c, int32_t& fallback, int slot) {
        if (!c) c = &fallback;
        if (trg->keys.key[static_cast<size_t>(slot)] != 0)
            *c = trg->keys.key[static_cast<size_t>(slot)];
        else
            trg->keys2.key[static_cast<size_t>(slot)] = *c;
    };
    // The cells belong to the caller of PrefsInit; reading them is all that can fail, and only
    // as an access fault, which the structured handler of the caller's process owns. Cells are
    // therefore only ever our own or the ones PrefsInit was given.
    cell(TargetOptionsKeyCell, TargetOptionsKeyFallback, kTargetSlot);
    cell(ClosePanesKeyCell, ClosePanesKeyFallback, kClosePanesSlot);
    for (size_t i = 0; i < trg->keys2.key.size(); ++i)
        if (trg->keys2.key[i] == 0 && prefs) trg->keys2.key[i] = prefs->options->keys.key[i];
    WebSearchKey = WebSearchWord(trg->keys2.key[kSearchWebSlot]);
}

bool TTargetList::ProbeWindow(TTargetPref* trg, HWND trgWnd, TEditCode& ec) {
    const HWND parent = ::GetParent(trgWnd);
    switch (ec) {
        case ecNone:
            return false;
        case ecDimEdit:
            return WindowClassName(parent) != L"DimensionResult";
        case ecVsEdit: {
            std::vector<TProbeWindow> up;
            for (HWND w = parent; w; w = ::GetParent(w)) {
                wchar_t buf[1025];
                const int n = ::GetWindowTextW(w, buf, 1025);
                up.push_back({WindowClassName(w), std::wstring(buf, n > 0 ? size_t(n) : 0)});
            }
            const TProbeAnswer a = VsEditProbe(path[1], trg->IsTargetSSMS(), up);
            if (a == TProbeAnswer::RefuseHideBars) ShowHostBars(trg, trgWnd, true);
            return a == TProbeAnswer::Accept;
        }
        case ecActipro: {
            // The probe adapter says which adapter the add-in gives the window.
            std::unique_ptr<TEditCtrl> probe(CreateEditCtrl(ec, reinterpret_cast<TWndHandle>(trgWnd), nullptr, true));
            if (!probe) return false;
            TEditPos pos;
            if (probe->code == ecStandard && !(::GetWindowLongPtrW(trgWnd, GWL_STYLE) & ES_MULTILINE)) return false;
            if (probe->GetCurSel(&pos) < 0) return false;
            if (parent && ::GetWindow(::GetWindow(parent, GW_CHILD), GW_HWNDNEXT)) return false;
            ec = probe->code;
            return true;
        }
        case ecJavaSwt:
            return IsEclipseEditor(reinterpret_cast<TWndHandle>(trgWnd));
        case ecWedit:
            return WeditProbe(path[1], WindowClassName(parent));
        default:
            return true;
    }
}

TTargetManager* TTargetList::AddTarget(TTargetPref* trg, HWND trgWnd) {
    InitTarget(trg);
    wasInit = true;
    TTargetManager* trm = TTargetManager::Get(trgWnd);
    if (trm) {
        trm->SetPrefs(trg);
        trm->connHandle = 0;
        // Management Studio hides the bars on a document it refused (an XML pane); a window it
        // takes again gets them back.
        if (trg->IsTargetSSMS()) ReShowHostBars(trg, trgWnd);
        // Such a host has put its own procedure above ours since: ours goes back on top, so
        // that keys reach the target before the host acts on them.
        if (HostResubclassesAfterAttach(trm->code, hostVersion) && !trm->MakeNewest())
            TraceTitled(L"TargetList", L"AddTarget: the host's later subclass stays above the target");
    } else {
        if (EqualAsciiText(path[1], EditorExeName) && WindowClassName(trgWnd).rfind(L"TqvSyntaxMemo", 0) != 0)
            return nullptr;
        TEditCode ec = GetEditCode(trgWnd);
        if (!ProbeWindow(trg, trgWnd, ec)) return nullptr;
        try {
            trm = ec == ecLinear ? new TSqlPlusTM(trg, trgWnd, ec, this) : new TTargetManager(trg, trgWnd, ec, this);
        } catch (const std::exception& e) {
            TraceTitled(L"TargetList", L"AddTarget: " + ExceptionText(e));
            return nullptr;
        }
        if (trm->edit && trm->edit->ec) {
            TEditPos pos;
            if (trm->edit->ec->GetCurSel(&pos) < 0) {
                delete trm;
                return nullptr;
            }
        }
        trgList.push_back(trm);
        AttachDockingTarget(trm);
        if (trgList.size() == 1 && FirstTargetHook) FirstTargetHook(trg, trgWnd);
        if (trm->edit && trm->edit->ec && trm->edit->ec->code == ecWpfEdit) WpfHostPresent = true;
        for (const TSavedTarget& s : SavedTargets)
            if (s.wnd == trgWnd) {
                if (!s.connInfo.empty()) trm->SetConnInfo(s.connInfo);
                break;
            }
        // The panes the target keeps pinned open beside the new editor, in pin order.
        for (const uint16_t cmd : trg->PinnedPaneCommands()) trm->DoCmd(cmd, 0);
    }
    ConnectAuto(trm, trg);
    if (trm->edit && trm->edit->ec) {
        if (trg->assist) trm->edit->dbType = static_cast<TDbType>(trg->assist->dbType);
        if (trg->statist.active) {
            trm->edit->ec->statTyped = &trg->statist.typedQV;
            if (!statTimer->active) statTimer->Start();
        }
    }
    return trm;
}

void TTargetList::PrefsSaveSpellLang(const std::wstring& langs) {
    if (prefs && prefs->options) prefs->options->spell_lang = langs;
    std::unique_ptr<TPrefsRoot> copy = LoadPrefsRoot();
    if (!copy->Load() || !copy->options) return;
    copy->options->spell_lang = langs;
    copy->SaveChange();
}

void TTargetList::PrefsSaveTarget(TTargetPref* trg, bool updateStat) {
    DockSizesToPref(trg);
    TraceTitled(L"TargetList", L"Save " + trg->Caption());
    std::unique_ptr<TPrefsRoot> copy = LoadPrefsRoot();
    if (!copy->Load()) return;
    TTargetPref* found = nullptr;
    int index = -1;
    auto& items = copy->targets->prefs->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* t = static_cast<TTargetPref*>(items[i]);
        if (EqualAsciiText(t->exeName, trg->exeName) && t->exeTitle == trg->exeTitle && t->clsName == trg->clsName) {
            found = t;
            index = static_cast<int>(i);
            break;
        }
    }
    if (updateStat) {
        if (!found) return;
        found->statist.totalUser += trg->statist.typedUser;
        found->statist.totalQV += trg->statist.typedQV;
        trg->statist.typedUser = trg->statist.typedQV = 0;
        found->statist.totalMin += TypingMinutes;
        TypingMinutes = 0;
        found->panHeight = trg->panHeight;
        found->pinOrder = trg->pinOrder;
        copy->Save();
        return;
    }
    TPref* clone = trg->Clone(copy->targets.get());
    if (found) {
        copy->targets->prefs->SetItem(index, clone);
        delete found;
    } else {
        copy->targets->prefs->Add(clone);
    }
    copy->SaveChange(); // the target's settings as the user changed them
}

void TTargetList::ConnectAuto(TTargetManager* trm, TTargetPref* trg) {
    // The target's auto-connection, once, when its completion manager has no connection yet.
    TAssistManager* am = trm->AssistMng();
    if (!am || !trg->autoConn || (am->dbm && am->dbm->connected)) return;
    TDbConnInfo info;
    std::wstring err;
    if (!ConnInfoFromPref(*trg->autoConn, info, err)) {
        ShowError(err, false);
        return;
    }
    if (am->DbConnect(info))
        TraceTitled(L"Target", L"Connected: " + trg->autoConn->Caption());
    else
        ShowError(L"Cannot connect \"" + trg->autoConn->Caption() + L"\": " + (am->dbm ? am->dbm->lastError : L""),
                  false);
}

bool TTargetList::Remove(TTargetManager* trm) {
    for (auto it = trgList.begin(); it != trgList.end(); ++it)
        if (*it == trm) {
            trgList.erase(it);
            return true;
        }
    return false;
}

bool TTargetList::Contains(const TTargetManager* trm) const {
    for (const TTargetManager* t : trgList)
        if (t == trm) return true;
    return false;
}

void* TTargetList::AssistOf(TAssistPref* ap) const { return AssistManagerOf(ap); }

void TTargetList::ReleaseSharedOf(TTargetManager* owner) {
    // A shared manager goes only when no other listed target still uses it.
    TAssistManager* am = owner->pref ? AssistManagerOf(owner->pref->assist) : nullptr;
    if (!am || owner->pref->indAssist) return;
    for (const TTargetManager* t : trgList)
        if (t != owner && t->pref && AssistManagerOf(t->pref->assist) == am) return;
    for (auto it = mngList.begin(); it != mngList.end(); ++it)
        if (*it == am) {
            mngList.erase(it);
            break;
        }
    owner->pref->assist->data = nullptr;
    ReleaseSCSProjectAssist(am);
    delete am;
}

} // namespace qv
