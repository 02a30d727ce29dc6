#include "docmng/win/PgaDocuments.h"

#include <commctrl.h>

#include <set>
#include <string>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "assist/EditUnit.h"
#include "docmng/HostCaptions.h"
#include "docmng/win/ComBase.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/FileDrop.h"
#include "docmng/win/NppDocuments.h"
#include "edit/EditCtrl.h"
#include "foundation/Errors.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/TargetPref.h"

namespace qv {

bool PgaDocumentClosed = false;

namespace {

constexpr UINT_PTR kToolbarTimer = 0x5147;
TPGADocumentManager* gPga = nullptr;

std::wstring TopCaption(HWND wnd) {
    wchar_t buf[1025] = {};
    ::GetWindowTextW(::GetAncestor(wnd, GA_ROOT), buf, 1025);
    return buf;
}

// One query window.
class TPGADocument final : public TComBase<IqvDocument> {
public:
    explicit TPGADocument(HWND w) : TComBase(IID_IqvDocument), wnd(w) {}
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override {
        return Guarded([&] { *name = Bstr(PgaFileName(TopCaption(wnd), reinterpret_cast<uintptr_t>(wnd))); });
    }
    HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) override {
        *text = Bstr(L""); // targets are matched by their window
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHandle(HWND* w) override {
        *w = wnd;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSaved(BYTE* saved) override {
        *saved = PgaSaved(TopCaption(wnd)) ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetText(BSTR text) override {
        return Guarded([&] {
            if (TTargetManager* trm = TTargetManager::Get(wnd); trm && trm->edit && trm->edit->ec)
                trm->edit->ec->SetText(FromBstr(text));
        });
    }
    HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override {
        *text = Bstr(L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override {
        return Guarded([&] { *name = Bstr(PgaDocName(TopCaption(wnd))); });
    }
    HRESULT STDMETHODCALLTYPE SetName(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Activate() override {
        ::SetFocus(wnd);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save() override {
        ::SendMessageW(::GetAncestor(wnd, GA_ROOT), WM_COMMAND, TPGADocumentManager::kSaveQuery, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override {
        // Closed as the default procedure would, without pgAdmin's own question.
        ::DefWindowProcW(::GetAncestor(wnd, GA_ROOT), WM_CLOSE, 0, 0);
        PgaDocumentClosed = true;
        return S_OK;
    }
    HWND wnd;
};

IqvDocument* DocOf(HWND w) { return w ? new TPGADocument(w) : nullptr; }

// The query windows: the targets of the process's list.
class TPGADocuments final : public TComBase<IqvDocuments> {
public:
    explicit TPGADocuments(TPGADocumentManager& m) : TComBase(IID_IqvDocuments), mng(m) {}
    HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) override {
        *doc = nullptr;
        HWND w = NewQueryWindow();
        if (!w) return S_OK;
        DropFileOnWindow(w, FromBstr(fileName));
        *doc = DocOf(w);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) override {
        *doc = DocOf(NewQueryWindow());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override {
        *count = TargetList ? int(TargetList->trgList.size()) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) override {
        *doc = nullptr;
        if (!TargetList || index < 1 || size_t(index) > TargetList->trgList.size()) return E_INVALIDARG;
        *doc = DocOf(TargetList->trgList[size_t(index - 1)]->TargetWnd());
        return S_OK;
    }

private:
    // Asks pgAdmin for a new query window and waits, running messages, until a new target is
    // attached to it; nullptr when none came within the wait.
    HWND NewQueryWindow() {
        std::set<TTargetManager*> before;
        if (TargetList) before.insert(TargetList->trgList.begin(), TargetList->trgList.end());
        ::SendMessageW(mng.wnd, WM_COMMAND, TPGADocumentManager::kNewQuery, 0);
        const DWORD start = ::GetTickCount();
        for (;;) {
            if (TargetList)
                for (TTargetManager* t : TargetList->trgList)
                    if (!before.count(t)) return t->TargetWnd();
            if (::GetTickCount() - start >= mng.newWaitMs) return nullptr;
            MSG m;
            while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&m);
                ::DispatchMessageW(&m);
            }
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    }
    TPGADocumentManager& mng;
};

BOOL CALLBACK FindToolbar(HWND w, LPARAM l) {
    wchar_t cls[32] = {};
    ::GetClassNameW(w, cls, 32);
    if (std::wstring(cls) != L"ToolbarWindow32") return TRUE;
    *reinterpret_cast<HWND*>(l) = w;
    return FALSE;
}

} // namespace

TPGADocumentManager::TPGADocumentManager(HWND mainWnd) : TSubclass(mainWnd) {
    docs_ = new TPGADocuments(*this);
    ::EnumChildWindows(mainWnd, &FindToolbar, reinterpret_cast<LPARAM>(&toolbar));
    if (toolbar && ::SendMessageW(toolbar, TB_COMMANDTOINDEX, kNewQuery, 0) >= 0)
        timer = ::SetTimer(mainWnd, kToolbarTimer, 200, nullptr);
    else
        toolbar = nullptr;
}

TPGADocumentManager::~TPGADocumentManager() {
    if (timer && ::IsWindow(wnd)) ::KillTimer(wnd, kToolbarTimer);
    if (docs_) docs_->Release();
    if (gPga == this) gPga = nullptr;
}

IqvDocuments* TPGADocumentManager::Documents() {
    docs_->AddRef();
    return docs_;
}

void TPGADocumentManager::TimerTick() {
    TBBUTTONINFOW bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_STATE;
    if (!toolbar || ::SendMessageW(toolbar, TB_GETBUTTONINFOW, kNewQuery, reinterpret_cast<LPARAM>(&bi)) < 0) {
        toolbar = nullptr;
    } else if (bi.fsState & TBSTATE_ENABLED) {
        toolbar = nullptr;
        if (DocManager()) RestoreDocumentTabs();
    }
    if (!toolbar && timer) {
        ::KillTimer(wnd, kToolbarTimer);
        timer = 0;
    }
}

LRESULT TPGADocumentManager::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER && wParam == kToolbarTimer) {
        TimerTick();
        return 0;
    }
    if (msg == WM_CLOSE && DocManagerEntryRun(dmkSaveAll, 1) == 1) return 0; // the user kept pgAdmin open
    const LRESULT r = TSubclass::WndProc(msg, wParam, lParam);
    // Query windows were destroyed behind pgAdmin's back: its own close cannot end cleanly.
    if (msg == WM_CLOSE && PgaDocumentClosed) ::ExitProcess(0);
    return r;
}

TPGADocumentManager* PgaDocumentManager() { return gPga; }

void FreeHostDocAdapters() {
    delete gPga;
    FreeNppDocumentManager();
}

void AttachHostDocManager(TTargetPref* pref, HWND wnd) {
    if (DocManager() || !pref || !wnd) return;
    if (PosIdentText(L"notepad++.exe", pref->exeName) > 0) {
        if (!NppDocumentManager() && pref->docMngAct) new TNotepadPPDocumentManager(wnd);
        return;
    }
    if (PosIdentText(L"pgAdmin3.exe", pref->exeName) == 0) return;
    HWND main = ::GetAncestor(wnd, GA_ROOT);
    if (!gPga) gPga = new TPGADocumentManager(main);
    IqvDocuments* docs = gPga->Documents();
    CreateDocumentManager(docs, pref);
    docs->Release();
}

} // namespace qv
