#include "docmng/DocManager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/FsPath.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/MyMask.h"

namespace qv {

namespace {

bool restoring = false, opening = false;

// Sets a flag for the life of a scope, and clears it on every way out.
struct TFlagScope {
    bool& f;
    explicit TFlagScope(bool& flag) : f(flag) { f = true; }
    ~TFlagScope() { f = false; }
};

// The index held open for a scope.
struct TIndexScope {
    TDocIndex& ix;
    bool ok;
    explicit TIndexScope(TDocIndex& i) : ix(i), ok(i.OpenIndex()) {}
    ~TIndexScope() {
        if (ok) ix.CloseIndex();
    }
};

int IntAttr(pugi::xml_node n, const char* name) { return n.attribute(name).as_int(0); }

bool IsDocNode(pugi::xml_node n) { return std::string_view(n.name()) == "document"; }

} // namespace

bool TDocumentManager::DocRestoring() { return restoring; }
bool TDocumentManager::DocOpening() { return opening; }

TDocumentManager::TDocumentManager(IDocHost& host, const TDocManagerOptions& opt, TDocManagerEnv env)
    : host_(host), opt_(opt), env_(std::move(env)), index_(env_.indexFile, env_.appName, std::move(env_.lock)) {
    if (!opt_.docFileMask.empty()) masks_ = std::make_unique<TMyMasks>(opt_.docFileMask);
    if (opt_.maxHistTime > 0) {
        const std::tm t = env_.localTime();
        std::tm copy = t;
        PurgeHistory(env_.historyDir, opt_.maxHistTime, static_cast<int64_t>(std::mktime(&copy)));
    }
    // The previous run's end is read before this run marks itself as running.
    if (TIndexScope s(index_); s.ok) {
        prevAbnormal_ = Attr(index_.RootNode(), "savekind") != L"0";
        SetAttr(index_.RootNode(), "savekind", L"1");
    }
}

TDocumentManager::~TDocumentManager() = default;

bool TDocumentManager::IsManagedDoc(const std::wstring& docName) const {
    if (docName.empty()) return false;
    return !masks_ || masks_->Matches(docName);
}

void TDocumentManager::Save(TDocSaveKind kind, bool closing) {
    if (host_.IsSingleEditor() && kind == dsvOpened && host_.Count() == 0) return;
    TIndexScope s(index_);
    if (!s.ok) return;
    pugi::xml_node root = index_.RootNode();
    const bool end = kind != dsvBackup && closing;
    SetAttr(root, "savekind", end ? L"0" : L"1");
    for (pugi::xml_node d = root.last_child(); d;) {
        pugi::xml_node prev = d.previous_sibling();
        if (Attr(d, "file").empty())
            root.remove_child(d);
        else
            SetAttr(d, "opened", L"0");
        d = prev;
    }
    TDocItemPtr current = host_.IsSingleEditor() ? host_.Current() : nullptr;
    for (int i = host_.Count(); i >= 1; --i) {
        try {
            TDocItemPtr doc = host_.Get(i);
            if (!doc) continue;
            const std::wstring file = doc->FileName();
            // The element is written anew; a lock the user set stays with it.
            const bool locked = Attr(index_.FindDocNode(file), "locked") == L"1";
            index_.RemoveDocNode(file);
            IDocTab* tab = FindTarget(doc, true);
            pugi::xml_node node = AddDocNode(*doc);
            if (node && locked) SetAttr(node, "locked", L"1");
            if (tab && node) TargetState(*tab, node, true, kind != dsvBackup);
        } catch (...) { // seam-check: allow empty-catch — a failing host document skips only itself
        }
    }
    if (current) current->Activate();
    if (!opt_.keepUnsaved && kind == dsvAll) {
        for (pugi::xml_node d = root.last_child(); d;) {
            pugi::xml_node prev = d.previous_sibling();
            if (IsDocNode(d) && Attr(d, "opened") == L"0" && IsNewFile(Attr(d, "file"))) {
                DeleteRevisions(env_.historyDir, Attr(d, "file"));
                root.remove_child(d);
            }
            d = prev;
        }
    }
}

bool TDocumentManager::SaveDialog() {
    if (saveDialogShowing_) return false;
    std::vector<std::unique_ptr<TDocFileInfo>> list;
    for (int i = 1; i <= host_.Count(); ++i) {
        TDocItemPtr doc;
        std::wstring fileName;
        try {
            doc = host_.Get(i);
            fileName = doc ? doc->FileName() : std::wstring();
            if (fileName.empty() || doc->Saved()) continue;
        } catch (...) { // seam-check: allow empty-catch — a document the host cannot describe is not listed
            continue;
        }
        auto info = std::make_unique<TDocFileInfo>(fileName);
        info->dispName = doc->Name();
        if (info->dispName.empty()) info->dispName = DocNamePart(fileName);
        if (IsNewFile(fileName)) info->status |= TDocFileInfo::stNew, info->selectId = -1, info->fileTime = 0;
        info->status |= TDocFileInfo::stOpened;
        if (IDocTab* tab = FindTarget(doc, true)) {
            const std::wstring text = tab->Text();
            info->fileSize = static_cast<uint32_t>(text.size());
            if (IsNewFile(fileName) && text.empty()) continue;
        } else {
            info->fileSize = 0xFFFFFFFFu;
        }
        list.push_back(std::move(info));
    }
    if (list.empty() || !env_.saveDialog) {
        Save(dsvAll);
        return true;
    }
    saveDialogShowing_ = true;
    const int r = env_.saveDialog(list);
    saveDialogShowing_ = false;
    if (r == 0) {
        // The close was cancelled: the host keeps running, so its tabs are saved as running.
        Save(dsvAll, false);
        return false;
    }
    return true; // the dialog saved the states before it closed any document
}

bool TDocumentManager::SaveDocument(TDocFileInfo& d) {
    TDocItemPtr doc = FindDocument(d.fileName);
    if (!doc) return true;
    doc->Save();
    if (!doc->Saved()) return false;
    d.status = static_cast<uint8_t>((d.status | TDocFileInfo::stSaved) & ~TDocFileInfo::stNew);
    d.SetFileName(doc->FileName());
    d.dispName = DocNamePart(d.fileName);
    return true;
}

bool TDocumentManager::SaveAndClose(std::vector<std::unique_ptr<TDocFileInfo>>& list, bool saveChosen,
                                    const std::function<void(const std::wstring&)>& status) {
    const auto say = [&](const std::wstring& s) {
        if (status) status(s);
    };
    const auto unsaved = [](const TDocFileInfo& d) { return !(d.status & TDocFileInfo::stSaved); };
    if (saveChosen)
        for (auto& d : list) {
            if (!unsaved(*d) || d->selectId < 0) continue;
            say(L"Saving: " + d->fileName);
            // A save the user abandoned (Save As cancelled) leaves it unsaved: nothing closes.
            if (!SaveDocument(*d)) return false;
        }
    say(L"Save document states");
    Save(dsvAll);
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        TDocFileInfo& d = **it;
        if (saveChosen && !(unsaved(d) && d.selectId < 0)) continue;
        if (TDocItemPtr doc = FindDocument(d.fileName)) {
            say(L"Closing: " + d.fileName);
            try {
                doc->Close();
            } catch (...) { // seam-check: allow empty-catch — a document that will not close stays open, its text kept
            }
        }
    }
    return true;
}

void TDocumentManager::DocumentSaved(const TDocItemPtr& doc, bool bSave) {
    if (!doc) return;
    IDocTab* tab = FindTarget(doc, true);
    if (!tab) return;
    const std::wstring newFile = doc->FileName();
    if (!EqualIdentText(tab->srcFileName, newFile) && IsNewFile(tab->srcFileName)) {
        RenameRevisions(env_.historyDir, tab->srcFileName, newFile);
        index_.RemoveDocNode(tab->srcFileName);
        tab->lastBackup.clear();
        tab->ownBackup.clear();
    }
    TargetState(*tab, {}, bSave);
}

TDocItemPtr TDocumentManager::FindDocument(const std::wstring& docFile) {
    try {
        for (int i = 1; i <= host_.Count(); ++i)
            if (TDocItemPtr d = host_.Get(i); d && EqualIdentText(d->FileName(), docFile)) return host_.Get(i);
    } catch (...) { // seam-check: allow empty-catch — a host that fails here has no such document
    }
    return nullptr;
}

TDocItemPtr TDocumentManager::FindDocument(IDocTab& tab) {
    const std::wstring caption = tab.CaptionText();
    for (int i = 1; i <= host_.Count(); ++i) {
        TDocItemPtr d = host_.Get(i);
        if (!d) continue;
        const uintptr_t h = d->Handle();
        if (h == tab.Window() || (h == 0 && EqualIdentText(d->Caption(), caption))) return d;
    }
    return nullptr;
}

IDocTab* TDocumentManager::FindTarget(const TDocItemPtr& doc, bool doActivate) {
    if (!doc) return nullptr;
    if (host_.IsSingleEditor() && doActivate) doc->Activate();
    const uintptr_t h = doc->Handle();
    const std::wstring caption = h == 0 ? doc->Caption() : std::wstring();
    for (IDocTab* t : host_.Tabs())
        if (h ? t->Window() == h : EqualIdentText(t->CaptionText(), caption)) return t;
    return nullptr;
}

IDocTab* TDocumentManager::FindTarget(const std::wstring& docFile) {
    if (host_.IsSingleEditor()) {
        TDocItemPtr d = FindDocument(docFile);
        return d ? FindTarget(d, true) : nullptr;
    }
    for (IDocTab* t : host_.Tabs())
        if (EqualIdentText(t->srcFileName, docFile)) return t;
    return nullptr;
}

pugi::xml_node TDocumentManager::AddDocNode(IDocItem& doc) {
    const std::wstring fileName = doc.FileName();
    if (!IsManagedDoc(fileName)) return {};
    pugi::xml_node n = index_.RootNode().append_child("document");
    SetAttr(n, "name", doc.Name());
    SetAttr(n, "file", fileName);
    SetAttr(n, "saved", doc.Saved() ? L"1" : L"0");
    SetAttr(n, "opened", L"1");
    SetAttr(n, "pid", std::to_wstring(env_.pid));
    addedHere_.push_back(fileName);
    return n;
}

void TDocumentManager::LockDocNode(const std::wstring& docFile, bool locked) {
    TIndexScope s(index_);
    if (!s.ok) return;
    if (pugi::xml_node n = index_.FindDocNode(docFile)) SetAttr(n, "locked", locked ? L"1" : L"0");
}

void TDocumentManager::RemoveDocNode(const std::wstring& docFile) {
    TIndexScope s(index_);
    if (s.ok) index_.RemoveDocNode(docFile);
}

std::wstring TDocumentManager::CurrentRevisionOf(const std::wstring& docFile) const {
    TDocFileInfo info(docFile);
    info.FindRevisions(env_.historyDir);
    return info.revisions.empty() ? std::wstring() : info.revisions.front()->fileName;
}

void TDocumentManager::TargetState(IDocTab& tab, pugi::xml_node docNode, bool bSave, bool closing) {
    TIndexScope s(index_);
    if (!s.ok) return;
    if (docNode) {
        tab.srcFileName = Attr(docNode, "file");
    } else {
        TDocItemPtr doc = FindDocument(tab);
        if (doc) {
            tab.srcFileName = doc->FileName();
            docNode = index_.FindDocNode(tab.srcFileName);
            if (!docNode) docNode = AddDocNode(*doc);
        }
        if (!docNode) return;
    }
    std::error_code ec;
    std::filesystem::create_directories(FsPath(env_.historyDir), ec);
    if (host_.IsSingleEditor()) tab.lastBackup.clear();
    // A current revision of another document is never this one's.
    if (!tab.lastBackup.empty() && !StartsAsciiText(DocNamePart(tab.lastBackup), RevisionPrefix(tab.srcFileName)) &&
        !StartsAsciiText(DocNamePart(tab.lastBackup), LegacyRevisionPrefix(tab.srcFileName)))
        tab.lastBackup.clear();
    if (tab.lastBackup.empty() && !Attr(docNode, "lastbackup").empty())
        tab.lastBackup = env_.historyDir + Attr(docNode, "lastbackup");
    if (!DocFileExists(tab.lastBackup)) tab.lastBackup.clear();
    if (tab.lastBackup.empty()) tab.lastBackup = CurrentRevisionOf(tab.srcFileName);
    if (bSave && Attr(docNode, "locked") != L"1") WriteRevision(tab, closing);
    if (const std::wstring name = DocNamePart(tab.lastBackup); Attr(docNode, "lastbackup") != name)
        SetAttr(docNode, "lastbackup", name);
    if (bSave) {
        WriteState(tab, docNode);
    } else {
        ApplyNodeState(tab, docNode);
        if (Attr(docNode, "opened") != L"1") SetAttr(docNode, "opened", L"1");
    }
}

void TDocumentManager::WriteRevision(IDocTab& tab, bool force) {
    const std::wstring text = tab.Text();
    const uint32_t now = env_.tick();
    const int interval = tab.StoreStates();
    bool due = tab.lastBackupTime == 0 ||
               static_cast<int32_t>(now - tab.lastBackupTime) > static_cast<int32_t>(interval * 60000);
    int n = 0;
    bool changed = true;
    if (!tab.lastBackup.empty()) {
        n = RevisionNumberOf(tab.lastBackup);
        if (n >= 99999) n = 0;
        if (force || due || text.size() < 51200) {
            std::wstring old;
            changed = !ReadRevisionFile(tab.lastBackup, old) || old != text;
        } else {
            changed = false;
        }
    }
    if (!changed || text.empty()) return;
    // Only a revision this process wrote for this very document may be replaced.
    const bool own =
        !tab.lastBackup.empty() && tab.lastBackup == tab.ownBackup && EqualIdentText(tab.ownBackupDoc, tab.srcFileName);
    due = due || n == 0 || !own;
    if (due) n = NextRevisionNumber(n);
    const std::wstring fileName = env_.historyDir + RevisionFileName(RevisionPrefix(tab.srcFileName), env_.localTime(),
                                                                     env_.pid, n, DocExtension(tab.srcFileName));
    if (!WriteRevisionFile(fileName, text)) return;
    if (due) {
        tab.lastBackupTime = now ? now : 1;
    } else if (fileName != tab.lastBackup) {
        std::error_code ec;
        std::filesystem::remove(FsPath(tab.lastBackup), ec);
    }
    tab.lastBackup = fileName;
    tab.ownBackup = fileName;
    tab.ownBackupDoc = tab.srcFileName;
}

void TDocumentManager::WriteState(IDocTab& tab, pugi::xml_node node) {
    const TTabState st = tab.State();
    if (opt_.docSavePos) {
        pugi::xml_node s = node.append_child("selection");
        s.append_attribute("spos") = st.spos;
        s.append_attribute("sline") = st.sline;
        s.append_attribute("epos") = st.epos;
        s.append_attribute("eline") = st.eline;
        s.append_attribute("topline") = st.topline;
    }
    if (opt_.docSaveBM) {
        pugi::xml_node b = node.append_child("bookmarks");
        std::vector<std::pair<int, int>> marks = st.bookmarks;
        std::sort(marks.begin(), marks.end());
        for (const auto& [id, line] : marks) {
            if (id < 0 || id > 9) continue;
            pugi::xml_node m = b.append_child("bookmark");
            m.append_attribute("id") = id;
            m.append_attribute("line") = line;
        }
    }
    if (opt_.docSaveTools) {
        if (st.dockTools) {
            pugi::xml_node d = node.append_child("dockleft");
            d.append_attribute("tools") = st.dockTools;
            if (st.dockTools & 8) d.append_attribute("dbexplorer") = st.explorerState;
            if (st.dockTools & 1) SetAttr(d, "sqlstructure", st.structureState);
        }
        if (st.bottomTools & 16) node.append_child("dockbottom").append_attribute("tools") = 16;
    }
    SetAttr(node, "conninfo", ConnInfoWithoutSecrets(st.connInfo));
}

void TDocumentManager::ApplyNodeState(IDocTab& tab, pugi::xml_node node) {
    TTabState st;
    st.connInfo = Attr(node, "conninfo");
    if (pugi::xml_node d = node.child("dockleft")) {
        st.dockTools = IntAttr(d, "tools");
        st.explorerState = IntAttr(d, "dbexplorer");
        st.structureState = Attr(d, "sqlstructure");
    }
    if (pugi::xml_node d = node.child("dockbottom")) st.bottomTools = IntAttr(d, "tools");
    for (pugi::xml_node m : node.child("bookmarks").children("bookmark"))
        st.bookmarks.emplace_back(IntAttr(m, "id"), IntAttr(m, "line"));
    pugi::xml_node sel = node.child("selection");
    st.spos = IntAttr(sel, "spos"), st.sline = IntAttr(sel, "sline"), st.epos = IntAttr(sel, "epos");
    st.eline = IntAttr(sel, "eline"), st.topline = IntAttr(sel, "topline");
    tab.ApplyState(st, opt_.docSavePos && sel, opt_.docSaveBM && node.child("bookmarks"), opt_.docSaveTools);
}

void TDocumentManager::GetDocumentInfos(std::vector<std::unique_ptr<TDocFileInfo>>& list, bool& bAbnormal,
                                        bool onlyOpened) {
    bAbnormal = false;
    {
        TIndexScope s(index_);
        if (!s.ok) return;
        bAbnormal = prevAbnormal_;
        for (pugi::xml_node d = index_.RootNode().last_child(); d; d = d.previous_sibling()) {
            if (!IsDocNode(d)) continue;
            const bool opened = Attr(d, "opened") == L"1";
            if (onlyOpened && !opened) continue;
            auto info = std::make_unique<TDocFileInfo>(Attr(d, "file"));
            if (onlyOpened) info->status |= TDocFileInfo::stOpened;
            if (IsNewFile(info->fileName)) info->status |= TDocFileInfo::stNew;
            if (Attr(d, "saved") == L"1") info->status |= TDocFileInfo::stSaved;
            if (Attr(d, "locked") == L"1") info->status |= TDocFileInfo::stLocked;
            info->dispName = Attr(d, "name");
            if (info->dispName.empty()) info->dispName = DocNamePart(info->fileName);
            info->processID = d.attribute("pid").as_uint(0);
            const std::wstring conn = Attr(d, "conninfo");
            for (size_t a = 0; a <= conn.size() && !conn.empty();) {
                const size_t b = std::min(conn.find(L';', a), conn.size());
                info->connInfo.push_back(conn.substr(a, b - a));
                a = b + 1;
            }
            info->FindRevisions(env_.historyDir);
            const bool exists = info->status & TDocFileInfo::stExists;
            if (!exists && info->revisions.empty()) continue;
            const bool saved = info->status & TDocFileInfo::stSaved;
            if (!info->revisions.empty() &&
                (IsNewFile(info->fileName) || !exists || (!saved && (bAbnormal || opt_.restoreLast))))
                info->selectId = 1;
            list.push_back(std::move(info));
        }
    }
    if (onlyOpened) return;
    size_t pos = 0;
    for (int i = 1; i <= host_.Count(); ++i) {
        TDocItemPtr doc = host_.Get(i);
        if (!doc) continue;
        const std::wstring f = doc->FileName();
        for (size_t j = pos; j < list.size(); ++j)
            if (EqualIdentText(list[j]->fileName, f)) {
                if (j > pos) {
                    auto item = std::move(list[j]);
                    list.erase(list.begin() + static_cast<ptrdiff_t>(j));
                    list.insert(list.begin() + static_cast<ptrdiff_t>(pos), std::move(item));
                }
                list[pos]->status |= TDocFileInfo::stOpened;
                if (doc->Saved())
                    list[pos]->status |= TDocFileInfo::stSaved;
                else
                    list[pos]->status &= uint8_t(~TDocFileInfo::stSaved);
                ++pos;
                break;
            }
    }
}

void TDocumentManager::DoRestore(int processes) {
    if (processes >= 2) {
        EnableHistoryTimer();
        return;
    }
    if (opt_.pmtRestore == 2 && env_.restoreDialog)
        RestoreWithDialog();
    else
        RestoreOpenedTabs(opt_.pmtRestore != 0);
}

void TDocumentManager::RestoreWithDialog() {
    std::vector<std::unique_ptr<TDocFileInfo>> list;
    bool abnormal = false;
    GetDocumentInfos(list, abnormal, true);
    if (list.empty()) {
        EnableHistoryTimer();
        return;
    }
    if (env_.restoreDialog(list, abnormal ? kRestorePromptAbnormal : kRestorePromptNormal)) RestoreTabs(list);
}

void TDocumentManager::RestoreTabs(std::vector<std::unique_ptr<TDocFileInfo>>& list) {
    {
        TFlagScope r(restoring);
        for (auto& info : list) RestoreTab(*info, false);
    }
    EnableHistoryTimer();
}

void TDocumentManager::RestoreTab(TDocFileInfo& info, bool asNew) {
    if (info.selectId < 0) return;
    TDocItemPtr doc;
    bool applyState = true;
    const bool exists = info.status & TDocFileInfo::stExists;
    {
        TFlagScope o(opening);
        std::wstring revFile;
        if (info.selectId == 0 && asNew)
            revFile = info.fileName;
        else if (info.selectId > 0 && info.selectId <= static_cast<int>(info.revisions.size()))
            revFile = info.revisions[static_cast<size_t>(info.selectId - 1)]->fileName;
        if (asNew) {
            doc = host_.New();
        } else if (TDocItemPtr open = FindDocument(info.fileName)) {
            try {
                open->Activate();
            } catch (...) { // seam-check: allow empty-catch — bringing an open tab forward is a courtesy
            }
            applyState = false;
            doc = open;
            revFile.clear();
        } else if (!exists || (info.status & TDocFileInfo::stNew)) {
            doc = host_.New();
            if (doc && !info.dispName.empty()) doc->SetName(info.dispName);
        } else {
            doc = host_.Open(info.fileName);
        }
        std::wstring text;
        if (doc && DocFileExists(revFile) && ReadRevisionFile(revFile, text)) doc->SetText(text);
        if (doc && !exists && applyState) {
            TIndexScope s(index_);
            if (s.ok) {
                const std::wstring newFile = doc->FileName();
                RenameRevisions(env_.historyDir, info.fileName, newFile);
                if (pugi::xml_node n = index_.FindDocNode(info.fileName)) {
                    SetAttr(n, "file", newFile);
                    SetAttr(n, "lastbackup", L"");
                }
            }
        }
    }
    if (doc && applyState)
        if (IDocTab* tab = FindTarget(doc, true)) TargetState(*tab, {}, false);
    if (!host_.IsSingleEditor()) host_.PumpMessages();
}

bool TDocumentManager::RestoreOpenedTabs(bool prompt) {
    {
        TFlagScope r(restoring);
        // The host's painting stops from the first tab opened (after any question) to the end.
        struct TRestoreScope {
            IDocHost& h;
            bool begun = false;
            explicit TRestoreScope(IDocHost& host) : h(host) {}
            void Begin() {
                if (!begun) h.BeginRestore();
                begun = true;
            }
            ~TRestoreScope() {
                if (!begun) return;
                try {
                    h.EndRestore();
                } catch (...) { // seam-check: allow empty-catch — the editor paints again on its next change
                }
            }
        } paint(host_);
        TIndexScope s(index_);
        if (s.ok) {
            const bool abnormal = prevAbnormal_;
            pugi::xml_node root = index_.RootNode();
            for (pugi::xml_node d = root.last_child(); d; d = d.previous_sibling()) {
                if (!IsDocNode(d) || Attr(d, "opened") == L"0") continue;
                const std::wstring file = Attr(d, "file");
                // A tab the host already showed when the manager came wrote its element itself:
                // it is open, not one to bring back (a second, empty tab).
                if (Attr(d, "pid") == std::to_wstring(env_.pid) &&
                    std::any_of(addedHere_.begin(), addedHere_.end(),
                                [&](const std::wstring& f) { return EqualIdentText(f, file); }))
                    continue;
                const bool isNew = file.empty() || IsNewFile(file);
                const bool exists = !isNew && DocFileExists(file);
                const bool putText = isNew || (abnormal && Attr(d, "saved") == L"0");
                std::wstring backup =
                    Attr(d, "lastbackup").empty() ? std::wstring() : env_.historyDir + Attr(d, "lastbackup");
                if (!DocFileExists(backup)) backup = CurrentRevisionOf(file);
                // A file deleted since comes back as a new document when a revision holds its text.
                const bool recreate = !isNew && !exists && !backup.empty();
                if (!exists && !isNew && !recreate) continue;
                if (prompt) {
                    if (!env_.askYesNo || !env_.askYesNo(abnormal ? kRestorePromptAbnormal : kRestorePromptNormal))
                        return false;
                    prompt = false;
                }
                TDocItemPtr doc;
                paint.Begin();
                {
                    TFlagScope o(opening);
                    if (isNew || recreate) {
                        doc = host_.New();
                        if (doc && !Attr(d, "name").empty()) doc->SetName(Attr(d, "name"));
                    } else {
                        doc = host_.Open(file);
                    }
                    if (doc) {
                        std::wstring text;
                        if ((putText || recreate) && DocFileExists(backup) && ReadRevisionFile(backup, text))
                            doc->SetText(text);
                        if (isNew || recreate) {
                            const std::wstring newFile = doc->FileName();
                            RenameRevisions(env_.historyDir, file, newFile);
                            SetAttr(d, "file", newFile);
                            SetAttr(d, "lastbackup", L"");
                        }
                    }
                }
                if (doc)
                    if (IDocTab* tab = FindTarget(doc, true)) TargetState(*tab, d, false);
                if (!host_.IsSingleEditor()) host_.PumpMessages();
            }
        }
    }
    EnableHistoryTimer();
    return true;
}

} // namespace qv
