// The read-only text panes docked at the editor that asked for them.
//
// TPlainTextView: a syntax memo (read-only, Courier New 8 on cream) with a popup of "Copy",
// "Select All" and the user's custom commands for tool type 3; used as it is for plain text
// (an execution plan as text) and as the base of the DDL view.
//
// TDdlView: one object's DDL, captioned with the object's name and hinted "SQL code for " +
// the name. Six buttons are painted in a corner of the text (back, forward, copy all, copy to
// the editor, compare with the editor, compare with a file; explorer/DdlView decides where and
// how), the pages it showed are kept for back and forward while it is visible, and the memo is
// itself attached as an editor target of kind tmDdlView (its connection the opening editor's),
// so completion, hints and Ctrl+click work inside it: a Ctrl+click on a name shows that
// object's DDL in the same view, keeping the page it replaces. Every request from an ordinary
// editor makes a new pane; the user closes them.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "explorer/DdlView.h"
#include "foundation/Kinds.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

class TTargetManager;

class TPlainTextView : public TDockableDataPan {
public:
    using TDockableDataPan::TDockableDataPan;
    ~TPlainTextView() override;
    std::wstring PaneClassName() const override { return L"TPlainTextView"; }
    void OnResize() override;
    int GetToolType() override { return 3; }
    // Formats 0 (the pane's own) and 1 (text) write the memo's lines; any other is refused.
    bool SaveData(const std::wstring& fileName, int format) override;
    // The page: the text with the SQL colours of the database kind (-1 none); the memo is made
    // on first use.
    void SetPage(const std::wstring& text, int dbType);
    std::wstring Text() const;
    // Popup items: 1 copies the selection, 2 selects all; a custom command's item runs it.
    void MenuClick(int code);
    void ShowPopup(int x, int y);
    HWND memo = nullptr;

protected:
    bool MakeMemo(int dbType);
    // The memo's messages before (pre) and after its own procedure; the base shows the popup.
    virtual bool MemoPre(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
    virtual void MemoPost(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res);
    class TMemoHook;
    std::unique_ptr<TMemoHook> hook;
    friend class TMemoHook;
};

class TDdlView : public TPlainTextView {
public:
    using TPlainTextView::TPlainTextView;
    ~TDdlView() override;
    std::wstring PaneClassName() const override { return L"TDdlView"; }
    void SetEditorWnd(HWND wnd) override;
    // A page replacing the one shown, which goes to the history.
    void ReplacePage(const std::wstring& caption, const std::wstring& text, int icon);
    // "Go Back" (-1) and "Go Forward" (+1).
    void GoHistory(int d);
    // Runs a corner button's action (1 to 6).
    void ButtonClick(int button);
    // The view of a memo window; null for any other window.
    static TDdlView* OfMemo(HWND wnd);

    TTargetManager* reditTrm = nullptr; // the memo as a target, listed in (and owned by) the target list
    // reditTrm while the target list still holds it, else null.
    TTargetManager* Redit() const;
    int curImg = 0, curIcon = 0, bmOffs = 0;
    bool bottomBtns = false;
    TDdlHistory hist;
    HWND memoTip = nullptr; // the memo's hint: the hint of the corner button under the mouse
    // The memo's hint becomes `text` (empty: none); a shown hint is cancelled.
    void SetMemoHint(const wchar_t* text);

protected:
    bool MemoPre(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) override;
    void MemoPost(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& res) override;

private:
    void AttachTarget();
    void PaintButtons();
    void TrackButton(int x, int y, bool inside);
    TDdlPage Shown() const;
    void ShowStored(const TDdlPage& p);
    void Compare(bool withFile);
};

// A new DDL pane for the editor window, or, when the window is a DDL view's memo, the page
// replaced in that view; nullptr (logged) when no pane could be made. hint: the tab's hint,
// "SQL code for " + caption when empty. kind: the object's, for the tab icon.
TDdlView* ShowDdlView(HWND editorWnd, const std::wstring& caption, const std::wstring& text, int dbType,
                      const std::wstring& hint = {}, TObjType kind = otNone);
// A plain text pane at the editor (dock 51), the caller fills its memo through SetPage.
TPlainTextView* ShowPlainTextView(HWND editorWnd, const std::wstring& caption, const std::wstring& hint, int icon);

} // namespace qv
