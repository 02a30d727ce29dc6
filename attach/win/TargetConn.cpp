// The target's connection: what the host's window says it is connected to, the window and
// document names that go with it, and the connection-info string in both directions.
#include <windows.h>

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/ConnContext.h"
#include "attach/ConnInfo.h"
#include "attach/TargetCompletion.h"
#include "edit/win/VsTextEC.h"
#include "attach/win/LogonUser.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "edit/win/EditChoiceWin.h"
#include "db/AdoNet.h"
#include "db/DbConnect.h"
#include "db/win/AdoNetDBM.h"
#include "foundation/MySysUtils.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/MySysUtilsWin.h"

namespace qv {

namespace {

TPrefsRoot* RootOf(const TTargetPref* pref) { return pref ? dynamic_cast<TPrefsRoot*>(pref->root) : nullptr; }

bool IsVsFamily(TTargetType code) { return code == tmVsEdit || code == tmVsStd || code == tmWpfEdit; }

class TTargetContextSource : public TDbContextSource {
public:
    explicit TTargetContextSource(TTargetManager& t) : t_(t) {}
    TCtxHost Host() const override {
        switch (t_.code) {
            case tmVsEdit:
            case tmVsStd:
                if (EqualText(GetFileName(ModuleFileName(nullptr)), L"devenv.exe")) return TCtxHost::VsDevenv;
                return t_.pref && t_.pref->IsTargetSSMS() ? TCtxHost::VsSsms : TCtxHost::VsOther;
            case tmWpfEdit:
                return TCtxHost::Wpf;
            case tmMySQLWB:
                return TCtxHost::MySqlWB;
            default:
                return TCtxHost::None;
        }
    }
    bool IgnoreUICtx() const override { return t_.ignoreUICtx; }
    std::wstring CaptionText() override {
        HWND w = t_.GetCaptionWnd();
        return w ? GetWndText(w, 1024) : std::wstring();
    }
    std::wstring WpfConnStr() override {
        auto* wpf = t_.edit ? dynamic_cast<TWpfTextEdit*>(t_.edit->ec) : nullptr;
        return wpf ? wpf->GetConnStr() : std::wstring();
    }
    // The Workbench add-in's connection interface is not part of this build: it names no
    // connection (nothing changes).
    TWinUser LoggedOnUser() override { return LoggedOnWindowsUser(); }
    const TConnectGrPref* StoredConns() override {
        TPrefsRoot* r = RootOf(t_.pref);
        return r ? r->conns.get() : nullptr;
    }

private:
    TTargetManager& t_;
};

class TTargetConnInfo : public IConnInfoTarget {
public:
    TTargetConnInfo(TTargetManager& t, TPrefsRoot& root) : t_(t), root_(root) {}
    void* Self() override { return &t_; }
    TTargetPref& Pref() override { return *t_.pref; }
    TPrefsRoot& Root() override { return root_; }
    TTargetPrefSel& Sel() override { return t_.trgPrefSel; }
    TTargetPrefSel* SelOf(void* other) override {
        // Only a target that is still listed: the preferences may outlive the one that used them.
        auto* o = static_cast<TTargetManager*>(other);
        return t_.list && t_.list->Contains(o) ? &o->trgPrefSel : nullptr;
    }
    int GetdbType() override { return t_.GetdbType(); }
    void SetdbType(int k) override { t_.SetdbType(k); }
    int AssistDbType() override {
        TAssistManager* am = t_.AssistMng();
        return am && am->pref ? am->pref->dbType : t_.GetdbType();
    }
    bool IsSsmsHost() override { return t_.pref->IsTargetSSMS(); }
    bool HasDbManager() override {
        TAssistManager* am = t_.AssistMng();
        return am && am->dbm;
    }
    void DbDisconnect() override { t_.AssistMng()->DbDisconnect(); }
    void DbSetConn(TConnectPref* c) override {
        TAssistManager* am = t_.AssistMng();
        if (!am) return;
        if (!am->dbm) am->dbm = CreateDBManager(c->dbType, c->dcType);
        if (!am->dbm) return;
        TDBManager& dbm = *am->dbm;
        TDbConnInfo info;
        std::wstring err;
        if (!ConnInfoFromPref(*c, info, err)) {
            Trace(L"SetConnInfo: " + err, 2);
            return;
        }
        dbm.dbConn = info;
        dbm.hasConn = true;
        am->connPref = c;
    }
    bool DbConnect() override {
        TAssistManager* am = t_.AssistMng();
        if (!am || !am->dbm) return false;
        // A copy: connecting resets the manager, its connection fields with it.
        const TDbConnInfo info = am->dbm->dbConn;
        if (am->DbConnect(info)) return true;
        Trace(L"SetConnInfo: cannot connect: " + (am->dbm ? am->dbm->lastError : std::wstring()));
        return false;
    }
    void DbChangeDb(const std::wstring& db) override {
        TDBManager& dbm = *t_.AssistMng()->dbm;
        const std::wstring use = UseDatabaseSql(dbm.dbType, db);
        if (use.empty() || !dbm.connected) return;
        if (dbm.Execute(use, true, false)) dbm.dbConn.dbName = db;
        dbm.StmtClose(false);
    }
    bool DbInterceptSqlServer() override {
        TDBManager& dbm = *t_.AssistMng()->dbm;
        return dbm.dbType == dbSqlServer && dbm.Intercept(DbTargetOfTarget(t_).get(), true);
    }

private:
    TTargetManager& t_;
    TPrefsRoot& root_;
};

} // namespace

HWND TTargetManager::GetCaptionWnd() const {
    if (IsVsFamily(code)) {
        for (HWND w = wnd; w; w = ::GetParent(w))
            if (WndClassName(w) == L"GenericPane") return w;
        return nullptr;
    }
    return FindCaptionWnd(wnd);
}

std::wstring TTargetManager::GetDocumentName(bool fullPath) const {
    TDocNameSource s;
    s.srcFileName = srcFileName;
    // The document manager is not part of this build: no document of its own.
    if (HWND cap = GetCaptionWnd(); cap && ::GetParent(cap)) {
        s.captionHasParent = true;
        s.captionText = GetWndText(cap, 1024);
    }
    return DocumentName(s, fullPath);
}

int TTargetManager::GetDbContext(TConnectPref* conn, bool checkOnly) {
    TTargetContextSource src(*this);
    return qv::GetDbContext(src, conn, checkOnly).change;
}

std::wstring TTargetManager::GetConnInfo(bool dispOnly, const std::wstring& dbn) {
    TAssistManager* am = AssistMng();
    if (!am) return {};
    // An empty dbn names no database: the manager then takes the one its context knows.
    std::wstring text = am->GetConnInfo(dispOnly, dbn.empty() ? nullptr : dbn.c_str());
    if (!pref || !pref->indAssist || dbn == L"-") return text;
    TConnInfo rules;
    WriteTargetRules(rules, trgPrefSel);
    const std::wstring more = rules.Text();
    return text.empty() || more.empty() ? text + more : text + L";" + more;
}

void TTargetManager::SetConnInfo(const std::wstring& info) {
    TPrefsRoot* root = RootOf(pref);
    if (!root) return;
    TAssistManager* am = AssistMng();
    const std::wstring before = am ? am->ConnPlace() : std::wstring();
    TTargetConnInfo t(*this, *root);
    const TSetConnInfoResult r = qv::SetConnInfo(t, info);
    if (!r.error.empty()) Trace(L"SetConnInfo: " + r.error, 2);
    // The host moved the document to another connection: what shows the old one refreshes, as
    // after any other change of the connection (the kind may have chosen another manager).
    am = AssistMng();
    if ((am ? am->ConnPlace() : std::wstring()) != before && ::IsWindow(wnd))
        ::PostMessageW(wnd, WM_APP_CONNCHANGED, 0, 0);
}

bool TTargetManager::SetHostConnection(UINT_PTR handle, int dbKind, unsigned kind) {
    if (!pref) return false;
    pref->dcType = kind == 100 ? dcAdoNet : TDcType(kind);
    SetdbType(dbKind);
    TAssistManager* am = AssistMng();
    TAssistTarget* at = TargetAssistOf(*this);
    if (!am || !at) return false;
    // Another handle than the one joined: the old connection goes first.
    if (am->dbm && connHandle != handle) am->dbm->Disconnect();
    if (kind == 100) {
        // The host's own manager object: every operation goes through it.
        connHandle = 1;
        am->dbm = std::make_unique<TAdoNetDBM>(am->pref ? am->pref->dbType : TDbType(dbKind),
                                               reinterpret_cast<IDbManager*>(handle));
    } else {
        connHandle = handle;
        if (!am->dbm || am->dbm->dcType != pref->dcType)
            am->dbm = CreateDBManager(am->pref ? am->pref->dbType : TDbType(dbKind), pref->dcType);
    }
    return am->DbConnect(at, false, false, false);
}

void TTargetManager::SetdbType(int value) {
    if (!pref) return;
    if (!pref->SetDbType(value, false, &trgPrefSel)) return;
    TAssistManager* am = AssistMng();
    if (!(am && am->pref == pref->assist)) {
        indAssist.reset();
        if (list) list->InitTarget(pref);
        if (pref->indAssist && pref->assist) indAssist = std::make_unique<TAssistManager>(pref->assist);
    }
    if (edit && edit->ec) {
        const bool pg = IsPgFamily(TDbType(value));
        edit->ec->IsSepar = pg ? IsSeparPg : IsSeparSql;
    }
}

} // namespace qv

namespace qv {

namespace {

// What a manager that joins the host's connection reads and changes of a target.
class TDbTargetView : public IDbTarget {
public:
    explicit TDbTargetView(TTargetManager& t) : t_(t) {}
    TAdoHost Host() const override {
        if (IsVsFamily(t_.code)) return TAdoHost::VisualStudio;
        if (t_.code == tmToad || t_.code == tmApexEdit) return TAdoHost::Actipro;
        if (t_.code == tmMySQLWB) return TAdoHost::MySqlWorkbench;
        return TAdoHost::Other;
    }
    int AseEditorKind() const override { return GetActiproEditorKind(); }
    int Timeout() const override { return t_.pref ? t_.pref->timeout : 0; }
    bool Suspended() const override { return t_.trg_suspend; }
    void Suspend() override { t_.trg_suspend = true; }
    void* Window() const override { return t_.wnd; }
    uintptr_t* ConnHandle() override { return t_.connHandle ? &t_.connHandle : nullptr; }
    void SetConnHandle(uintptr_t h) override { t_.connHandle = h; }
    TTargetType Kind() const override { return t_.code; }
    void ClearCompletionCache() override {
        if (t_.Assist()) t_.Assist()->CacheClear(t_);
    }
    bool IsSsms() const override { return t_.pref && t_.pref->IsTargetSSMS(); }
    std::wstring CaptionText() const override {
        HWND w = t_.GetCaptionWnd();
        return w ? GetWndText(w, 1024) : std::wstring();
    }
    std::wstring TargetCaption() const override { return t_.pref ? t_.pref->Caption() : std::wstring(); }
    bool StoredConnDisabled() const override { return t_.pref && t_.pref->autoConn && !t_.pref->autoConn->enabled; }
    int DbContextCheck() override {
        TConnectPref probe(nullptr);
        return t_.GetDbContext(&probe, true);
    }

private:
    TTargetManager& t_;
};

} // namespace

std::unique_ptr<IDbTarget> DbTargetOfTarget(TTargetManager& t) { return std::make_unique<TDbTargetView>(t); }

} // namespace qv
