// Completion's module: the commands of the list, the connection, the cache and the brackets,
// which the target's completion side answers, and the commands on the catalogue's objects that
// the completion manager answers itself: the object at the caret (its DDL, data, renames, columns and parameters added or
// dropped, dependencies, references, source control), the refactorings of the editor's text
// (qualify names, extract a view or a procedure), and the object tools opened with a custom
// command's project file (export, script data, test data, unit tests, load and code generators,
// imports). A handler reaches the manager of its target through the host's completion side
// (IAssistHost), which the target layer implements on its command host.
#pragma once
#include <optional>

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

    // ---- what completion offers the target, one request per kind; nullopt (false): no manager ----
    // m.msg cmsgClosePanes: the open list hidden; otherwise the list asked as the key m.wPar
    // forces it at the caret.
    virtual std::optional<intptr_t> ShowPopup(const TCmdMsg& m) = 0;
    // The target's connection made again as a changed one (connected or disconnected); stopCheck:
    // the target's running syntax check is stopped first, forced, with or without a manager.
    virtual std::optional<intptr_t> Connect(bool stopCheck) = 0;
    virtual bool CacheClear() = 0;
    // The bracket at the caret's partner jumped to (m.wPar 0) or selected up to (2).
    virtual bool HiLiBrackets(const TCmdMsg& m) = 0;
    // The target's window hears that its connection changed (posted).
    virtual void PostConnChanged() = 0;
};

// Host's completion side; nullptr when its target has none (a tool, a test's host).
inline IAssistHost* AssistHostOf(TCmdHost& host) { return dynamic_cast<IAssistHost*>(&host); }

extern const TModule CatalogueCmdsModule;

} // namespace qv
