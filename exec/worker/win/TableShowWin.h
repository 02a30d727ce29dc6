// The execution display's panes on the window thread: its Messages pane (a TSyntaxPan found by
// its caption at the target's editor window), one result tab per fetched result set, the
// 500 ms timer of asynchronous messages and the wait cursor. Panes name their display to the
// target window only by its cookie, and the Messages pane's close notification is taken back at
// the display's end, so a pane that outlives its display never reaches it.
#pragma once
#include <windows.h>

#include <map>
#include <set>

#include "exec/worker/ExecDisplay.h"

namespace qv {

class TSyntaxPan;

class TExecDisplayHostWin : public TExecDisplayHost {
public:
    explicit TExecDisplayHostWin(TTableShow& ts) : TExecDisplayHost(ts) {}
    ~TExecDisplayHostWin() override;
    void Begin(TTableShow& ts, bool clearMsg) override;
    void EnableTimer(TTableShow& ts) override;
    bool ShowMessage(TTableShow& ts, const TTableShowMsg& m, bool first) override;
    bool ShowTable(TTableShow& ts, TTableShowTbl& t) override;
    // Results stream to their tabs whenever there is a window thread to post to.
    bool Streams(TTableShow& ts) override { return ts.threadWnd != nullptr && ts.isScreen; }
    // The rows go to the tab the stream's first rows made, found by its cookie; false once the
    // tab is gone.
    bool AppendRows(TTableShow& ts, TTableShowRows& r) override;
    // The tabs that took rows in the pass are painted once, not after each block.
    void PassEnd(TTableShow& ts) override;
    void ShowLast(TTableShow& ts) override;
    void End(TTableShow& ts, int status) override;
    // "Standard Output Storage File" save dialog, and the input text of a COPY FROM STDIN.
    std::wstring CopyFileDialog(TTableShow& ts) override;
    bool CopyInputDialog(TTableShow& ts, const std::wstring& caption, std::wstring& text) override;
    // The editor window panes dock at (the reporting window unless the owner named another).
    static HWND EditorWnd(const TTableShow& ts) { return ts.editorWnd; }
    // Float (50) when the target window answers WM_APP+0x12A with 1, else the editor's bottom.
    static int DefaultDock(const TTableShow& ts);

private:
    TSyntaxPan* MsgPane(TTableShow& ts, bool create);
    void KillTimer();
    UINT_PTR timer_ = 0;
    bool waitCursor_ = false;
    bool metPane_ = false;
    std::map<uint64_t, TCookie> streams_; // a stream's tab (ResultPane cookie), until it ends
    std::set<uint64_t> lostRows_;         // streams whose tab could not keep rows (reported)
    std::set<HWND> unpainted_;            // tabs that took rows since their last paint
    DWORD paintedAt_ = 0;                 // tick of the last paint of appended rows
};

// Makes every new display use TExecDisplayHostWin (the engine's start, Windows tests).
void InstallExecDisplayWin();

} // namespace qv
