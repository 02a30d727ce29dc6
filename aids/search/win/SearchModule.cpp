#include "aids/search/win/SearchModule.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

intptr_t RunNothing(const TCmdCall&) { return 0; }

intptr_t RunSearch(const TCmdCall& c) {
    auto* t = dynamic_cast<ISearchTarget*>(&c.host);
    if (!t) return c.NotAvailable(c.row.owner);
    return t->OpenMultiServerSearch(c.Id()) ? 1 : 0;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdSearchMenu, cmdSearchMenu, L"the target", 0, StateActive, nullptr, RunNothing},
    {cmdCodeSearch, cmdDataSearch, L"multi-server search", 0, StateActive, nullptr, RunSearch},
};

} // namespace

const TModule SearchModule{.name = L"multi-server search", .rows = kRows};

} // namespace qv
