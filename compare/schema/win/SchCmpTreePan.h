// The schema compare object tree pane (command 61083): the whole compare tree of a target's
// connection loaded with one side only, for the writers of object-management extensions. Its
// popup saves a node's XML input data as a debug file (".dbg"), runs the extension of a node
// in run-time mode (through the runner the target layer lends it; without one the items are
// off) and loads again. compare/schema/SchCmpTreePane.h decides its cells and files.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compare/schema/SchCmpTreePane.h"
#include "compare/schema/SchemaCompare.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TAssistManager;
class TAssistTarget;

// Sent to the parent of the host's MDI client after a debug file was saved: wParam the file
// name (UTF-16, null-terminated), lParam 0.
constexpr UINT WM_APP_DEBUGDATASAVED = 0x8128;

// An object-management extension the pane can run: its command name, its object type and the
// runner's own handle of it.
struct TSchCmpExtUnit {
    std::wstring cmdName, objType;
    const void* unit = nullptr;
};
// What the target layer lends the pane to run extensions.
struct TSchCmpExtRunner {
    // The units for the pane's connection, the node's type, the types it may create
    // (comma-separated) and the dialog kind (1 edit, 2 create), in the extension manager's order.
    std::function<std::vector<TSchCmpExtUnit>(TAssistManager& am, const std::wstring& objType,
                                              const std::wstring& subTypes, int dialogKind)>
        units;
    // Runs the unit, not modal, for the editor's target with am as its connection, the context
    // and the node's document (UTF-8 XML).
    std::function<void(HWND editorWnd, TAssistManager& am, const TSchCmpExtUnit& unit, const TSchCmpExtContext& ctx,
                       bool create, const std::string& doc)>
        run;
};
// Installs the runner (an empty one turns run-time mode off).
void SetSchCmpExtRunner(TSchCmpExtRunner runner);

class TfrmSchCmpTree : public TPanel {
    QV_CLASS(TfrmSchCmpTree, TPanel)
public:
    explicit TfrmSchCmpTree(TComponent* owner);
    ~TfrmSchCmpTree() override;
    TLabel* lblError = nullptr;
    TPanel* pnlProgress = nullptr;
    TLabel* lblProgress = nullptr;
    TButton* btnCancel = nullptr;
    TProgressBar* ProgressBar = nullptr;
    TVirtualStringTree* tvSource = nullptr;
    TAssistTarget* trm = nullptr;
    std::unique_ptr<TAssistManager> am; // a clone of the target's
    std::unique_ptr<TSchemaCompare> prj;
    TSchCmpPaneImages imgAssoc;
    bool stopLoad = false, loading = false;
    bool orphaned = false;    // its pane is gone: the form frees itself when the load returns
    HWND mdiClient = nullptr; // the host's MDI client, when known
    HWND editorWnd = nullptr; // the editor of the target the pane was opened for
    // The unit to create with when there are several (the "New DB Object" chooser unless set):
    // an index into units, -1 to do nothing.
    std::function<int(const std::vector<TSchCmpExtUnit>& units, const std::wstring& nodeType)> chooseUnit;
    // The file "Save XML" writes (the save dialog unless set; empty: cancelled).
    std::function<std::wstring(const std::wstring& proposal)> askFileName;
    std::wstring currentDb, currentSchema;

    void StartLoad();
    void FillTree();
    bool TreeProgress(const std::wstring& msg, int prg);
    TSchCmpItem* Selected() const;
    void SaveXml();
    void RunExtension(bool create);
    void Popup(int x, int y);
    void Layout();
    // The form's window inside the pane's.
    void PlaceIn(HWND parent, int width, int height);
};

class TSchemaCmpTreePane : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TSchemaCmpTreePane() override;
    std::wstring PaneClassName() const override { return L"TSchemaCmpTreePane"; }
    void OnResize() override;
    TfrmSchCmpTree* form = nullptr; // owned
};

// The pane for the target's completion manager (cloned) and editor window; the load starts at
// once. nullptr when no pane could be made (logged).
TSchemaCmpTreePane* ShowSchCmpTreePan(TAssistManager& targetAm, HWND editorWnd, HWND mdiClient);
// The panes open now, oldest first (tests).
std::vector<TSchemaCmpTreePane*> OpenSchCmpTreePanes();
// Whether any pane is being destroyed while a load runs (the loads stop).
bool SchCmpTreeClosing();

} // namespace qv
