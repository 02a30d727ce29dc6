// The data tools' module: the Test Data Generator window opens on the request's object (the
// editor's caret, the explorer's selection) or runs a custom command's project. The command's
// row stays with the completion, which resolves the caret's object; this module plugs in the
// window that opens on it, from its start to its stop, and closes every open window at its stop
// (a run in progress ends at its next step and frees its project).
#include <windows.h>

#include <vector>

#include "assist/cache/AssistUnit.h"
#include "datatools/win/DataGenForm.h"
#include "foundation/CommandTable.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/PrefsRoot.h"
#include "module/Module.h"

namespace qv {

extern const TModule DataToolsModule;

namespace {

// The generator's options (the random text's character set, the dictionary, the columns'
// library associations) of the process's settings tree the manager's options belong to.
TDataGenPref* DataGenPrefOf(const TAssistManager& am) {
    auto* root = am.pref ? dynamic_cast<TPrefsRoot*>(am.pref->root) : nullptr;
    return root ? root->dataGenPref.get() : nullptr;
}

bool OpenDataGen(TAssistManager& am, const TObjectToolRequest& r) {
    return ShowDataGen(am, nullptr, DataGenPrefOf(am), r.objName, r.projectFile, !r.projectFile.empty()) != nullptr;
}

// At the engine's unload nothing may stay behind that runs our code later: a window goes at
// once; one whose run is on the stack is closed, and its run ends at its next step.
void CloseDataGenWindows() {
    for (TBaseForm* f : std::vector<TBaseForm*>(BaseForms()))
        if (auto* g = dynamic_cast<TfmDataGen*>(f)) {
            g->SetModified(false);
            if (g->Running())
                g->Close();
            else
                delete g;
        }
}

// The Generators submenu's head: it runs nothing. "Transfer Data..." is the completion's row
// (it connects first) and opens the XML and JSON tools' transfer window (impexp/win).
intptr_t RunNothing(const TCmdCall&) { return 0; }
const TCmdRow kRows[] = {
    {cmdGeneratorsMenu, cmdGeneratorsMenu, L"data tools", 0, StateCatalogue, nullptr, RunNothing},
};

void StartDataTools(const TModuleEnv&) { SetObjectToolOpener(cmdTestDataGenerator, OpenDataGen); }

void StopDataTools() {
    SetObjectToolOpener(cmdTestDataGenerator, nullptr);
    CloseDataGenWindows();
}

} // namespace

const TModule DataToolsModule{.name = L"data tools", .rows = kRows, .start = StartDataTools, .stop = StopDataTools};

} // namespace qv
