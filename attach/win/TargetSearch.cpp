#include "attach/win/TargetSearch.h"

#include "aids/search/win/SearchForms.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/MultiConnManager.h"
#include "attach/win/TargetManager.h"
#include "foundation/CommandTable.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/ConnectPref.h"

#include <optional>

namespace qv {

namespace {

// The editor's connection first unless it is one of the saved ones (same caption and
// settings), then every saved connection. ctxConn := the editor's connection's value there.
std::vector<TDbTreeConn> SearchConnections(TAssistManager* am, int64_t& ctxConn) {
    std::vector<TDbTreeConn> conns;
    TMultiConnManager* mc = MultiConnManager();
    ctxConn = -1;
    int own = -1;
    if (am && am->connPref) {
        const int i = mc->FindConnection(am->connPref->Caption());
        if (i >= 0 && mc->GetPref(i) && mc->GetPref(i)->IsEqv(*am->connPref)) own = i;
    }
    if (am && own < 0) conns.push_back({am->connPref ? am->connPref->Caption() : L"Current connection", am, -1});
    for (int i = 0; i < mc->GetCount(); ++i) {
        TConnectPref* p = mc->GetPref(i);
        TAssistManager* cam = !p ? nullptr : i == own ? am : mc->GetConn(i);
        if (cam) conns.push_back({p->Caption(), cam, i});
    }
    if (own >= 0) ctxConn = own;
    return conns;
}

// The context of a request: its database and schema, and its object unless it is a schema or a
// database; a schema's request for kinds of objects (an explorer folder's) checks the objects of
// the first kind; on the request's own connection.
TDbTreeContext RequestContext(TAssistManager& am, TAssistData& ad) {
    TDbTreeContext c;
    c.dbName = ad.pobj[1] ? ad.pobj[1]->name() : ad.GetCtxDB();
    c.schemaName = ad.pobj[2] ? ad.pobj[2]->name() : ad.GetCtxSchema();
    if (ad.pobj[3]) {
        c.objName = ad.pobj[3]->name();
        c.fldType = ad.pobj[3]->OType();
    } else if (ad.pobj[2] && ad.filterTypes) {
        for (int k = 0; k < 64; ++k)
            if (ad.filterTypes & (TObjSet(1) << k)) {
                c.fldType = TObjType(k);
                break;
            }
    }
    c.dbType = am.dbm ? am.dbm->dbType : am.connPref ? am.connPref->dbType : dbPostgre;
    if (am.connPref) c.srvName = am.connPref->srvName;
    return c;
}

// Where the editor is: the catalogue's object at the caret, else the connection's current
// database and schema.
std::optional<TDbTreeContext> EditorContext(TAssistManager* am, TAssistTarget* at) {
    if (!am || !am->dbm || !am->dbm->connected) return std::nullopt;
    TAssistData ad;
    if (at && am->CaretObject(*at, ad)) return RequestContext(*am, ad);
    TAssistData ctx;
    if (!am->InitAssistData(ctx)) return std::nullopt;
    TDbTreeContext c = RequestContext(*am, ctx);
    c.objName.clear();
    c.fldType = otNone;
    return c;
}

// The connection the context is on when the caller's own cannot serve it (another kind or
// server than the caller's, or no stored settings): the saved one of that kind, server and
// database; else ctxConn as it was.
int64_t ContextConnection(TAssistManager* am, int64_t ctxConn, const TDbTreeContext& ctx) {
    if (ctxConn >= 0) return ctxConn;
    const TDbType kind = am && am->dbm ? am->dbm->dbType : am && am->connPref ? am->connPref->dbType : ctx.dbType;
    const bool serves = am && kind == ctx.dbType && am->connPref && EqualText(am->connPref->srvName, ctx.srvName);
    if (serves) return ctxConn;
    return MultiConnManager()->FindConnectionByCtx(ctx.dbType, ctx.srvName, ctx.dbName);
}

// The connection menu over the process's saved connections. The editor's manager is reached
// through its window, which may close while the search window stays.
TfrmDBTreeMC::TConnOps ConnectionOps(HWND editor) {
    auto own = [editor]() -> TAssistManager* {
        TTargetManager* tm = editor ? TTargetManager::Get(editor) : nullptr;
        return tm ? tm->AssistMng() : nullptr;
    };
    TfrmDBTreeMC::TConnOps ops;
    ops.add = [] { return MultiConnManager()->AddConn() != nullptr; };
    ops.change = [](int64_t value) {
        TMultiConnManager* mc = MultiConnManager();
        TConnectPref* pref = mc->GetPref(int(value));
        TAssistManager* am = pref ? mc->GetConn(int(value)) : nullptr;
        if (!am) return false;
        const std::wstring caption = pref->Caption();
        TConnectPref* chosen = pref;
        if (AddConnDialogs().connect(am, chosen, nullptr) != 1) return false;
        // Another stored connection chosen in the dialog becomes this one's settings; the
        // name stays.
        if (chosen && chosen != pref) pref->Merge(chosen);
        pref->FCaption = caption;
        pref->PrefSaveConnect(0);
        return true;
    };
    ops.rename = [](int64_t value, const std::wstring& caption) {
        TConnectPref* pref = MultiConnManager()->GetPref(int(value));
        if (!pref || !pref->PrefSaveConnect(1, caption)) return false;
        pref->FCaption = caption;
        return true;
    };
    ops.remove = [](int64_t value) { return MultiConnManager()->DeleteConn(int(value)); };
    ops.list = [own] {
        int64_t ctx = -1;
        return SearchConnections(own(), ctx);
    };
    return ops;
}

} // namespace

bool TargetOpenSearch(TAssistManager* am, HWND editor, uint32_t cmd, TAssistTarget* at) {
    const std::optional<TDbTreeContext> ctx = EditorContext(am, at);
    return TargetOpenSearchAt(am, editor, cmd, ctx ? &*ctx : nullptr);
}

bool TargetOpenSearchFor(TAssistManager& am, HWND editor, uint32_t cmd, TAssistData& ad) {
    const TDbTreeContext ctx = RequestContext(am, ad);
    return TargetOpenSearchAt(&am, editor, cmd, &ctx);
}

bool TargetOpenSearchAt(TAssistManager* am, HWND editor, uint32_t cmd, const TDbTreeContext* pctx) {
    int64_t ctxConn = -1;
    std::vector<TDbTreeConn> conns = SearchConnections(am, ctxConn);
    if (pctx) ctxConn = ContextConnection(am, ctxConn, *pctx);
    TfrmDBTreeMC* tree = nullptr;
    if (cmd == cmdCodeSearch) {
        if (TfmCodeSearch* f = ShowCodeSearch(std::move(conns), ctxConn, pctx)) tree = f->objTree;
    } else if (TfmDataSearch* f = ShowDataSearch(std::move(conns), ctxConn, pctx)) {
        tree = f->objTree;
    }
    if (!tree) return false;
    tree->connOps = ConnectionOps(editor);
    // The group combo: a group chosen lists its connections only (the editor's own stays).
    if (TPrefsRoot* root = MultiConnManager()->GetPrefsRoot()) {
        tree->SetGroups(ConnectionGroupNames(*root));
        tree->onGroup = [editor, tree](int group) {
            TTargetManager* tm = editor ? TTargetManager::Get(editor) : nullptr;
            int64_t ctx = -1;
            std::vector<TDbTreeConn> all = SearchConnections(tm ? tm->AssistMng() : nullptr, ctx), shown;
            TMultiConnManager* mc = MultiConnManager();
            TPrefsRoot* r = mc->GetPrefsRoot();
            for (TDbTreeConn& c : all)
                if (c.value < 0 || (r && InConnectionGroup(*r, group, mc->GetPref(int(c.value)))))
                    shown.push_back(std::move(c));
            tree->SelectContextObjs(std::move(shown), ctx, nullptr);
        };
    }
    return true;
}

} // namespace qv
