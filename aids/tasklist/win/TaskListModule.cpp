// The task list's module: the target menu's task-list commands, the "Tasks and Reminders" pane
// beside a target's editor and what it opens (a file in the current target, an object's code from
// its saved connection or the editor's own), and its pane bit.
#include <windows.h>

#include "aids/tasklist/TaskListModel.h"
#include "aids/tasklist/win/TaskListOptForm.h"
#include "aids/tasklist/win/TaskListPan.h"
#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/TargetPref.h"
#include "module/Module.h"

namespace qv {

extern const TModule TaskListModule;

namespace {

// The process's saved connections, from the module's start on.
ISavedConns* savedConns = nullptr;

// The object's DDL through am; found tells whether the object was there, srvName and db name
// am's server and database.
std::wstring ReadDdl(TAssistManager* am, const std::wstring& path, bool& prepared, bool& found, std::wstring& srvName,
                     std::wstring& db) {
    prepared = found = false;
    TAssistData ad;
    if (!am || !am->dbm || !am->InitAssistData(ad)) return {};
    prepared = true;
    if (ad.ctxSrv) srvName = ad.ctxSrv->name();
    db = ad.GetCtxDB();
    const std::wstring name = !path.empty() && path[0] == L'.' ? path.substr(1) : path;
    found = am->FindObject(name, ad, 0, 2) && ad.pobj[3];
    if (!found) return {};
    db = ad.GetCtxDB();
    std::wstring err;
    return am->GetObjectDDL(ad, &err, false, false, 0);
}

// Whether the editor's connection is the one named server: its server's name, or the caption of
// the saved connection that describes it.
bool IsEditorConnection(TAssistManager* am, ISavedConns* conns, const std::wstring& srvName, const std::wstring& db,
                        const std::wstring& server) {
    if (EqualIdentText(srvName, server)) return true;
    if (!conns || !am || !am->pref) return false;
    const int i = conns->FindByContext(am->pref->dbType, srvName, db);
    TConnectPref* p = i >= 0 ? conns->Pref(i) : nullptr;
    return p && EqualText(p->Caption(), server);
}

} // namespace

std::wstring OpenTaskObject(TCmdHost& host, const TtlObject& o, ISavedConns* conns) {
    bool prepared = false, found = false;
    std::wstring srvName, db, ddl;
    if (const int i = conns ? conns->Find(o.server) : -1; i >= 0)
        if (TAssistManager* am = TAssistManager::OfSession(conns->Session(i)))
            ddl = ReadDdl(am, o.path, prepared, found, srvName, db);
    if (!found) {
        TAssistManager* own = TAssistManager::OfSession(host.Session());
        ddl = ReadDdl(own, o.path, prepared, found, srvName, db);
        if (!prepared) return L"Editor is not connected to database.";
        if (!found) {
            if (IsEditorConnection(own, conns, srvName, db, o.server))
                return L"The selected database object could not be found on the current server. It might have been "
                       L"deleted or the connection \"" +
                       o.server + L"\" could be changed.";
            return L"The selected database object cannot be opened because it is located on a different server and "
                   L"requires a different connection. Please reconnect the editor to \"" +
                   o.server + L"\" and then try again.";
        }
    }
    if (ddl.empty()) return L"DDL for object " + o.path + L" is not available.";
    if (!host.OpenDocument({.text = ddl, .fileName = TaskObjectFileName(o.path), .db = db}))
        return L"The code of " + o.path + L" cannot be opened in the editor.";
    return {};
}

namespace {

// What the pane asks of its editor's target: made once a target, reaching the target again
// through its window on each request (the pane may outlive a call, and the target).
struct TTaskListState : TModuleState {
    TTaskListHost pane;
    explicit TTaskListState(TCmdHost& host) {
        const uintptr_t wnd = host.Window();
        pane.openFile = [wnd](const std::wstring& path) {
            TCmdHost* h = CmdHostOf(wnd);
            return h && h->OpenDocument({.path = path});
        };
        pane.openObject = [wnd](const TtlObject& o) {
            TCmdHost* h = CmdHostOf(wnd);
            return h ? OpenTaskObject(*h, o, savedConns) : std::wstring(L"Editor is not connected to database.");
        };
        // Only a window with a live target is an attached editor.
        pane.isAttachedEditor = [](HWND w) { return CmdHostOf(uintptr_t(w)) != nullptr; };
        pane.isPinned = [wnd] {
            TCmdHost* h = CmdHostOf(wnd);
            return h && h->Pref() && h->Pref()->GetPin(pinTaskList);
        };
        pane.setPinned = [wnd](bool on) {
            if (TCmdHost* h = CmdHostOf(wnd); h && h->Pref()) h->Pref()->SetPin(pinTaskList, on);
        };
    }
};

// The saved connections for "Add new schema", the editor's database and schema checked on the
// saved connection the editor's is (the editor's own is not listed: else the one of its server).
TTaskObjChoice ObjectChoiceOf(uintptr_t wnd) {
    TTaskObjChoice c;
    if (!savedConns) return c;
    for (int i = 0; i < savedConns->Count(); ++i)
        if (TConnectPref* p = savedConns->Pref(i))
            c.conns.push_back({p->Caption(), TAssistManager::OfSession(savedConns->Session(i)), i});
    TCmdHost* h = CmdHostOf(wnd);
    TAssistManager* am = h ? TAssistManager::OfSession(h->Session()) : nullptr;
    TAssistData ad;
    if (!am || !am->pref || !am->dbm || !am->dbm->connected || !am->InitAssistData(ad) || !ad.ctxSrv) return c;
    const std::wstring db = ad.GetCtxDB();
    c.ctxConn = CallerEntry(*savedConns, am->connPref, false, am->pref->dbType, ad.ctxSrv->name(), db);
    if (c.ctxConn >= 0) c.ctx = TDbTreeContext{db, ad.GetCtxSchema(), L"", otNone};
    return c;
}

TTaskListPan* ShowPane(TCmdHost& host) {
    const uintptr_t wnd = host.Window();
    SetTaskListObjectChoice([wnd] { return ObjectChoiceOf(wnd); });
    return ShowTaskListPan(HWND(wnd), StateOf<TTaskListState>(host, TaskListModule).pane);
}

intptr_t RunNothing(const TCmdCall&) { return 0; }

intptr_t RunShow(const TCmdCall& c) {
    if (!c.host.Window()) return c.NotAvailable(c.row.owner);
    return ShowPane(c.host) ? 1 : 0;
}

// Commands 61056-61060 through the editor's pane (made when missing).
intptr_t RunCommand(const TCmdCall& c) {
    if (!c.host.Window()) return c.NotAvailable(c.row.owner);
    TTaskListPan* p = GetTaskListPan(HWND(c.host.Window()));
    if (!p) p = ShowPane(c.host);
    if (!p) return 0;
    p->DoCmd(int(c.Id()));
    return 1;
}

int PaneStates(TCmdHost& host) {
    const TTaskListPan* p = GetTaskListPan(HWND(host.Window()));
    return p && p->Window() && ::IsWindowVisible(p->Window()) ? psTaskList : 0;
}

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdTaskListMenu, cmdTaskListMenu, L"task list", 0, StateActive, nullptr, RunNothing},
    {cmdTaskListShow, cmdTaskListShow, L"task list pane", 0, StateActive, nullptr, RunShow},
    {cmdTaskListOptions, cmdTaskListRefresh, L"task list", 0, StateActive, nullptr, RunCommand},
};

} // namespace

const TModule TaskListModule{.name = L"task list",
                             .rows = kRows,
                             .start = [](const TModuleEnv& env) { savedConns = env.savedConns; },
                             .stop = [] { savedConns = nullptr; },
                             .paneStates = PaneStates};

} // namespace qv
