// The "References" window: tick objects in an object tree, "Next" finds what they reference (or
// what references them) and shows it as a tree beside the DDL of the selected node with the
// referenced names marked, and as a left-to-right diagram with arcs for the references that
// close a cycle; "Deployment Script..." writes the DDL of every object after what it uses. One
// window a process; it closes when its editor or completion manager goes. The discovery is
// explorer/ObjRefs, the diagram's layout ui/diagram.
#pragma once
#include "explorer/ObjRefs.h"
#include "explorer/win/DbTreeFrame.h"
#include "ui/diagram/DiagramPicture.h"
#include "ui/win/BaseForm.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

class TrfRulesPref;

// The diagram page's canvas: the picture fitted to the page (never above 100 %) or at a chosen
// zoom, scrolled where it is larger than the page. A click on a box's link point folds or
// unfolds what is below the box.
class TRefDiagramView : public TCustomControl {
    QV_CLASS(TRefDiagramView, TCustomControl)
public:
    explicit TRefDiagramView(TComponent* owner) : TCustomControl(owner) {}
    TDiagramPicture picture;
    double zoom = 1.0;
    bool fit = true;
    double EffectiveZoom();
    // Scroll ranges and positions for the picture at its zoom; call after the picture or the
    // zoom changed.
    void UpdateScrollBars();
    POINT ScrollPos() const { return {scrollX, scrollY}; }
    // The picture point (100 %) under a client point.
    TPoint PicturePoint(POINT client);
    std::function<void(POINT screen)> onContextMenu; // the diagram's menu (the form's)
    std::function<void(int box)> onFold;             // a click on the box's link point

protected:
    void Paint(HDC dc, const RECT& client) override;
    void WndProc(TMessage& m) override;

private:
    int scrollX = 0, scrollY = 0; // client pixels
    void ScrollTo(int bar, int pos);
};

// The result tree, with the form's menu on a right click.
class TRefResultTree : public TTreeView {
    QV_CLASS(TRefResultTree, TTreeView)
public:
    explicit TRefResultTree(TComponent* owner) : TTreeView(owner) {}
    std::function<void(POINT screen)> onContextMenu;

protected:
    void WndProc(TMessage& m) override;
};

class TfmObjReferences : public TBaseForm {
    QV_CLASS(TfmObjReferences, TBaseForm)
public:
    explicit TfmObjReferences(TComponent* owner);
    ~TfmObjReferences() override;

    // am: the target's completion manager (not owned); target: its editor window.
    void InitReferences(TAssistManager* am, HWND target, const std::wstring& objectName);
    void UpdateState();
    void BuildDiagram();
    void BuildDeploymentScript();
    // The details of the result tree's selection: DDL with the marks, or the status text.
    void ShowDetails();
    TToolInfo GetToolInfo() override;
    void WndProc(TMessage& m) override;
    // The diagram's menu: "Zoom" (fit or 200 % to 25 %; above the page's size the picture is
    // cut at its edge), "Copy to Clipboard" (a bitmap), "Export to File..." (by extension).
    void SetDiagramZoom(double zoom); // 0: fit to the page
    bool CopyDiagram();
    bool ExportDiagram(const std::wstring& path, std::wstring& error);
    // "Collapse to" "Level 1" .. diagMaxLevel folds the link points of the boxes at level k - 1
    // and deeper (roots at 0) and opens the others; "Full Expand" opens every one; a click on a
    // box's link point folds or opens it.
    void CollapseDiagramToLevel(int level);
    void FullExpandDiagram();
    void ToggleDiagramFold(int box);
    TPopupMenu* mnuDiagram;
    TMenuItem* miDiagCollapse = nullptr;
    // The result tree's menu: "Collapse to" "Level 0" .. treeMaxLevel (the nodes at depth k and
    // above expanded, roots at 1, the others collapsed) and "Full Expand".
    void CollapseTreeToLevel(int level);
    void FullExpandTree();
    TPopupMenu* mnuTree;

    TPageControl* pc;
    TTabSheet *tsObjects, *tsTree, *tsDiagram, *tsDeploy;
    TfrmDBTree* fmSelObjs;
    TComboBox* cbDirection; // "What they reference", "What references them"
    TRefResultTree* resTree;
    TPanel* pnlDDL;
    TLabel* lblDetails;
    TRichEdit* DDLView;
    TRefDiagramView* Diagram;
    HWND memoDeploy = nullptr; // a syntax memo
    // The script in the memo, each piece a region that folds to the object's name.
    void ShowDeploymentScript(const std::wstring& script, const std::vector<TDeployPiece>& pieces);
    std::wstring DeploymentText() const;
    TPanel* pnlProgress;
    TLabel* lblProgress;
    TProgressBar* pbProgress;
    TButton *btnClose, *btnNext, *btnBack, *btnCancel, *btnDeploy;

    TAssistManager* am = nullptr;
    HWND trm = nullptr;
    std::wstring refBody, refByBody; // the two templates' bodies (the second may be empty)
    TObjRefScan scan;
    std::vector<std::unique_ptr<TRefNode>> roots;
    int diagMaxLevel = 0;
    std::set<const TRefNode*> diagFolded;   // folded link points
    std::vector<const TRefNode*> diagNodes; // the node of each box of the diagram
    std::wstring FConnInfo;
    // The marks shown in the DDL view now, as offsets into ddlText (one character a line end,
    // as the rich edit counts).
    std::vector<TRefMark> marks;
    std::wstring ddlText;

private:
    std::vector<const TRefNode*> RootNodes() const;
    void Layout();
    void Next();
    void Back();
    void AddResult(TObjData& obj);
    void AddTreeNode(TTreeNode* parent, TRefNode& node);
    std::vector<TRefStart> TickedObjects();
};

// The open window, else nullptr.
TfmObjReferences* OpenObjReferences();
// "Show References...": the open window comes to the front unchanged; otherwise the
// "(references)" template of the rules (null: the options' rules for the manager's kind) for the
// server's version opens a new window with the object ticked. Without the template: the
// warning "Refactoring query "(references)" is not defined." and no window.
TfmObjReferences* ShowObjReferences(TAssistManager* am, HWND target, const std::wstring& objectName,
                                    TrfRulesPref* rules = nullptr);

} // namespace qv
