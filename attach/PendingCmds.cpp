// The one table of commands whose owners are not built yet. Each row keeps the command's
// state and preparations as the product has them and names, as its owner, what the log line
// "Command N not run: <owner> is not available" says. The module is pending: a module that
// registers one of these ids takes it (module/Module.h), so the subsystem that lands registers
// its own rows and deletes the lines here it took.
#include "attach/TargetCmds.h"

#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"

namespace qv {

namespace {

int StateFormatWithStyle(const TCmdStateInput& in, uint32_t) {
    const TCmdFacts f(in);
    return TCmdFacts::Dis(f.S || f.noRules || f.P);
}
int StateDocManager(const TCmdStateInput& in, uint32_t) {
    return TCmdFacts::Dis(TCmdFacts(in).S || !in.docManagerActive);
}
int StateRevisions(const TCmdStateInput& in, uint32_t) { return TCmdFacts::Dis(TCmdFacts(in).S || !in.hasSrcFile); }

// Rows: ids, what is not available, preparations, state, context, handler (none).
const TCmdRow kRows[] = {
    {cmdFormatStyleDialog, cmdFormatStyleDialog, L"formatting with a chosen style", 0, StateFormatWithStyle, nullptr,
     nullptr},
    {cmdCopySqlAsMenu, cmdCopySqlAsMenu, L"copy SQL", 0, StateEditor, nullptr, nullptr},
    {cmdLanguageFormats, cmdLanguageFormats, L"copy SQL", 0, nullptr, nullptr, nullptr},
    {cmdExecuteMultiServer, cmdExecuteMultiServer, L"multi-server execution", 0, StateActive, nullptr, nullptr},
    {cmdScheduleSql, cmdScheduleSql, L"SQL schedule", 0, StateActive, nullptr, nullptr},
    {cmdAbout, cmdAbout, L"about page", 0, nullptr, nullptr, nullptr},
    {cmdTabManager, cmdTabManager, L"tab manager pane", 0, StateDocManager, nullptr, nullptr},
    {cmdCompareRevisions, cmdCompareRevisions, L"script revisions", 0, StateRevisions, nullptr, nullptr},
    {cmdRecentDocuments, cmdRecentDocuments, L"recent documents", 0, StateDocManager, nullptr, nullptr},
    {cmdCodeVisualizer, cmdCodeVisualizer, L"code visualizer", 0, StateActive, nullptr, nullptr},
};

} // namespace

const TModule PendingCommandsModule{.name = L"pending commands", .rows = kRows, .pending = true};

} // namespace qv
