// The execution display's host on this subsystem's side: the window thread is reached only
// through the worker protocol (exec/worker/ExecProtocol.h) with the display's and the
// connection's cookies, by the system seams' sendMessage and postMessage, so the whole road is
// portable and tested natively with a recorder in place of the window. The Win32 half
// (exec/worker/win/TableShowWin.h) adds the panes.
#pragma once
#include <functional>
#include <memory>

#include "exec/worker/TableShow.h"
#include "ui/TabIcons.h"

namespace qv {

class TExecDisplayHost : public ITableShowHost {
public:
    explicit TExecDisplayHost(TTableShow& ts) : ts_(ts) {}
    void Begin(TTableShow&, bool) override {}
    // cmdShowResults sent to the reporting window with the display's cookie.
    bool SyncShow(TTableShow& ts) override;
    // cmdShowResults posted to the reporting window with the display's cookie (the display
    // outlives it: its end is posted after it).
    void PostShow(TTableShow& ts) override;
    // cmdReconnect sent with a cookie of the connection, dropped after the answer.
    int Reconnect(TTableShow& ts, TDBManager& dbm) override;
    void EnableTimer(TTableShow&) override {}
    bool ShowMessage(TTableShow&, const TTableShowMsg&, bool) override { return false; }
    bool ShowTable(TTableShow&, TTableShowTbl&) override { return false; }
    void ShowLast(TTableShow&) override {}
    // The status goes to the display's onExecStatus; a refresh that became due is posted to the
    // reporting window as the cache refresh command.
    void End(TTableShow& ts, int status) override;
    // cmdPgStdoutFile / cmdPgInput sent with the display's cookie.
    bool AskCopy(TTableShow& ts, bool outFile) override;

protected:
    TTableShow& ts_;
};

// The tab icons of an execution: a result of a table (iconTyp otTable) or of anything else, and
// the Messages pane at the end (with rows), with or without errors.
inline TTabIcon ResultTabIconOf(int iconTyp) { return iconTyp == int(otTable) ? tiTabTable : tiTabView; }
inline TTabIcon MsgPaneTabIconOf(bool isErrors) { return isErrors ? tiTabError : tiTabWarn; }

// Makes every new display use TExecDisplayHost (portable builds and tests); the Win32 build
// installs its own (InstallExecDisplayWin).
void InstallExecDisplay();

// What the owner of a display hears at its end: the target's execution status (3 cancelled,
// 2 errors, 1 done) with the display's time in milliseconds. Keyed by the display's target.
using TExecStatusProc = void (*)(void* trm, int status, double ms);
TExecStatusProc& ExecStatusProc();

} // namespace qv
