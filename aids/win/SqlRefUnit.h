// The SQL reference's controller for one attached editor window: which reference the target
// uses, its three panes (aids/win/SqlRefPan): the context syntax pane filled with the statement
// rule at the caret, the table of contents and the code structure. While the context pane is
// up it follows the caret: after each key release and mouse click in the editor the statement
// at the caret is looked up again and its diagram shown when it changed. The code structure is
// refreshed after the edits that can end or join statements (Backspace, Enter, Delete, ";",
// cut and paste). The target manager creates it on demand and frees it with the target.
// Window thread only.
#pragma once
#include <windows.h>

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
    bool ShowCtxKwRef(const std::wstring& txt);
    // The pane shows the diagram of this rule of the target's reference (false: no such rule).
    bool ShowRule(const std::wstring& name);
    void Hide();
    // The table of contents of the target's reference, docked left of the editor; null when the
    // reference has no rules.
    TTocPan* ShowTocPan();
    // The code structure of the editor's text, docked left of the editor.
    TIdxPan* ShowIdxPan();
    // The table of contents, the code structure is showing beside the editor.
    bool TocShowing();
    bool IdxShowing();
    // A line break after the end of the caret's line, the caret after it.
    void PutLineBreak();
    bool IsPopVis() const;
    TRules* Rules() const;

    LRESULT WndProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    TEditCtrl& edit;
    TRulePan* ctxPan = nullptr; // the panes live in the docking; each clears its pointer when it goes
    TTocPan* tocPan = nullptr;
    TIdxPan* idxPan = nullptr;
    HWND prntWnd = nullptr;
    int refType = -1;
    bool isSynMemo = false; // the editor reports the caret after a write (the diagram reads it back)

private:
    TRulePan* MakeCtxPan();
    bool ShowStatement(const TRule& rule);
    // What fits the caret: one statement's diagram, or the overview of several to pick from
    // (kept while the user is in one of them).
    bool ShowFound(const TCaretRules& found);
    bool following_ = false;
    TCaretRuleCache caret_; // the caret's statement, searched again only when it changes
};

} // namespace qv
