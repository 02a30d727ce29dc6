// The panes beside a tab's editor as its "document" element keeps them: which of the code
// structure, the bird's view, the reference's contents, the database explorer and the task list
// are there, with the explorer's option bits and the code structure's hidden kinds and filter;
// and the same panes opened again, through the target's own commands, for a restored tab.
#include <windows.h>

#include "aids/tasklist/win/TaskListPan.h"
#include "aids/win/BirdViewPan.h"
#include "aids/win/SqlRefPan.h"
#include "aids/win/SqlRefTarget.h"
#include "aids/win/SqlRefUnit.h"
#include "docmng/win/DocManagerWin.h"
#include "explorer/win/DBExplorerPan.h"
#include "foundation/CommandTable.h"

namespace qv {

namespace {

constexpr int kToolStructure = 1, kToolBirdView = 2, kToolContents = 4, kToolExplorer = 8, kToolTaskList = 16;

} // namespace

void ReadTabTools(TTargetManager& t, TTabState& s) {
    s.dockTools = s.bottomTools = 0;
    s.explorerState = 0;
    s.structureState.clear();
    HWND wnd = t.TargetWnd();
    if (!wnd) return;
    if (TSqlRefManager* m = TargetSqlRefManager(t.CmdHost())) {
        if (m->idxPan && m->IdxShowing()) {
            s.dockTools |= kToolStructure;
            s.structureState = m->idxPan->ToolState();
        }
        if (m->tocPan && m->TocShowing()) s.dockTools |= kToolContents;
    }
    if (GetBirdViewPan(wnd)) s.dockTools |= kToolBirdView;
    if (const TDBExplorerPan* p = GetDBExplorerPan(wnd)) {
        s.dockTools |= kToolExplorer;
        s.explorerState = p->ToolState();
    }
    if (GetTaskListPan(wnd)) s.bottomTools |= kToolTaskList;
}

void ApplyTabTools(TTargetManager& t, const TTabState& s) {
    if (!t.TargetWnd()) return;
    if (s.dockTools & kToolStructure) t.DoCmd(cmdShowCodeStructure, 0);
    if (s.dockTools & kToolBirdView) t.DoCmd(cmdShowBirdView, 0);
    if (s.dockTools & kToolContents) t.DoCmd(cmdShowSqlReference, -1);
    if (s.dockTools & kToolExplorer) {
        t.DoCmd(cmdDatabaseExplorer, 0);
        if (TDBExplorerPan* p = GetDBExplorerPan(t.TargetWnd())) p->SetToolState(s.explorerState);
    }
    if ((s.dockTools & kToolStructure) && !s.structureState.empty())
        if (TSqlRefManager* m = TargetSqlRefManager(t.CmdHost())) {
            // A pane made later starts with it too.
            m->idxToolState = s.structureState;
            if (m->idxPan) m->idxPan->SetToolState(s.structureState);
        }
    if (s.bottomTools & kToolTaskList) t.DoCmd(cmdTaskListShow, 0);
}

} // namespace qv
