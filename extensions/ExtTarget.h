// What an extension run needs of the target (one attached editor with its connection) that the
// floors below this one do not give: the target layer implements it over its target manager.
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace qv {

class TAssistManager;
class TEditManager;
class TCmdHost;

class IExtTarget {
public:
    virtual ~IExtTarget() = default;
    // The completion manager (database manager, catalogue cache, rules); null: no assistant.
    virtual TAssistManager* AssistMng() = 0;
    // The editor's context manager (its ec is the editor adapter); null: none.
    virtual TEditManager* EditMng() = 0;
    // The batch delimiter of the target's assistance settings.
    virtual std::wstring BatchDelim() = 0;
    // The connection text of the target for a database: only keys that hold no secret.
    virtual std::wstring ConnInfo(const std::wstring& dbName) = 0;
    // Opens text as a new document of the target (through the document manager when active).
    virtual void OpenNewFile(const std::wstring& text, const std::wstring& docName, const std::wstring& dbName,
                             const std::wstring& connInfo) = 0;
    // Connects the target as its own commands do (no intercept only, automatically, no forced
    // change); true when connected.
    virtual bool DbConnect() = 0;
    // Queues sql for background execution into the target's own result pane (empty: the
    // editor's selection, or its whole text).
    virtual void ExecuteInTarget(const std::wstring& sql) = 0;
    // Attaches a window of the run's form as a second target sharing this one's assistant.
    virtual void AttachEditorWindow(void* wnd) = 0;
    // The busy cursor on or off (nested calls count).
    virtual void Busy(bool on) { (void)on; }
};

// The target of a command host, as the target layer makes it (it answers "not there" once the
// editor is gone); set by the target layer at its start.
using TExtTargetProvider = std::function<std::shared_ptr<IExtTarget>(TCmdHost& host)>;
void SetExtTargetProvider(TExtTargetProvider provider);
// nullptr when no provider is set.
std::shared_ptr<IExtTarget> ExtTargetOf(TCmdHost& host);

} // namespace qv
