// The Recent Documents pane: every document the document manager knows for the host, open or
// not, with its revisions (docmng/DocLists.h decides what shows), filtered by kind and by name or
// content, with a read-only preview that merges in the changes against the prior or the head
// revision. Open a document or a revision (in place or as new), lock it, hide it, delete its
// revisions. Command 61066 and the Tab Manager's Revisions open it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "attach/win/TargetManager.h"
#include "docmng/DocLists.h"
#include "ui/win/DockablePan.h"
#include "ui/win/SmallWnd.h"

namespace qv {

class TEditorLinesNavigator;
class TIniFile;
class TVirtualStringTree;
struct TVirtualNode;

class TfmDocRecent final : public TSmallWnd {
public:
    explicit TfmDocRecent(HWND parent);
    ~TfmDocRecent() override;

    // Takes the list over (the previous one freed) and fills the tree.
    void SetList(TDocList list);
    void FillTree();
    void RebuildTree();
    void ReloadDocuments();
    // Selects, focuses and expands the document of that file; switches the kind to "Currently
    // Opened" once when it is not listed.
    void SelectDocument(const std::wstring& fileName);
    void UpdatePreview();
    void Layout();

    // The preview sits below the tree while the pane is docked at a left or right side.
    bool PreviewBottom() const;
    // The preview keys of the per-user forms file ("preview_visible", "preview_mode" and the
    // preview's width, or its height when it sits below).
    void SaveState(TIniFile& ini) const;
    void LoadState(const TIniFile& ini);
    bool PreviewShown() const { return showPreview_; }

    TRecentFilter Filter() const;
    void SetKind(TDocKind kind);
    void SetFilterText(const std::wstring& text, bool byContent);
    void SetCompareMode(TCompareMode mode);
    TCompareMode CompareMode() const { return compareMode_; }
    const TDocList& List() const { return list_; }
    // The rows as the tree shows them (documents, revisions indented by two blanks).
    std::vector<std::wstring> RowNames() const;
    // The selected record (a revision's own), nullptr when none; docNode tells which.
    TDocFileInfo* Selected(bool* docNode = nullptr) const;
    bool SelectRow(int row);
    const std::wstring& PreviewText() const { return previewText_; }
    const std::vector<TMergedLine>& PreviewLines() const { return merged_; }
    bool Truncated() const { return truncated_; }
    // The change map beside the preview: shown only while the preview compares.
    TEditorLinesNavigator* ChangeMap() const { return changeMapShown_ ? pbChanges_.get() : nullptr; }

    // The pop-up's commands; the questions go through confirm (none: a message box).
    std::function<bool(const std::wstring&)> confirm;
    enum : UINT {
        idOpen = 1,
        idOpenNew,
        idHide,
        idDelRevision,
        idDelAllRevisions,
        idLocked,
        idPreview,
        idCmpNone,
        idCmpPrior,
        idCmpHead,
        idCmpCustom,
        idRefresh,
        idClose
    };
    void Run(UINT id);
    bool Enabled(UINT id) const;

    TVirtualStringTree* Tree() const { return tree_.get(); }
    HWND Preview() const { return memo_; }

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Popup(int x, int y);
    bool Confirm(const std::wstring& text);
    void Open(bool asNew);
    void HideDocument();
    void DeleteRevision();
    void DeleteAllRevisions();
    void ToggleLock();
    void FilterLeft();
    TDocFileInfo* RecordOf(TVirtualNode* node) const;

    TDocList list_;
    std::unique_ptr<TVirtualStringTree> tree_;
    HWND cbKind = nullptr, cbFilter = nullptr, cbType = nullptr, lblFilter = nullptr, memo_ = nullptr,
         lblWarn = nullptr, btnOpen = nullptr, btnClose = nullptr, tip_ = nullptr;
    HIMAGELIST images_ = nullptr;
    TCompareMode compareMode_ = cmpHead;
    bool showPreview_ = true;
    int previewSize_ = 441;
    std::vector<std::wstring> treeState_;
    std::wstring treeStateSel_;
    std::wstring previewText_;
    std::vector<TMergedLine> merged_;
    bool truncated_ = false;
    std::unique_ptr<TEditorLinesNavigator> pbChanges_;
    bool changeMapShown_ = false;
};

class TDocRecentPan final : public TDockablePan {
public:
    using TDockablePan::TDockablePan;
    ~TDocRecentPan() override;
    std::wstring PaneClassName() const override { return L"TDocRecentPan"; }
    void OnResize() override;
    bool CanStayOnTop() override { return false; }
    TfmDocRecent* fm = nullptr; // owned
};

// Shows the pane (made floating when there is none) with the list, for the target (or none).
TDocRecentPan* ShowRecentDocuments(TDocList list, TTargetManager* trm);
// The manager's every document with its revisions, in the pane.
TDocRecentPan* ShowRecentDocs(TTargetManager* trm);
TDocRecentPan* RecentDocsPane();
// After the index changed: reloads the pane's list (onlyRefilter: only filters it again) and
// repaints the Tab Manager. A call from inside a running one does nothing.
void RefreshDocPanes(bool onlyRefilter);

} // namespace qv
