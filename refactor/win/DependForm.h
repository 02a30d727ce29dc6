// The dependencies wizard: one modeless form per process over the TDependencies model. Page
// "Options" (scan and backup options), page "ObjTree" (the found objects with check boxes and the
// code preview with every change marked) and, for the operations that change the database, page
// "Result" (the log). Back, Next (Refactor on the tree page), Cancel and Close below.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "module/PreviewTarget.h"
#include "refactor/DependUnit.h"
#include "ui/win/BaseForm.h"
#include "foundation/win/Subclass.h"
#include "ui/win/CheckTreeClicks.h"

namespace qv {

class TPopupMenu;
class TMenuItem;

class TfmDependencies : public TBaseForm {
    QV_CLASS(TfmDependencies, TBaseForm)
public:
    explicit TfmDependencies(TComponent* owner);
    ~TfmDependencies() override;

    std::unique_ptr<TDependencies> model;
    // Name panel.
    TLabel* lblAccess = nullptr;
    TEdit* edSchema = nullptr;
    TLabel* lblObjName = nullptr;
    TEdit* edObjName = nullptr;
    TLabel* lblNewName = nullptr;
    TEdit* edNewName = nullptr;
    // Pages.
    TPanel* pgOptions = nullptr;
    TPanel* pgTree = nullptr;
    TPanel* pgResult = nullptr;
    TGroupBox* gbScanOptions = nullptr;
    TLabel* lblScanWarning = nullptr;
    TLabel* lblSearchMeth = nullptr;
    TComboBox* cbSearchAll = nullptr;
    TCheckBox* cbCurDb = nullptr;
    TCheckBox* cbAllDB = nullptr;
    TCheckBox* cbCmt = nullptr;
    TCheckBox* cbString = nullptr;
    TCheckBox* cbCmtCtx = nullptr;
    TCheckBox* cbEditor = nullptr;
    // The schema object search's databases (SQL Server, Sybase ASE) or schemas, with check boxes.
    TListView* lvDBs = nullptr;
    TGroupBox* gbRenameOptions = nullptr;
    TLabel* Label2 = nullptr;
    TComboBox* cbBackupDir = nullptr;
    TButton* btnSave = nullptr;
    TCheckBox* cbDoLog = nullptr;
    TCheckBox* cbDoBackup = nullptr;
    TLabel* pSearchWarning = nullptr;
    TTreeView* TV = nullptr;
    TLabel* lblScanProgress = nullptr;
    HWND rEdit = nullptr; // the preview memo
    // The preview's private target: each found position a message on its indicator bar.
    std::unique_ptr<IPreviewTarget> prv_trm;
    TLabel* lblLog = nullptr;
    TLabel* lblComplete = nullptr;
    TProgressBar* PB = nullptr;
    TListView* logList = nullptr;
    // The whole texts of log lines that have one (a database error with its statement); such a
    // line's Data is its index here plus one, and the text is its tip.
    std::vector<std::wstring> longMessages;
    std::wstring logListInfoTip(TListItem* item) const;
    // Lines of earlier runs (below the model's oldLogItems) are drawn grey.
    bool logListCustomDrawItem(TListItem* item, COLORREF& color) const;
    TButton* btnBack = nullptr;
    TButton* btnNext = nullptr;
    TButton* btnCancel = nullptr;
    TButton* btnClose = nullptr;
    int page = 0;
    HWND targetWnd = nullptr; // the editor target it was opened from
    std::wstring FConnInfo;   // the connection's description, read once

    // Sets the captions and options from the model; page 0.
    void Setup();
    void SetPage(int newPage);
    void UpdateButtons();
    bool IsCompleted() const;
    void btnNextClick();
    void btnBackClick();
    // The preview of the selected node.
    void TVChange();
    // The node's check state image (0 none, 1 unchecked, 2 checked, 3 mixed, 4 must be edited,
    // 5 only usages or comment/string hits).
    int NodeState(TTreeNode* n) const;
    void SetNodeCheck(TTreeNode* n, bool checked);
    void ToggleNode(TTreeNode* n);
    bool IsLockedNode(TTreeNode* n) const;
    std::wstring PreviewText() const;
    // The marks on the preview: [start, end) ranges in the memo text by style 1, 2, 3.
    struct TMark {
        int style, pos, len;
        int found = -1; // the reference of the record (foundPos) the mark shows
    };
    std::vector<TMark> marks;
    // The preview's popup with a change: "Edit manually", "Do not change", a separator, then
    // the editor's items.
    TPopupMenu* pmPreview = nullptr;
    TMenuItem* menuManual = nullptr;
    TMenuItem* menuNotChange = nullptr;
    void PreviewMenuAt(POINT screen);
    // The reference whose mark is under the screen point; -1 when none, for the column add and
    // drop, or for a record changed by hand.
    int MarkAtPoint(POINT screen);
    // "Do not change": that reference is left as it is; true when there was one.
    bool DoNotChangeAt(POINT screen);
    // "Edit manually": the selected record's code with every automatic change made, in the
    // now writable preview; false when the record cannot be edited.
    bool CanEditManually();
    bool EditManually();
    // The code typed in the writable preview goes back to its record (its references found
    // again, its node checked); before another object is shown and before the refactoring.
    void TakeEditedCode();
    // The preview edited by hand: the record takes the text as it is typed, its references are
    // found again and marked, and its node is checked.
    void rEditChange();
    // The tree's popup: "Open in Editor" for an object the catalogue knows; the node under the
    // point is selected first.
    TPopupMenu* pmResTree = nullptr;
    TMenuItem* miEdit = nullptr;
    void pmResTreePopup(POINT screen);
    // The selected object's code opened in an editor, the wizard brought back to the front.
    bool miEditClick();
    void WndProc(TMessage& m) override;
    void SaveState(TIniFile& ini) override;
    void LoadState(const TIniFile& ini) override;
    // A dependencies search (not a rename) is listed in the Task Manager with its connection.
    TToolInfo GetToolInfo() override;

private:
    void Layout();
    void FillTree();
    // The record's code with its marks; editing: the memo's text stays (the user types in it),
    // only the marks and messages are drawn again.
    void ShowChangeMarks(TdbObjectRec& rec, bool editing = false);
    void UpdateParentState(TTreeNode* n);
    void ReadFlags();
    void WriteFlags();
    TdbObjectRec* SelectedRec() const;
    POINT menuPoint_{};
    TTreeNode* shownNode_ = nullptr; // the node the preview shows
    HIMAGELIST statusImages_ = nullptr;
    HIMAGELIST treeImages_ = nullptr;              // the objects' kinds, the done and failed overlays
    std::unique_ptr<TCheckTreeClicks> treeClicks_; // the tree's check boxes toggle their node
    std::unique_ptr<TSubclass> editWatch_;         // the preview's text changes
    int previewTag_ = 0;                           // 0 while the preview is being loaded
};

// Opens the wizard for the request's object (null: the schema object search) on am's connection;
// rename: the operation changes the database. An open wizard that is not completed is replaced
// only when the user agrees.
void ShowDependencies(TAssistManager* am, TAssistData* request, TScanObjType kind, bool rename,
                      TrfRulesPref* rules = nullptr);
// The wizard open now (tests drive it), else nullptr.
TfmDependencies* OpenDependencies();

} // namespace qv
