#include "exec/worker/PlanRun.h"

#include <memory>

#include "db/DbUnit.h"
#include "db/TableData.h"
#include "exec/worker/TableShow.h"
#include "exec/plan/PlanFetch.h"
#include "exec/plan/PlanXml.h"
#include "exec/worker/ExecProtocol.h"
#include "foundation/PtrRegistry.h"
#include "foundation/SysSeams.h"

namespace qv {

bool ShowExecutionPlan(TTableShow& ts, TDBManager& dbm, const std::wstring& stmt, int curLine) {
    std::unique_ptr<TTableData> td;
    if (PlanWantsTable(dbm)) td = std::make_unique<TTableData>(&dbm);
    std::wstring text;
    GetExecutionPlan(text, dbm, stmt, td.get(), &ts, curLine);
    if (td ? td->RowsCnt() == 0 : text.empty()) return false;
    const TDbType k = dbm.dbType;
    if (!td && (k == dbSqlServer || k == dbSybASE || k == dbSybASA || k == dbTeradata)) {
        if (const std::wstring why = PlanXmlRefusal(text); !why.empty()) {
            ts.AddMsg(curLine, why, 0);
            ts.isErrors = true;
            return false;
        }
    }
    if (!ts.threadWnd) return false; // no window thread to show it on
    if (!ts.execPlanWnd) {
        ts.execDbm = &dbm;
        const TCookie c = IssueCookie(&ts, TPtrKind::ExecDisplay);
        SysSeams().sendMessage(ts.threadWnd, kWmCommand, cmdCreatePlanView, std::intptr_t(c));
        DropCookie(c);
        if (!ts.execPlanWnd) {
            ts.AddMsg(curLine, L"The execution plan pane could not be opened.", 0);
            return false;
        }
    }
    TPlanFeed feed;
    feed.ts = &ts;
    feed.text = std::move(text);
    feed.td = td.get();
    const TCookie c = IssueCookie(&feed, TPtrKind::PlanFeed);
    const bool shown = SysSeams().sendMessage(ts.threadWnd, kWmCommand, cmdShowPlan, std::intptr_t(c)) != 0;
    DropCookie(c);
    return shown;
}

} // namespace qv
