/*
 * Turns a rule into a tree of word and group nodes, lays the tree out as a railroad diagram and
 * paints it. BuildRuleDiagram hands the root to the rule's Show, which calls back into
 * TDiagramSink::Add for each node, and AddWord picks the node class. Words measure themselves when
 * they are made; AdjustRect then places kids from the top down and sizes groups from the bottom
 * up. Painting and hit tests rely on that layout, so it has to run again after a change. Nodes are
 * joined through middle, the height at which the line enters and leaves them.
 */
#include "aids/SqlRefDiagram.h"

#include "db/sql/SqlLineTokens.h"
#include "foundation/TextRules.h"

#include <algorithm>

namespace qv {

const wchar_t* const refFontName = L"MS Sans Serif";

std::wstring RuleDisplayName(const std::wstring& name, bool capitalise, bool blanks) {
    std::wstring s = name.substr(0, 255);
    // Blanks are put in before the capitals, and only the start and the character after a
    // backslash are raised: "_abc" with both options becomes " abc", its letter still lower case.
    if (blanks) std::replace(s.begin(), s.end(), L'_', L' ');
    if (capitalise) {
        bool first = true;
        for (wchar_t& c : s) {
            if (first) c = AsciiUpper(c);
            // every part of a backslash path starts upper case
            first = c == L'\\';
        }
    }
    return s;
}

// ---- words -------------------------------------------------------------------------------------

TPNWord::TPNWord(std::uint32_t code_, TPNGroup* parent_, const std::wstring& text) : TPNGroup(code_, parent_, {}) {
    canSelect = false; // the chosen way is the selection, not the toolkit's one node
    // Group codes and dnPlainSep skip this block, so their text and size are not set here. That is
    // why TPNRefGroup and BuildRuleDiagram assign txt themselves.
    if (code >= dnKeyword && code <= dnSeparator) {
        if (code == dnBypass) {
            Height = 7;
        } else {
            Height = LineHeight() + 2;
            distV = 2;
        }
        txt = text;
        middle = top + Height / 2;
        CalcRect();
    }
}

int TPNWord::LineHeight() const { return pan ? pan->charSize.y : 14; }

void TPNWord::CalcRect() {
    if (code == dnBypass) return;
    const int w = pan ? pan->Canvas().TextExtent(txt).x : int(txt.size()) * 6;
    auto asSymbol = [&] {
        Width = Height;
        distH = (Height - w) / 2;
    };
    auto asUserText = [&] {
        distH = 6;
        Width = w + 12;
    };
    switch (code) {
        case dnKeyword:
            distH = 4, Width = w + 8;
            break;
        case dnUserText:
            asUserText();
            break;
        case dnSymbol:
            asSymbol();
            break;
        case dnRefName:
            distH = 8, Width = w + 16;
            break;
        case dnSeparator:
            // An empty separator changes its own code here, during construction, so later code has
            // to expect dnPlainSep where dnSeparator was asked for. A single character such as ","
            // is drawn in a square, longer text gets padding.
            if (txt.empty())
                code = dnPlainSep;
            else if (txt.size() < 2)
                asSymbol();
            else
                asUserText();
            break;
        default:
            break;
    }
}

TPNWordGroup* TPNWord::Group() const { return static_cast<TPNWordGroup*>(parent); }

bool TPNWord::IsSel() const {
    if (is_select) return true;
    if (!is_sel0) return false;
    const TPanNode* r = this;
    while (r->parent && r->parent->code >= dnSequence && r->parent->code <= dnLoop) r = r->parent;
    return !r->is_select;
}

TPanNode* TPNWord::Clone(TPNGroup* newParent) const {
    auto* w = new TPNWord(*this);
    w->parent = newParent;
    return w;
}

void TPNWord::Move(int x, int y) {
    // The line keeps its distance from the top edge, so this must run while top still holds the
    // old value: top 30 and middle 38 moved to y 50 give middle 58.
    middle += y - top;
    TPanNode::Move(x, y);
}

void TPNWord::AdjustRect() {
    if (code == dnBypass || code == dnPlainSep) Width = 0; // the group sizes them
}

TPanNode* TPNWord::HitTest(int x, int y) { return TPanNode::HitTest(x, y); }

void PaintArrow(TPaintCanvas& cv, int x, int y, int kind) {
    const int s = kind == 1 ? 1 : -1;
    cv.Polyline({{x - 3 * s, y - 3}, {x, y}, {x - 4 * s, y + 4}});
}

void TPNWord::PaintWord(TPaintCanvas& cv) {
    const TRect r = Rect2();
    const bool sel = IsSel();
    // left and top are already scrolled while painting, but middle is not, so the pane offset is
    // taken off here.
    const int mid = middle - (canScroll && pan ? pan->offs.y : 0);
    const TColor back = pan ? pan->pnlColor : refPanColor;
    cv.brushClear = false;
    switch (code) {
        case dnKeyword:
        case dnUserText:
        case dnSymbol:
        case dnRefName: {
            cv.brushColor = is_mOver ? clrWordHot : clrWordBack;
            cv.penColor = sel ? clrLineSel : clrLine;
            if (code == dnRefName) {
                cv.fontColor = is_mOver ? clrHotLight : clrLink;
                cv.fontUnderline = true;
            } else {
                cv.fontColor = code == dnUserText ? clrUserText : sel ? clrTextSel : clrText;
            }
            if (code == dnKeyword || code == dnRefName)
                cv.RoundRect(r, 0, 0);
            else if (code == dnUserText)
                cv.RoundRect(r, Height, 2 * Height);
            else
                cv.RoundRect(r, Width, Height);
            cv.TextOut(left + distH, top + distV, txt);
            if (TDiagramHost* h = Host(); h && h->nCaret == this && code == dnUserText && is_select) {
                // The diagram's caret and the part of the text selected with it.
                const int n = int(txt.size());
                // The caret may stand before or after its anchor, and both may lie beyond the
                // text: caret 5 and anchor 2 in a four-character word mark characters 2 to 4. The
                // marked part is painted again over the whole text, and the caret comes last.
                const int lo = std::clamp(std::min(caretPos, caretPos2), 0, n);
                const int hi = std::clamp(std::max(caretPos, caretPos2), 0, n);
                auto x = [&](int chars) { return left + distH + cv.TextExtent(txt.substr(0, size_t(chars))).x; };
                if (lo != hi) {
                    cv.brushColor = clrSelBack;
                    cv.FillRect({x(lo), top + distV, x(hi), top + distV + LineHeight()});
                    cv.fontColor = clrSelText;
                    cv.brushClear = true;
                    cv.TextOut(x(lo), top + distV, txt.substr(size_t(lo), size_t(hi - lo)));
                    cv.brushClear = false;
                }
                if (h->DiagramCaretOn()) {
                    cv.penColor = clBlack;
                    const int cx = x(std::clamp(caretPos, 0, n));
                    cv.Line(cx, top + distV, cx, top + distV + LineHeight());
                }
            }
            if (code == dnRefName) {
                const int e = distH / 2;
                cv.Line(left + e, top, left + e, Bottom());
                cv.Line(Right() - 1 - e, top, Right() - 1 - e, Bottom());
                // The canvas is shared by the whole diagram, so the underline is switched off
                // again or the next word would be drawn with it.
                cv.fontUnderline = false;
            }
            break;
        }
        case dnBypass:
            cv.brushColor = is_mOver ? clrWordHot : back;
            cv.FillRect(r);
            cv.penColor = sel ? clrLineSel : clrLine;
            cv.Line(left, mid, Right(), mid);
            PaintArrow(cv, left + Width / 2, mid, 1);
            break;
        case dnSeparator:
            cv.penColor = clrLine;
            cv.Line(left, mid, Right(), mid);
            cv.brushColor = is_mOver ? clrWordHot : clrWordBack;
            cv.fontColor = clrText;
            cv.RoundRect(r, Height, 2 * Height);
            cv.TextOut(left + distH, top + distV, txt);
            PaintArrow(cv, Right(), mid, 2);
            break;
        case dnPlainSep: {
            cv.brushColor = is_mOver ? clrWordHot : back;
            cv.FillRect({left + 10, mid - 3, Right() - 10, mid + 4});
            cv.penColor = clrLine;
            cv.Line(left, mid, Right(), mid);
            PaintArrow(cv, left + Width / 2, mid, 2);
            break;
        }
        default:
            break;
    }
}

void TPNWord::_Paint(TPaintData&) {
    if (pan) PaintWord(pan->Canvas());
}

// ---- groups ------------------------------------------------------------------------------------

TPNWordGroup::TPNWordGroup(std::uint32_t code_, TPNGroup* parent_, const std::wstring& text)
    : TPNWord(code_, parent_, text) {
    // In a sequence distH is the gap between neighbours; in the stacked groups it is the inset of
    // the vertical rails, and distV is the gap between rows. Loops fall to the default and set
    // theirs in their own constructor.
    switch (code) {
        case dnSequence:
            distH = 3, distV = 0;
            break;
        case dnOptional:
            distH = 3, distV = 4;
            break;
        case dnChoice:
            distH = 0, distV = 4;
            break;
        default:
            break;
    }
}

TPNWord* TPNWordGroup::AddWord(TPNWord* n) {
    AddKid(n);
    // An optional part follows the kid added last, while a choice keeps its first: adding A, B and
    // C leaves C chosen in the former and A in the latter.
    if (code == dnOptional || (code == dnChoice && !kid)) kid = n;
    return n;
}

TPNWord* TPNWordGroup::AddWord(std::uint32_t c, const std::wstring& text) {
    TPNWord* n;
    if (c >= dnSequence && c <= dnChoice)
        n = new TPNWordGroup(c, this, text);
    else if (c == dnLoop)
        n = new TPNLoopGroup(c, this, text);
    else if (c == dnReference) {
        std::wstring name = text;
        // Separator characters inside a rule name become underscores, so the name reads as one
        // word.
        for (wchar_t& ch : name)
            if (IsSeparStd(ch, false)) ch = L'_';
        n = new TPNRefGroup(this, name);
    } else
        n = new TPNWord(c, this, text);
    // This call is virtual, so a loop can keep a separator out of its kids. TPNLoopGroup's own
    // AddWord hides the overload with a code, which is therefore reached through a TPNWordGroup
    // pointer.
    return AddWord(n);
}

TPanNode* TPNWordGroup::Clone(TPNGroup* newParent) const {
    auto* g = new TPNWordGroup(*this);
    g->parent = newParent;
    for (int i = 0; i < kids.count(); ++i) {
        g->kids.SetItem(i, kids.GetItem(i)->Clone(g));
        // The copied kid still points into the source tree and has to be aimed at the clone with
        // the same index.
        if (kids.GetItem(i) == kid) g->kid = g->Word(i);
    }
    return g;
}

int TPNWordGroup::Indent() const { return code == dnOptional ? 9 : code == dnChoice || code == dnLoop ? 6 : 0; }

void TPNWordGroup::AdjustRect() {
    const int n = LaidCount();
    if (n == 0) return;
    const int b = Indent();
    Width = Height = 0;
    if (code == dnSequence) {
        middle = top;
        for (int i = 0; i < n; ++i) {
            TPNWord* k = Laid(i);
            // A kid is moved before it is adjusted, because a group places its own kids from its
            // left and top.
            k->Move(left + b + Width, top);
            k->AdjustRect();
            Width += k->Width + distH;
            Height = std::max(Height, k->Height);
            middle = std::max(middle, k->middle);
        }
        Width -= distH;
        int bottom = top;
        // The second pass brings all kids onto the lowest line found in the first. Beside a kid
        // with its middle at 20, a keyword with its middle at 8 drops by 12. This can push a kid
        // below the tallest one, so the height is taken again from the real bottoms.
        for (int i = 0; i < n; ++i) {
            TPNWord* k = Laid(i);
            k->Shift(0, middle - k->middle);
            bottom = std::max(bottom, k->Bottom());
        }
        Height = bottom - top;
        return;
    }
    for (int i = 0; i < n; ++i) {
        TPNWord* k = Laid(i);
        k->Move(left + b, top + Height);
        k->AdjustRect();
        Height += k->Height + distV;
        Width = std::max(Width, k->Width);
    }
    TPNWord* first = Laid(0);
    TPNWord* last = Laid(n - 1);
    if (code == dnOptional) {
        // The last row is stretched to the widest one, which gives a bypass its length after its
        // own AdjustRect set it to 0. The group's line runs through this row: a 44 by 16 keyword
        // above a bypass of height 7 gives width 62, height 27 and middle 23.
        last->Width = Width;
        Width += 2 * b;
        Height -= distV;
        middle = last->middle;
    } else if (code == dnChoice) {
        Width += 2 * b;
        Height -= distV;
        // The line enters halfway between the outer rows: three rows of height 16 with gaps of 4
        // have middles 8, 28 and 48, so the group's is 28.
        middle = (first->middle + last->middle) / 2;
    }
}

TPanNode* TPNWordGroup::HitTest(int x, int y) {
    if (!TPanNode::HitTest(x, y)) return nullptr;
    for (int i = 0; i < LaidCount(); ++i)
        if (TPanNode* hit = Laid(i)->HitTest(x, y)) return hit;
    // A point inside the group but on none of its kids hits nothing; the group itself is not
    // returned.
    return nullptr;
}

void TPNWordGroup::_Paint(TPaintData& pd) {
    if (!pan) return;
    for (int i = 0; i < LaidCount(); ++i) Laid(i)->Paint();
    TPaintCanvas& cv = pan->Canvas();
    // Kid positions and middle are unscrolled and need this offset, whereas the group's own left
    // and Right() are scrolled already. Mixing the two up shifts the lines as soon as the pane
    // scrolls.
    const TPoint o = canScroll ? pan->offs : TPoint{0, 0};
    const int mid = middle - o.y;
    const int n = LaidCount();
    if (n == 0) return;
    if (code == dnSequence) {
        cv.penColor = IsSel() ? clrLineSel : clrLine;
        for (int i = 0; i + 1 < n; ++i) cv.Line(Laid(i)->Right() - o.x, mid, Laid(i + 1)->left - o.x, mid);
        return;
    }
    if (n > 1) {
        PaintStacked(cv, o);
    } else if (!parent || parent->code < dnSequence || parent->code > dnLoop) {
        // the diagram's root: the lead-in line and its arrow
        const TPNWord* k = Laid(0);
        cv.penColor = IsSel() ? clrLineSel : clrLine;
        cv.Line(left - 3, mid, k->left - o.x, mid);
        PaintArrow(cv, k->left - o.x - 1, mid, 1);
    }
    (void)pd;
}

// Draws in layers: first all rows and both rails in the plain colour, then the way to the chosen
// kid over them, and the corners last, because they erase the sharp joints the rails leave.
void TPNWordGroup::PaintStacked(TPaintCanvas& cv, TPoint o) {
    const int n = LaidCount();
    const int c = left + distH, d = Right() - distH;
    const int mid = middle - o.y;
    cv.penColor = clrLine;
    for (int i = 0; i < n; ++i) {
        const TPNWord* k = Laid(i);
        const int m = k->middle - o.y;
        cv.Line(c, m, k->left - o.x, m);
        cv.Line(k->Right() - o.x, m, d, m);
    }
    const int m0 = Laid(0)->middle - o.y, m1 = Laid(n - 1)->middle - o.y;
    cv.Line(c, m0, c, m1);
    cv.Line(d, m0, d, m1);
    if (kid && kid->IsSel()) {
        const int km = kid->middle - o.y;
        cv.penColor = clrLineSel;
        cv.Polyline({{c, mid}, {c, km}, {kid->left - o.x, km}});
        cv.Polyline({{d, mid}, {d, km}, {kid->Right() - o.x - 1, km}});
    }
    for (int id = 1; id <= 4; ++id) PaintCorner(cv, o, id);
}

// Replaces a square joint by a small bend; ids 1 and 2 are the top left and right, 3 and 4 the
// bottom ones. With the joint of a choice's top left corner at (10, 20), the strokes to (10, 23)
// and (14, 20) are erased, and (11, 23)-(11, 21) and (12, 21)-(14, 21) drawn instead.
void TPNWordGroup::PaintCorner(TPaintCanvas& cv, TPoint o, int id) {
    const bool leftSide = id == 1 || id == 3, topSide = id <= 2;
    const int x = leftSide ? left + distH : Right() - distH;
    const int h = leftSide ? 1 : -1;
    const TPNWord* ref = topSide ? Laid(0) : Laid(LaidCount() - 1);
    const int v = topSide ? 1 : -1;
    const int y = ref->middle - o.y;
    // At the bottom of an optional part the bend turns outwards, to meet the line that enters and
    // leaves the group at that row.
    const int e = code == dnOptional && !topSide ? -h : h;
    const bool sel = ref->IsSel();
    const TColor back = pan ? pan->pnlColor : refPanColor;
    cv.penColor = back;
    cv.Line(x, y + 3 * v, x, y);
    // The group's line runs along the bottom row of an optional part or loop, so the horizontal
    // stroke is redrawn there in a line colour instead of being erased.
    if (!topSide) {
        if (code == dnOptional)
            cv.penColor = sel ? clrLineSel : clrLine;
        else if (code == dnLoop)
            cv.penColor = is_select ? clrLineSel : clrLine;
    }
    cv.Line(x, y, x + 4 * e, y);
    bool lineSel;
    if (code == dnChoice || topSide)
        lineSel = sel;
    else
        lineSel = (is_select && !ref->is_select) || (IsSel() && !is_select && !ref->is_select);
    cv.penColor = lineSel ? clrLineSel : clrLine;
    cv.Line(x + e, y + 3 * v, x + e, y + v);
    cv.Line(x + 2 * e, y + v, x + 4 * e, y + v);
}

// ---- loops and references ----------------------------------------------------------------------

TPNLoopGroup::TPNLoopGroup(std::uint32_t code_, TPNGroup* parent_, const std::wstring& text)
    : TPNWordGroup(code_, parent_, text) {
    distH = 0;
    distV = 4;
}

TPNLoopGroup::~TPNLoopGroup() {
    delete sep;
    delete sys;
}

TPNWord* TPNLoopGroup::AddWord(TPNWord* n) {
    // The separator is held in sep, outside kids, and a new one replaces the old. Any other node
    // is a further repetition and becomes the shown one, with loop_idx following it.
    if (n->code == dnSeparator || n->code == dnPlainSep) {
        delete sep;
        sep = n;
        return n;
    }
    AddKid(n);
    kid = n;
    loop_idx = KidCount() - 1;
    return n;
}

TPanNode* TPNLoopGroup::Clone(TPNGroup* newParent) const {
    auto* g = new TPNLoopGroup(*this);
    g->parent = newParent;
    // The member-wise copy shares sep and sys with the source, and the destructor deletes both, so
    // each must be replaced here or it would be freed twice.
    g->sep = sep ? static_cast<TPNWord*>(sep->Clone(g)) : nullptr;
    g->sys = nullptr; // made when the copy shows its buttons
    g->kid = nullptr;
    for (int i = 0; i < kids.count(); ++i) {
        g->kids.SetItem(i, kids.GetItem(i)->Clone(g));
        if (kids.GetItem(i) == kid) g->kid = g->Word(i);
    }
    return g;
}

void TPNLoopGroup::AdjustRect() {
    if (!kid) return;
    Width = Height = 0;
    for (int i = 0; i < LaidCount(); ++i) {
        TPNWord* k = Laid(i);
        k->Move(left + 6, top + Height);
        k->AdjustRect();
        Height += k->Height + distV;
        Width = std::max(Width, k->Width);
    }
    // Adds the inset of 6 on each side and drops the gap after the last row. A 16 by 16 separator
    // over a 44 by 16 keyword gives width 56, height 36 and middle 28, with the separator centred
    // 20 from the left. Centring and the right-hand button need this final width.
    Width += 12;
    Height -= 4;
    middle = kid->middle;
    if (sep && sep->code == dnPlainSep)
        sep->Width = Width - 12;
    else if (sep)
        sep->Move(left + (Width - sep->Width) / 2, sep->top);
    if (sys && sys->is_visible) {
        // Previous and Next at the top-left, Delete at the right end, over the top rail.
        const int n = sys->KidCount();
        for (int i = 0; i < n; ++i) {
            TPanNode* b = sys->Kid(i);
            b->Resize(12, 12);
            b->Move(i + 1 < n ? left + 13 * i : Right() - 12, top - 6);
        }
        sys->Move(left, top - 6);
        sys->Resize(Width, 12);
    }
}

void TPNLoopGroup::_Paint(TPaintData& pd) {
    TPNWordGroup::_Paint(pd);
    // The buttons come after the rails, which would otherwise be drawn across them.
    if (sys && sys->is_visible)
        for (int i = 0; i < sys->KidCount(); ++i) sys->Kid(i)->Paint();
}

void TPNLoopGroup::Shift(int dX, int dY) {
    TPNGroup::Shift(dX, dY);
    // Neither node is in kids, so both are shifted here; otherwise they would stay behind when a
    // sequence aligns the loop with its neighbours.
    if (sep) sep->Shift(dX, dY);
    if (sys) sys->Shift(dX, dY);
}

TPanNode* TPNLoopGroup::HitTest(int x, int y) {
    // The buttons first: they lie over the loop's top rail.
    if (sys && sys->is_visible)
        if (TPanNode* b = sys->HitTest(x, y)) return b;
    return TPNWordGroup::HitTest(x, y);
}

TPNRefGroup::TPNRefGroup(TPNGroup* parent_, const std::wstring& ruleName) : TPNWordGroup(dnSequence, parent_, L"") {
    distH = distV = 0;
    txt = ruleName;
    AddWord(new TPNWord(dnRefName, this, ruleName));
}

TPanNode* TPNRefGroup::Clone(TPNGroup* newParent) const {
    auto* g = new TPNRefGroup(*this);
    g->parent = newParent;
    // The copy starts as an unopened reference: it must not share the diagram opened from the
    // source or the source's swapped name word.
    g->ref_root = nullptr;
    g->_reverse = 0;
    g->swapped_ = nullptr;
    for (int i = 0; i < kids.count(); ++i) g->kids.SetItem(i, kids.GetItem(i)->Clone(g));
    g->kid = nullptr;
    return g;
}

// ---- building ----------------------------------------------------------------------------------

void* TDiagramSink::Add(void* parent, int paneCode, const std::wstring& text, const TRNode* data) {
    // The parent arrives untyped and is taken for a group unchecked, so it must be null or a group
    // node. Null adds nothing and returns null.
    auto* g = static_cast<TPNWordGroup*>(parent);
    if (!g) return nullptr;
    TPNWord* n = g->AddWord(std::uint32_t(paneCode), text);
    n->Data.pp.p = const_cast<TRNode*>(data);
    // HitTest yields the name word and not its group, so the word carries the rule as well.
    if (paneCode == int(dnReference)) static_cast<TPNWordGroup*>(n)->Word(0)->Data.pp.p = const_cast<TRNode*>(data);
    return n;
}

TPNWordGroup* BuildRuleDiagram(TPan& pan, const TRule& rule) {
    auto* root = new TPNWordGroup(dnChoice, nullptr, L"");
    // The pane has to be known before Show adds words, since they are measured as they are made.
    root->pan = &pan;
    root->txt = rule.txt;
    root->Data.pp.p = const_cast<TRule*>(static_cast<const TRule*>(&rule));
    // The position is set before the layout, which starts from it: a single 44 by 16 keyword lands
    // at (14, 30), and the root becomes 56 wide with middle 38. A rule without kids leaves an
    // empty root.
    root->Move(8, 30);
    if (!rule.kids.empty()) {
        TDiagramSink sink;
        rule.kids[0]->Show(sink, root);
    }
    root->AdjustRect();
    return root;
}

void DiagramWords(const TPNWordGroup& g, std::vector<const TPNWord*>& out) {
    for (int i = 0; i < g.LaidCount(); ++i) {
        const TPNWord* k = g.Laid(i);
        // References carry dnSequence and are walked as well, so they contribute their name word.
        // Results are appended; out is not cleared.
        if (k->code >= dnSequence && k->code <= dnLoop)
            DiagramWords(*static_cast<const TPNWordGroup*>(k), out);
        else
            out.push_back(k);
    }
}

} // namespace qv
