#include "ui/PanBmp.h"

#include <algorithm>
#include <cmath>

#include "foundation/MySysUtils.h"

namespace qv {

TBmpRsrc scrollRsrc[9] = {
    {2, false, L"bmpResize", nullptr, nullptr},       {1, false, L"bmpScrollBgH", nullptr, nullptr},
    {1, false, L"bmpScrollBgV", nullptr, nullptr},    {2, false, L"bmpScrollPinH", nullptr, nullptr},
    {2, false, L"bmpScrollPinV", nullptr, nullptr},   {2, false, L"bmpScrollArrowL", nullptr, nullptr},
    {2, false, L"bmpScrollArrowR", nullptr, nullptr}, {2, false, L"bmpScrollArrowU", nullptr, nullptr},
    {2, false, L"bmpScrollArrowD", nullptr, nullptr},
};
TBmpRsrc tabCloseRsrc{2, false, L"bmpTabClose", nullptr, nullptr};

namespace {
int RoundInt(double v) { return static_cast<int>(std::lround(v)); }
std::wstring Digit(int i) { return std::wstring(1, wchar_t(L'0' + i)); }

TPNBmp* NewScrollBmp(std::uint32_t code, TPan* pan) {
    auto* b = new TPNBmp(&scrollRsrc[code - pnSizeGrip]);
    if (pan) b->SetBgColor(pan->pnlColor);
    return b;
}
} // namespace

TPNBmp::TPNBmp(const TBmpRsrc* rsrc) {
    if (!rsrc) {
        items.push_back(nullptr);
        return;
    }
    for (int i = 0; i < rsrc->cnt; ++i) {
        auto pm = std::make_unique<TPixmap>();
        if (const TPixmap* src = FindBitmapResource(rsrc->name + Digit(i))) *pm = *src;
        pm->transparent = !rsrc->opaque;
        items.push_back(std::move(pm));
    }
}

TPixmap* TPNBmp::GetItem(int idx) {
    if (items.empty()) return nullptr;
    if (idx < 0 || idx >= Count()) idx = 0;
    return items[idx].get();
}

void TPNBmp::SetTransparent(bool val) {
    for (auto& b : items)
        if (b) b->transparent = val, ++b->version;
}

void TPNBmp::SetBgColor(TColor cl) {
    for (auto& b : items) {
        if (!b) continue;
        b->transparent = false;
        ++b->version;
        if (b->Empty()) continue;
        const TColor bg = b->Pixel(0, 0);
        for (TColor& p : b->px)
            if (p == bg) p = cl;
    }
}

void TPNBmp::FloodFill(TColor cl, int bmpId) {
    if (bmpId < 0 || bmpId >= Count() || !items[bmpId]) return;
    std::fill(items[bmpId]->px.begin(), items[bmpId]->px.end(), cl);
    ++items[bmpId]->version;
}

void TPNBmp::Flip() {
    for (auto& b : items) {
        if (!b) continue;
        for (int r = 0; r < b->height / 2; ++r)
            std::swap_ranges(b->px.begin() + std::ptrdiff_t(r) * b->width,
                             b->px.begin() + std::ptrdiff_t(r + 1) * b->width,
                             b->px.begin() + std::ptrdiff_t(b->height - 1 - r) * b->width);
        ++b->version;
    }
}

TPNBmp* GetRsrcBmp(TBmpRsrc& e, TColor cl) {
    if (!e.bmp) {
        e.bmp = new TPNBmp(&e);
        if (cl != 0) e.bmp->SetBgColor(cl);
    }
    return e.bmp;
}

void InitRsrcBmps(TBmpRsrc* t, int high, TColor cl) {
    if (high < 0 || t[high].bmp) return;
    for (int i = 0; i <= high; ++i) GetRsrcBmp(t[i], cl);
}

void FreeRsrcBmps(TBmpRsrc* t, int high) {
    for (int i = 0; i <= high; ++i) {
        delete t[i].bmp;
        t[i].bmp = nullptr;
    }
}

void FlipRsrcBmps(TBmpRsrc* t, int high) {
    for (int i = 0; i <= high; ++i)
        if (t[i].bmp) t[i].bmp->Flip();
}

bool RsrcBmpExists(const TBmpRsrc& e) { return FindBitmapResource(std::wstring(e.name) + L"0") != nullptr; }

void FillBitmap(TPixmap& b, int w, int h, TColor cl) {
    if (!b.Empty() && b.Pixel(0, 0) == cl) return;
    b = TPixmap(w, h, cl);
}

// Bitmap node.

TPNBmpNode::~TPNBmpNode() {
    if (pan && pan->nOver == this && !hint.empty()) pan->HintClear();
}

TPanNode* TPNBmpNode::Clone(TPNGroup* newParent) const {
    auto* pn = new TPNBmpNode(*this);
    pn->parent = newParent;
    return pn;
}

void TPNBmpNode::SetRsrc(TBmpRsrc& e) {
    SetBmp(GetRsrcBmp(e, 0));
    if (e.hint) hint = e.hint;
}

void TPNBmpNode::SetBmp(TPNBmp* val) {
    bmp = val;
    Data.pp.p = nullptr;
    if (TPixmap* p = bmp ? bmp->GetItem(0) : nullptr) {
        Width = std::max(Width, p->width);
        Height = std::max(Height, p->height);
    }
}

void TPNBmpNode::SetMouseOver(bool val) {
    if (!val && is_mOver && !hint.empty() && pan) pan->HintClear();
    TPanNode::SetMouseOver(val);
}

void TPNBmpNode::_Paint(TPaintData& pd) {
    TPixmap* pic = bmp ? bmp->GetItem(State()) : nullptr;
    if (blend != 0) {
        if (pic && !pic->Empty())
            pan->Canvas().AlphaBlend(left, top, *pic, blend > 0 ? blend : is_mOver ? 255 : -blend);
        return;
    }
    if (pd.pntType == ptNone || pd.pntType == ptBmp || pd.pntType == ptBmpRect || pd.pntType == ptBmpTrans) {
        if (pd.pntType == ptNone) pd.pntType = ptBmp;
        if (!pd.pntData) pd.pntData = pic;
    }
    TPanNode::_Paint(pd);
}

void TPNBmpNode::AdjustRect() {
    if (!anchorRight || !pan) return;
    const int pw = pan->PanelWidth();
    if (anchorLeft) {
        Width = pw - left - distH;
        return;
    }
    left = pw - Width - distH;
    if (TPanNode* bar = pan->scroll->FindKid(pnScrollV);
        bar && bar->is_visible && bar->left < Right() && bar->top < Bottom())
        left -= pw - bar->left;
}

void TPNBmpNode::MouseClick(TMouseData&) {
    if (menuId == 0 || !pan) return;
    pan->nPopup = nullptr;
    pan->PopupOnClick(menuId);
}

void TPNBmpNode::MouseDblClick(TMouseData& md) {
    if (menuId != 0 && md.btn == mkLButton) MouseClick(md);
}

// Size grip.

TPNSize::TPNSize(std::uint32_t c, TPNGroup* p, TPNData data) : TPNBmpNode(c, p, {}) {
    blend = data.int_;
    own.reset(NewScrollBmp(pnSizeGrip, pan));
    SetBmp(own.get());
    canSelect = false;
}

TPNSize::~TPNSize() { bmp = nullptr; }

void TPNSize::AdjustRect() {
    left = pan->PanelWidth() - pan->scrollEdges.x - Width - distH - 1;
    top = pan->PanelHeight() - pan->scrollEdges.y - Height - distV - 1;
}

void TPNSize::MouseDown(TMouseData& md) {
    if (is_enable) pan->mdown.pos = {md.x() - pan->PanelWidth(), md.y() - pan->PanelHeight()};
}

void TPNSize::MouseMove(TMouseData& md) {
    if (!is_enable || pan->mdown.node != this || !pan->mdown.flag) return;
    pan->mdown.isMove = false;
    pan->Resize(md.x() - pan->mdown.pos.x, md.y() - pan->mdown.pos.y);
}

void TPNSize::SetMouseOver(bool val) {
    if (is_enable) pan->site->SetCursor(val ? pcSizeNWSE : pcArrow);
    TPNBmpNode::SetMouseOver(val);
}

void TPNSize::SetEnabled(bool val) {
    if (val == is_enable) return;
    if (!val && own) own->FloodFill(pan->pnlColor, 0);
    for (int i = 0; parent && i < parent->KidCount(); ++i)
        if (auto* bar = dynamic_cast<TPNScroll*>(parent->Kid(i)); bar && bar->IsBar()) bar->isResize = val;
    TPNBmpNode::SetEnabled(val);
}

// Scroll elements.

TPNScroll::TPNScroll(std::uint32_t c, TPNGroup* p, TPNData data) : TPNBmpNode(c, p, {}) {
    blend = data.int_;
    own.reset(NewScrollBmp(c, pan));
    SetBmp(own.get());
    canSelect = false;
    auto part = [&](std::uint32_t partCode) {
        auto* s = new TPNScroll(partCode, p, PNDataInt(blend));
        s->pin = this;
        return s;
    };
    if (c == pnScrollH || c == pnScrollV) {
        const bool h = c == pnScrollH;
        (h ? distH : distV) = 10;
        pin = part(h ? pnThumbH : pnThumbV);
        if (RsrcBmpExists(scrollRsrc[(h ? pnArrowL : pnArrowU) - pnSizeGrip])) arrow1 = part(h ? pnArrowL : pnArrowU);
        if (RsrcBmpExists(scrollRsrc[(h ? pnArrowR : pnArrowD) - pnSizeGrip])) arrow2 = part(h ? pnArrowR : pnArrowD);
    } else if (c == pnThumbH) {
        distH = 1;
    } else if (c == pnThumbV) {
        distV = 1;
    } else if (IsArrow()) {
        sType = static_cast<TPanScrollType>(c - 15);
        sVal = (c == pnArrowL || c == pnArrowU) ? -1 : 1;
    }
}

TPNScroll::~TPNScroll() {
    bmp = nullptr;
    if (IsBar()) {
        delete pin;
        delete arrow1;
        delete arrow2;
    }
}

TPanNode* TPNScroll::HitTest(int x, int y) {
    TPanNode* own_ = TPanNode::HitTest(x, y);
    if (!own_ || !IsBar()) return own_;
    for (TPNScroll* part : {pin, arrow1, arrow2})
        if (part && part->HitTest(x, y)) return part;
    return own_;
}

void TPNScroll::Move(int x, int y) {
    if (code == pnThumbH && pin) {
        x = std::min(x, pin->Right() - Width);
        x = std::max(x, pin->left + distH);
    } else if (code == pnThumbV && pin) {
        y = std::min(y, pin->Bottom() - Height);
        y = std::max(y, pin->top + distV);
    }
    TPanNode::Move(x, y);
}

void TPNScroll::_Paint(TPaintData& pd) {
    if (!IsBar()) {
        TPNBmpNode::_Paint(pd);
        return;
    }
    TPaintCanvas& cv = pan->Canvas();
    if (TPixmap* tile = bmp ? bmp->GetItem(0) : nullptr; tile && !tile->Empty()) {
        const bool h = code == pnScrollH;
        const int len = h ? Right() - left : Bottom() - top;
        if (len > 0) {
            const TPixmap& strip = BarStrip(*tile, h, len);
            if (blend > 0)
                cv.AlphaBlend(left, top, strip, blend & 0xFF);
            else
                cv.Blt(left, top, strip.width, strip.height, strip);
        }
    }
    for (TPNScroll* part : {arrow2, arrow1, pin})
        if (part) part->Paint();
}

const TPixmap& TPNScroll::BarStrip(const TPixmap& tile, bool horz, int len) {
    const int w = horz ? len : tile.width, h = horz ? tile.height : len;
    // Compared by its pixels: a tile is small, and a pixmap's address and version may come back
    // for other pixels once it is freed.
    if (strip_.width == w && strip_.height == h && stripTile_.width == tile.width && stripTile_.height == tile.height &&
        stripTile_.px == tile.px)
        return strip_;
    // The tile from the bar's start, the last one cut at the bar's end.
    strip_ = TPixmap(w, h, 0);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) strip_.px[std::size_t(j) * w + i] = tile.Pixel(i % tile.width, j % tile.height);
    strip_.version = ++stripStamp_; // a canvas's device copy of the old strip is not used again
    stripTile_ = tile;
    return strip_;
}

void TPNScroll::AdjustRect() {
    const int pw = pan->PanelWidth(), ph = pan->PanelHeight();
    switch (code) {
        case pnScrollH: {
            SetVisible(pan->GetScroll(stScrollH) >= 0);
            if (!is_visible) break;
            const int r = (isResize || pan->GetScroll(stScrollV) >= 0) ? distH : 1;
            Width = pw - pan->scrollEdges.x - left - r - 1;
            top = ph - pan->scrollEdges.y - Height - distV - 1;
            for (TPNScroll* part : {pin, arrow1, arrow2})
                if (part) part->AdjustRect();
            break;
        }
        case pnScrollV: {
            SetVisible(pan->GetScroll(stScrollV) >= 0);
            if (!is_visible) break;
            const int r = (isResize || pan->GetScroll(stScrollH) >= 0) ? distV : 1;
            Height = ph - pan->scrollEdges.y - top - r - 1;
            left = pw - pan->scrollEdges.x - Width - distH - 1;
            for (TPNScroll* part : {pin, arrow1, arrow2})
                if (part) part->AdjustRect();
            break;
        }
        case pnThumbH:
            is_visible = Width < pin->Width;
            if (is_visible) Move(pin->left + RoundInt(pan->GetScroll(stScrollH) * (pin->Width - Width)), pin->top - 1);
            break;
        case pnThumbV:
            is_visible = Height < pin->Height;
            if (is_visible)
                Move(pin->left - 1, pin->top + RoundInt(pan->GetScroll(stScrollV) * (pin->Height - Height)));
            break;
        case pnArrowL:
        case pnArrowU:
            Move(pin->left, pin->top);
            break;
        case pnArrowR:
            Move(pin->Right() - Width - (pin->Width % 2 ? 1 : 0), pin->top);
            break;
        case pnArrowD:
            Move(pin->left, pin->Bottom() - Height - (pin->Height % 2 ? 1 : 0));
            break;
        default:
            break;
    }
}

void TPNScroll::MoveScroll(int pos) {
    if (code == pnThumbH) {
        Move(pos, top);
        pan->SetScroll(stScrollH, float(left - pin->left - distH) / std::max(1, pin->Width - Width - distH));
    } else if (code == pnThumbV) {
        Move(left, pos);
        pan->SetScroll(stScrollV, float(top - pin->top - distV) / std::max(1, pin->Height - Height - distV));
    } else if (IsArrow()) {
        pan->SetScroll(sType, float(sVal));
    }
}

void TPNScroll::MouseDown(TMouseData& md) {
    if (IsBar() && pin) {
        pin->MoveScroll(code == pnScrollH ? md.x() - pin->Width / 2 : md.y() - pin->Height / 2);
        pan->SetNodeOver(pin);
        pan->mdown.node = pin;
        pin->MouseDown(md);
    } else if (IsThumb()) {
        if (code == pnThumbH)
            pan->mdown.pos.x = md.x() - left;
        else
            pan->mdown.pos.y = md.y() - top;
    } else if (IsArrow()) {
        MoveScroll(0);
        pan->mdown.pos = {static_cast<std::int32_t>(sType), sVal};
        pan->mdown.isMove = false;
        pan->mdown.flag = true;
        TPan::repeatPan = pan;
        TPan::repeatFirst = true;
        pan->site->SetTimer(panRepeat.timerId, panRepeat.firstMs);
    }
}

void TPNScroll::MouseDblClick(TMouseData& md) {
    if (IsArrow()) MouseDown(md);
}

void TPNScroll::MouseMove(TMouseData& md) {
    if (!pan->mdown.flag || pan->mdown.node != this) return;
    if (code == pnThumbH) {
        pan->mdown.isMove = false;
        MoveScroll(md.x() - pan->mdown.pos.x);
    } else if (code == pnThumbV) {
        pan->mdown.isMove = false; // a thumb drag never moves the panel
        MoveScroll(md.y() - pan->mdown.pos.y);
    }
}

void TPan::AddScrollBars(std::int32_t blend, int barLeft, int barTop, bool canSize) {
    auto* h = scroll->AddKid<TPNScroll>(pnScrollH, PNDataInt(blend));
    h->left = barLeft;
    auto* v = scroll->AddKid<TPNScroll>(pnScrollV, PNDataInt(blend));
    v->top = barTop;
    auto* grip = new TPNSize(pnSizeGrip, scroll, PNDataInt(blend));
    scroll->kids.Insert(grip, 0);
    if (!canSize) grip->SetEnabled(false);
}

void TPan::SetScrollBarsColor(TColor cl) {
    for (int i = 0; i < scroll->KidCount(); ++i) {
        TPanNode* k = scroll->Kid(i);
        if (auto* g = dynamic_cast<TPNSize*>(k)) g->own->SetBgColor(cl);
        if (auto* s = dynamic_cast<TPNScroll*>(k); s && s->IsBar()) {
            s->own->SetBgColor(cl);
            if (s->pin) s->pin->own->SetBgColor(cl);
        }
    }
}

int FitPaneBounds(int& x, int& y, int& w, int& h, int parentW, int parentH) {
    const int cw = parentW - 2, ch = parentH - 2;
    int res = 0;
    if (x + w > cw) {
        if (x > cw / 2) {
            x -= w;
            res |= 1;
            if (x < 2) {
                w += x;
                x = 2;
            }
        } else {
            w = cw - x;
        }
    }
    if (y + h > ch) {
        if (y > ch / 2) {
            y = y - h - 18;
            res |= 2;
            if (y < 2) {
                h += y;
                y = 2;
            }
        } else {
            h = ch - y;
        }
    }
    return res;
}

} // namespace qv
