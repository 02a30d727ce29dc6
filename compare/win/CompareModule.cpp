// The compare's module: the "Data Compare" window (61069), the "Schema Compare" window (61070)
// and the "Job Compare" window (61071) opened on the saved connections with the editor's context
// checked in the scope tree (from the explorer or a hint, at the request's object), and the
// schema compare object tree pane (61083) of the editor's connection.
#include <windows.h>

#include "assist/cache/AssistUnit.h"
#include "compare/DataTypeMap.h"
#include "compare/data/win/DataCompareForm.h"
#include "compare/schema/win/SchCmpTreePan.h"
#include "compare/schema/win/SchemaCompareForm.h"
#include "db/TableData.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/prefs/CmdFacts.h"
#include "foundation/prefs/ConnectPref.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/prefs/ToolPrefs.h"
#include "foundation/win/LogUnitWin.h"
#include "foundation/win/MySysUtilsWin.h"
#include "module/Module.h"

namespace qv {

extern const TModule CompareModule;

namespace {

// The process's saved connections, from the module's start on.
ISavedConns* savedConns = nullptr;
bool (*attachNamed)(uintptr_t, const wchar_t*) = nullptr;
// The target of the product's own editor windows ("TqvSyntaxMemo").
const wchar_t* const kOwnEditorTarget = L"Quorvane Code Editor";

// The saved connection i's completion manager, connected when it was not.
TAssistManager* OpenSaved(int i) {
    TAssistManager* am = savedConns ? TAssistManager::OfSession(savedConns->Session(i)) : nullptr;
    if (am && am->dbm && !am->dbm->connected) am->DbConnect(am->trm, false, true, false);
    return am;
}

// What the window takes from the editor it was opened from: the saved connections with the
// editor's own first when it is none of them, its context, the options' rule sets, and its
// editor for the script while that editor lives.
// A request (the explorer's or a hint's object, on the connection am) puts its database, schema
// and object in place of the editor's.
TSchCmpHost CompareHostOf(TCmdHost& h, TAssistManager* reqAm = nullptr, const TAssistData* request = nullptr) {
    TSchCmpHost host;
    for (int i = 0, n = savedConns ? savedConns->Count() : 0; i < n; ++i)
        if (const TConnectPref* p = savedConns->Pref(i))
            host.conns.push_back({p->Caption(), nullptr, i, [i] { return OpenSaved(i); }});
    TAssistManager* am = reqAm ? reqAm : TAssistManager::OfSession(h.Session());
    TAssistData ad;
    if (am && am->pref && am->dbm && am->dbm->connected && am->InitAssistData(ad) && ad.ctxSrv) {
        std::wstring db = ad.GetCtxDB(), schema = ad.GetCtxSchema(), object;
        if (request) {
            if (request->pobj[1]) db = request->pobj[1]->name();
            if (request->pobj[2]) schema = request->pobj[2]->name();
            if (request->pobj[3]) object = request->pobj[3]->name();
        }
        // The editor's connection comes first in the tree unless it is one of the saved ones.
        host.ctxConn =
            savedConns ? CallerEntry(*savedConns, am->connPref, true, am->pref->dbType, ad.ctxSrv->name(), db) : -1;
        if (host.ctxConn < 0) host.conns.insert(host.conns.begin(), TDbTreeConn{am->GetConnName(), am, -1, nullptr});
        host.ctx = TDbTreeContext{db, schema, object, otNone};
    }
    TPrefsRoot* root = h.OptionsRoot();
    if (root && root->schemaCmp)
        for (int i = 0; i < root->schemaCmp->Count(); ++i)
            if (auto* r = dynamic_cast<TSchemaComparePref*>(root->schemaCmp->Kid(i))) host.ruleSets.push_back(r);
    const uintptr_t wnd = h.Window();
    host.openInEditor = [wnd](const std::wstring& text, const std::wstring& file, const std::wstring& db,
                              const std::wstring& conn) {
        TCmdHost* target = wnd ? CmdHostOf(wnd) : nullptr;
        TOpenDoc doc;
        doc.text = text;
        doc.fileName = file;
        doc.db = db;
        doc.connInfo = conn;
        return target && target->OpenDocument(doc);
    };
    // The script editor becomes an editor of the caller's target; once that target is gone, of
    // the process's target for the product's own editor windows.
    host.attachEditor = [wnd](HWND editor) {
        if (TCmdHost* target = wnd ? CmdHostOf(wnd) : nullptr) return target->AttachEditorWindow(uintptr_t(editor));
        return attachNamed && attachNamed(uintptr_t(editor), kOwnEditorTarget);
    };
    host.startProgram = [](const std::wstring& program, const std::wstring& params) {
        return ShellExec(nullptr, program, params);
    };
    host.editorProgram = GetAppDir() + L"Scrivlet64.exe";
    host.tempDir = GetTempDir();
    host.filtersFile = GetUserVerDir() + L"scfilters.xml";
    return host;
}

// The data compare needs no rules: the saved connections and the editor's own, its context checked.
intptr_t RunDataCompare(const TCmdCall& c) {
    if (!savedConns && !TAssistManager::OfSession(c.host.Session())) return c.NotAvailable(L"the saved connections");
    TSchCmpHost h = CompareHostOf(c.host);
    TDcHost host;
    host.conns = std::move(h.conns);
    host.ctxConn = h.ctxConn;
    host.ctx = std::move(h.ctx);
    return ShowDataCompare(std::move(host)) ? 1 : 0;
}

// The window compares by the rule sets of the options tree: a caller without any has none.
intptr_t RunCompare(const TCmdCall& c) {
    if (!c.host.OptionsRoot()) return c.NotAvailable(L"schema compare rules");
    return ShowSchemaCompare(CompareHostOf(c.host), int(c.Id())) ? 1 : 0;
}

// The explorer's and the hints' compare commands: the window opens at the request's object on
// its connection, for the editor the request came from (its options, its script editor).
TCmdHost* RequestHost(TAssistManager& am) { return am.trm ? CmdHostOf(am.trm->WindowId()) : nullptr; }

bool OpenDataCompareAt(TAssistManager& am, const TObjectToolRequest& r) {
    TCmdHost* h = RequestHost(am);
    if (!h) return false;
    TSchCmpHost sh = CompareHostOf(*h, &am, r.request);
    TDcHost host;
    host.conns = std::move(sh.conns);
    host.ctxConn = sh.ctxConn;
    host.ctx = std::move(sh.ctx);
    return ShowDataCompare(std::move(host)) != nullptr;
}

template <int Cmd>
bool OpenSchemaCompareAt(TAssistManager& am, const TObjectToolRequest& r) {
    TCmdHost* h = RequestHost(am);
    if (!h || !h->OptionsRoot()) return false;
    return ShowSchemaCompare(CompareHostOf(*h, &am, r.request), Cmd) != nullptr;
}

intptr_t RunTreePane(const TCmdCall& c) {
    TAssistManager* am = TAssistManager::OfSession(c.host.Session());
    if (!am) return c.NotAvailable(L"the completion manager");
    return ShowSchCmpTreePan(*am, HWND(c.host.Window()), nullptr) ? 1 : 0;
}

intptr_t RunNothing(const TCmdCall&) { return 0; }

// Rows: ids, owner, preparations, state, context, handler.
const TCmdRow kRows[] = {
    {cmdCompareMenu, cmdCompareMenu, L"compare", 0, StateActive, nullptr, RunNothing}, // the submenu's head
    {cmdCompareData, cmdCompareData, L"data compare", 0, StateActive, nullptr, RunDataCompare},
    {cmdCompareSchema, cmdCompareJobs, L"schema compare", 0, StateActive, nullptr, RunCompare},
    {cmdSchemaCompareTree, cmdSchemaCompareTree, L"schema compare tree", 0, nullptr, nullptr, RunTreePane},
};

} // namespace

const TModule CompareModule{.name = L"compare",
                            .rows = kRows,
                            .start =
                                [](const TModuleEnv& env) {
                                    savedConns = env.savedConns;
                                    attachNamed = env.attachNamedTarget;
                                    // Result scripts for another kind take their column types
                                    // from the data-type map.
                                    SetDataTypeConverter(&ConvertDataType);
                                    SetObjectToolOpener(cmdCompareData, OpenDataCompareAt);
                                    SetObjectToolOpener(cmdCompareSchema, OpenSchemaCompareAt<cmdCompareSchema>);
                                    SetObjectToolOpener(cmdCompareJobs, OpenSchemaCompareAt<cmdCompareJobs>);
                                },
                            .stop =
                                [] {
                                    savedConns = nullptr;
                                    attachNamed = nullptr;
                                    SetDataTypeConverter(nullptr);
                                    for (int cmd : {cmdCompareData, cmdCompareSchema, cmdCompareJobs})
                                        SetObjectToolOpener(cmd, nullptr);
                                }};

} // namespace qv
