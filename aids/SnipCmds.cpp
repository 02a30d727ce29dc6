#include "aids/SnipCmds.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

int StateAddSnippet(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(!in.pref || !in.pref->snips || in.pref->snips->Count() == 0);
}

intptr_t RunSnippets(const TCmdCall& c) {
    ISnipsTarget* t = SnipsTargetOf(c.host);
    return t ? t->Snippets(c.cmd, c.lPar) : c.NotAvailable(c.row.owner);
}

constexpr const wchar_t* kOwner = L"snippets";

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdSnippetsMenu, cmdSnippetsMenu, kOwner, 0, StateActive, nullptr, RunSnippets},
    {cmdModifySnippets, cmdModifySnippets, kOwner, 0, nullptr, nullptr, RunSnippets},
    {cmdAddSnippet, cmdAddSnippet, kOwner, 0, StateAddSnippet, nullptr, RunSnippets},
    {cmdRunSnippet, cmdRunSnippet, kOwner, prEditText, nullptr, nullptr, RunSnippets},
};

} // namespace

std::span<const TCmdRow> SnipRows() { return kRows; }

} // namespace qv
