#include "attach/win/AttachEntry.h"
#include "attach/win/EditorDocks.h"

#include "edit/win/VsTextEC.h"

#include <memory>
#include <vector>

#include "assist/EditUnit.h"
#include "attach/win/AppIntf.h"
#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/TextRules.h"
#include "foundation/win/Subclass.h"

namespace qv {

int32_t* TargetOptionsKeyCell = nullptr;
int32_t* ClosePanesKeyCell = nullptr;
bool* AddinActiveCell = nullptr;
int32_t TargetOptionsKeyFallback = 0, ClosePanesKeyFallback = 0;

namespace {

// Lists PrefsInit handed to the hook library before AttachWindow switched the process to API
// mode. The hook library may still call their slots, so they stay allocated, emptied of
// targets and options, until the module unloads.
std::vector<std::unique_ptr<TTargetList>>& Retired() {
    static std::vector<std::unique_ptr<TTargetList>> v;
    return v;
}

} // namespace

size_t RetiredListCount() { return Retired().size(); }

TTargetListA* AttachPrefsInit(const TPrefsInitRec* rec) {
    if (!AttachedMode || !TargetList) {
        AttachedMode = false;
        TargetOptionsKeyCell = rec ? rec->targetOptionsKey : nullptr;
        AddinActiveCell = rec ? rec->addinActive : nullptr;
        if (!TargetList) new TTargetList();
    }
    return TargetList;
}

void* AttachAttachWindow(HWND wnd, const uint32_t* pConn, const wchar_t* trgName) {
    if (!AttachedMode && TargetList) {
        // The hooked-mode list is emptied (its targets and options go) but kept alive.
        TTargetList* old = TargetList;
        old->CloseQuery(nullptr, 0);
        TargetList = nullptr;
        Retired().emplace_back(old);
    }
    if (!TargetList) {
        AttachedMode = true;
        ResetUserVerDirCache();
        (new TTargetList())->PrefsLoad(wnd, false);
    }
    if (!wnd) return nullptr;
    const std::wstring name = trgName ? trgName : L"";
    if (name.size() >= 4 && EqualAsciiText(name.substr(0, 4), L"ref:")) {
        long long h = 0;
        try {
            size_t used = 0;
            h = std::stoll(name.substr(4), &used, 10);
            if (used != name.size() - 4) h = 0;
        } catch (...) {
            h = 0;
        }
        TTargetManager* ref = TTargetManager::Get(reinterpret_cast<HWND>(static_cast<intptr_t>(h)));
        if (!ref) return nullptr;
        TTargetManager* t = TTargetManager::CreateRef(ref, wnd, false, ref->AssistMng());
        return t;
    }
    void* res = TargetList->CheckWnd(wnd, name);
    if (!res && name == L"Quorvane SDK" && TargetList->prefs) {
        TargetList->prefs->CreateSDKTarget();
        res = TargetList->CheckWnd(wnd, name);
    }
    if (!res && IsEditorExe() && WindowClassName(wnd).rfind(L"TqvSyntaxMemo", 0) != 0) {
        // The tabbed editor attaches its main window at start so that the engine is ready in
        // API mode before the first document; only its memos become targets.
        return nullptr;
    }
    if (!res) {
        ShowError(L"Can't find registered target for \"" + name + L"\"", true);
        return nullptr;
    }
    if (pConn) static_cast<TTargetManager*>(res)->connHandle = static_cast<UINT_PTR>(*pConn);
    return res;
}

void AttachDetachWindow(HWND wnd) {
    if (!TargetList) return;
    TTargetManager* t = TTargetManager::Get(wnd);
    if (!t) return;
    TargetList->Remove(t);
    delete t;
}

namespace {
bool WpfAddinActive = true;
int32_t WpfTargetKey = 0;

// Bookmarks, the syntax bar and the trigger hints place themselves on the next paint; the
// window is invalidated once.
void RefreshTarget(TTargetManager* t) { t->Invalidate(); }
} // namespace

void AttachWPFFrameEvent(IUnknown* view, int event) {
    GuardBoundary([] { return std::wstring(L"WPFFrameEvent"); },
                  [&] {
                      IQvTextView* qv = QvTextViewOf(view);
                      if (!qv) return;
                      IUnknown* tv = nullptr;
                      IVsTextView* vs = nullptr;
                      const bool hasView =
                          SUCCEEDED(qv->GetView(&tv)) && tv &&
                          SUCCEEDED(tv->QueryInterface(IID_IVsTextView, reinterpret_cast<void**>(&vs))) && vs;
                      if (vs) vs->Release();
                      if (tv) tv->Release();
                      if (!hasView) {
                          qv->Release();
                          return;
                      }
                      if (!TargetList) {
                          AddinActiveCell = &WpfAddinActive;
                          TargetOptionsKeyCell = &WpfTargetKey;
                          new TTargetList();
                      }
                      HWND trgWnd = nullptr;
                      if (FAILED(qv->GetEditorWindow(&trgWnd))) trgWnd = nullptr;
                      qv->Release();
                      if (!trgWnd && event == 0) event = 1;
                      if (event == 1) return;
                      const intptr_t viewPtr = reinterpret_cast<intptr_t>(view);
                      for (TTargetManager* t : std::vector<TTargetManager*>(TargetList->trgList)) {
                          auto* wpf = t->edit ? dynamic_cast<TWpfTextEdit*>(t->edit->ec) : nullptr;
                          if (!wpf || wpf->qvPtr != viewPtr) continue;
                          if (event == 2) {
                              TargetList->Remove(t);
                              delete t;
                          } else {
                              if (t->wnd != trgWnd) {
                                  t->DelSubclass(TargetPropName);
                                  t->SetSubclassed(false);
                                  t->wnd = trgWnd;
                                  wpf->wnd = reinterpret_cast<TWndHandle>(trgWnd);
                                  t->SetSubclassed(true);
                                  wpf->wnd_proc = reinterpret_cast<void*>(t->WndProcReal());
                                  t->AddSubclass(TargetPropName, t);
                              }
                              RefreshTarget(t);
                          }
                          return;
                      }
                      if (!trgWnd) return;
                      if (TTargetManager* t = TTargetManager::Get(trgWnd)) {
                          auto* wpf = t->edit ? dynamic_cast<TWpfTextEdit*>(t->edit->ec) : nullptr;
                          if (wpf) {
                              if (event == 0) wpf->ChangeView(viewPtr);
                              RefreshTarget(t);
                              return;
                          }
                      }
                      if (event != 0) return;
                      ::SetWindowLongPtrW(trgWnd, GWLP_USERDATA, viewPtr);
                      if (!TargetList->CheckWnd(trgWnd, L"MS Visual Studio"))
                          TargetList->CheckWnd(trgWnd, L"MS Management Studio");
                  });
}

void AttachGetAppIntf(IqvApplication** intf) {
    if (intf) *intf = QvApplication;
}

void AttachExceptionThreshold(const std::wstring&, const std::wstring&, bool) {
    if (TargetList) TargetList->CloseQuery(nullptr, 0);
    ShowWarning(
        L"The number of exceptions exceeded the allowed threshold value. Quorvane plug-in has been reloaded "
        L"to prevent negative effects.");
}

void AttachUnitInit() {
    ExcFloodProc = &AttachExceptionThreshold;
    CreateProcessListAndApp();
    AttachDockingInit();
}

void AttachProcessEnding() {
    LibUnloading = true;
    if (TargetList) TargetList->SaveUsedTargets();
}

void AttachUnitFinal() {
    LibUnloading = true;
    // Panes, tab strips and main-window subclasses before the targets: newest first.
    GuardBoundary([] { return std::wstring(L"AttachUnitFinal.docking"); }, [] { AttachDockingFinal(); });
    GuardBoundary([] { return std::wstring(L"AttachUnitFinal"); },
                  [] {
                      delete TargetList;
                      TargetList = nullptr;
                  });
    GuardBoundary([] { return std::wstring(L"AttachUnitFinal.retired"); }, [] { Retired().clear(); });
    GuardBoundary([] { return std::wstring(L"AttachUnitFinal.jobs"); }, [] { FreeProcessListAndApp(); });
    SavedTargets.clear();
    FinalizeSubclasses();
}

} // namespace qv
