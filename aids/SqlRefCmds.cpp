/*
 * Ties two commands to the attached editor's target: each row of kRows pairs a state function with
 * a handler. The handlers and SqlRefPaneStates cast the host to ISqlRefTarget first, and a host
 * without that side gets 0 or the "not available" answer.
 */
#include "aids/SqlRefCmds.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

int StateSqlRef(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.S || !f.SqlRef());
}
int StateCodeStructure(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.S || f.P || !f.SqlRef());
}

intptr_t RunSqlReference(const TCmdCall& c) {
    ISqlRefTarget* t = SqlRefTargetOf(c.host);
    if (!t) return 0;
    // A number outside the catalogue makes SelectSqlRef answer false, so the call goes on with
    // lPar unchanged and asks for the syntax pane; only a successful choice saves the preferences.
    if (c.lPar >= 1 && t->SelectSqlRef(int(c.lPar))) {
        c.host.SavePrefs();
        return 0;
    }
    t->HideCompletionList();
    return t->HasSqlReference() ? t->ShowSqlReference(c.lPar) : 0;
}

intptr_t RunCodeStructure(const TCmdCall& c) {
    ISqlRefTarget* t = SqlRefTargetOf(c.host);
    return t ? t->ShowCodeStructure() : c.NotAvailable(c.row.owner);
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdShowSqlReference, cmdShowSqlReference, L"SQL reference", 0, StateSqlRef, nullptr, RunSqlReference},
    {cmdShowCodeStructure, cmdShowCodeStructure, L"code structure pane", prHideList, StateCodeStructure, nullptr,
     RunCodeStructure},
};

} // namespace

std::span<const TCmdRow> SqlRefRows() { return kRows; }

int SqlRefPaneStates(TCmdHost& host) {
    ISqlRefTarget* t = SqlRefTargetOf(host);
    return t ? t->SqlRefPaneBits() : 0;
}

} // namespace qv
