// The common base of the lists of the document manager's records: a two-level tree (a document,
// below it its revisions) and a read-only preview of the selected entry that can merge in the
// changes against the prior or the head revision, marked in its gutter and on a change map. The
// caller hands it the records; what enters the tree is DocFilter's choice. The Recent Documents
// pane's form derives from it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "docmng/DocLists.h"
#include "ui/vtv/VirtualTree.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TEditorLinesNavigator;
class TIniFile;
class TVirtualStringTree;

class TfmDocMngForm : public TSmallWnd {
public:
    ~TfmDocMngForm() override;

    // Takes the list over (the previous one freed) and fills the tree.
    void SetList(TDocList list);
    // Gives the list back (the tree emptied first): what a form that does not own its list
    // (noFreeList) does before it goes.
    TDocList TakeList();
    // False: the form frees the list when it goes; true: the caller takes it back (TakeList).
    bool noFreeList = false;
    // Rebuilds the tree from the list, keeping the expanded documents and the selection.
    void FillTree();
    void RebuildTree();
    void SaveTreeState();
    // How a record enters the tree: 0 not shown; 1 with all its revisions; 2 with the revisions
    // for which it is positive; 3 only when one of its revisions passes. For a revision record a
    // positive value lets it pass.
    virtual int DocFilter(TDocFileInfo& rec);
    virtual void UpdatePreview();
    virtual void Layout();

    // The preview sits below the tree instead of at its right.
    virtual bool PreviewBottom() const { return false; }
    bool ShowPreview() const { return showPreview_; }
    void SetShowPreview(bool on);
    bool PreviewShown() const { return showPreview_; }
    void SetCompareMode(TCompareMode mode);
    TCompareMode CompareMode() const { return FCompareMode; }
    // The preview keys of the per-user forms file, in the section of the form's class.
    virtual void SaveState(TIniFile& ini) const;
    virtual void LoadState(const TIniFile& ini);

    const TDocList& List() const { return docList; }
    // The record of a node; of its document when doc is set and the node is a revision's.
    TDocFileInfo* GetNodeInfo(TVirtualNode* node, bool doc = false) const;
    static bool IsDocNode(const TVirtualNode* node);
    // The rows as the tree shows them (documents, revisions indented by two blanks).
    std::vector<std::wstring> RowNames() const;
    // The selected record (a revision's own), nullptr when none; docNode tells which.
    TDocFileInfo* Selected(bool* docNode = nullptr) const;
    bool SelectRow(int row);
    const std::wstring& PreviewText() const { return previewText_; }
    const std::vector<TMergedLine>& PreviewLines() const { return merged_; }
    bool Truncated() const { return truncated_; }
    // The change map beside the preview: shown only while the preview compares.
    TEditorLinesNavigator* ChangeMap() const { return changeMapShown_ ? pbChanges.get() : nullptr; }
    TVirtualStringTree* Tree() const { return tree_.get(); }
    HWND Preview() const { return CodeView; }

    // The preview's commands (the pop-ups of the derived forms show them).
    enum : UINT { actPreview = 7, actCompareNone, actComparePrior, actCompareHead, actCompareRevisions };
    // The command's state: enabled, and checked for the switches.
    bool PreviewActionEnabled(UINT id) const;
    bool PreviewActionChecked(UINT id) const;
    void RunPreviewAction(UINT id);
    // Appends "Preview" and (unless left out) the "Compare" submenu to a pop-up.
    void AddPreviewItems(HMENU menu, bool withCompare = true) const;
    // The splitter between tree and preview (empty while the preview is hidden).
    RECT SplitterRect() const { return splitRc_; }
    int PreviewSize() const { return previewSize_; }

protected:
    // Creates the window (of class className, also the saved state's section) on parent.
    TfmDocMngForm(const wchar_t* className, HWND parent);
    // Places the tree, the splitter's gap and the preview in the rectangle.
    void LayoutBody(int x, int y, int w, int h);
    // The splitter's drag.
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    static HWND MakeChild(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, UINT id, DWORD ex = 0);
    // The picture of a row's first cell (a docmng/DocLists.h DocNodeImage by default) and
    // whether the padlock goes over it.
    virtual int NodeImage(const TDocFileInfo& rec, bool docNode) const;
    virtual bool NodeLocked(const TDocFileInfo& rec, bool docNode) const;
    // The state pictures of the dialogs: every row gets a check box showing its record's choice
    // (docmng/DocLists.h DocStateImage); the tree's own check clicks and keys change nothing.
    void SetStateImages(bool on);
    bool StateImages() const { return stateImages_; }
    // The check box of a row as the choices stand now (all rows after a change of them).
    virtual void NodeCheck(TVirtualNode* node, TCheckState& state, bool& disabled) const;
    void UpdateChecks();

    TDocList docList;
    std::unique_ptr<TVirtualStringTree> tree_;
    HWND CodeView = nullptr, pnlWarn = nullptr;
    HIMAGELIST treeImageList = nullptr;

private:
    void MarkChanges(std::wstring& text, const std::wstring& compareFile);
    // The largest preview the panel allows along its direction.
    int MaxPreviewSize() const;
    bool SplitterCanResize(int size) const;
    const wchar_t* className_;
    TCompareMode FCompareMode = cmpHead;
    bool showPreview_ = true;
    int previewSize_ = 441;
    std::vector<std::wstring> treeState;
    std::wstring treeStateSel;
    std::wstring previewText_;
    std::vector<TMergedLine> merged_;
    bool truncated_ = false;
    std::unique_ptr<TEditorLinesNavigator> pbChanges;
    bool changeMapShown_ = false;
    RECT splitRc_{};
    int panelEnd_ = 0, along_ = 0; // where the panel ends, and its size, along the preview's direction
    bool dragging_ = false;
    bool stateImages_ = false, syncingChecks_ = false;
};

} // namespace qv
