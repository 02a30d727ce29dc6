// "Repository Browser": the source-control project seen whole, the database objects of the
// project's connection on the left and the repository with the workspace beside it on the
// right, each a multi-column tree with state pictures, colours, a text filter and state
// filters, and the commands of both sides in the main menu and the trees' pop-up menus. Every
// command starts a task of the project or opens one of its windows; the enable rules are
// scs/ScsBrowserRules'.
//
// The tasks reach the window only by messages, and the window never waits for the repository
// tree's lock: removed items and loaded folders are posted to it, a refresh asked from a task's
// thread synchronises the workspace on that thread and posts the rebuild, and a tree whose lock
// a writer holds is filled again a moment later. Items removed from the trees stay alive until
// the tree is made anew, which the window notices by the tree's generation count.
//
// Objects and files are dragged between the trees (the transfers of the commands), within a
// tree and from the shell (".sql" files copied into a workspace folder), and out to other
// programs (TscsDataObject, scs/win/ScsDataObject.h).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "scs/ScsBrowserRules.h"
#include "scs/ScsTree.h"
#include "scs/ScsUi.h"
#include "ui/vtv/TreeSaver.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TSCSProject;

constexpr UINT WM_APP_SCSREFRESHTREES = 0x8201, WM_APP_SCSITEMSREMOVED = 0x8202, WM_APP_SCSITEMLOADED = 0x8204,
               WM_APP_SCSRECONNECT = 0x8205;

class TfmSCSBrowser : public TBaseForm, public IScsWindow {
    QV_CLASS(TfmSCSBrowser, TBaseForm)
public:
    explicit TfmSCSBrowser(TComponent* owner);
    ~TfmSCSBrowser() override;

    TMainMenu* mmMain;
    TPopupMenu *pmDBMenu, *pmReposMenu;
    TPanel* pnMain;
    TGroupBox *gbDatabase, *gbRepository;
    TSplitter* SplitterPanes;
    // Each tree's tool row: its tool bar of the side's commands (pictures of ilBtnIcons, each
    // button's hint the action's), then "Filter:" and the filter edit.
    TToolBar *tbDB, *tbRepo;
    TImageList* ilBtnIcons;
    TEdit *edDBFilter, *edRepoFilter;
    TVirtualStringTree *tvDB, *tvRepos;
    TStatusBar* StatusBar;
    TTimer* tmRetry;

    // Hidden workspace states of each tree (bit n hides state n).
    unsigned ignoreRepoStates = 0, ignoreDBStates = 0;
    bool showSystem = false;
    // "Group By Schemas": type folders show one node per schema (image 14), the objects below.
    bool groupBySchemas = false;

    struct TNodeRef {
        TSCSTreeItem* item = nullptr;
        int group = 0;
    };
    TSCSDBTreeItem* DBItemOfNode(PVirtualNode n) const;
    TSCSRepTreeItem* RepItemOfNode(PVirtualNode n) const;
    PVirtualNode FindRepNode(const TSCSRepTreeItem* item);
    PVirtualNode FindDBNode(const std::wstring& path);

    void FillDBTree();
    void FillRepoTree();
    void FilterDBTree();
    void FilterRepoTree();
    // The enable rules over the trees' selections now.
    TRepoCtx RepoContext();
    TDbCtx DbContext();
    void UpdateActions();
    // The enabled state of the buttons of one tool bar, by their actions' rules.
    void UpdateDBToolbar();
    void UpdateRepoToolbar();
    // The hint of an action (its caption unless it has its own) and its tool bar button, if any.
    std::wstring ActionHint(const std::wstring& caption, bool dbSide);
    TToolButton* ActionButton(const std::wstring& caption, bool dbSide);
    // An action of either side by its caption, as its menu item runs it (tests click through it).
    bool RunAction(const std::wstring& caption, bool dbSide);
    bool ActionEnabled(const std::wstring& caption, bool dbSide);

    IDBItemList GetSelectedDBItems(bool expandObjects, bool includeNew);
    ISCSEngineItems GetSelectedRepoItems(bool withParents, bool includeNew);
    void GetLatestSelected(bool updateDB, bool checkOut);
    void UpdateRepoFromDB(bool showCommitDlg);
    void DatabaseUndo();

    // ---- dragging and dropping (ScsBrowserDrag.cpp) ----
    // A drag out of either tree: the data object of its selection (nullptr: nothing to hand out).
    IDataObject* tvCreateDataObject(TVirtualStringTree& tv);
    // Whether the data may be dropped at the node of the tree under the mouse.
    bool tvDragOver(TVirtualStringTree& tv, IDataObject* data, PVirtualNode node, TVTDropMode mode);
    void tvDBDragDrop(IDataObject* data, PVirtualNode node);
    void tvRepoDragDrop(IDataObject* data, PVirtualNode node);
    // The ".sql" files of the data's file list copied into the folder (made when missing).
    void tvAcceptFiles(const std::wstring& folder, IDataObject* data);

    // IScsWindow (any thread).
    void ItemsRemoved(const std::vector<const void*>& items, bool dbTree) override;
    void ItemLoaded(const void* item, bool sync) override;
    void CloseWindow() override { Close(); }
    void SetStatus(const std::wstring* text, int percent);

    void WndProc(TMessage& m) override;

private:
    struct TAction {
        std::wstring caption;
        bool db = false;
        std::function<bool()> enabled;
        std::function<void()> run;
        std::vector<TMenuItem*> items;
        std::wstring hint; // empty: the caption
        int image = -1;    // in ilBtnIcons
        std::vector<TToolButton*> buttons;
    };
    TAction* Act(const std::wstring& caption, bool db, std::function<bool()> enabled, std::function<void()> run);
    TAction* FindAct(const std::wstring& caption, bool db);
    void AddItems(TMenuItem* parent, const std::vector<TAction*>& acts);
    TMenuItem* AddStates(TMenuItem* parent, bool db);
    TMenuItem* NewItem(TMenuItem* parent, const std::wstring& caption, TNotifyEvent click);
    void BuildMenus();
    void BuildToolbars();
    void UpdateToolbar(TToolBar* tb);
    // The schema groups of a grouped type folder (none when grouping is off or it has no index).
    std::vector<TSCSTreeItem::TSchemaGroup> GroupsOf(const TSCSTreeItem* item) const;
    void MakeTree(TVirtualStringTree*& tv, TGroupBox* gb, TEdit*& filter, const wchar_t* name, int columns);
    void AddDBChildren(PVirtualNode node, TSCSDBTreeItem* item, int group = 0);
    void FillRepoNode(PVirtualNode node, TSCSRepTreeItem* item, int group = 0);
    void RebuildRepoNode(PVirtualNode node, TSCSRepTreeItem* item, bool expand);
    int FilterNodes(TVirtualStringTree* tv, PVirtualNode node, const std::wstring& filter, bool db);
    bool RepoAlive() const;
    std::wstring DBText(PVirtualNode n, int column);
    std::wstring RepoText(PVirtualNode n, int column);
    void LoadedFolder(TSCSRepTreeItem* item, bool sync);
    void DoRefresh(int flags);
    void ExpandTowardsProject(PVirtualNode node, TSCSRepTreeItem* item);
    void SetUpDragDrop();
    TDropItem DropItemOf(bool db, PVirtualNode node);

    std::vector<std::unique_ptr<TAction>> actions;
    PSCSDBObjectManager dbTree; // keeps the database tree's items alive while they are shown
    uint32_t repoGen = 0;       // the repository tree's generation the nodes were made from
    bool repoStale = false;
    bool processUpd = false;
    bool retryRepo = false;
};

// The open browser (at most one; the windows' thread's) and, for any thread, its window.
extern TfmSCSBrowser* SCSBrowser;
HWND BrowserWindow();
bool BrowserWindowExists();
// The refresh the project asks of an open browser (RefreshTrees without 0x100), from any thread:
// the workspace is synchronised off the windows' thread and the trees are rebuilt by a posted
// message; the flags of the trees to rebuild.
int RefreshBrowser(int flags);
// The status bar's text of a background operation (nullptr: done), from any thread.
void PostBrowserStatus(const std::wstring* text, int percent);
constexpr UINT WM_APP_SCSSTATUS = 0x8209;
// Command 61015: the browser brought to the front, else made (no owner) and shown.
void ShowSCSBrowser();

// The pictures of the browser's trees: image 3 + object kind, 12 a plain file, 13 a folder, 14
// a schema group; overlay 0 modified, 1 new, 2 locked, 3 deleted in the workspace (-1 none).
void DrawScsTreeImage(HDC dc, const RECT& r, int image, int overlay, bool ghosted);

} // namespace qv
