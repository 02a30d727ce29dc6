// The modeler's module: "Database Modeling..." opens a diagram editor window for the target's
// connection (a window of files only when the target has none).
#include <windows.h>

#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "modeler/win/DiagEditor.h"
#include "module/Module.h"

namespace qv {

extern const TModule ModelerModule;

namespace {

intptr_t RunDatabaseModel(const TCmdCall& c) {
    if (!c.host.Window()) return c.NotAvailable(c.row.owner);
    return ShowDiagramEditor(TAssistManager::OfSession(c.host.Session())) ? 1 : 0;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdDatabaseModel, cmdDatabaseModel, L"database model", 0, StateActive, nullptr, RunDatabaseModel},
};

} // namespace

const TModule ModelerModule{.name = L"modeler", .rows = kRows};

} // namespace qv
