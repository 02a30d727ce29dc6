#include "attach/win/TargetExtensions.h"

#include "assist/EditUnit.h"
#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetManager.h"
#include "db/sql/dbUtils.h"
#include "explorer/win/DBExplorerPan.h"
#include "extensions/ExtIntf.h"
#include "extensions/ExtManager.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/TextCodec.h"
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

// The run of a unit; an error is the product's error report, with the script's unit and position.
int RunGuarded(const std::shared_ptr<IExtTarget>& target, IqvContextInfo* ctx, TUnitInfo* unit) {
    try {
        TIntf<IqvExtenstionInterface> q(new ExtIntf::TQuorvane(target, ctx, nullptr));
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
