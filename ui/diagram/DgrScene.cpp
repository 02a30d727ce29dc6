// The scene: its controls, anchors, selection, view, and what mouse and keys do.
#include "ui/diagram/DgrScene.h"

#include <array>
#include <cmath>

namespace qv {

// The default site runs the work on the calling thread and polls once afterwards, so everything is
// finished on return.
void TDiagramSite::RunBusy(const std::function<void()>& work, const std::function<void()>& poll) {
    work();
    if (poll) poll();
}

QV_IMPLEMENT_CLASS(TatDiagram);
void TatDiagram::DefineProps(TClassBuilder<TatDiagram>&) {}

TatDiagram::TatDiagram(TComponent* owner)
    : TComponent(owner), FOwnSite(std::make_unique<TDiagramSite>()), FSite(FOwnSite.get()) {
    InitializeDefaults();
    ClearUndoStack();
}

// FDestroying goes up first: while it is set, ForgetControl only clears the control's back pointer
// and leaves the lists alone. The components are destroyed here, while the diagram's own members
// still exist.
TatDiagram::~TatDiagram() {
    FDestroying = true;
    FSelection.clear();
    DestroyComponents();
}

// Takes ownership and drops the site owned before. Null installs a plain TDiagramSite, so FSite
// has a target either way.
void TatDiagram::SetSite(std::unique_ptr<TDiagramSite> site) {
    FOwnSite = site ? std::move(site) : std::make_unique<TDiagramSite>();
    FSite = FOwnSite.get();
}

// Uses a site owned by someone else. Its owner has to call DetachSite before destroying it,
// because FSite is a bare pointer.
void TatDiagram::SetSiteRef(TDiagramSite* site) {
    if (!site) {
        SetSite(nullptr);
        return;
    }
    FOwnSite.reset();
    FSite = site;
}

void TatDiagram::DetachSite(TDiagramSite* site) {
    // Ownership is given up before SetSite runs; otherwise replacing FOwnSite would delete the
    // very site that is being detached.
    if (FOwnSite.get() == site) (void)FOwnSite.release();
    if (FSite == site) SetSite(nullptr);
}

void TatDiagram::InitializeDefaults() {
    Color = clWhite;
    SnapGrid = {};
    PageLines = {};
    DragStyle = dsShape;
    SelectionMode = slmMultiple;
}

// ---- controls ------------------------------------------------------------------------------

const std::vector<TDiagramBlock*>& TatDiagram::Blocks() const {
    // The block and line lists are caches split from FControls in the same order, refilled only
    // when FOrderDirty is set. The refill happens in place, so a reference returned earlier
    // changes its contents too.
    if (FOrderDirty) {
        FBlocks.clear();
        FLines.clear();
        for (TDiagramControl* c : FControls) {
            if (auto* b = dynamic_cast<TDiagramBlock*>(c))
                FBlocks.push_back(b);
            else if (auto* l = dynamic_cast<TDiagramLine*>(c))
                FLines.push_back(l);
        }
        FOrderDirty = false;
    }
    return FBlocks;
}

const std::vector<TDiagramLine*>& TatDiagram::Lines() const {
    // Called for its side effect: Blocks() refreshes both lists.
    Blocks();
    return FLines;
}

// Appends the control, which puts it on top for hit tests, since ControlAt searches from the end.
void TatDiagram::AddControl(TDiagramControl* c) {
    c->FDiagram = this;
    FControls.push_back(c);
    ControlsChanged();
    AnchorsChanged();
    c->PlacedOnDiagram();
    InvalidateControl(c);
    // The notice comes last because its handler may remove the control again; nothing here touches
    // c afterwards. Loading raises no notice.
    if (!Loading() && !FDestroying) {
        if (OnInsertDControl) OnInsertDControl(c);
    }
}

// Drops each bare pointer the diagram keeps to this control, so that a later mouse event cannot
// reach it. No selection notice is raised here; DeleteControl unselects the control beforehand for
// that.
void TatDiagram::ForgetControl(TDiagramControl* c) {
    if (FDestroying) {
        c->FDiagram = nullptr;
        return;
    }
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it != FControls.end()) FControls.erase(it);
    auto sel = std::find(FSelection.begin(), FSelection.end(), c);
    if (sel != FSelection.end()) FSelection.erase(sel);
    if (FPressControl == c) FPressControl = nullptr;
    // A drag whose target disappears falls back to browsing, so the following MouseMove and
    // MouseUp do not act on it.
    if (FSizeBlock == c) {
        FSizeBlock = nullptr;
        if (FMouseState == msSizing) FMouseState = msBrowsing;
    }
    if (FHandleLine == c) {
        FHandleLine = nullptr;
        if (FMouseState == msDraggingHandle) FMouseState = msBrowsing;
    }
    // InsertControlAt reads this null as the sign that its new control was removed during the
    // insertion notice.
    if (FInsertDControl == c) FInsertDControl = nullptr;
    std::erase_if(FMoveStart, [c](const auto& m) { return m.first == c; });
    c->FDiagram = nullptr;
    ControlsChanged();
    AnchorsChanged();
}

void TatDiagram::MoveControlTo(TDiagramControl* c, int index) {
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it == FControls.end()) return;
    FControls.erase(it);
    // The index counts positions after the control has been taken out: with A, B, C, moving A to 2
    // gives B, C, A. Larger values are clamped to the end, negative ones to the front.
    index = std::clamp(index, 0, int(FControls.size()));
    FControls.insert(FControls.begin() + index, c);
    ControlsChanged();
    AnchorsChanged();
    InvalidateControl(c);
}

// Compares addresses only and never reads through c, so it can be asked about a control that may
// already be deleted.
bool TatDiagram::Holds(const TDiagramControl* c) const {
    return c && std::find(FControls.begin(), FControls.end(), c) != FControls.end();
}

void TatDiagram::DeleteControl(TDiagramControl* c) {
    if (!Holds(c)) return;
    // Attached lines go first, each through this same method, so each gets its own removal notice.
    // LinesOf returns a copy, which keeps the loop valid while the deletions change the anchor
    // maps; Holds skips lines that a handler has already removed.
    if (auto* b = dynamic_cast<TDiagramBlock*>(c))
        for (TDiagramLine* l : LinesOf(b))
            if (Holds(l)) DeleteControl(l);
    if (!Holds(c)) return; // a notice above took it already
    // Unselecting and the removal notice both happen while the control is still whole and listed,
    // so handlers can still read it.
    Select(c, false);
    if (OnRemoveDControl) OnRemoveDControl(c);
    InvalidateControl(c);
    delete c;
}

void TatDiagram::Clear() {
    // The selection is emptied without a notice, and the deletions below raise no removal notices
    // either.
    FSelection.clear();
    // With this flag set, ForgetControl skips its list and pointer cleanup for each deleted
    // control. That is why the drag state and loose pointers are reset by hand after the loop.
    FDestroying = true;
    while (!FControls.empty()) {
        TDiagramControl* c = FControls.back();
        // Taken off the list before the delete, so FControls never holds a pointer to a deleted
        // control.
        FControls.pop_back();
        delete c;
    }
    FDestroying = false;
    FControls.clear();
    ControlsChanged();
    AnchorsChanged();
    FMoveStart.clear();
    FPressControl = nullptr;
    FSizeBlock = nullptr;
    FHandleLine = nullptr;
    FInsertDControl = nullptr;
    FMouseState = msBrowsing;
    InitializeDefaults();
    ClearUndoStack();
    Site().Invalidate();
}

std::wstring TatDiagram::NewControlName(const TClassInfo& cls) const {
    std::wstring base = cls.Name();
    // A leading T or t is dropped: a class named TBox in a diagram with 4 controls gives Box5, or
    // Box6 if Box5 is taken.
    if (!base.empty() && (base[0] == L'T' || base[0] == L't')) base.erase(0, 1);
    if (base.empty()) base = L"Control";
    // Counting from the number of controls finds a free name at once in the usual case.
    for (std::size_t n = FControls.size() + 1;; ++n) {
        std::wstring name = base + std::to_wstring(n);
        if (!FindComponent(name)) return name;
    }
}

// Builds two lookups from the line ends: by block and link point for LineAt, and by block for
// LinesOf. Ends without an anchor are left out.
void TatDiagram::RebuildAnchors() const {
    FPointLines.clear();
    FBlockLines.clear();
    for (TDiagramLine* l : Lines()) {
        for (const TLinePoint* lp : {l->SourceLinkPoint(), l->TargetLinkPoint()}) {
            if (!lp->AnchorLink()) continue;
            FPointLines[{lp->AnchorLink(), lp->AnchorIndex()}].push_back(l);
            std::vector<TDiagramLine*>& bl = FBlockLines[lp->AnchorLink()];
            // A line with both ends on the same block is listed once for it. Comparing with the
            // last entry is enough, because the two ends of a line are handled one after the
            // other.
            if (bl.empty() || bl.back() != l) bl.push_back(l);
        }
    }
    FAnchorsDirty = false;
}

TDiagramLine* TatDiagram::LineAt(const TLinkPoint* lp) const {
    if (!lp) return nullptr;
    if (FAnchorsDirty) RebuildAnchors();
    auto it = FPointLines.find({lp->Block(), lp->Index()});
    // When several lines share a link point, the first in control order is returned.
    return it == FPointLines.end() || it->second.empty() ? nullptr : it->second.front();
}

// Returns a copy on purpose: callers delete or re-anchor lines while walking the result.
std::vector<TDiagramLine*> TatDiagram::LinesOf(const TDiagramBlock* b) const {
    if (FAnchorsDirty) RebuildAnchors();
    auto it = FBlockLines.find(b);
    return it == FBlockLines.end() ? std::vector<TDiagramLine*>{} : it->second;
}

void TatDiagram::LinesFollow(const TDiagramBlock* b) {
    // Skipped while loading or tearing down, when the blocks and lines may not all be there.
    if (Loading() || FDestroying) return;
    for (TDiagramLine* l : LinesOf(b)) l->UpdatePath();
}

void TatDiagram::RemoveLinkPoint(TDiagramBlock* block, int index) {
    if (!block || index < 0 || index >= block->LinkPoints()->Count()) return;
    block->LinkPoints()->Delete(index);
    for (TDiagramLine* l : Lines())
        for (TLinePoint* lp : {l->SourceLinkPoint(), l->TargetLinkPoint()})
            if (lp->AnchorLink() == block && lp->AnchorIndex() > index) lp->AnchorTo(block, lp->AnchorIndex() - 1);
    AnchorsChanged();
}

// Frees the line ends attached to the block before its link points go, so that no anchor is left
// with an index into an empty list.
void TatDiagram::ClearLinkPoints(TDiagramBlock* block) {
    if (!block) return;
    for (TDiagramLine* l : LinesOf(block))
        for (TLinePoint* lp : {l->SourceLinkPoint(), l->TargetLinkPoint()})
            if (lp->AnchorLink() == block) {
                // The position is read while the end is still anchored and then written to FX and
                // FY, so the end stays where it was.
                const TDPoint p = lp->Pos();
                lp->AnchorTo(nullptr, -1);
                lp->FX = p.x;
                lp->FY = p.y;
            }
    block->LinkPoints()->Clear();
    AnchorsChanged();
}

void TatDiagram::Notification(TComponent* component, TOperation operation) {
    // What the default does besides passing the notice on: forgetting a peer that goes.
    if (operation == opRemove && component) RemoveFreeNotification(component);
}

void TatDiagram::GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) const {
    for (TDiagramControl* c : FControls) {
        if (FWritingSelection) {
            // The selection for the clipboard: selected controls, and the lines between them.
            bool take = c->Selected();
            if (auto* l = dynamic_cast<TDiagramLine*>(c)) {
                const TDiagramBlock *s = l->SourceBlock(), *t = l->TargetBlock();
                // A line goes along if it is selected or joins two blocks, but only if each block
                // it is attached to is selected too. An unselected line between two selected
                // blocks is written; a selected line to an unselected block is not; a selected
                // line with no blocks is.
                take = (take || (s && t)) && (!s || s->Selected()) && (!t || t->Selected());
            }
            if (!take) continue;
        }
        proc(c);
    }
}

// ---- selection -----------------------------------------------------------------------------

void TatDiagram::BeginSelectionChange() {
    // Batches can nest, and only the outermost one resets the pending flag. Each call needs a
    // matching EndSelectionChange, or change notices stop coming.
    if (FSelectionNesting++ == 0) FSelectionPending = false;
}

void TatDiagram::EndSelectionChange() {
    // Only the outermost end raises the notice, and only if some control really changed state.
    if (--FSelectionNesting > 0 || !FSelectionPending) return;
    FSelectionPending = false;
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TatDiagram::Select(TDiagramControl* c, bool on) {
    // Asking for the state a control already has does nothing, which keeps duplicates out of
    // FSelection.
    if (!c || c->FSelected == on) return;
    // Within a batch this fires before the first change only, since the pending flag is set from
    // then on. Replacing two selected controls by a third gives one changing and one changed
    // notice.
    if (!FSelectionPending && OnSelectionChanging) OnSelectionChanging(this);
    c->FSelected = on;
    if (on)
        FSelection.push_back(c);
    else
        std::erase(FSelection, c);
    InvalidateControl(c);
    if (FSelectionNesting > 0) {
        FSelectionPending = true;
        return;
    }
    if (OnSelectionChanged) OnSelectionChanged(this);
}

void TatDiagram::UnselectAll() {
    // With nothing selected no batch is opened.
    if (FSelection.empty()) return;
    BeginSelectionChange();
    while (!FSelection.empty()) Select(FSelection.back(), false);
    EndSelectionChange();
}

void TatDiagram::SelectAll() {
    BeginSelectionChange();
    for (TDiagramControl* c : FControls)
        if (c->FVisible && c->CanSelect()) Select(c, true);
    EndSelectionChange();
}

// ---- view ----------------------------------------------------------------------------------

void TatDiagram::SetZoom(int percent) {
    percent = std::clamp(percent, 10, 1000);
    if (percent == FZoom) return;
    FZoom = percent;
    Site().Invalidate();
}

void TatDiagram::SetScrollPos(TDPoint p) {
    if (p == FScroll) return;
    FScroll = p;
    Site().Invalidate();
}

// FScroll is the diagram point at the client origin. At 200 percent with FScroll.x = 50, client x
// 100 is diagram x 50 + 100 / 2 = 100; DiagramToClient reverses this: (100 - 50) * 2 = 100.
TDPoint TatDiagram::ClientToDiagram(TDPoint c) const {
    const double z = FZoom / 100.0;
    return {FScroll.x + c.x / z, FScroll.y + c.y / z};
}

TDPoint TatDiagram::DiagramToClient(TDPoint d) const {
    const double z = FZoom / 100.0;
    return {(d.x - FScroll.x) * z, (d.y - FScroll.y) * z};
}

TDRect TatDiagram::ControlsRect() const {
    // Starts with right less than left to mean nothing collected yet. If no control is visible it
    // stays that way, and the return line turns it into a default rectangle.
    TDRect r{1, 1, 0, 0};
    for (TDiagramControl* c : FControls)
        if (c->FVisible) r = UnionRect(r, c->SurroundRect());
    return r.right < r.left ? TDRect{} : r;
}

void TatDiagram::InvalidateControl(const TDiagramControl* c) const {
    if (!Site().HasWindow() || Loading()) return;
    Site().InvalidateRect(c->SurroundRect().Inflated(8));
}

void TatDiagram::Modified() {
    if (OnModified) OnModified(this);
}

// ---- hit tests -----------------------------------------------------------------------------

namespace {
// The eight resize handles of a rectangle: corners and edge middles, clockwise from top-left.
std::array<TDPoint, 8> HandlePoints(const TDRect& r) {
    const TDPoint c = r.Center();
    return {{{r.left, r.top},
             {c.x, r.top},
             {r.right, r.top},
             {r.right, c.y},
             {r.right, r.bottom},
             {c.x, r.bottom},
             {r.left, r.bottom},
             {r.left, c.y}}};
}
} // namespace

// The result is an index in HandlePoints order, which ApplySizing and the cursor table in
// MouseMove depend on. On a tiny block whose handles overlap, the lowest index wins.
int TatDiagram::HandleAt(const TDiagramBlock* b, TDPoint p) const {
    // The tolerance is 4 client pixels turned into diagram units, 2 units at 200 percent and 8 at
    // 50, so handles are equally easy to hit at each zoom.
    const double tol = 4 * 100.0 / FZoom;
    const auto hs = HandlePoints(b->BoundsRect());
    for (int i = 0; i < 8; ++i)
        if (std::abs(hs[std::size_t(i)].x - p.x) <= tol && std::abs(hs[std::size_t(i)].y - p.y) <= tol) return i;
    return -1;
}

int TatDiagram::LineHandleAt(const TDiagramLine* l, TDPoint p) const {
    const double tol = 4 * 100.0 / FZoom;
    const auto& h = l->Handles();
    for (int i = 0; i < int(h.size()); ++i)
        if (std::abs(h[std::size_t(i)].x - p.x) <= tol && std::abs(h[std::size_t(i)].y - p.y) <= tol) return i;
    return -1;
}

TDiagramControl* TatDiagram::ControlAt(TDPoint p) const {
    const double tol = 3 * 100.0 / FZoom;
    // Searches from the end of the list, so of overlapping controls the one added or moved last is
    // found.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TDiagramControl* c = *it;
        if (!c->FVisible) continue;
        // Lines get 3 client pixels of slack because they are thin; blocks have to be hit exactly.
        if (c->PointInControl(p, c->IsBlock() ? 0 : tol)) return c;
    }
    return nullptr;
}

// ---- mouse ---------------------------------------------------------------------------------

double TatDiagram::Snap(double v, bool horz) const {
    if (!SnapGrid.Active) return v;
    const double g = horz ? SnapGrid.SizeX : SnapGrid.SizeY;
    // Rounds to the nearest grid step: with a step of 10, 14 becomes 10 and 15 becomes 20. A step
    // of zero or less leaves the value alone, which also avoids dividing by zero.
    return g > 0 ? std::round(v / g) * g : v;
}

// Decides which drag a press begins, tried in this order: middle button, pending insertion,
// handles of a single selected control, the control under the pointer, empty space. The point is
// in diagram units.
void TatDiagram::MouseDown(TMouseButton button, unsigned shift, TDPoint p) {
    if (FMouseState == msBusy) return;
    FPressed = true;
    FPress = FLast = p;
    FPressButton = button;
    FMoveArmed = false;
    FPressControl = nullptr;
    if (button == mbMiddle) {
        FMouseState = msPanning;
        FPanStart = DiagramToClient(p);
        Site().Capture(true);
        return;
    }
    // While an insertion is pending, the left button starts drawing the new control's rectangle
    // and another button calls the insertion off.
    if (FInsertClass) {
        if (button == mbLeft) {
            FMouseState = msInserting;
            Site().Capture(true);
        } else {
            CancelInsertingBlock();
        }
        return;
    }
    Site().Capture(true);
    // Handles are tested before ControlAt, so a handle can be grabbed even where another control
    // lies over it. They work only when exactly one control is selected.
    if (button == mbLeft && FSelection.size() == 1) {
        TDiagramControl* s = FSelection.front();
        if (auto* b = dynamic_cast<TDiagramBlock*>(s); b && !b->Has(crNoResize)) {
            const int h = HandleAt(b, p);
            if (h >= 0) {
                FSizeBlock = b;
                FSizeHandle = h;
                FSizeStart = b->BoundsRect();
                FMouseState = msSizing;
                StartSizing();
                return;
            }
        }
        if (auto* l = dynamic_cast<TDiagramLine*>(s)) {
            const int h = LineHandleAt(l, p);
            if (h >= 0) {
                FHandleLine = l;
                FHandleIndex = h;
                FMouseState = msDraggingHandle;
                l->HandleDragStart(h);
                return;
            }
        }
    }
    TDiagramControl* c = ControlAt(p);
    if (c) {
        // A control that cannot be selected is still remembered, so that releasing over it raises
        // the click notice.
        if (!c->CanSelect()) {
            FPressControl = c;
            return;
        }
        if (shift & (dksShift | dksCtrl)) {
            Select(c, !c->Selected());
        } else if (!c->Selected()) {
            // Pressing an unselected control replaces the selection inside one batch. An already
            // selected control leaves the selection as it is, so a whole group can be dragged by
            // one member.
            BeginSelectionChange();
            UnselectAll();
            Select(c, true);
            EndSelectionChange();
        }
        FPressControl = c;
        // Only arms the move; MouseMove starts it after some travel. A press that has just toggled
        // the control off, or a right button press, does not arm it.
        FMoveArmed = button == mbLeft && c->Selected();
        return;
    }
    if (!(shift & (dksShift | dksCtrl))) UnselectAll();
    if (button == mbLeft) FMouseState = msRubberBand;
}

void TatDiagram::MouseMove(unsigned shift, TDPoint p) {
    switch (FMouseState) {
        case msBusy:
            return;
        case msBrowsing: {
            if (FPressed && FMoveArmed) {
                // Travel is measured in client pixels, so the 3-pixel threshold feels the same at
                // each zoom: 2 units are 4 pixels at 200 percent and start a move, but only 2
                // pixels at 100 percent.
                const TDPoint a = DiagramToClient(FPress), b = DiagramToClient(p);
                if (std::abs(a.x - b.x) >= 3 || std::abs(a.y - b.y) >= 3) {
                    StartMovingSelecteds();
                    // The state stays msBrowsing if the selection holds no movable block.
                    if (FMouseState == msMoving) {
                        FMoveDelta = {Snap(p.x - FPress.x, true), Snap(p.y - FPress.y, false)};
                        MoveSelectedsStep();
                    }
                }
                break;
            }
            if (FPressed) break;
            int cursor = crDgrDefault;
            if (FSelection.size() == 1)
                if (auto* blk = dynamic_cast<TDiagramBlock*>(FSelection.front()); blk && !blk->Has(crNoResize)) {
                    // Indexed by handle number, clockwise from the top left, so opposite handles
                    // share a cursor.
                    static const int cursors[8] = {crDgrSizeNWSE, crDgrSizeNS, crDgrSizeNESW, crDgrSizeWE,
                                                   crDgrSizeNWSE, crDgrSizeNS, crDgrSizeNESW, crDgrSizeWE};
                    const int h = HandleAt(blk, p);
                    if (h >= 0) cursor = cursors[h];
                }
            if (FInsertClass) cursor = crDgrCross;
            Site().SetCursor(cursor);
            break;
        }
        case msMoving: {
            // The distance is snapped, not the position: with a grid of 10, a block at x = 3
            // dragged by 14 lands at 13. Blocks moved together therefore keep their spacing.
            const TDPoint d{Snap(p.x - FPress.x, true), Snap(p.y - FPress.y, false)};
            if (d == FMoveDelta) break;
            FMoveDelta = d;
            MoveSelectedsStep();
            break;
        }
        case msSizing:
            ApplySizing(p, shift);
            break;
        case msDraggingHandle:
            // ForgetControl may have cleared the line during the drag. The offset is counted from
            // the press point, not from the last move.
            if (FHandleLine) FHandleLine->HandleDragMove(FHandleIndex, p - FPress);
            break;
        case msRubberBand:
        case msInserting:
            // Repaints both the old band and the new one. FLast still holds the previous point
            // here, which is why it is updated only at the end of the method.
            Site().InvalidateRect(RectOf(FPress, FLast).Inflated(2));
            Site().InvalidateRect(RectOf(FPress, p).Inflated(2));
            break;
        case msPanning: {
            const TDPoint now = DiagramToClient(p);
            const double z = FZoom / 100.0;
            SetScrollPos({FScroll.x - (now.x - FPanStart.x) / z, FScroll.y - (now.y - FPanStart.y) / z});
            FPanStart = DiagramToClient(p);
            break;
        }
    }
    FLast = p;
}

void TatDiagram::MouseUp(TMouseButton button, unsigned shift, TDPoint p) {
    if (FMouseState == msBusy) return;
    // Kept because FPressed is cleared at once; a release without a press must not count as a
    // click.
    const bool wasPressed = FPressed;
    FPressed = false;
    Site().Capture(false);
    switch (FMouseState) {
        case msMoving:
            EndMovingSelecteds(false);
            break;
        case msSizing:
            EndSizing(false);
            break;
        case msDraggingHandle:
            FMouseState = msBrowsing;
            if (FHandleLine) {
                FHandleLine->HandleDragDrop(FHandleIndex, p - FPress);
                Modified();
                PushUndoStack(L"move handle");
            }
            FHandleLine = nullptr;
            break;
        case msRubberBand: {
            FMouseState = msBrowsing;
            const TDRect band = RectOf(FPress, p);
            Site().InvalidateRect(band.Inflated(2));
            // A band under one unit both ways is a plain click on empty space and selects nothing.
            if (band.Width() < 1 && band.Height() < 1) break;
            BeginSelectionChange();
            for (TDiagramControl* c : FControls) {
                if (!c->FVisible || !c->CanSelect()) continue;
                const TDRect r = c->SurroundRect();
                // Only controls lying completely inside the band are taken. They are added to the
                // selection, which MouseDown has emptied unless Shift or Ctrl was held.
                if (r.left >= band.left && r.right <= band.right && r.top >= band.top && r.bottom <= band.bottom)
                    Select(c, true);
            }
            EndSelectionChange();
            break;
        }
        case msInserting: {
            FMouseState = msBrowsing;
            const TClassInfo* cls = FInsertClass;
            const std::wstring kind = FInsertKind;
            // The pending insertion is ended before the control is created, so handlers called
            // from InsertControlAt already find the diagram out of insertion mode.
            FInsertClass = nullptr;
            FInsertKind.clear();
            if (!cls) break;
            const TDRect r = RectOf(FPress, p);
            TDiagramControl* c = InsertControlAt(*cls, {Snap(r.left, true), Snap(r.top, false)}, kind);
            // A drag shorter than 10 units either way keeps the block's default size. FDiagram is
            // checked because a handler may have taken the block off the diagram.
            if (auto* b = dynamic_cast<TDiagramBlock*>(c); b && r.Width() >= 10 && r.Height() >= 10 && b->FDiagram) {
                b->SetBounds(b->Left(), b->Top(), r.Width(), r.Height());
                b->InsertSized();
            }
            break;
        }
        case msPanning:
            FMouseState = msBrowsing;
            break;
        case msBrowsing:
            // A click needs press and release over the same control. A real move never gets here,
            // since its state is msMoving.
            if (wasPressed && FPressControl && ControlAt(p) == FPressControl && OnDControlClick)
                OnDControlClick(FPressControl);
            break;
        case msBusy:
            break;
    }
    FPressControl = nullptr;
    FMoveArmed = false;
}

void TatDiagram::DblClick(TDPoint p) {
    if (FMouseState == msBusy) return;
    TDiagramControl* c = ControlAt(p);
    if (!c) return;
    // An installed handler replaces the built-in text editing.
    if (OnDControlDblClick)
        OnDControlDblClick(c);
    else if (!c->Has(crNoEdit))
        EditControlText(c);
}

// Records the starting bounds of the selected blocks that may move. Selected lines are not
// recorded. With nothing to move the state is left alone, and callers test it to find out.
void TatDiagram::StartMovingSelecteds() {
    FMoveStart.clear();
    for (TDiagramControl* c : FSelection)
        if (auto* b = dynamic_cast<TDiagramBlock*>(c); b && !b->Has(crNoMove))
            FMoveStart.push_back({b, b->BoundsRect()});
    FMoveDelta = {};
    if (!FMoveStart.empty()) FMouseState = msMoving;
}

void TatDiagram::MoveSelectedsStep() {
    // Each step is computed from the recorded bounds and the total delta, so rounding does not
    // build up over a long drag.
    for (auto& [b, r] : FMoveStart) b->SetBounds(r.left + FMoveDelta.x, r.top + FMoveDelta.y, r.Width(), r.Height());
}

void TatDiagram::EndMovingSelecteds(bool cancel) {
    // Worked out before the lists are cleared. A drag that ends where it began adds no undo step.
    const bool moved = !FMoveStart.empty() && !(FMoveDelta == TDPoint{});
    if (cancel)
        for (auto& [b, r] : FMoveStart) b->SetBounds(r.left, r.top, r.Width(), r.Height());
    FMoveStart.clear();
    FMoveDelta = {};
    if (FMouseState == msMoving) FMouseState = msBrowsing;
    if (moved && !cancel) {
        Modified();
        PushUndoStack(L"move");
    }
}

void TatDiagram::StartSizing() {
    // In outline style the block keeps its bounds during the drag and only FOutlineRect follows
    // the pointer; EndSizing applies it.
    if (FSizeBlock && DragStyle == dsOutline) {
        FSizeBlock->FOutlineSizing = true;
        FSizeBlock->FOutlineRect = FSizeBlock->BoundsRect();
    }
}

void TatDiagram::ApplySizing(TDPoint p, unsigned shift) {
    if (!FSizeBlock) return;
    // Starts again from the bounds at the press, so edges that are not dragged stay exactly where
    // they were.
    TDRect r = FSizeStart;
    // Here the pointer position itself is snapped, so a dragged edge lands on the grid, unlike in
    // a move.
    const double x = Snap(p.x, true), y = Snap(p.y, false);
    const int h = FSizeHandle;
    // The dragged edge stops at the minimum size and cannot cross the opposite one: with right at
    // 100 and a minimum width of 20, a pointer at 95 gives left = 80.
    if (h == 0 || h == 6 || h == 7) r.left = std::min(x, r.right - FSizeBlock->MinWidth());
    if (h == 2 || h == 3 || h == 4) r.right = std::max(x, r.left + FSizeBlock->MinWidth());
    if (h == 0 || h == 1 || h == 2) r.top = std::min(y, r.bottom - FSizeBlock->MinHeight());
    if (h == 4 || h == 5 || h == 6) r.bottom = std::max(y, r.top + FSizeBlock->MinHeight());
    if (FSizeBlock->Has(crKeepRatio) && FSizeStart.Width() > 0 && FSizeStart.Height() > 0) {
        // The larger of the two scales is applied to both sides: 100 by 50 dragged to 150 by 60
        // gives max(1.5, 1.2) = 1.5, so 150 by 75. Zero-sized starts are excluded above because of
        // the division.
        const double s = std::max(r.Width() / FSizeStart.Width(), r.Height() / FSizeStart.Height());
        const double w = FSizeStart.Width() * s, hh = FSizeStart.Height() * s;
        // The size is corrected on the dragged side, so the opposite edge stays put. A middle
        // handle changes the other dimension at its right or bottom edge.
        if (h == 0 || h == 6 || h == 7)
            r.left = r.right - w;
        else
            r.right = r.left + w;
        if (h == 0 || h == 1 || h == 2)
            r.top = r.bottom - hh;
        else
            r.bottom = r.top + hh;
    }
    if (FSizeBlock->FOutlineSizing) {
        Site().InvalidateRect(FSizeBlock->FOutlineRect.Inflated(4));
        FSizeBlock->FOutlineRect = r;
        Site().InvalidateRect(r.Inflated(4));
    } else {
        FSizeBlock->SetBounds(r.left, r.top, r.Width(), r.Height());
    }
}

void TatDiagram::EndSizing(bool cancel) {
    TDiagramBlock* b = FSizeBlock;
    FMouseState = msBrowsing;
    if (!b) return;
    // Read before the outline flag is dropped, since the flag tells which rectangle holds the
    // result.
    const TDRect r = b->FOutlineSizing ? b->FOutlineRect : b->BoundsRect();
    b->FOutlineSizing = false;
    if (cancel)
        b->SetBounds(FSizeStart.left, FSizeStart.top, FSizeStart.Width(), FSizeStart.Height());
    else
        b->SetBounds(r.left, r.top, r.Width(), r.Height());
    FSizeBlock = nullptr;
    // Compares the bounds the block really ended up with, so a resize that changed nothing adds no
    // undo step.
    if (!cancel && !(b->BoundsRect() == FSizeStart)) {
        Modified();
        PushUndoStack(L"resize");
    }
}

// ---- keys ----------------------------------------------------------------------------------

bool TatDiagram::KeyDown(int key, unsigned shift) {
    if (FMouseState == msBusy) return false;
    const bool ctrl = shift & dksCtrl;
    switch (key) {
        case 46: // Delete
            DeleteSelecteds();
            return true;
        case 27: // Esc
            // Esc ends the innermost activity first: a pending insertion, then a move or resize,
            // which go back to their starting bounds. Otherwise it clears the selection.
            if (FInsertClass)
                CancelInsertingBlock();
            else if (FMouseState == msMoving)
                EndMovingSelecteds(true);
            else if (FMouseState == msSizing)
                EndSizing(true);
            else
                UnselectAll();
            return true;
        case 37:
        case 38:
        case 39:
        case 40: { // arrows
            const double step = ctrl ? 10 : SnapGrid.Active ? SnapGrid.SizeX : 1;
            // An arrow press runs a whole move at once, start, one step and end, so it gives one
            // undo step. If no selected block can move, the key is reported as unused.
            StartMovingSelecteds();
            if (FMouseState != msMoving) return false;
            FMoveDelta = {key == 37 ? -step : key == 39 ? step : 0, key == 38 ? -step : key == 40 ? step : 0};
            MoveSelectedsStep();
            EndMovingSelecteds(false);
            return true;
        }
        case 113: // F2
            if (FSelection.size() == 1) EditControlText(FSelection.front());
            return true;
        default:
            break;
    }
    if (!ctrl) return false;
    switch (key) {
        case 'A':
            SelectAll();
            return true;
        case 'C':
            CopyToClipboard();
            return true;
        case 'X':
            CutToClipboard();
            return true;
        case 'V':
            PasteFromClipboard();
            return true;
        case 'Z':
            Undo();
            return true;
        case 'Y':
            Redo();
            return true;
        default:
            return false;
    }
}

// ---- insertion and deletion ----------------------------------------------------------------

void TatDiagram::StartInsertingControl(const TClassInfo& cls, const std::wstring& kindId) {
    // Only the address is kept, so the class info has to live until the insertion ends.
    FInsertClass = &cls;
    FInsertKind = kindId;
    Site().SetCursor(crDgrCross);
}

void TatDiagram::CancelInsertingBlock() {
    FInsertClass = nullptr;
    FInsertKind.clear();
    if (FMouseState == msInserting) FMouseState = msBrowsing;
    Site().SetCursor(crDgrDefault);
}

TDiagramControl* TatDiagram::InsertControlAt(const TClassInfo& cls, TDPoint p, const std::wstring& kindId) {
    // Refuses classes that cannot be created or are not diagram controls; the static_cast below
    // relies on this check.
    if (!cls.createComponent || !cls.InheritsFrom(TDiagramControl::StaticClass())) return nullptr;
    auto* c = static_cast<TDiagramControl*>(cls.createComponent(this));
    c->SetName(NewControlName(cls));
    c->FDControlID = kindId;
    // Only the position is set; the block keeps the size it was created with.
    if (auto* b = dynamic_cast<TDiagramBlock*>(c)) b->SetBounds(p.x, p.y, b->Width(), b->Height());
    // Marks the control as being inserted. If a handler removes it during the next call,
    // ForgetControl clears the mark, and the comparison below notices without touching the deleted
    // object.
    FInsertDControl = c;
    c->SetParentComponent(this);
    if (FInsertDControl != c) return nullptr; // the insertion notice removed it again
    FInsertDControl = nullptr;
    BeginSelectionChange();
    UnselectAll();
    Select(c, true);
    EndSelectionChange();
    Modified();
    // Comes after selecting, so it is the last step of a successful insertion only.
    PushUndoStack(L"insert");
    return c;
}

void TatDiagram::DeleteSelecteds() {
    // Works on a copy, because each deletion takes its control out of FSelection. Controls marked
    // crNoDelete stay, and if only those are selected nothing is recorded.
    std::vector<TDiagramControl*> doomed;
    for (TDiagramControl* c : FSelection)
        if (!c->Has(crNoDelete)) doomed.push_back(c);
    if (doomed.empty()) return;
    BeginSelectionChange();
    // A block takes its lines with it: a doomed line may be gone before its turn.
    for (TDiagramControl* c : doomed)
        if (Holds(c)) DeleteControl(c);
    EndSelectionChange();
    Modified();
    PushUndoStack(L"delete");
}

void TatDiagram::EditControlText(TDiagramControl* c, int cell) {
    if (!c || c->Has(crNoEdit) || cell < 0) return;
    // Cell 0 of a control without text cells falls back to its default cell; other cells out of
    // range are not edited.
    TTextCell* tc = cell < c->TextCells()->Count() ? c->TextCells()->Cell(cell)
                    : cell == 0                    ? c->DefaultCell()
                                                   : nullptr;
    if (!tc) return;
    // A cell that follows its parent's font is edited in the control's font, others in their own.
    const TDgrFontSpec font = tc->FParentFont ? c->Font()->Spec() : tc->Font()->Spec();
    TatDiagram* self = this;
    const std::wstring name = c->Name();
    Site().EditText(c->TextCellRect(cell), tc->FText, font, tc->FWordWrap,
                    [self, name, cell](const std::wstring& text) {
                        // The control is found again by name: it may have gone while the editor was open.
                        auto* ctl = dynamic_cast<TDiagramControl*>(self->FindComponent(name));
                        if (!ctl || cell >= ctl->TextCells()->Count()) return;
                        TTextCell* t = ctl->TextCells()->Cell(cell);
                        // Closing the editor with the text unchanged leaves the diagram unmodified
                        // and adds no undo step.
                        if (t->FText == text) return;
                        t->FText = text;
                        ctl->Redraw();
                        self->Modified();
                        self->PushUndoStack(L"edit text");
                    });
}

} // namespace qv
