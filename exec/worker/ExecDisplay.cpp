/*
 * Carries a running display's requests to its reporting window as WM_COMMAND messages with a
 * cookie in lParam. They are sent where the caller has to wait for the window, and posted where it
 * can go on. Without a threadWnd nothing goes out and the caller gets the negative answer at once.
 * The final status takes another way, through the callback in ExecStatusProc.
 */
#include "exec/worker/ExecDisplay.h"

#include "db/DbUnit.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/CommandTable.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"

namespace qv {

// One slot shared by all displays; it is null until an owner assigns it, so End tests it first.
TExecStatusProc& ExecStatusProc() {
    static TExecStatusProc p = nullptr;
    return p;
}

bool TExecDisplayHost::SyncShow(TTableShow& ts) {
    if (!ts.threadWnd) return false;
    SysSeams().sendMessage(ts.threadWnd, kWmCommand, cmdShowResults, std::intptr_t(ts.cookie));
    return true;
}

void TExecDisplayHost::PostShow(TTableShow& ts) {
    if (ts.threadWnd) SysSeams().postMessage(ts.threadWnd, kWmCommand, cmdShowResults, std::intptr_t(ts.cookie));
}

int TExecDisplayHost::Reconnect(TTableShow& ts, TDBManager& dbm) {
    if (!ts.threadWnd) return 0;
    const TCookie c = IssueCookie(&dbm, TPtrKind::ExecConn);
    const std::intptr_t answer = SysSeams().sendMessage(ts.threadWnd, kWmCommand, cmdReconnect, std::intptr_t(c));
    DropCookie(c);
    // Any answer but 1 or 2 becomes 0, the same as having no window.
    return answer == 1 || answer == 2 ? int(answer) : 0;
}

bool TExecDisplayHost::AskCopy(TTableShow& ts, bool outFile) {
    if (!ts.threadWnd) return false;
    SysSeams().sendMessage(ts.threadWnd, kWmCommand, outFile ? cmdPgStdoutFile : cmdPgInput, std::intptr_t(ts.cookie));
    return true;
}

void TExecDisplayHost::End(TTableShow& ts, int status) {
    if (status == 0) return; // not for the screen
    if (TExecStatusProc p = ExecStatusProc(); p && ts.trm) p(ts.trm, status, ts.bMark);
    if (ts.wasDDL == 1 && ts.threadWnd) SysSeams().postMessage(ts.threadWnd, kWmCommand, cmdRefreshCache, 0);
}

void InstallExecDisplay() {
    TableShowHostFactory() = [](TTableShow& ts) -> std::unique_ptr<ITableShowHost> {
        return std::make_unique<TExecDisplayHost>(ts);
    };
}

} // namespace qv
