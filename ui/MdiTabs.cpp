#include "ui/MdiTabs.h"

#include <algorithm>

#include "ui/PanMenu.h"

namespace qv {

TBmpRsrc mdiTabRsrc[7] = {
    {8, true, L"bmpTabsL", nullptr, nullptr},   {8, true, L"bmpTabsM", nullptr, nullptr},
    {8, true, L"bmpTabsR", nullptr, nullptr},   {8, true, L"bmpTabsC", nullptr, nullptr},
    {2, true, L"bmpTabX", nullptr, nullptr},    {3, true, L"bmpScrollL", nullptr, nullptr},
    {3, true, L"bmpScrollR", nullptr, nullptr},
};

namespace {

constexpr std::uint32_t tmScrollL = 65, tmScrollR = 66, tmRepeatL = 67, tmRepeatR = 68;
constexpr int captMax = 200;

TPixmap* Pic(int table, int state) {
    TPNBmp* b = GetRsrcBmp(mdiTabRsrc[table], 0);
    return b ? b->GetItem(state) : nullptr;
}

// The colour of a piece's pixel at its outer edge in the row next to the strip's far side.
TColor EdgeColor(const TPixmap& p, bool rightEdge, bool bottomRow) {
    return p.Pixel(rightEdge ? p.width - 1 : 0, bottomRow ? p.height - 1 : 0);
}

std::wstring Reversed(std::wstring s) {
    std::reverse(s.begin(), s.end());
    return s;
}

const TPanMenuItemInfo stripMenu[] = {
    {1, 0, L"Close Page"}, {2, 0, L"Close All Other Pages"},
    {3, 0, L"Close All"},  {0, 0, L"-"},
    {6, 0, L"Pages"},      {0, 0, L"-"},
    {7, 1, L"Position"},   {70, 0, L"Top"},
    {71, 0, L"Bottom"},    {8, 1, L"Text Alignment"},
    {82, 0, L"Left"},      {83, 0, L"Right"},
    {0, 0, L"-"},          {89, 0, L"Default"},
    {0, 0, L"-"},          {91, 0, L"Open Containing Folder in Explorer"},
};

} // namespace

int MdiStripHeight() {
    TPixmap* l = Pic(mbTabsL, 2);
    return (l ? l->height : 20) + 2;
}

// Tab.

TMdiTab::TMdiTab(std::uint32_t c, TPNGroup* p, TPNData d) : TPNBmpNode(c, p, d) {
    canSelect = false;
    if (auto* s = dynamic_cast<TMdiTabsPan*>(pan)) {
        s->host->TabCreated(*this);
        SetCaption(s->host->DocText(Doc()), false);
    }
}

TMdiTab::~TMdiTab() {
    if (auto* s = dynamic_cast<TMdiTabsPan*>(pan)) {
        if (s->activeTab == this) s->activeTab = nullptr;
        if (s->prevTab == this) s->prevTab = nullptr;
        if (s->popupTab == this) s->popupTab = nullptr;
        if (s->dragTab == this) s->dragTab = nullptr;
        s->host->TabFreed(*this);
    }
}

bool TMdiTab::IsActive() const {
    auto* s = static_cast<TMdiTabsPan*>(pan);
    return s && s->activeTab == this;
}

int TMdiTab::State() const { return (IsActive() ? 2 : 0) + (is_mOver ? 1 : 0); }

void TMdiTab::SetCaption(const std::wstring& text, bool refresh) {
    caption = text;
    TPaintCanvas& cv = pan->site->Canvas(0);
    const bool bold = cv.fontBold;
    cv.fontBold = false;
    captWidth = std::min(captMax, cv.TextExtent(text).x);
    cv.fontBold = true;
    captWidthB = captWidth >= captMax ? captMax : std::min(captMax, cv.TextExtent(text).x);
    cv.fontBold = bold;
    if (refresh) pan->Refresh(false);
}

TMdiTabsPos TMdiTab::GetCaptPos() const {
    if (captPos != 0) return static_cast<TMdiTabsPos>(captPos - 1);
    return static_cast<TMdiTabsPan*>(pan)->textPos;
}

void TMdiTab::AdjustRect() {
    auto* s = static_cast<TMdiTabsPan*>(pan);
    const int st = State();
    TPixmap* l = Pic(mbTabsL, st);
    TPixmap* r = Pic(mbTabsR, st);
    const bool active = IsActive();
    Height = l ? l->height : 18;
    Width = (l ? l->width : 10) + (active ? captWidthB + 13 : captWidth) + (r ? r->width : 8);
    if (parent->kids.Find(this) == 0)
        if (TPixmap* c = Pic(mbTabsC, st)) Width += c->width;
    if (s->tabsPos == TMdiTabsPos::tpBottom)
        top = active ? 0 : 1;
    else
        top = pan->PanelHeight() - Height - (active ? 0 : 1);
    if (active) {
        // Keep the active tab in view (the row is laid out in content coordinates).
        if (left < pan->offs.x)
            pan->offs.x = std::max(0, left - 20);
        else if (Right() > pan->offs.x + s->GetVisWidth())
            pan->offs.x = Right() - s->GetVisWidth();
    }
}

TRect TMdiTab::CloseRect() const {
    TPixmap* x = Pic(mbTabX, 0);
    const int bw = x ? x->width : 9, bh = x ? x->height : 9;
    const int mg = (Height - bh) / 2;
    return {Right() - mg - bw, top + mg, Right() - mg, Bottom() - mg};
}

TPanNode* TMdiTab::HitTest(int x, int y) {
    TPanNode* hit = TPanNode::HitTest(x, y);
    bool over = false;
    if (hit && IsActive()) {
        const int px = canScroll ? x + pan->offs.x : x, py = canScroll ? y + pan->offs.y : y;
        const TRect c = CloseRect();
        over = px >= c.left && px < c.right && py >= c.top && py < c.bottom;
    }
    if (over != overX) {
        overX = over;
        pan->Repaint();
    }
    hint = over ? std::wstring() : caption;
    if (!over && !caption.empty())
        if (auto* s = dynamic_cast<TMdiTabsPan*>(pan)) {
            const std::wstring h = s->host->DocHint(Doc());
            if (!h.empty()) hint = h;
        }
    return hit;
}

void TMdiTab::MouseDown(TMouseData& md) {
    if (md.msg != wmLButtonDown) return;
    auto* s = static_cast<TMdiTabsPan*>(pan);
    if (overX && IsActive())
        s->TabClose(this);
    else
        s->TabActivate(this);
}

void TMdiTab::SetMouseOver(bool val) {
    if (!val) {
        pan->HintClear();
        overX = false;
    }
    TPNBmpNode::SetMouseOver(val);
    pan->Repaint();
}

void TMdiTab::_Paint(TPaintData&) {
    auto* s = static_cast<TMdiTabsPan*>(pan);
    TPaintCanvas& cv = pan->Canvas();
    const bool bottomStrip = s->tabsPos == TMdiTabsPos::tpBottom;
    const bool active = IsActive();
    const int i = State() + (s->host->IsModified(Doc()) ? 4 : 0);
    TPixmap* l = Pic(mbTabsL, i);
    TPixmap* m = Pic(mbTabsM, i);
    TPixmap* r = Pic(mbTabsR, i);
    TPixmap* c = Pic(mbTabsC, i);
    if (!l || !m || !r || !c) return;
    const bool first = parent->kids.Find(this) == 0;
    // The pieces are matched against the row next to the strip's far side: the top row when
    // the strip is above the documents.
    const bool edgeRow = bottomStrip;
    cv.DrawTransparent(Right() - r->width, top, *r, EdgeColor(*r, true, edgeRow));
    const int lx = left + (first ? c->width : 0);
    const int lEnd = lx + l->width;
    for (int x = Right() - r->width - m->width;; x -= m->width) {
        const int at = std::max(x, lEnd);
        cv.Draw(at, top, *m);
        if (x <= lEnd) break;
    }
    if (active || first) cv.DrawTransparent(left, top, *c, EdgeColor(*c, false, edgeRow));
    cv.DrawTransparent(lx, top, *l, EdgeColor(*l, false, edgeRow));

    // The caption between the end pieces, in bold when active, cut at its end or its start.
    TRect tr{lEnd, top + 2, Right() - r->width - (active ? 8 : 0), Bottom()};
    cv.fontBold = active;
    cv.brushClear = true;
    cv.fontColor = pan->fontColor;
    if (GetCaptPos() == TMdiTabsPos::tpRight) {
        // Fit the reversed caption with an end ellipsis, then reverse it back: the start goes.
        std::wstring rev = Reversed(caption);
        const int w = tr.right - tr.left;
        std::wstring fitted = rev;
        while (!fitted.empty() && cv.TextExtent(fitted.size() < rev.size() ? fitted + L"..." : fitted).x > w)
            fitted.pop_back();
        if (fitted.size() < rev.size()) fitted += L"...";
        std::wstring shown = Reversed(fitted);
        const int tw = cv.TextExtent(shown).x;
        TRect rr{tr.right - tw, tr.top, tr.right, tr.bottom};
        cv.DrawText(rr, shown, dtSingleLine | dtNoPrefix);
    } else {
        cv.DrawText(tr, caption, dtSingleLine | dtNoPrefix | dtEndEllipsis);
    }
    cv.fontBold = false;
    cv.brushClear = false;
    if (active) {
        if (TPixmap* x = Pic(mbTabX, overX ? 1 : 0)) {
            const TRect cr = CloseRect();
            cv.DrawTransparent(cr.left, cr.top, *x, x->Pixel(0, 0));
        }
    }
    if (s->prevTab == this && s->activeTab) {
        TPixmap* ce = Pic(mbTabsC, s->host->IsModified(s->activeTab->Doc()) ? 6 : 2);
        if (ce) cv.DrawTransparent(Right() - ce->width, s->activeTab->top, *ce, EdgeColor(*ce, false, edgeRow));
    }
}

// Scroll group.

TMdiScrollGr::TMdiScrollGr(std::uint32_t c, TPNGroup* p, TPNData d) : TPNGroup(c, p, d) {
    isOpaque = true;
    canScroll = false;
    btnL = AddKid<TPNBmpNode>(11, TPNData{});
    btnL->SetRsrc(mdiTabRsrc[mbScrollL]);
    btnL->canSelect = false;
    btnL->canScroll = false;
    btnR = AddKid<TPNBmpNode>(12, TPNData{});
    btnR->SetRsrc(mdiTabRsrc[mbScrollR]);
    btnR->canSelect = false;
    btnR->canScroll = false;
    btnR->distH = 1;
}

void TMdiScrollGr::AdjustRect() {
    TPixmap* b = Pic(mbScrollL, 0);
    const int bw = b ? b->width : 14, bh = b ? b->height : 15;
    const int h = pan->PanelHeight();
    const int y = (h - bh) / 2;
    const int rx = pan->PanelWidth() - 4 - bw;
    const int lx = rx - 1 - bw;
    btnL->Move(lx, y);
    btnL->Resize(bw, bh);
    btnR->Move(rx, y);
    btnR->Resize(bw, bh);
    Move(lx - 4, 0);
    Width = pan->PanelWidth() - (lx - 4);
    Height = h;
}

void TMdiScrollGr::_Paint(TPaintData& pd) {
    auto* s = static_cast<TMdiTabsPan*>(pan);
    TPaintCanvas& cv = pan->Canvas();
    cv.brushColor = pan->frmColor;
    cv.FillRect(Rect2());
    cv.penColor = pan->pnlColor;
    const int y = s->tabsPos == TMdiTabsPos::tpBottom ? top : Bottom() - 1;
    cv.Line(left, y, Right(), y);
    TPNGroup::_Paint(pd);
}

// Strip.

TMdiTabsPan::TMdiTabsPan(std::uintptr_t c, TPanSite* st, std::intptr_t data, TMdiTabsHost* h)
    : TPan(c, st, data), host(h) {
    pnlColor = host->PanelColor();
    for (auto& r : mdiTabRsrc) GetRsrcBmp(r, 0);
    TPanParms parms = panDefaultParms;
    CreateParms(parms);
    isFrame = 2;
    CreateRoot(pnRow, TPNData{});
    root->Move(4, 0);
    hintsOn = true;
    scrollGr = new TMdiScrollGr(pnRow, scroll, TPNData{});
    scroll->AddKid(scrollGr);
    scrollGr->SetVisible(false);
}

TMdiTabsPan::~TMdiTabsPan() {
    scroll->kids.Clear();
    scrollGr = nullptr;
    root->kids.Clear(); // the tabs free their documents' subclasses while the host still exists
}

void TMdiTabsPan::CreateParms(TPanParms& p) {
    p.pnlColor = host ? host->PanelColor() : 0xF0F0F0;
    TPixmap* m = Pic(mbTabsM, 2);
    p.frmColor = m ? m->Pixel(0, tabsPos == TMdiTabsPos::tpBottom ? m->height - 1 : 0) : clGray;
    p.pnlHght = MdiStripHeight();
    p.fontName = L"Tahoma";
    const TRect b = site->Bounds();
    p.pnlLeft = b.left;
    p.pnlTop = b.top;
    p.pnlWdth = std::max(10, b.right - b.left);
    TPan::CreateParms(p);
}

void TMdiTabsPan::Show(bool val) {
    const bool was = PnlVisible();
    TPan::Show(val);
    if (was != val) host->FrameChanged();
}

int TMdiTabsPan::TabsWidth() const { return root->Width; }

int TMdiTabsPan::GetVisWidth() const {
    return PanelWidth() - (scrollGr && scrollGr->Visible() ? scrollGr->Width + 8 : 0);
}

void TMdiTabsPan::AdjustRect() {
    const std::uintptr_t act = host->ActiveDoc();
    activeTab = TabCount() == 1 ? Tab(0) : TabFind(act);
    prevTab = nullptr;
    for (int i = 1; i < TabCount(); ++i)
        if (Tab(i) == activeTab) prevTab = Tab(i - 1);
    // The row is laid out in content coordinates (the pane scrolls it by offs).
    root->Move(4, 0);
    TPan::AdjustRect();
    const int tabsW = TabsWidth() + 4;
    const bool need = offs.x > 0 || tabsW > PanelWidth();
    if (scrollGr->Visible() != need) {
        scrollGr->SetVisible(need);
        scroll->AdjustRect();
    }
    const int maxOff = std::max(0, tabsW - GetVisWidth());
    if (offs.x > maxOff) offs.x = maxOff; // the tabs became narrower
    scrollGr->btnL->SetEnabled(offs.x > 0);
    scrollGr->btnR->SetEnabled(offs.x < maxOff);
}

void TMdiTabsPan::Paint() {
    TPaintCanvas& cv = Canvas();
    cv.penColor = frmColor;
    const int y = tabsPos == TMdiTabsPos::tpBottom ? 0 : PanelHeight() - 1;
    cv.Line(0, y, PanelWidth(), y);
    TPan::Paint();
}

void TMdiTabsPan::ScrollBy(int dx) {
    const int maxOff = std::max(0, TabsWidth() + 4 - GetVisWidth());
    const int nx = std::max(0, std::min(maxOff, offs.x + dx));
    if (nx == offs.x) return;
    offs.x = nx; // no new layout: that would pull the active tab back into view
    scrollGr->btnL->SetEnabled(offs.x > 0);
    scrollGr->btnR->SetEnabled(offs.x < maxOff);
    Repaint();
}

TMdiTab* TMdiTabsPan::TabAdd(std::uintptr_t doc, bool refresh) {
    auto* t = root->AddKid<TMdiTab>(0, [doc] {
        TPNData d;
        d.s.dw = doc;
        return d;
    }());
    if (refresh) Refresh(false);
    return t;
}

TMdiTab* TMdiTabsPan::TabFind(std::uintptr_t doc) const {
    for (int i = 0; i < TabCount(); ++i)
        if (Tab(i)->Doc() == doc) return Tab(i);
    return nullptr;
}

void TMdiTabsPan::TabDel(TMdiTab* tab) {
    const int idx = root->kids.Find(tab);
    if (idx < 0) return;
    if (mdown.node == tab) mdown.node = nullptr;
    if (nOver == tab) nOver = nullptr;
    root->kids.Delete(idx, true);
    if (TabCount() == 0)
        Hide();
    else
        Refresh(false);
}

void TMdiTabsPan::TabDel(std::uintptr_t doc) { TabDel(TabFind(doc)); }
void TMdiTabsPan::TabClose(TMdiTab* tab) {
    if (tab) host->CloseDoc(tab->Doc());
}
void TMdiTabsPan::TabActivate(TMdiTab* tab) {
    if (tab) host->ActivateDoc(tab->Doc());
}

void TMdiTabsPan::SetTabsPos(TMdiTabsPos pos) {
    if (pos == tabsPos) return;
    tabsPos = pos;
    FlipRsrcBmps(mdiTabRsrc, mbTabX); // shared by the process: flipped in place
    TPixmap* m = Pic(mbTabsM, 2);
    if (m) frmColor = m->Pixel(0, pos == TMdiTabsPos::tpBottom ? m->height - 1 : 0);
    host->FrameChanged();
    Refresh(false);
}

void TMdiTabsPan::MouseDown(TMouseData& md) {
    TPan::MouseDown(md);
    if (md.msg != wmLButtonDown) return;
    if (nOver == scrollGr->btnL || nOver == scrollGr->btnR) {
        if (!nOver->Enabled()) return;
        scrollDir = nOver == scrollGr->btnL ? -1 : 1;
        ScrollBy(50 * scrollDir);
        site->SetTimer(scrollDir < 0 ? tmScrollL : tmScrollR, 500);
        return;
    }
    auto* t = dynamic_cast<TMdiTab*>(nOver);
    if (!t || root->kids.Find(t) < 0 || t->overX) return;
    dragIdx = root->kids.Find(t);
    dragTab = t;
    dragX = md.x();
    site->Capture(true);
}

void TMdiTabsPan::MouseMove(TMouseData& md) {
    if (!dragTab) {
        TPan::MouseMove(md);
        return;
    }
    if (dragX != 0) {
        if (std::abs(md.x() - dragX) < 6) return;
        dragX = 0;
    }
    TPanNode* under = HitTest(md.x(), md.y());
    auto* over = dynamic_cast<TMdiTab*>(under);
    const int cur = root->kids.Find(dragTab);
    if (!under) {
        site->SetScreenCursor(pcNoDrop);
        if (cur != dragIdx) {
            root->kids.Move(cur, dragIdx);
            Refresh(false);
            host->TabMoved(cur, dragIdx);
        }
        return;
    }
    site->SetScreenCursor(pcDrag);
    if (over && over != dragTab) {
        // The hovered tab goes to the dragged tab's place: the two neighbours exchange.
        const int oi = root->kids.Find(over);
        root->kids.Move(oi, cur);
        Refresh(false);
        host->TabMoved(oi, cur);
    }
}

void TMdiTabsPan::MouseUp(TMouseData& md) {
    if (dragTab) {
        dragTab = nullptr;
        site->Capture(false);
        site->SetScreenCursor(pcArrow);
    }
    scrollDir = 0;
    TPan::MouseUp(md);
}

void TMdiTabsPan::OnTimer(std::uint32_t id) {
    if (id == tmScrollL || id == tmScrollR) {
        site->KillTimer(id);
        if (mdown.flag && PnlVisible() && scrollDir != 0) site->SetTimer(id == tmScrollL ? tmRepeatL : tmRepeatR, 20);
        return;
    }
    if (id == tmRepeatL || id == tmRepeatR) {
        const int before = offs.x;
        if (mdown.flag && scrollDir != 0) ScrollBy(id == tmRepeatL ? -15 : 15);
        if (!mdown.flag || scrollDir == 0 || offs.x == before) site->KillTimer(id);
        return;
    }
    TPan::OnTimer(id);
}

void TMdiTabsPan::PopupOnShow() {
    if (!popup) {
        popup = std::make_unique<TPanMenu>();
        popup->LoadItems(stripMenu, static_cast<int>(std::size(stripMenu)) - 1);
    }
    popupTab = dynamic_cast<TMdiTab*>(nPopup);
    TMdiTab* t = popupTab;
    popup->SetItemEnabled(1, t != nullptr);
    popup->SetItemEnabled(2, t && TabCount() >= 2);
    popup->SetItemEnabled(3, TabCount() > 0);
    popup->SetItemEnabled(6, TabCount() > 0);
    TPanMenuItem* pages = popup->FindItem(6);
    pages->items.clear();
    if (host->HostIsScrivlet()) {
        pages->AddItem(90, L"Tab Manager...");
        pages->AddSeparator();
    }
    for (int i = 0; i < TabCount(); ++i)
        pages->AddItem(static_cast<std::uint32_t>(100 + i), Tab(i)->caption)->checked = Tab(i) == activeTab;
    popup->SetItemChecked(70, tabsPos == TMdiTabsPos::tpTop);
    popup->SetItemChecked(71, tabsPos == TMdiTabsPos::tpBottom);
    if (t) {
        popup->SetItemChecked(82, t->captPos == 3);
        popup->SetItemChecked(83, t->captPos == 4);
        popup->SetItemChecked(89, t->captPos == 0);
    } else {
        popup->SetItemChecked(82, textPos == TMdiTabsPos::tpLeft);
        popup->SetItemChecked(83, textPos == TMdiTabsPos::tpRight);
        popup->SetItemChecked(89, false);
    }
    popup->SetItemEnabled(89, t != nullptr);
    popup->SetItemVisible(91, t && !host->FileName(t->Doc()).empty());
}

void TMdiTabsPan::PopupOnClick(int mId) {
    TMdiTab* t = popupTab && root->kids.Find(popupTab) >= 0 ? popupTab : nullptr;
    switch (mId) {
        case 1:
            TabClose(t);
            break;
        case 2:
            if (!t || TabCount() < 2) break;
            TabActivate(t);
            for (int i = TabCount() - 1; i >= 0; --i)
                if (Tab(i) != t) TabClose(Tab(i));
            break;
        case 3:
            for (int i = TabCount() - 1; i >= 0; --i) TabClose(Tab(i));
            break;
        case 11:
            ScrollBy(-50);
            break;
        case 12:
            ScrollBy(50);
            break;
        case 70:
            SetTabsPos(TMdiTabsPos::tpTop);
            break;
        case 71:
            SetTabsPos(TMdiTabsPos::tpBottom);
            break;
        case 82:
        case 83:
            if (t)
                t->captPos = static_cast<std::uint8_t>(mId == 82 ? 3 : 4);
            else
                textPos = mId == 82 ? TMdiTabsPos::tpLeft : TMdiTabsPos::tpRight;
            Repaint();
            break;
        case 89:
            if (t) t->captPos = 0;
            Repaint();
            break;
        case 90:
            host->TabManager();
            break;
        case 91:
            if (t) host->OpenFolder(host->FileName(t->Doc()));
            break;
        default:
            if (mId >= 100 && mId - 100 < TabCount()) TabActivate(Tab(mId - 100));
            break;
    }
}

} // namespace qv
