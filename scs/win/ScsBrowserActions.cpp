// The repository browser's commands: its menus, the enable rule and the work of each action,
// and the procedures that gather the trees' selections.
#include <algorithm>

#include "assist/cache/AssistUnit.h"
#include "foundation/CommandTable.h"
#include "foundation/Global.h"
#include "foundation/LogUnit.h"
#include "foundation/MySysUtils.h"
#include "foundation/MySysUtilsEx.h"
#include "foundation/TextRules.h"
#include "foundation/prefs/PrefsRoot.h"
#include "foundation/win/MyShellApi.h"
#include "scs/ScsCommand.h"
#include "scs/ScsProject.h"
#include "scs/ScsTasks.h"
#include "scs/ScsUtils.h"
#include "scs/win/ScsBrowserForm.h"
#include "scs/win/ScsConnectForm.h"
#include "scs/win/ScsDbCommitForm.h"
#include "scs/win/ScsScheduleForm.h"
#include "scs/win/ScsSmallForms.h"
#include "foundation/prefs/ToolPrefs.h"
#include "ui/ScsPictures.h"
#include "ui/vcl/win/ImgList.h"
#include "ui/win/DrawnImages.h"

namespace qv {

namespace {

// Read anew at each use: the actions' lambdas run long after BuildMenus made them, and the project
// may have been closed or replaced by then, so they ask for it here and do not capture the
// pointer.
TSCSProject* Prj() { return SCSProject.load(); }

// The index is the bit that AddStates toggles in ignoreRepoStates, so entries cannot be reordered
// on their own. The nullptr at 5 gets no menu item but keeps 6 and 7 at their bits.
const wchar_t* const kRepoStates[8] = {
    L"Missing (Found in Repository Only)",        L"Not Modified",
    L"Modified (More Recent in Workspace)",       L"New Unversioned (Found in Workspace Only)",
    L"Out of Date (Newer File is in Repository)", nullptr,
    L"Deleted (Deleted from Workspace)",          L"Conflicting (Changed in Both Places)"};
// The same eight bit positions seen from the database side, for ignoreDBStates. Here index 5 has a
// name, so all eight get a menu item.
const wchar_t* const kDbStates[8] = {L"New in Database",      L"Not Modified",         L"Modified in Workspace",
                                     L"New in Workspace",     L"Modified in Database", L"Deleted in Database",
                                     L"Deleted in Workspace", L"Conflicting"};

// A sink that opens a workspace file once the operation that writes it ends.
class TOpenWhenDone final : public TSCSEngineEvents {
public:
    explicit TOpenWhenDone(std::wstring file) : TSCSEngineEvents(nullptr, false), FFile(std::move(file)) {}
    // The opening is handed to the project's Synchronize and not done in the callback itself. The
    // closure holds a copy of the file name and not this sink, so it does not depend on the sink
    // still existing when it runs.
    void OnComplete() override {
        if (TSCSProject* p = Prj())
            p->Synchronize([f = FFile] {
                // The project is fetched a second time because it may have closed between the
                // queuing and the run. IsFile covers an operation that ended without writing the
                // file: then nothing opens.
                if (TSCSProject* q = Prj(); q && IsFile(f)) q->OpenFile(f);
            });
    }

private:
    std::wstring FFile;
};

} // namespace

TfmSCSBrowser::TAction* TfmSCSBrowser::Act(const std::wstring& caption, bool db, std::function<bool()> enabled,
                                           std::function<void()> run) {
    // Each action is held by a unique_ptr, so its address stays the same when the vector grows.
    // The menu and tool bar handlers keep that raw pointer, which means an action must stay in the
    // list as long as they exist. The image index starts at -1 until BuildMenus assigns one.
    actions.push_back(
        std::make_unique<TAction>(TAction{caption, db, std::move(enabled), std::move(run), {}, {}, -1, {}}));
    return actions.back().get();
}

TfmSCSBrowser::TAction* TfmSCSBrowser::FindAct(const std::wstring& caption, bool db) {
    // Both parts of the key are needed, since captions such as "Undo", "Edit...", "Schedule..."
    // and "Show Differences" exist on both sides: "Undo" with db false finds the repository's
    // action, with db true the database's. BuildToolbars finds its actions this way too, so a
    // caption changed in one place must be changed in the other.
    for (auto& a : actions)
        if (a->caption == caption && a->db == db) return a.get();
    return nullptr;
}

TMenuItem* TfmSCSBrowser::NewItem(TMenuItem* parent, const std::wstring& caption, TNotifyEvent click) {
    // The form owns the item, so nobody deletes it by hand. A null click is right for submenus and
    // for "-", the separator.
    auto* mi = new TMenuItem(this);
    mi->FCaption = caption;
    mi->OnClick = std::move(click);
    parent->Add(mi);
    return mi;
}

// A nullptr in acts becomes a separator. One action may be passed for several menus; each call
// makes a new item and records it in the action's items, through which UpdateActions and the check
// marks reach every copy.
void TfmSCSBrowser::AddItems(TMenuItem* parent, const std::vector<TAction*>& acts) {
    for (TAction* a : acts) {
        if (!a) {
            NewItem(parent, L"-", nullptr);
            continue;
        }
        TMenuItem* mi = NewItem(parent, a->caption, [this, a](TObject*) {
            // The rule is asked again at the click, because the selection or the project may have
            // changed since UpdateActions last set the item's enabled state.
            if (a->enabled()) a->run();
        });
        a->items.push_back(mi);
    }
}

// Needs the side's popup menu to exist already, as it sets that menu's OnPopup at the end; a
// second call for the same side would replace the first one's handler.
TMenuItem* TfmSCSBrowser::AddStates(TMenuItem* parent, bool db) {
    TMenuItem* sub = NewItem(parent, L"Show States", nullptr);
    // The reference is to a member of the form, so the handlers below may keep it after this
    // method has returned. A set bit means that the state is hidden.
    unsigned& set = db ? ignoreDBStates : ignoreRepoStates;
    // Shared because the popup handler outlives this call: its copy of the pointer keeps the list
    // of items and bits alive.
    auto states = std::make_shared<std::vector<std::pair<TMenuItem*, int>>>();
    for (int s = 0; s < 8; ++s) {
        const wchar_t* name = db ? kDbStates[s] : kRepoStates[s];
        if (!name) continue;
        states->push_back({NewItem(sub, name,
                                   [this, s, db, &set](TObject*) {
                                       // Flips one state's bit and leaves the others: with state 2
                                       // the set goes from 0 to 4 and, clicked again, back to 0.
                                       // The tree is filtered afterwards, as the set alone changes
                                       // nothing on screen.
                                       set ^= 1u << s;
                                       db ? FilterDBTree() : FilterRepoTree();
                                   }),
                           s});
    }
    NewItem(sub, L"-", nullptr);
    NewItem(sub, L"Show All States", [this, db, &set](TObject*) {
        set = 0;
        db ? FilterDBTree() : FilterRepoTree();
    });
    NewItem(sub, L"Invert States", [this, db, &set](TObject*) {
        // Flips all eight bits at once: with only state 1 hidden the set is 0x02 and becomes 0xFD,
        // so state 1 alone shows.
        set ^= 0xFF;
        db ? FilterDBTree() : FilterRepoTree();
    });
    // Each state is checked while it shows.
    (db ? pmDBMenu : pmReposMenu)->OnPopup = [states, &set](TObject*) {
        // The shift binds tighter than the &, so this tests bit s. With the set at 4, state 2
        // gives 4 >> 2 = 1 and is unchecked, while state 1 gives 2 & 1 = 0 and is checked.
        for (auto& [mi, s] : *states) mi->FChecked = !(set >> s & 1);
    };
    return sub;
}

// Makes the actions first, then the menus that refer to them, then the right-click handlers.
// BuildToolbars looks the actions up by caption and takes their images and hints, so it has to run
// after this.
void TfmSCSBrowser::BuildMenus() {
    // repo and dbr turn an action's id into its enable rule. The returned lambda gathers a new
    // context at each call, so the answer follows the selection of that moment and nothing has to
    // be invalidated.
    auto repo = [this](TRepoAction r) { return [this, r] { return RepoActionEnabled(r, RepoContext()); }; };
    auto dbr = [this](TDbAction r) { return [this, r] { return DbActionEnabled(r, DbContext()); }; };
    auto always = [] { return true; };
    // The first selected node's item, or nullptr when nothing is selected or the node has no item;
    // the actions that use it have to test for that.
    auto firstRepo = [this]() -> TSCSRepTreeItem* {
        const auto& s = tvRepos->Model().SelectedNodes();
        return s.empty() ? nullptr : RepItemOfNode(s[0]);
    };
    auto firstDb = [this]() -> TSCSDBTreeItem* {
        const auto& s = tvDB->Model().SelectedNodes();
        return s.empty() ? nullptr : DBItemOfNode(s[0]);
    };

    // ---- connections
    TAction* aConnect = Act(L"Connect To Repository...", true, always, [] {
        TSCSProject* p = Prj();
        TAssistManager* am = p ? p->am : nullptr;
        // Each link from the project to the preferences root may be missing, and the chain then
        // ends in a null root, with which no project is chosen. The browser is shown only after
        // SelectSCSProject succeeds.
        TPrefsRoot* root = am && am->pref ? dynamic_cast<TPrefsRoot*>(am->pref->root) : nullptr;
        if (root && SelectSCSProject(am, *root, nullptr)) ShowSCSBrowser();
    });
    TAction* aClose = Act(L"Close Project", true, always, [] { FreeSCSProject(); });

    // ---- repository side
    TAction* rGet =
        Act(L"Get Latest from Repository...", false, repo(raGetLatest), [this] { GetLatestSelected(false, false); });
    TAction* rCheckOut = Act(L"Check Out...", false, repo(raCheckOut), [this] { GetLatestSelected(false, true); });
    TAction* rCommit = Act(L"View/Commit Changes to Repository...", false, repo(raCommit), [this] {
        TSCSProject* p = Prj();
        // Parent folders are asked for with every engine but Git. New items are included, since a
        // commit is what brings them into the repository.
        ISCSEngineItems items = GetSelectedRepoItems(p->SCSType() != scsGIT, true);
        // With nothing gathered the commit covers the whole project: its path becomes the one
        // item.
        if (items->GetCount() == 0) {
            TSCSEngineItem* e = items->AddItem();
            e->path = p->ProjectPath();
        }
        p->Commit(*items, scckDialog, nullptr);
    });
    TAction* rLock = Act(L"Lock Items in Repository...", false, repo(raLock),
                         [this] { StartTask<TSCSTask_PrepareLock>(GetSelectedRepoItems(false, false)); });
    TAction* rDelete = Act(L"Delete...", false, repo(raDelete), [this] {
        Trace(L"Repository Browser: Start delete repository file", 1);
        ShowDeleteItems(GetSelectedRepoItems(false, true));
    });
    TAction* rFolder = Act(L"Create Folder ...", false, repo(raCreateFolder), [this] {
        const auto& sel = tvRepos->Model().SelectedNodes();
        std::wstring path;
        // One selected node decides the parent folder. A file hands over to its parent node, so
        // that the new folder lies beside the file; with none or several selected the path stays
        // empty. A parent node without an item ends the command.
        if (sel.size() == 1) {
            TSCSRepTreeItem* it = RepItemOfNode(sel[0]);
            if (it && it->is_file) it = RepItemOfNode(sel[0]->Parent());
            if (!it) return;
            path = it->Path();
        }
        ShowCreateFolder(path);
    });
    TAction* rUnlock = Act(L"Unlock Items in Repository", false, repo(raUnlock), [this] {
        StartTask<TSCSTask_Unlock>(GetSelectedRepoItems(false, false), NewProgressEvents(L"Unlocking in repository"));
    });
    TAction* rCmpDb = Act(L"Compare Repository to Database...", false, repo(raCompareToDb), [this] {
        StartTask<TSCSTask_CompareRepositoryToDB>(GetSelectedRepoItems(false, true),
                                                  NewProgressEvents(L"Comparing repository to database"));
    });
    TAction* rCmpWs = Act(L"Compare Repository to Workspace...", false, repo(raCompareToWs), [this] {
        StartTask<TSCSTask_CompareRepositoryToWS>(GetSelectedRepoItems(false, false),
                                                  NewProgressEvents(L"Comparing repository to workspace"));
    });
    TAction* rHist = Act(L"View History...", false, repo(raHistory), [this] {
        TSCSProject* p = Prj();
        ISCSEngineItems items = GetSelectedRepoItems(false, false);
        // Shows the history of the first gathered item, or of the project path when none was
        // gathered, there without its trailing slash.
        p->ShowRepHistory(items->GetCount() ? items->GetItem(0)->path : ExcludeTrailingSlash(p->ProjectPath()));
    });
    TAction* rDiff = Act(L"Show Differences", false, repo(raShowDiff), [firstRepo] {
        if (TSCSRepTreeItem* it = firstRepo()) Prj()->ShowDiff(it->Path(), L"-1", L"-1");
    });
    TAction* rEdit = Act(L"Edit...", false, repo(raEdit), [firstRepo] {
        if (TSCSRepTreeItem* it = firstRepo()) TSCSCommandExecutor::Run(*Prj(), cmdScsEditWorkspace, {}, 0, it);
    });
    TAction* rRoot = Act(L"Set Database Project Root", false, repo(raSetRoot), [firstRepo] {
        TSCSRepTreeItem* it = firstRepo();
        Prj()->ChangeProjectRoot(it ? it->Path() : L"");
    });
    TAction* rCleanup = Act(L"Cleanup", false, repo(raCleanup), [firstRepo] {
        TSCSRepTreeItem* it = firstRepo();
        if (!it) return;
        const std::wstring folder = Prj()->RepToLocalPath(it->Path());
        // Perforce's clean previews what it would revert or delete and asks first (the engine).
        StartTask<TSCSTask_Cleanup>(folder, NewProgressEvents(L"Cleanup " + folder));
    });
    TAction* rUndo = Act(L"Undo", false, repo(raUndo), [this] {
        static const wchar_t* const kUndoQuestion =
            L"Local changes of selected files will be lost after UNDO operation. Do you really want to proceed?";
        // Asked before the selection is gathered and the task started, so any answer but Yes
        // leaves the files as they are.
        if (ScsUi().Ask(kUndoQuestion, L"Confirm", scsmb::YesNo | scsmb::IconQuestion) != scsmb::IdYes) return;
        StartTask<TSCSTask_Undo>(GetSelectedRepoItems(false, false), NewProgressEvents(L"Undoing local changes"));
    });
    TAction* rPush = Act(L"Push Repository to Server", false, repo(raGitPush), [] { StartTask<TSCSTask_GITPush>(); });
    TAction* rPull = Act(L"Pull Repository from Server", false, repo(raGitPull), [] { StartTask<TSCSTask_GITPull>(); });
    TAction* rExport = Act(L"Export...", false, repo(raExport), [this, firstRepo] {
        std::wstring dir = Prj()->LocalDir();
        // dir goes in as the project's local folder, where the dialog starts, and comes back as
        // the folder picked. A cancelled dialog ends the export.
        if (!BrowseForFolder(Handle(), L"Select Directory", dir)) return;
        TSCSRepTreeItem* it = firstRepo();
        // A new item is not in the repository yet, so there is nothing to export for it. Without a
        // selected item the path passed on is empty.
        if (it && it->lc_status == olc_new) return;
        StartTask<TSCSTask_Export>(dir, it ? it->Path() : L"", NewProgressEvents(L"Exporting repository"));
    });
    TAction* rRefSel = Act(L"Refresh Selected Folders", false, repo(raRefreshSelected), [this] {
        StartTask<TSCSTask_Refresh>(GetSelectedRepoItems(false, false),
                                    NewProgressEvents(L"Refreshing repository folders"), true);
    });
    TAction* rRefresh = Act(L"Refresh Repository Tree", false, repo(raRefresh), [] {
        // Passes an empty item list and false, where Refresh Selected Folders passes its selection
        // and true.
        StartTask<TSCSTask_Refresh>(NewEngineItems(), NewProgressEvents(L"Refreshing repository tree"), false);
    });

    // ---- database side
    TAction* dEdit = Act(L"Edit...", true, dbr(daEdit), [firstDb] {
        TSCSDBTreeItem* it = firstDb();
        if (!it || it->FNodeType != nt_Object) return;
        TSCSProject* p = Prj();
        const std::wstring file = DbItemLocalPath(*p, *it);
        // An existing workspace file is opened as it is and not written again, which keeps local
        // edits.
        if (IsFile(file)) {
            p->OpenFile(file);
            return;
        }
        // The file is missing, so a list of just this object goes to the task that writes it from
        // the database. The opening is left to the TOpenWhenDone sink, since the file is there
        // only when that task has completed.
        IDBItemList items = p->CreateDBItems(L"", true, true);
        items->Add(it);
        StartTask<TSCSTask_DatabaseToWorkspace>(items, std::make_shared<TOpenWhenDone>(file), true, true);
    });
    TAction* dDiff = Act(L"Show Differences", true, dbr(daShowDiff), [firstDb] {
        if (TSCSDBTreeItem* it = firstDb()) Prj()->ShowDiff(*it);
    });
    TAction* dDelete = Act(L"Delete Object...", true, dbr(daDelete), [this, firstDb] {
        // Checked on the number of selected nodes, since firstDb would quietly take the first of
        // several. The tree is rebuilt only when DeleteDBObject reports success.
        if (tvDB->Model().SelectedNodes().size() != 1) {
            ScsUi().Error(L"Only one database object must be selected");
            return;
        }
        if (TSCSDBTreeItem* it = firstDb(); it && Prj()->DeleteDBObject(*it)) Prj()->RefreshTrees(rtDb | rtRebuild);
    });
    TAction* dToWs = Act(L"Update Workspace from Database...", true, dbr(daUpdateWsFromDb), [this] {
        IDBItemList items = GetSelectedDBItems(true, false);
        if (items->GetCount() == 0)
            ScsUi().Info(L"No database objects selected.");
        else
            Prj()->DBtoWS(items, true, false);
    });
    TAction* dCommit = Act(L"View/Commit Changes to Database...", true, dbr(daCommitToDb), [this] {
        if (!ShowDBCommit(GetSelectedDBItems(false, true), showSystem))
            ScsUi().Info(L"No changes found in the workspace.");
    });
    TAction* dUndo = Act(L"Undo", true, dbr(daUndo), [this] { DatabaseUndo(); });
    TAction* dFromRepo = Act(L"Update Database from Repository...", true, dbr(daUpdateDbFromRepo), [this] {
        // The work is given by the database list here, with the engine items empty.
        // GetLatestSelected starts the same task the other way round, with engine items and an
        // empty database list.
        StartTask<TSCSTask_DatabaseCommit>(NewEngineItems(), GetSelectedDBItems(false, true), true,
                                           NewProgressEvents(L""));
    });
    TAction* dToRepo =
        Act(L"Update Repository from Database...", true, dbr(daUpdateRepoFromDb), [this] { UpdateRepoFromDB(true); });
    TAction* dCmpRepo = Act(L"Compare Database to Repository...", true, dbr(daCompareToRepo),
                            [this] { Prj()->CompareDBtoRP(GetSelectedDBItems(true, true)); });
    TAction* dCmpWs = Act(L"Compare Database to Workspace...", true, dbr(daCompareToWs),
                          [this] { Prj()->CompareDBtoWS(GetSelectedDBItems(true, true)); });
    TAction* dSchedule = Act(L"Schedule...", true, dbr(daSchedule), [this] {
        IDBItemList items = GetSelectedDBItems(false, true);
        if (items->GetCount() > 0) ShowSCSSchedule(items, false);
    });
    TAction* rSchedule = Act(L"Schedule...", false, repo(raSchedule), [this] {
        TSCSProject* p = Prj();
        ISCSEngineItems items = GetSelectedRepoItems(false, false);
        IDBItemList list = p->CreateDBItems(L"", true, true);
        // Goes from the repository path to the local path to the database object. Items without
        // such an object drop out silently as long as one other remains; the warning comes when
        // the list ends up empty.
        for (int i = 0; i < items->GetCount(); ++i)
            if (TSCSDBTreeItem* d = p->FindDbObj(p->RepToLocalPath(items->GetItem(i)->path))) list->Add(d);
        if (list->GetCount() == 0)
            ScsUi().Warning(L"Selected repository items don't have associated database items.");
        else
            ShowSCSSchedule(list, true);
    });
    TAction* dRescan = Act(L"Rescan Database", true, dbr(daRescan), [this] {
        StartTask<TSCSTask_DatabaseRescan>(GetSelectedDBItems(true, false), NewProgressEvents(L"Rescan database"),
                                           showSystem);
    });
    TAction* dRefresh = Act(L"Refresh Database Tree", true, dbr(daRefresh), [] {
        Trace(L"Repository Browser: Start refresh DB tree", 1);
        Prj()->RefreshTrees(rtDb | rtRebuild);
        Trace(L"Repository Browser: Finish refresh DB tree", 1);
    });
    TAction* dSystem = Act(L"Show System Objects", true, always, [this] {
        showSystem = !showSystem;
        // The action looks itself up by caption, because dSystem has no value yet while this
        // lambda is being made. Its menu items are ticked by hand, as UpdateActions sets only the
        // enabled state.
        for (TMenuItem* mi : FindAct(L"Show System Objects", true)->items) mi->FChecked = showSystem;
        FilterDBTree();
    });

    TAction* dGroup = Act(
        L"Group By Schemas", true,
        [] {
            // Whether grouping is offered depends on the type of the connected database, so
            // without a project or a connection the action is disabled.
            TSCSProject* p = Prj();
            return p && p->Db() && GroupBySchemasEnabled(true, p->Db()->DbType());
        },
        [this] {
            groupBySchemas = !groupBySchemas;
            for (TMenuItem* mi : FindAct(L"Group By Schemas", true)->items) mi->FChecked = groupBySchemas;
            // The repository tree is refreshed too, as schema groups occur in both trees.
            Prj()->RefreshTrees(rtRepo | rtDb | rtViews);
        });
    // The merge of the focused tree's one object: its database text, its workspace file and the
    // repository's, in the settings' merge tool.
    TAction* dMerge = Act(
        L"3-way Merge...", true,
        [this] {
            TSCSProject* p = Prj();
            auto* group = p ? dynamic_cast<TSCSPrefs*>(p->pref->parent) : nullptr;
            const bool tool = group && !group->GetMergeTool().empty();
            // This action sits in both popup menus, so the keyboard focus tells which tree is
            // meant. With the focus elsewhere the rule is given mfNone and object stays false.
            HWND focus = ::GetFocus();
            const bool dbFocus = focus == tvDB->Handle(), repoFocus = focus == tvRepos->Handle();
            const auto& sel = (repoFocus ? tvRepos : tvDB)->Model().SelectedNodes();
            bool object = false;
            if (dbFocus && sel.size() == 1)
                object = DBItemOfNode(sel[0]) && DBItemOfNode(sel[0])->FNodeType == nt_Object;
            // RepoAlive comes first, so the nodes' items are read only while it holds. The item
            // must be both a file and a database object: a folder cannot be merged.
            if (repoFocus && sel.size() == 1)
                object = RepoAlive() && RepItemOfNode(sel[0]) && RepItemOfNode(sel[0])->is_db_object &&
                         RepItemOfNode(sel[0])->is_file;
            return MergeEnabled(tool, dbFocus ? mfDb : repoFocus ? mfRepo : mfNone, sel.size(), object);
        },
        [this] {
            // The focus is read again at the run, independently of what the enable rule saw, and
            // the tree that has it supplies its one object. The sizes are checked before sel[0] is
            // touched.
            HWND focus = ::GetFocus();
            const auto& dsel = tvDB->Model().SelectedNodes();
            const auto& rsel = tvRepos->Model().SelectedNodes();
            if (focus == tvDB->Handle() && dsel.size() == 1)
                Prj()->ShowDiff(DBItemOfNode(dsel[0]), nullptr);
            else if (focus == tvRepos->Handle() && rsel.size() == 1)
                Prj()->ShowDiff(nullptr, RepItemOfNode(rsel[0]));
            else
                Prj()->ShowDiff(nullptr, nullptr);
        });
    // The hints that differ from the captions.
    rCommit->hint = L"Commit Changes to Repository...";
    rDelete->hint = L"Delete";
    rExport->hint = L"Export Repository to Directory";
    dToWs->hint = L"Update  Workspace from Database...";
    dCommit->hint = L"Commit Changes to Database...";
    // The tool bars' pictures: the source-control pictures, then refresh, lock, unlock, delete.
    const int refresh = kScsImageCount, lock = refresh + 1, unlock = refresh + 2, del = refresh + 3;
    // The four indexes past kScsImageCount match the order in which BuildToolbars appends the
    // drawn pictures: unlock is kScsImageCount + 2 and is drawn as index 2 by DrawBrowserButton.
    // Actions not listed here keep the image -1.
    for (auto [a, image] : std::initializer_list<std::pair<TAction*, int>>{{rGet, spGetLatest},
                                                                           {rCommit, spCheckIn},
                                                                           {rLock, lock},
                                                                           {rUnlock, unlock},
                                                                           {rCmpDb, spCompareDbToRepository},
                                                                           {rCmpWs, spCompareWorkspaceToRepository},
                                                                           {rHist, spChangeHistory},
                                                                           {rDelete, del},
                                                                           {rRefresh, refresh},
                                                                           {rPush, spCheckIn},
                                                                           {rPull, spGetLatest},
                                                                           {rSchedule, spSchedule},
                                                                           {rCheckOut, spCheckOut},
                                                                           {dToWs, spUpdateWorkspaceFromDb},
                                                                           {dCommit, spCommitToDb},
                                                                           {dFromRepo, spUpdateDbFromRepository},
                                                                           {dToRepo, spUpdateRepositoryFromDb},
                                                                           {dCmpRepo, spCompareDbToRepository},
                                                                           {dCmpWs, spCompareDbToWorkspace},
                                                                           {dDelete, del},
                                                                           {dRefresh, refresh},
                                                                           {dSchedule, spSchedule}})
        a->image = image;

    mmMain = new TMainMenu(this);
    TMenuItem* mConn = NewItem(mmMain->Items(), L"Connections", nullptr);
    AddItems(mConn, {aConnect, nullptr, aClose});
    TMenuItem* mDb = NewItem(mmMain->Items(), L"Database", nullptr);
    AddItems(mDb, {dEdit,     dDiff,   nullptr,  dDelete, nullptr, dToWs,   dCommit, nullptr, dFromRepo, dToRepo,
                   dSchedule, nullptr, dCmpRepo, dCmpWs,  nullptr, dSystem, dGroup,  nullptr, dRescan,   dRefresh});
    // Sets the first tick, as the action's own handler does so only after a click. It has to
    // follow the AddItems call above, since the action has no menu items before.
    for (TMenuItem* mi : dGroup->items) mi->FChecked = groupBySchemas;
    TMenuItem* mRepo = NewItem(mmMain->Items(), L"Repository", nullptr);
    AddItems(mRepo,
             {rRoot, rFolder, nullptr, rEdit,   rDelete, rDiff,  nullptr, rCommit,   rGet,  rCheckOut, rCleanup,
              rUndo, nullptr, rLock,   rUnlock, nullptr, rCmpDb, rCmpWs,  rSchedule, rHist, nullptr,   rRefresh});
    SetMenu(mmMain);

    // The popup menu is created before AddStates is called for its side, because that hooks the
    // menu's OnPopup.
    pmDBMenu = new TPopupMenu(this);
    AddItems(pmDBMenu->Items(), {dEdit, dDiff, dMerge});
    AddStates(pmDBMenu->Items(), true);
    AddItems(pmDBMenu->Items(), {nullptr, dDelete, nullptr, dToWs, dCommit, dUndo, nullptr, dFromRepo, dToRepo,
                                 dSchedule, nullptr, dCmpRepo, dCmpWs, nullptr, dRescan, dRefresh});
    pmReposMenu = new TPopupMenu(this);
    AddItems(pmReposMenu->Items(), {rRoot, rFolder, dMerge, nullptr, rEdit, rDelete, rDiff});
    AddStates(pmReposMenu->Items(), false);
    // Read once while the menus are built: Git gets Push and Pull in the place where other engines
    // get Lock and Unlock.
    const bool git = Prj() && Prj()->SCSType() == scsGIT;
    AddItems(pmReposMenu->Items(), {nullptr, rCommit, rGet, rCheckOut, rCleanup, rUndo, nullptr});
    if (git)
        AddItems(pmReposMenu->Items(), {rPush, rPull});
    else
        AddItems(pmReposMenu->Items(), {rLock, rUnlock});
    AddItems(pmReposMenu->Items(), {nullptr, rCmpDb, rCmpWs, rSchedule, rHist, rExport, nullptr, rRefSel});
    // Runs after all the AddItems calls, so that the copies in the main menu and in the popup menu
    // are both covered. An engine without Check Out or Cleanup has the item hidden and not just
    // disabled.
    for (auto& a : actions)
        for (TMenuItem* mi : a->items)
            if (a.get() == rCheckOut || a.get() == rCleanup)
                mi->FVisible =
                    Prj() && RepoActionVisible(a.get() == rCheckOut ? raCheckOut : raCleanup, Prj()->SCSType());

    auto popup = [this](TVirtualStringTree& tv, TPopupMenu* pm, int x, int y) {
        // Without a selection the database tree shows no menu. The repository tree still does, as
        // some of its commands work on the whole project.
        if (&tv == tvDB && tv.Model().SelectedNodes().empty()) return;
        UpdateActions();
        // The handler is called here by hand, after UpdateActions, so that the state ticks are
        // right before the menu shows. It is then taken off while Popup runs, so that it cannot
        // run a second time, and put back afterwards.
        if (pm->OnPopup) pm->OnPopup(pm);
        auto keep = pm->OnPopup;
        pm->OnPopup = nullptr;
        pm->Popup(x, y, Handle());
        pm->OnPopup = keep;
    };
    tvDB->OnContextPopup = [this, popup](TVirtualStringTree& tv, int x, int y) { popup(tv, pmDBMenu, x, y); };
    tvRepos->OnContextPopup = [this, popup](TVirtualStringTree& tv, int x, int y) { popup(tv, pmReposMenu, x, y); };
}

// Copies what the enable rules need into plain values, so RepoActionEnabled can decide without
// touching the tree. Without a project the context stays at its defaults; with a project whose
// repository is not alive it has engine, path and URL but no selection.
TRepoCtx TfmSCSBrowser::RepoContext() {
    TRepoCtx c;
    TSCSProject* p = Prj();
    if (!p) return c;
    c.engine = p->SCSType();
    c.projectPath = p->ProjectPath();
    c.url = p->URL();
    if (!RepoAlive()) return c;
    for (PVirtualNode n : tvRepos->Model().SelectedNodes()) {
        TRepoSel s;
        TSCSRepTreeItem* it = RepItemOfNode(n);
        // A node without an item is still added, with hasItem false, so the size of sel is the
        // number of selected nodes and a rule for exactly one node counts right.
        s.hasItem = it != nullptr;
        if (it) {
            s.isFile = it->is_file;
            s.isDbObject = it->is_db_object;
            s.isLocked = it->is_locked;
            s.inProject = it->IsInProject();
            s.state = it->lc_status;
            s.path = it->Path();
            const std::wstring local = p->RepToLocalPath(s.path);
            // Two separate facts: hasLocal says that the repository path maps into the workspace,
            // localFolderExists that a folder is really there. A file with a local path has the
            // first but not the second.
            s.hasLocal = !local.empty();
            s.localFolderExists = !local.empty() && IsDir(local);
        }
        c.sel.push_back(s);
    }
    return c;
}

TDbCtx TfmSCSBrowser::DbContext() {
    TDbCtx c;
    TSCSProject* p = Prj();
    if (!p) return c;
    c.engine = p->SCSType();
    c.projectPath = p->ProjectPath();
    c.hasConnection = p->Db() != nullptr;
    // Unlike RepoContext, this leaves nodes without an item out, so the size of sel can be smaller
    // than the number of selected nodes.
    for (PVirtualNode n : tvDB->Model().SelectedNodes())
        if (TSCSDBTreeItem* it = DBItemOfNode(n)) c.sel.push_back({it->FNodeType, it->lc_status});
    return c;
}

void TfmSCSBrowser::UpdateActions() {
    for (auto& a : actions) {
        // The rule is asked once per action and the answer goes to all its copies, since each call
        // gathers the whole selection again.
        const bool on = a->enabled();
        for (TMenuItem* mi : a->items) mi->FEnabled = on;
        for (TToolButton* b : a->buttons) b->SetEnabled(on);
    }
}

void TfmSCSBrowser::UpdateToolbar(TToolBar* tb) {
    for (auto& a : actions) {
        // Finds out first whether the action has a button on this bar and skips its rule
        // otherwise, because the rule is the costly part. Menu items are left alone here;
        // UpdateActions sets them before a popup menu opens.
        bool bound = false;
        for (TToolButton* b : a->buttons) bound = bound || b->Parent() == tb;
        if (!bound) continue;
        const bool on = a->enabled();
        for (TToolButton* b : a->buttons)
            if (b->Parent() == tb) b->SetEnabled(on);
    }
}

void TfmSCSBrowser::UpdateDBToolbar() { UpdateToolbar(tbDB); }
void TfmSCSBrowser::UpdateRepoToolbar() { UpdateToolbar(tbRepo); }

std::wstring TfmSCSBrowser::ActionHint(const std::wstring& caption, bool dbSide) {
    TAction* a = FindAct(caption, dbSide);
    // An unknown caption gives an empty hint. An action without a hint of its own shows its
    // caption, the same rule that BuildToolbars uses for the buttons.
    return !a ? std::wstring() : a->hint.empty() ? a->caption : a->hint;
}

TToolButton* TfmSCSBrowser::ActionButton(const std::wstring& caption, bool dbSide) {
    TAction* a = FindAct(caption, dbSide);
    return a && !a->buttons.empty() ? a->buttons.front() : nullptr;
}

namespace {

// The tool bars' own pictures past the shared ones: refresh (two arrows round), a closed and an
// open padlock, and a red cross.
void DrawBrowserButton(HDC dc, int index) {
    // Takes width and height and makes the right and bottom edges from them; FillRect leaves those
    // edges out, so 4 by 2 fills exactly 4 by 2 pixels. The brush is deleted in the same call.
    auto fill = [dc](int x, int y, int w, int h, COLORREF c) {
        HBRUSH b = ::CreateSolidBrush(c);
        RECT r{x, y, x + w, y + h};
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
    };
    // Selects a new pen and returns the object it displaced. The caller must select that one back
    // and delete the pen which SelectObject then returns, because a pen still selected in a device
    // context cannot be deleted.
    auto pen = [dc](COLORREF c, int width) { return ::SelectObject(dc, ::CreatePen(PS_SOLID, width, c)); };
    switch (index) {
        case 0: { // refresh
            HGDIOBJ old = pen(RGB(30, 120, 40), 2);
            ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
            ::Arc(dc, 2, 2, 14, 14, 14, 6, 6, 2);
            ::Arc(dc, 2, 2, 14, 14, 2, 10, 10, 14);
            ::DeleteObject(::SelectObject(dc, old));
            // Two bars make each arrow head. The pair at the top right spans x 11 to 15 and y 2 to
            // 7; the pair at the bottom left is the same turned by half a circle in the 16 by 16
            // picture, x 1 to 5 and y 9 to 14.
            fill(11, 2, 4, 2, RGB(30, 120, 40));
            fill(13, 2, 2, 5, RGB(30, 120, 40));
            fill(1, 12, 4, 2, RGB(30, 120, 40));
            fill(1, 9, 2, 5, RGB(30, 120, 40));
            break;
        }
        case 1:   // lock: a closed shackle
        case 2: { // unlock: the shackle open to the left
            fill(3, 8, 10, 7, RGB(200, 150, 30));
            fill(3, 8, 10, 1, RGB(120, 80, 10));
            fill(7, 10, 2, 3, RGB(60, 40, 0));
            HGDIOBJ old = pen(RGB(90, 90, 90), 2);
            // Moves the shackle for the open lock: its legs go from x 5 and 11 to x 1 and 7. The
            // right leg then ends at y 6 and not 8, which leaves a gap above the body, whose top
            // is at 8.
            const int dx = index == 1 ? 0 : -4;
            ::MoveToEx(dc, 5 + dx, 8, nullptr);
            ::LineTo(dc, 5 + dx, 4);
            ::LineTo(dc, 7 + dx, 2);
            ::LineTo(dc, 9 + dx, 2);
            ::LineTo(dc, 11 + dx, 4);
            ::LineTo(dc, 11 + dx, index == 1 ? 8 : 6);
            ::DeleteObject(::SelectObject(dc, old));
            break;
        }
        // Index 3 from BuildToolbars ends up here, as would any other index without a case.
        default: { // delete
            HGDIOBJ old = pen(RGB(210, 30, 30), 3);
            ::MoveToEx(dc, 3, 3, nullptr);
            ::LineTo(dc, 13, 13);
            ::MoveToEx(dc, 13, 3, nullptr);
            ::LineTo(dc, 3, 13);
            ::DeleteObject(::SelectObject(dc, old));
            break;
        }
    }
}

} // namespace

void TfmSCSBrowser::BuildToolbars() {
    // The order fixes the image numbers: the shared source-control pictures come first, then the
    // four drawn ones. BuildMenus has already given the actions indexes that count on this.
    ilBtnIcons = new TImageList(this);
    FillScsImages(ilBtnIcons->Handle());
    AddDrawnImages(ilBtnIcons->Handle(), 4, DrawBrowserButton);
    const bool git = Prj() && Prj()->SCSType() == scsGIT;
    // Captions of each bar's actions in order; "" a separator.
    const std::vector<std::wstring> db = {L"Refresh Database Tree",
                                          L"Update Workspace from Database...",
                                          L"",
                                          L"View/Commit Changes to Database...",
                                          L"",
                                          L"Update Database from Repository...",
                                          L"Update Repository from Database...",
                                          L"",
                                          L"Compare Database to Repository...",
                                          L"Compare Database to Workspace...",
                                          L"",
                                          L"Delete Object..."};
    // The captions must equal those given to Act, letter for letter. Git swaps the two lock
    // buttons for Push and Pull, as in the popup menu, so the bar has the same number of buttons
    // either way.
    const std::vector<std::wstring> repo = {L"Refresh Repository Tree",
                                            L"",
                                            L"Get Latest from Repository...",
                                            L"View/Commit Changes to Repository...",
                                            L"",
                                            git ? L"Push Repository to Server" : L"Lock Items in Repository...",
                                            git ? L"Pull Repository from Server" : L"Unlock Items in Repository",
                                            L"",
                                            L"Compare Repository to Database...",
                                            L"Compare Repository to Workspace...",
                                            L"View History...",
                                            L"",
                                            L"Delete..."};
    auto fill = [this](TToolBar* tb, const std::vector<std::wstring>& captions, bool dbSide) {
        tb->FImages = ilBtnIcons;
        // Counts separators as well, so a button's name ends in its place in the caption list: the
        // third entry of the database bar, a separator, ends in "Button2".
        int n = 0;
        for (const std::wstring& caption : captions) {
            auto* b =
                NewControl<TToolButton>(this, tb, (tb->Name() + L"Button" + std::to_wstring(n++)).c_str(), 0, 0, 0, 0);
            if (caption.empty()) {
                b->FStyle = tbsSeparator;
                continue;
            }
            TAction* a = FindAct(caption, dbSide);
            // A caption that no action has leaves a button without picture, hint or click, and
            // such a button is not registered with any action.
            if (!a) continue;
            b->FImageIndex = a->image;
            b->SetHint(a->hint.empty() ? a->caption : a->hint);
            b->OnClick = [this, a](TObject*) {
                if (a->enabled()) a->run();
            };
            // Registered with the action, so that UpdateActions and UpdateToolbar can reach the
            // button. Separators are passed over before this and stay out of it.
            a->buttons.push_back(b);
        }
        // The buttons were created with empty bounds, so they must be arranged before the loop
        // below measures them.
        tb->ArrangeButtons();
    };
    fill(tbDB, db, true);
    fill(tbRepo, repo, false);
    // "Filter:" and its edit follow each bar.
    for (TToolBar* tb : {tbDB, tbRepo}) {
        // The bar is cut to the right edge of its furthest button, which makes room in the same
        // row for the label and the edit.
        int right = 0;
        for (int i = 0; i < tb->ButtonCount(); ++i)
            right = std::max(right, tb->Buttons(i)->Left() + tb->Buttons(i)->Width());
        tb->SetWidth(right + 2);
        TWinControl* row = tb->Parent();
        const std::wstring stem = tb == tbDB ? L"tvDB" : L"tvRepos";
        if (auto* label = dynamic_cast<TLabel*>(FindComponent(stem + L"FilterLabel"))) label->SetLeft(right + 8);
        TEdit* edit = tb == tbDB ? edDBFilter : edRepoFilter;
        // The edit starts 46 pixels past the buttons, leaving the label room from 8 on, and ends 4
        // before the row's edge: with right 300 in a row of 600 it goes from 346 to 596. In a row
        // of 380 only 30 would remain, so the minimum of 60 applies.
        edit->SetBounds(right + 46, 3, std::max(60, row->Width() - right - 50), 22);
    }
}

bool TfmSCSBrowser::ActionEnabled(const std::wstring& caption, bool dbSide) {
    TAction* a = FindAct(caption, dbSide);
    return a && a->enabled();
}

bool TfmSCSBrowser::RunAction(const std::wstring& caption, bool dbSide) {
    TAction* a = FindAct(caption, dbSide);
    // False for an unknown caption as well as for a disabled action. True says that the command
    // was run, not that a task it started has finished or succeeded.
    if (!a || !a->enabled()) return false;
    a->run();
    return true;
}

// ---- gathering the selection ----

IDBItemList TfmSCSBrowser::GetSelectedDBItems(bool expandObjects, bool includeNew) {
    // Works in two ways. With expandObjects each selected node is resolved down to the database
    // objects under it; without it a selected folder goes into the list as itself, and entries it
    // already covers are left out.
    TSCSProject* p = Prj();
    IDBItemList list = p->CreateDBItems(L"", true, true);
    std::function<void(TSCSDBTreeItem*)> objects = [&](TSCSDBTreeItem* it) {
        if (it->FNodeType == nt_Object) {
            // Drops new objects unless asked for, system objects while they are hidden, and
            // objects already listed. The last matters when both an object and a folder above it
            // are selected.
            if ((it->lc_status == olc_new && !includeNew) || (it->is_system && !showSystem) || list->IndexOf(it) >= 0)
                return;
            list->Add(it);
            return;
        }
        // An item that is not expanded may not have its children yet, so it is expanded before
        // they are counted; otherwise its objects would be missed.
        if (!it->is_expanded) it->Expand(false, nullptr);
        for (int i = 0; i < it->Count(); ++i) objects(it->Child(i));
    };
    for (PVirtualNode n : tvDB->Model().SelectedNodes()) {
        TSCSDBTreeItem* it = DBItemOfNode(n);
        if (!it) continue;
        // A group above 0 marks a schema group. Its objects are taken from the tree nodes below it
        // and not from the item's own children, and they are resolved to objects even when
        // expandObjects is false.
        if (std::any_cast<TNodeRef>(n->Data).group > 0) {
            // A schema group: the objects of its nodes.
            TVirtualTree& m = tvDB->Model();
            for (unsigned i = 0; i < m.ChildCount(n); ++i)
                if (TSCSDBTreeItem* c = DBItemOfNode(m.Child(n, i))) objects(c);
            continue;
        }
        if (expandObjects) {
            objects(it);
            continue;
        }
        if ((it->lc_status == olc_new && !includeNew) || (it->is_system && !showSystem)) continue;
        if (!it->is_expanded) it->Expand(true, nullptr);
        // An item is covered when its parent is already in the list, or, for an object, its
        // parent's parent. Adding it as well would name the same object twice. The Level test
        // keeps the tree's root from counting as such a parent.
        bool covered = false;
        for (int i = 0; i < list->GetCount() && !covered; ++i) {
            const std::wstring& held = list->GetItem(i)->name;
            TSCSDBTreeItem* par = it->ParentItem();
            covered = (par && par->Level() >= 0 && held == par->name) ||
                      (it->FNodeType == nt_Object && par && par->ParentItem() && held == par->ParentItem()->name);
        }
        if (!covered) list->Add(it);
    }
    Trace(L"Selected DB items count: " + std::to_wstring(list->GetCount()), 1);
    return list;
}

ISCSEngineItems TfmSCSBrowser::GetSelectedRepoItems(bool withParents, bool includeNew) {
    TSCSProject* p = Prj();
    ISCSEngineItems items = NewEngineItems();
    // TryLock stands last, so the lock is taken only when the other conditions hold, and it does
    // not wait. From here to Unlock there must be no return. A failed lock gives an empty list,
    // which callers cannot tell from an empty selection.
    if (!p || !p->repo_obj_manager || !RepoAlive() || !p->repo_obj_manager->TryLock()) return items;
    std::vector<TSCSRepTreeItem*> added;
    // A schema-group node stands for its nodes.
    std::vector<PVirtualNode> nodes;
    // Groups are replaced by their child nodes before the main loop, so the rules for new and
    // covered items apply to those children as to nodes selected directly.
    TVirtualTree& m = tvRepos->Model();
    for (PVirtualNode n : m.SelectedNodes()) {
        if (n->Data.has_value() && std::any_cast<TNodeRef>(n->Data).group > 0) {
            for (unsigned i = 0; i < m.ChildCount(n); ++i) nodes.push_back(m.Child(n, i));
        } else {
            nodes.push_back(n);
        }
    }
    for (PVirtualNode n : nodes) {
        TSCSRepTreeItem* it = RepItemOfNode(n);
        if (!it) continue;
        const std::wstring path = it->Path();
        // Leaves out what lies in a folder already added. The slash belongs to the comparison:
        // with "trunk/a" added, "trunk/a/b.sql" begins with "trunk/a/" and is inside, while
        // "trunk/ab" is not. A folder that is new or has no revision covers nothing, so its
        // contents are listed themselves.
        bool inside = false;
        for (TSCSRepTreeItem* a : added)
            if (!a->is_file && a->revision >= 0 && a->lc_status != olc_new && path.size() > a->Path().size() &&
                EqualIdentText(path.substr(0, a->Path().size() + 1), a->Path() + L"/"))
                inside = true;
        if (inside || (it->lc_status == olc_new && !includeNew)) continue;
        p->AddEngineItem(*items, *it, withParents);
        added.push_back(it);
    }
    p->repo_obj_manager->Unlock();
    Trace(L"Selected repository items count: " + std::to_wstring(items->GetCount()), 1);
    return items;
}

void TfmSCSBrowser::GetLatestSelected(bool updateDB, bool checkOut) {
    TSCSProject* p = Prj();
    ISCSEngineItems items = GetSelectedRepoItems(false, false);
    // With nothing selected, a plain get or check out takes the whole project: "." for Subversion,
    // an empty path for Perforce. Other engines get no item and end at the message below, as does
    // an update of the database, which needs a selection.
    if (items->GetCount() == 0 && !updateDB) {
        if (p->SCSType() == scsSVN) items->AddItem()->path = L".";
        if (p->SCSType() == scsP4) items->AddItem()->path = L"";
    }
    if (items->GetCount() == 0) {
        ScsUi().Info(L"Selected object(s) not found in repository.");
        return;
    }
    Trace(L"Repository Browser: Start Get Latest from repository", 1);
    // Here the engine items name the work and the database list is empty, the reverse of the call
    // in "Update Database from Repository...".
    if (updateDB)
        StartTask<TSCSTask_DatabaseCommit>(items, p->CreateDBItems(L"", true, true), true,
                                           NewProgressEvents(L"Updating database from repository"));
    else
        StartTask<TSCSTask_GetLatest>(items, NewProgressEvents(L""), checkOut);
}

void TfmSCSBrowser::UpdateRepoFromDB(bool showCommitDlg) {
    // Selected folders are resolved to their objects, and new ones are left out.
    StartTask<TSCSTask_DatabaseToRepository>(GetSelectedDBItems(true, false),
                                             NewProgressEvents(L"Update repository from database"), showCommitDlg);
}

// The database Undo: the workspace file again from the database, or the object again from its
// file. An existing table put back from its file is dropped and made anew, so its question
// says so, and the table is set aside and restored when the new one fails.
void TfmSCSBrowser::DatabaseUndo() {
    // The first selected node supplies the state, the path and the names for the question. Without
    // an item or a project nothing is asked.
    const auto& sel = tvDB->Model().SelectedNodes();
    TSCSDBTreeItem* it = sel.empty() ? nullptr : DBItemOfNode(sel[0]);
    TSCSProject* p = Prj();
    if (!it || !p) return;
    // True just for a table in the state olc_modifiedDB, the case that puts it back from its file;
    // it selects the warning title and icon as well as the wording.
    const bool table = it->obj_type == ot_table && it->lc_status == olc_modifiedDB;
    const std::wstring q = DbUndoQuestion(it->lc_status, it->lc_path, it->DisplayName(), table, it->DelimitedName());
    if (ScsUi().Ask(q, table ? L"Warning" : L"Confirm",
                    scsmb::YesNo | (table ? scsmb::IconWarning : scsmb::IconQuestion)) != scsmb::IdYes)
        return;
    // The state decides the direction. For olc_modified the database is the source and the
    // workspace file is overwritten; for olc_modifiedDB the file is the source and the database
    // object is changed.
    if (it->lc_status == olc_modified) {
        StartTask<TSCSTask_DatabaseToWorkspace>(GetSelectedDBItems(true, false),
                                                NewProgressEvents(L"Undoing local changes in file " + it->lc_path),
                                                showSystem, true);
    } else if (it->lc_status == olc_modifiedDB) {
        TFileInfoRecord r;
        r.Init(*it);
        // Set after Init, so the record goes to the commit task as an update whatever status Init
        // gave it.
        r.status = uscUpdate;
        StartTask<TSCSTask_CommitToDatabase>(
            std::vector<TFileInfoRecord>{r}, true,
            NewProgressEvents(L"Undoing local changes in database object " + it->DisplayName()), tdAsk);
    }
}

} // namespace qv
