#include "ui/TabsPan.h"

#include <algorithm>

#include "foundation/MySysUtils.h"

namespace qv {

int TabWidth(int iconW, int captWidth, bool selected, int panelW, int left, int tabCount, int idx, bool& showX) {
    const int w = iconW > 0 ? iconW + 3 : 0;
    const int wanted = w + std::min(captWidth, 250) + (selected ? 13 : 0);
    const int share = (panelW - left - 5) / std::max(1, tabCount - idx);
    const int width = std::min(wanted, std::max(w + 10, share));
    showX = selected && width - w > 23;
    return width;
}

// Tab.

TPanTab::TPanTab(std::uint32_t c, TPNGroup* p, TPNData data) : TPNBmpNode(c, p, data) {
    SetCaption(data.pch ? data.pch : L"", false);
    Data = {};
    Height = (pan ? pan->charSize.y : 0) + 2;
    distV = (Tabs() && Tabs()->tabsPos == tpTop) ? 2 : 1;
}

TPanTab::~TPanTab() {
    if (!ctrl || !pan) return;
    if (ctrlFree)
        pan->site->CtrlFree(ctrl);
    else if (ctrlHide)
        pan->site->CtrlShow(ctrl, false);
}

TTabsPan* TPanTab::Tabs() const { return dynamic_cast<TTabsPan*>(pan); }

void TPanTab::SetCaption(const std::wstring& str, bool panRefresh) {
    caption = str;
    captWidth = (pan ? pan->site->Canvas(0).TextExtent(str).x : 0) + 11;
    if (panRefresh && pan) pan->Refresh(false);
}

TPan* TPanTab::GetPan() const { return ctrl && pan ? pan->site->CtrlPan(ctrl) : nullptr; }

void TPanTab::AdjustRect() {
    TPixmap* icon = bmp ? bmp->GetItem(0) : nullptr;
    const int iconW = icon && !icon->Empty() ? icon->width : 0;
    Width = TabWidth(iconW, captWidth, is_select, pan->PanelWidth(), left, parent->KidCount(), parent->kids.Find(this),
                     showX);
}

TPanNode* TPanTab::HitTest(int x, int y) {
    TPanNode* hit = TPanNode::HitTest(x, y);
    const bool over = showX && hit && Right() - 16 <= x && x < Right() - 2 && top + 2 <= y && y < Bottom() - 2;
    if (over != overX) {
        overX = over;
        Paint();
    }
    return hit;
}

void TPanTab::_Paint(TPaintData& pd) {
    TTabsPan* tp = Tabs();
    TPaintCanvas& cv = pan->Canvas();
    const bool top_ = tp && tp->tabsPos == tpTop;
    const TColor col = color ? color : pan->pnlColor;
    cv.brushColor = is_select ? col : parent->Data.color;
    if (!is_select && !is_mOver) cv.fontColor = clGray;
    TPixmap* icon = bmp ? bmp->GetItem(0) : nullptr;
    const int iconW = icon && !icon->Empty() ? icon->width + 3 : 0;
    const int offV = is_select ? (top_ ? 2 : 0) : 1;
    --Width;
    const int saveW = Width;
    if (showX) Width -= 14;
    TPaintData text;
    text.pntType = ptTxtRectE;
    text.pntData = caption.c_str();
    text.size = static_cast<std::int32_t>(caption.size());
    text.flags = dtSingleLine;
    text.offsH = static_cast<std::uint16_t>(5 + iconW);
    text.offsV = static_cast<std::uint16_t>(offV);
    // The close button's room is kept clear: the rectangle filled first, then the text narrower.
    if (showX) {
        Width = saveW;
        cv.FillRect(Rect2());
        Width -= 14;
    }
    TPanNode::_Paint(text);
    Width = saveW + 1;
    if (iconW) {
        TPaintData pi;
        pi.pntType = ptBmpTrans;
        pi.pntData = icon;
        pi.offsH = 3;
        pi.offsV = static_cast<std::uint16_t>(offV);
        TPanNode::_Paint(pi);
    }
    if (showX) {
        TPNBmp* x = GetRsrcBmp(tabCloseRsrc, 0);
        TPaintData px;
        px.pntType = ptBmpTrans;
        px.pntData = x->GetItem(overX ? 1 : 0);
        px.offsH = static_cast<std::uint16_t>(Width - 14);
        px.offsV = static_cast<std::uint16_t>(offV + 3);
        TPanNode::_Paint(px);
    }
    if (is_select) {
        const int d = top_ ? Bottom() : top - 1, c = top_ ? top - 1 : Bottom(), b = top_ ? -1 : 1;
        const int e = c - 3 * b;
        cv.penColor = pan->frmColor;
        cv.Polyline({{left - 1, d + b},
                     {left - 1, e},
                     {left + 1, c - b},
                     {Right() - 3, c - b},
                     {Right() - 1, e},
                     {Right() - 1, d}});
        cv.penColor = pan->frmColor + 0x303030;
        if (parent->kids.Find(this) != 0) cv.Line(left - 1, d, left - 1, d + b);
        cv.Line(left - 1, c - 2 * b, left + 1, c);
        cv.Line(Right() - 2, c - b, Right(), e);
        cv.Line(Right() - 1, d, Right() - 1, d + b);
        cv.penColor = col;
        cv.Line(left, d, Right() - 1, d);
    } else {
        cv.penColor = clSilver;
        cv.Line(Right() - 1, top + 2, Right() - 1, Bottom() - 2);
    }
    (void)pd;
}

void TPanTab::MouseDown(TMouseData& md) {
    if (md.msg != wmLButtonDown) return;
    TTabsPan* tp = Tabs();
    if (!tp) return;
    TPan* p = GetPan();
    if (showX && overX && (!p || p->CloseQuery()))
        tp->TabDel(this);
    else
        tp->TabSel(this);
}

void TPanTab::MouseMove(TMouseData&) {
    if (pan->mdown.node == this) pan->mdown.isMove = false;
}

// Strip.

TPanTabs::TPanTabs(std::uint32_t c, TPNGroup* p, TPNData data) : TPNGroup(c, p, data) {
    GetRsrcBmp(tabCloseRsrc, 0);
    distV = (pan ? pan->charSize.y : 0) + 5;
    isOpaque = true;
}

void TPanTabs::AdjustRect() {
    auto* tp = dynamic_cast<TTabsPan*>(pan);
    if (tp && tp->tabsPos != tpTop) top = pan->PanelHeight() - distV;
    const int h = distV; // the strip height; the row layout reads only the kids' offsets
    left = offsH;
    TPNGroup::AdjustRect();
    left = 0;
    Width = pan->PanelWidth();
    Height = h;
}

void TPanTabs::_Paint(TPaintData& pd) {
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = Data.color;
    cv.FillRect(Rect2());
    cv.penColor = pan->frmColor;
    auto* tp = dynamic_cast<TTabsPan*>(pan);
    const int y = tp && tp->tabsPos == tpTop ? Bottom() - 1 : top;
    cv.Line(left, y, Right(), y);
    TPNGroup::_Paint(pd);
}

// Tab pane.

TTabsPan::TTabsPan(std::uintptr_t c, TPanSite* s, std::intptr_t data) : TPan(c, s, 0) {
    tabsPos = static_cast<TTabsPos>(data);
    TPanParms parms = panDefaultParms;
    const TRect b = site->Bounds();
    parms.pnlLeft = b.left;
    parms.pnlTop = b.top;
    parms.pnlWdth = b.right - b.left;
    parms.pnlHght = b.bottom - b.top;
    CreateParms(parms);
    charSize.y += 1;
    hintsOn = true;
    tabs = new TPanTabs(pnRow, scroll, PNDataColor(pnlColor));
    scroll->AddKid(tabs);
    if (tabsPos == tpTop)
        childEdges.top = tabs->distV;
    else
        childEdges.bottom = tabs->distV;
}

TTabsPan::~TTabsPan() { Show(false); }

void TTabsPan::CreateParms(TPanParms& parms) {
    parms.pnlColor = clPanBtnFace;
    parms.minWdth = 50;
    parms.minHght = 70;
    TPan::CreateParms(parms);
}

void TTabsPan::Show(bool val) {
    TPan::Show(val);
    if (!val && tabs) {
        dragTab = nullptr;
        mdown.node = nullptr;
        tabs->kids.Clear();
    }
}

bool TTabsPan::CloseTabs() {
    bool all = true;
    for (int i = TabCount() - 1; i >= 0; --i) {
        TPanTab* t = Tab(i);
        TPan* p = t->GetPan();
        if (!p || p->CloseQuery())
            TabDel(t);
        else
            all = false;
    }
    return all;
}

TPanTab* TTabsPan::TabAdd(std::uintptr_t tabCtrl, const std::wstring& tabCapt, const std::wstring& tabHint,
                          TBmpRsrc* icon, bool activate) {
    auto* t = tabs->AddKid<TPanTab>(0, PNDataText(tabCapt.c_str()));
    std::wstring h;
    for (wchar_t ch : tabHint) {
        if (ch == L'\t')
            h += L"    ";
        else
            h += ch;
    }
    t->hint = h;
    if (icon) t->SetRsrc(*icon);
    AdjustRect();
    if (tabCtrl) {
        TabSetCtrl(t, tabCtrl);
        if (activate) TabSel(t);
    }
    return t;
}

TPanTab* TTabsPan::TabAddPanel(const std::wstring& tabCapt, const std::wstring& tabHint, TColor pnlColor,
                               bool activate) {
    const std::uintptr_t panel = site->CtrlNewPanel(pnlColor);
    return panel ? TabAdd(panel, tabCapt, tabHint, nullptr, activate) : nullptr;
}

std::uintptr_t TTabsPan::TabFindHidden(const std::wstring& ctrlClass) const {
    for (std::uintptr_t c : site->CtrlHidden())
        if (site->CtrlClass(c) == ctrlClass) return c;
    return 0;
}

void TTabsPan::TabSetCtrl(TPanTab* tab, std::uintptr_t tabCtrl) {
    tab->ctrl = tabCtrl;
    if (!tabCtrl) return;
    const int w = PanelWidth(), h = PanelHeight();
    site->CtrlPlace(tabCtrl, {childEdges.left, childEdges.top, w - childEdges.right, h - childEdges.bottom});
    site->CtrlShow(tabCtrl, true);
    tab->color = site->CtrlColor(tabCtrl);
}

void TTabsPan::TabSel(TPanTab* tab) {
    if (!tab) return;
    for (int i = 0; i < TabCount(); ++i) Tab(i)->is_select = false;
    tab->is_select = true;
    Refresh(false);
    if (tab->ctrl) site->CtrlFront(tab->ctrl);
}

void TTabsPan::TabSel(int tabId) {
    if (TabCount() == 0) return;
    TabSel(Tab(std::max(0, std::min(tabId, TabCount() - 1))));
}

void TTabsPan::TabDel(TPanTab* tab) {
    const int idx = tab ? tabs->kids.Find(tab) : -1;
    if (idx < 0) return;
    if (tab->is_select && TabCount() > 1) TabSel(idx < TabCount() - 1 ? idx + 1 : idx - 1);
    if (dragTab == tab) dragTab = nullptr;
    tabs->kids.Delete(idx, true);
    mdown.node = nullptr;
    if (TabCount() == 0)
        Hide();
    else
        Refresh(false);
}

void TTabsPan::TabMove(TPanTab* tab, int pos) {
    const int idx = tabs->kids.Find(tab);
    if (idx < 0) return;
    tabs->kids.Move(idx, pos < 0 ? TabCount() - 1 : std::min(pos, TabCount() - 1));
    Refresh(false);
}

TPanTab* TTabsPan::TabFind(std::uintptr_t tabCtrl) const {
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->ctrl == tabCtrl) return Tab(i);
    return nullptr;
}

TPanTab* TTabsPan::TabFind(const std::wstring& tabCapt) const {
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->ctrl && (tabCapt.empty() || EqualText(Tab(i)->caption, tabCapt))) return Tab(i);
    return nullptr;
}

TPanTab* TTabsPan::CurTab() const {
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->is_select) return Tab(i);
    return nullptr;
}

void TTabsPan::CtrlRemoved(std::uintptr_t tabCtrl) {
    if (TPanTab* t = TabFind(tabCtrl)) {
        t->ctrlFree = t->ctrlHide = false;
        TabDel(t);
    }
}

void TTabsPan::MouseDown(TMouseData& md) {
    TPan::MouseDown(md);
    if (md.msg != wmLButtonDown) return;
    auto* t = dynamic_cast<TPanTab*>(HitTest(md.x(), md.y()));
    if (!t || tabs->kids.Find(t) < 0) return;
    dragIdx = tabs->kids.Find(t);
    if (t->showX && t->overX) return;
    dragTab = t;
    dragX = md.x();
    site->Capture(true);
}

void TTabsPan::MouseMove(TMouseData& md) {
    if (!dragTab) {
        TPan::MouseMove(md);
        return;
    }
    mdown.isMove = false;
    if (dragX != 0) {
        if (std::abs(md.x() - dragX) <= 5) return;
        dragX = 0;
    }
    auto* t = static_cast<TPanTab*>(dragTab);
    int target;
    if (md.x() <= 0 || md.y() < t->top || md.y() > t->Bottom()) {
        target = dragIdx;
        site->SetScreenCursor(pcNoDrop);
    } else {
        int x = md.x();
        target = 0;
        for (int i = 0; i < TabCount() && x >= t->Width; ++i) {
            if (Tab(i) == t) continue;
            x -= Tab(i)->Width;
            if (x < 0) return;
            ++target;
        }
        site->SetScreenCursor(pcDrag);
    }
    const int cur = tabs->kids.Find(t);
    if (target != cur) {
        tabs->kids.Move(cur, std::min(target, TabCount() - 1));
        Refresh(false);
    }
}

void TTabsPan::MouseUp(TMouseData& md) {
    if (dragTab) {
        dragTab = nullptr;
        site->Capture(false);
        site->SetScreenCursor(pcArrow);
    }
    TPan::MouseUp(md);
}

} // namespace qv
