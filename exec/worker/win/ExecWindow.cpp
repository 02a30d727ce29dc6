#include "exec/worker/win/ExecWindow.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "db/DbSession.h"
#include "exec/plan/win/PlanViewWin.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/ExecProtocol.h"
#include "exec/worker/ExecTarget.h"
#include "exec/worker/PerfHints.h"
#include "exec/worker/PlanRun.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/TableShow.h"
#include "exec/worker/win/SyntaxPan.h"
#include "exec/worker/win/TableShowWin.h"
#include "foundation/CommandTable.h"
#include "foundation/LogUnit.h"
#include "foundation/PtrRegistry.h"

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
LRESULT EditorLine(TDbSession* s, TEditorLineReq& req) {
    TSyntaxThread* w = SyntaxThreadOf(s);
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

bool WorkerCommandMsg(IExecTarget& x, TDbSession* s, unsigned id, LPARAM lParam, LRESULT& res) {
    res = 0;
    switch (id) {
        case cmdShowResults:
            if (auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay)) WorkerRuns().showNow(*ts);
            return true;
        case cmdEndBgExecute: {
            auto* ts = static_cast<TTableShow*>(RedeemCookie(TCookie(lParam), TPtrKind::ExecDisplay));
            TSyntaxThread* w = SyntaxThreadOf(s);
            if (!ts) {
                NoteRejectedPtr();
                return true;
            }
            if (!w || !w->EndBgExecute(x, ts)) Trace(L"cmdEndBgExecute: a display of another target", 2);
            return true;
        }
        case cmdCreatePerfAnalyzer:
            if (auto* req = Live<TPerfAnalyzerReq>(lParam, TPtrKind::WorkerRecord))
                req->analyzer = MakePerfAnalyzer(TAssistManager::OfSession(s));
            return true;
        case cmdPerfAnalyzerCheck:
            if (auto* req = Live<TPerfCheckReq>(lParam, TPtrKind::WorkerRecord); req && req->analyzer && req->errArr)
                CheckPerfAnalyzer(*req->analyzer, TAssistManager::OfSession(s), *req->errArr);
            return true;
        case cmdCreatePlanView:
            // The display's first plan: its pane, for the kind of the display's connection.
            if (auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay)) {
                TDBManager* dbm = ts->execDbm;
                const TDbType kind = dbm ? dbm->dbType : TDbType(x.DbType());
                if (TExplainPlanPan* pan = CreatePlanPane(kind, ts->editorWnd ? ts->editorWnd : x.Wnd())) {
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

bool ExecWndProc(IExecTarget& x, TDbSession* s, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    switch (msg) {
        case WM_NULL:
            if (wParam == kPaneDestroyed) {
                auto* ts = Live<TTableShow>(lParam, TPtrKind::ExecDisplay);
                if (!ts) return false;
                WorkerRuns().markCanceled(*ts);
                if (TSyntaxThread* w = SyntaxThreadOf(s); w && w->CurrentDisplay() == ts && !w->IsBreak())
                    w->Stop(false, false);
                res = 0;
                return true;
            }
            if (wParam == kPaneCanClose) {
                TSyntaxThread* w = SyntaxThreadOf(s);
                res = w && w->IsBgExecuting() == 1 && AskQuestion(kQueriesRunning) == mb::IdNo ? 1 : 0;
                return true;
            }
            return false;
        case WM_SETCURSOR:
            if (TSyntaxThread* w = SyntaxThreadOf(s); w && w->IsBgExecuting() == 1) {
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
            res = EditorLine(s, *req);
            return true;
        }
        case WM_TIMER:
            if (wParam != tmPreviewWait) return false;
            ::KillTimer(x.Wnd(), tmPreviewWait);
            if (TSyntaxThread* w = SyntaxThreadOf(s)) w->PreviewWaitFired();
            res = 1;
            return true;
        case WM_COMMAND: {
            const unsigned id = LOWORD(wParam);
            if (HIWORD(wParam) != 0) return false;
            return WorkerCommandMsg(x, s, id, lParam, res);
        }
        default:
            return false;
    }
}

void ShowCheckResult(HWND targetWnd, const TExecMsgArr& msgs) {
    if (!ShowSyntaxResults(targetWnd, msgs, false)) ShowInfo(L"The syntax check is complete.");
}

} // namespace qv
