#include "attach/win/MultiConnManager.h"

#include "assist/cache/AssistUnit.h"
#include "attach/win/TargetAssist.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "db/DbUnit.h"
#include "foundation/Errors.h"
#include "foundation/LogUnit.h"
#include "foundation/win/ModuleClasses.h"
#include "foundation/TextCodec.h"
#include "foundation/prefs/PrefsRoot.h"
#include "ui/dbforms/win/ConnectForm.h"
#include "ui/dbforms/win/SelectDbTypeForm.h"
#include "ui/synedit/win/SynMemo.h"

namespace qv {

namespace {

constexpr UINT WM_APP_MULTICALL = WM_APP + 0x61;
constexpr const wchar_t* kCallClass = L"TqvMultiConnCall";
constexpr const wchar_t* kFormClass = L"TqvMultiConnForm";

TMultiConnManager* Instance = nullptr;

LRESULT CALLBACK CallWndProc(HWND w, UINT msg, WPARAM wp,
                             LPARAM lp) { // seam-check: allow unguarded-entry — traces each failure
    if (msg == WM_APP_MULTICALL) {
        // Nothing may leave a window procedure; the caller waits in SendMessage.
        GuardBoundary([] { return std::wstring(L"MultiConnManager: call"); },
                      [&] { (*reinterpret_cast<const std::function<void()>*>(lp))(); });
        return 1;
    }
    return ::DefWindowProcW(w, msg, wp, lp);
}

void RegisterClasses() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc{};
    wc.lpfnWndProc = CallWndProc;
    wc.lpszClassName = kCallClass;
    RegisterModuleClass(wc);
    WNDCLASSEXW fc{};
    fc.lpfnWndProc = ::DefWindowProcW;
    fc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    fc.lpszClassName = kFormClass;
    RegisterModuleClass(fc);
    RegisterSynMemoClasses();
    done = true;
}

std::wstring ClassOf(HWND w) {
    wchar_t buf[256];
    const int n = ::GetClassNameW(w, buf, 256);
    return std::wstring(buf, n > 0 ? size_t(n) : 0);
}

} // namespace

TAddConnDialogs& AddConnDialogs() {
    static TAddConnDialogs d{[](TDbType& dbType, std::wstring& name) { return SelectDbType(dbType, name); },
                             [](TAssistManager* am, TConnectPref*& conn, TTargetManager* trm) {
                                 return ShowConnectDialog(&am->dbm, &conn, trm != nullptr, 1, true);
                             }};
    return d;
}

TMultiConnManager::TMultiConnManager() : owner_(::GetCurrentThreadId()) {
    RegisterClasses();
    callWnd_ = ::CreateWindowExW(0, kCallClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
    FTrgList = new TTargetList(TTargetList::TPrivate{});
    FTrgList->PrefsLoad(nullptr, false);
    if (FTrgList->prefs) LoadEntries(*FTrgList->prefs);
}

TMultiConnManager::~TMultiConnManager() {
    FreeEntries();
    delete FTrgList;
    FTrgList = nullptr;
    if (callWnd_) ::DestroyWindow(callWnd_);
}

void TMultiConnManager::OnOwnerThread(const std::function<void()>& f) {
    if (::GetCurrentThreadId() == owner_) return f();
    // The owner thread runs it between its messages; a manager whose thread is gone does nothing.
    if (!callWnd_ || !::IsWindow(callWnd_)) {
        TraceTitled(L"MultiConnManager", L"owner thread gone: call dropped");
        return;
    }
    ::SendMessageW(callWnd_, WM_APP_MULTICALL, 0, reinterpret_cast<LPARAM>(&f));
}

TAssistPref* TMultiConnManager::GetAssistPref(TDbType dbType) {
    TPrefsRoot* root = GetPrefsRoot();
    if (!root) return nullptr;
    if (TAssistPref* a = root->FindAssist(dbType)) return a;
    auto* a = static_cast<TAssistPref*>(root->assists->AddKid());
    a->dbType = dbType;
    return a;
}

TTargetPref* TMultiConnManager::NewTargetPref(HWND wnd) {
    TPrefsRoot* root = GetPrefsRoot();
    auto* t = static_cast<TTargetPref*>(root->targets->AddKid());
    t->exeName = FTrgList->path[1];
    t->clsName = ClassOf(wnd);
    t->FCaption = L"Connection " + std::to_wstring(root->targets->Count());
    return t;
}

TTargetManager* TMultiConnManager::CreatTrg(HWND wnd) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!FDefTrgPref) FDefTrgPref = NewTargetPref(wnd);
    return FTrgList->AddTarget(FDefTrgPref, wnd);
}

void TMultiConnManager::PrepareEntry(TConnInfo& info) {
    if (info.fm) return;
    // The hidden form with its memo (TConnInfo.CreateWndHdl).
    HWND form = ::CreateWindowExW(WS_EX_TOOLWINDOW, kFormClass, L"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  ThisModule(), nullptr);
    if (!form) throw std::runtime_error("the placeholder form was not created");
    info.fm = form;
    HWND memo = ::CreateWindowExW(0, L"TqvSyntaxMemo", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, form, nullptr,
                                  ThisModule(), nullptr);
    if (!memo) throw std::runtime_error("the placeholder memo was not created");

    TPrefsRoot* root = GetPrefsRoot();
    TTargetPref* trg = NewTargetPref(memo);
    const TDbType kind = info.pref->dbType;
    trg->SetDbType(kind, false, nullptr);
    trg->autoConn = info.pref;
    trg->indAssist = true;
    trg->initRefs.assist = GetAssistPref(kind);
    trg->initRefs.snips = root->FindSnips(kind);
    trg->initRefs.rules = root->FindRules(kind);
    trg->initRefs.SetRefs(*trg);

    TTargetManager* trm = FTrgList->AddTarget(trg, memo);
    if (!trm) {
        trg->Delete();
        throw std::runtime_error("the placeholder memo was not taken as a target");
    }
    info.trm = trm;
    info.am = trm->AssistMng();
    if (info.am) info.am->trm = TargetAssistOf(*trm);
}

void TMultiConnManager::ReleaseEntry(TConnInfo& info) {
    try {
        if (info.trm && FTrgList && FTrgList->Remove(info.trm)) {
            TTargetPref* trg = info.trm->pref;
            delete info.trm;
            // The pseudo target's options go with it (they point at the entry's connection).
            if (trg && trg != FDefTrgPref) trg->Delete();
        }
        info.trm = nullptr;
        info.am = nullptr;
        // A form whose window was destroyed behind our back is left alone.
        if (info.fm && ::IsWindow(static_cast<HWND>(info.fm))) ::DestroyWindow(static_cast<HWND>(info.fm));
        info.fm = nullptr;
    } catch (...) {
        ReportCaught(L"TMultiConnManager.ReleaseEntry");
    }
}

HWND TMultiConnManager::FormOf(int idx) const {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (idx < 0 || idx >= static_cast<int>(conns_.size())) return nullptr;
    return static_cast<HWND>(conns_[static_cast<size_t>(idx)]->fm);
}

TConnectPref* TMultiConnManager::AddConn() {
    TConnectPref* result = nullptr;
    OnOwnerThread([&] {
        TPrefsRoot* root = GetPrefsRoot();
        if (!root) return;
        TDbType kind = dbSqlServer;
        std::wstring name;
        if (!AddConnDialogs().chooseType(kind, name)) return;
        auto info = std::make_unique<TConnInfo>();
        auto conn = std::make_unique<TConnectPref>(root->conns.get());
        conn->dbType = kind;
        if (kind == dbSqlServer) conn->SetTimeOut1(20);
        conn->FCaption = name;
        info->pref = conn.get();
        {
            std::lock_guard<std::recursive_mutex> g(lock_);
            try {
                PrepareEntry(*info);
                info->prepared = true;
            } catch (const std::exception& e) {
                TraceTitled(L"MultiConnManager", L"AddConn: " + ExceptionText(e));
            }
        }
        TConnectPref* answer = conn.get();
        const int res = info->prepared && info->am ? AddConnDialogs().connect(info->am, answer, info->trm) : 2;
        if (res != 1) {
            ReleaseEntry(*info);
            return;
        }
        if (answer && answer != conn.get()) {
            const std::wstring caption = conn->FCaption;
            conn->Assign(*answer);
            conn->FCaption = caption;
        }
        info->am->connPref = conn.get();
        TConnectPref* added = conn.release();
        root->conns->AddKid(added);
        root->conns->UniqueCaption(added);
        if (!added->PrefSaveConnect(2)) TraceTitled(L"MultiConnManager", L"AddConn: not stored: " + added->Caption());
        AppendEntry(std::move(info));
        result = added;
        if (TargetList && TargetList != FTrgList && TargetList->prefs && TargetList->prefs->conns)
            result = static_cast<TConnectPref*>(TargetList->prefs->conns->AddClone(added));
    });
    return result;
}

TMultiConnManager* MultiConnManager() {
    if (!Instance) Instance = new TMultiConnManager();
    return Instance;
}

std::vector<TDbTreeConn> MultiConnTreeConns() {
    std::vector<TDbTreeConn> out;
    TMultiConnManager* mc = MultiConnManager();
    for (int i = 0, n = mc->GetCount(); i < n; ++i) {
        const TConnectPref* p = mc->GetPref(i);
        if (!p) continue;
        out.push_back({p->Caption(), nullptr, i, [i]() -> TAssistManager* {
                           TAssistManager* am = MultiConnManager()->GetConn(i);
                           if (am && am->dbm && !am->dbm->connected) am->DbConnect(am->trm, false, true, false);
                           return am;
                       }});
    }
    return out;
}

void FreeMultiConnManager() {
    TMultiConnManager* m = Instance;
    Instance = nullptr;
    delete m;
}

} // namespace qv
