#pragma once
// The syntax diagram of one rule as painted pane nodes: words (keywords, user text, symbols,
// bypass lines, links to other rules, repetition separators) and groups (sequences, optional
// parts, choices, repetitions, references), built from the rule graph through its Show sink,
// measured with the pane's font, laid out as a railroad diagram and drawn on the pane canvas.
// Kid positions are unscrolled pane coordinates; a node's own position is scrolled while its
// _Paint runs (the toolkit's rule), so groups subtract the pane offset for their kids.
// Portable: the diagram pane (aids/win/SqlRefPan) carries it on a window.

#include "aids/SqlRefRule.h"
#include "edit/EditCtrl.h"
#include "ui/Pan.h"

#include <string>

namespace qv {

// Node codes of the diagram.
enum : std::uint32_t {
    dnKeyword = 43,
    dnUserText = 44,
    dnSymbol = 45,
    dnBypass = 46,
    dnRefName = 47,
    dnSeparator = 48,
    dnPlainSep = 49,
    dnSequence = 50,
    dnOptional = 51,
    dnChoice = 52,
    dnLoop = 53,
    dnReference = 54, // asked of AddKid; the node carries dnSequence
};

// Palette of the reference panes (0x00BBGGRR).
constexpr TColor refPanColor = 0xF0FBFF;
constexpr TColor clrWordHot = 0xD0ECD0;
constexpr TColor clrWordBack = 0xFFFFFF;
constexpr TColor clrLine = 0xC0C0C0;
constexpr TColor clrLineSel = 0x008000;
constexpr TColor clrText = 0x808080;
constexpr TColor clrTextSel = 0x008000;
constexpr TColor clrUserText = 0x800080;
constexpr TColor clrLink = 0xFF0000;
constexpr TColor clrHotLight = 0xCC6600; // a hovered link: the system's hot-light colour
constexpr TColor clrSelBack = 0xD77800;  // the selected part of a user-text word
constexpr TColor clrSelText = 0xFFFFFF;
extern const wchar_t* const refFontName; // "MS Sans Serif"
constexpr int refFontSize = 8;

// A rule name as a title: "_" become blanks and the first letter upper case (a\b_c: A\B c);
// at most 255 characters.
std::wstring RuleDisplayName(const std::wstring& name, bool capitalise, bool blanks);

class TPNWord;
class TPNWordGroup;
class TPNLoopGroup;
class TPNRefGroup;
class TRNToken;
class TRefTokenReader;

// Where a word or group stands in the editor while the diagram writes a statement.
struct TWordToken {
    TEditPos pos{-1, 0, -1, 0};
    void Shift(int delta) {
        pos.sPos += delta;
        pos.ePos += delta;
    }
    int Len() const { return pos.ePos - pos.sPos; }
};

// The editor token a re-synchronisation walks with (ValidateText): the next token's range and
// text; has false once the editor text ends.
struct TDiagToken {
    TEditPos pos;
    std::wstring txt;
    bool has = false;
};

// What a diagram asks of the pane that shows it while it writes into the editor: the editor,
// the diagrams opened from its references, repaints. The pane holds the writing run's last word
// (lastBnw) and the word with the diagram's own caret (nCaret).
class TDiagramHost {
public:
    virtual ~TDiagramHost() = default;
    virtual TEditCtrl* DiagramEdit() = 0;
    // The editor reports the caret after a write (a syntax memo) instead of start + length.
    virtual bool IsSynMemo() { return false; }
    // The diagram of the rule ref links to, made and linked to ref (its root's second data word),
    // kept by the pane's history.
    // append: a match opens several; else the history's forward part gives way.
    virtual TPNWordGroup* RootAddRef(TPNRefGroup& ref, bool append) = 0;
    // An opened diagram moves in the history right after the one shown, the history ending there.
    virtual void RootMoveAfterShown(TPNWordGroup&) {}
    // The last diagram of the history is shown.
    virtual void RootShowLast() {}
    // Whether the diagrams follow the statement at the caret (matched before the first click).
    virtual bool MatchesCaret() { return false; }
    // The diagram changed: laid out again and repainted.
    virtual void DiagramChanged() {}
    // The diagram's caret was placed in nCaret at x, y (pane coordinates).
    virtual void ShowDiagramCaret(int, int) {}
    // The caret's blink is in its shown phase.
    virtual bool DiagramCaretOn() { return true; }
    // Re-synchronises the diagram the word belongs to with the editor text.
    virtual bool ValidateText(TPNWord& from);
    TPNWord* lastBnw = nullptr;
    TPNWord* nCaret = nullptr;
};

class TPNWord : public TPNGroup {
public:
    // A word of code under parent; codes 43-48 carry text and are measured on the pane.
    TPNWord(std::uint32_t code, TPNGroup* parent, const std::wstring& text);
    std::wstring txt;
    int middle = 0; // y of the line through the node, pane coordinates
    bool is_txt = false, is_updt = false, is_sel0 = false, is_checked = false;
    TWordToken token;                // the range in the editor
    int caretPos = 0, caretPos2 = 0; // a user-text word's caret and anchor (characters)

    const TRNode* RNode() const { return static_cast<const TRNode*>(Data.pp.p); }
    void CalcRect();
    bool IsSel() const; // selected, or matched while the root is not selected
    bool IsSel0() const { return IsSel() && !is_select; }
    bool Texted() const { return is_txt; }
    TPNWordGroup* Group() const;
    // The group above: the parent, or for a diagram opened from a reference that reference.
    TPNWordGroup* Up() const;
    TDiagramHost* Host() const;
    TEditCtrl* Edit() const;

    // The statement builder: the selected way is written into the editor at its caret.
    void SetSelected(bool val) override;
    // The pointer over the word: the hand over a reference's name (it opens the rule), the
    // I-beam over a selected user-text word (its text is edited), else the arrow.
    void SetMouseOver(bool val) override;
    virtual void _SetSelected(bool val) {}
    virtual void _SetTexted(bool val);
    virtual void SetTexted(bool val);
    virtual void ShiftText(int delta, TPNWord* after);
    virtual TPNWord* GetNext(bool toRight, TPNWord* after);
    virtual bool CheckToken(TRNToken*& tkn, TPNWord* after);
    virtual bool CheckTokenPos(TDiagToken& tkn, TPNWord* after);
    // Blanks between the previous word (null: the nearest written one to the left) and this
    // one as SQL separates them; the characters added (positive) or removed (negative).
    int CheckSeparate(TPNWord* prev);
    // The word's range marked in the editor.
    void Highlight();
    // A user-text word edited in the diagram.
    std::wstring SelText() const;
    void SetSelText(const std::wstring& value) { InsText(0, value); }
    void SelectAll();
    void KeyChar(wchar_t key) { InsText(key, {}); }
    void InsText(wchar_t key, const std::wstring& text);
    // position: a pixel offset in the word, -37 one left, -39 one right, 65536 + an index.
    void SetCaret(int position, bool extend);

    TPanNode* Clone(TPNGroup* newParent) const override;
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    void Move(int x, int y) override;
    void AdjustRect() override;

protected:
    int LineHeight() const;
    void PaintWord(TPaintCanvas& cv);
};

class TPNWordGroup : public TPNWord {
public:
    TPNWordGroup(std::uint32_t code, TPNGroup* parent, const std::wstring& text);
    TPNWord* kid = nullptr; // chosen alternative / shown repetition

    TPNWord* Word(int i) const { return static_cast<TPNWord*>(kids.GetItem(i)); }
    virtual TPNWord* AddWord(TPNWord* n);
    TPNWord* AddWord(std::uint32_t code, const std::wstring& text);
    void InsertKid(TPNWord* n, int index) { kids.Insert(static_cast<TObject*>(n), index); }
    // The kids as laid out and painted (a loop: separator and shown repetition).
    virtual int LaidCount() const { return KidCount(); }
    virtual TPNWord* Laid(int i) const { return Word(i); }

    TPanNode* Clone(TPNGroup* newParent) const override;
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    void AdjustRect() override;

    bool isCheckTokens = true; // matches the statement at the caret the first time it is selected
    int IndexOf(const TPNWord* w) const;
    void _SetSelected(bool val) override;
    void _SetTexted(bool val) override;
    void ShiftText(int delta, TPNWord* after) override;
    TPNWord* GetNext(bool toRight, TPNWord* after) override;
    bool CheckToken(TRNToken*& tkn, TPNWord* after) override;
    bool CheckTokenPos(TDiagToken& tkn, TPNWord* after) override;
    // The range from the first written kid to the last (a choice: its chosen kid's).
    void TakeKidsRange();

protected:
    void PaintStacked(TPaintCanvas& cv, TPoint o);
    void PaintCorner(TPaintCanvas& cv, TPoint o, int id);
    int Indent() const;
};

class TPNLoopGroup : public TPNWordGroup {
public:
    TPNLoopGroup(std::uint32_t code, TPNGroup* parent, const std::wstring& text);
    ~TPNLoopGroup() override;
    TPNWord* sep = nullptr; // owned
    int loop_idx = 0;
    TPNGroup* sys = nullptr; // the Previous, Next and Delete buttons (codes 39-41), owned

    // One more repetition after the shown one, written into the editor; its index.
    int LoopAdd();
    void LoopShow(int index, bool refresh);
    void LoopDel(int index);
    int LastIndex() const { return KidCount() - 1; }
    void _SetSelected(bool val) override;
    bool CheckToken(TRNToken*& tkn, TPNWord* after) override;
    void ShowButtons();

    TPNWord* AddWord(TPNWord* n) override;
    int LaidCount() const override { return (sep ? 1 : 0) + (kid ? 1 : 0); }
    TPNWord* Laid(int i) const override { return sep && i == 0 ? sep : kid; }
    TPanNode* Clone(TPNGroup* newParent) const override;
    void AdjustRect() override;
    void _Paint(TPaintData& pd) override;
    void Shift(int dX, int dY) override;
    TPanNode* HitTest(int x, int y) override;
};

class TPNRefGroup : public TPNWordGroup {
public:
    TPNRefGroup(TPNGroup* parent, const std::wstring& ruleName);
    TPNWordGroup* ref_root = nullptr; // the referenced diagram once opened (the pane's history owns it)
    int _reverse = 0;                 // nesting of Reverse
    const TRule* Rule() const { return static_cast<const TRule*>(Data.pp.p); }
    TPanNode* Clone(TPNGroup* newParent) const override;
    // The referenced diagram stands in for the name word while the builder works through it.
    void Reverse(bool enter);
    void _SetSelected(bool val) override;
    void _SetTexted(bool val) override;
    void ShiftText(int delta, TPNWord* after) override;
    TPNWord* GetNext(bool toRight, TPNWord* after) override;
    bool CheckToken(TRNToken*& tkn, TPNWord* after) override;
    bool CheckTokenPos(TDiagToken& tkn, TPNWord* after) override;
    // A click on the name word: the referenced diagram opens in place of the name's text.
    void FollowLink();

private:
    TPNWord* swapped_ = nullptr; // the name word while the referenced diagram stands in
};

// Builds a diagram from the rule graph: each Show call adds one node under its parent.
class TDiagramSink : public TRefShowSink {
public:
    void* Add(void* parent, int paneCode, const std::wstring& text, const TRNode* data) override;
};

// A new diagram root (a choice at (8, 30)) holding the body of rule, laid out; owned by the caller.
TPNWordGroup* BuildRuleDiagram(TPan& pan, const TRule& rule);
// The word nodes that are drawn (shown repetitions and separators only), in paint order.
void DiagramWords(const TPNWordGroup& g, std::vector<const TPNWord*>& out);
// Arrow of the diagram lines: kind 1 points right, 2 left; tip at (x, y).
void PaintArrow(TPaintCanvas& cv, int x, int y, int kind);

} // namespace qv

// ---- the diagram as a statement builder --------------------------------------------------------
namespace qv {

// The referring link of a diagram opened from a reference (its root's second data word).
inline TPNRefGroup* DiagramRefFrom(const TPNWordGroup& root) { return static_cast<TPNRefGroup*>(root.Data.pp.p2); }
// The topmost diagram a word belongs to, climbing through the links that opened diagrams.
TPNWordGroup* DiagramTop(TPNWord& w);
// Chooses the way through the word: every choice and optional part above it (through the
// referring diagrams too) takes the alternative that holds it, and the chosen way is marked
// selected from the top diagram down. Returns the top diagram.
TPNWordGroup* DiagramChoose(TPNWord& w);
// Whether a blank goes between the written word prev and word (the separation rule of the
// builder: blanks after keywords and user text; none before "," ")" and other separating
// symbols; one between a keyword and "(", and before "@").
bool BlankWanted(const TPNWord& prev, const TPNWord& word);
// The statement the chosen way spells: sequences in full, the chosen alternative of choices and
// optional parts (a bypass writes nothing), every repetition of a loop with its separators, an
// opened reference's diagram in its place (else the rule's name).
std::wstring DiagramText(const TPNWordGroup& top);
// One more repetition of the loop after the shown one (a clone of its separator and of the
// repetition); it becomes the shown one. Returns its index.
int LoopAdd(TPNLoopGroup& loop);
// Opens the diagram of the rule a reference links to, linked back to the reference so that
// choosing in it climbs into the referring statement; owned by the caller.
TPNWordGroup* OpenReference(TPan& pan, TPNRefGroup& ref);
// The text of a user-text word (44) as the user typed it; the word is measured again.
void SetUserText(TPNWord& w, const std::wstring& text);

// Matches the diagram against the statement at the caret: tkn is the chain the rule matcher
// left (each token bound to its rule node). The matched way is shown selected until the user
// selects something; false when the diagram cannot follow the statement.
bool DiagramMatch(TPNWordGroup& top, TRNToken* tkn);
// Re-synchronises a diagram with the editor after the user edited it: every written word takes
// the range of its text again. When the statement no longer reads as the diagram wrote it, the
// diagram forgets what it wrote (nothing of the editor is deleted or overwritten later) and
// false is answered. changed: a word took other text or was matched the first time.
bool DiagramValidate(TPNWordGroup& top, TEditCtrl& ec, bool* changed = nullptr);
// A click on a word as the user selects with it: a loop's separator adds a repetition, a link
// opens its rule, other words are selected with the way to them.
void DiagramClick(TPNWord& w);
// A loop button (Previous, Next, Delete loop) was clicked: the diagram is re-synchronised first.
void DiagramLoopButton(TPNLoopGroup& loop, std::uint32_t button);

} // namespace qv
