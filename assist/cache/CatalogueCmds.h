// Completion's module of the commands on the catalogue's objects that the completion manager
// answers itself: the object at the caret (its DDL, data, renames, columns and parameters added or
// dropped, dependencies, references, source control), the refactorings of the editor's text
// (qualify names, extract a view or a procedure), and the object tools opened with a custom
// command's project file (export, script data, test data, unit tests, load and code generators,
// imports). A handler reaches the manager of its target through the host's completion side
// (IAssistHost), which the target layer implements on its command host.
#pragma once
#include "module/Module.h"

namespace qv {

class TAssistManager;
class TAssistTarget;

class IAssistHost {
public:
    virtual ~IAssistHost() = default;
    // The completion manager serving the target, and completion's view of the target; nullptr
    // when the target has no manager (or is going).
    virtual TAssistManager* CompletionManager() = 0;
    virtual TAssistTarget* CompletionTarget() = 0;
};

// Host's completion side; nullptr when its target has none (a tool, a test's host).
inline IAssistHost* AssistHostOf(TCmdHost& host) { return dynamic_cast<IAssistHost*>(&host); }

extern const TModule CatalogueCmdsModule;

} // namespace qv
