// The repository browser's dragging and dropping: the data object of a drag out of a tree, the
// drop rules over the node under the mouse (scs/ScsBrowserRules), the transfers a drop between
// the trees runs and the files a drop within a tree or from the shell copies.
#include <chrono>

#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/MyFileIO.h"
#include "foundation/TextRules.h"
#include "assist/cache/AssistUnit.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsDataObject.h"

namespace qv {

// Tells the drop handlers which tree the live drag left. TscsDataObject's constructor sets it and
// the destructor puts dfOutside back, so it has meaning only while Live() recognises the dragged
// data.
std::atomic<uint8_t> DragSource{dfOutside};
// Ten minutes, the longest Fetch waits for its task before it gives the drag up.
DWORD TscsDataObject::FetchLimitMs = 600000;

namespace {

TSCSProject* Prj() { return SCSProject.load(); }

// The browser's data object alive now (at most one drag runs at a time).
std::atomic<TscsDataObject*> gLive{nullptr};

// The sink of a fetch: the progress window's, and whether the task ended and whether it failed.
class TFetchEvents final : public TSCSEngineEvents {
public:
    // The inner sink may be null, which is why each forwarding method tests it first.
    explicit TFetchEvents(PSCSEngineEvents inner) : TSCSEngineEvents(nullptr, false), FInner(std::move(inner)) {}
    void OnStart() override {
        if (FInner) FInner->OnStart();
    }
    void OnProgress(int min, int max, int pos, const std::wstring& text) override {
        if (FInner) FInner->OnProgress(min, max, pos, text);
    }
    // The inner sink hears of the end before FDone is set, because Fetch stops waiting as soon as
    // it sees FDone.
    void OnComplete() override {
        if (FInner) FInner->OnComplete();
        FDone.store(true);
    }
    // An error of either kind, fatal or not, marks the fetch as failed. It does not end the wait:
    // that takes OnComplete, or the time limit in Fetch.
    void OnError(const std::wstring& msg, bool isFatal) override {
        FFailed.store(true);
        if (FInner) FInner->OnError(msg, isFatal);
    }
    void SetExecThread(TEngineThreadBase* thread) override {
        TSCSEngineEvents::SetExecThread(thread);
        if (FInner) FInner->SetExecThread(thread);
    }
    const void* GetSender() override { return FInner ? FInner->GetSender() : nullptr; }
    // Atomic, so that a task on another thread can set them while Fetch polls.
    std::atomic<bool> FDone{false}, FFailed{false};

private:
    PSCSEngineEvents FInner;
};

// Every ".sql" file below a workspace folder, hidden entries left out.
void SqlFilesBelow(const std::wstring& folder, std::vector<std::wstring>& files) {
    for (const TDirEntry& e : ListDir(folder)) {
        // A hidden folder is skipped with everything below it.
        if (e.hidden) continue;
        if (e.isDir)
            SqlFilesBelow(e.path, files);
        else if (ScsDroppedFileTaken(e.name))
            files.push_back(e.path);
    }
}

// Dispatches the messages waiting now, then sleeps, so windows keep painting while Fetch waits.
// Handlers can therefore run in the middle of a fetch.
void PumpFor(DWORD ms) {
    MSG m;
    while (::PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessageW(&m);
    }
    ::Sleep(ms);
}

} // namespace

// ---- the data object ----

TscsDataObject::TscsDataObject(bool isDbTree, TContent content)
    : TOleDataObject({CF_HDROP, CF_UNICODETEXT, CF_TEXT},
                     [this](CLIPFORMAT f, HGLOBAL& block) { return Render(f, block); }),
      FIsDbTree(isDbTree),
      FContent(std::move(content)) {
    // Nothing is fetched yet: the files are brought in when Render is first called for a format.
    gLive.store(this);
    DragSource.store(isDbTree ? dfDbTree : dfRepoTree);
}

TscsDataObject::~TscsDataObject() {
    TscsDataObject* self = this;
    // Clears the marks only if this object is still the live one. If drag A is released after drag
    // B has registered, gLive holds B, the exchange fails and B's DragSource stays.
    if (gLive.compare_exchange_strong(self, nullptr)) DragSource.store(dfOutside);
}

// Recognises the browser's own drag by identity: the cast gives the same interface pointer that
// the drop target received. Data from elsewhere, or null, yields null.
TscsDataObject* TscsDataObject::Live(IDataObject* data) {
    TscsDataObject* live = gLive.load();
    return live && data == static_cast<IDataObject*>(live) ? live : nullptr;
}

// Makes sure that every file of the drag is on disk, once per object. FFetched is 0 before the
// first try, 1 after success and -1 after failure, and a later request for another format gets the
// stored answer without a new task.
bool TscsDataObject::Fetch() {
    if (FFetched) return FFetched > 0;
    // Set to failed before any work, so each early return below leaves that result. A call that
    // comes in again through PumpFor also gets false instead of starting a second task.
    FFetched = -1;
    TSCSProject* p = Prj();
    const bool db = FContent.dbFetch && FContent.dbFetch->GetCount() > 0;
    // At most one of the two lists is run, and the database list goes first.
    const bool repo = !db && FContent.repoFetch && FContent.repoFetch->GetCount() > 0;
    // A project is needed only when something must be fetched; files already on disk can be handed
    // out without one.
    if ((db || repo) && !p) return false;
    if (db || repo) {
        auto sink =
            std::make_shared<TFetchEvents>(NewProgressEvents(db ? L"Update workspace files from database." : L""));
        // Forced: the list holds only objects whose files are missing, which an unforced run
        // skips while the tree still thinks their files unchanged.
        if (db)
            StartTask<TSCSTask_DatabaseToWorkspace>(FContent.dbFetch, sink, true, true);
        else
            StartTask<TSCSTask_GetLatest>(FContent.repoFetch, sink, false);
        // A steady clock, so a change of the system time neither shortens nor stretches the limit.
        const auto start = std::chrono::steady_clock::now();
        while (!sink->FDone.load()) {
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
            if (ms > FetchLimitMs) {
                Trace(L"Repository Browser: the files of a drag were not fetched in time; the drag hands out nothing",
                      1);
                return false;
            }
            PumpFor(20);
        }
        // Read after FDone, when the task has reported its end and its errors are in.
        if (sink->FFailed.load()) {
            Trace(L"Repository Browser: fetching the files of a drag failed; the drag hands out nothing", 1);
            return false;
        }
    }
    // Checks all the files of the drag, including those that were on disk when it began. One
    // missing file refuses the whole drag, so a target does not receive part of the selection.
    for (const std::wstring& f : FContent.files)
        if (!IsFile(f)) {
            Trace(L"Repository Browser: a dragged file is missing after the fetch: " + f, 1);
            return false;
        }
    FFetched = 1;
    return true;
}

// Produces the block for one requested format: the paths for CF_HDROP, the joined contents of the
// files for the two text formats. The block is nulled first, so a failed call leaves no stale
// handle behind.
HRESULT TscsDataObject::Render(CLIPFORMAT format, HGLOBAL& block) {
    block = nullptr;
    if (!Fetch()) return E_FAIL;
    if (format == CF_HDROP) {
        block = MakeFileDropBlock(FContent.files);
    } else {
        std::vector<std::pair<std::wstring, std::wstring>> texts;
        for (const std::wstring& f : FContent.files) {
            std::wstring text;
            if (!LoadFileText(f, text)) return E_FAIL; // read a moment ago: nothing half
            texts.emplace_back(f, std::move(text));
        }
        // Both text formats come from the same joined text, with the batch delimiter passed for
        // the joins; the last argument is true for CF_UNICODETEXT and false for CF_TEXT.
        block = MakeTextBlock(ScsDragText(texts, FContent.batchDelim), format == CF_UNICODETEXT);
    }
    return block ? S_OK : E_OUTOFMEMORY;
}

// ---- the browser's side ----

void TfmSCSBrowser::SetUpDragDrop() {
    // Both trees must exist by now. Creating the data and judging the mouse position share one
    // handler each, which tells the trees apart by the reference passed in; the drops have a
    // handler per tree.
    for (TVirtualStringTree* tv : {tvDB, tvRepos}) {
        tv->OnCreateDataObject = [this](TVirtualStringTree& t) { return tvCreateDataObject(t); };
        tv->OnOleDragOver = [this](TVirtualStringTree& t, IDataObject* data, PVirtualNode node, TVTDropMode mode,
                                   bool& accept) { accept = tvDragOver(t, data, node, mode); };
        tv->AcceptOleDrops(true);
    }
    tvDB->OnOleDragDrop = [this](TVirtualStringTree&, IDataObject* data, PVirtualNode node, TVTDropMode) {
        tvDBDragDrop(data, node);
    };
    tvRepos->OnOleDragDrop = [this](TVirtualStringTree&, IDataObject* data, PVirtualNode node, TVTDropMode) {
        tvRepoDragDrop(data, node);
    };
}

// Turns the selection into local file paths plus a list of the single objects whose files are
// missing. Null means there is nothing to drag.
IDataObject* TfmSCSBrowser::tvCreateDataObject(TVirtualStringTree& tv) {
    TSCSProject* p = Prj();
    if (!p) return nullptr;
    const bool db = &tv == tvDB;
    TscsDataObject::TContent c;
    if (p->am && p->am->pref) c.batchDelim = p->am->pref->batchDelim;
    TVirtualTree& m = tv.Model();
    // A schema-group node stands for its whole type folder.
    auto add = [&c](const std::wstring& f) {
        // The same file can come up twice: two selected schema-group nodes of one folder both
        // carry that folder's item, so each lists the whole folder and the second adds nothing.
        for (const std::wstring& h : c.files)
            if (EqualIdentText(h, f)) return;
        c.files.push_back(f);
    };
    if (db) {
        c.dbFetch = p->CreateDBItems(L"", true, true);
        for (PVirtualNode n : m.SelectedNodes()) {
            TSCSDBTreeItem* it = DBItemOfNode(n);
            if (!it) continue;
            const std::wstring local = DbItemLocalPath(*p, *it);
            if (local.empty()) continue;
            if (it->FNodeType == nt_Object) {
                add(local);
                // The path is listed although the file is missing; Fetch writes it before the
                // paths are handed out.
                if (!IsFile(local) && c.dbFetch->IndexOf(it) < 0) c.dbFetch->Add(it);
            } else {
                std::vector<std::wstring> below;
                // A folder contributes the files that are on disk now. Its missing objects are not
                // queued for fetching.
                SqlFilesBelow(local, below);
                for (const std::wstring& f : below) add(f);
            }
        }
    } else {
        // Repository items are read under their manager's lock. If it is held elsewhere, no drag
        // starts. The loop below leaves an item with continue and not with return, so the Unlock
        // after it is reached.
        if (!RepoAlive() || !p->repo_obj_manager->TryLock()) return nullptr;
        c.repoFetch = NewEngineItems();
        for (PVirtualNode n : m.SelectedNodes()) {
            TSCSRepTreeItem* it = RepItemOfNode(n);
            if (!it) continue;
            const std::wstring local = ExcludeTrailingSlash(p->RepToLocalPath(it->Path()));
            if (local.empty()) continue;
            if (it->is_file) {
                add(local);
                if (!IsFile(local) && c.repoFetch->FindPath(it->Path()) < 0) {
                    TSCSEngineItem* e = c.repoFetch->AddItem();
                    e->path = it->Path();
                    e->name = it->name;
                    e->is_file = true;
                }
            } else {
                std::vector<std::wstring> below;
                SqlFilesBelow(local, below);
                for (const std::wstring& f : below) add(f);
            }
        }
        p->repo_obj_manager->Unlock();
    }
    if (c.files.empty()) return nullptr;
    Trace(L"Repository Browser: drag of " + std::to_wstring(c.files.size()) + L" file(s)", 1);
    return new TscsDataObject(db, std::move(c));
}

// Copies what the drop rules need out of a tree item, so they can run after the lock is released.
// For a repository node the caller holds that lock. Blank space and placeholder nodes leave has
// unset.
TDropItem TfmSCSBrowser::DropItemOf(bool db, PVirtualNode node) {
    TDropItem d;
    TSCSTreeItem* it =
        db ? static_cast<TSCSTreeItem*>(DBItemOfNode(node)) : static_cast<TSCSTreeItem*>(RepItemOfNode(node));
    if (!it) return d;
    d.has = true;
    d.path = it->Path();
    d.name = it->name;
    if (const TSCSTreeItem* parent = it->Parent()) {
        d.parentPath = parent->Path();
        d.parentName = parent->name;
    }
    if (db) {
        // The kind and the type-folder mark are filled for database items only; a repository item
        // sets just leaf.
        auto* x = static_cast<TSCSDBTreeItem*>(it);
        d.leaf = x->FNodeType == nt_Object;
        d.typeFolder = x->FNodeType == nt_Type;
        d.kind = x->obj_type;
    } else {
        d.leaf = static_cast<TSCSRepTreeItem*>(it)->is_file;
    }
    return d;
}

// Gathers the facts about source, target and mouse position, and leaves the decision to
// ScsDropAccepted.
bool TfmSCSBrowser::tvDragOver(TVirtualStringTree& tv, IDataObject* data, PVirtualNode node, TVTDropMode mode) {
    TSCSProject* p = Prj();
    if (!p) return false;
    TDropCtx c;
    c.ontoDb = &tv == tvDB;
    // DragSource counts only if the data is the browser's own object; otherwise the drag is from
    // outside, whatever the mark says.
    c.from = TscsDataObject::Live(data) ? TScsDragFrom(DragSource.load()) : dfOutside;
    c.mode = mode == dmAbove ? sdmAbove : mode == dmBelow ? sdmBelow : mode == dmOnNode ? sdmOnto : sdmNowhere;
    c.projectPath = p->ProjectPath();
    // The repository tree's items are read under its lock, never waited for.
    const bool repoNeeded = !c.ontoDb || c.from == dfRepoTree;
    if (repoNeeded && (!RepoAlive() || !p->repo_obj_manager->TryLock())) return false;
    c.target = DropItemOf(c.ontoDb, node);
    if (c.from != dfOutside) {
        TVirtualStringTree* source = c.from == dfDbTree ? tvDB : tvRepos;
        const auto& sel = source->Model().SelectedNodes();
        // The first selected node stands for the whole selection in the rules.
        if (!sel.empty()) c.first = DropItemOf(c.from == dfDbTree, sel[0]);
    }
    // The context now holds copies, so the lock is not kept while the data object is asked for its
    // formats.
    if (repoNeeded) p->repo_obj_manager->Unlock();
    c.offersFiles = c.from == dfOutside && DataOffers(data, CF_HDROP);
    return ScsDropAccepted(c);
}

// A drag from the repository runs a transfer on that tree's selection, so neither the node nor the
// dragged files are used. Anything else is copied as files, and only onto a type folder.
void TfmSCSBrowser::tvDBDragDrop(IDataObject* data, PVirtualNode node) {
    TSCSProject* p = Prj();
    if (!p) return;
    if (TscsDataObject::Live(data) && DragSource.load() == dfRepoTree) {
        GetLatestSelected(true, false);
        return;
    }
    TSCSDBTreeItem* it = DBItemOfNode(node);
    if (it && it->FNodeType == nt_Type) tvAcceptFiles(DbItemLocalPath(*p, *it), data);
}

void TfmSCSBrowser::tvRepoDragDrop(IDataObject* data, PVirtualNode node) {
    TSCSProject* p = Prj();
    if (!p) return;
    if (TscsDataObject::Live(data) && DragSource.load() == dfDbTree) {
        UpdateRepoFromDB(false);
        return;
    }
    if (!RepoAlive() || !p->repo_obj_manager->TryLock()) return;
    TSCSRepTreeItem* it = RepItemOfNode(node);
    // A file node, or no node, gives an empty folder and the drop does nothing. The path is a
    // copy, so it stays valid after the unlock, and the file copying runs without the lock.
    const std::wstring folder = it && !it->is_file ? ExcludeTrailingSlash(p->RepToLocalPath(it->Path())) : L"";
    p->repo_obj_manager->Unlock();
    if (!folder.empty()) tvAcceptFiles(folder, data);
}

void TfmSCSBrowser::tvAcceptFiles(const std::wstring& folder, IDataObject* data) {
    if (folder.empty()) return;
    if (!IsDir(folder) && !ForceDirs(folder)) {
        ScsUi().Error(L"Failed to create directory " + folder);
        return;
    }
    std::vector<std::wstring> files;
    if (!DroppedFiles(data, files)) return;
    const std::wstring to = IncludeTrailingDelim(folder);
    int copied = 0;
    for (const std::wstring& f : files) {
        if (!ScsDroppedFileTaken(f)) continue;
        const std::wstring target = to + GetFileName(f);
        // A file dropped on the folder it already lies in is left alone.
        if (EqualIdentText(target, f)) continue;
        // Failed copies are not counted, so the traced number can be lower than the number of
        // files dropped.
        if (CopyFileTo(f, target, true)) ++copied;
    }
    // The workspace watcher notices the new files.
    Trace(L"Repository Browser: " + std::to_wstring(copied) + L" dropped file(s) copied into " + folder, 1);
}

} // namespace qv
