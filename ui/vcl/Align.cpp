// The layout rules of aligned and anchored children.
#include "ui/vcl/Align.h"

#include <algorithm>

namespace qv {

namespace {

int Clamp(int v, int minV, int maxV) noexcept {
    if (maxV > 0 && v > maxV) v = maxV;
    if (minV > 0 && v < minV) v = minV;
    return v < 0 ? 0 : v;
}

// Anchored on both sides the extent stretches; on the far side only it moves; on neither it
// keeps its centre at the same fraction of the parent.
void AnchorAxis(bool nearSide, bool farSide, int origPos, int origSize, int origParent, int parent, int& pos,
                int& size) {
    const int delta = parent - origParent;
    if (nearSide && farSide) {
        pos = origPos;
        size = origSize + delta;
    } else if (farSide) {
        pos = origPos + delta;
        size = origSize;
    } else if (nearSide) {
        pos = origPos;
        size = origSize;
    } else {
        size = origSize;
        const long long centre2 = 2LL * origPos + origSize; // twice the centre, exact
        const long long scaled = origParent > 0 ? centre2 * parent / origParent : centre2;
        pos = static_cast<int>((scaled - origSize) / 2);
    }
    if (size < 0) size = 0;
}

} // namespace

int TSizeConstraints::ClampWidth(int w) const noexcept { return Clamp(w, MinWidth, MaxWidth); }
int TSizeConstraints::ClampHeight(int h) const noexcept { return Clamp(h, MinHeight, MaxHeight); }

void TAlignItem::SetAnchorOrigin(int parentWidth, int parentHeight) noexcept {
    anchorOrigin = bounds;
    originParentWidth = parentWidth;
    originParentHeight = parentHeight;
}

void AlignItems(const TLayoutRect& client, const std::vector<TAlignItem*>& items) {
    TLayoutRect r = client;
    auto ofKind = [&](TAlign a) {
        std::vector<TAlignItem*> v;
        for (TAlignItem* it : items)
            if (it->visible && it->align == a) v.push_back(it);
        return v;
    };
    auto sorted = [&](TAlign a, auto key) {
        auto v = ofKind(a);
        std::stable_sort(v.begin(), v.end(), [&](auto* x, auto* y) { return key(x) < key(y); });
        return v;
    };

    for (TAlignItem* it : sorted(alTop, [](auto* i) { return i->bounds.Top; })) {
        const int h = std::min(it->constraints.ClampHeight(it->bounds.Height()), std::max(0, r.Height()));
        const int w = it->constraints.ClampWidth(std::max(0, r.Width()));
        it->bounds = Bounds(r.Left, r.Top, w, h);
        r.Top += h;
    }
    for (TAlignItem* it : sorted(alBottom, [](auto* i) { return -i->bounds.Bottom; })) {
        const int h = std::min(it->constraints.ClampHeight(it->bounds.Height()), std::max(0, r.Height()));
        const int w = it->constraints.ClampWidth(std::max(0, r.Width()));
        it->bounds = Bounds(r.Left, r.Bottom - h, w, h);
        r.Bottom -= h;
    }
    for (TAlignItem* it : sorted(alLeft, [](auto* i) { return i->bounds.Left; })) {
        const int w = std::min(it->constraints.ClampWidth(it->bounds.Width()), std::max(0, r.Width()));
        const int h = it->constraints.ClampHeight(std::max(0, r.Height()));
        it->bounds = Bounds(r.Left, r.Top, w, h);
        r.Left += w;
    }
    for (TAlignItem* it : sorted(alRight, [](auto* i) { return -i->bounds.Right; })) {
        const int w = std::min(it->constraints.ClampWidth(it->bounds.Width()), std::max(0, r.Width()));
        const int h = it->constraints.ClampHeight(std::max(0, r.Height()));
        it->bounds = Bounds(r.Right - w, r.Top, w, h);
        r.Right -= w;
    }
    for (TAlignItem* it : ofKind(alClient)) {
        it->bounds = Bounds(r.Left, r.Top, it->constraints.ClampWidth(std::max(0, r.Width())),
                            it->constraints.ClampHeight(std::max(0, r.Height())));
    }
    for (TAlignItem* it : ofKind(alNone)) {
        const TLayoutRect& o = it->anchorOrigin;
        int x, w, y, h;
        AnchorAxis(it->anchors & AnchorBit(akLeft), it->anchors & AnchorBit(akRight), o.Left, o.Width(),
                   it->originParentWidth, client.Width(), x, w);
        AnchorAxis(it->anchors & AnchorBit(akTop), it->anchors & AnchorBit(akBottom), o.Top, o.Height(),
                   it->originParentHeight, client.Height(), y, h);
        it->bounds = Bounds(x, y, it->constraints.ClampWidth(w), it->constraints.ClampHeight(h));
    }
}

} // namespace qv
