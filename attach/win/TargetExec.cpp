#include "attach/win/TargetExec.h"

#include "attach/win/TargetGrid.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/SyntaxBarWin.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "exec/worker/BgWorker.h"
#include "exec/worker/ExecCmds.h"
#include "exec/worker/ExecDisplay.h"
#include "exec/worker/ScriptRun.h"
#include "exec/worker/win/ExecWindow.h"
#include "foundation/prefs/OptionsPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

TSyntaxThread* WorkerOf(TTargetManager& t) {
    TAssistManager* am = t.AssistMng();
    return SyntaxThreadOf(am ? &am->session : nullptr);
}

TDbSession* SessionOf(TTargetManager& t) {
    TAssistManager* am = t.AssistMng();
    return am ? &am->session : nullptr;
}

} // namespace

HWND TTargetExec::Wnd() { return t_.wnd; }
int TTargetExec::RunFlags() {
    int f = 0;
    if (t_.ignoreUvPa) f |= rfNoUnusedVars;
    if (t_.list && t_.list->prefs && t_.list->prefs->options && t_.list->prefs->options->noPerfWarn) f |= rfNoPerfWarn;
    if (t_.pref && t_.pref->handleExc) f |= rfHandleExc;
    return f;
}
std::wstring TTargetExec::BatchDelim() { return t_.GetBatchDelim(); }
TEditManager* TTargetExec::CloneEdit() { return t_.edit ? t_.edit->Clone() : nullptr; }
int TTargetExec::DbType() { return t_.GetdbType(); }
bool TTargetExec::JobRange(int selectAll, int& firstLine, bool& isSel, std::wstring* text) {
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
void TTargetExec::JobStarting(bool check) {
    t_.ResetSynArr(false, true);
    if (check)
        if (TSyntaxBar* bar = t_.SynBar()) bar->OnSynStart(true);
}
void TTargetExec::PreviewTimer(bool start) {
    if (start)
        ::SetTimer(t_.wnd, tmPreviewWait, kPreviewWaitMs, nullptr);
    else
        ::KillTimer(t_.wnd, tmPreviewWait);
}
void TTargetExec::CheckStarts(bool ownMarks) {
    checkCursor_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    if (ownMarks)
        if (TSyntaxBar* bar = t_.SynBar()) bar->OnSynStart(true);
}
TExecMsgArr& TTargetExec::CheckMarks() { return t_.SynArr(); }
void TTargetExec::CheckEnds(bool ownMarks, const TExecMsgArr& msgs) {
    if (ownMarks) {
        t_.idleSec = t_.GetSynCheck() + 1;
        if (TSyntaxBar* bar = t_.SynBar()) bar->OnSynStart(false);
        t_.ResetSynArr(false, true);
    }
    ShowCheckResult(t_.wnd, msgs);
    ::SetCursor(HCURSOR(checkCursor_));
}
void TTargetExec::AddExecItem(bool extern_) { t_.AddExecItem(extern_); }

bool WorkerWndProc(TTargetManager& t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) {
    IExecTarget* x = ExecTargetOf(t.CmdHost());
    return x && ExecWndProc(*x, SessionOf(t), msg, wParam, lParam, res);
}

// The end of a display sets its target's execution status, and its result panes reach the
// target's grid side.
void InstallExecStatus() {
    if (!ExecStatusProc())
        ExecStatusProc() = [](void* trm, int status, double ms) {
            static_cast<TTargetManager*>(trm)->SetExecStatus(status, ms);
        };
    InstallTargetGrid();
}

bool TargetDataPreview(TTargetManager& t, TAssistManager& am, const std::wstring& stmt, const std::wstring& tabCapt,
                       const std::wstring& tabName, int preview, int curLine, int iconTyp, void* refreshPan) {
    IExecTarget* x = ExecTargetOf(t.CmdHost());
    if (!x) return false;
    TbgPreviewArgs a;
    a.stmText = stmt;
    a.tabCapt = tabCapt;
    a.tabName = tabName;
    a.preview = preview;
    a.curLine = curLine;
    a.iconTyp = iconTyp;
    a.refreshPan = refreshPan;
    return StartDataPreview(*x, am.session, a);
}

void StopTargetWorker(TTargetManager& t, bool synCheckOnly, bool force) {
    if (TSyntaxThread* w = WorkerOf(t)) w->Stop(synCheckOnly, force);
}

bool TargetHasWorker(TTargetManager& t) { return WorkerOf(t) != nullptr; }

} // namespace qv
