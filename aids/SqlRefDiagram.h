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
extern const wchar_t* const refFontName; // "MS Sans Serif"
constexpr int refFontSize = 8;

// A rule name as a title: "_" become blanks and the first letter upper case (a\b_c: A\B c);
// at most 255 characters.
std::wstring RuleDisplayName(const std::wstring& name, bool capitalise, bool blanks);

class TPNWordGroup;

class TPNWord : public TPNGroup {
public:
    // A word of code under parent; codes 43-48 carry text and are measured on the pane.
    TPNWord(std::uint32_t code, TPNGroup* parent, const std::wstring& text);
    std::wstring txt;
    int middle = 0; // y of the line through the node, pane coordinates
    bool is_txt = false, is_updt = false, is_sel0 = false;

    const TRNode* RNode() const { return static_cast<const TRNode*>(Data.pp.p); }
    void CalcRect();
    bool IsSel() const; // selected, or matched while the root is not selected
    TPNWordGroup* Group() const;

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
    // The kids as laid out and painted (a loop: separator and shown repetition).
    virtual int LaidCount() const { return KidCount(); }
    virtual TPNWord* Laid(int i) const { return Word(i); }

    TPanNode* Clone(TPNGroup* newParent) const override;
    void _Paint(TPaintData& pd) override;
    TPanNode* HitTest(int x, int y) override;
    void AdjustRect() override;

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

    TPNWord* AddWord(TPNWord* n) override;
    int LaidCount() const override { return (sep ? 1 : 0) + (kid ? 1 : 0); }
    TPNWord* Laid(int i) const override { return sep && i == 0 ? sep : kid; }
    TPanNode* Clone(TPNGroup* newParent) const override;
    void AdjustRect() override;
    void Shift(int dX, int dY) override;
    TPanNode* HitTest(int x, int y) override;
};

class TPNRefGroup : public TPNWordGroup {
public:
    TPNRefGroup(TPNGroup* parent, const std::wstring& ruleName);
    TPNWordGroup* ref_root = nullptr; // the referenced diagram once opened (the pane's history owns it)
    const TRule* Rule() const { return static_cast<const TRule*>(Data.pp.p); }
    TPanNode* Clone(TPNGroup* newParent) const override;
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

// Writes a built statement into an editor: the first write goes at the caret, each later one
// replaces what the previous one wrote (single line) while that text still stands as written
// with the caret in it. Once the user typed in it or moved the caret away, the next write goes
// at the caret and nothing typed is written over.
class TStatementWriter {
public:
    explicit TStatementWriter(TEditCtrl& ec) : ec_(ec) {}
    void Write(const std::wstring& text);
    void Reset() { written_ = -1; }
    int Start() const { return start_.sPos; }

private:
    bool StillOurs();
    TEditCtrl& ec_;
    TEditPos start_;
    int written_ = -1;  // characters of the last write; -1 none yet
    std::wstring last_; // the last write's text
};

} // namespace qv
