// The SQL reference's panes, dockable beside the editor (ui/win/DockablePan), with a header row
// of buttons they share (TSqlRefPan):
// - the syntax diagram pane (TRulePan): the railroad diagram of a rule (aids/SqlRefDiagram) with
//   its display name as the title, a history of diagrams like a browser (a click on a link opens
//   the linked rule's diagram after the one shown, cutting the forward part; Back and Forward in
//   the header, Left and Right on the keyboard), the table of contents and a web search from the
//   header, and a menu over a user-text word. Clicking words builds a statement in the editor.
//   Code 14 is the context pane for the statement at the caret, code 13 the pane the table of
//   contents opens;
// - the table of contents (TTocPan): the reference's tree (aids/SqlRefToc), its versions in a
//   list that slides out of the title, type-ahead;
// - the code structure (TIdxPan): the outline of the editor's statements with a name filter,
//   hidden statement kinds and expansion levels in its menu.
// The reference manager (SqlRefUnit) makes and fills them. Window thread only.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "aids/SqlRefDiagram.h"
#include "aids/SqlRefToc.h"
#include "aids/win/SqlRefUnit.h"
#include "ui/win/DockablePan.h"

namespace qv {

class TSqlRefManager;
class TFilterPanNode;

enum : std::uint32_t { rpToc = 11, rpIdx = 12, rpFromToc = 13, rpContext = 14 };
// Menu commands of the panes.
enum : int { pcRefresh = 240, pcPin = 241, pcFind = 242 };

// The header row: Back and Forward at the left, the title or filter filling the middle, the
// other buttons at the right; a line under it.
class TPNHeader : public TPNGroup {
public:
    using TPNGroup::TPNGroup;
    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    TPNSimple* Button(std::uint32_t code) const;
};

class TSqlRefPan : public TDockablePan {
public:
    // Leaving a pane that took the keys on hover gives them back to the editor (a floating form
    // keeps them).
    void MouseEnter(bool val) override;
    // The scroll bars take the panel's colour.
    void OnColorChange() override;
    TSqlRefPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    TSqlRefManager* Manager() const { return reinterpret_cast<TSqlRefManager*>(Data); }
    TPNSimple* AddButton(std::uint32_t code, const std::wstring& hint);
    void OnResize() override;
    void MouseUp(TMouseData& md) override;
    void PopupOnClick(int mId) override;
    bool isPinned() override;
    float GetScroll(TPanScrollType t) override;
    std::wstring HintText() const override;
    static constexpr int kHeaderHeight = 20;
    TPNHeader* grUp = nullptr;

protected:
    int PinNumber() const { return code == rpToc ? 1 : code == rpIdx ? 2 : 0; }
    LRESULT SendTarget(WPARAM cmd, LPARAM lPar);
};

class TTocPan;

// The overview's selection and scroll offset, kept while another entry of the history is shown.
struct TPanCtx {
    TPanNode* nSel = nullptr;
    TPoint offs{0, 0};
};

class TRulePan : public TSqlRefPan, public TDiagramHost, public TTocHost {
public:
    TRulePan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TRulePan() override;
    std::wstring PaneClassName() const override { return L"TRulePan"; }
    void MouseUp(TMouseData& md) override;
    void KeyDown(std::uint16_t key) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;
    // Hiding also takes the editor's mark away and empties the history; the opener's cback hears
    // of every show and hide.
    void Show(bool val) override;
    // The context pane at (x, y) of its parent, grown to what it shows (the list at most 150
    // high), kept inside the parent; other diagram panes as any pane.
    void Move(int x, int y) override;
    // A diagram left of x 75 or above y 35 at its centre is shifted there; the pane's maxima
    // follow the diagram; a floating pane is placed (reposition: at the editor's bottom left when
    // new or still at the editor's left edge) or pulled back inside its parent.
    void AdjustPos(bool reposition) override;
    void OnTimer(std::uint32_t id) override;
    void SetScroll(TPanScrollType t, float v) override;
    std::intptr_t OnMessage(std::uint32_t msg, std::uintptr_t wPar, std::intptr_t lPar, bool& handled) override;
    void MouseDblClick(TMouseData& md) override;
    // While the caret blinks in a user-text word nothing else lights up under the mouse.
    void MouseMove(TMouseData& md) override;
    // What the editor hands the visible context pane (the key is spVal's low word): Enter picks
    // from the list (answer 1, the key is used up), Esc hides, typing hides the list, arrows and
    // pages move in it, the wheel scrolls by 3. Never throws: a failure answers 0.
    std::intptr_t AssistCallback(TSqlRefParm spId, std::intptr_t spVal) noexcept;
    // The diagram's text caret in a user-text word: blinking at (x, y) of the pane until hidden.
    void ShowCaret(TPNWord& word, int x, int y);
    void HideCaret();
    void OnTimerCaret();
    void ShowDiagramCaret(int x, int y) override;
    bool DiagramCaretOn() override { return caretOn_; }

    // The opener's method (the completion's), told of shows, hides and the pane's end.
    TSqlRefCallback cback;

    // A new diagram of rule right after the one shown; the history's end moves there.
    TPNWordGroup* RootAdd(const TRule& rule);
    // Shows history entry index (-2: the last); false for an index outside it or the one shown.
    bool RootShow(int index);
    // Empties the history.
    void RootsClear();
    // The diagram shown; null while nothing is, or while the overview is.
    TPNWordGroup* Shown() const { return rootId >= 0 ? roots[size_t(rootId)].get() : nullptr; }
    // The context pane's overview of the statements that reach the caret through keyword: the
    // history starts anew with a list of them (the first entry, a null diagram), the keyword's
    // own entry last; a click on a statement opens its diagram after it.
    void ShowOverview(const TRNode& keyword, const std::vector<const TRule*>& statements);
    bool OverviewShown() const { return rootId >= 0 && !roots[size_t(rootId)] && overview_; }
    // The overview lists exactly these statements through this keyword.
    bool OverviewOf(const TRNode* keyword, const std::vector<const TRule*>& statements) const;
    TPNTocGroup* Overview() const { return overview_.get(); }
    TRules* TocRules() override;
    void RuleClicked(TPNTocGroup& e) override;
    // The title: the shown rule's display name (function rules keep their spelling).
    std::wstring Title() const;
    // The web search for the rule shown, when the reference has an http(s) search address; the
    // address opened (empty: none).
    std::wstring SearchInWeb();
    // How an address is opened (the shell's open, hidden); tests put a recorder here.
    static void (*OpenUrl)(const std::wstring& url);
    // A statement was written from the diagram shown.
    bool Writing() const { return Shown() && Shown()->is_txt; }
    void KeyChar(wchar_t key) override;
    void MouseDown(TMouseData& md) override;

    // The diagram writes through the manager's editor.
    TEditCtrl* DiagramEdit() override;
    bool IsSynMemo() override;
    TPNWordGroup* RootAddRef(TPNRefGroup& ref, bool append) override;
    void RootMoveAfterShown(TPNWordGroup& r) override;
    void RootShowLast() override { RootShow(-2); }
    bool MatchesCaret() override { return code == rpContext; }
    void DiagramChanged() override;

    int rootId = -1, rootMax = -1;
    std::vector<std::unique_ptr<TPNWordGroup>> roots;
    TTocPan* toc = nullptr;

    // A click on a word of the diagram: the way through it is selected and written into the
    // editor where the diagram's words stand; a loop's way back adds a repetition, a link opens
    // its rule in place of its name.
    void WriteThrough(TPNWord& w);

private:
    void DropFrom(size_t at);
    void UpdateHeader();
    TPNGroup* ownRoot_ = nullptr; // the toolkit's root, put back when nothing is shown
    TPNWord* menuWord_ = nullptr; // the user-text word the menu was opened on
    TPNGroup* RootAt(size_t i) const { return roots[i] ? static_cast<TPNGroup*>(roots[i].get()) : overview_.get(); }
    std::unique_ptr<TPNTocGroup> overview_;

public:
    TPanCtx tabCtx;
    TPoint tCaretPos{0, 0};
    bool tCaret = false; // the caret's blink timer runs

private:
    bool caretOn_ = true; // the blink's phase
    // The overview's keys: Up and Down, Page Up and Page Down move the selection over its visible
    // entries, Enter opens the statement selected or expands the keyword. True when taken.
    bool OverviewKey(std::uint16_t key);
    // The editing keys of the word with the diagram's caret; true when taken.
    bool CaretKey(std::uint16_t key);
    void StartBlink();
    // The overview's selection and offset noted while it is shown, before another entry is.
    void KeepOverviewState();
    std::vector<const TRule*> overviewOf_;
    const TRNode* overviewKeyword_ = nullptr;
};

class TTocPan : public TSqlRefPan, public TTocHost {
public:
    TTocPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TTocPan() override;
    std::wstring PaneClassName() const override { return L"TTocPan"; }
    TRules* TocRules() override { return tree.rules; }
    void RuleClicked(TPNTocGroup& e) override;
    void KeyDown(std::uint16_t key) override;
    void MouseUp(TMouseData& md) override;
    void MouseMove(TMouseData& md) override;
    void OnTimer(std::uint32_t id) override;

    bool RootSet(TRules* rules);
    // That catalogue entry becomes the target's reference and is shown.
    void RootSetVsn(int index);
    // The version list: made on first use, slid out under the title when it has two entries or more.
    void ShowVersions();
    bool VersionsShown() const;
    TPNGroup* Versions() const { return vsnGr; }

    // The search box over the list (its first use makes it): what is typed is looked up in the
    // keywords index at once. Enter closes it and, when a keyword was found, keeps the text at the
    // top of the box's history and expands the keyword, opening its rule when it has only one;
    // Escape closes it. Closed, the pane takes the keys on hover again.
    void ShowSearchBox();
    TFilterPanNode* SearchNode() const { return searchNode; }

    TTocTree tree;
    TRulePan* rPan = nullptr;

private:
    bool SearchBoxEnter();
    TFilterPanNode* searchNode = nullptr;
    TPNGroup* vsnGr = nullptr;
    int vsnMode = 0; // 0 still, 1 opening, 2 waiting, 3 closing
};

class TIdxPan : public TSqlRefPan, public TTocHost {
public:
    TIdxPan(std::uintptr_t code, TPanSite* site, std::intptr_t data);
    ~TIdxPan() override;
    std::wstring PaneClassName() const override { return L"TIdxPan"; }
    void FillIdx(TPNIdxGroup& row) override;
    void HighlightRow(TPNIdxGroup& row, bool on, bool scroll) override;
    TIdxTree* IdxTree() override { return tree.get(); }
    void KeyDown(std::uint16_t key) override;
    void MouseUp(TMouseData& md) override;
    void PopupOnShow() override;
    void PopupOnClick(int mId) override;

    // Hiding frees the pane (later, from the editor's queue); its hidden kinds and filter stay
    // with the manager for the next one.
    void Show(bool val) override;
    // Over the manager's editor; the outline parsed at once.
    void Setup(TEditCtrl& ec, bool tsqlRef);
    bool RootRefresh(bool force);
    std::wstring ToolState() const { return tree ? tree->ToolState() : std::wstring(); }
    // The filter's text changed: the whole tree filtered again.
    void OnFilterChange();
    // The kind's rows are hidden by the menu.
    bool IsKwHidden(TSqlKwType kind) const { return tree && IdxKwHidden(tree->hideKw, kind); }
    void SetToolState(const std::wstring& value);

    std::unique_ptr<TIdxTree> tree;
    TFilterPanNode* fltNode = nullptr;
};

} // namespace qv
