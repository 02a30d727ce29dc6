// The contents tree and the code-structure outline as pane nodes: entries stack their visible
// children as a column under their caption, draw the tree lines and expand boxes, and build their
// children on first expansion (from the rule graph, or from the structure parser).

#include "aids/SqlRefToc.h"

#include "aids/SqlRefDiagram.h"
#include "foundation/MySysUtils.h"
#include "foundation/TextRules.h"

#include <algorithm>
#include <iterator>

namespace qv {

namespace {

// The hex values carry blue in the high byte and red in the low one, so 0x800000 is dark blue and
// 0x000080 dark red. Keep that order when adding a color.
TColor CaptionColor(std::uint32_t entryCode) {
    switch (entryCode) {
        case tcChapter:
        case tcKeyword:
            return 0x800000; // dark blue
        case tcRule:
            return 0x006000; // dark green
        case tcStatements:
        case tcKeywords:
            return 0x000080; // dark red
        default:
            return clBlack;
    }
}

// The expand box of an entry: 9 x 9, a minus, and a plus when collapsed.
void PaintExpandBox(TPaintCanvas& cv, int x, int y, bool expanded) {
    cv.brushColor = clWhite;
    cv.FillRect({x, y, x + 9, y + 9});
    cv.penColor = clrTreeLine;
    cv.Polyline({{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}, {x, y}});
    cv.penColor = clBlack;
    cv.Line(x + 2, y + 4, x + 7, y + 4);
    if (!expanded) cv.Line(x + 4, y + 2, x + 4, y + 7);
}

// Fills a rectangle one pixel wide and high. The dotted tree lines are built from these, two
// pixels apart.
void Dot(TPaintCanvas& cv, int x, int y) {
    cv.brushColor = clrTreeLine;
    cv.FillRect({x, y, x + 1, y + 1});
}

// A glyph for a header button, centred in r.
void PaintGlyph(TPaintCanvas& cv, std::uint32_t code, const TRect& r, TColor c) {
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    cv.penColor = c;
    cv.brushColor = c;
    switch (code) {
        case hbClose:
            cv.Line(cx - 3, cy - 3, cx + 4, cy + 4);
            cv.Line(cx + 3, cy - 3, cx - 4, cy + 4);
            break;
        case hbBack:
            PaintArrow(cv, cx - 4, cy, 2);
            cv.Line(cx - 3, cy, cx + 5, cy);
            break;
        case hbForward:
            PaintArrow(cv, cx + 4, cy, 1);
            cv.Line(cx - 5, cy, cx + 3, cy);
            break;
        case hbLoopPrev: // a triangle up
        case hbLoopNext: // down
            // Four stacked bars, 1, 3, 5 and 7 pixels wide. For the upward triangle the narrow bar
            // is at cy - 2 and the wide one at cy + 1; the downward one runs the same bars from cy
            // + 1 back up to cy - 2.
            for (int i = 0; i < 4; ++i) {
                const int y = code == hbLoopPrev ? cy - 2 + i : cy + 1 - i;
                cv.FillRect({cx - i, y, cx + i + 1, y + 1});
            }
            break;
        case hbLoopDel:
            cv.Line(cx - 2, cy - 2, cx + 3, cy + 3);
            cv.Line(cx + 2, cy - 2, cx - 3, cy + 3);
            break;
        case hbShowToc: // a list
            // Three rows at -3, 0 and +3 from the centre, each a 2-pixel bullet, a 2-pixel gap and
            // a 6-pixel bar.
            for (int i = -3; i <= 3; i += 3) {
                cv.FillRect({cx - 5, cy + i, cx - 3, cy + i + 1});
                cv.FillRect({cx - 1, cy + i, cx + 5, cy + i + 1});
            }
            break;
        case hbFindKw:
        case hbFindInToc: // a magnifier
            cv.Polyline({{cx - 4, cy - 2},
                         {cx - 2, cy - 4},
                         {cx + 1, cy - 4},
                         {cx + 2, cy - 2},
                         {cx + 2, cy + 1},
                         {cx + 1, cy + 2},
                         {cx - 2, cy + 2},
                         {cx - 4, cy + 1},
                         {cx - 4, cy - 2}});
            cv.Line(cx + 2, cy + 2, cx + 5, cy + 5);
            break;
        case hbWebSearch: // a globe
            cv.Polyline({{cx - 2, cy - 5},
                         {cx + 2, cy - 5},
                         {cx + 5, cy - 2},
                         {cx + 5, cy + 2},
                         {cx + 2, cy + 5},
                         {cx - 2, cy + 5},
                         {cx - 5, cy + 2},
                         {cx - 5, cy - 2},
                         {cx - 2, cy - 5}});
            cv.Line(cx - 5, cy, cx + 6, cy);
            cv.Line(cx, cy - 5, cx, cy + 6);
            break;
        case hbRefresh: // a circular arrow
            cv.Polyline({{cx + 4, cy - 1},
                         {cx + 4, cy + 2},
                         {cx + 2, cy + 4},
                         {cx - 2, cy + 4},
                         {cx - 4, cy + 2},
                         {cx - 4, cy - 2},
                         {cx - 2, cy - 4},
                         {cx + 2, cy - 4}});
            PaintArrow(cv, cx + 4, cy - 4, 1);
            break;
        case hbPin:
            cv.FillRect({cx - 3, cy - 5, cx + 3, cy - 4});
            cv.Polyline({{cx - 2, cy - 4}, {cx - 2, cy + 1}, {cx + 2, cy + 1}, {cx + 2, cy - 4}});
            cv.FillRect({cx - 4, cy + 1, cx + 5, cy + 2});
            cv.Line(cx, cy + 2, cx, cy + 6);
            break;
        default:
            break;
    }
}

} // namespace

// Indexed by kind minus kwSelect, so the order must follow TSqlKwType from kwSelect to kwWhile, 21
// kinds with no gap. A kind added inside that range needs an entry at the same place here. Some
// kinds share a picture: kwPack uses that of kwProc, kwCall that of kwExec, and the four loop
// kinds have one between them.
TBmpRsrc kwGroupBmps[21] = {
    {1, false, L"bmpSelect", nullptr, nullptr}, {1, false, L"bmpInsert", nullptr, nullptr},
    {1, false, L"bmpUpdate", nullptr, nullptr}, {1, false, L"bmpDelete", nullptr, nullptr},
    {1, false, L"bmpAlter", nullptr, nullptr},  {1, false, L"bmpCreate", nullptr, nullptr},
    {1, false, L"bmpDrop", nullptr, nullptr},   {1, false, L"bmpTrunc", nullptr, nullptr},
    {1, false, L"bmpGrant", nullptr, nullptr},  {1, false, L"bmpDeny", nullptr, nullptr},
    {1, false, L"bmpRevoke", nullptr, nullptr}, {1, false, L"bmpProc", nullptr, nullptr},
    {1, false, L"bmpFunc", nullptr, nullptr},   {1, false, L"bmpProc", nullptr, nullptr},
    {1, false, L"bmpExec", nullptr, nullptr},   {1, false, L"bmpExec", nullptr, nullptr},
    {1, false, L"bmpIf", nullptr, nullptr},     {1, false, L"bmpLoop", nullptr, nullptr},
    {1, false, L"bmpLoop", nullptr, nullptr},   {1, false, L"bmpLoop", nullptr, nullptr},
    {1, false, L"bmpLoop", nullptr, nullptr},
};
TBmpRsrc expandBmp{2, true, L"bmpExp", nullptr, nullptr};
TBmpRsrc tabSqlRefBmp{2, false, L"bmpTabSqlRef", nullptr, nullptr};
TBmpRsrc tabIdxBmp{2, false, L"bmpTabIdx", nullptr, nullptr};

void InitRefPanBitmaps() {
    InitRsrcBmps(kwGroupBmps, int(std::size(kwGroupBmps)) - 1, 0);
    GetRsrcBmp(expandBmp, 0);
    GetRsrcBmp(tabSqlRefBmp, 0);
    GetRsrcBmp(tabIdxBmp, 0);
}

// Returns null outside kwSelect to kwWhile, which also keeps the table index within 0 to 20.
// kwInsert, for instance, gives index 1. Callers must test the result before drawing.
TPNBmp* KwGroupBmp(TSqlKwType kw) {
    if (kw < TSqlKwType::kwSelect || kw > TSqlKwType::kwWhile) return nullptr;
    return GetRsrcBmp(kwGroupBmps[int(kw) - int(TSqlKwType::kwSelect)], 0);
}

// ---- the simple node ---------------------------------------------------------------------------

TPNSimple::TPNSimple(std::uint32_t c, TPNGroup* p, TPNData d) : TPanNode(c, p, d) {
    // These codes get their text through the data pointer. It is copied into txt and the pointer
    // cleared, because the caller's string need not outlive the constructor: TPNTocGroup passes
    // the c_str() of a parameter.
    if (c == tcCaption || c == tcIdxCaption || c == tcTitle || c == tcVersion) {
        if (d.pch) txt = d.pch;
        Data.pp.p = nullptr;
    }
}

void TPNSimple::AdjustRect() {
    if (!pan) return;
    // Buttons have a fixed size and need no text measuring. The title counts as a button but is
    // sized by its text further down.
    if (IsButton() && code != hbTitle) {
        Width = Height = 18;
        return;
    }
    TPaintCanvas& cv = pan->Canvas();
    cv.fontName = pan->fontName;
    cv.fontSize = pan->fontSize;
    const TPoint ext = txt.empty() ? TPoint{0, 0} : cv.TextExtent(txt);
    if (code == tcCaption || code == tcIdxCaption) {
        // A root still owns a caption as kid 0, so it is shrunk to almost nothing instead of being
        // left out. Painting takes a width of 1 as the sign to draw nothing.
        if (!parent || parent->code == tcRoot || parent->code == icRoot) {
            // The caption of a root: nothing to show.
            Width = 1;
            Height = parent && parent->code == icRoot ? 3 : 1;
            return;
        }
        // Room is kept left of the text: 13 pixels in the contents tree for the expand box, 26 in
        // the outline for the box and the kind's mark. Text 40 pixels wide gives 58 and 71. The
        // painting code uses the same two offsets, so change them together.
        Width = ext.x + 5 + (code == tcIdxCaption ? 26 : 13);
        Height = pan->charSize.y;
        // Records the widest caption among the siblings in the parent entry. The value only grows
        // here; DropChildren sets it back to 0.
        if (auto* entry = dynamic_cast<TPNTocGroup*>(parent); entry && entry->parent)
            if (auto* list = dynamic_cast<TPNTocGroup*>(entry->parent))
                list->kid_width = std::max(list->kid_width, Width);
        return;
    }
    Width = ext.x + (code == tcVersion ? 12 : 8);
    Height = code == hbTitle || code == tcTitle ? 18 : pan->charSize.y;
}

void TPNSimple::_Paint(TPaintData&) {
    TPaintCanvas& cv = pan->Canvas();
    const TRect r = Rect2();
    if (IsButton() && code != hbTitle) {
        cv.brushColor = is_mOver && is_enable ? clrWordHot : pan->pnlColor;
        cv.FillRect(r);
        if (code == hbPin && pan->isPinned()) {
            // Pinned: the pin pushed in (2), under the mouse (3).
            if (const TPixmap* pm = FindBitmapResource(is_mOver ? L"bmpPin3" : L"bmpPin2"))
                cv.DrawTransparent(r.left + (Width - pm->width) / 2, r.top + (Height - pm->height) / 2, *pm, clWhite);
            return;
        }
        PaintGlyph(cv, code, r, is_enable ? TColor(0x404040) : TColor(0xB0B0B0));
        if (code == hbRefresh) {
            // The frame around the refresh and pin buttons.
            cv.penColor = TColor(0xC0C0C0);
            cv.Line(left - 1, top - 1, left - 1, Bottom());
            cv.Line(left - 1, Bottom(), Right() + Width, Bottom());
        }
        return;
    }
    if (code == tcCaption || code == tcIdxCaption) {
        if (Width <= 1) return;
        const int textLeft = left + (code == tcIdxCaption ? 26 : 13);
        // The background starts 2 pixels before the text and leaves the box and mark columns
        // alone. The max keeps it at least 4 pixels wide when the caption is narrow.
        TRect back{textLeft - 2, r.top, std::max(r.right, textLeft + 2), r.bottom};
        // Selection wins over hover, so a selected row keeps its color under the mouse.
        cv.brushColor = is_select ? clrRowSel : is_mOver ? clrRowHot : pan->pnlColor;
        cv.FillRect(back);
        cv.fontColor = clBlack;
        // Outline rows are colored by statement kind, other entries by the code of the entry that
        // owns the caption. The outline test has to come first, since an outline row also has a
        // parent that would satisfy the second branch.
        if (auto* row = dynamic_cast<const TPNIdxGroup*>(parent))
            cv.fontColor = IdxKindColor(row->entry.kw);
        else if (parent)
            cv.fontColor = CaptionColor(parent->code);
        // Lets the text go over the background just filled. The flag lives on the pane's shared
        // canvas, so it is switched back before returning, or it would carry over to the next node
        // painted.
        cv.brushClear = true;
        cv.TextOut(textLeft, r.top + 1, txt, &back);
        cv.brushClear = false;
        return;
    }
    // The title and the version entries.
    cv.brushColor = is_mOver && code == tcVersion ? clrRowHot : pan->pnlColor;
    cv.FillRect(r);
    cv.fontColor = code == tcVersion ? 0x800000 : pan->fontColor;
    cv.brushClear = true;
    TRect tr{r.left + 4, r.top + 2, r.right, r.bottom};
    cv.DrawText(tr, txt, (code == hbTitle ? dtCenter : 0) | dtSingleLine | dtEndEllipsis | dtNoPrefix);
    cv.brushClear = false;
}

void TPNSimple::MouseUp(TMouseData& md) {
    if (!is_enable) return;
    // The range test relies on the loop button codes lying next to each other, from hbLoopPrev to
    // hbLoopDel. The loop itself is two levels up, as the button's parent is only its container.
    if (code >= hbLoopPrev && code <= hbLoopDel) {
        if (auto* loop = dynamic_cast<TPNLoopGroup*>(parent ? parent->parent : nullptr)) DiagramLoopButton(*loop, code);
        return;
    }
    // The caption is the node under the mouse, but the entry that owns it knows what a click
    // means, so the click is handed up.
    if ((code == tcCaption || code == tcIdxCaption) && parent) parent->MouseUp(md);
}

void TPNSimple::MouseDblClick(TMouseData& md) {
    if ((code == tcCaption || code == tcIdxCaption) && parent) parent->MouseDblClick(md);
}

void TPNSimple::SetMouseOver(bool val) {
    TPanNode::SetMouseOver(val);
    // Hovering a statement row marks its line in the editor without scrolling there, and leaving
    // it takes the mark off. Group rows are left out.
    if (code == tcIdxCaption)
        if (auto* row = dynamic_cast<TPNIdxGroup*>(parent); row && row->code == icStatement)
            row->HighlightLine(val, false);
}

// ---- tree entries ------------------------------------------------------------------------------

TPNTocGroup::TPNTocGroup(std::uint32_t c, TPNGroup* p, TPNData d, const std::wstring& text) : TPNGroup(c, p, d) {
    // The indent under the parent: none below the contents root, 3 below the outline root, 16
    // between outline rows, 13 between contents entries. The tree lines in _Paint count on the 0
    // and the 13.
    if (p && c != icRoot) {
        const std::uint32_t pc = p->code;
        distH = pc == tcRoot ? 0 : pc == icRoot ? 3 : (pc == icStatement || pc == icGroup) ? 16 : 13;
    }
    const bool idx = c == icStatement || c == icGroup;
    TPNData cd;
    cd.pch = text.c_str();
    // The caption must be the first kid. Child(i) is therefore kids item i + 1, and Kid(0) is the
    // caption wherever it is used below.
    AddKid<TPNSimple>(idx ? tcIdxCaption : tcCaption, cd);
    if (c == tcRoot || c == icRoot) is_exp = false;
}

TTocHost* TPNTocGroup::Host() const { return dynamic_cast<TTocHost*>(pan); }

TPNTocGroup* TPNTocGroup::AddEntry(std::uint32_t c, const std::wstring& text, const TRNode* data) {
    // Statement and group codes must be made as TPNIdxGroup, because Fill and the outline's
    // SetExpanded cast such children to it without a check.
    TPNTocGroup* e = (c == icStatement || c == icGroup) ? new TPNIdxGroup(c, this, PNData(nullptr), text)
                                                        : new TPNTocGroup(c, this, PNData(nullptr), text);
    e->Data.pp.p = const_cast<TRNode*>(data);
    // A child made while its parent is collapsed starts hidden. SetExpanded sets is_exp before it
    // calls Build, so children made by an expansion start visible.
    e->is_visible = is_exp;
    AddKid(e);
    return e;
}

void TPNTocGroup::DropChildren() {
    // Keeps item 0, the caption. Clearing built makes the next expansion create the children
    // again.
    kids.Truncate(1);
    built = false;
    kid_width = 0;
}

// Makes one level of children when the entry is first opened; deeper levels wait for their own
// expansion. The rules report what they find to the sink, which adds it under the entry passed
// along as parent.
void TPNTocGroup::Build() {
    TTocSink sink;
    TRules* rules = Host() ? Host()->TocRules() : nullptr;
    switch (code) {
        case tcRoot:
        case tcChapter: {
            const TRNode* n = Node();
            // A root or chapter with no rule behind it, or with an empty rule, gets no children
            // and is not an error.
            if (n && n->IsRule() && !static_cast<const TRule*>(n)->kids.empty())
                static_cast<const TRule*>(n)->kids.front()->ShowRule(sink, this, toDown);
            break;
        }
        case tcStatements:
            if (rules)
                for (const TRNode* n : rules->list[0].items)
                    if (n->code == rcStatement) n->Show(sink, this);
            break;
        case tcKeywords:
            if (rules)
                for (const TRNode* n : rules->list[1].items)
                    if (n->code == rcKeyword) AddEntry(tcKeyword, n->txt, n);
            break;
        case tcKeyword:
            // Walks upward from each place the keyword occurs to find the rules that use it.
            // Several places can lead to the same rule, so Order then sorts the result and drops
            // the repeats.
            if (const TRNode* n = Node())
                for (const auto& copy : n->clones) copy->ShowRule(sink, this, toUp);
            Order(false);
            break;
        default:
            break;
    }
}

// Collapsing only hides the children; they stay built, so opening the entry again costs no new
// Build.
void TPNTocGroup::SetExpanded(bool val) {
    if (val == is_exp) return;
    is_exp = val;
    if (val && !built) {
        built = true;
        Build();
    }
}

void TPNTocGroup::ReExpand() {
    DropChildren();
    // Without this reset an entry that is already open would make SetExpanded return at once, and
    // the dropped children would not come back.
    is_exp = false;
    SetExpanded(true);
}

// Opens n levels and closes those below. On the outline root, 2 opens the root and its rows and
// collapses what is under them. The count runs on below zero so that rows already built further
// down are closed too. In the contents tree only the entry itself changes, as only outline
// children are followed.
void TPNTocGroup::ExpandLevel(int n) {
    if (code == tcRule) return;
    SetExpanded(n > 0);
    for (int i = 0; i < ChildCount(); ++i) {
        TPNTocGroup* c = Child(i);
        if (c->code >= icRoot && c->code <= icGroup) c->ExpandLevel(n - 1);
    }
}

// Sorts the children by rule key, then by text; an entry without a rule counts as key 0. keepLast
// leaves the last child out of the sorting. Indexes are shifted by one to step over the caption.
void TPNTocGroup::Order(bool keepLast) {
    const int n = ChildCount() - (keepLast ? 1 : 0);
    if (ChildCount() <= 2 && keepLast) return;
    std::vector<TPNTocGroup*> v;
    for (int i = 0; i < n; ++i) v.push_back(Child(i));
    std::stable_sort(v.begin(), v.end(), [](TPNTocGroup* a, TPNTocGroup* b) {
        const std::uint32_t ka = a->Node() ? a->Node()->key : 0, kb = b->Node() ? b->Node()->key : 0;
        if (ka != kb) return ka < kb;
        return a->Text() < b->Text();
    });
    for (int i = 0; i < n; ++i) kids.SetItem(i + 1, v[size_t(i)]);
    // Sorting has put equal entries side by side, so comparing neighbors is enough. Going
    // backwards keeps the indexes still to be visited valid after a deletion. For A, A, B the
    // second A goes, kids item 2, and the first stays.
    for (int i = ChildCount() - 1; i > 0; --i)
        if (Child(i)->Text() == Child(i - 1)->Text()) kids.Delete(i + 1, true);
}

// Lays out the caption, then each visible child below the previous one. A child is moved before it
// is measured because its own children are placed from its position. With top 0, a caption 16 high
// and a child 16 high with distV 1, the child starts at 17 and Height becomes 33. A hidden entry
// returns early and keeps its old size.
void TPNTocGroup::AdjustRect() {
    if (!is_visible) return;
    TPanNode* cap = Kid(0);
    cap->Move(left, top);
    cap->AdjustRect();
    Width = cap->Width;
    Height = cap->Height;
    bool any = false;
    for (int i = 0; i < ChildCount(); ++i) {
        TPNTocGroup* c = Child(i);
        // Visibility is worked out again on every layout from the two flags, so code that expands
        // or filters need only set its flag and ask for a new layout.
        c->is_visible = is_exp && !c->filteredOut;
        if (!c->is_visible) continue;
        any = true;
        c->Move(left + c->distH, top + Height + c->distV);
        c->AdjustRect();
        Width = std::max(Width, c->Right() - left);
        Height = c->Bottom() - top;
    }
    // An open entry with visible children gets 4 extra pixels below, to set it apart from its next
    // sibling.
    if (any && code != tcRoot && code != icRoot) Height += 4;
}

void TPNTocGroup::_Paint(TPaintData& pd) {
    TPNGroup::_Paint(pd);
    // The outline codes start at icRoot; those rows draw their own box in TPNIdxGroup::_Paint and
    // have no tree lines.
    if (!is_exp || code >= icRoot || !pan) return;
    // Tree lines and expand boxes; own position is scrolled, the kids' are not.
    TPaintCanvas& cv = pan->Canvas();
    const TPoint o = pan->offs;
    const int h = Kid(0)->Height;
    // The column where the children begin: the entry's own left edge for the root, 13 further for
    // the others, the same as the distH set in the constructor.
    const int x = code == tcRoot ? left : left + 13;
    int lastY = -1;
    for (int i = 0; i < ChildCount(); ++i) {
        TPNTocGroup* c = Child(i);
        if (!c->is_visible) continue;
        const int cy = c->top - o.y + c->Kid(0)->Height / 2;
        for (int dx : {6, 8, 10}) Dot(cv, x + dx, cy);
        lastY = cy;
    }
    // The vertical line runs up from the middle of the last visible child to the caption's lower
    // edge, so it does not hang below the last branch. lastY stays -1 when no child is visible,
    // and nothing is drawn.
    if (lastY >= 0)
        for (int y = lastY; y >= top + h + (code == tcRoot ? 3 : 0); y -= 2) Dot(cv, x + 4, y);
    // The boxes over the lines.
    for (int i = 0; i < ChildCount(); ++i) {
        TPNTocGroup* c = Child(i);
        // Rules cannot be opened in the tree, a click on one goes to the host, so they get no box.
        if (c->is_visible && c->code != tcRule) PaintExpandBox(cv, c->left - o.x, c->top - o.y + 3, c->is_exp);
    }
}

void TPNTocGroup::MouseUp(TMouseData&) {
    switch (code) {
        case tcChapter:
        case tcStatements:
        case tcKeywords:
        case tcKeyword:
            SetExpanded(!is_exp);
            if (pan) pan->Refresh(false);
            break;
        case tcRule:
            if (TTocHost* h = Host()) h->RuleClicked(*this);
            break;
        default:
            break;
    }
}

void TPNTocGroup::MouseDblClick(TMouseData&) {}

// The parent comes back as a bare void pointer and is cast without a check, so callers must pass a
// TPNTocGroup pointer, as Build does. The new entry is returned so that it can serve as parent for
// later additions.
void* TTocSink::Add(void* parent, int paneCode, const std::wstring& text, const TRNode* data) {
    auto* g = static_cast<TPNTocGroup*>(parent);
    const bool function =
        data && data->IsRule() && const_cast<TRule*>(static_cast<const TRule*>(data))->IsFunctionRule(false);
    return g->AddEntry(std::uint32_t(paneCode), RuleDisplayName(text, !function, !function), data);
}

// ---- the contents tree -------------------------------------------------------------------------

bool TTocTree::RootSet(TPan& pan, TRules* r) {
    // Nothing to load, or the same rules as now: the tree stays as it is, with its expansion and
    // scroll position, and the caller gets false.
    if (!r || r == rules || !r->root) return false;
    rules = r;
    keys.clear();
    // The pane's hover, selection and mouse-down pointers can refer to nodes of the old tree, so
    // they are cleared before it is deleted.
    pan.nOver = pan.nSelect = nullptr;
    pan.mdown.node = nullptr;
    delete pan.root;
    root = new TPNTocGroup(tcRoot, nullptr, PNData(nullptr));
    root->pan = &pan;
    root->Kid(0)->pan = &pan;
    pan.root = root;
    root->Move(2, 10);
    // The rule must be in place before ReExpand, whose Build reads it to make the chapters. The
    // two index entries are added after that, because ReExpand first drops all children.
    root->Data.pp.p = r->root;
    root->ReExpand();
    index[0] = root->AddEntry(tcStatements, L"Statements Index", nullptr);
    index[0]->distV = 8;
    index[1] = root->AddEntry(tcKeywords, L"Keywords Index", nullptr);
    pan.offs = {0, 0};
    pan.AdjustRect();
    return true;
}

TPNTocGroup* TTocTree::Selected(TPan& pan) const {
    // What the pane selects is a caption, so the entry is its parent.
    return pan.nSelect ? dynamic_cast<TPNTocGroup*>(pan.nSelect->parent) : nullptr;
}

// Finds the first entry whose beginning, in upper case with spaces as underscores and cut to the
// length of keys, is not below keys. This relies on the list being in order. With keys CRE, ALTER
// TABLE is cut to ALT and passed over, and CREATE INDEX is cut to CRE and hit.
TPNTocGroup* TTocTree::Search(TPan& pan, TPNTocGroup* list) {
    list->SetExpanded(true);
    // The entries may only just have been made, so they need a layout before the hit's top can be
    // used for scrolling.
    pan.AdjustRect();
    TPNTocGroup* hit = nullptr;
    for (int i = 0; i < list->ChildCount() && !hit; ++i) {
        const std::wstring& t = list->Child(i)->Text();
        std::wstring head = AsciiUpperStr(t.substr(0, keys.size()));
        for (wchar_t& c : head)
            if (c == L' ') c = L'_';
        if (head >= keys) hit = list->Child(i);
    }
    if (!hit) {
        pan.SetNodeSelect(nullptr);
        keys.clear();
        pan.Repaint();
        return nullptr;
    }
    pan.offs.y = std::max(0, hit->top - 50);
    std::wstring head = AsciiUpperStr(hit->Text().substr(0, keys.size()));
    for (wchar_t& c : head)
        if (c == L' ') c = L'_';
    // Only a true prefix match is selected and returned. Otherwise the view still scrolls to the
    // nearest following entry, but the typed keys are cleared so that the next character starts a
    // new search.
    if (head == keys) {
        pan.SetNodeSelect(hit->Kid(0));
    } else {
        pan.SetNodeSelect(nullptr);
        keys.clear();
        hit = nullptr;
    }
    pan.Repaint();
    return hit;
}

TPNTocGroup* TTocTree::TypeAhead(TPan& pan, wchar_t ch) {
    if (!root) return nullptr;
    // Backspace takes off the last character and searches again with what is left. When nothing is
    // left the selection stays where it is.
    if (ch == 8) {
        if (keys.empty()) return nullptr;
        keys.pop_back();
        if (keys.empty()) return nullptr;
    } else {
        if (ch == L' ') ch = L'_';
        if (ch < 33 || ch > 255) return nullptr;
        keys += AsciiUpperStr(std::wstring(1, ch));
    }
    // Typing goes to the statements index unless that one is closed and the keywords index is
    // open.
    TPNTocGroup* list = !index[0]->is_exp && index[1]->is_exp ? index[1] : index[0];
    return Search(pan, list);
}

TPNTocGroup* TTocTree::FindKeyword(TPan& pan, const std::wstring& text) {
    if (!root) return nullptr;
    // With the statements index closed and the keywords index opened by Search, characters typed
    // afterwards extend this search in the keywords index.
    index[0]->SetExpanded(false);
    keys = AsciiUpperStr(text);
    for (wchar_t& c : keys)
        if (c == L' ') c = L'_';
    if (keys.empty()) return nullptr;
    return Search(pan, index[1]);
}

// ---- the code-structure rows -------------------------------------------------------------------

namespace {
int gExpOrdinal = 0; // ordinals of the expandable rows as a parent's children are made
}

TPNIdxGroup::TPNIdxGroup(std::uint32_t c, TPNGroup* p, TPNData d, const std::wstring& text)
    : TPNTocGroup(c, p, d, text) {
    Kid(0)->distV = c == icRoot ? 0 : 1;
    if (c == icRoot) {
        // The root is expandable from the start and takes no ordinal, because Memory gives it the
        // tree's own top slot.
        canExpand = true;
        entry.code = icRoot;
    }
}

void TPNIdxGroup::SetCanExpand(bool val) {
    if (val == canExpand) return;
    canExpand = val;
    if (val) {
        if (parent && parent->code == icRoot && pan) pan->offs.x = 0; // the expand column shows
        // Only expandable rows use up a number, so the ordinal counts a row's place among its
        // expandable siblings. SetExpanded restarts the count before the children are made.
        expId = gExpOrdinal++;
    }
}

// Finds where this row's expansion state is kept, following the ordinals down from the root. The
// first expandable child of the second expandable top row is at idxArr.subArr[1].subArr[0]. The
// state lives in the tree, not in the rows, so it outlasts a rebuild, and it is matched by
// position, not by text. Null means that the row is not expandable or has no tree.
TPNIdxInfo* TPNIdxGroup::Memory() {
    if (code == icRoot) {
        TIdxTree* tree = Host() ? Host()->IdxTree() : nullptr;
        return tree ? &tree->idxArr : nullptr;
    }
    auto* up = dynamic_cast<TPNIdxGroup*>(parent);
    TPNIdxInfo* slot = up ? up->Memory() : nullptr;
    if (!slot || expId < 0) return nullptr;
    // Growing the vector can move its items, so a pointer got earlier to a slot in it must not be
    // used after this.
    if (slot->subArr.size() <= size_t(expId)) slot->subArr.resize(size_t(expId) + 1);
    return &slot->subArr[size_t(expId)];
}

void TPNIdxGroup::SetExpanded(bool val) {
    if (!canExpand) return;
    // Has to be read before the base call, which sets built. The remembered state of the children
    // is restored only right after they have been made, not each time the row is opened.
    const bool first = !is_exp && val && !built;
    // The base call may build the children, which take their ordinals from this counter as they
    // become expandable.
    gExpOrdinal = 0;
    TPNTocGroup::SetExpanded(val);
    TPNIdxInfo* slot = Memory();
    if (!slot) return;
    slot->is_exp = val;
    if (!first) return;
    int n = 0;
    // Adds one for each expandable child. The slots are then grown to that number, so the loop
    // below finds one for each.
    for (int i = 0; i < ChildCount(); ++i) n += static_cast<TPNIdxGroup*>(Child(i))->canExpand;
    if (n == 0 && slot->subArr.empty()) return;
    if (slot->subArr.size() < size_t(n)) slot->subArr.resize(size_t(n));
    int at = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        auto* c = static_cast<TPNIdxGroup*>(Child(i));
        if (!c->canExpand) continue;
        // Memory() may grow the vector: look the slot up again for each child.
        if (Memory()->subArr[size_t(at)].is_exp) c->SetExpanded(true);
        ++at;
    }
    TPNIdxInfo* again = Memory();
    for (size_t i = size_t(at); i < again->subArr.size() && i < size_t(n); ++i) again->subArr[i] = TPNIdxInfo{};
}

void TPNIdxGroup::ReExpand() {
    // The slots in the tree are left alone, so the rows that were open are opened again once the
    // new ones are built.
    DropChildren();
    is_exp = false;
    SetExpanded(true);
}

void TPNIdxGroup::Build() {
    if (TTocHost* h = Host()) h->FillIdx(*this);
}

void TPNIdxGroup::HighlightLine(bool highlight, bool scroll) {
    if (TTocHost* h = Host()) h->HighlightRow(*this, highlight, scroll);
}

void TPNIdxGroup::MouseUp(TMouseData& md) {
    if (code == icStatement) HighlightLine(true, true);
    // Adding the scroll offset and taking off the row's left edge gives the position within the
    // row. The first 12 pixels are the expand column.
    if (canExpand && md.x() + (pan ? pan->offs.x : 0) - left < 12) {
        SetExpanded(!is_exp);
        if (pan) pan->Refresh(false);
    }
}

void TPNIdxGroup::MouseDblClick(TMouseData& md) {
    // The opposite half of the test in MouseUp: a position of 11 or less is left to the single
    // click, 12 or more to the double click, so the two do not both toggle the row.
    if (canExpand && md.x() + (pan ? pan->offs.x : 0) - left > 11) {
        SetExpanded(!is_exp);
        if (pan) pan->Refresh(false);
    }
}

void TPNIdxGroup::_Paint(TPaintData& pd) {
    TPNGroup::_Paint(pd);
    if (code == icRoot || !pan) return;
    TPaintCanvas& cv = pan->Canvas();
    // The bitmap holds two pictures, 0 for collapsed and 1 for expanded. The mark is drawn 10
    // pixels in, before the caption text at 26.
    if (canExpand)
        if (TPixmap* pm = GetRsrcBmp(expandBmp, 0)->GetItem(is_exp ? 1 : 0)) cv.Draw(left, top + 3, *pm);
    // The statement kind's mark.
    if (TPNBmp* b = KwGroupBmp(entry.kw))
        if (TPixmap* pm = b->GetItem(0)) cv.DrawTransparent(left + 10, top + 2, *pm, clWhite);
}

// The same range as in KwGroupBmp; the two must change together.
bool IdxKindMarked(TSqlKwType kw) { return kw >= TSqlKwType::kwSelect && kw <= TSqlKwType::kwWhile; }

// Dark shades with blue in the high byte: 0x192C4C for kwDelete is red 4C, green 2C, blue 19, a
// dark red. Kinds not listed are black, including some that do have a mark, such as kwGrant.
TColor IdxKindColor(TSqlKwType kw) {
    switch (kw) {
        case TSqlKwType::kwSelect:
            return 0x36451D;
        case TSqlKwType::kwInsert:
            return 0x194C1F;
        case TSqlKwType::kwUpdate:
            return 0x1D4540;
        case TSqlKwType::kwDelete:
            return 0x192C4C;
        case TSqlKwType::kwAlter:
            return 0x401B3B;
        case TSqlKwType::kwCreate:
            return 0x40241B;
        case TSqlKwType::kwDrop:
            return 0x1B1B40;
        case TSqlKwType::kwProc:
        case TSqlKwType::kwFunc:
        case TSqlKwType::kwPack:
            return 0x401B2E;
        default:
            return clBlack;
    }
}

// ---- the outline -------------------------------------------------------------------------------

void TIdxTree::Attach(TPan& pan) {
    pan.nOver = pan.nSelect = nullptr;
    pan.mdown.node = nullptr;
    delete pan.root;
    root = new TPNIdxGroup(icRoot, nullptr, PNData(nullptr));
    root->pan = &pan;
    root->Kid(0)->pan = &pan;
    root->Move(0, 20);
    pan.root = root;
}

void TIdxTree::RowText(const TIdxEntry& e, std::wstring& caption, std::wstring& hint) {
    TEditPos p = e.pos;
    ec.GetLine(&p);
    // The statement may start in the middle of a line, so its row shows only the text from there
    // on. The line's characters begin at index 2 of the buffer, hence the + 2 here and below. If
    // the offset falls outside the line, text stays empty.
    const int at = e.pos.sPos - ec.line.pos.sPos;
    std::wstring text;
    if (at >= 0 && at <= ec.line.len) text.assign(ec.line.txt.data() + 2 + at, size_t(ec.line.len - at));
    text = TrimStr(text);
    if (IdxTakesNextLine(text)) {
        const int lines = ec.GetLineCount();
        // Takes the next line that is not blank, and only one. The start is read from ec.line
        // before the loop, as each GetLine call replaces what is there.
        for (int ln = ec.line.pos.sLine + 1; ln < lines; ++ln) {
            TEditPos q{ec.GetLinePos(ln), ln, ec.GetLinePos(ln), ln};
            ec.GetLine(&q);
            const std::wstring next = TrimStr(std::wstring(ec.line.txt.data() + 2, size_t(std::max(0, ec.line.len))));
            if (next.empty()) continue;
            text += L"\r\n" + next;
            break;
        }
    }
    IdxRowText(text, caption, hint);
}

// Parses one level below the row and turns the result into child rows. The fields are copied one
// by one because an entry owns its kids through unique_ptr and cannot be copied whole.
void TIdxTree::Fill(TPNIdxGroup& row) {
    TIdxEntry work;
    work.code = row.entry.code;
    work.pos = row.entry.pos;
    work.endPos = row.entry.endPos;
    work.endLine = row.entry.endLine;
    work.kw = row.entry.kw;
    work.expCnt = row.entry.expCnt;
    work.expandable = row.entry.expandable;
    parser.ParseR(work);
    for (auto& k : work.kids) {
        std::wstring caption = k->caption, hint;
        // Statements take their caption and hint from the editor text; groups already have a
        // caption from the parser, which then serves as the hint too.
        if (k->code == icStatement) RowText(*k, caption, hint);
        auto* r = static_cast<TPNIdxGroup*>(row.AddEntry(std::uint32_t(k->code), caption, nullptr));
        r->Caption()->hint = hint.empty() ? caption : hint;
        // Must be worked out before the move, which takes the kids away from k.
        const bool expandable = k->expandable || !k->kids.empty();
        r->entry = std::move(*k);
        // The row keeps only its own range and count. Opening it calls Fill again, which parses
        // its contents anew.
        r->entry.kids.clear();
        r->SetCanExpand(expandable);
    }
    // New rows are checked against the current filter at once, without going deeper, since rows
    // opened later pass through here themselves.
    if (row.pan) ApplyFilter(*row.pan, &row, false);
}

void TIdxTree::ApplyFilter(TPan& pan, TPNIdxGroup* row, bool deep) {
    const bool top = !row || row == root || !deep;
    TPNIdxGroup* r = row ? row : root;
    if (!r) return;
    for (int i = 0; i < r->ChildCount(); ++i) {
        auto* c = dynamic_cast<TPNIdxGroup*>(r->Child(i));
        if (!c) continue;
        // The kind is tested first, so a hidden row is spared the search through its text.
        bool shown = !IdxKwHidden(hideKw, c->entry.kw);
        if (shown && !filter.empty()) shown = parser.HasName(c->entry, filter);
        c->filteredOut = !shown;
        if (shown) {
            c->Caption()->Width = 0;
            // Rows under a hidden one are not checked, as they cannot show anyway. They get their
            // turn on the next deep pass that finds the parent shown.
            if (deep) ApplyFilter(pan, c, true);
        }
    }
    // In a deep pass only the outermost call refreshes the pane, not each level.
    if (top && (!row || row == root)) pan.Refresh(false);
}

void TIdxTree::SetFilter(TPan& pan, const std::wstring& text) {
    filter = text;
    ApplyFilter(pan, nullptr, true);
}

void TIdxTree::ToggleKind(TPan& pan, TSqlKwType kind) {
    IdxToggleKw(hideKw, kind);
    ApplyFilter(pan, nullptr, true);
}

void TIdxTree::SetToolState(TPan& pan, const std::wstring& value) {
    IdxSetToolState(value, hideKw, filter);
    ApplyFilter(pan, nullptr, true);
}

bool TIdxTree::RootRefresh(TPan& pan, bool force) {
    const int lines = ec.GetLineCount();
    const int was = lineCnt;
    // Stored even when no refresh follows, so the next call compares with the count seen this
    // time.
    lineCnt = lines;
    if (!root || !IdxRefreshDue(lines, was, force)) return false;
    // Selection and hover may point at rows that ReExpand is about to delete, so both are cleared
    // first.
    pan.SetNodeSelect(nullptr);
    pan.SetNodeOver(nullptr);
    // Must come before ReExpand, during which SetCanExpand puts the offset back to 0.
    pan.offs.x = 10; // the expand column hides until a top-level row turns out expandable
    root->ReExpand();
    ApplyFilter(pan, nullptr, true);
    return true;
}

} // namespace qv
