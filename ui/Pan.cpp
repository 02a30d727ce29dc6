#include "ui/Pan.h"

#include <algorithm>
#include <cmath>

#include "ui/PanBmp.h"
#include "ui/PanMenu.h"

namespace qv {

TPanParms panDefaultParms;
TPan* TPan::repeatPan = nullptr;
bool TPan::repeatFirst = false;

namespace {
int RoundInt(double v) { return static_cast<int>(std::lround(v)); }
} // namespace

TPan::TPan(std::uintptr_t code_, TPanSite* site_, std::intptr_t data) : code(code_), site(site_), Data(data) {
    TPanParms parms = panDefaultParms;
    const TRect b = site->Bounds();
    if (b.right > b.left) {
        parms.pnlLeft = b.left;
        parms.pnlTop = b.top;
        parms.pnlWdth = b.right - b.left;
        parms.pnlHght = b.bottom - b.top;
    }
    CreateParms(parms);
    for (int i = -1; i < 2; ++i) {
        TPaintCanvas& cv = site->Canvas(i);
        cv.fontName = fontName;
        cv.fontSize = fontSize;
        cv.fontColor = fontColor;
    }
    charSize = site->Canvas(0).TextExtent(L"1");
    root = new TPNGroup(pnColumn, nullptr, {});
    root->pan = this;
    root->Move(1, 1);
    scroll = new TPNGroup(pnFree, nullptr, {});
    scroll->canScroll = false;
    scroll->pan = this;
}

TPan::~TPan() {
    if (repeatPan == this) repeatPan = nullptr;
    delete root;
    root = nullptr;
    delete scroll;
    scroll = nullptr;
    nOver = nSelect = nPopup = nullptr;
    mdown.node = nullptr;
    if (notifyOnClose.wnd) site->PostNotify(notifyOnClose.wnd, pnDestroyed, notifyOnClose.lpar);
}

void TPan::CreateParms(TPanParms& p) {
    frmColor = p.frmColor;
    pnlColor = p.pnlColor;
    pnlCursor = p.pnlCursor;
    site->SetBounds(p.pnlLeft, p.pnlTop, p.pnlWdth, p.pnlHght);
    minSize = {p.minWdth, p.minHght};
    maxSize = {p.maxWdth, p.maxHght};
    fontName = p.fontName;
    fontSize = p.fontSize;
    fontColor = p.fontColor;
}

TPNGroup* TPan::CreateRoot(std::uint32_t c, TPNData data) {
    Clear();
    delete root;
    root = new TPNGroup(c, nullptr, data);
    root->pan = this;
    return root;
}

void TPan::Show(bool val) {
    site->SetVisible(val);
    if (val) site->BringToFront();
}

void TPan::Clear() {
    SetNodeOver(nullptr);
    SetNodeSelect(nullptr);
    offs = {0, 0};
    mdown.flag = false;
    mdown.node = nullptr;
    root->kids.Clear();
}

bool TPan::CloseQuery() {
    if (!notifyOnClose.wnd) return true;
    return site->SendNotify(notifyOnClose.wnd, pnCloseQuery, notifyOnClose.lpar, pnCloseQueryTimeoutMs) != 1;
}

TPaintCanvas& TPan::Canvas() { return site->Canvas(bmpPaint <= 0 ? -1 : bmpId); }

void TPan::Paint() { root->Paint(); }

void TPan::PaintMessage() {
    site->GrowBitmaps();
    TPaintCanvas& b0 = site->Canvas(0);
    b0.brushColor = pnlColor;
    b0.brushClear = false;
    b0.FillRect({0, 0, PanelWidth(), PanelHeight()});
    bmpPaint = 1;
    bmpId = 0;
    Paint();
    PaintFrame();
    bmpPaint = 0;
    site->Present();
}

void TPan::PaintFrame() {
    site->CopyPicture();
    bmpId = 1;
    if (isFrame != 0) scroll->Paint();
    if (isFrame != 2) {
        TPaintCanvas& cv = site->Canvas(1);
        cv.penColor = frmColor;
        const int w = PanelWidth(), h = PanelHeight();
        if (isFrame == 3)
            cv.Line(0, 0, 0, h);
        else
            cv.Polyline({{0, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 0}, {0, 0}});
    }
    if (isFrame == 0) scroll->Paint();
    site->Canvas(1).brushColor = pnlColor;
    bmpId = 0;
}

void TPan::BeginPaint(bool val) {
    if (val) {
        ++bmpPaint;
        return;
    }
    if (bmpPaint > 1) {
        --bmpPaint;
        return;
    }
    if (bmpPaint < 1) return; // not open: nothing to close
    PaintFrame();
    bmpPaint = 0;
    site->Present();
}

void TPan::BeginUpdate(bool val) {
    if (val) {
        --bmpPaint;
        return;
    }
    if (bmpPaint < -1) {
        ++bmpPaint;
        return;
    }
    bmpPaint = 0;
    Repaint();
}

void TPan::Repaint() { site->Invalidate(); }

void TPan::AdjustRect() {
    root->AdjustRect();
    scroll->AdjustRect();
}

void TPan::Move(int x, int y) {
    const TRect b = site->Bounds();
    site->SetBounds(x, y, b.right - b.left, b.bottom - b.top);
}

void TPan::Resize(int w, int h) {
    const TRect b = site->Bounds();
    if (minSize.x > 0) w = std::max(w, minSize.x);
    if (minSize.y > 0) h = std::max(h, minSize.y);
    if (maxSize.x > 0) w = std::min(w, maxSize.x);
    if (maxSize.y > 0) h = std::min(h, maxSize.y);
    site->SetBounds(b.left, b.top, w, h);
}

void TPan::OnResize() { scroll->AdjustRect(); }

void TPan::SetData(std::intptr_t val) {
    if (val == Data) return;
    Data = val;
    scroll->AdjustRect();
    Repaint();
}

TPanNode* TPan::HitTest(int x, int y) {
    if (TPanNode* pn = scroll->HitTest(x, y)) return pn;
    return root->HitTest(x, y);
}

std::wstring TPan::HintText() const {
    if (!hintsOn) return {};
    auto* bn = dynamic_cast<TPNBmpNode*>(nOver);
    return bn ? bn->hint : std::wstring();
}

void TPan::SetNodeOver(TPanNode* node) {
    if (node == nOver) return;
    BeginPaint(true);
    if (nOver) nOver->SetMouseOver(false);
    nOver = node;
    if (nOver) nOver->SetMouseOver(true);
    BeginPaint(false);
}

void TPan::SetNodeSelect(TPanNode* node) {
    if (node == nSelect) return;
    BeginPaint(true);
    if (nSelect) nSelect->SetSelected(false);
    nSelect = node;
    if (nSelect) nSelect->SetSelected(true);
    BeginPaint(false);
}

void TPan::PopupShow() {
    nPopup = nOver;
    PopupOnShow();
    if (popup && popup->ItemCount() > 0) {
        mdown.flag = false;
        if (const int code = site->TrackPopup(*popup, mdown.pos)) {
            if (popup->DoClick)
                popup->Click(code);
            else
                PopupOnClick(code);
        }
    }
}

void TPan::PopupOnShow() {
    if (nPopup) nPopup->PopupOnShow();
}

void TPan::PopupOnClick(int mId) {
    if (nPopup) nPopup->PopupOnClick(mId);
}

void TPan::MouseDown(TMouseData& md) {
    if ((isFocus & 2) && !site->HasFocus()) site->TakeFocus();
    if (isFocus & 4) site->BringToFront();
    SetNodeOver(HitTest(md.x(), md.y()));
    mdown = {md.xy, nOver, nullptr, true, true};
    if (nOver) {
        nOver->MouseDown(md);
        if (nOver && md.msg == wmLButtonDown) nOver->MouseClick(md);
    }
    if (md.msg == wmRButtonDown) PopupShow();
}

void TPan::MouseUp(TMouseData& md) {
    if (mdown.flag && nOver) nOver->MouseUp(md);
    mdown.flag = false;
}

void TPan::MouseMove(TMouseData& md) {
    if ((isFocus & 1) && !site->HasFocus()) site->TakeFocus();
    TPanNode* under = HitTest(md.x(), md.y());
    if (under) under->MouseMove(md);
    if (mdown.flag) {
        if (mdown.node && mdown.node != under) mdown.node->MouseMove(md);
        if (isMove && mdown.isMove && (md.btn & mkLButton)) {
            const TRect b = site->Bounds();
            Move(b.left + md.x() - mdown.pos.x, b.top + md.y() - mdown.pos.y);
        }
    } else {
        SetNodeOver(under);
    }
}

void TPan::MouseWheel(TMouseData& md) {
    const auto delta = static_cast<std::int16_t>((md.btn >> 16) & 0xFFFF);
    SetScroll(stWheel, delta > 0 ? -3.0f : 3.0f);
}

void TPan::MouseDblClick(TMouseData& md) {
    if (nOver) nOver->MouseDblClick(md);
}

void TPan::MouseEnter(bool val) {
    if (!val) SetNodeOver(nullptr);
}

void TPan::KeyDown(std::uint16_t key) {
    const float page = static_cast<float>(std::max(1, PanelHeight() / std::max(1, charSize.y)));
    switch (key) {
        case vkPrior:
            SetScroll(stPgUp, -page);
            break;
        case vkNext:
            SetScroll(stPgDown, page);
            break;
        case vkLeft:
            SetScroll(stLeft, -1);
            break;
        case vkRight:
            SetScroll(stRight, 1);
            break;
        case vkUp:
            SetScroll(stUp, -1);
            break;
        case vkDown:
            SetScroll(stDown, 1);
            break;
        default:
            break;
    }
}

int TPan::GetScrollMax(TPanScrollType t) {
    if (t == stScrollH) return std::max(1, root->Right() - (PanelWidth() / 4) * 3);
    if (t == stScrollV) return std::max(1, root->Bottom() - (PanelHeight() / 4) * 3);
    return 1;
}

float TPan::GetScroll(TPanScrollType t) {
    if (t == stScrollH) {
        const int bar = scroll->IsKidVisible(pnScrollV) ? 8 : 0;
        if (offs.x == 0 && root->Right() < PanelWidth() - bar - scrollEdges.x) return -1;
        return static_cast<float>(offs.x) / GetScrollMax(stScrollH);
    }
    if (t == stScrollV) {
        const int bar = scroll->IsKidVisible(pnScrollH) ? 8 : 0;
        if (offs.y == 0 && root->Bottom() < PanelHeight() - bar - scrollEdges.y) return -1;
        return static_cast<float>(offs.y) / GetScrollMax(stScrollV);
    }
    return -1;
}

void TPan::SetScroll(TPanScrollType t, float v) {
    if (t == stWheel) {
        if (scroll->IsKidVisible(pnScrollV))
            t = stUp;
        else if (scroll->IsKidVisible(pnScrollH))
            t = stLeft;
        else
            return;
    }
    auto clamp = [](int v, int hi) { return std::max(std::min(v, hi), 0); };
    switch (t) {
        case stLeft:
        case stRight:
            offs.x = clamp(offs.x + RoundInt(charSize.y * double(v)), GetScrollMax(stScrollH));
            break;
        case stUp:
        case stDown:
        case stPgUp:
        case stPgDown:
            offs.y = clamp(offs.y + RoundInt(charSize.y * double(v)), GetScrollMax(stScrollV));
            break;
        case stScrollH:
            offs.x = RoundInt(GetScrollMax(stScrollH) * double(v));
            break;
        case stScrollV:
            offs.y = RoundInt(GetScrollMax(stScrollV) * double(v));
            break;
        default:
            break;
    }
    if (t != stScrollH && t != stScrollV) scroll->AdjustRect();
    Repaint();
}

void TPan::OnTimer(std::uint32_t id) {
    if (id != panRepeat.timerId) return;
    if (!mdown.flag || !site->IsVisible() || repeatPan != this) {
        site->KillTimer(id);
        if (repeatPan == this) repeatPan = nullptr;
        return;
    }
    if (repeatFirst) {
        repeatFirst = false;
        site->SetTimer(id, panRepeat.nextMs);
    }
    SetScroll(static_cast<TPanScrollType>(mdown.pos.x), static_cast<float>(mdown.pos.y));
}

} // namespace qv
