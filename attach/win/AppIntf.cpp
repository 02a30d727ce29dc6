#include "attach/win/AppIntf.h"
#include "compare/schema/SchCmpTemplateLoader.h"
#include "assist/cache/AssistUnit.h"

#include "attach/win/TargetList.h"
#include "attach/win/TargetSearch.h"
#include "exec/worker/win/TaskManager.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/CommandTable.h"
#include "modeler/win/DiagEditor.h"
#include "module/CmdRegistry.h"
#include "module/Module.h"

namespace qv {

namespace {

// The tools the interface opens without an editor run their owner's row on a host that is no
// editor: no session, no window, the first target's options standing in for its own.
class TAppCmdHost final : public TCmdHost, public ICmdRunner {
public:
    explicit TAppCmdHost(TTargetPref* pref) : pref_(pref) {}
    TTargetPref* Pref() override { return pref_; }
    // Without a target's options, the process's tree.
    TPrefsRoot* OptionsRoot() override {
        if (TPrefsRoot* r = TCmdHost::OptionsRoot()) return r;
        return TargetList ? TargetList->prefs.get() : nullptr;
    }
    intptr_t DoCmd(uint32_t, intptr_t) override { return 0; }
    void DoCustomCommand(int) override {}

private:
    TTargetPref* pref_;
};

} // namespace

const IID IID_IqvApplication = {0x9B7E2C31, 0x5A44, 0x4F0B, {0x8E, 0x61, 0x2D, 0x3C, 0x7A, 0x90, 0xB0, 0x01}};

TqvApplication* QvApplication = nullptr;

HRESULT STDMETHODCALLTYPE TqvApplication::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IqvApplication) {
        *ppv = static_cast<IqvApplication*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

const wchar_t* STDMETHODCALLTYPE TqvApplication::GetProcessInfo() {
    FBuffer = ProcessList ? ProcessList->AsXML() : std::wstring();
    return FBuffer.c_str();
}

void STDMETHODCALLTYPE TqvApplication::CancelProcess(UINT_PTR procID) {
    if (ProcessList) ProcessList->CancelProcess(reinterpret_cast<const void*>(procID));
}

int STDMETHODCALLTYPE TqvApplication::IsCommandEnabled(int cmd) {
    TAppCommandContext ctx;
    ctx.hasList = TargetList != nullptr;
    if (TargetList && TargetList->prefs) {
        std::vector<TPref*> prefs = TargetList->TargetPrefs();
        ctx.targetPrefs = static_cast<int>(prefs.size());
        if (!prefs.empty()) ctx.firstStatActive = static_cast<TTargetPref*>(prefs.front())->statist.active;
    }
    return AppCommandState(cmd, ctx);
}

void STDMETHODCALLTYPE TqvApplication::ExecCommand(int cmd) {
    const int id = cmd & 0xFFFF;
    if (id == cmdTaskManager) { // a pane of the process: no options needed
        ShowTaskManager(nullptr);
        return;
    }
    if (id == cmdDatabaseModel) { // a window of model files: no connection or context
        ShowDiagramEditor(nullptr);
        return;
    }
    if (id == cmdCodeSearch || id == cmdDataSearch) { // over the saved connections, none selected
        TargetOpenSearch(nullptr, nullptr, uint32_t(id));
        return;
    }
    switch (id) {
        case cmdTransferData:
        case cmdTabManager:
        case cmdRecentDocuments:
        case cmdCompareData:
        case cmdCompareSchema:
        case cmdCompareJobs: {
            // Windows of their own, opened by the module that owns them.
            std::vector<TPref*> prefs;
            if (TargetList && TargetList->prefs) prefs = TargetList->TargetPrefs();
            TAppCmdHost host(prefs.empty() ? nullptr : static_cast<TTargetPref*>(prefs.front()));
            const TCmdRow* row = ProcessCommands().Find(unsigned(id));
            if (!row || !row->run) {
                Trace(L"ExecCommand(" + std::to_wstring(id) + L"): command not available", 1);
                return;
            }
            row->run(TCmdCall{host, host, *row, uint32_t(cmd), 0});
            return;
        }
        default:
            break;
    }
    if (!TargetList || !TargetList->prefs) return;
    std::vector<TPref*> prefs = TargetList->TargetPrefs();
    if (prefs.empty()) return;
    auto* t = static_cast<TTargetPref*>(prefs.front());
    const int param = static_cast<int>(static_cast<uint32_t>(cmd) >> 16);
    if (id == cmdFormatStyle && param > 0 && t->rules) {
        Trace(L"ExecCommand(" + std::to_wstring(cmdFormatStyle) + L"): formatting styles are not available", 1);
        return;
    }
    if (cmd == cmdStatisticsActive)
        t->statist.active = !t->statist.active;
    else if (id == cmdStatisticsReset)
        t->statist.typedUser = t->statist.typedQV = t->statist.totalUser = t->statist.totalQV = t->statist.totalMin = 0;
    else
        return;
    TargetList->PrefsSaveTarget(t, false);
}

bool EditInStandaloneEditor(TAssistManager& am, TAssistData& ad);

void CreateProcessListAndApp() {
    SetEditWithoutTarget(EditInStandaloneEditor);
    InstallSchCmpTemplateLoader();
    if (!ProcessList) {
        ProcessList = new TProcessList();
        ProcessList->tickCount = [] { return static_cast<uint32_t>(::GetTickCount()); };
        ProcessList->postCancel = [](uintptr_t owner) {
            ::PostMessageW(reinterpret_cast<HWND>(owner), WM_APP_CANCELJOB, 0, 0);
        };
        ProcessList->OnChanged = [](TProcessList& l) { NotifyWnds(4, &l); };
    }
    if (!QvApplication) QvApplication = new TqvApplication();
}

void FreeProcessListAndApp() {
    delete ProcessList;
    ProcessList = nullptr;
    delete QvApplication;
    QvApplication = nullptr;
}

} // namespace qv
