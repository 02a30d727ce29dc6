#include <windows.h>

#include "attach/win/AppIntf.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "exec/worker/win/TaskManager.h"

namespace qv {

namespace {

// What the Task Manager reads of the attached editors: each live target of the process's list,
// or any target by its window, as its record (the connection in its display form: no password,
// encoded or not, reaches the list); Show Document goes to the editor as its own message.
class TTargetTaskSources final : public ITaskSources {
public:
    std::vector<TTaskEditor> Editors() override {
        std::vector<TTaskEditor> out;
        if (TargetList)
            for (TTargetManager* t : TargetList->trgList)
                if (t && !t->IsDestroyed()) out.push_back(Record(*t));
        return out;
    }
    bool EditorOf(uintptr_t wnd, TTaskEditor& out) override {
        TTargetManager* t = TTargetManager::Get(reinterpret_cast<HWND>(wnd));
        if (!t) return false;
        out = Record(*t);
        return true;
    }
    void ShowDocument(uintptr_t doc) override {
        ::SendMessageW(reinterpret_cast<HWND>(doc), WM_APP_SAVEDOCUMENT, 0, 0);
    }
    void CancelProcess(uintptr_t job) override {
        if (QvApplication) QvApplication->CancelProcess(job);
    }

private:
    static TTaskEditor Record(TTargetManager& t) {
        TTaskEditor e;
        e.wnd = reinterpret_cast<uintptr_t>(t.wnd);
        e.state = t.execState;
        e.start = t.execStart;
        e.docName = t.GetDocumentName(true);
        e.connInfo = t.GetConnInfo(true, L"");
        if (e.state == estExecute && TaskMessagesStatus())
            e.hasStatus = TaskMessagesStatus()(t.wnd, e.statusProgress, e.statusText);
        return e;
    }
};
TTargetTaskSources taskSources;

} // namespace

void InstallTargetTaskSources() { SetTaskSources(&taskSources); }

} // namespace qv
