// The object tree frame: a top panel with the name filter box and the "Menu" button over a tree
// of the connection's catalogue (the model in explorer/DbTree.h, the menu's items and what they
// do in explorer/DbTreeMenu.h).
#pragma once
#include "explorer/DbTree.h"
#include "explorer/DbTreeMenu.h"
#include "foundation/win/Subclass.h"
#include "ui/vcl/win/Vcl.h"
#include "ui/vtv/win/VirtualTreeView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class TqvDbTreeView : public TVirtualStringTree {
    QV_CLASS(TqvDbTreeView, TVirtualStringTree)
public:
    explicit TqvDbTreeView(TComponent* owner);
    ~TqvDbTreeView() override;

    TDbTreeModel& DbModel() { return *FDb; }
    // Binds the tree to a target window (nullptr: none), a manager and a kind, and fills it.
    void Init(HWND target, TAssistManager* am, TDbTreeKind kind);
    void SetCheckBoxes(bool on);
    void SetObjectTypes(TObjSet types);
    // A comma list with "*" wildcards; check marks in check-box mode, else selects the first.
    int SelectObjects(const std::wstring& names, bool check);
    // The checked or selected objects' names, kept by the tree until the next call.
    const std::vector<std::wstring>& GetSelectedObjects(bool loadSubs, PVirtualNode root = nullptr);
    PVirtualNode GetFirstSelected() const { return FDb->GetFirstSelected(); }
    void SelectNode(PVirtualNode node);
    // The selection or the check marks changed.
    TNotifyEvent OnChange;
    // Left button down, mouse moves and button up reach this first (the explorer's drag into
    // the editor); the tree then handles them as usual.
    std::function<void(TMessage&)> OnMouseGesture;

    void WndProc(TMessage& m) override;

    // Rebuilds the header from the options: "Name", then "Type" and "Attributes" with
    // dtoShowTypes and "Extended Properties" with dtoComments, at the widths every tree of the
    // process shares (resizing one keeps its width for the others); the name alone fills the
    // tree without a header.
    void UpdateColumns();
    // The in-place comment editor: only in the "Extended Properties" column shown after the
    // types, for a node whose comment the connection's kind can write. The text the editor
    // commits is written to the server (its quotes doubled in the statement) and to the cache;
    // a refused statement shows the server's error.
    bool CanEditCommentAt(PVirtualNode node, int column);
    bool EditComment(PVirtualNode node);
    void CommitComment(PVirtualNode node, const std::wstring& text);

    // The object hint of a node (with dtoShowHints): the completion manager's description of
    // the object in the shared hint just below the row, hiding after 10 seconds; nullptr, a
    // node without one or a busy connection hide it. True when it shows.
    bool ShowObjectHint(PVirtualNode node);
    // The object the shared hint shows now, or nullptr.
    PVirtualNode HintNode() const { return FHintShown; }
    // Files dropped from the shell are linked to the node under the drop point (the connection
    // itself on empty space) while the tree shows linked files (dtoFiles); the window accepts
    // drops only then. Call after changing the options.
    void UpdateDropTarget();
    // The links a drop made (tests).
    int lastDropLinks = 0;

protected:
    void CreateWnd() override;

private:
    void DropFiles(void* drop);                   // an HDROP
    static constexpr UINT_PTR kBusyTimer = 60915; // seam-check: allow command-number — a timer id, not a command
    static constexpr UINT_PTR kHintTimer = 60916; // seam-check: allow command-number — a timer id, not a command
    void Changed();
    void RetryWhenBusy();
    void TrackObjectHint(int x, int y);
    PVirtualNode FHintNode = nullptr, FHintShown = nullptr;
    std::unique_ptr<TDbTreeModel> FDb;
    std::vector<std::wstring> FSelected;
    HWND FTarget = nullptr;
};

class TfrmDBTree : public TPanel {
    QV_CLASS(TfrmDBTree, TPanel)
public:
    explicit TfrmDBTree(TComponent* owner);
    TPanel* pnlTop;
    TLabel* lblFilter;
    // The filter box: typing filters the tree; its list holds the "DBTREE_FILTER" history of
    // the forms file, which takes the text when the box loses the focus or Enter is pressed.
    TComboBox* cbFilter;
    TButton* btnMenu;
    TqvDbTreeView* tree;
    TPopupMenu* mnuTree;
    // Restricts the listed kinds (the menu's per-kind items follow them).
    void SetObjTypes(TObjSet types);
    TObjSet ObjTypes() const { return FTypes; }
    // Moves the box's text to the top of the history (at most 10) and saves it at once;
    // nothing for an empty text or one already first.
    void SaveFilterHistory();
    const std::vector<std::wstring>& FilterHistory() const { return FHistory; }

protected:
    void CreateWnd() override;
    // Fills the menu as it opens.
    virtual void BuildMenu();

private:
    void FilterChanged();
    void FillHistory();
    std::vector<std::wstring> FHistory;
    std::unique_ptr<TSubclass> FFilterEdit; // the filter box's edit field: Enter and leaving it keep the text
    void AddMenuItems(TMenuItem* parent, const std::vector<TDbTreeMenuItem>& items);
    TObjSet FTypes = kDbTreeObjectKinds;
};

// The object tree of the multi-server tools: several connections in one tree (the caller's own
// first when it is not a saved one), a connection-group combo left of the filter, and the
// caller's context selected when a tool opens.
class TfrmDBTreeMC : public TfrmDBTree {
    QV_CLASS(TfrmDBTreeMC, TfrmDBTree)
public:
    explicit TfrmDBTreeMC(TComponent* owner);
    TComboBox* cbConnGr;
    // The groups the combo lists after "All Connections"; choosing one calls onGroup with its
    // index (-1 for all), which hands the tree that group's connections.
    void SetGroups(const std::vector<std::wstring>& groups);
    std::function<void(int group)> onGroup;
    // Fills the tree with the connections and selects (or checks) the context's objects on the
    // connection of that value (none without ctx).
    void SelectContextObjs(std::vector<TDbTreeConn> conns, int64_t ctxConn, const TDbTreeContext* ctx);
    // Selects the node and scrolls it into view.
    virtual void ShowNode(PVirtualNode node);

    // What the connection menu does to the saved connections; the owner of the list supplies
    // it (a value is a connection's TDbTreeConn::value, -1 the caller's own).
    struct TConnOps {
        std::function<bool()> add;                 // a new one added
        std::function<bool(int64_t value)> change; // its dialog accepted
        std::function<bool(int64_t value, const std::wstring& caption)> rename;
        std::function<bool(int64_t value)> remove;
        std::function<std::vector<TDbTreeConn>()> list; // the connections after a change
    };
    TConnOps connOps;
    // The "Connection" submenu, rebuilt with the menu: Add, Change, Rename, Delete, Disconnect,
    // Refresh Cache. What needs a saved connection is enabled on a saved connection's node only.
    TMenuItem *miConnection = nullptr, *miAdd1 = nullptr, *miChange1 = nullptr, *miRename1 = nullptr,
              *miDelete1 = nullptr, *miDisconnect = nullptr, *RefreshCache1 = nullptr;
    // The top node of the connection the first selected node is (nullptr for any other node)
    // and its value.
    PVirtualNode SelectedConnNode(int64_t* value = nullptr);
    void AddConnection();
    void ChangeConnection();
    void RenameConnection(); // the in-place editor on the node
    void DeleteConnection();
    void DisconnectConnection();
    void RefreshConnectionCache();
    // Renames the saved connection of the node (the editor's commit); false for the caller's
    // own connection or a refused name.
    bool RenameConnectionTo(PVirtualNode node, const std::wstring& caption);
    // The tree filled again from connOps.list (else with the same connections).
    void Refill();
    void BuildMenu() override;

private:
    void FrameResize();
    // The width the group combo needs to show its widest item whole.
    int GroupItemsWidth();
    TAssistManager* ConnManager(PVirtualNode node);
};

// The display name of an object kind in the tree's menus ("Tables", "Views" …).
std::wstring DbTreeKindName(TObjType t);

} // namespace qv
