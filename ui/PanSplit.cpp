/*
 * Turns mouse movement into widths and keeps the filter text of a list. A splitter handles moves
 * only while the panel records a press on that same node. It then works out a new width for a
 * column in its parent's table or for the node its Data points to, and has the panel lay out and
 * repaint. The filter strip takes whatever panel width its siblings leave and asks the panel's
 * site to show the filter box over it. New filter text arrives through SetFilter, which tells the
 * listener only about real changes.
 */
#include "ui/PanSplit.h"

#include <algorithm>

#include "ui/Pan.h"

namespace qv {

void TPNColGroup::SetColWidth(int index, int width, bool onlyGrow) {
    if (index < 0 || index >= static_cast<int>(colWidths.size())) return;
    // With onlyGrow a stored width of 60 stays 60 when 40 is asked for; without it the column
    // shrinks to 40.
    colWidths[index] = onlyGrow ? std::max(width, colWidths[index]) : width;
}

// Three pixels give the mouse something to hit, although only the middle one is painted.
TPNSplitter::TPNSplitter(std::uint32_t c, TPNGroup* p, TPNData data) : TPanNode(c, p, data) {
    Width = 3;
    canSelect = false;
}

void TPNSplitter::_Paint(TPaintData&) {
    if (isTransp) return;
    TPaintCanvas& cv = pan->Canvas();
    cv.penColor = color;
    // left + 1 is the middle of the three columns set up in the constructor, so a change of Width
    // needs a matching change here.
    cv.Line(left + 1, top, left + 1, Bottom());
}

void TPNSplitter::AdjustRect() {
    // Data holds a column index for pnColSplitter and a node pointer for other codes, so code must
    // be tested before pp.p is used as a pointer. The height copied is the one the target has at
    // this moment.
    if (code != pnColSplitter && Data.pp.p) Height = static_cast<TPanNode*>(Data.pp.p)->Height;
}

void TPNSplitter::SetMouseOver(bool val) {
    if (is_enable && pan) pan->site->SetCursor(val ? pcHSplit : pcArrow);
    // The flag is recorded even for a disabled splitter; only the cursor change depends on
    // is_enable and pan.
    is_mOver = val;
}

void TPNSplitter::MouseMove(TMouseData& md) {
    // A press that began on another node leaves this one alone, even when the mouse passes over
    // it.
    if (!is_enable || !pan->mdown.flag || pan->mdown.node != this) return;
    // Cleared before the width checks, so a move that is then rejected clears it as well.
    pan->mdown.isMove = false;
    if (code == pnColSplitter) {
        auto* g = dynamic_cast<TPNColGroup*>(parent);
        const int idx = Data.int_;
        if (!g || idx < 0 || idx >= static_cast<int>(g->colWidths.size())) return;
        const int a = canScroll ? pan->offs.x : 0;
        // The stored width changes by the mouse's distance from left - 1, with scrolling added
        // back. With width 100, left 100, mouse x 120 and no scrolling the result is 100 + 120 -
        // 100 + 1 = 121.
        const int w = g->colWidths[idx] + md.x() + a - left + 1;
        // A width of 5 or less is refused, not raised to a minimum, so the last accepted width
        // stays.
        if (w <= 5) return;
        g->SetColWidth(idx, w, false);
    } else {
        auto* n = static_cast<TPanNode*>(Data.pp.p);
        if (!n) return;
        // The scroll offset depends on the target's canScroll, not the splitter's, because the
        // mouse is compared with the target's left edge below.
        const int a = n->canScroll ? pan->offs.x : 0;
        // Measured from the target's own left edge, so repeating the same mouse position gives the
        // same width: left 10 and mouse x 150 give 139 without scrolling.
        const int w = md.x() + a - n->left - 1;
        if (w <= 5) return;
        n->Resize(w, n->Height);
    }
    // The column case adds a distance from left to the stored width, so left must follow the new
    // width before the next move, or the same distance would be added again.
    pan->AdjustRect();
    pan->Repaint();
}

void TFilterPanNode::AdjustRect() {
    left = top = 0;
    Height = 21;
    int others = 0;
    // Without a parent nothing is subtracted and the strip takes the full panel width. Otherwise
    // the siblings' widths must already be current: a 300 pixel panel with siblings of 20 and 30
    // leaves 250.
    for (int i = 0; parent && i < parent->KidCount(); ++i)
        if (parent->Kid(i) != this) others += parent->Kid(i)->Width;
    Width = pan->PanelWidth() - others;
}

void TFilterPanNode::MouseDown(TMouseData& md) {
    TPanNode::MouseDown(md);
    const int ox = canScroll ? pan->offs.x : 0, oy = canScroll ? pan->offs.y : 0;
    // The box rectangle is in panel coordinates with scrolling taken off, one pixel outside the
    // strip at the left, top and right. An unscrolled strip at 0, 0 with width 250 gives -1, -1,
    // 251, 17.
    pan->site->ShowFilterBox(this, {left - ox - 1, top - oy - 1, left - ox + Width + 1, top - oy + 17});
}

void TFilterPanNode::SetFilter(const std::wstring& val) {
    // Setting the same text again must not reach OnChange. The new text is stored before the call,
    // so a handler that reads Filter() already sees it.
    if (val == FFilter) return;
    FFilter = val;
    if (OnChange) OnChange(this);
}

void TFilterPanNode::_Paint(TPaintData&) {
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = 0xF0FBFF;
    cv.FillRect(Rect2());
    cv.penColor = clSilver;
    cv.Line(left, Bottom() - 1, Right(), Bottom() - 1);
    TRect r{left + 5, top + 3, Right() - 5, Bottom()};
    cv.brushClear = true;
    if (FFilter.empty()) {
        cv.fontColor = clGray;
        cv.DrawText(r, L"Click here to filter items", dtEndEllipsis | dtVCenter | dtCenter | dtSingleLine);
    } else {
        cv.fontColor = clBlack;
        const std::wstring label = L"Filter: ";
        cv.DrawText(r, label, dtVCenter | dtSingleLine);
        // The label is measured while the font is still normal, as it was drawn; measuring after
        // fontBold is set could misplace the filter text.
        r.left += cv.TextExtent(label).x;
        cv.fontBold = true;
        cv.DrawText(r, FFilter, dtEndEllipsis | dtVCenter | dtSingleLine);
        cv.fontBold = false;
    }
    // The canvas belongs to the panel, so the clear brush is switched off again here, as bold is
    // above, to keep it from affecting what is painted next.
    cv.brushClear = false;
}

void AcceptFilterHistory(std::vector<std::wstring>& history, const std::wstring& text) {
    if (text.empty()) return;
    // Removing every equal entry first keeps the list free of duplicates: a, b, c with c accepted
    // becomes c, a, b. text must not refer to an element of history, because the erase moves
    // elements before the insert reads it.
    history.erase(std::remove(history.begin(), history.end(), text), history.end());
    history.insert(history.begin(), text);
}

std::vector<TPoint> GripDots(int w, int h, bool vertical) {
    std::vector<TPoint> dots;
    const int cx = w / 2, cy = h / 2;
    // Offsets run from -6 to 6 in steps of 3 around the centre, with halves rounded down. A
    // vertical 5 x 40 grip has its dots at x 2 and y 14, 17, 20, 23 and 26.
    for (int i = -2; i <= 2; ++i) dots.push_back(vertical ? TPoint{cx, cy + 3 * i} : TPoint{cx + 3 * i, cy});
    return dots;
}

} // namespace qv
