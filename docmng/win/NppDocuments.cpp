#include "docmng/win/NppDocuments.h"

#include "assist/EditUnit.h"
#include "attach/win/TargetManager.h"
#include "docmng/Revisions.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/RecentDocsPane.h"
#include "edit/EditCtrl.h"

namespace qv {

namespace {

TNotepadPPDocumentManager* gNpp = nullptr;

BSTR Bstr(const std::wstring& s) { return ::SysAllocStringLen(s.data(), UINT(s.size())); }

std::wstring Caption(HWND w) {
    wchar_t buf[1025] = {};
    ::GetWindowTextW(w, buf, 1025);
    return buf;
}

// The window under whose caption the editor sits.
HWND CaptionedAncestor(HWND w) {
    for (HWND p = w; p; p = ::GetParent(p))
        if (::GetWindowLongPtrW(p, GWL_STYLE) & WS_CAPTION) return p;
    return ::GetAncestor(w, GA_ROOT);
}

struct TNppSite {
    HWND editor, main;
    LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(main, msg, w, l); }
};

class TnppDocument final : public IqvDocument {
public:
    TnppDocument(const TNppSite& s, int32_t id) : site(s), bufID(id) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IqvDocument) {
            *out = static_cast<IqvDocument*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = --refs;
        if (n == 0) delete this;
        return ULONG(n);
    }
    bool IsCurrent() const { return int32_t(site.Send(nppmGetCurrentBufferId)) == bufID; }
    std::wstring IntGetFile() const {
        wchar_t buf[261] = {};
        site.Send(nppmGetFullPathFromBufferId, WPARAM(bufID), reinterpret_cast<LPARAM>(buf));
        buf[260] = 0;
        return buf;
    }
    HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override {
        *name = Bstr(NppDocFileName(IntGetFile()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCaption(BSTR* text) override {
        *text = Bstr(DocNamePart(IntGetFile()));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetHandle(HWND* w) override {
        *w = IsCurrent() ? site.editor : nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSaved(BYTE* saved) override {
        const std::wstring c = IsCurrent() ? Caption(CaptionedAncestor(site.editor)) : std::wstring();
        *saved = !c.empty() && c.front() == L'*' ? 0 : 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetText(BSTR text) override {
        Activate();
        if (!IsCurrent()) return S_OK;
        if (TTargetManager* trm = TTargetManager::Get(site.editor); trm && trm->edit && trm->edit->ec)
            trm->edit->ec->SetText(std::wstring(text ? text : L"", text ? ::SysStringLen(text) : 0));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetText(BSTR* text) override {
        *text = Bstr(L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return GetCaption(name); }
    HRESULT STDMETHODCALLTYPE SetName(BSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Activate() override {
        if (IsCurrent()) return S_OK;
        const LRESULT pos = site.Send(nppmGetPosFromBufferId, WPARAM(bufID), 0);
        if (int32_t(pos) >= 0)
            site.Send(nppmActivateDoc, WPARAM((uint32_t(pos) >> 30) & 3), LPARAM(uint32_t(pos) & 0x3FFFFFFF));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save() override {
        Activate();
        site.Send(nppmMenuCommand, 0, nppFileSave);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close() override { return S_OK; }

private:
    TNppSite site;
    int32_t bufID;
    LONG refs = 1;
};

class TNppDocuments final : public IqvDocuments, public IqvSingleEdit {
public:
    explicit TNppDocuments(const TNppSite& s) : site(s) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (riid == IID_IUnknown || riid == IID_IqvDocuments)
            *out = static_cast<IqvDocuments*>(this);
        else if (riid == IID_IqvSingleEdit)
            *out = static_cast<IqvSingleEdit*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = --refs;
        if (n == 0) delete this;
        return ULONG(n);
    }
    IqvDocument* Current() { return new TnppDocument(site, int32_t(site.Send(nppmGetCurrentBufferId))); }
    HRESULT STDMETHODCALLTYPE OpenDocument(BSTR fileName, IqvDocument** doc) override {
        *doc = site.Send(nppmDoOpen, 0, reinterpret_cast<LPARAM>(fileName)) == 1 ? Current() : nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE NewDocument(IqvDocument** doc) override {
        site.Send(nppmMenuCommand, 0, nppFileNew);
        *doc = Current();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCount(int* count) override {
        int n = 0;
        while (site.Send(nppmGetBufferIdFromPos, WPARAM(n), 0) != 0) ++n; // the main view only
        *count = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDocument(int index, IqvDocument** doc) override {
        *doc = nullptr;
        int units = index < 1 ? 1 : index;
        for (int view = 0; view < 2; ++view)
            for (int pos = 0;; ++pos) {
                const LRESULT id = site.Send(nppmGetBufferIdFromPos, WPARAM(pos), LPARAM(view));
                if (--units == 0) {
                    if (id != 0) *doc = new TnppDocument(site, int32_t(id));
                    return S_OK;
                }
                if (id == 0) break; // past this view's end: that position used a unit too
            }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetCurrent(IqvDocument** doc) override {
        *doc = Current();
        return S_OK;
    }

private:
    TNppSite site;
    LONG refs = 1;
};

std::wstring DocFileOf(IqvDocument* d) {
    BSTR b = nullptr;
    d->GetFileName(&b);
    std::wstring s(b ? b : L"", b ? ::SysStringLen(b) : 0);
    ::SysFreeString(b);
    return s;
}

} // namespace

std::wstring NppDocFileName(const std::wstring& path) {
    if (!path.empty() && (path.size() < 2 || path[1] != L':')) return L"~" + path;
    return path;
}

// Notepad++'s main window: saves, closing and caption changes.
class TNotepadPPDocumentManager::TMainWnd final : public TSubclass {
public:
    TMainWnd(HWND main, TNotepadPPDocumentManager& o) : TSubclass(main), owner(o) {}
    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // A save from a menu or a button; an accelerator's command carries 1 in the high word.
        const bool saveCmd =
            msg == WM_COMMAND && (wParam == nppFileSave || wParam == nppFileSaveAll || wParam == nppFileSaveAs);
        IqvDocument* doc = nullptr;
        std::wstring oldName;
        if (saveCmd) {
            doc = Docs().Current();
            oldName = DocFileOf(doc);
        }
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) DocManagerEntryRun(dmkSaveAll, 0);
        const LRESULT result = TSubclass::WndProc(msg, wParam, lParam);
        if (saveCmd) {
            if (DocManager() && IsNewFile(oldName)) {
                TTargetManager* trm = TTargetManager::Get(owner.wnd);
                HWND h = nullptr;
                doc->GetHandle(&h);
                if (trm && h == trm->TargetWnd()) {
                    trm->srcFileName = oldName;
                    DocumentSavedCom(doc); // the never-saved buffer's revisions follow it to its file
                }
            }
            if (!(DocManager() && IsNewFile(oldName)) || wParam == nppFileSaveAll) DocManagerEntryRun(dmkSaveAll, 0);
            doc->Release();
        }
        if (msg == WM_SETTEXT) {
            TTargetManager* trm = TTargetManager::Get(owner.wnd);
            if (trm) {
                IqvDocument* cur = Docs().Current();
                trm->srcFileName = DocFileOf(cur);
                cur->Release();
                RefreshDocPanes(true);
            }
        }
        return result;
    }
    TNppDocuments& Docs() { return *static_cast<TNppDocuments*>(static_cast<IqvDocuments*>(owner.docs_)); }
    TNotepadPPDocumentManager& owner;
};

TNotepadPPDocumentManager::TNotepadPPDocumentManager(HWND editorWnd, bool createManager) : TSubclass(editorWnd) {
    HWND main = ::GetAncestor(editorWnd, GA_ROOT);
    docs_ = static_cast<IqvDocuments*>(new TNppDocuments(TNppSite{editorWnd, main}));
    mainWnd = std::make_unique<TMainWnd>(main, *this);
    gNpp = this;
    if (createManager) DocManagerEntryRun(dmkCreateRestore, reinterpret_cast<INT_PTR>(docs_));
}

TNotepadPPDocumentManager::~TNotepadPPDocumentManager() {
    mainWnd.reset();
    if (docs_) docs_->Release();
    if (gNpp == this) gNpp = nullptr;
}

HWND TNotepadPPDocumentManager::MainWnd() const { return mainWnd ? mainWnd->wnd : nullptr; }

IUnknown* TNotepadPPDocumentManager::Documents() {
    docs_->AddRef();
    return docs_;
}

TNotepadPPDocumentManager* NppDocumentManager() { return gNpp; }
void FreeNppDocumentManager() { delete gNpp; }

} // namespace qv
