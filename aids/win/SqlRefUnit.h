// The SQL reference's controller for one attached editor window: which reference the target
// uses, its three panes (aids/win/SqlRefPan): the context syntax pane filled with the statement
// rule at the caret, the table of contents and the code structure. The context pane floats over
// the editor's top-level window at the caret, 18 pixels below it, and stays beside the editor
// when the editor moves. While it is up it follows the caret: after each key release and mouse
// click in the editor the statement at the caret is looked up again and its diagram shown when it
// changed; and the editor's keys and wheel are handed to it first (AssistCallback): Enter opens
// the statement picked in its list, Esc closes it, the arrows and pages move in it, typing closes
// the list. The code structure is refreshed after the edits that can end or join statements
// (Backspace, Enter, Delete, ";", cut and paste), and its hidden kinds and filter are kept here
// while it is closed. The target manager creates it on demand and frees it with the target.
// Window thread only.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "aids/SqlRefMatch.h"
#include "edit/EditCtrl.h"
#include "foundation/win/Subclass.h"

namespace qv {

class TRulePan;
class TTocPan;
class TIdxPan;
class TRules;
class TRule;

// What the target (or the completion) hands the context pane, and what the pane reports to the
// one that opened it; the ordinals are fixed from 0.
enum class TSqlRefParm : int { spNone, spShow, spClose, spChar, spKeyDown, spKeyUp, spWheel };
// A method over (spId, spVal) answering a pointer-sized value: the context pane calls its opener's
// with (spShow, visible) after each show or hide and with (spClose, 0) when it goes.
using TSqlRefCallback = std::function<std::intptr_t(TSqlRefParm spId, std::intptr_t spVal)>;

class TSqlRefManager : public TSubclass {
public:
    // Over the target's editor adapter (not owned) with the index of its reference in SqlRefList.
    TSqlRefManager(TEditCtrl& edit, int refType);
    ~TSqlRefManager() override;

    void SetRefType(int index) {
        refType = index;
        caret_.Clear();
    }
    // The context pane for the statement at the caret (true), or false when the reference has no
    // rules or no statement rule reaches the caret; val false hides it.
    bool ShowCtxPan(bool val);
    // "Show SQL Reference": the context pane for the statement at the caret; when no statement
    // rule reaches the caret, the table of contents (unless atCaretOnly). False: nothing shown.
    bool ShowCtxRulePan(bool atCaretOnly);
    // The context pane for a keyword of the reference (any case): its entry expanded into the
    // statements it begins; the pane keeps its place. False when the reference lacks it.
    // cback, when given, is told of the pane's shows and of its end (the completion opens it so).
    bool ShowCtxKwRef(const std::wstring& txt, TSqlRefCallback cback = {});
    // The pane shows the diagram of this rule of the target's reference (false: no such rule).
    bool ShowRule(const std::wstring& name);
    void Hide();
    // The table of contents of the target's reference, docked left of the editor; null when the
    // reference has no rules.
    TTocPan* ShowTocPan();
    // The code structure of the editor's text, docked left of the editor.
    TIdxPan* ShowIdxPan();
    // The code structure pane freed once the message being handled is done (a hidden one goes).
    void FreeIdxPanLater();
    // The table of contents, the code structure is showing beside the editor.
    bool TocShowing();
    bool IdxShowing();
    // A line break after the end of the caret's line, the caret after it.
    void PutLineBreak();
    bool IsPopVis() const;
    TRules* Rules() const;
    // The window (default: the editor) relative to parent (default: the editor's parent at the
    // start): left and top in the parent's client coordinates, right and bottom holding the width
    // and height. Without a parent: the window's client rectangle.
    RECT GetWndRect(HWND wnd = nullptr, HWND parent = nullptr) const;
    // The client rectangle of the window (default: the editor).
    RECT GetClientRect(HWND wnd = nullptr) const;
    // The caret's point in the editor's client coordinates (its line's top).
    POINT CaretPoint() const;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    TEditCtrl& edit;
    TRulePan* ctxPan = nullptr; // the panes live in the docking; each clears its pointer when it goes
    TTocPan* tocPan = nullptr;
    TIdxPan* idxPan = nullptr;
    HWND prntWnd = nullptr;
    int refType = -1;
    bool isSynMemo = false; // the editor reports the caret after a write (the diagram reads it back)
    // The code structure's hidden kinds and filter (its ToolState) while it is closed: a pane
    // made again starts with them.
    std::wstring idxToolState;

private:
    TRulePan* MakeCtxPan();
    bool ShowStatement(const TRule& rule);
    // What fits the caret: one statement's diagram, or the overview of several to pick from
    // (kept while the user is in one of them).
    bool ShowFound(const TCaretRules& found);
    // The context pane at the caret, 18 pixels lower, sized to what it shows.
    void MoveToCaret();
    // The editor's key or wheel handed to the visible context pane first; true when it took it.
    bool ForwardToPane(UINT msg, WPARAM wParam, LPARAM lParam);
    // The context pane covers the caret's line.
    bool CaretCovered() const;
    // The editor moved or changed size: the diagram panes stay beside it.
    void EditorMoved(const WINDOWPOS& wp);
    bool enterTaken_ = false; // the key-down of Enter or Esc was the pane's: so is its character
    bool following_ = false;
    TCaretRuleCache caret_; // the caret's statement, searched again only when it changes
};

} // namespace qv
