// The target's side of the task list.
#include "attach/win/TargetTaskList.h"

#include "aids/tasklist/TaskListModel.h"
#include "aids/tasklist/TaskObjScan.h"
#include "aids/tasklist/win/TaskListScanner.h"
#include "aids/tasklist/win/TaskListOptForm.h"
#include "aids/tasklist/win/TaskListPan.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetManager.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

namespace {

// The object's DDL through am; found tells whether the object was there.
std::wstring ReadDdl(TAssistManager* am, const std::wstring& path, bool& prepared, bool& found, std::wstring& srvName,
                     std::wstring& db) {
    // The two flags tell the failures apart: prepared stays false when there is no usable
    // connection, while prepared without found means the connection worked but the object was not
    // there. TargetOpenTaskObject chooses its error text by them.
    prepared = found = false;
    TAssistData ad;
    if (!am || !am->dbm || !am->InitAssistData(ad)) return {};
    prepared = true;
    if (ad.ctxSrv) srvName = ad.ctxSrv->name();
    // One leading dot is dropped, so ".a.b" is looked up as "a.b"; the empty test guards path[0].
    const std::wstring name = !path.empty() && path[0] == L'.' ? path.substr(1) : path;
    // A successful search is not enough: slot 3 of pobj must be filled as well.
    found = am->FindObject(name, ad, 0, 2) && ad.pobj[3];
    if (!found) return {};
    db = ad.GetCtxDB();
    std::wstring err;
    return am->GetObjectDDL(ad, &err, false, false, 0);
}

// The saved connections for "Add new schema", the editor's database and schema checked on the
// saved connection that matches its context.
TTaskObjChoice ObjectChoiceOf(HWND wnd) {
    TTaskObjChoice c;
    TMultiConnManager* mc = MultiConnManager();
    if (!mc) return c;
    // Entries without a preference are skipped, so a position in conns can differ from the
    // manager's index; i is stored to keep the link.
    for (int i = 0; i < mc->GetCount(); ++i)
        if (TConnectPref* p = mc->GetPref(i)) c.conns.push_back({p->Caption(), mc->GetConn(i), i});
    TTargetManager* tm = TTargetManager::Get(wnd);
    TAssistManager* am = tm ? tm->AssistMng() : nullptr;
    TAssistData ad;
    // Leaving here still returns the saved connections gathered above; only the editor's own
    // context is absent.
    if (!am || !am->pref || !am->dbm || !am->dbm->connected || !am->InitAssistData(ad) || !ad.ctxSrv) return c;
    const std::wstring db = ad.GetCtxDB();
    c.ctxConn = mc->FindConnectionByCtx(am->pref->dbType, ad.ctxSrv->name(), db);
    // A negative index means that no saved connection matches, and ctx then keeps its default.
    if (c.ctxConn >= 0) c.ctx = TDbTreeContext{db, ad.GetCtxSchema(), L"", otNone};
    return c;
}

// The callbacks capture the window handle rather than the target and look the target up on each
// call, so none of them holds a pointer to a target that may be gone when the pane calls back.
TTaskListHost HostOf(TTargetManager& t) {
    HWND wnd = t.wnd;
    SetTaskListObjectChoice([wnd] { return ObjectChoiceOf(wnd); });
    TTaskListHost h;
    h.openFile = [wnd](const std::wstring& path) {
        TTargetManager* tm = TTargetManager::Get(wnd);
        if (!tm) return false;
        tm->OpenFileInCurrentTarget(path, L"");
        // True says that the editor was still there; the outcome of opening the file is not looked
        // at.
        return true;
    };
    h.openObject = [wnd](const TtlObject& o) {
        TTargetManager* tm = TTargetManager::Get(wnd);
        return tm ? TargetOpenTaskObject(*tm, o) : std::wstring(L"Editor is not connected to database.");
    };
    // Only a window that carries a target's subclass is an attached editor.
    h.isAttachedEditor = [](HWND w) { return TTargetManager::Get(w) != nullptr; };
    h.isPinned = [wnd] {
        TTargetManager* tm = TTargetManager::Get(wnd);
        return tm && tm->pref && tm->pref->GetPin(pinTaskList);
    };
    h.setPinned = [wnd](bool on) {
        if (TTargetManager* tm = TTargetManager::Get(wnd); tm && tm->pref) tm->pref->SetPin(pinTaskList, on);
    };
    return h;
}

} // namespace

// Tries the saved connection that matches the item's server first, then the editor's own
// connection. The object opens as a new document, so the editor's current text is not the one
// replaced.
std::wstring TargetOpenTaskObject(TTargetManager& t, const TtlObject& o) {
    bool prepared = false, found = false;
    std::wstring srvName, db, ddl;
    if (TMultiConnManager* mc = MultiConnManager()) {
        const int idx = mc->FindConnection(o.server);
        if (idx >= 0) ddl = ReadDdl(mc->GetConn(idx), o.path, prepared, found, srvName, db);
    }
    // The test is on found, not on the text: an object that was found but gave no DDL is not
    // searched again and ends at the message for empty DDL below.
    if (!found) {
        ddl = ReadDdl(t.AssistMng(), o.path, prepared, found, srvName, db);
        if (!prepared) return L"Editor is not connected to database.";
        if (!found) {
            // The editor's server decides the message: if it is the item's server, the object
            // itself is missing; if it differs, the user has to reconnect.
            if (EqualIdentText(srvName, o.server))
                return L"The selected database object could not be found on the current server. It might have been "
                       L"deleted or the connection \"" +
                       o.server + L"\" could be changed.";
            return L"The selected database object cannot be opened because it is located on a different server and "
                   L"requires a different connection. Please reconnect the editor to \"" +
                   o.server + L"\" and then try again.";
        }
    }
    if (ddl.empty()) return L"DDL for object " + o.path + L" is not available.";
    t.OpenNewFile(ddl, TaskObjectFileName(o.path), db, L"");
    return {};
}

void InstallTaskScannerConnections() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Fetched here, on the calling thread, and captured, so the scanner's calls do not ask for the
    // manager themselves.
    TMultiConnManager* mc = MultiConnManager();
    SetTaskScannerConnections([mc](const std::wstring& name) -> std::unique_ptr<ITaskCatalogue> {
        const int idx = mc->FindConnection(name);
        // An unknown name gives null, whereas a known connection that cannot be prepared throws,
        // so the scanner can tell the two apart.
        if (idx < 0) return nullptr;
        TAssistManager* am = mc->GetConn(idx); // prepared (and connected) on the owner thread
        if (!am) throw std::runtime_error("The connection \"" + EncodeUtf8(name) + "\" cannot be prepared.");
        return AssistTaskCatalogue(*am);
    });
}

bool TargetShowTaskList(TTargetManager& t) { return ShowTaskListPan(t.wnd, HostOf(t)) != nullptr; }

bool TargetTaskListCommand(TTargetManager& t, unsigned id) {
    TTaskListPan* p = GetTaskListPan(t.wnd);
    // Only a missing pane is made; an existing one gets the command as it stands, without being
    // shown first.
    if (!p) p = ShowTaskListPan(t.wnd, HostOf(t));
    if (!p) return false;
    p->DoCmd(int(id));
    return true;
}

bool TargetTaskListShowing(const TTargetManager& t) {
    const TTaskListPan* p = GetTaskListPan(t.wnd);
    // A pane can exist while hidden, and IsWindowVisible is also false when a parent window is
    // hidden.
    return p && p->Window() && ::IsWindowVisible(p->Window());
}

} // namespace qv
