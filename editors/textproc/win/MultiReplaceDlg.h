// The dialog that edits the multi-replace rule groups: a tree of groups, their rules and
// nested rules, a panel for the selected group (name, category, short cut, target, condition,
// comments) or rule (find and replace texts, pass number, flags), and the commands New Group,
// New Rule, Delete Node, Move Up, Move Down, Load and Save (".mrt" files). It works on a copy:
// only OK gives the edits back.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "editors/textproc/MultiReplace.h"
#include "ui/vcl/win/Dialogs.h"

namespace qv {

class TForm;

// True when the user confirmed with OK; only then does `mr` take the edits.
bool ExecuteMultiReplaceDlg(TMultiReplace& mr);

// The dialog without showing it, for tests and pictures: the caller owns the form and drives
// it through these calls.
class TMultiReplaceDlgQV;
struct TMultiReplaceDlgDriver {
    TForm* form = nullptr;
    TMultiReplaceDlgQV* dlg = nullptr;
    // Selects the node at a path of indexes (group, rule, sub-rule ...); empty: none.
    void Select(const std::vector<int>& path) const;
    std::vector<int> Selected() const;
    void NewGroup() const;
    void NewRule() const;
    void DeleteNode() const;
    void MoveUp() const;
    void MoveDown() const;
    // The field edits a user makes on the panels.
    void SetGroupName(const std::wstring& s) const;
    void SetFindText(const std::wstring& s) const;
    void SetFlags(uint8_t flags) const;
    // How the find and replace boxes are coloured (TRegexStyler::TKind: 0 plain, 1 regular
    // expression, 2 template), and the find box.
    int FindKind() const;
    int ReplaceKind() const;
    HWND FindBox() const;
    bool GroupPanelShown() const;
    bool RulePanelShown() const;
    // The tree's node texts, one line a node, indented two spaces a level.
    std::wstring TreeText() const;
    const TMultiReplace& Copy() const;
    // Opens the preview beside the dialog with source in its left pane; Transform presses its
    // button and gives the result pane's text.
    TForm* Preview(const std::wstring& source) const;
    std::wstring Transform() const;
    // Drops the selected rule on the node at target, as a drag with the mouse ends (copy: Ctrl
    // held); false when the drop is refused.
    bool DropRule(const std::vector<int>& target, bool copy) const;
    // Answers the delete confirmation (a modal result) in place of the box.
    void AnswerQuestions(std::function<int(const std::wstring&)> answer) const;
};
TMultiReplaceDlgDriver CreateMultiReplaceDlg(const TMultiReplace& mr);

} // namespace qv
