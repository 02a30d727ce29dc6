// The "Schema Compare" window (and, for the jobs command, "Job Compare"): page 0 picks the two
// sides in the compare scope tree, their rule sets, the object types and attributes and the
// options; page 1 runs the engine with progress and cancel, then shows the merged tree twice,
// source against target row for row, with the filter bar, a check column saying what to
// synchronise and the DDL of the selected object side by side, its differing lines marked; page
// 2 holds the generated script (saved, opened in an editor or run on the target) and page 3
// the printable report. The decisions are compare/schema/SchCmpWizard.h's; this carries them out.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "compare/schema/SchCmpFilters.h"
#include "compare/schema/SchCmpWizard.h"
#include "compare/schema/SchemaCompare.h"
#include "explorer/DbTree.h"
#include "foundation/CommandTable.h"
#include "ui/vtv/win/VirtualTreeView.h"
#include "ui/win/BaseForm.h"

namespace qv {

class TfrmCompareSelTree;
class TTablePan;
class TSchCmpDdlView;

// The private step message: wParam the page whose Next step runs (0 compare, 1 or 3 script,
// 2 the script's action).
constexpr UINT WM_APP_SCHCMPSTEP = WM_APP + 0x210;

// What the window needs from the product around it.
struct TSchCmpHost {
    std::vector<TDbTreeConn> conns; // the scope tree's connections
    int64_t ctxConn = -1;           // the caller's connection among them, -1 none
    std::optional<TDbTreeContext> ctx;
    std::vector<TSchemaComparePref*> ruleSets; // every rule set of the options, in order
    // Opens the script as a new document of the caller's editor: false when there is no caller
    // any more or it failed (the window then starts the standalone editor).
    std::function<bool(const std::wstring& text, const std::wstring& fileName, const std::wstring& dbName,
                       const std::wstring& connInfo)>
        openInEditor;
    std::function<bool(const std::wstring& program, const std::wstring& params)> startProgram;
    // Makes the script editor an editor of the caller's target (its options, completion and
    // execution); false when the caller is gone.
    std::function<bool(HWND editor)> attachEditor;
    std::wstring editorProgram; // the standalone editor
    std::wstring tempDir;       // ends with a separator
    std::wstring filtersFile;   // "scfilters.xml" of the per-user folder
};

// A result tree: the merged compare tree seen from one side (Tag), placeholders where the item
// is not on that side, the check column of the source tree.
class TSchCmpResultTree : public TVirtualStringTree {
    QV_CLASS(TSchCmpResultTree, TVirtualStringTree)
public:
    explicit TSchCmpResultTree(TComponent* owner);
    TSourceIndex side = 0;
    static TSchCmpItem* ItemOf(PVirtualNode node);
    std::function<void(PVirtualNode node, int column, int x)> OnLeftClick; // x within the cell
    void WndProc(TMessage& m) override;
};

// The picture before the bottom line's message: an error or a note.
class TSchCmpMsgPicture : public TCustomControl {
    QV_CLASS(TSchCmpMsgPicture, TCustomControl)
public:
    explicit TSchCmpMsgPicture(TComponent* owner) : TCustomControl(owner) {}
    bool error = false;

protected:
    void Paint(HDC dc, const RECT& client) override;
};

class TfmSchemaCompare : public TBaseForm {
    QV_CLASS(TfmSchemaCompare, TBaseForm)
public:
    explicit TfmSchemaCompare(TComponent* owner);
    ~TfmSchemaCompare() override;

    TSchCmpHost host;
    std::wstring taskName; // "Jobs" in Jobs mode
    std::unique_ptr<TSchemaCompare> cmpProj;
    int rulsSel[2][64] = {};
    bool isComparing = false, wasExecuted = false;
    TSchCmpObjTypes objTypes;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> depAttribs;
    TscFilters FFilters;
    int page = 0;

    // ---- page 0 ----
    TPanel* pages[4] = {};
    TfrmCompareSelTree* objTree = nullptr;
    TGroupBox* rgScope = nullptr;
    TRadioButton* rbScope[4] = {};
    TGroupBox* gbRules = nullptr;
    TLabel *lblSrc = nullptr, *lblTrg = nullptr;
    TComboBox *cbSrcRule = nullptr, *cbTrgRule = nullptr;
    TLabel *lbSrcName = nullptr, *lbTrgName = nullptr;
    TGroupBox *gbCompare = nullptr, *gbIgnore = nullptr, *gbSync = nullptr;
    TVirtualStringTree* lvObjTypes = nullptr;
    TPopupMenu* pmObjTypes = nullptr;
    TListView *lvIgnore = nullptr, *lvSync = nullptr;
    // ---- the bottom bar and the progress panel ----
    TButton *btnClose = nullptr, *btnBack = nullptr, *btnNext = nullptr, *btnReport = nullptr;
    TLabel* lblError = nullptr;
    TSchCmpMsgPicture* pnlMsgImage = nullptr;
    TPanel* pnlProgress = nullptr;
    TLabel* lblProgress = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton* btnCancel = nullptr;
    // ---- page 1 ----
    TPanel* pnlFilter = nullptr;
    TCheckBox *chbSourceOnly = nullptr, *chbTargetOnly = nullptr, *chbIdentical = nullptr, *chbDifferent = nullptr;
    TComboBox* cbFltType = nullptr;
    TEdit* edFilter = nullptr;
    TButton *sbFilterSave = nullptr, *sbSelectFilter = nullptr;
    TSchCmpResultTree* tv[2] = {};
    TPanel* pnlTrees = nullptr;
    TPanel* pnlSource = nullptr;          // the source tree's panel, as wide as the DDL's left pane
    TSplitter* resultSplitter_ = nullptr; // between the trees
    TSplitter* ddlSplitter_ = nullptr;    // between the trees and the DDL
    TPopupMenu* pmTrees = nullptr;
    TSchCmpDdlView* ddl = nullptr;
    // ---- page 2 ----
    HWND memoScript = nullptr;
    TGroupBox* gbSubst = nullptr;
    TListBox* lbSubst = nullptr;
    TGroupBox* rgSyncAction = nullptr;
    TRadioButton* rbAction[3] = {};
    TListView* lvExecMsgs = nullptr; // what executing the script said
    // ---- page 3 ----
    TTablePan* FReportPan = nullptr;
    TPanel* pnlReportBar = nullptr;
    TPanel* pnlReport = nullptr; // holds the grid
    TButton* btnRep[4] = {};     // Print..., Preview..., Save as PDF..., Save as XLS...

    // The scheduling dialog's question.
    TToolInfo GetToolInfo() override;
    void AdjustForCommand(int cmd);
    void UpdateRules();
    void FillObjTypes();
    void UpdateButtons();
    void SetPage(int p);
    void btnNextClick();
    void btnBackClick();
    void RunCompare();
    void ShowSyncScript();
    void RunSyncAction();
    void btnReportClick();
    void ApplyFilter();
    bool CompareProgress(const std::wstring& msg, int prg);
    void ToggleObjType(TObjTypeNode* node);
    void ToggleSyncAt(PVirtualNode node);
    void SelectAllSync(int value);
    // The DDL of the selected node of the source tree side by side.
    void ShowSelectedDdl();
    // The filter bar's pieces.
    TscFilterBar FilterBar() const;
    void TakeFilter(const TscFilter& f);
    void SaveCurrentFilter(const std::wstring& name);
    void SelectFilter(); // the filter list dialog
    // The node of an item in a tree.
    PVirtualNode NodeOf(int side, TSchCmpItem* item) const;
    // The substitution fields of the script, its list refilled.
    void UpdateSubstFields();
    std::wstring ScriptText() const;
    // The captions of the result trees ("Source ..." and "Target ...").
    std::wstring treeCaption[2];
    bool closeRequested = false; // closed while comparing: freed once the compare returned
    std::wstring lastExecError;
    void WndProc(TMessage& m) override;

private:
    void Layout();
    void LayoutPage0();
    void LayoutPage1();
    void FitColumns(int side);
    bool laying_ = false, inLayout_ = false;
    void CreatePage0();
    void CreatePage1();
    void CreatePage2();
    void CreatePage3();
    // After the form's plain splitters were replaced by the product's kind: the new ones taken
    // by name.
    void TakeSplitters();
    void UpdateRuleSide(int side, TComboBox* cb, TLabel* name);
    // The rule set chosen in a side's combo; nullptr for "None", no choice or a disabled combo.
    TSchemaComparePref* ChosenRules(int side) const;
    std::vector<TSchemaComparePref*> srcSets_, trgSets_;
    void FillTrees();
    void FillNodes(int side, PVirtualNode parent, TSchCmpItem* item);
    void RefreshObjTypeTree();
    void SetupResultTree(TSchCmpResultTree* t, int side);
    bool PrepareSides();
    std::unordered_map<TSchCmpItem*, PVirtualNode> nodeOf_[2];
    std::vector<TObjTypeNode*> objTypeRows_;
    bool mirroring_ = false;
    bool filterRed_ = false;
    // The filter whose matches the trees' cells show highlighted (none without a text filter).
    std::unique_ptr<TSchCmpFilterer> hilite_;
    std::wstring filterError_;
    std::wstring scriptFile_;
    HBRUSH redBrush_ = nullptr;
};

// Opens the window modeless for command 61070 (schemas) or 61071 (jobs) with the caller's
// context selected in the scope tree.
TfmSchemaCompare* ShowSchemaCompare(TSchCmpHost host, int cmd);
// The compare windows open now, oldest first (tests).
std::vector<TfmSchemaCompare*> OpenSchemaCompares();

} // namespace qv
