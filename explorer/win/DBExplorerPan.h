// The database explorer: a dockable pane of one editor window (at most one each) holding the
// object tree of the target's connection in explorer mode below a strip with the filter box
// and the automatic-refresh switch, Refresh and pin buttons. Objects are dragged from the tree
// into the editor, the popup menu (explorer/ExplorerCmds) runs the object commands, Insert and
// Delete open the column, parameter and drop commands, F2 or a slow click renames.
//
// The pane never waits on the server: the tree loads nothing while the worker holds the
// connection (it tries again a second later), and every command that needs the server goes to
// the manager's commands, which connect and run on their own terms.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "explorer/ExplorerCmds.h"
#include "explorer/win/DbTreeFrame.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TAssistManager;
class TAssistTarget;
class TEditCtrl;
class TrfRulesPref;

// What the pane needs of its target beyond the completion manager's interface.
struct TExplorerTarget {
    TAssistTarget* trm = nullptr;
    TAssistManager* am = nullptr;
    TEditCtrl* editor = nullptr; // the editor adapter drops go to
    bool hasRefactorRules = false;
    // The target's refactoring rules (a DROP asks their templates first); unset or null: none.
    std::function<TrfRulesPref*()> rfRules;
    std::function<bool()> isPinned;
    std::function<void(bool)> setPinned;
    // Runs a command of the target (60901 refresh, 60932 language formats).
    std::function<void(int id)> runCommand;
    // Stores the Hide/Show choices of the completion options in the options file; unset: kept
    // for this session only.
    std::function<void(const TAssistPref& options)> saveExplorerOptions;
    // Counts characters the explorer wrote for the user (the typing statistics).
    std::function<void(int32_t chars)> countTyped;
    // The command state of an id for the menu (0 enabled).
    std::function<int(int id)> cmdState;
    // Opens a text as a new document of the host, named, on the database (Execute...).
    std::function<void(const std::wstring& text, const std::wstring& name, const std::wstring& db)> openNewFile;
    // The saved connections the tree of several servers lists after the target's own (each
    // opened when its node is first expanded); none without it.
    std::function<std::vector<TDbTreeConn>()> serverConns;
    // The script extensions of a context (kind 0 commands, 1 the alter dialog, 2 the create
    // dialogs) and the run of one with the request of the context object (null: none), the
    // selected sub-object's name and whether it creates; unset: the menu has none.
    std::function<std::vector<TOEExtUnit>(TAssistManager* am, const TOEExtContext& ctx, int kind)> extCommands;
    std::function<void(const TOEExtUnit& unit, TAssistManager* am, const TAssistData* request,
                       const std::wstring& subName, bool isCreate)>
        runExtension;
};

class TDBExplorerPan : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TDBExplorerPan() override;
    std::wstring PaneClassName() const override { return L"TDBExplorerPan"; }
    void OnResize() override;
    std::wstring GetToolCaption() override;
    bool CloseQuery() override;

    // Builds the strip and the tree and fills it from the target's manager.
    void Setup(const TExplorerTarget& target);
    TqvDbTreeView* Tree() const { return tree; }
    HWND FilterBox() const;
    HWND Button(int id) const; // 250, 240 or 241; nullptr when absent
    // The horizontal scroll buttons over the tree's header (0 left, 1 right).
    HWND ScrollButton(int side) const;
    const TExplorerTarget& Target() const { return trm; }

    // The tree's option byte (the document manager keeps it per document).
    int ToolState() const;
    void SetToolState(int state);
    // The target's connection alone (dtkDBExplorer), or several servers (dtkMutliServer): the
    // target's connection first, then the saved connections. Each node's commands run on its
    // own connection. Switching drops the saved expansion and selection.
    void SetTreeKind(TDbTreeKind kind);
    TDbTreeKind TreeKind() const;

    // The object command menu for the current selection.
    std::vector<TOEMenuItem> MenuItems();
    // Shows the menu at the screen point and runs the choice.
    void ShowMenu(int x, int y);
    // The handler of every menu entry and strip button.
    void PopupOnClick(int id);
    // The automatic-refresh switch shows its connection's cache's state ("A" on, "a" off).
    void ShowAutoRefresh();
    // The command the tree's key would run on the selection (0 none, -1 the explorer's DROP
    // by statement), and running it.
    int KeyCommand(WORD key);
    bool bDragging = false;
    // The last drop's text as inserted (tests).
    std::wstring lastDrop;

private:
    void BuildStrip();
    void TreeMouse(TMessage& m);
    void TreeKey(WORD& key);
    PCacheObject CommandObject(PVirtualNode node, uint32_t& folder);
    // The manager a node's commands run on (its connection's) and the target they run in (this
    // pane's, whose manager is then told so).
    TAssistManager* NodeAm(PVirtualNode node) const;
    TAssistTarget* NodeTarget(TAssistManager* am) const;
    PVirtualNode CheckedSelection();
    void LinkFiles();

    TExplorerTarget trm;
    std::unique_ptr<TPanel> host;
    TPanel* strip = nullptr;
    TEdit* fltEdit = nullptr;
    TButton *btnAuto = nullptr, *btnRefresh = nullptr, *btnPin = nullptr;
    // Over the tree's header at its two ends, shown while the tree can scroll that way.
    TButton *btnScrollL = nullptr, *btnScrollR = nullptr;
    void UpdateScrollButtons();
    void ScrollClick(int direction);
    TqvDbTreeView* tree = nullptr;
    // The script extensions of the menu last built: commands, the alter unit, create units.
    std::vector<TOEExtUnit> extCommands, extAlter, extCreate;
    PVirtualNode dragNode = nullptr;
    POINT dragStart{};
    std::wstring renameTo;
    // Runs an extension unit for the selection (its context object and sub-object).
    void RunExtension(const TOEExtUnit& unit, bool isCreate);
};

// The explorer of the editor window, or nullptr.
TDBExplorerPan* GetDBExplorerPan(HWND editorWnd);
// Brings the window's explorer forward, or makes one docked left of the editor (dock 53);
// nullptr (nothing made) without a manager or when no pane could be made (logged).
TDBExplorerPan* ShowDBExplorer(HWND editorWnd, const TExplorerTarget& target);
// Opens the explorer of another window and copies this tree's expansion and selection there.
TDBExplorerPan* CopyExplorerState(TDBExplorerPan& from, HWND editorWnd, const TExplorerTarget& target);

} // namespace qv
