// The Messages pane: one row per message of a syntax check or an execution, a status bar for a
// running script's progress, a popup menu to copy or save the messages. Clicking a row marks
// its line in the editor; Ctrl+clicking an error searches the web for it. The rules of rows and
// bar are exec/worker/SyntaxRows (portable); this pane docks them at an editor window.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "db/DbKinds.h"
#include "exec/worker/SyntaxRows.h"
#include "ui/win/DockableDataPan.h"

namespace qv {

// Pane code of Messages panes; WM_USER+1 adds a row (wParam a Text cookie of a std::wstring,
// lParam the kind): a text that is not live is ignored.
constexpr std::uintptr_t kSyntaxPanCode = 19;
constexpr UINT wmSyntaxPanAddRow = WM_USER + 1;

class TSyntaxPan : public TDockableDataPan, public ISyntaxRowsOwner {
public:
    TSyntaxPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TSyntaxPan() override;
    std::wstring PaneClassName() const override { return L"TSyntaxPan"; }

    TPNSyntaxRow* AddRow(int errLine, const std::wstring& errMsg, int iconId, int errPos = -1, int errLen = 0);
    int MessageCount() const { return rows.MessageCount(); }
    std::wstring GetMessage(int index) const { return rows.MessageAt(index); }
    int GetMessageIcon(int index) const { return rows.GetMessageIcon(index); }
    bool GetStatus(int& progress, std::wstring& text) const { return rows.GetStatus(progress, text); }
    // The messages joined by CR LF, as Copy All and Save As write them.
    std::wstring AllText() const { return rows.AllText(); }
    bool IsErrors() const { return rows.isErrors; }

    void Clear() override;
    // At most one repaint per 100 ms; the rest is deferred by a 10 ms timer.
    void Repaint() override;
    void OnTimer(std::uint32_t id) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
    std::wstring HintText() const override;
    void SetNodeOver(TPanNode* node) override;
    // Hiding takes the line mark away and frees the pane (soon after, outside this call).
    void Show(bool val) override;
    bool CanRename() override { return true; }
    bool SaveData(const std::wstring& fileName, int format) override;
    int GetToolType() override { return 4; }
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    // The menu's entries (tests press them through PopupOnClick).
    enum : int { miCopyLine = 1, miCopyAll = 2, miSaveAs = 3, miSearchWeb = 4, miMultiLine = 5 };
    // Scrolls to the last row unless the user holds the scroll bar.
    void ScrollToEnd();

    // ISyntaxRowsOwner
    bool MultLine() const override { return multLine; }
    void HighlightLine(int line, bool scroll) override;
    void PlaceCaret(int line, int col, int len) override;
    void SearchWeb(const std::wstring& text) override;
    bool CtrlOnly() const override;

    bool multLine = false;
    TSyntaxRows rows{*this, *this};

private:
    static std::map<UINT_PTR, HWND>& HiddenPanes();
    static void CALLBACK FreeHiddenPane(HWND, UINT, UINT_PTR id, DWORD);
    void PaintNow();
    std::uint32_t lastInv_ = 0;
    bool invTimer_ = false;
};

// How a pane marks an editor line (line -1 takes the mark away); the attachment layer sets it,
// unset nothing is marked.
using TMsgPaneHighlight = void (*)(HWND editorWnd, int line, bool scroll);
TMsgPaneHighlight& MsgPaneHighlighter();
// How a clicked row puts the editor's caret at its message (the extent selected); unset nothing.
using TMsgPaneCaret = void (*)(HWND editorWnd, int line, int col, int len);
TMsgPaneCaret& MsgPaneCaretPlacer();

// Fills the target window's "Syntax Check" pane with a check's messages. True when the array
// holds messages other than trailing notes; a check with none closes an open pane. onlyIfOpen:
// a pane that is not open stays closed (the result is still true when there are messages).
bool ShowSyntaxResults(HWND targetWnd, const TExecMsgArr& msgs, bool onlyIfOpen);

// The TSyntaxPan at the editor window with this caption, or null.
TSyntaxPan* FindSyntaxPan(HWND editorWnd, const std::wstring& caption);

} // namespace qv
