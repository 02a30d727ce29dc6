/*
 * Ties the formatting commands to the target behind the command's host. FormatRows hands out a
 * table whose state functions decide availability, and whose handlers reach the target through
 * FormatTargetOf and pass the work on. The two menu heads do nothing when run.
 */
#include "refactor/FormatCmds.h"

#include "edit/EditCtrl.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

intptr_t RunNothing(const TCmdCall&) { return 0; }

int StateFormat(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.S || f.noRules || f.P);
}

intptr_t RunFormat(const TCmdCall& c) {
    IFormatTarget* t = FormatTargetOf(c.host);
    return t ? t->Format(c.cmd, c.lPar) : c.NotAvailable(c.row.owner);
}

// The style of the high word (index + 1) becomes the target's; a selection is formatted with it.
intptr_t RunFormatStyle(const TCmdCall& c) {
    IFormatTarget* t = FormatTargetOf(c.host);
    const TTargetPref* tp = c.host.Pref();
    // SelectFormatStyle stands last because it changes the target: the checks before it must have
    // passed. Zero means no style was chosen, and 3 selects index 2. Only a style that was taken
    // is saved.
    if (!t || c.Par() == 0 || !tp || !tp->rules || !t->SelectFormatStyle(int(c.Par()) - 1)) return 0;
    c.host.SavePrefs();
    if (TEditCtrl* ec = c.host.Editor(); ec && ec->IsSelRange()) c.host.PostCmd(cmdFormat, 0);
    return 0;
}

constexpr const wchar_t* kOwner = L"formatting";

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdFormatMenu, cmdFormatMenu, kOwner, 0, StateFormat, nullptr, RunNothing},
    {cmdFormat, cmdFormat, kOwner, prNeedsText | prEditText, StateFormat, nullptr, RunFormat},
    {cmdFormatStyle, cmdFormatStyle, kOwner, prMenuAfter, StateFormat, nullptr, RunFormatStyle},
    {cmdRefactoringMenu, cmdRefactoringMenu, L"refactoring", 0, StateRefactor, nullptr, RunNothing},
};

} // namespace

std::span<const TCmdRow> FormatRows() { return kRows; }

} // namespace qv
