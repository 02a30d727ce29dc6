#include "attach/win/TargetExec.h"

#include "attach/win/TargetGrid.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/win/TableShowWin.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/PlanRun.h"
#include "exec/plan/win/PlanViewWin.h"
#include "exec/worker/PerfHints.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/win/SyntaxPan.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

static_assert(kWmNull == WM_NULL && kWmCommand == WM_COMMAND && kWmSetCursor == WM_SETCURSOR && kWmTimer == WM_TIMER);

const wchar_t* const kReconnectQuestion =
    L"The database connection was lost while the script was running and has been restored.\r\n"
    L"The statement that failed was not run again. The session's current database, its temporary "
    L"tables and any open transaction are gone: changes that were not committed are lost.\r\n\r\n"
    L"Do you want to go on with the rest of the script?";

int ReconnectAnswer(bool reconnected, bool goOn) { return !reconnected ? 0 : goOn ? 2 : 1; }

namespace {

constexpr const wchar_t* kQueriesRunning =
    L"It appears some queries are still running. Are you sure you want to cancel them?";

// A target as the worker's jobs see it; made for one call on the window thread.
class TTargetWorker : public IWorkerTarget {
public:
    explicit TTargetWorker(TTargetManager& t) : t_(t) {}
    HWND Wnd() override { return t_.wnd; }
    int RunFlags() override {
        int f = 0;
        if (t_.ignoreUvPa) f |= rfNoUnusedVars;
        if (t_.list && t_.list->prefs && t_.list->prefs->options && t_.list->prefs->options->noPerfWarn)
            f |= rfNoPerfWarn;
        if (t_.pref && t_.pref->handleExc) f |= rfHandleExc;
        return f;
    }
    std::wstring BatchDelim() override { return t_.GetBatchDelim(); }
    TEditManager* CloneEdit() override { return t_.edit ? t_.edit->Clone() : nullptr; }
    int DbType() override { return t_.GetdbType(); }
    void* Trm() override { return &t_; }
    bool JobRange(int selectAll, int& firstLine, bool& isSel, std::wstring* text) override {
        if (!t_.edit || !t_.edit->ec) return false;
        TEditCtrl& ec = *t_.edit->ec;
        TEditPos pos;
        if (!ec.GetSelRange(pos, isSel, selectAll)) return false;
        if (selectAll == 1 && !isSel) ec.GetSelAllRange(pos);
        if (pos.sLine == pos.eLine && pos.sPos == pos.ePos) return false;
        firstLine = pos.sLine;
        std::wstring s = ec.GetSelText(pos);
        if (s.find_first_not_of(L" \t\r\n") == std::wstring::npos) return false;
        if (text) *text = std::move(s);
        return true;
    }
    void JobStarting(bool check) override {
        t_.ResetSynArr(false, true);
        if (check)
            if (TSyntaxBar* bar = t_.SynBar()) bar->OnSynStart(true);
    }
    void PreviewTimer(bool start) override {
        if (start)
            ::SetTimer(t_.wnd, tmPreviewWait, kPreviewWaitMs, nullptr);
        else
            ::KillTimer(t_.wnd, tmPreviewWait);
    }

private:
    TTargetManager& t_;
};

TSyntaxThread* WorkerOf(TTargetManager& t) {
    TAssistManager* am = t.AssistMng();
    return SyntaxThreadOf(am ? &am->session : nullptr);
}

template <class T>
T* Live(LPARAM cookie, TPtrKind kind) {
    T* p = static_cast<T*>(CookieObject(TCookie(cookie), kind));
    if (!p) {
        NoteRejectedPtr();
        Trace(L"Worker message ignored: its cookie is not live", 2);
    }
    return p;
}

// The window thread's end of one line request of an editor run.
LRESULT EditorLine(TTargetManager& t, TEditorLineReq& req) {
    TSyntaxThread* w = WorkerOf(t);
    if (!req.adapter) return 1;
    TEditCtrl& ec = *req.adapter;
    req.text.clear();
    if (req.line >= 0 && req.line < ec.GetLineCount()) {
        TEditPos p{0, req.line, 0, req.line};
        p.sPos = p.ePos = ec.GetLinePos(req.line);
        if (ec.GetLine(&p)) {
            const wchar_t* s = ec.GetPChar(ec.line.pos.sPos);
            if (s && ec.line.len > 0) req.text.assign(s, size_t(ec.line.len));
        }
    }
    return w && !w->IsBreak() ? 2 : 1;
}

// cmdUnusedVariables: a warning per declared variable the editor clone's script never uses.
void AddUnusedVariables(TUnusedVarsReq& req) {
    if (!req.edit || !req.edit->ec || !req.errArr) return;
    TEditManager& em = *req.edit;
    em.kwArrId = 0;
    bool isGrant = false;
    TMyStringList vars;
    em.IsComment(nullptr, isGrant, vars, 1);
    for (int i = 0; i < vars.count(); ++i) {
        auto* v = static_cast<TEditVar*>(vars.GetItem(i));
        TExecMessage m;
        m.errMsg = L"Unused variable " + v->name;
        m.errLine = v->tknPos.sLine;
        m.errPos = v->tknPos.sPos - em.ec->GetLinePos(v->tknPos.sLine);
        m.errType = 1;
        m.errLen = int(v->name.size());
        req.errArr->push_back(m);
    }
}

bool WorkerCommandMsg(TTargetManager& t, unsigned id, LPARAM lParam, LRESULT& res) {
    res = 0;
    switch (id) {
        case cmdShowResults:
            if (auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay)) WorkerRuns().showNow(*ts);
            return true;
        case cmdEndBgExecute: {
            auto* ts = static_cast<TTableShow*>(RedeemCookie(TCookie(lParam), TPtrKind::ExecDisplay));
            TSyntaxThread* w = WorkerOf(t);
            if (!ts) {
                NoteRejectedPtr();
                return true;
            }
            TTargetWorker trm(t);
            if (!w || !w->EndBgExecute(trm, ts)) Trace(L"cmdEndBgExecute: a display of another target", 2);
            return true;
        }
        case cmdCreatePerfAnalyzer:
            if (auto* req = Live<TPerfAnalyzerReq>(lParam, TPtrKind::WorkerRecord))
                req->analyzer = MakePerfAnalyzer(t.AssistMng());
            return true;
        case cmdPerfAnalyzerCheck:
            if (auto* req = Live<TPerfCheckReq>(lParam, TPtrKind::WorkerRecord); req && req->analyzer && req->errArr)
                CheckPerfAnalyzer(*req->analyzer, t.AssistMng(), *req->errArr);
            return true;
        case cmdCreatePlanView:
            // The display's first plan: its pane, for the kind of the display's connection.
            if (auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay)) {
                TDBManager* dbm = ts->execDbm;
                const TDbType kind = dbm ? dbm->dbType : TDbType(t.GetdbType());
                if (TExplainPlanPan* pan = CreatePlanPane(kind, ts->editorWnd ? ts->editorWnd : t.wnd)) {
                    ts->execPlanWnd = pan->View()->Handle();
                    ts->firstTab = pan->Window();
                    res = LRESULT(ts->execPlanWnd);
                }
            }
            return true;
        case cmdShowPlan:
            // A plan lent for the send; a pane the user closed meanwhile takes nothing.
            if (auto* feed = Live<TPlanFeed>(lParam, TPtrKind::PlanFeed)) {
                if (TExplainPlanView* v = feed->ts ? PlanViewOfWindow(feed->ts->execPlanWnd) : nullptr) {
                    v->LoadPlan(feed->text, feed->td);
                    res = 1;
                } else if (feed->ts) {
                    feed->ts->execPlanWnd = nullptr;
                }
            }
            return true;
        case cmdUnusedVariables:
            if (auto* req = Live<TUnusedVarsReq>(lParam, TPtrKind::WorkerRecord)) AddUnusedVariables(*req);
            return true;
        case cmdPgStdoutFile:
        case cmdPgInput:
            // The worker waits in the send: the questions of its COPY are asked here, the answer
            // left in the display's pgCopyData (empty when the user refused).
            if (auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay)) {
                if (id == cmdPgStdoutFile)
                    ts->PGgetStdoutFile();
                else
                    ts->PGgetInput();
            }
            return true;
        case cmdReconnect: {
            auto* dbm = Live<TDBManager>(lParam, TPtrKind::ExecConn);
            if (!dbm) return true;
            const bool back = dbm->Reconnect();
            res = ReconnectAnswer(back, back && AskQuestion(kReconnectQuestion) == mb::IdYes);
            return true;
        }
        default:
            return false;
    }
}

} // namespace

bool WorkerWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    switch (msg) {
        case WM_NULL:
            if (wParam == kPaneDestroyed) {
                auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay);
                if (!ts) return false;
                WorkerRuns().markCanceled(*ts);
                if (TSyntaxThread* w = WorkerOf(t); w && w->CurrentDisplay() == ts && !w->IsBreak())
                    w->Stop(false, false);
                res = 0;
                return true;
            }
            if (wParam == kPaneCanClose) {
                TSyntaxThread* w = WorkerOf(t);
                res = w && w->IsBgExecuting() == 1 && AskQuestion(kQueriesRunning) == mb::IdNo ? 1 : 0;
                return true;
            }
            return false;
        case WM_SETCURSOR:
            if (TSyntaxThread* w = WorkerOf(t); w && w->IsBgExecuting() == 1) {
                res = 1;
                return true;
            }
            return false;
        case WM_GETEDITORTEXT: {
            auto* req = static_cast<TEditorLineReq*>(CookieObject(TCookie(wParam), TPtrKind::EditorLine));
            if (!req) {
                NoteRejectedPtr();
                return false;
            }
            res = EditorLine(t, *req);
            return true;
        }
        case WM_TIMER:
            if (wParam != tmPreviewWait) return false;
            ::KillTimer(t.wnd, tmPreviewWait);
            if (TSyntaxThread* w = WorkerOf(t)) w->PreviewWaitFired();
            res = 1;
            return true;
        case WM_COMMAND: {
            const unsigned id = LOWORD(wParam);
            if (HIWORD(wParam) != 0) return false;
            return WorkerCommandMsg(t, id, lParam, res);
        }
        default:
            return false;
    }
}

// The end of a display sets its target's execution status (the engine installs the display's
// window side at load).
void InstallExecStatus() {
    if (!ExecStatusProc())
        ExecStatusProc() = [](void* trm, int status, double ms) {
            static_cast<TTargetManager*>(trm)->SetExecStatus(status, ms);
        };
}

bool TargetDataPreview(TTargetManager& t, TAssistManager& am, const std::wstring& stmt, const std::wstring& tabCapt,
                       const std::wstring& tabName, int preview, int curLine, int iconTyp, void* refreshPan) {
    if (!am.dbm) return false;
    InstallExecStatus();
    InstallTargetGrid();
    TTargetWorker trm(t);
    TbgPreviewArgs a;
    a.stmText = stmt;
    a.tabCapt = tabCapt;
    a.tabName = tabName;
    a.preview = preview;
    a.curLine = curLine;
    a.iconTyp = iconTyp;
    a.refreshPan = refreshPan;
    GetSyntaxThread(am.session)->StartBgDataPreview(trm, *am.dbm, a);
    return true;
}

void TargetNotRun(TTargetManager& t, const std::wstring& why) {
    InstallExecStatus();
    InstallTargetGrid();
    TTargetWorker trm(t);
    if (std::unique_ptr<TTableShow> ts = WorkerRuns().beginDisplay(trm, true, true, false))
        ts->EndNotRun(why);
    else
        Trace(why, 1);
}

void TargetWorkerJob(TTargetManager& t, TAssistManager& am, unsigned cmd, intptr_t lPar) {
    if (!am.dbm) return;
    InstallExecStatus();
    InstallTargetGrid();
    TTargetWorker trm(t);
    TDBManager& dbm = *am.dbm;
    switch (cmd) {
        case cmdBackgroundCheck:
            GetSyntaxThread(am.session)->StartBgSyntaxCheck(trm, dbm);
            return;
        case cmdExecute: {
            const auto* text = reinterpret_cast<const wchar_t*>(lPar);
            GetSyntaxThread(am.session)->StartBgExecute(trm, dbm, text ? std::wstring(text) : std::wstring());
            return;
        }
        case cmdExecutionPlan:
            GetSyntaxThread(am.session)->StartBgExecPlan(trm, dbm, L"");
            return;
        default:
            break;
    }
    // The foreground check, on this thread.
    HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    const bool isSel = t.edit && t.edit->ec && t.edit->ec->IsSelRange();
    TExecMsgArr local;
    if (isSel) {
        RunSyntaxCheck(trm, dbm, local, nullptr, nullptr, nullptr);
    } else {
        if (TSyntaxBar* bar = t.SynBar()) bar->OnSynStart(true);
        RunSyntaxCheck(trm, dbm, t.SynArr(), nullptr, nullptr, nullptr);
        t.idleSec = t.GetSynCheck() + 1;
        if (TSyntaxBar* bar = t.SynBar()) bar->OnSynStart(false);
        t.ResetSynArr(false, true);
    }
    const bool shown = ShowSyntaxResults(t.wnd, isSel ? local : t.SynArr(), false);
    ::SetCursor(old);
    if (!shown) ShowInfo(L"The syntax check is complete.");
}

void StopTargetWorker(TTargetManager& t, bool synCheckOnly, bool force) {
    if (TSyntaxThread* w = WorkerOf(t)) w->Stop(synCheckOnly, force);
}

bool TargetHasWorker(TTargetManager& t) { return WorkerOf(t) != nullptr; }

} // namespace qv
