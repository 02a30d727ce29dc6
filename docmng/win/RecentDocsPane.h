// The Recent Documents pane: every document the document manager knows for the host, open or
// not, with its revisions (docmng/DocLists.h decides what shows), filtered by kind and by name or
// content, with a read-only preview that merges in the changes against the prior or the head
// revision. Open a document or a revision (in place or as new), lock it, hide it, delete its
// revisions. Command 61066 and the Tab Manager's Revisions open it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "attach/win/TargetManager.h"
#include "docmng/DocLists.h"
#include "docmng/win/DocMngForm.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TfmDocRecent final : public TfmDocMngForm {
public:
    explicit TfmDocRecent(HWND parent);
    ~TfmDocRecent() override;

    // The kind, then the name or content filter.
    int DocFilter(TDocFileInfo& rec) override;
    // The base's preview, then the state of "Open".
    void UpdatePreview() override;
    void Layout() override;
    void ReloadDocuments();
    // Selects, focuses and expands the document of that file; switches the kind to "Currently
    // Opened" once when it is not listed.
    void SelectDocument(const std::wstring& fileName);

    // The preview sits below the tree while the pane is docked at a left or right side.
    bool PreviewBottom() const override;

    TRecentFilter Filter() const;
    // The filter's edit box (the Enter key asks for a content filter).
    HWND FilterEdit() const;
    void SetKind(TDocKind kind);
    void SetFilterText(const std::wstring& text, bool byContent);

    // The pop-up's commands; the questions go through confirm (none: a message box).
    std::function<bool(const std::wstring&)> confirm;
    enum : UINT {
        actOpen = 1,
        actOpenNew,
        actExtractDoc,
        actDelRevision,
        actDelAllRevisions,
        actLock,
        actRefresh = actCompareRevisions + 1,
        idClose
    };
    void Run(UINT id);
    bool Enabled(UINT id) const;
    // Asks with OK and Cancel; true on OK.
    bool ConfirmBox(const std::wstring& text);
    // Deletes the file of every revision of the record.
    static void DeleteRevisionFiles(const TDocFileInfo& doc);

protected:
    LRESULT Proc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Popup(int x, int y);
    void Open(bool asNew);
    void HideDocument();
    void DeleteRevision();
    void DeleteAllRevisions();
    void ToggleLock();
    // The filter row's handlers.
    void cbDocKindChange();
    void chbByContentClick();
    void cbFilterChange();
    void cbFilterSelect();
    void cbFilterKeyDown(WPARAM key);
    void cbFilterExit();
    void btnCloseClick();
    static LRESULT CALLBACK FilterEditProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self);

    HWND PanelTop = nullptr, cbDocKind = nullptr, cbFilter = nullptr, cbFltType = nullptr, lblFilter = nullptr,
         btnOpen = nullptr, btnClose = nullptr, tip_ = nullptr;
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
