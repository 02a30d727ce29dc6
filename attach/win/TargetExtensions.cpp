#include "attach/win/TargetExtensions.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetManager.h"
#include "compare/schema/win/SchCmpTreePan.h"
#include "db/sql/dbUtils.h"
#include "explorer/win/DBExplorerPan.h"
#include "extensions/ExtIntf.h"
#include "extensions/ExtManager.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
#include "foundation/TextRules.h"
#include "db/DbUnit.h"
#include "script/ScriptXml.h"
#include "foundation/prefs/AssistPref.h"
#include "foundation/win/CrashHook.h"
#include "module/CmdHost.h"

namespace qv {

namespace {

class TTargetExtTarget : public IExtTarget {
public:
    explicit TTargetExtTarget(HWND wnd) : FWnd(wnd) {}
    TAssistManager* AssistMng() override {
        TTargetManager* t = Tm();
        return t ? t->AssistMng() : nullptr;
    }
    TEditManager* EditMng() override {
        TTargetManager* t = Tm();
        return t ? t->edit.get() : nullptr;
    }
    std::wstring BatchDelim() override {
        TTargetManager* t = Tm();
        return t ? t->GetBatchDelim() : std::wstring();
    }
    std::wstring ConnInfo(const std::wstring& dbName) override {
        TTargetManager* t = Tm();
        return t ? t->GetConnInfo(false, dbName) : std::wstring();
    }
    void OpenNewFile(const std::wstring& text, const std::wstring& docName, const std::wstring& dbName,
                     const std::wstring& connInfo) override {
        if (TTargetManager* t = Tm()) t->OpenNewFile(text, docName, dbName, connInfo);
    }
    bool DbConnect() override {
        TTargetManager* t = Tm();
        TAssistManager* am = t ? t->AssistMng() : nullptr;
        TAssistTarget* at = t ? TargetAssistOf(*t) : nullptr;
        return am && at && am->DbConnect(at, false, true, false);
    }
    void ExecuteInTarget(const std::wstring& sql) override {
        if (TTargetManager* t = Tm()) t->ExecuteSQL(sql);
    }
    void AttachEditorWindow(void* wnd) override {
        TTargetManager* t = Tm();
        HWND w = static_cast<HWND>(wnd);
        if (t && w && ::IsWindow(w) && !TTargetManager::Get(w)) TTargetManager::CreateRef(t, w, false, t->AssistMng());
    }
    void Busy(bool on) override {
        FBusy += on ? 1 : -1;
        ::SetCursor(::LoadCursorW(nullptr, FBusy > 0 ? IDC_WAIT : IDC_ARROW));
    }

private:
    HWND FWnd;
    int FBusy = 0;
    TTargetManager* Tm() const { return TTargetManager::Get(FWnd); }
};

// The target of a run from the schema compare tree pane: the editor's target, with the pane's
// own connection in place of the target's.
class TPaneExtTarget final : public IExtTarget {
public:
    TPaneExtTarget(HWND editor, TAssistManager& am) : FTarget(editor), FAm(am) {}
    TAssistManager* AssistMng() override { return &FAm; }
    TEditManager* EditMng() override { return FTarget.EditMng(); }
    std::wstring BatchDelim() override { return FTarget.BatchDelim(); }
    std::wstring ConnInfo(const std::wstring& dbName) override { return FTarget.ConnInfo(dbName); }
    void OpenNewFile(const std::wstring& text, const std::wstring& docName, const std::wstring& dbName,
                     const std::wstring& connInfo) override {
        FTarget.OpenNewFile(text, docName, dbName, connInfo);
    }
    bool DbConnect() override { return FAm.dbm && FAm.dbm->connected; }
    void ExecuteInTarget(const std::wstring& sql) override { FTarget.ExecuteInTarget(sql); }
    void AttachEditorWindow(void* wnd) override { FTarget.AttachEditorWindow(wnd); }
    void Busy(bool on) override { FTarget.Busy(on); }

private:
    TTargetExtTarget FTarget;
    TAssistManager& FAm;
};

bool KnownUnit(const TUnitInfo* u) {
    for (const auto& k : ExtensionManager().Units())
        if (k.get() == u) return true;
    return false;
}

// On PostgreSQL the pane's connection works in the database the context names while a unit
// runs; the switch goes back when the run ends.
class TPgDatabaseSwitch {
public:
    TPgDatabaseSwitch(TAssistManager& am, const std::wstring& db) : FAm(am) {
        if (!am.dbm || !am.dbm->isPG() || db.empty() || EqualIdentText(db, am.dbm->dbConn.dbName)) return;
        TAssistData ad;
        if (!am.InitAssistData(ad)) return;
        ad.qType = qtDatabases;
        const int id = am.CacheGetData(ad);
        if (id < 2) return;
        for (auto& o : am.cache->obj[size_t(id)])
            if (o.OType() == otDatabase && EqualIdentText(o.name(), db)) {
                TAssistData to;
                to.pobj[1] = &o;
                bool failed = false;
                FSwitched = am.pgChangeDb(to, failed) && !failed;
                break;
            }
    }
    ~TPgDatabaseSwitch() {
        if (FSwitched) FAm.pgRestoreDb(true);
    }

private:
    TAssistManager& FAm;
    bool FSwitched = false;
};

// The run of a unit; an error is the product's error report, with the script's unit and position.
int RunGuarded(const std::shared_ptr<IExtTarget>& target, IqvContextInfo* ctx, TUnitInfo* unit,
               std::unique_ptr<TfsXMLDocument> xmlData = nullptr) {
    try {
        TIntf<IqvExtenstionInterface> q(new ExtIntf::TQuorvane(target, ctx, std::move(xmlData)));
        return ExtensionManager().RunUnit(q.get(), unit, false);
    } catch (const fs::EScriptError& e) {
        ShowException(L"Script: " + e.Message(), GetBugReportHeader(), true);
    } catch (const std::exception& e) {
        ShowException(L"Script: " + ExceptionText(e), GetBugReportHeader(), true);
    }
    return 0;
}

} // namespace

std::shared_ptr<IExtTarget> MakeExtTarget(HWND targetWnd) { return std::make_shared<TTargetExtTarget>(targetWnd); }

void InstallTargetExtensions() {
    SetExtTargetProvider([](TCmdHost& host) -> std::shared_ptr<IExtTarget> {
        return host.Window() ? MakeExtTarget(HWND(host.Window())) : nullptr;
    });
    TSchCmpExtRunner runner;
    runner.units = [](TAssistManager& am, const std::wstring& type, const std::wstring& subTypes, int kind) {
        std::vector<TSchCmpExtUnit> r;
        if (!am.dbm) return r;
        std::vector<TUnitInfo*> units;
        ExtensionManager().GetCommands(int(am.dbm->dbType), am.dbm->ServerVsn, type, subTypes, TScriptDlgType(kind),
                                       units);
        for (TUnitInfo* u : units) r.push_back({u->CmdName, u->ObjType, u});
        return r;
    };
    runner.run = [](HWND editor, TAssistManager& am, const TSchCmpExtUnit& unit, const TSchCmpExtContext& c,
                    bool create, const std::string& doc) {
        auto* u = static_cast<TUnitInfo*>(const_cast<void*>(unit.unit));
        if (!KnownUnit(u)) return; // a reload made new ones
        TIntf<IqvContextInfo> ctx(
            ExtIntf::TCommandContext::CreateNew(c.database, c.schema, c.object, c.subObject, int(c.kind), c.objectId));
        ctx->SetIsCreate(create);
        auto xml = std::make_unique<TfsXMLDocument>();
        xml->Doc().load_buffer(doc.data(), doc.size());
        const TPgDatabaseSwitch inDatabase(am, c.database);
        ExtensionManager().ClearBuildData();
        RunGuarded(std::make_shared<TPaneExtTarget>(editor, am), ctx.get(), u, std::move(xml));
    };
    SetSchCmpExtRunner(std::move(runner));
}

void FillExplorerExtensions(TTargetManager& t, TExplorerTarget& x) {
    HWND wnd = t.wnd;
    x.extCommands = [](TAssistManager* am, const TOEExtContext& ctx, int kind) {
        std::vector<TOEExtUnit> r;
        if (!am || !am->dbm) return r;
        std::vector<TUnitInfo*> units;
        ExtensionManager().GetCommands(int(am->dbm->dbType), am->dbm->ServerVsn, ctx.ctxType, ctx.subTypes,
                                       TScriptDlgType(kind), units);
        for (TUnitInfo* u : units) r.push_back({u->CmdName, u->ObjType, u});
        return r;
    };
    x.runExtension = [wnd](const TOEExtUnit& unit, TAssistManager*, const TAssistData* request,
                           const std::wstring& subName, bool isCreate) {
        auto* u = static_cast<TUnitInfo*>(const_cast<void*>(unit.unit));
        // the unit must still be one of the manager's (a reload made new ones)
        bool known = false;
        for (const auto& k : ExtensionManager().Units()) known = known || k.get() == u;
        if (!known) return;
        TIntf<IqvContextInfo> ctx;
        if (request) {
            auto* c = new ExtIntf::TCommandContext(*request, subName);
            c->FIsCreate = isCreate;
            ctx = TIntf<IqvContextInfo>(c);
        }
        RunGuarded(MakeExtTarget(wnd), ctx.get(), u);
    };
}

IUnknown* CreateTargetAssistant(TTargetManager& t, const std::wstring& objName) {
    TIntf<IqvContextInfo> ctx;
    if (!objName.empty()) {
        TAssistManager* am = t.AssistMng();
        TAssistTarget* at = TargetAssistOf(t);
        TAssistData ad;
        const TDbType db = am && am->dbm ? am->dbm->dbType : am && am->pref ? am->pref->dbType : dbOracle;
        TStringArr parts = SplitQualName(objName, true);
        const int extra = IsTwoPartNaming(db) ? 1 : 0;
        // The name names an object (level 2), whatever parts it is given with.
        if (am && at && am->DbConnect(at, false, true, false) && am->InitAssistData(ad) &&
            am->FindObject(objName, ad, 0, 2) && ad.pobj[3])
            ctx = TIntf<IqvContextInfo>(new ExtIntf::TCommandContext(ad, L""));
        if (!ctx) {
            // the name's parts from the last: it names the object, the one before it the schema,
            // then the database (none for kinds that have no database part)
            std::vector<std::wstring> level(3);
            int k = 2;
            for (auto it = parts.rbegin(); it != parts.rend() && k >= extra; ++it, --k) level[std::size_t(k)] = *it;
            ctx = TIntf<IqvContextInfo>(ExtIntf::TCommandContext::CreateNew(level[0], level[1], level[2], L"", 0, 0));
        }
    }
    auto* q = new ExtIntf::TQuorvane(MakeExtTarget(t.wnd), ctx.get(), nullptr);
    q->AddRef();
    // the interfaces are laid out as COM's: the caller holds it as IUnknown
    return reinterpret_cast<IUnknown*>(static_cast<IqvUnknown*>(q));
}

} // namespace qv
