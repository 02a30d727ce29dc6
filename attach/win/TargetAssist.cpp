// The completion target over a target manager, the completion popup it opens, and what completion
// offers the targets (the requests their key handling, hover and commands make).
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetExtensions.h"
#include "explorer/win/CrudForm.h"
#include "attach/win/TargetExport.h"
#include "attach/TargetCompletion.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <vector>

#include "aids/SqlRefList.h"
#include "aids/SqlRefMatch.h"
#include "aids/win/SqlRefTarget.h"
#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "assist/list/HistoryUnit.h"
#include "assist/list/win/AssistPanWin.h"
#include "refactor/KwSnips.h"
#include "refactor/win/DependForm.h"
#include "attach/win/DdlView.h"
#include "explorer/win/DBExplorerPan.h"
#include "explorer/win/ObjRefsForm.h"
#include "explorer/win/ObjectInfoPan.h"
#include "attach/win/TargetHilite.h"
#include "attach/win/TargetHover.h"
#include "attach/win/TargetExec.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetManager.h"
#include "attach/win/TargetSearch.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/SnipFormatPref.h"
#include "foundation/prefs/PrefTypes.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "exec/results/win/RowCountForm.h"
#include "foundation/win/MySysUtilsWin.h"
#include "attach/win/ApiTarget.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/ToolPrefs.h"
#include "refactor/EditObject.h"
#include "refactor/win/DependForm.h"
#include "refactor/win/RefactPrvForm.h"
#include "ui/win/HyperHintWnd.h"
#include "ui/win/PanHint.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

// One popup for the process: a single list is open at a time, whichever target asked. It is
// owned by the asking editor's top-level window only while it shows; a host that destroys that
// window while the list is open destroys the pane with it, which LivePan notices.
TAssistPan* sharedPan = nullptr;
HWND sharedWnd = nullptr;

TAssistPan* LivePan() {
    if (sharedPan && !(::IsWindow(sharedWnd) && GetPan(sharedWnd) == static_cast<TPan*>(sharedPan))) {
        sharedPan = nullptr;
        sharedWnd = nullptr;
    }
    return sharedPan;
}

// The pick the next list opened takes (TargetAssistPick) and whether that list showed.
struct TNextPick {
    TAssistPickNotify notify;
    bool active = false, shown = false, columns = false;
} nextPick;

void SetPanOwner(HWND owner) { ::SetWindowLongPtrW(sharedWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)); }

// The caret hint: the panes' shared hint, below the caret, until the next key or a few seconds.
constexpr UINT kCaretHintMs = 4000;

// The lParam of a key the list posts after expanding a level: one repeat, scan code 1.
constexpr LPARAM kRepostedKey = 65537;
UINT_PTR caretHintTimer = 0;
bool caretHintShown = false;

void HideCaretHint() {
    if (caretHintTimer) ::KillTimer(nullptr, caretHintTimer);
    caretHintTimer = 0;
    if (caretHintShown && TPanHint::Shared().IsShown()) TPanHint::Shared().HideHint();
    caretHintShown = false;
}

// The shared popup as the completion manager reaches it for one request: the keys and the wheel
// go to the pane with the modifiers held now.
class TPanList : public IqvAssistList {
public:
    TPanList(TAssistPan* pan, TTargetManager* t, TAssistManager* m) : pan_(pan), t_(t), m_(m) {}
    bool Char(wchar_t key) override {
        return Live() && pan_->OnChar(key, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_MENU) < 0);
    }
    bool KeyDown(uint16_t key) override {
        if (!Live()) return false;
        const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, alt = ::GetKeyState(VK_MENU) < 0;
        return pan_->OnKeyDown(key, alt, ctrl || alt || ::GetKeyState(VK_SHIFT) < 0);
    }
    bool KeyUp(uint16_t key) override { return Live() && pan_->OnKeyUp(key); }
    bool Wheel(int delta) override { return Live() && pan_->OnWheel(delta); }
    void Show(bool visible) override {
        if (Live() && !visible) pan_->Hide();
    }
    void Close() override {
        if (!Live()) return;
        pan_->Hide();
        pan_->Clear();
    }

private:
    // False when the host destroyed the list's window with its own: nothing is open any more.
    bool Live() {
        if (LivePan() == pan_) return true;
        t_->isPopVis = false;
        if (PopupTarget == t_) PopupTarget = nullptr;
        m_->isPopVis = false;
        return false;
    }
    TAssistPan* pan_;
    TTargetManager* t_;
    TAssistManager* m_;
};

class TTargetAssist : public TAssistTarget {
public:
    explicit TTargetAssist(TTargetManager& t) : t_(t) { connShared = t.connShared; }
    ~TTargetAssist() override {
        // The popup and the manager must not keep this target's editor or this object.
        if (LivePan() && t_.edit && sharedPan->ec == t_.edit->ec) {
            sharedPan->onShow = nullptr;
            sharedPan->onReload = nullptr;
            sharedPan->pickNotify = nullptr;
            sharedPan->Hide();
            sharedPan->Clear();
            sharedPan->ec = nullptr;
            sharedPan->edit = nullptr;
        }
        if (TAssistManager* am = t_.AssistMng(); am && am->trm == this) {
            am->trm = nullptr;
            am->isPopVis = false;
            am->PopCback = nullptr;
        }
        if (t_.isPopVis && PopupTarget == &t_) PopupTarget = nullptr;
    }

    TEditManager* EditMng() override { return t_.edit.get(); }
    TAssistManager* AssistMng() override { return t_.AssistMng(); }
    bool ModifiersDown() override {
        return ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0;
    }
    bool ShiftOnlyDown() override {
        return ::GetKeyState(VK_SHIFT) < 0 && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0;
    }
    std::wstring HostExe() override { return AsciiLowerStr(GetFileName(ModuleFileName(nullptr))); }

    int GetDbContext(TDbConnInfo& conn, bool checkOnly) override {
        // The host's window speaks in stored-connection terms; the manager in client terms.
        TConnectPref p(nullptr);
        p.dbType = conn.dbType;
        p.dcType = conn.dcType;
        p.authType = conn.authType;
        p.srvName = conn.srvName;
        p.srvPort = conn.srvPort ? std::to_wstring(conn.srvPort) : std::wstring();
        p.dbName = conn.dbName;
        p.userName = conn.userName;
        p.userPswd = conn.userPswd;
        p.dll = conn.dll;
        const int change = t_.GetDbContext(&p, checkOnly);
        if (change > 0) {
            conn.srvName = p.srvName;
            conn.srvPort = p.srvPort.empty() ? 0 : int(std::wcstol(p.srvPort.c_str(), nullptr, 10));
            conn.dbName = p.dbName;
            conn.userName = p.userName;
            conn.userPswd = p.userPswd;
            conn.authType = p.authType;
        }
        return change;
    }
    bool RefAssist() const override { return t_.refAssist; }
    bool Suspended() const override { return t_.Suspended(); }
    TConnectPref* AutoConn() override { return t_.pref ? t_.pref->autoConn : nullptr; }
    IDbTarget* HostTarget() override {
        if (!dbView_) dbView_ = DbTargetOfTarget(t_);
        return dbView_.get();
    }
    TConnectPref* ConnPref() override {
        TAssistManager* am = t_.AssistMng();
        return am ? const_cast<TConnectPref*>(am->connPref) : nullptr;
    }
    TTargetPref* Options() override { return t_.pref; }
    void SaveOptions() override { t_.SavePrefs(); }
    int ConnectDialog(std::unique_ptr<TDBManager>& dbm, TConnectPref*& conn, int showType) override {
        return WithTypedKeysHeld([&] { return ShowConnectDialog(&dbm, &conn, true, showType, false); });
    }
    bool HasAssist() const override { return t_.AssistMng() != nullptr; }
    void SetIgnoreUICtx() override { t_.ignoreUICtx = true; }
    void ShowContextHint() override {
        if (t_.Assist()) t_.Assist()->ShowContext(t_, WM_SETFOCUS, 0, 0);
    }

    void ShowCaretHint(const std::wstring& text) override {
        if (!t_.edit || !t_.edit->ec) return;
        HWND editor = t_.TargetWnd();
        TEditPos p;
        if (t_.edit->ec->GetCurSel(&p) < 0) return;
        const int at = std::max(p.sPos, p.ePos);
        const TPoint c = t_.edit->ec->GetCoord(t_.edit->ec->GetLineNum(at), at);
        POINT pt{c.x, c.y};
        ::MapWindowPoints(editor, nullptr, &pt, 1);
        TPanHint& h = TPanHint::Shared();
        TRect r = h.CalcHintRect(500, text, nullptr);
        const int w = r.right - r.left, ht = r.bottom - r.top;
        r = TRect{pt.x, pt.y + 18, pt.x + w, pt.y + 18 + ht};
        h.owner = nullptr;
        h.ActivateHint(r, text);
        caretHintShown = true;
        if (caretHintTimer) ::KillTimer(nullptr, caretHintTimer);
        caretHintTimer =
            ::SetTimer(nullptr, 0, kCaretHintMs, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK { HideCaretHint(); });
    }

    // The keyword list of the target's formatting style: its format manager's own list.
    const TKwSnips* KwSnips() {
        TFormatRulesPref* rules = t_.pref ? t_.pref->rules : nullptr;
        auto* fmt = rules ? dynamic_cast<TFormatPref*>(rules->parent) : nullptr;
        if (!fmt || fmt->kwList.empty()) return nullptr;
        return static_cast<const TKwSnips*>(t_.FormatCBack(cpGetKwSnips, nullptr));
    }
    const TAssistCache::TKwSource* KwSource() override {
        const TKwSnips* kw = KwSnips();
        if (!kw) return nullptr;
        snips_.clear();
        TAssistManager* am = t_.AssistMng();
        if (t_.pref->snips && am && am->pref && am->pref->intelSnip)
            for (int i = 0; i < t_.pref->snips->Count(); ++i)
                if (auto* sp = dynamic_cast<TSnipPref*>(t_.pref->snips->Kid(i)))
                    snips_.push_back({sp->menuRightCaption(), sp->body, sp->enabled});
        kwSrc_ = TAssistCache::TKwSource{kw, &kw->List().items, snips_.empty() ? nullptr : t_.pref->snips,
                                         snips_.empty() ? nullptr : &snips_, t_.edit ? t_.edit->ec : nullptr};
        return &kwSrc_;
    }
    const std::vector<std::wstring>* KwDefaults(const std::wstring& kwName) override {
        const TKwSnips* kw = KwSnips();
        return kw ? kw->List().Defaults(kwName) : nullptr;
    }
    std::vector<std::wstring> SqlRefNextWords(bool strict) override {
        if (!t_.edit || !t_.edit->ec || !t_.pref) return {};
        std::vector<std::wstring> out;
        try {
            TRules* rules = GetSqlRefRules(TargetSqlRefIndex(t_.CmdHost()));
            if (!rules) return out;
            TEditRefReader rd(*t_.edit->ec, rules);
            for (const TRefNextWord& w : qv::SqlRefNextWords(rd, strict)) out.push_back(w.text);
        } catch (const ESqlRefError&) {
            ReportCaught(L"SQL reference rule file");
            out.clear();
        }
        return out;
    }
    PCacheObject HistoryObj(TAssistCache& cache, const std::wstring& filter) override {
        TAssistManager* am = t_.AssistMng();
        if (!am || !am->pref || am->pref->historySize <= 0) return nullptr;
        return GetHistoryObjects(&cache, am->pref, filter.empty() ? nullptr : filter.c_str(), kwNone, false);
    }

    bool ShowAssistPan(TAssistManager& am, TAssistData& ad) override {
        if (!t_.edit || !t_.edit->ec) return false;
        TAssistPan* pan = BindAssistPan(t_, am);
        if (!pan) return false;
        HWND editor = t_.TargetWnd();
        pan->model.aData = ad;
        // The connection's current schema decides which names need their schema (joins, aliases).
        if (!pan->model.aData.ctxSrv) am.CacheGetContext(pan->model.aData);
        const bool pick = nextPick.active;
        if (pick) {
            pan->pickNotify = [n = std::move(nextPick.notify), pan](PCacheObject o, int level,
                                                                    const std::wstring& sel) {
                n(o, level, sel, pan->text, pan->chBoxes);
            };
            pan->model.isSnipPick = true;
            pan->model.isSnipCheck = nextPick.columns;
            nextPick.active = false;
        }
        const bool shown = ShowAssistPanAtCaret(pan, editor);
        // A list that stays hidden belongs to no window: were it owned, the host destroying that
        // window would take the pane along while this target still held it.
        if (!pan->PnlVisible()) SetPanOwner(nullptr);
        if (pick) nextPick.shown = shown;
        return shown;
    }

    // The refactorings run on this target's editor, templates and connection.
    bool RunRefactoring(TAssistManager& am, int cmd) override {
        if (!t_.edit) return false;
        TRefactorCmdEnv env;
        env.em = t_.edit.get();
        env.am = &am;
        env.rules = t_.pref ? t_.pref->rfPrefs : nullptr;
        env.mode = env.rules ? env.rules->addSchema : (am.pref ? am.pref->addSchema : qwNone);
        env.addDelim = am.pref ? am.pref->addDelim : 0;
        env.batchDelim = am.pref ? am.pref->batchDelim : std::wstring();
        const int db = am.pref ? int(am.pref->dbType) : int(t_.edit->dbType);
        env.ui.formatSql = [db](const std::wstring& sql) {
            std::wstring s = sql;
            FormatSQLText(s, db, nullptr);
            while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r')) s.pop_back();
            return s.empty() ? sql : s;
        };
        TTargetManager* t = &t_;
        env.ui.refreshCache = [t] { t->DoCmd(cmdRefreshCache, 0); };
        return RunRefactorCommand(cmd, std::move(env));
    }

    bool EditObjectCode(TAssistManager& am, TAssistData& ad) override {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        const TObjectEdit e = MakeObjectEdit(am, ad);
        ::SetCursor(old);
        if (e.text.empty()) {
            ShowWarning(e.error);
            return true;
        }
        // The document gets the object's database; the connection is the target's own.
        const std::wstring db = ad.pobj[1] ? ad.pobj[1]->name() : ad.GetCtxDB();
        t_.OpenNewFile(e.text, e.fileName, db, L"");
        return true;
    }

    // A table's rows (preview 1) or a column's distinct values (a full result) in a result tab,
    // run by the worker.
    bool StartDataPreview(TAssistManager& am, const TDataPreview& p) override {
        return TargetDataPreview(t_, am, p.stmt, p.tabCaption, p.tabName, p.preview ? 1 : 0, p.line, int(p.iconKind));
    }

    bool ShowObjectInfo(TAssistManager& am, TAssistData& ad) override {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        const TAssistManager::TInfoPage page = am.ObjectInfoPage(ad);
        ::SetCursor(old);
        std::vector<TInfoColumn> cols;
        for (PCacheObject c : page.columns)
            if (c && c->raw)
                cols.push_back(
                    {c->name(), c->raw->ColumnType(), c->raw->col_isnull, c->raw->col_key, c->raw->col_index});
        return qv::ShowObjectInfo(t_.wnd, page.caption, page.text, cols.empty() ? nullptr : &cols) != nullptr;
    }

    bool StartCodeGenerator(TAssistManager& am, const std::wstring& objName, TObjType, int genIndex) override {
        ShowCRUDForm(am, t_.wnd, objName, genIndex);
        return true; // no generator is an answer too (the warning)
    }

    bool ShowDependencies(TAssistManager& am, TAssistData& ad, int cmd) override {
        const TScanObjType kind = ScanKindOfCommand(cmd, OTypeOf(ad.pobj[3]), ad.pobj[4] != nullptr);
        if (kind == soCount) return false;
        // The rules of the target's database kind, when the chosen ones are of another.
        if (t_.pref) t_.pref->SelDefaultRules(false);
        if (!t_.pref || !t_.pref->rfPrefs) {
            ShowError(L"There are no refactoring rules selected for the target.", true);
            return true;
        }
        // Quick Schema Object Search starts from no object: the user ticks the schemas.
        const bool search = cmd == cmdQuickObjectSearch;
        qv::ShowDependencies(&am, search ? nullptr : &ad, kind, cmd != cmdShowDependencies && !search,
                             t_.pref->rfPrefs);
        TfmDependencies* f = OpenDependencies();
        if (f && f->model) {
            // What the change writes counts into the target's typing statistics (the wizard may
            // outlive the target: it is reached through the window).
            const HWND wnd = t_.wnd;
            f->model->ui.countTyped = [wnd](int chars) {
                TTargetManager* tm = TTargetManager::Get(wnd);
                if (tm && tm->pref && tm->pref->statist.active) tm->pref->statist.typedQV += chars;
            };
        }
        // The editor's own text is searched and updated too (its option on the first page); the
        // wizard counts what it writes there itself.
        if (f && f->model && EditMng() && EditMng()->ec) {
            f->targetWnd = t_.wnd;
            TEditCtrl* ec = EditMng()->ec;
            f->model->ui.editorText = [ec] { return ec->GetText(); };
            f->model->ui.setEditorText = [ec](const std::wstring& t) {
                const bool off = ec->statOff;
                ec->statOff = true;
                ec->SetText(t);
                ec->statOff = off;
            };
        }
        return true;
    }

    bool OpenMultiServerSearch(TAssistManager& am, TAssistData& ad, int cmd) override {
        return TargetOpenSearchFor(am, t_.wnd, uint32_t(cmd), ad);
    }

    bool ShowReferences(TAssistManager& am, const std::wstring& objName) override {
        (void)qv::ShowObjReferences(&am, t_.wnd, objName, t_.pref ? t_.pref->rfPrefs : nullptr);
        return true;
    }

    bool OpenFileDocument(const std::wstring& path) override {
        t_.OpenFileInCurrentTarget(path, L"");
        return true;
    }

    bool StartExport(TAssistManager& am, int cmd, const std::wstring& objName) override {
        TargetStartExport(t_, am, cmd, objName);
        return true; // a cancelled dialog is an answer too
    }

    bool ShowObjectDdl(TAssistManager& am, TAssistData& ad) override {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        const TAssistManager::TDdlPage page = am.ObjectDdlPage(ad);
        ::SetCursor(old);
        return qv::ShowDdlView(t_.wnd, page.caption, page.text, int(ad.dbType), {}, page.kind) != nullptr;
    }

    // The connected database's kind for the pane's lexer; Oracle's when not connected.
    int DdlKind() {
        TAssistManager* am = t_.AssistMng();
        return int(am && am->dbm ? am->dbm->dbType : dbOracle);
    }
    bool ShowDdlView(const std::wstring& text, const std::wstring& name) override {
        return qv::ShowDdlView(t_.wnd, name, text, DdlKind()) != nullptr;
    }
    // Opened for the completion, the pane tells the target's completion manager of its shows and
    // its end; the target is looked up again by its window, as the pane may outlive it.
    bool ShowSqlRefKeyword(const std::wstring& word) override {
        const HWND wnd = t_.wnd;
        return TargetShowSqlRefKeyword(t_.CmdHost(), word, [wnd](TSqlRefParm id, std::intptr_t v) -> std::intptr_t {
            TTargetManager* t = TTargetManager::Get(wnd);
            TAssistManager* am = t ? t->AssistMng() : nullptr;
            if (!am) return 0;
            if (id == TSqlRefParm::spShow) am->RefShow(v != 0);
            if (id == TSqlRefParm::spClose) am->RefClose();
            return 0;
        });
    }

    bool HotMouse(THotMouse& m) override {
        const THotMouseRec r = qv::HotMouse();
        if (!r.msg) return false;
        m.x = r.x;
        m.y = r.y;
        m.msg = r.msg;
        m.lastKey = r.lastKey;
        return true;
    }
    bool HotTrackOn() override { return t_.pref && t_.pref->hotTrack; }
    bool VarHintOn() override { return t_.pref && t_.pref->varHint; }
    bool HasFocus() override { return ::GetFocus() == t_.wnd; }
    bool IsDdlView() override { return t_.code == tmDdlView; }
    void HotUnderline(const TRect& r) override { qv::HotUnderline(t_, r); }
    void HotRestore() override { qv::HotRestore(t_); }
    bool HintShowsRect(const TRect& r) override { return HyperHintShowsRect(r); }
    void ShowHint(const TAssistHint& h, int x, int y, const TRect& tokenRect) override {
        ShowObjectHint(t_, h, x, y, tokenRect);
    }
    void HideHint() override {
        if (THyperHint* h = SharedHyperHint(); h && h->IsShown()) h->HideHint(true);
    }
    void SetBusy(bool on) override { SetWaitCursor(on); }
    bool ShowRowCounts(TAssistManager& am, const std::wstring& scope, const std::wstring& summary,
                       const TMyStringList& tables) override {
        qv::ShowRowCounts(am.dbm.get(), scope, summary, tables);
        return true;
    }

    bool CtxHintShown() override { return ContextHintShown(); }
    void ShowCtxHint(const std::wstring& text, uint32_t color, int timeout) override {
        qv::ShowContextHint(t_, text, color, timeout);
    }
    void HideCtxHint() override { HideContextHint(); }
    int CtxHintTimeout() override { return t_.pref ? t_.pref->ctxHint : 0; }
    uintptr_t WindowId() override { return uintptr_t(t_.wnd); }
    THotOpts HotOpts() override {
        THotOpts o;
        if (t_.pref) {
            o.hiliBrack = t_.pref->hiliBrack;
            o.jumpBrack = int(t_.pref->jumpBrack);
        }
        o.sqlPlus = t_.code == tmSqlPlus;
        return o;
    }
    void GetHili(TEditAidsHost& h) override { TargetHiliToHost(t_, h); }
    void SetHili(const TEditAidsHost& h) override { TargetHiliFromHost(t_, h); }
    void RepaintNow() override { ::UpdateWindow(t_.wnd); }
    void HotReset() override { qv::HotReset(t_); }
    void SetHotItem(const THotItem& item) override { qv::SetHotItem(t_, item); }
    void ShowHotHint(bool show) override { qv::ShowHotHint(t_, show); }
    void SetHotCursor(bool on) override { qv::SetHotCursor(t_, on); }
    void HotClick(int type) override { qv::HotClick(t_, type); }

    void NotifyCtxChanged() override {
        if (::IsWindow(t_.wnd)) ::PostMessageW(t_.wnd, WM_APP_CONNCHANGED, 0, 0);
    }
    bool HandleExc() override { return t_.pref && t_.pref->handleExc; }

private:
    std::unique_ptr<IDbTarget> dbView_; // what the database manager reads of the target, made on first use
    TTargetManager& t_;
    std::vector<TAssistCache::TSnipItem> snips_;
    TAssistCache::TKwSource kwSrc_;
};

// What completion offers the targets: each request of a target reaches the completion manager
// serving it with the target's completion adapter (TTargetAssist).
class TTargetCompletion : public ITargetCompletion {
public:
    bool CheckKey(TTargetManager& t, wchar_t key, intptr_t lPar) override {
        TAssistManager* am = t.AssistMng();
        TAssistTarget* a = TargetAssistOf(t);
        HideCaretHint();
        return am && a && am->CheckKey(key, lPar, a);
    }
    bool KeyDown(TTargetManager& t, unsigned key) override {
        const PAssistList l = OpenList(t);
        return l && l->KeyDown(uint16_t(key));
    }
    bool KeyUp(TTargetManager& t, unsigned key) override {
        const PAssistList l = OpenList(t);
        return l && l->KeyUp(uint16_t(key));
    }
    bool Wheel(TTargetManager& t, int delta) override {
        const PAssistList l = OpenList(t);
        return l && l->Wheel(delta);
    }
    void HideList(TTargetManager& t) override {
        if (const PAssistList l = OpenList(t)) l->Show(false);
    }
    void ShowPopup(TTargetManager& t, uintptr_t key, intptr_t lPar) override {
        if (TAssistManager* am = Manager(t)) am->ShowPopup(TargetAssistOf(t), wchar_t(key), lPar);
    }
    void HidePopup(TTargetManager& t) override {
        if (TAssistManager* am = Manager(t)) am->HidePopup();
    }
    bool Connect(TTargetManager& t) override {
        TAssistManager* am = Manager(t);
        return am && am->Connect(*TargetAssistOf(t));
    }
    void CacheClear(TTargetManager& t) override {
        if (TAssistManager* am = Manager(t)) am->CacheClear(0);
    }
    bool GetContext(TTargetManager& t) override {
        TAssistManager* am = Manager(t);
        return am && am->GetContext();
    }
    bool ShowContext(TTargetManager& t, unsigned msg, uintptr_t wPar, intptr_t lPar) override {
        TAssistManager* am = Manager(t);
        if (!am) return false;
        const TAssistMsg m{msg, wPar, lPar, TargetAssistOf(t)};
        return am->ShowContext(&m);
    }
    void PrepareHint(TTargetManager& t, const TEditPos& pos, TAssistHint& hint) override {
        if (TAssistManager* am = Manager(t)) am->PrepareHint(*TargetAssistOf(t), &pos, &hint);
    }
    bool HotTrack(TTargetManager& t) override {
        TAssistManager* am = Manager(t);
        return am && am->HotTrack(TargetAssistOf(t));
    }
    bool HiLiBrackets(TTargetManager& t, unsigned msg, uintptr_t wPar, intptr_t lPar) override {
        TAssistManager* am = Manager(t);
        if (!am) return false;
        const TAssistMsg m{msg, wPar, lPar, TargetAssistOf(t)};
        return am->HotBrack(&m);
    }
    void HintCmd(TTargetManager& t, TCacheObject* obj, intptr_t cmd) override {
        if (TAssistManager* am = Manager(t)) am->HintCmd(obj, cmd);
    }
    void ObjCmd(TTargetManager& t, TCacheObject* obj, int cmd) override {
        if (TAssistManager* am = Manager(t)) am->ObjCmd(TargetAssistOf(t), obj, cmd);
    }

private:
    // The manager serving t, null when t has none or is being destroyed (no adapter).
    static TAssistManager* Manager(TTargetManager& t) { return TargetAssistOf(t) ? t.AssistMng() : nullptr; }
    // The open list, null when none is open.
    static PAssistList OpenList(TTargetManager& t) {
        TAssistManager* am = Manager(t);
        return am && am->isPopVis ? am->PopCback : nullptr;
    }
};

TTargetCompletion targetCompletion;

} // namespace

void DeleteTargetAssist(TAssistTarget* a) { delete a; }

namespace {

// What the explorer pane of a target reaches it by; false without an assistance manager.
namespace {

// The explorer's Hide/Show choices written into a fresh copy of the options file: the
// completion options of the same caption take the eight choices, the rest as stored.
void SaveExplorerOptions(const TAssistPref& a) {
    std::unique_ptr<TPrefsRoot> copy = LoadPrefsRoot();
    auto* saved =
        copy->Load() && copy->assists ? dynamic_cast<TAssistPref*>(copy->assists->FindKid(a.Caption())) : nullptr;
    if (!saved) {
        LogWrite(L"Explorer options: the options file has no completion options \"" + a.Caption() + L"\"");
        return;
    }
    saved->dbeShowSystem = a.dbeShowSystem;
    saved->dbeShowHints = a.dbeShowHints;
    saved->dbeShowFolders = a.dbeShowFolders;
    saved->dbeSyncSCS = a.dbeSyncSCS;
    saved->dbeShowTypes = a.dbeShowTypes;
    saved->dbeShowFiles = a.dbeShowFiles;
    saved->dbeShowCmt = a.dbeShowCmt;
    saved->dbeShowAdv = a.dbeShowAdv;
    if (!copy->Save()) ShowError(L"The explorer's choices could not be saved to the options file.");
}

} // namespace

bool ExplorerTargetOf(TTargetManager& t, TExplorerTarget& x) {
    TAssistManager* am = t.AssistMng();
    // The assistance preference is the completion manager's (chosen by the connection's kind),
    // as for every other command: a target's own reference to one may be unset.
    if (!t.pref || !am || !am->pref) return false;
    x.trm = TargetAssistOf(t);
    x.am = am;
    x.editor = t.edit ? t.edit->ec : nullptr;
    x.hasRefactorRules = t.pref->rfPrefs != nullptr;
    // The pane may outlive a call; it reaches its target through the window.
    HWND wnd = t.wnd;
    x.isPinned = [wnd] {
        TTargetManager* tm = TTargetManager::Get(wnd);
        return tm && tm->pref && tm->pref->GetPin(pinExplorer);
    };
    x.setPinned = [wnd](bool on) {
        if (TTargetManager* tm = TTargetManager::Get(wnd); tm && tm->pref) tm->pref->SetPin(pinExplorer, on);
    };
    x.runCommand = [wnd](int id) { ::PostMessageW(wnd, WM_COMMAND, WPARAM(id), 0); };
    x.rfRules = [wnd]() -> TrfRulesPref* {
        TTargetManager* tm = TTargetManager::Get(wnd);
        return tm && tm->pref ? tm->pref->rfPrefs : nullptr;
    };
    x.saveExplorerOptions = [](const TAssistPref& a) { SaveExplorerOptions(a); };
    x.countTyped = [wnd](int32_t chars) {
        if (TTargetManager* tm = TTargetManager::Get(wnd); tm && tm->pref) tm->pref->statist.typedQV += chars;
    };
    x.cmdState = [wnd](int id) {
        TTargetManager* tm = TTargetManager::Get(wnd);
        return tm ? tm->PopupGetState(id, false) : 1;
    };
    x.openNewFile = [wnd](const std::wstring& text, const std::wstring& name, const std::wstring& db) {
        TTargetManager* tm = TTargetManager::Get(wnd);
        if (!tm) return;
        tm->OpenNewFile(text, name, db, std::wstring());
        // A document that opened as a new target of this process shows the same place in its
        // explorer (one opened by another process has its own).
        TTargetManager* fresh = NewestTarget;
        TDBExplorerPan* from = GetDBExplorerPan(wnd);
        TExplorerTarget to;
        if (fresh && fresh != tm && from && fresh->wnd && ExplorerTargetOf(*fresh, to))
            CopyExplorerState(*from, fresh->wnd, to);
    };
    x.serverConns = [] { return MultiConnTreeConns(); };
    FillExplorerExtensions(t, x);
    return true;
}

} // namespace

bool TargetShowExplorer(TTargetManager& t) {
    TExplorerTarget x;
    return ExplorerTargetOf(t, x) && ShowDBExplorer(t.wnd, x) != nullptr;
}

TAssistTarget* TargetAssistOf(TTargetManager& t) {
    if (!t.edit) return nullptr;
    if (!t.assistTrm) t.assistTrm.reset(new TTargetAssist(t));
    return t.assistTrm.get();
}

void InstallTargetAssist() {
    SetTargetCompletion(&targetCompletion);
    InstallTargetExtensions();
}

TAssistPan* TargetAssistPan() { return LivePan(); }

TAssistPan* BindAssistPan(TTargetManager& t, TAssistManager& am) {
    if (!t.edit || !t.edit->ec) return nullptr;
    HideCaretHint();
    HWND editor = t.TargetWnd();
    if (!LivePan()) {
        sharedPan = CreateAssistPanWnd(editor);
        if (!sharedPan) return nullptr;
        sharedWnd = PanWindow(sharedPan);
    } else if (sharedPan->PnlVisible()) {
        sharedPan->Hide();
    }
    // The popup follows the window that asks now.
    SetPanOwner(::GetAncestor(editor, GA_ROOT));
    TAssistPan* pan = sharedPan;
    pan->Clear();
    pan->ec = t.edit->ec;
    pan->edit = t.edit.get();
    pan->model.cache = am.cache;
    pan->model.aPref = am.pref;
    pan->text.pref = am.pref;
    pan->selKey = t.pref ? uint8_t(t.pref->selKey) : 0;
    pan->panHeight = t.pref ? t.pref->panHeight.data() : nullptr;
    pan->model.aData = TAssistData();
    pan->model.aData.trm = TargetAssistOf(t);
    pan->model.aData.dbType = am.dbm ? am.dbm->dbType : am.pref ? am.pref->dbType : t.edit->dbType;
    pan->text.dbType = pan->model.aData.dbType;
    // What the target's formatting style says of the words a choice writes: keyword case, the
    // lower case of names, and which names are keywords (quoted then) or never delimited.
    TTargetManager* self = &t;
    const TFormatRulesPref* style = t.pref ? t.pref->rules : nullptr;
    pan->text.fmt = TFormatRules{style != nullptr, style && style->kwConvert == toLower, style && style->autoLowCase};
    pan->text.isKeyword = [self, m = &am](const std::wstring& w) {
        TCallbackMsg rec;
        rec.wPar = w.size();
        rec.lPar = m->pref ? intptr_t(m->pref->addDelim) : 0;
        rec.pch = w.c_str();
        return self->FormatCBack(cpCheckKw, &rec) != nullptr;
    };
    pan->text.isNoDelim = [self](const std::wstring& w) {
        const auto* kw = static_cast<const TKwSnips*>(self->FormatCBack(cpGetKwSnips, nullptr));
        return kw && kw->IsNoDelimKw(w);
    };
    pan->model.ctxItems = &ctxItems;
    pan->model.loadLevel = [m = &am](TAssistData& d) { return m->CacheGetData(d); };
    // The usage history: its own list, and the statements docked under object lists.
    pan->history = am.pref && am.pref->historySize > 0 ? GetHistoryList(am.pref) : nullptr;
    pan->model.historyRows = [m = &am](TKwType kw, bool isFrom) {
        return m->pref && m->pref->historySize > 0 ? GetHistoryObjects(m->cache, m->pref, nullptr, kw, isFrom)
                                                   : nullptr;
    };
    TTargetManager* tp = &t;
    TAssistManager* m = &am;
    pan->onShow = [tp, m](bool val) {
        tp->isPopVis = val;
        if (val)
            PopupTarget = tp;
        else if (PopupTarget == tp)
            PopupTarget = nullptr;
        if (!val) SetPanOwner(nullptr);
        m->Show(val);
    };
    pan->onReload = [m](int ctx0) { m->CacheClear(ctx0); };
    // A level expansion types the key of the next level into the editor (marked as re-posted),
    // and the list's commands go to the target's window, both after the current key is done.
    pan->postKey = [editor](wchar_t key) {
        if (::IsWindow(editor)) ::PostMessageW(editor, WM_CHAR, WPARAM(key), kRepostedKey);
    };
    pan->postCommand = [tp](uint32_t cmd, intptr_t lPar) {
        if (::IsWindow(tp->wnd)) ::PostMessageW(tp->wnd, WM_COMMAND, WPARAM(cmd), LPARAM(lPar));
    };
    // The manager reaches the pane through its popup cell from now on.
    am.PopCback = std::make_shared<TPanList>(pan, tp, m);
    return pan;
}

bool TargetAssistPick(TTargetManager& t, intptr_t lPar, TAssistPickNotify notify, bool columns) {
    TAssistManager* am = t.AssistMng();
    TAssistTarget* a = TargetAssistOf(t);
    if (!am || !a) return false;
    nextPick = TNextPick{std::move(notify), true, false, columns};
    am->ShowPopup(a, 1, lPar);
    const bool shown = nextPick.shown;
    nextPick = TNextPick{};
    return shown;
}

void FreeTargetAssistPan() {
    HideCaretHint();
    if (!LivePan()) return;
    TAssistPan* p = sharedPan;
    sharedPan = nullptr;
    sharedWnd = nullptr;
    p->onShow = nullptr;
    p->onReload = nullptr;
    TPanWnd::Free(p);
}

int WithTypedKeysHeld(const std::function<int()>& body) {
    std::vector<MSG> held;
    MSG m;
    while (::PeekMessageW(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE | PM_NOYIELD)) held.push_back(m);
    struct TGiveBack {
        std::vector<MSG>& keys;
        ~TGiveBack() {
            for (const MSG& k : keys)
                if (::IsWindow(k.hwnd)) ::PostMessageW(k.hwnd, k.message, k.wParam, k.lParam);
        }
    } giveBack{held};
    return body();
}

} // namespace qv
