// The document manager of the host process on Windows: the export DocumentManagerEntry through
// which hosts create, feed and free it; the host's document list (IqvDocuments, IqvSingleEdit)
// and the process's attached editors seen as the manager's IDocHost and IDocTab; the named mutex
// "QV_DOCUMENT_MANAGER" of the index; the periodic save on a thread timer; the restore question.
#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <map>
#include <memory>

#include "attach/win/TargetList.h"
#include "attach/win/TargetManager.h"
#include "docmng/DocManager.h"
#include "docmng/win/DocManagerWin.h"
#include "docmng/win/DocumentsIntf.h"
#include "docmng/win/DocMngJava.h"
#include "docmng/win/DocRestore.h"
#include "docmng/win/RecentDocsPane.h"
#include "docmng/win/DocSaveAll.h"
#include "docmng/win/TabManagerPane.h"
#include "assist/EditUnit.h"
#include "attach/Markers.h"
#include "edit/EditCtrl.h"
#include "foundation/Errors.h"
#include "foundation/Global.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/TargetPref.h"
#include "foundation/win/MyShellApi.h"

namespace qv {

namespace {

// Joins a host's COM document list and the attached editors to one document manager per process,
// held in box. Creation asks the host object for its interfaces, wraps them in a TComHost and
// builds the manager over it; after that, entry calls and a one-minute timer pass saves, loads and
// ticks to the manager. Failed COM calls become exceptions here, and COM references are owned by
// the wrappers. File names travel between the manager's tabs and the targets in both directions,
// so calls that may change them end with SyncSourceFiles, and those that may switch the periodic
// save end with SyncTimer.
std::wstring TakeBstr(BSTR b) {
    std::wstring s = b ? std::wstring(b, ::SysStringLen(b)) : std::wstring();
    if (b) ::SysFreeString(b);
    return s;
}

// Turns a failing HRESULT into an exception naming the call, as in "The host's document list
// failed in GetCount." Success codes other than S_OK pass as well.
void Check(HRESULT r, const char* what) {
    if (FAILED(r)) throw std::runtime_error(std::string("The host's document list failed in ") + what + ".");
}

// One host document, a reference held.
class TComDoc final : public IDocItem {
public:
    // Takes over the caller's reference without an AddRef; the destructor gives it back. A caller
    // that must keep its own reference adds one first, as DocumentSavedCom does.
    explicit TComDoc(IqvDocument* d) : d_(d) {}
    ~TComDoc() override { d_->Release(); }
    std::wstring FileName() override { return Text(&IqvDocument::GetFileName, "GetFileName"); }
    std::wstring Caption() override { return Text(&IqvDocument::GetCaption, "GetCaption"); }
    uintptr_t Handle() override {
        HWND w = nullptr;
        Check(d_->GetHandle(&w), "GetHandle");
        return reinterpret_cast<uintptr_t>(w);
    }
    bool Saved() override {
        BYTE b = 0;
        Check(d_->GetSaved(&b), "GetSaved");
        return b != 0;
    }
    void SetText(const std::wstring& t) override { WithBstr(t, &IqvDocument::SetText, "SetText"); }
    std::wstring Text() override { return Text(&IqvDocument::GetText, "GetText"); }
    std::wstring Name() override { return Text(&IqvDocument::GetName, "GetName"); }
    void SetName(const std::wstring& n) override { WithBstr(n, &IqvDocument::SetName, "SetName"); }
    void Activate() override { Check(d_->Activate(), "Activate"); }
    void Save() override { Check(d_->Save(), "Save"); }
    void Close() override { Check(d_->Close(), "Close"); }

private:
    std::wstring Text(HRESULT (STDMETHODCALLTYPE IqvDocument::*m)(BSTR*), const char* what) {
        BSTR b = nullptr;
        const HRESULT r = (d_->*m)(&b);
        // The string is taken and freed before the result is checked, so a call that fails after
        // setting it does not leak it.
        std::wstring s = TakeBstr(b);
        Check(r, what);
        return s;
    }
    void WithBstr(const std::wstring& s, HRESULT (STDMETHODCALLTYPE IqvDocument::*m)(BSTR), const char* what) {
        BSTR b = ::SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
        const HRESULT r = (d_->*m)(b);
        ::SysFreeString(b);
        // Checked last, since a throw before the free would lose the argument string.
        Check(r, what);
    }
    IqvDocument* d_;
};

// Passes on the reference that a getter returned. A host that succeeds but hands out no document
// gives an empty pointer, so callers must test for it.
TDocItemPtr Wrap(IqvDocument* d) { return d ? std::make_shared<TComDoc>(d) : nullptr; }

// An attached editor.
class TTrmTab final : public IDocTab {
public:
    explicit TTrmTab(TTargetManager* t) : trm(t) {}
    TTargetManager* trm;
    uintptr_t Window() override { return reinterpret_cast<uintptr_t>(trm->TargetWnd()); }
    std::wstring CaptionText() override {
        wchar_t buf[1025] = {};
        ::GetWindowTextW(trm->TargetWnd(), buf, 1025);
        std::wstring s = buf;
        // Drops one modified mark, at the end or else at the start: "a.sql*" and "*a.sql" both
        // become "a.sql", while "*a.sql*" keeps its leading one.
        if (!s.empty() && s.back() == L'*')
            s.pop_back();
        else if (!s.empty() && s.front() == L'*')
            s.erase(0, 1);
        return s;
    }
    std::wstring Text() override { return trm->edit && trm->edit->ec ? trm->edit->ec->GetText() : std::wstring(); }
    // A target without an edit control leaves the position fields at their defaults; bookmarks,
    // connection and tools are still read.
    TTabState State() override {
        TTabState s;
        if (trm->edit && trm->edit->ec) {
            TEditPos p;
            trm->edit->ec->GetCurSel(&p);
            s.spos = p.sPos, s.sline = p.sLine, s.epos = p.ePos, s.eline = p.eLine;
            s.topline = trm->edit->ec->GetTopLine();
        }
        if (const TBookmarksList* bm = trm->Bookmarks(false))
            for (const auto& item : bm->items)
                if (item.id >= 0 && item.id <= 9) s.bookmarks.emplace_back(item.id, item.line);
        s.connInfo = trm->GetConnInfo(false, trm->preferConnName ? L"-" : L"");
        ReadTabTools(*trm, s);
        return s;
    }
    // The connection is applied whenever the state names one; the three flags govern only
    // position, bookmarks and tools. The scroll position is set before the selection.
    void ApplyState(const TTabState& s, bool pos, bool bookmarks, bool tools) override {
        if (!s.connInfo.empty()) trm->SetConnInfo(s.connInfo);
        if (tools) ApplyTabTools(*trm, s);
        if (bookmarks)
            for (const auto& [id, line] : s.bookmarks)
                if (TBookmarksList* bm = trm->Bookmarks(true)) bm->ResetBookmark(id, line);
        if (pos && trm->edit && trm->edit->ec) {
            trm->edit->ec->ScrollTopLine(s.topline);
            TEditPos p;
            p.sPos = s.spos, p.sLine = s.sline, p.ePos = s.epos, p.eLine = s.eline;
            trm->edit->ec->SetCurSel(&p);
        }
        trm->refreshBm = true;
    }
    // A target without preferences counts as 15.
    int StoreStates() override { return trm->pref ? trm->pref->storeStates : 15; }
};

class TComHost final : public IDocHost {
public:
    // Takes over one reference to each interface and releases them on destruction. single may be
    // null, and that is what marks a host with many editors.
    TComHost(IqvDocuments* docs, IqvSingleEdit* single) : docs_(docs), single_(single) {}
    ~TComHost() override {
        if (single_) single_->Release();
        docs_->Release();
    }
    int Count() override {
        int n = 0;
        Check(docs_->GetCount(&n), "GetCount");
        return n;
    }
    TDocItemPtr Get(int i) override {
        IqvDocument* d = nullptr;
        Check(docs_->GetDocument(i, &d), "GetDocument");
        return Wrap(d);
    }
    TDocItemPtr Open(const std::wstring& f) override {
        IqvDocument* d = nullptr;
        BSTR b = ::SysAllocStringLen(f.data(), static_cast<UINT>(f.size()));
        const HRESULT r = docs_->OpenDocument(b, &d);
        ::SysFreeString(b);
        Check(r, "OpenDocument");
        return Wrap(d);
    }
    TDocItemPtr New() override {
        IqvDocument* d = nullptr;
        Check(docs_->NewDocument(&d), "NewDocument");
        return Wrap(d);
    }
    bool IsSingleEditor() override { return single_ != nullptr; }
    void BeginRestore() override {
        // The one editor of a single-editor host is not painted while every tab's text passes
        // through it (the scroll bars' coming and going costs most of an opening under Wine).
        if (!single_) return;
        // Current() may be empty when the host has no document yet, in which case there is no
        // window to hold back.
        if (TDocItemPtr cur = Current()) painting_ = reinterpret_cast<HWND>(cur->Handle());
        // A hidden window is left alone: turning WM_SETREDRAW on again makes a window visible, so
        // EndRestore would show it.
        if (painting_ && ::IsWindowVisible(painting_))
            ::SendMessageW(painting_, WM_SETREDRAW, FALSE, 0);
        else
            painting_ = nullptr;
    }
    void EndRestore() override {
        // The window may have been destroyed during the restore. Turning drawing on does not
        // repaint by itself, hence the full RedrawWindow that follows, frame and children
        // included.
        if (!painting_ || !::IsWindow(painting_)) return;
        ::SendMessageW(painting_, WM_SETREDRAW, TRUE, 0);
        ::RedrawWindow(painting_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        painting_ = nullptr;
    }
    TDocItemPtr Current() override {
        IqvDocument* d = nullptr;
        if (single_) Check(single_->GetCurrent(&d), "GetCurrent");
        return Wrap(d);
    }
    // Reuses the wrapper of each target seen before, so IDocTab pointers and what the manager
    // stored in them, such as srcFileName, last as long as the target is listed. Wrappers of
    // targets no longer listed are destroyed when the map is replaced, so a pointer must not be
    // kept past a later call without looking it up again.
    std::vector<IDocTab*> Tabs() override {
        std::vector<IDocTab*> v;
        if (!TargetList) return v;
        std::map<TTargetManager*, std::unique_ptr<TTrmTab>> keep;
        for (TTargetManager* t : TargetList->trgList) {
            auto it = tabs_.find(t);
            auto tab = it != tabs_.end() ? std::move(it->second) : std::make_unique<TTrmTab>(t);
            v.push_back(tab.get());
            keep.emplace(t, std::move(tab));
        }
        tabs_ = std::move(keep);
        return v;
    }
    // Handles what is queued now and returns without waiting for more. The handlers run inside the
    // caller, so state may have changed when this returns.
    void PumpMessages() override {
        MSG m;
        while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&m);
            ::DispatchMessageW(&m);
        }
    }

private:
    IqvDocuments* docs_;
    HWND painting_ = nullptr;
    IqvSingleEdit* single_;
    std::map<TTargetManager*, std::unique_ptr<TTrmTab>> tabs_;
};

// The index's lock across the user's processes. A wait that ends with the mutex abandoned (its
// owner died holding it) owns it as well: the index file is whole by its rename.
class TMutexLock final : public IIndexLock {
public:
    // Creating a mutex whose name exists opens the existing one, which is how the processes come
    // to share it. It is not owned until Acquire succeeds.
    TMutexLock() : m_(::CreateMutexW(nullptr, FALSE, L"QV_DOCUMENT_MANAGER")) {}
    ~TMutexLock() override {
        if (m_) ::CloseHandle(m_);
    }
    // False means that the mutex could not be made or that ms milliseconds passed; Release must
    // not be called then.
    bool Acquire(unsigned ms) override {
        if (!m_) return false;
        const DWORD r = ::WaitForSingleObject(m_, ms);
        return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    }
    // A Windows mutex belongs to the thread that took it, so this must run on the thread that
    // called Acquire.
    void Release() override { ::ReleaseMutex(m_); }

private:
    HANDLE m_;
};

std::wstring ExePath() {
    wchar_t buf[MAX_PATH * 2] = {};
    ::GetModuleFileNameW(nullptr, buf, MAX_PATH * 2);
    return buf;
}

// The manager is built on *host, so host is declared first: members are destroyed in reverse order
// and the manager goes while its host still exists.
struct TDocManagerBox {
    std::unique_ptr<IDocHost> host;
    std::unique_ptr<TDocumentManager> mng;
    UINT_PTR timer = 0;
};
// Null until a manager is created and again after FreeDocumentManager. Both creating functions
// refuse while it is set.
TDocManagerBox* box = nullptr;

void CALLBACK HistTimerProc(HWND, UINT, UINT_PTR, DWORD) {
    GuardBoundary([] { return std::wstring(L"HistTimerTick"); },
                  [] {
                      // Tests everything again, because a timer message already queued can still
                      // arrive after the timer is killed or the manager freed.
                      if (box && box->mng && box->mng->HistoryTimerEnabled()) box->mng->HistTimerTick();
                      if (box && box->mng->Index().LastCloseWrote()) RefreshDocPanes(false);
                  });
}

// Brings the timer in line with the manager's setting and may be called any number of times: a
// running timer is not started twice. The timer has no window, so the id returned by SetTimer must
// be kept to kill it, and its ticks need this thread's message loop.
void SyncTimer() {
    if (!box) return;
    const bool on = box->mng->HistoryTimerEnabled();
    if (on && !box->timer) box->timer = ::SetTimer(nullptr, 0, 60000, &HistTimerProc);
    if (!on && box->timer) ::KillTimer(nullptr, box->timer), box->timer = 0;
}

// The targets learn the file each shows (the revision compare's command reads it).
void SyncSourceFiles() {
    if (!box) return;
    // Tabs that are not attached editors are skipped, and an empty name does not overwrite one the
    // target already has.
    for (IDocTab* t : box->host->Tabs())
        if (TTargetManager* trm = TargetOfTab(t); trm && !t->srcFileName.empty()) trm->srcFileName = t->srcFileName;
}

// With editors attached, the first one's preferences decide, even if they switch the manager off.
// Before any is attached, the first set that has docMngAct on and matches this host is taken.
TTargetPref* GoverningPref() {
    if (!TargetList) return nullptr;
    if (!TargetList->trgList.empty()) return TargetList->trgList.front()->pref;
    for (TPref* p : TargetList->TargetPrefs())
        if (auto* t = dynamic_cast<TTargetPref*>(p); t && t->docMngAct && TargetList->MatchesHost(*t, L"")) return t;
    return nullptr;
}

} // namespace

TDocManagerEnv WindowsDocEnv() {
    TDocManagerEnv e;
    e.historyDir = GetHistoryDir();
    e.indexFile = GetUserVerDir() + L"qvDocMng.xml";
    std::wstring name = DocNamePart(ExePath());
    // Cuts at the last dot only: "Scrivlet64.exe" gives "Scrivlet64", and "my.app.exe" would give
    // "my.app".
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos) name.resize(dot);
    e.appName = name;
    e.pid = ::GetCurrentProcessId();
    e.lock = std::make_unique<TMutexLock>();
    // GetTickCount wraps to 0 after about 49.7 days, so two ticks are compared by unsigned
    // difference, not by size.
    e.tick = [] { return static_cast<uint32_t>(::GetTickCount()); };
    e.localTime = [] {
        SYSTEMTIME st;
        ::GetLocalTime(&st);
        std::tm t{};
        // SYSTEMTIME holds the full year and months from 1, tm counts from 1900 and from 0:
        // January 2024 becomes 124 and 0.
        t.tm_year = st.wYear - 1900, t.tm_mon = st.wMonth - 1, t.tm_mday = st.wDay;
        t.tm_hour = st.wHour, t.tm_min = st.wMinute, t.tm_sec = st.wSecond;
        return t;
    };
    e.restoreDialog = [](std::vector<std::unique_ptr<TDocFileInfo>>& list, const std::wstring& prompt) {
        return TfmDocRestore::Execute(list, prompt);
    };
    e.saveDialog = [](std::vector<std::unique_ptr<TDocFileInfo>>& list) {
        // The manager is looked up when the dialog opens, since box is not yet set while this
        // environment is being made.
        return TfmDocSave::Execute(list, DocManager()) ? 1 : 0;
    };
    e.askYesNo = [](const std::wstring& q) {
        return ::MessageBoxW(nullptr, q.c_str(), L"Confirmation", MB_ICONQUESTION | MB_YESNO) == IDYES;
    };
    return e;
}

// Ends in a backslash, so that callers can append a file name directly.
std::wstring GetHistoryDir() { return GetSpecialFolder(nullptr, CSIDL_APPDATA) + L"Quorvane\\History\\"; }

// Counts running processes by file name alone, this one included, so copies started from different
// folders count together. If no snapshot can be taken the answer is 1, for this process.
int CountProcesses(const std::wstring& exeName) {
    HANDLE snap = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return 1;
    int n = 0;
    PROCESSENTRY32W pe{};
    // Process32FirstW fails unless the structure's size is filled in beforehand.
    pe.dwSize = sizeof pe;
    for (BOOL ok = ::Process32FirstW(snap, &pe); ok; ok = ::Process32NextW(snap, &pe))
        if (EqualIdentText(DocNamePart(pe.szExeFile), DocNamePart(exeName))) ++n;
    ::CloseHandle(snap);
    return n;
}

bool HasFileArgument() {
    int argc = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    bool found = false;
    // Starts at 1 to skip the program's own name and stops at the first argument that is an
    // existing file, so switches do not count.
    for (int i = 1; argv && i < argc && !found; ++i) found = DocFileExists(argv[i]);
    if (argv) ::LocalFree(argv);
    return found;
}

TDocumentManager* DocManager() { return box ? box->mng.get() : nullptr; }

// Returns false, leaving no manager, if one exists already, if the object has no IqvDocuments, or
// if the governing preferences are missing or have docMngAct off. IqvSingleEdit is optional. It
// neither restores tabs nor starts the timer; that is left to the callers.
bool CreateDocumentManager(IUnknown* docsObj, TTargetPref* pref) {
    if (box || !docsObj) return false;
    IqvDocuments* docs = nullptr;
    if (FAILED(docsObj->QueryInterface(IID_IqvDocuments, reinterpret_cast<void**>(&docs))) || !docs) return false;
    IqvSingleEdit* single = nullptr;
    if (FAILED(docsObj->QueryInterface(IID_IqvSingleEdit, reinterpret_cast<void**>(&single)))) single = nullptr;
    // From here the host owns both references, so the refusal below releases them through its
    // destructor.
    auto host = std::make_unique<TComHost>(docs, single);
    if (!pref) pref = GoverningPref();
    if (!pref || !pref->docMngAct) return false;
    TDocManagerOptions o;
    o.storeStates = pref->storeStates, o.maxHistTime = pref->maxHistTime, o.pmtRestore = pref->pmtRestore;
    o.docFileMask = pref->docFileMask, o.keepUnsaved = pref->keepUnsaved, o.restoreLast = pref->restoreLast;
    o.docMngSave = pref->docMngSave, o.docSavePos = pref->docSavePos, o.docSaveBM = pref->docSaveBM;
    o.docSaveTools = pref->docSaveTools;
    auto b = std::make_unique<TDocManagerBox>();
    b->mng = std::make_unique<TDocumentManager>(*host, o, WindowsDocEnv());
    b->host = std::move(host);
    box = b.release();
    if (TargetList)
        for (IDocTab* t : box->host->Tabs()) box->mng->TargetState(*t, {}, false);
    SyncSourceFiles();
    return true;
}

// The same for a host that is not COM: no preferences are consulted, and options and environment
// come from the caller.
bool CreateDocumentManagerFor(std::unique_ptr<IDocHost> host, const TDocManagerOptions& options, TDocManagerEnv env) {
    if (box || !host) return false;
    auto b = std::make_unique<TDocManagerBox>();
    b->mng = std::make_unique<TDocumentManager>(*host, options, std::move(env));
    b->host = std::move(host);
    box = b.release();
    return true;
}

// Null for a tab of another host's making, which callers must allow for.
TTargetManager* TargetOfTab(IDocTab* tab) {
    auto* t = dynamic_cast<TTrmTab*>(tab);
    return t ? t->trm : nullptr;
}

void FreeDocumentManager() {
    if (!box) return;
    // The Tab Manager's rows are positions in this manager's host list: the pane goes with it.
    if (TTabManagerPane* p = TabManagerPane()) DestroyPaneWindow(p);
    // Stopped while box still holds the id; afterwards nothing could name the timer.
    if (box->timer) ::KillTimer(nullptr, box->timer);
    delete box;
    box = nullptr;
}

void DocumentSavedCom(IqvDocument* doc) {
    if (!box || !doc) return;
    // An adapter names the file a tab showed before the host's save on the target itself (a
    // never-saved buffer's name): the manager's tab takes it, so that its revisions follow.
    for (IDocTab* t : box->host->Tabs())
        if (TTargetManager* trm = TargetOfTab(t); trm && !trm->srcFileName.empty()) t->srcFileName = trm->srcFileName;
    // Wrap takes over a reference, and this one is added so that the caller keeps its own.
    doc->AddRef();
    box->mng->DocumentSaved(Wrap(doc), true);
    SyncSourceFiles();
}

// Restores without looking at the command line, unlike dmkCreateRestore.
void RestoreDocumentTabs() {
    if (!box) return;
    box->mng->DoRestore(CountProcesses(ExePath()));
    SyncSourceFiles();
    SyncTimer();
}

// The meaning of arg depends on kind: the host's object for creation, a restore flag for the Java
// host, a mode for saving all, a document number for saved and loaded. The result is 0 except when
// the save dialog is refused.
int DocManagerEntryRun(int kind, INT_PTR arg) {
    switch (kind) {
        case dmkCreateRestore:
        case dmkCreate:
            // The order of the tests matters: a restore follows only if this very call created the
            // manager, the kind asks for it and no file was given on the command line.
            if (arg && !box && CreateDocumentManager(reinterpret_cast<IUnknown*>(arg), nullptr) &&
                kind == dmkCreateRestore && !HasFileArgument()) {
                box->mng->DoRestore(CountProcesses(ExePath()));
            }
            break;
        case dmkJavaHost:
            if (!box) {
                IqvDocuments* docs = NewJavaDocuments();
                CreateDocumentManager(docs, nullptr);
                // The manager's host holds its own reference from QueryInterface, so the one from
                // making the list is dropped, whether or not a manager was created.
                docs->Release();
                // box is tested again because creation may have been refused by the preferences.
                if (arg && box) box->mng->DoRestore(CountProcesses(ExePath()));
            }
            break;
        case dmkSaveAll:
            if (!box) break;
            // 2 saves the opened documents if the host has any; 1 asks through the dialog if
            // docMngSave is on; anything else, including 1 with docMngSave off, saves all without
            // asking.
            if (arg == 2) {
                if (box->host->Count() > 0) box->mng->Save(dsvOpened);
            } else if (arg == 1 && box->mng->Options().docMngSave) {
                // Returns at once with 1, leaving out the synchronizing below.
                if (!box->mng->SaveDialog()) return 1;
            } else {
                box->mng->Save(dsvAll);
            }
            break;
        case dmkSaved:
            if (box) box->mng->DocumentSaved(static_cast<int>(arg));
            break;
        case dmkLoaded:
            if (box) box->mng->DocumentFileChanged(static_cast<int>(arg));
            break;
        case dmkFree:
            FreeDocumentManager();
            break;
        default:
            break;
    }
    // Runs for every other outcome, and does nothing after dmkFree, when box is null.
    SyncSourceFiles();
    SyncTimer();
    // The lists that show the index follow what was written.
    if (box && (kind == dmkSaved || kind == dmkLoaded) && box->mng->Index().LastCloseWrote()) RefreshDocPanes(false);
    return 0;
}

} // namespace qv
