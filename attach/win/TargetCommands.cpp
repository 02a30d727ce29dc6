// The target's commands, command states, host menus, statement selection, smart keys,
// auto-correct and markers: the target manager's members of these features, over their
// portable rules (attach/CmdDispatch, CmdState, ProductMenu, StmtAtCaret, SmartKeys,
// AutoCorrect, Markers) and the host menus of attach/win/HostMenu.
#include <windows.h>
#include "attach/TargetCompletion.h"
#include "attach/win/EditorDocks.h"
#include "attach/win/EditorMarksWin.h"
#include <shellapi.h>

#include "assist/EditAids.h"
#include "assist/cache/AssistUnit.h"
#include "assist/cache/CatalogueCmds.h"
#include "attach/AutoCorrect.h"
#include "attach/CmdDispatch.h"
#include "module/Module.h"
#include "attach/CmdState.h"
#include "attach/Markers.h"
#include "attach/SmartKeys.h"
#include "attach/StmtAtCaret.h"
#include "attach/win/HostBars.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/TriggerHints.h"
#include "db/sql/dbUtils.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/win/SyntaxPan.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/NonRectControl.h"
#include <commctrl.h>
#include "attach/win/HostMenu.h"
#include "foundation/Global.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetExec.h"
#include "attach/win/TargetManager.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetSnips.h"
#include "aids/win/SqlRefTarget.h"
#include "attach/win/TargetSpelling.h"
#include "aids/search/win/SearchModule.h"
#include "explorer/ExplorerPanes.h"
#include "refactor/FormatCmds.h"
#include "attach/win/LightBulb.h"
#include "attach/win/TargetSearch.h"
#include "aids/SnipCmds.h"
#include "aids/SqlRefCmds.h"
#include "aids/spelling/SpellCmds.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/win/MySysUtilsWin.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/CustomMenuPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

// The formatting group that holds the target's style (its styles are the group's kids).
static TPrefGroup* StylesOf(const TTargetPref* pref) {
    return pref && pref->rules ? dynamic_cast<TPrefGroup*>(pref->rules->parent) : nullptr;
}

// What a target's hints do when clicked: the auto-correct offer is applied or withdrawn; the
// other kinds belong to hints this target does not show.
class TTargetHints : public THyperHintTarget {
public:
    explicit TTargetHints(TTargetManager& trm) : t(trm) {}
    void HotClick(int) override { Trace(L"HotClick: not a hint of this target", 2); }
    void Connect() override { Trace(L"Connect: not a hint of this target", 2); }
    void CtxHintOff() override { Trace(L"CtxHintOff: not a hint of this target", 2); }
    void ScrollToToken(const TRect&) override { Trace(L"ScrollToToken: not a hint of this target", 2); }
    void ExecObjCmd(std::int32_t, void*) override { Trace(L"ExecObjCmd: not a hint of this target", 2); }
    void AutoCorrectName(bool remove) override { t.AutoCorrectName(remove); }
    bool StillAttached() override { return TargetList && TargetList->Contains(&t); }
    bool CountObjects(void*, std::vector<std::wstring>&) override { return false; }
    void HintCommand(void*, std::int32_t) override { Trace(L"HintCommand: not a hint of this target", 2); }
    TRect EditorScreenRect() override {
        RECT r{};
        ::GetClientRect(t.wnd, &r);
        ::MapWindowPoints(t.wnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right, r.bottom};
    }

private:
    TTargetManager& t;
};

// What a target keeps for these features.
struct TTargetFeatures : IMenuTarget {
    TTargetManager& t;
    TTargetMarks marks;
    TAutoCorrect autoCorr;
    std::unique_ptr<TSyntaxBar> synBar;
    TTargetHints hintTarget{t};
    std::unique_ptr<THyperHint> hint; // the auto-correct notice or offer
    std::vector<TTriggerHint> trigHints;
    std::vector<std::unique_ptr<TNonRectControl>> trigIcons; // by hint; nullptr out of sight
    THyperHint& Hint(std::intptr_t kind) {
        if (!hint) hint = std::make_unique<THyperHint>(kind);
        // A new hint replaces the last one; the offer it showed was already replaced by the new
        // one, so the old hint must not withdraw it.
        hint->data = nullptr;
        hint->HideStatic();
        hint->SetCode(kind);
        hint->data = &hintTarget;
        return *hint;
    }
    explicit TTargetFeatures(TTargetManager& trm) : t(trm) {
        marks.owner = &trm;
        marks.barChanged = [](TTargetMarks& m, bool truncated, bool show) {
            static_cast<TTargetManager*>(m.owner)->ResetSynArr(truncated, show);
        };
        marks.repaint = [](TTargetMarks& m) { static_cast<TTargetManager*>(m.owner)->Invalidate(); };
    }
    ~TTargetFeatures() override { ForgetMenuTarget(this); }

    HWND TargetWindow() override { return t.wnd; }
    TTargetType TargetCode() override { return t.code; }
    uint8_t IntegrTop() override { return t.pref ? t.pref->integrTop : 0; }
    const TTargetPref* MenuPref() override { return t.pref; }
    TProductMenu BuildProductMenu(bool forTray) override { return BuildMenu(Source(forTray)); }
    void FillBars(THostBarsSink& sink) override {
        TMenuSource s = Source(false);
        s.pad = PadCaption;
        BuildBarsMenu(s, sink, [this](uint32_t cmd) { return t.PopupGetState(int(cmd), false); });
    }
    TMenuSource Source(bool forTray) {
        TMenuSource s;
        s.hasTarget = true;
        s.code = t.code;
        s.pref = t.pref;
        s.options = t.pref && t.pref->root ? static_cast<TPrefsRoot*>(t.pref->root)->options.get() : nullptr;
        s.forTray = forTray;
        s.state = [this](uint32_t cmd) { return t.PopupGetState(int(cmd), true); };
        s.languages = SpellMenuLanguages();
        if (marks.bmarks)
            for (const auto& b : marks.bmarks->items) s.bookmarks.push_back(b.id);
        if (t.pref && t.pref->snips)
            for (int i = 0; i < t.pref->snips->Count(); ++i) {
                auto* sn = static_cast<TSnipPref*>(t.pref->snips->Kid(i));
                if (sn->enabled) s.snippets.emplace_back(sn->menuLeftCaption(), sn->menuRightCaption());
            }
        if (TPrefGroup* styles = StylesOf(t.pref))
            for (int i = 0; i < styles->Count(); ++i) {
                s.formatStyles.push_back(styles->Kid(i)->Caption());
                if (styles->Kid(i) == t.pref->rules) s.currentStyle = i;
            }
        if (s.options && t.pref->root) {
            auto* root = static_cast<TPrefsRoot*>(t.pref->root);
            for (int i = 0; root->copySql && i < root->copySql->Count(); ++i)
                s.copySqlFormats.push_back(root->copySql->Kid(i)->Caption());
            for (int i = 0; root->custMenus && i < root->custMenus->Count(); ++i)
                s.customMenus.push_back(root->custMenus->Kid(i)->Caption());
        }
        return s;
    }
};

void DeleteTargetFeatures(TTargetFeatures* f) { delete f; }

namespace {

TTargetFeatures& Features(TTargetManager& t) {
    if (!t.features) t.features.reset(new TTargetFeatures(t));
    return *t.features;
}

TAssistPref* AssistOptionsOf(const TTargetManager& t) {
    TAssistManager* am = t.AssistMng();
    return am ? am->pref : nullptr;
}

TKeyMods KeyMods() { return {::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0}; }

// The dispatcher's view of a target manager, the target's running side and its completion side.
class TTargetCmdHost : public TTargetHost,
                       public TTargetExec,
                       public IAssistHost,
                       public ISpellTarget,
                       public ISqlRefTarget,
                       public ISearchTarget,
                       public IFormatTarget,
                       public ISnipsTarget,
                       public IExplorerTarget {
public:
    explicit TTargetCmdHost(TTargetManager& trm) : TTargetExec(trm), t(trm) {
        InstallExecStatus();
        PublishCmdHost(uintptr_t(t.wnd), this);
    }
    ~TTargetCmdHost() override {
        WithdrawCmdHost(this);
        EndModuleStates();
    }
    TTargetType Kind() override { return t.code; }
    TTargetPref* Pref() override { return t.pref; }
    TEditCtrl* Editor() override { return t.edit ? t.edit->ec : nullptr; }
    TDbSession* Session() override {
        TAssistManager* am = t.AssistMng();
        return am ? &am->session : nullptr;
    }
    bool EnsureConnected(bool quiet) override {
        TAssistManager* am = t.AssistMng();
        TAssistTarget* a = am ? TargetAssistOf(t) : nullptr;
        return a && am->DbConnect(a, quiet, !quiet, false);
    }
    uintptr_t Window() override { return uintptr_t(t.wnd); }
    bool OpenDocument(const TOpenDoc& d) override {
        if (!d.path.empty())
            t.OpenFileInCurrentTarget(d.path, d.db);
        else
            t.OpenNewFile(d.text, d.fileName, d.db, d.connInfo);
        return true;
    }
    bool AttachEditorWindow(uintptr_t wnd) override {
        const HWND w = HWND(wnd);
        if (!w || !::IsWindow(w)) return false;
        if (TTargetManager::Get(w)) return true;
        // The new target ends itself with its window.
        return TTargetManager::CreateRef(&t, w, false, t.AssistMng()) != nullptr;
    }
    TAssistPref* AssistOptions() override { return AssistOptionsOf(t); }
    int State(uint32_t cmd) override { return t.PopupGetState(int(cmd), true); }
    bool IsEmptySelText() override { return !t.edit || t.edit->ec->IsEmptySelText(); }
    bool HasSelection() override { return t.edit && t.edit->ec->IsSelRange(); }
    void ResetIdle() override { t.ResetIdle(); }
    void StopSyntaxCheck(bool force) override { t.StopSyntaxCheck(force); }
    bool HasSyntaxThread() override { return TargetHasWorker(t); }
    // Cancel Code Execution: any job, also one with a display.
    void StopSyntaxThread() override { StopTargetWorker(t, false, true); }
    void ResetBrackHili() override {
        TEditAidsHost h;
        for (int i = 0; i < 6; ++i) h.hiliBrack[i] = t.hiliBrack[i];
        h.hiliStr = t.hiliStr;
        TEditPos sel{};
        if (t.edit) t.edit->ec->GetCurSel(&sel);
        if (qv::ResetBrackHili(h, sel)) {
            for (int i = 0; i < 6; ++i) t.hiliBrack[i] = h.hiliBrack[i];
            t.hiliStr = h.hiliStr;
            t.Invalidate();
        }
    }
    void ResetSynArr(bool isTrunc, bool isShow) override { t.ResetSynArr(isTrunc, isShow); }
    // What Auto Check and the indicator bar's switch change (exec's rows).
    void SetAutoCheckOff(bool off) override { t.synOff = off; }
    void RestartIdleCount() override { t.idleSec = 0; }
    void ShowIndicatorBar(bool show) override { t.ShowSynBar(show); }
    void RefreshIndicatorBar() override { t.ResetSynArr(false, true); }
    int SideBarWidth() override {
        TSyntaxBar* bar = t.SynBar();
        return bar && bar->Visible() ? bar->Width() : 0;
    }
    void ShowFloatingPanes(bool show) override { ShowPopupPans(t, show); }
    // The completion manager's requests, through what completion offers the target; nullopt
    // (or false) when there is no manager to ask.
    bool HideList() override {
        if (!HasManager()) return false;
        t.Assist()->HideList(t);
        return true;
    }
    std::optional<intptr_t> ShowPopup(const TCmdMsg& m) override {
        if (!HasManager()) return std::nullopt;
        if (m.msg != WM_CLOSE)
            t.Assist()->ShowPopup(t, m.wPar, m.lPar);
        else
            t.Assist()->HidePopup(t);
        return 0;
    }
    std::optional<intptr_t> Connect(bool stopCheck) override {
        if (stopCheck) t.StopSyntaxCheck(true);
        if (!HasManager()) return std::nullopt;
        return t.Assist()->Connect(t) ? 1 : 0;
    }
    bool CacheClear() override {
        if (!HasManager()) return false;
        t.Assist()->CacheClear(t);
        return true;
    }
    bool HiLiBrackets(const TCmdMsg& m) override {
        if (!HasManager()) return false;
        t.Assist()->HiLiBrackets(t, unsigned(m.msg), m.wPar, m.lPar);
        return true;
    }
    // Completion's side of the target for its own rows.
    TAssistManager* CompletionManager() override { return HasManager() && TargetAssistOf(t) ? t.AssistMng() : nullptr; }
    TAssistTarget* CompletionTarget() override { return TargetAssistOf(t); }
    bool IsDestroyed() override { return t.IsDestroyed(); }
    void PopupUpdateTopMenu(bool remove, bool focusChange) override { t.PopupUpdateTopMenu(remove, focusChange); }
    void SavePrefs() override { t.SavePrefs(); }
    void Invalidate() override { t.Invalidate(); }
    void PostCmd(uint32_t cmd, intptr_t lPar) override { t.PostCmd(cmd, lPar); }
    void PostConnChanged() override { ::PostMessageW(t.wnd, WM_APP_CONNCHANGED, 0, 0); }
    bool ResumeThisTarget() override {
        if (!t.trg_suspend) return false;
        t.trg_suspend = false;
        return true;
    }
    void ToggleAllSuspended() override {
        if (t.list) t.list->SetSuspend(!AllSuspended, false);
    }
    // The tray asks with its own window and builds the menu in its own process from the text
    // sent back: a menu handle is not shared between processes everywhere, and an owner-drawn
    // row made here would be drawn there from this process's memory. Only the resident server's
    // window is answered.
    void InsertProductMenu(intptr_t to) override {
        HWND tray = reinterpret_cast<HWND>(to);
        if (!tray || tray != ::FindWindowW(SrvWndClass, SrvWndTitle)) return;
        const std::wstring text = EncodeProductMenu(Features(t).BuildProductMenu(true));
        COPYDATASTRUCT cds{cdTargetMenu, DWORD((text.size() + 1) * sizeof(wchar_t)),
                           const_cast<wchar_t*>(text.c_str())};
        DWORD_PTR r = 0;
        ::SendMessageTimeoutW(tray, WM_COPYDATA, reinterpret_cast<WPARAM>(t.wnd), reinterpret_cast<LPARAM>(&cds),
                              SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000, &r);
    }
    bool SelectStmt() override {
        TAssistPref* opts = AssistOptionsOf(t);
        if (!opts || !t.edit) return true;
        return SelectStatement(*t.edit, StmtDialectOf(*opts));
    }
    bool CustomMenu(int index, int& mType, std::wstring& oName, std::wstring& params) override {
        auto* root = t.pref && t.pref->root ? static_cast<TPrefsRoot*>(t.pref->root) : nullptr;
        if (!root || !root->custMenus || index >= root->custMenus->Count()) return false;
        auto* e = static_cast<TCustomMenuPref*>(root->custMenus->Kid(index));
        mType = e->mType, oName = e->oName, params = e->params;
        return true;
    }
    bool HasSqlReference() override { return TargetHasSqlReference(*this); }
    bool SelectSqlRef(int n) override { return TargetSelectSqlRef(*this, n); }
    intptr_t ShowSqlReference(intptr_t lPar) override { return TargetShowSqlReference(*this, lPar); }
    intptr_t ShowCodeStructure() override { return TargetShowCodeStructure(*this); }
    void HideCompletionList() override { HideList(); }
    int SqlRefPaneBits() override { return TargetSqlRefPaneBits(*this); }
    void HideSqlRefPanes() override { TargetHideSqlRefPanes(*this); }
    bool SelectFormatStyle(int index) override {
        TPrefGroup* styles = StylesOf(t.pref);
        if (!styles || index < 0 || index >= styles->Count()) return false;
        auto* style = dynamic_cast<TFormatRulesPref*>(styles->Kid(index));
        if (!style) return false;
        t.pref->rules = style;
        if (t.list && !style->data) t.list->InitTarget(t.pref); // the style gets its formatting manager
        return true;
    }
    int FindCopySql(const std::wstring& caption) override {
        auto* root = t.pref && t.pref->root ? static_cast<TPrefsRoot*>(t.pref->root) : nullptr;
        for (int i = 0; root && root->copySql && i < root->copySql->Count(); ++i)
            if (root->copySql->Kid(i)->Caption() == caption) return i;
        return -1;
    }
    int FindSnippet(const std::wstring& caption) override {
        if (!t.pref || !t.pref->snips) return -1;
        for (int i = 0; i < t.pref->snips->Count(); ++i)
            if (t.pref->snips->Kid(i)->Caption() == caption) return i;
        return -1;
    }
    intptr_t Format(uint32_t cmd, intptr_t lPar) override { return TargetFormat(t, cmd, lPar) ? 1 : 0; }
    intptr_t Snippets(uint32_t cmd, intptr_t lPar) override { return TargetSnipsDoCmd(t, cmd, lPar); }
    std::optional<intptr_t> Bookmarks(uint32_t cmd, intptr_t lPar) override { return BookmarksDoCmd(t, cmd, lPar); }
    ISpellSite& SpellSite() override {
        if (!spellSite) spellSite = MakeTargetSpellSite(t);
        return *spellSite;
    }
    std::optional<intptr_t> Comment(uint32_t cmd) override {
        if (!t.edit) return std::nullopt;
        TEditAids(*t.edit).Comment(int(cmd & 0xFFFF), t.pref && t.pref->commMeth != 0);
        return 0;
    }
    bool ShowDBExplorer() override { return TargetShowExplorer(t); }
    bool OpenMultiServerSearch(uint32_t cmd) override {
        return TargetOpenSearch(t.AssistMng(), t.wnd, cmd, TargetAssistOf(t));
    }
    bool ShowExecHistory() override { return t.ShowExecHistory(); }
    // The automatic syntax check running (16), and what the modules answer (the code structure, 1,
    // and the reference contents, 4, showing; the bird's view, 2; real-time spelling checking this
    // editor, 8; the task list, 32).
    bool PanesState(int& bits) override {
        bits = ModulePaneStates(*this);
        if (!t.synOff && t.AssistMng() && t.GetSynCheck() > 0) bits |= psAutoSyntaxCheck;
        return true;
    }
    std::optional<intptr_t> ShowTargetOptions() override {
        if (!t.list || !t.pref) return std::nullopt;
        return t.list->PrefsShowForm(t.pref, t.wnd) ? 1 : 0;
    }
    bool ClosePanes(bool tabs) override {
        CloseTargetDocks(t.wnd, tabs);
        return true;
    }
    // The user's own custom menu entry: starting it is the job.
    std::optional<intptr_t> StartProgram(const std::wstring& program, const std::wstring& params) override {
        const auto r = reinterpret_cast<intptr_t>(::ShellExecuteW(
            t.wnd, nullptr, program.c_str(), params.empty() ? nullptr : params.c_str(), nullptr, SW_SHOWNORMAL));
        if (r <= 32) ShowError(ShellExecErrorText(program, r));
        return r;
    }

private:
    bool HasManager() { return t.completion && t.AssistMng(); }
    TTargetManager& t;
    std::unique_ptr<ISpellSite> spellSite; // made on the first spelling command
};

// A correction made is noticed by the resident server's tray balloon, else by a hint above the
// word for three seconds; an offer is a hint at the word for ten seconds that applies it when
// clicked (the hint never takes the focus from the editor).
class TTargetAutoCorrHost : public TAutoCorrHost {
public:
    explicit TTargetAutoCorrHost(TTargetManager& trm) : t(trm) {}
    bool GetAutoCorr(TAutoCorrNames& out) override {
        TAssistManager* am = t.completion ? t.AssistMng() : nullptr;
        TAssistTarget* a = am ? TargetAssistOf(t) : nullptr;
        return a && AutoCorrNames(*am, *a, out);
    }
    void Notice(const std::wstring& text, const TEditPos& word) override {
        if (SendToServerWnd(text, nullptr, 14)) return;
        POINT pt = WordPoint(word);
        pt.y -= 24;
        Features(t).Hint(hkPinned).ShowHint(text, pt, WordTop(word) - 24, 3);
    }
    void Offer(const std::wstring& text, const TEditPos& word) override {
        Features(t).Hint(hkAutoCorrect).ShowHint(text, WordPoint(word), WordTop(word), 10);
    }
    void Repaint() override { t.Invalidate(); }
    void ResetIdle() override { t.ResetIdle(); }
    void MarkersChanged() override { t.ResetSynArr(true, !t.SynArr().empty()); }

private:
    // The word's top-left corner on the screen, and its distance from the editor's top.
    POINT WordPoint(const TEditPos& word) {
        const TPoint c = t.edit ? t.edit->ec->GetCoord(word.sLine, word.sPos) : TPoint{};
        POINT pt{c.x, c.y};
        ::ClientToScreen(t.wnd, &pt);
        return pt;
    }
    int WordTop(const TEditPos& word) { return t.edit ? t.edit->ec->GetCoord(word.sLine, word.sPos).y : 0; }
    TTargetManager& t;
};

} // namespace

void TTargetManager::AutoCorrectName(bool reset) {
    if (!edit) return;
    TTargetAutoCorrHost host(*this);
    Features(*this).autoCorr.AutoCorrectName(*edit, reset, SynArr(), host);
}

THyperHint* TTargetManager::AutoCorrHint() { return features ? features->hint.get() : nullptr; }

bool AutoCorrOffer(TTargetManager& t, TEditPos& word) {
    if (!t.features || t.features->autoCorr.autoCorrPos.pos.sPos < 0) return false;
    word = t.features->autoCorr.autoCorrPos.pos;
    return true;
}

TTargetHost& TTargetManager::CmdHost() {
    if (!cmdHost) cmdHost = std::make_unique<TTargetCmdHost>(*this);
    return *cmdHost;
}

INT_PTR TTargetManager::DoCmd(int cmd, INT_PTR lPar) {
    if ((cmd & 0xFFFF) == cmdTargetActivated) return 0;
    Trace(L"DoCmd(" + std::to_wstring(cmd) + L")", 2);
    return TCmdDispatcher(CmdHost()).DoCmd(uint32_t(cmd), lPar);
}

void TTargetManager::ExecuteSQL(const std::wstring& sql) {
    Trace(L"ExecuteSQL", 2);
    TCmdDispatcher(CmdHost()).ExecuteSQL(sql);
}

int TTargetManager::PopupGetState(int cmd, bool forMenu) {
    TCmdStateInput in;
    in.code = code;
    in.pref = pref;
    in.hasManager = AssistMng() != nullptr;
    in.assist = AssistOptionsOf(*this);
    in.suspended = Suspended();
    in.hostConnHandle = connHandle != 0;
    in.synOff = synOff;
    in.ignoreUvPa = ignoreUvPa;
    in.bookmarkCount = features && features->marks.bmarks ? features->marks.bmarks->Count() : 0;
    in.hasSrcFile = !srcFileName.empty();
    in.hasSelection = edit && edit->ec->IsSelRange();
    in.ctxObjType = ctxObjType;
    in.spell = SpellStateNow();
    in.hasSqlReference = [this] { return TargetHasSqlReference(CmdHost()); };
    return CommandState(in, uint32_t(cmd), forMenu);
}

void TTargetManager::PopupUpdateTopMenu(bool remove, bool focusChange) {
    if (!pref) return;
    const bool barsCtx = IsHostBarsTarget(code) && pref->integr == tiContext;
    if (!barsCtx) ctxObjType = 0;
    if (pref->integr != tiNone) UpdateHostMenu(Features(*this), pref->integr, remove, focusChange);
}

HMENU TTargetManager::ProductPopup() { return CreateProductPopup(Features(*this).BuildProductMenu(false), true); }

void TTargetManager::ArmContextMenuHook(bool remove) { TContextMenuHook::Instance().Arm(&Features(*this), remove); }

bool TTargetManager::SmartHomeEnd(WORD key) {
    if (!pref || !edit) return false;
    TEditAidsHost h;
    TEditAidsHost* saved = edit->host;
    edit->host = &h;
    bool repaint = false;
    const bool done = qv::SmartHomeEnd(*edit, *pref, GetdbType(), key == VK_END, KeyMods(), repaint);
    edit->host = saved;
    if (repaint) {
        hiliBrack[2] = h.hiliBrack[2];
        Invalidate();
    }
    return done;
}

bool TTargetManager::SmartUndo(UINT msg) {
    if (!pref || !edit) return false;
    // From the keyboard (Z held) only Ctrl alone counts; a WM_UNDO sent by a program always does.
    const TKeyMods m = KeyMods();
    const bool fromKeys = msg == WM_KEYDOWN || ::GetKeyState('Z') < 0;
    const bool onlyCtrl = !fromKeys || (m.ctrl && !m.shift && !m.alt);
    return qv::SmartUndo(*edit, *pref, lastPos, Suspended(), onlyCtrl);
}

void TTargetManager::AutoCorrect(WORD) {
    TAssistPref* opts = AssistOptionsOf(*this);
    if (!opts || !edit) return;
    TTargetAutoCorrHost host(*this);
    Features(*this).autoCorr.AutoCorrect(*edit, *opts, host);
}

void TTargetManager::ShiftMarkers(void* change) {
    if (!change || !edit) return;
    const auto& c = *static_cast<const TTextShift*>(change); // the memo's change record: pos, chars, lines
    TTargetMarks& m = Features(*this).marks;
    m.repaint = [](TTargetMarks& mk) { static_cast<TTargetManager*>(mk.owner)->Invalidate(); };
    qv::ShiftMarkers(m, c, *edit->ec);
}

std::vector<TExecMessage>& TTargetManager::SynArr() { return Features(*this).marks.synArr; }

TSyntaxBar* TTargetManager::SynBar() { return features ? features->synBar.get() : nullptr; }

void TTargetManager::ResetSynArr(bool isTrunc, bool isShow) {
    TTargetFeatures& f = Features(*this);
    if (edit && edit->ec->code == ecSynMemoQV)
        for (TExecMessage& m : f.marks.synArr) m.errAbsPos = edit->ec->GetLinePos(m.errLine) + m.errPos;
    Invalidate();
    if (isShow && !f.synBar && edit) {
        f.synBar = std::make_unique<TSyntaxBar>(wnd, f.marks.synArr, *edit->ec);
        f.synBar->barOn = [this] { return pref && pref->synBar; };
        f.synBar->synDelay = [this] { return synOff ? 0 : GetSynCheck(); };
        f.synBar->framed = code == tmQVScrivlet;
    }
    if (f.synBar) f.synBar->OnSynArrChange(isTrunc ? 1 : 0);
    ShowSynBar(isShow);
}

void TTargetManager::ScanBookmarks(const std::wstring& text, int line, bool notesOnly) {
    qv::ScanBookmarks(Features(*this).marks, text, line, notesOnly);
}

// The commands the background checker sends the target window: a check's messages, the end of
// a check, "too slow" (the checker is switched off for the session) and the trigger checks.
// Objects come as cookies of this process (exec/worker/ExecProtocol.h); one that is not live is
// ignored and counted. The other commands are the worker's own window procedure's.
bool TTargetManager::WorkerCommand(unsigned id, LPARAM lParam) {
    TSyntaxBar* bar = SynBar();
    switch (id) {
        case cmdSyntaxResults: {
            std::unique_ptr<TExecMsgArr> msgs = RedeemParked<TExecMsgArr>(TCookie(lParam), TPtrKind::ExecMsgArr);
            if (!msgs) {
                NoteRejectedPtr();
                Trace(L"Check results ignored: no live message list of this process", 2);
                return true;
            }
            SynArr() = std::move(*msgs);
            // A check without messages leaves the bar hidden, as the end of the check made it.
            ResetSynArr(false, !SynArr().empty());
            ShowSyntaxResults(wnd, SynArr(), true); // an open Messages pane is refilled, not raised
            return true;
        }
        case cmdSyntaxDone:
            if (!bar) return true;
            bar->OnSynStart(false);
            if (lParam == 0) { // until the check's messages arrive
                ShowSynBar(false);
                SynArr().clear();
                ResetSynArr(false, false);
            }
            return true;
        case cmdSyntaxTooSlow:
            SendToServerWnd(
                L"The code syntax checking seems to be very slow. The background syntax checker process "
                L"is being stopped in this session.",
                nullptr, 12);
            synOff = true;
            return true;
        case cmdShowTriggerHints: {
            // The run's record is a TTriggerHintsReq (exec/worker/ScriptRun.h), never the list itself.
            const auto* req =
                static_cast<const TTriggerHintsReq*>(CookieObject(TCookie(lParam), TPtrKind::WorkerRecord));
            if (!req || !req->checks) {
                NoteRejectedPtr();
                Trace(L"Trigger checks ignored: no live record of this process", 2);
                return true;
            }
            std::vector<TTrigCheck> checks;
            for (const TTriggerCheck& c : *req->checks) checks.push_back({c.kw, c.tableName, c.carCol, c.carLine});
            ShowTriggerHints(checks);
            return true;
        }
        default:
            return false;
    }
}

void TTargetManager::ShowSynBar(bool show) {
    if (features && features->synBar) features->synBar->Show(show && pref && pref->synBar);
}

void TTargetManager::SynBarAdjust() {
    if (features && features->synBar && features->synBar->Visible()) features->synBar->Refresh(true);
}

namespace {

// The trigger icon: a small lightning bolt, amber, lit brighter under the pointer; magenta is
// the transparent colour (the picture's bottom-left pixel).
TPixmap TriggerPicture(bool lit) {
    constexpr TColor transp = RGBColor(255, 0, 255);
    TPixmap p(11, 14, transp);
    const TColor body = lit ? RGBColor(255, 170, 0) : RGBColor(225, 140, 0), edge = RGBColor(140, 70, 0);
    static const char* rows[] = {"     #####", "    #ooo# ", "    #oo#  ", "   #oo#   ", "   #ooo###",
                                 "  #oooooo#", "  ####oo# ", "    #oo#  ", "    #o#   ", "   #o#    ",
                                 "   ##     ", "  ##      ", "  #       ", "          "};
    for (int y = 0; y < 14; ++y)
        for (int x = 0; rows[y][x] && x < 11; ++x)
            if (rows[y][x] != ' ') p.SetPixel(x, y, rows[y][x] == '#' ? edge : body);
    p.transparent = true;
    return p;
}

} // namespace

void TTargetManager::ShowTriggerHints(const std::vector<TTrigCheck>& checks) {
    TTargetFeatures& f = Features(*this);
    f.trigIcons.clear();
    f.trigHints.clear();
    if (checks.empty() || !edit) return;
    TAssistManager* am = AssistMng();
    if (!am) return;
    TAssistData ad;
    if (!am->InitAssistData(ad)) return;
    ad.qType = qtDatabases; // the catalogue must answer at its top level
    if (am->CacheGetData(ad) <= 1) return;
    const bool twoPart = IsTwoPartNaming(ad.dbType);
    for (const TTrigCheck& c : checks) {
        const TNameParts n = SplitObjectName(c.objName, ad.GetCtxDB(), ad.GetCtxSchema());
        TAssistData q;
        if (!am->InitAssistData(q) || !am->FindObject(n.db, q, 0, 0)) continue;
        const std::vector<std::wstring>* triggers = am->LoadTriggers(q);
        if (!triggers) continue;
        const std::wstring name = FindTrigger(*triggers, n.schema, n.table, c.kind);
        if (!name.empty()) f.trigHints.push_back(MakeTriggerHint(n, twoPart, c, edit->ec->GetLinePos(c.line), name));
    }
    f.trigIcons.resize(f.trigHints.size());
    UpdateTriggerHintPos(false);
}

void TTargetManager::UpdateTriggerHintPos(bool delAfterSel) {
    if (!features || features->trigHints.empty() || !edit) return;
    TTargetFeatures& f = *features;
    TEditPos sel{};
    edit->ec->GetCurSel(&sel);
    RECT client{};
    ::GetClientRect(wnd, &client);
    for (int i = int(f.trigHints.size()) - 1; i >= 0; --i) {
        const TTriggerHint& h = f.trigHints[size_t(i)];
        if (delAfterSel && h.line >= sel.sLine) {
            f.trigHints.erase(f.trigHints.begin() + i);
            f.trigIcons.erase(f.trigIcons.begin() + i);
            continue;
        }
        const TPoint pt = edit->ec->GetCoord(h.line, h.absPos);
        const POINT p{pt.x, pt.y};
        auto& icon = f.trigIcons[size_t(i)];
        if (pt.x < 0 || pt.y < 0 || !::PtInRect(&client, p)) {
            icon.reset();
            continue;
        }
        if (!icon) {
            icon = std::make_unique<TNonRectControl>(wnd);
            icon->SetImage(TriggerPicture(true));
            icon->SetImageOut(TriggerPicture(false));
            icon->allowMove = false;
            icon->onClick = [this, i] { ShowTriggerDdl(i); };
            AddWindowTip(icon->wnd, h.Text().c_str(), 420);
        }
        // Left of the statement's first character, centred on its line.
        const int lh = edit->ec->GetLineHeight();
        icon->SetPosition({std::max(0, pt.x - 12), pt.y + std::max(0, (lh - 14) / 2)});
    }
}

void TTargetManager::ShowTriggerDdl(int index) {
    if (!features || index < 0 || index >= int(features->trigHints.size())) return;
    const TTriggerHint& h = features->trigHints[size_t(index)];
    TAssistManager* am = AssistMng();
    if (!am) return;
    TAssistData ad;
    if (!am->InitAssistData(ad)) return;
    const bool twoPart = IsTwoPartNaming(ad.dbType);
    const std::wstring name = twoPart ? h.trigName : DelimName(h.dbName, ad.dbType) + L"." + h.trigName;
    bool found = am->FindObject(name, ad, ObjBit(otTrigger), 1) ||
                 (ad.pobj[3] && ad.pobj[3]->OType() == otTrigger); // a trigger of the schema level
    if (!found && !h.schema.empty()) {
        // Servers that list triggers among a schema's objects (MySQL, SQLite).
        TAssistData q;
        const std::wstring inSchema = (twoPart ? L"" : DelimName(h.dbName, ad.dbType) + L".") +
                                      DelimName(h.schema, ad.dbType) + L"." + DelimName(h.trigName, ad.dbType);
        if (am->InitAssistData(q) && am->FindObject(inSchema, q, ObjBit(otTrigger), 2) &&
            OTypeOf(q.pobj[3]) == otTrigger) {
            ad = q;
            found = true;
        }
    }
    if (!found) {
        Trace(L"ShowTriggerDdl: trigger " + name + L" not found", 2);
        return;
    }
    am->ExecuteQVCommand(TargetAssistOf(*this), cmdShowObjectDdl, ad, 0);
}

int TTargetManager::TriggerHintCount() { return features ? int(features->trigHints.size()) : 0; }

HWND TTargetManager::TriggerIcon(int index) {
    if (!features || index < 0 || index >= int(features->trigIcons.size()) || !features->trigIcons[size_t(index)])
        return nullptr;
    return features->trigIcons[size_t(index)]->wnd;
}

namespace {
// Line feeds in the clipboard's text; 0 when it cannot be opened or holds no text.
int ClipboardLineFeeds(HWND owner) {
    if (!::OpenClipboard(owner)) return 0;
    int n = 0;
    if (HANDLE h = ::GetClipboardData(CF_UNICODETEXT))
        if (const auto* p = static_cast<const wchar_t*>(::GlobalLock(h))) {
            for (; *p; ++p) n += *p == L'\n';
            ::GlobalUnlock(h);
        }
    ::CloseClipboard();
    return n;
}
} // namespace

TBookmarksList* TTargetManager::Bookmarks(bool create) {
    if (!create && !features) return nullptr;
    TTargetMarks& m = Features(*this).marks;
    return create ? &m.Bookmarks() : m.bmarks;
}

void TTargetManager::BookmarksPreWndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!features || !features->marks.bmarks) return;
    // UltraEdit scrolls and redraws its text for EM_LINESCROLL without a paint message.
    if (msg == EM_LINESCROLL && code == tmUltraEdit) msg = WM_PAINT;
    if (msg == WM_PAINT) { // the icons placed again (those of removed bookmarks hidden)
        AdjustBookmarks(*this);
        return;
    }
    if (features->marks.bmarks->Count() == 0) return;
    if (msg == WM_WINDOWPOSCHANGED) {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos && !(pos->flags & SWP_NOSIZE)) Invalidate();
        return;
    }
    // The product's own editor keeps its bookmarks itself.
    if (!edit || !edit->ec || edit->ec->code == ecSynMemoQV) return;
    unsigned mods = 0;
    if (msg == WM_KEYDOWN && BookmarkFilterKeyDown(static_cast<unsigned>(wParam))) {
        const TKeyMods k = KeyMods();
        mods = (k.shift ? hkShift : 0) | (k.ctrl ? hkCtrl : 0) | (k.alt ? hkAlt : 0);
    }
    const TBookmarkMsg m = BookmarkFilterMsg(msg, static_cast<unsigned>(wParam), mods);
    if (!m.edit) return;
    TEditCtrl& ec = *edit->ec;
    TBookmarksList::TEdit e;
    e.typed = m.typed;
    e.paste = m.paste;
    e.key = m.key;
    if (ec.GetCurSel(&e.sel) < 0) return;
    TEditPos lp{e.sel.sPos, e.sel.sLine, e.sel.sPos, e.sel.sLine};
    ec.GetLine(&lp);
    const int lineStart = ec.line.pos.sPos;
    e.atLineStart = e.sel.sPos <= lineStart;
    e.atLineEnd = e.sel.sPos >= lineStart + ec.line.len;
    if (m.paste) e.pastedLines = ClipboardLineFeeds(wnd);
    if (features->marks.bmarks->OnKeyPress(e)) Invalidate();
}

} // namespace qv
