#include "ui/PanNodes.h"

#include "foundation/Errors.h"
#include "ui/Pan.h"

namespace qv {

TPanNode* TPNList::GetItem(int idx) const { return static_cast<TPanNode*>(TMyList::GetItem(idx)); }
void TPNList::SetItem(int idx, TPanNode* pn) { TMyList::SetItem(idx, pn); }

TPanNode::TPanNode(std::uint32_t code_, TPNGroup* parent_, TPNData data) : code(code_), parent(parent_), Data(data) {
    if (parent) {
        pan = parent->pan;
        canScroll = parent->canScroll;
    }
}

TPanNode::~TPanNode() {
    if (pan) {
        if (pan->nOver == this) pan->nOver = nullptr;
        if (pan->nSelect == this) pan->nSelect = nullptr;
        if (pan->mdown.node == this) pan->mdown.node = nullptr;
        if (pan->nPopup == this) pan->nPopup = nullptr;
    }
}

TPanNode* TPanNode::Clone(TPNGroup* newParent) const {
    auto* pn = new TPanNode(*this);
    pn->parent = newParent;
    return pn;
}

void TPanNode::Paint() {
    if (!is_visible || !pan || pan->bmpPaint < 0) return;
    const TPoint o = pan->offs;
    if (canScroll) Move(left - o.x, top - o.y);
    if ((left < pan->PanelWidth() && top < pan->PanelHeight() && Right() >= 0 && Bottom() >= 0) || code == pnFree) {
        pan->BeginPaint(true);
        TPaintCanvas& cv = pan->Canvas();
        cv.brushColor = pan->pnlColor;
        cv.brushClear = false;
        cv.fontColor = pan->fontColor;
        if (cv.fontName != pan->fontName) cv.fontName = pan->fontName;
        TPaintData pd;
        pd.pntData = Data.pp.p;
        pd.size = Data.s.size;
        try {
            _Paint(pd);
        } catch (...) {
            // One faulty node must not stop its siblings from painting: it is reported, and
            // the others paint.
            ReportCaught(L"TPanNode.Paint");
        }
        pan->BeginPaint(false);
    }
    if (canScroll) Move(left + o.x, top + o.y);
}

namespace {

void DrawChain(TPanNode& n, TPaintCanvas& cv, TPaintData& pd) {
    const auto* seg = static_cast<const TPaintChain*>(pd.pntData);
    if (!seg || pd.size <= 0) return;
    cv.FillRect(n.Rect2());
    TRect r{n.left + pd.offsH, n.top + pd.offsV, n.Right(), n.Bottom()};
    const std::uint32_t flags = pd.flags | dtEndEllipsis | dtNoPrefix;
    while (r.left < r.right) {
        cv.fontColor = seg->color;
        if (seg->len > 0) {
            const std::wstring t(seg->txt, seg->len);
            cv.DrawText(r, t, flags);
            TRect m = r;
            cv.DrawText(m, t, flags | dtCalcRect);
            r.right = m.right;
        }
        if (--pd.size <= 0) break;
        ++seg;
        if (seg[-1].len > 0) r.left = r.right;
        r.right = n.Right();
    }
}

} // namespace

void TPanNode::_Paint(TPaintData& pd) {
    TPaintCanvas& cv = pan->Canvas();
    const int x = left + pd.offsH, y = top + pd.offsV;
    const TRect r = Rect2();
    auto text = [&] {
        return std::wstring(static_cast<const wchar_t*>(pd.pntData), pd.pntData ? std::max(0, pd.size) : 0);
    };
    switch (pd.pntType) {
        case ptNone:
            break;
        case ptTxt:
            cv.TextOut(x, y, text());
            break;
        case ptTxtRect:
            cv.FillRect(r);
            cv.TextOut(x, y, text(), &r);
            break;
        case ptTxtRectE: {
            cv.FillRect(r);
            TRect tr{r.left + pd.offsH, r.top + pd.offsV, r.right, r.bottom};
            cv.DrawText(tr, text(), pd.flags | dtEndEllipsis | dtNoPrefix);
            break;
        }
        case ptBmpRect:
            cv.FillRect(r);
            [[fallthrough]];
        case ptBmp:
            if (pd.pntData) cv.Draw(x, y, *static_cast<const TPixmap*>(pd.pntData));
            break;
        case ptBmpTrans:
            if (pd.pntData) cv.DrawTransparent(x, y, *static_cast<const TPixmap*>(pd.pntData), clWhite);
            break;
        case ptBmpBlt:
            if (pd.pntData) cv.Blt(x, y, Width, Height, *static_cast<const TPixmap*>(pd.pntData));
            break;
        case ptColorRect:
            if (pd.pntData) cv.brushColor = *static_cast<const TColor*>(pd.pntData);
            cv.FillRect(r);
            break;
        case ptTxtChain:
            DrawChain(*this, cv, pd);
            break;
    }
}

TPanNode* TPanNode::HitTest(int x, int y) {
    if (!is_visible) return nullptr;
    if (canScroll && pan) {
        x += pan->offs.x;
        y += pan->offs.y;
    }
    return left <= x && x < Right() && top <= y && y < Bottom() ? this : nullptr;
}

void TPanNode::MouseDown(TMouseData&) {
    if (is_enable && canSelect && pan) pan->SetNodeSelect(this);
}

void TPanNode::SetVisible(bool val) {
    if (val == is_visible) return;
    is_visible = val;
    if (val)
        Paint();
    else
        Erase();
}

void TPanNode::SetMouseOver(bool val) {
    is_mOver = val;
    if (is_enable && pan && !HasParent(pan->scroll)) Paint();
}

void TPanNode::SetSelected(bool val) {
    is_select = val;
    if (pan && !HasParent(pan->scroll)) Paint();
}

void TPanNode::SetEnabled(bool val) {
    is_enable = val;
    Paint();
}

bool TPanNode::HasParent(const TPanNode* prnt) const {
    for (const TPanNode* p = parent;; p = p->parent) {
        if (p == prnt) return true;
        if (!p) return false;
    }
}

void TPanNode::Erase() {
    if (!pan || pan->bmpPaint < 0) return;
    TRect r = Rect2();
    if (canScroll) r = {r.left - pan->offs.x, r.top - pan->offs.y, r.right - pan->offs.x, r.bottom - pan->offs.y};
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = pan->pnlColor;
    cv.brushClear = false;
    cv.FillRect(r);
}

void TPanNode::ScrollToVisible() {
    if (!pan) return;
    const TPoint old = pan->offs;
    const int h = pan->PanelHeight(), w = pan->PanelWidth();
    if (top < pan->offs.y)
        pan->offs.y = top;
    else if (Bottom() >= pan->offs.y + h)
        pan->offs.y = Bottom() - h;
    if (left < pan->offs.x)
        pan->offs.x = left;
    else if (Right() >= pan->offs.x + w)
        pan->offs.x = Right() - w;
    if (old.x != pan->offs.x || old.y != pan->offs.y) pan->Repaint();
}

TPNGroup::~TPNGroup() { kids.Clear(); }

TPanNode* TPNGroup::Clone(TPNGroup* newParent) const {
    auto* g = new TPNGroup(*this);
    g->parent = newParent;
    for (int i = 0; i < kids.count(); ++i) g->kids.SetItem(i, kids.GetItem(i)->Clone(g));
    return g;
}

void TPNGroup::_Paint(TPaintData&) {
    for (int i = 0; i < kids.count(); ++i) kids.GetItem(i)->Paint();
}

TPanNode* TPNGroup::HitTest(int x, int y) {
    TPanNode* own = TPanNode::HitTest(x, y);
    if (!own && code != pnFree) return nullptr;
    if (!is_visible) return nullptr;
    for (int i = kids.count() - 1; i >= 0; --i)
        if (TPanNode* hit = kids.GetItem(i)->HitTest(x, y)) return hit;
    return isOpaque || kids.count() == 0 ? own : nullptr;
}

void TPNGroup::Shift(int dX, int dY) {
    TPanNode::Shift(dX, dY);
    for (int i = 0; i < kids.count(); ++i) kids.GetItem(i)->Shift(dX, dY);
}

void TPNGroup::AdjustRect() {
    if (!is_visible) return;
    if (code == pnRow || code == pnColumn) {
        Width = Height = 0;
        for (int i = 0; i < kids.count(); ++i) {
            TPanNode* k = kids.GetItem(i);
            if (!k->is_visible) continue;
            if (code == pnRow)
                k->Move(Right() + k->distH, top + k->distV);
            else
                k->Move(left + k->distH, Bottom() + k->distV);
            k->AdjustRect();
            Width = std::max(Width, k->Right() - left);
            Height = std::max(Height, k->Bottom() - top);
        }
    } else if (code == pnFree) {
        for (int i = 0; i < kids.count(); ++i) kids.GetItem(i)->AdjustRect();
    }
}

void TPNGroup::SetVisible(bool val) {
    if (val == is_visible) return;
    is_visible = val;
    for (int i = 0; i < kids.count(); ++i) kids.GetItem(i)->SetVisible(val);
}

TPanNode* TPNGroup::AddKid(TPanNode* pn) {
    kids.Add(pn);
    return pn;
}

TPanNode* TPNGroup::FindKid(std::uint32_t c) const {
    for (int i = 0; i < kids.count(); ++i)
        if (kids.GetItem(i)->code == c) return kids.GetItem(i);
    return nullptr;
}

bool TPNGroup::IsKidVisible(std::uint32_t c) const {
    const TPanNode* k = FindKid(c);
    return k && k->is_visible;
}

} // namespace qv
