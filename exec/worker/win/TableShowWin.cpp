#include "exec/worker/win/TableShowWin.h"
#include "exec/worker/win/SaveMessagesWin.h"

#include <map>

#include "db/DbHelpers.h"
#include "db/DbUnit.h"
#include "exec/results/win/TablePan.h"
#include "exec/results/win/TextPreviewForm.h"
#include "exec/worker/win/SyntaxPan.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/MySysUtilsEx.h"
#include "ui/vcl/win/Dialogs.h"
#include "foundation/LogUnit.h"
#include "foundation/win/MySysUtilsWin.h"
#include "ui/win/DockablePan.h"
#include "ui/win/PanWnd.h"

namespace qv {

namespace {

constexpr UINT kAsyncMsgMs = 500;
// A pass that appends blocks for longer than this paints what came so far on the way.
constexpr DWORD kPassPaintMs = 30;

// Thread timers by id: the display each one shows, by cookie (window thread only).
std::map<UINT_PTR, TCookie>& Timers() {
    static std::map<UINT_PTR, TCookie> m;
    return m;
}

void CALLBACK AsyncTick(HWND, UINT, UINT_PTR id, DWORD) {
    GuardBoundary([] { return std::wstring(L"Execution display timer"); },
                  [&] {
                      auto it = Timers().find(id);
                      if (it == Timers().end()) return;
                      if (auto* ts = static_cast<TTableShow*>(CookieObject(it->second, TPtrKind::ExecDisplay)))
                          ts->ShowResults(false, false);
                  });
}

// Runs of control characters and blanks made one blank.
std::wstring OneLine(const std::wstring& s) {
    std::wstring r;
    bool blank = false;
    for (wchar_t c : s) {
        if (c <= L' ') {
            if (!blank && !r.empty()) r += L' ';
            blank = true;
        } else {
            r += c;
            blank = false;
        }
    }
    while (!r.empty() && r.back() == L' ') r.pop_back();
    return r;
}

std::wstring QueryTextOf(const TTableData& td) {
    std::wstring s = L"select";
    for (size_t c = 0; c < td.cols.size(); ++c) s += (c ? L", " : L" ") + td.cols[c].colName;
    return s;
}

} // namespace

TExecDisplayHostWin::~TExecDisplayHostWin() {
    KillTimer();
    for (const auto& [stream, cookie] : streams_) {
        // A stream the display never ended (an exception in the fetch): its tab keeps what came.
        if (auto* pane = static_cast<TTablePan*>(CookieObject(cookie, TPtrKind::ResultPane)))
            pane->AppendRows({}, true, std::wstring());
        DropCookie(cookie);
    }
    if (waitCursor_) SetWaitCursor(false);
}

void TExecDisplayHostWin::KillTimer() {
    if (!timer_) return;
    ::KillTimer(nullptr, timer_);
    Timers().erase(timer_);
    timer_ = 0;
}

int TExecDisplayHostWin::DefaultDock(const TTableShow& ts) {
    const HWND w = EditorWnd(ts);
    return w && ::SendMessageW(w, wmDockNoDock, 0, 0) == 1 ? dcFloating : dcEdBottom;
}

TSyntaxPan* TExecDisplayHostWin::MsgPane(TTableShow& ts, bool create) {
    const HWND ed = EditorWnd(ts);
    if (!ed) return nullptr;
    const std::wstring capt = ts.MsgPaneCaption();
    TSyntaxPan* p = FindSyntaxPan(ed, capt);
    if (p || !create) return p;
    const std::wstring hint = ts.outFile.empty()
                                  ? ts.captPrefix + L"Execution status messages"
                                  : std::wstring(ts.isScript ? L"Scripting" : L"Exporting data") + L" to " + ts.outFile;
    try {
        p = TDockablePan::CreateNew<TSyntaxPan>(capt, hint, &ResultTabIcon(tiTabWarn), ed, kSyntaxPanCode, 0,
                                                DefaultDock(ts));
    } catch (const std::exception& e) {
        LogWrite(capt + L" pane: " + ExceptionText(e));
        return nullptr;
    }
    // Closing the pane asks the target to cancel: it names the display by its cookie only.
    if (ts.threadWnd) p->notifyOnClose = {reinterpret_cast<std::uintptr_t>(ts.threadWnd), std::intptr_t(ts.cookie)};
    return p;
}

void TExecDisplayHostWin::Begin(TTableShow& ts, bool clearMsg) {
    SetWaitCursor(true);
    waitCursor_ = true;
    TSyntaxPan* p = MsgPane(ts, false);
    if (!p) return;
    if (clearMsg) {
        p->notifyOnClose = {}; // an earlier run's notification must not fire for this one
        ClosePanes(IsPaneOf<TSyntaxPan>, EditorWnd(ts), ts.MsgPaneCaption());
    } else if (ts.threadWnd) {
        p->notifyOnClose = {reinterpret_cast<std::uintptr_t>(ts.threadWnd), std::intptr_t(ts.cookie)};
    }
}

void TExecDisplayHostWin::EnableTimer(TTableShow& ts) {
    if (timer_) return;
    timer_ = ::SetTimer(nullptr, 0, kAsyncMsgMs, AsyncTick);
    if (timer_) Timers()[timer_] = ts.cookie;
}

bool TExecDisplayHostWin::ShowMessage(TTableShow& ts, const TTableShowMsg& m, bool first) {
    TSyntaxPan* p = MsgPane(ts, true);
    if (!p) return false;
    metPane_ = true;
    if (m.errLine == -1 && m.errMsg.empty()) {
        p->Clear();
        p->Refresh(true);
        return true;
    }
    p->AddRow(m.errLine, m.errMsg, m.iconId, m.errPos, m.errLen);
    if (m.errLine == -1)
        p->Refresh(true);
    else
        p->Repaint();
    p->ScrollToEnd();
    if (first && ts.outFile.empty()) p->Activate();
    return true;
}

bool TExecDisplayHostWin::ShowTable(TTableShow& ts, TTableShowTbl& t) {
    const HWND ed = EditorWnd(ts);
    if (!ed || !t.td) return false;
    // A Transact-SQL batch cannot be told apart from a single-table SELECT here, and only the
    // latter can be run again: such results keep no statement to refresh from.
    std::wstring stmt = t.stmText;
    if (!t.refreshPan && t.preview != 1 && t.dbm && t.dbm->isTSql()) stmt.clear();
    TTablePan* pane = nullptr;
    // The pane to refill may have been closed meanwhile: it is looked for among the live panes by
    // its address, never used on trust.
    if (t.refreshPan) {
        const TPaneFilter same = [&](TPan* p, void*) {
            return static_cast<void*>(dynamic_cast<TTablePan*>(p)) == t.refreshPan;
        };
        // At the display's editor first, then wherever panes may sit.
        TPan* found = FindPane(IsPaneOf<TTablePan>, ed, L"", nullptr, same);
        if (!found) found = FindPane(IsPaneOf<TTablePan>, nullptr, L"", nullptr, same);
        pane = dynamic_cast<TTablePan*>(found);
    }
    if (pane) {
        pane->SetTarget(ts.trm);
        pane->SetTbl(std::move(t.td));
        pane->stmText = stmt;
        if (!t.tableName.empty()) pane->tableName = t.tableName;
        if (t.preview == 0 && pane->FTabHint.rfind(L"Data preview", 0) == 0 && pane->FTabHint.size() >= 12)
            pane->SetHint(L"Result set" + pane->FTabHint.substr(12));
    } else {
        const std::wstring source = stmt.empty() ? QueryTextOf(*t.td) : stmt;
        const std::wstring capt = ts.captPrefix + OneLine(stmt.empty()        ? source
                                                          : t.tabCapt.empty() ? source
                                                                              : t.tabCapt);
        std::wstring hint = ts.captPrefix + (t.preview > 0 ? L"Data preview" : L"Result set") + L" for\n" +
                            source.substr(0, 500) + (source.size() > 500 ? L"... (more)" : L"");
        try {
            pane = TDockablePan::CreateNew<TTablePan>(capt, hint, &ResultTabIcon(ResultTabIconOf(int(t.iconTyp))), ed,
                                                      kTablePanCode, 0, DefaultDock(ts));
        } catch (const std::exception& e) {
            LogWrite(L"Result pane: " + ExceptionText(e));
            return false;
        }
        pane->SetTarget(ts.trm);
        pane->singleTbl = t.preview == 1;
        pane->CreateToolbar();
        pane->SetTbl(std::move(t.td));
        pane->stmText = stmt;
        if (!t.tableName.empty()) pane->tableName = t.tableName;
        // The target hears of the pane's end and is asked before it closes, by the display's cookie.
        if (ts.threadWnd)
            pane->notifyOnClose = {reinterpret_cast<std::uintptr_t>(ts.threadWnd), std::intptr_t(ts.cookie)};
    }
    if (t.stream) {
        pane->BeginStream();
        streams_[t.stream] = IssueCookie(pane, TPtrKind::ResultPane);
    }
    pane->OnResize();
    // A streamed result's first rows are painted at once: the window thread keeps handling
    // the blocks that follow, and a paint left to the queue would wait behind them.
    if (t.stream && ::IsWindowVisible(pane->Window())) {
        ::UpdateWindow(pane->Window());
        paintedAt_ = ::GetTickCount();
    }
    if (!ts.firstTab) ts.firstTab = pane->Window();
    return true;
}

bool TExecDisplayHostWin::AppendRows(TTableShow& ts, TTableShowRows& r) {
    auto it = streams_.find(r.stream);
    if (it == streams_.end()) return false;
    auto* pane = static_cast<TTablePan*>(CookieObject(it->second, TPtrKind::ResultPane));
    if (pane && !pane->AppendRows(std::move(r.rows), r.ended, r.failed ? r.fetchError : std::wstring()) &&
        !lostRows_.count(r.stream)) {
        // The tab's store could not keep rows (its data file failed): said once, never silent.
        lostRows_.insert(r.stream);
        ts.AddMsg(ts.cLine, L"The result tab could not keep all rows: " + pane->Table()->fetchError, 0);
    }
    // The rows are painted at the pass's end (a paint left to the queue would wait behind the
    // blocks that follow), or now when the pass has gone on for a while.
    if (pane) unpainted_.insert(pane->Window());
    if (!pane || r.ended) {
        DropCookie(it->second);
        streams_.erase(it);
    }
    if (::GetTickCount() - paintedAt_ >= kPassPaintMs) PassEnd(ts);
    return pane != nullptr;
}

void TExecDisplayHostWin::PassEnd(TTableShow&) {
    paintedAt_ = ::GetTickCount();
    std::set<HWND> tabs;
    tabs.swap(unpainted_);
    // A tab may have closed since it took its rows: only a live result tab is painted.
    for (HWND w : tabs)
        if (::IsWindow(w) && dynamic_cast<TTablePan*>(GetPan(w)) && ::IsWindowVisible(w)) ::UpdateWindow(w);
}

void TExecDisplayHostWin::ShowLast(TTableShow& ts) {
    TSyntaxPan* p = MsgPane(ts, false);
    if (p && p->MessageCount() == 0) {
        p->notifyOnClose = {};
        ClosePanes(IsPaneOf<TSyntaxPan>, EditorWnd(ts), ts.MsgPaneCaption());
        p = nullptr;
    }
    if (p) p->SetIcon(GetRsrcBmp(ResultTabIcon(MsgPaneTabIconOf(ts.isErrors)), clBlack));
    TPan* front = nullptr;
    if (ts.firstTab && !ts.isErrors) front = GetPan(ts.firstTab);
    if (auto* d = dynamic_cast<TDockablePan*>(front))
        d->Activate();
    else if (p)
        p->Activate();
    MSG msg;
    for (int i = 0; i < 100 && ::PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++i)
        ::DispatchMessageW(&msg);
}

void TExecDisplayHostWin::End(TTableShow& ts, int status) {
    KillTimer();
    // The display is about to go: its panes stop naming it.
    if (TSyntaxPan* p = MsgPane(ts, false); p && p->notifyOnClose.lpar == std::intptr_t(ts.cookie))
        p->notifyOnClose = {};
    if (waitCursor_) SetWaitCursor(false);
    waitCursor_ = false;
    TExecDisplayHost::End(ts, status);
}

std::wstring TExecDisplayHostWin::CopyFileDialog(TTableShow&) {
    int y, mo, d, h, mi, sec, ms;
    DecodeDateTime(SysSeams().nowLocal(), y, mo, d, h, mi, sec, ms);
    wchar_t stamp[40];
    std::swprintf(stamp, 40, L"stdout %04d-%02d-%02d %02d-%02d-%02d.txt", y, mo, d, h, mi, sec);
    TSaveDialog dlg(nullptr);
    dlg.FTitle = L"Standard Output Storage File";
    dlg.FFilter = L"Text Files|*.txt|All Files|*.*";
    dlg.FInitialDir = GetUserVerDir();
    dlg.FFileName = stamp;
    dlg.FDefaultExt = L"txt";
    dlg.FOptions = TOpenOptions{ofOverwritePrompt, ofPathMustExist, ofHideReadOnly, ofEnableSizing};
    return dlg.Execute() ? dlg.FFileName : std::wstring();
}

bool TExecDisplayHostWin::CopyInputDialog(TTableShow&, const std::wstring& caption, std::wstring& text) {
    // The rows (tabs between values, one row per line) typed into the editable text preview.
    text.clear();
    return ShowTextPreview(caption, text, true) && !text.empty();
}

void InstallExecDisplayWin() {
    InstallSaveMessagesPane();
    TableShowHostFactory() = [](TTableShow& ts) -> std::unique_ptr<ITableShowHost> {
        return std::make_unique<TExecDisplayHostWin>(ts);
    };
}

} // namespace qv
