// The control's interaction over the scene's: block scroll bars, the expand box, drawing a
// relation by clicking two blocks (link mode), the hover highlight of a block or line with its
// related blocks and columns, moving a layer with the blocks on it, the Delete key.
#include "modeler/DBObjBlock.h"
#include "modeler/DatabaseModelEx.h"
#include "modeler/DiagramEx.h"
#include "modeler/LinkLine.h"

namespace qv {

namespace {

// Highlight colours ($BBGGRR).
constexpr TColor kFirstBlock = 0x00FF00, kHovered = 0xFF00FF, kIncoming = 0xFF0000, kOutgoing = 0x008000;

// All three name parts have to match, so tables of one name in two schemas stay apart.
bool SameObject(const TlmDBObject* o, const std::wstring& db, const std::wstring& sch, const std::wstring& name) {
    return EqualText(o->Database(), db) && EqualText(o->Schema(), sch) && EqualText(o->Name(), name);
}

} // namespace

// A mode of 0 or less leaves link mode and forgets the first click's block and column. Going from
// one positive mode straight to another keeps them, so the user can change the relation type
// between the two clicks.
void TatDiagramEx::SetLinkMode(int mode) {
    if (mode == FLinkMode) return;
    FLinkMode = mode;
    if (mode <= 0) {
        FFirstLinkObj = nullptr;
        FFirstLinkCol = -1;
    } else {
        CancelInsertingBlock();
    }
    Site().Invalidate();
}

// FSelectingAll is up only during the base call, so code reached from it can tell this from a
// single selection.
void TatDiagramEx::SelectAll() {
    FSelectingAll = true;
    TatDiagram::SelectAll();
    FSelectingAll = false;
}

// Leaves c as the one selected control among the visible ones; hidden controls keep their state. A
// null c deselects the visible ones and scrolls nowhere.
void TatDiagramEx::SelectAndShow(TDiagramControl* c) {
    BeginSelectionChange();
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i)->IsVisible()) Select(Controls(i), Controls(i) == c);
    EndSelectionChange();
    if (c) Site().ScrollIntoView(c->SurroundRect());
}

bool TatDiagramEx::KeyDown(int key, unsigned shift) {
    // 46 is the virtual key code of Delete. During a mouse operation the key is reported as
    // unhandled and does not reach the base.
    if (key == 46) {
        if (MouseState() == msBusy) return false;
        DeleteSelecteds();
        return true;
    }
    return TatDiagram::KeyDown(key, shift);
}

// The order decides who gets a click: the block's scroll bar, then link mode, then the expand box,
// then the base's selecting and dragging. A step that takes the click returns at once, so the base
// never starts a drag from it.
void TatDiagramEx::MouseDown(TMouseButton button, unsigned shift, TDPoint p) {
    if (MouseState() == msBusy) return;
    Site().SetFocus();
    TDiagramControl* c = ControlAt(p);
    auto* b = AsObjBlock(c);
    if (b && button == mbLeft && b->ScrollBar().IsVisible() && b->ScrollBar().MouseDown(button, shift, p.x, p.y)) {
        FDragCtrl = b;
        Site().Capture(true);
        return;
    }
    if (b && button == mbLeft && MouseState() == msBrowsing && FLinkMode > 0) {
        if (FFirstLinkObj) {
            // Copied before SetLinkMode(0), which clears the first block, its column and the mode
            // that LinkObjects still needs.
            TqvDBObjBlock* first = FFirstLinkObj;
            const int firstCol = FFirstLinkCol, mode = FLinkMode;
            SetLinkMode(0);
            LinkObjects(first, b, firstCol, b->ColumnAt(p), mode);
        } else {
            FFirstLinkObj = b;
            FFirstLinkCol = b->ColumnAt(p);
        }
        Site().Invalidate();
        return;
    }
    if (b && button == mbLeft && b->CanExpand()) {
        // The box is 9 units square near the top right corner. For a block at left 100, top 40 and
        // width 150 it takes x from 239 to 248 and y from 46 to 55.
        const double x0 = b->Left() + b->Width() - 11, x1 = b->Left() + b->Width() - 2;
        if (p.x >= x0 && p.x <= x1 && p.y >= b->Top() + 6 && p.y <= b->Top() + 15) {
            b->SetExpanded(!b->Expanded());
            Modified();
            // Read after the flip, so the undo step is named for what the click did.
            PushUndoStack(b->Expanded() ? L"expand" : L"collapse");
            return;
        }
    }
    TatDiagram::MouseDown(button, shift, p);
    PanCursor = 212;
}

void TatDiagramEx::MouseMove(unsigned shift, TDPoint p) {
    // Until the button is released the dragged scroll bar gets each move, even when the pointer is
    // off its block.
    if (FDragCtrl) {
        FDragCtrl->ScrollBar().MouseMove(shift, p.x, p.y);
        return;
    }
    TatDiagram::MouseMove(shift, p);
    // Hover and the scroll bars' hot parts follow the pointer only while nothing is dragged.
    if (MouseState() != msBrowsing) return;
    TDiagramControl* c = ControlAt(p);
    auto* b = AsObjBlock(c);
    if (b && b->ScrollBar().IsVisible()) b->ScrollBar().MouseMove(shift, p.x, p.y);
    if (MouseState() == msBrowsing && FLinkMode > 0 && b) Site().SetCursor(crDgrHandPoint);
    TDiagramControl* hovered = nullptr;
    // Outside link mode a block counts as hovered only in its top 20 units; in link mode its whole
    // area does, since any row can be picked as a column.
    if (b && (p.y <= b->Top() + 20 || FLinkMode > 0))
        hovered = b;
    else if (AsLinkLine(c))
        hovered = c;
    const int column = b && hovered == b && FLinkMode > 0 ? b->ColumnAt(p) : -1;
    // Repainted only when the hovered control or column changes, not at each pointer move.
    if (hovered != FMouseCtrl || column != FLinkColumn) {
        FMouseCtrl = hovered;
        FLinkColumn = column;
        Site().Invalidate();
    }
}

void TatDiagramEx::MouseUp(TMouseButton button, unsigned shift, TDPoint p) {
    if (FDragCtrl) {
        FDragCtrl->ScrollBar().MouseUp(button, shift, p.x, p.y);
        Site().Capture(false);
        FDragCtrl = nullptr;
        return;
    }
    // Stored before the base handles the release, so that OpenLinkedDiagram tests the keys of this
    // click and not of the one before.
    FClickShift = shift;
    TatDiagram::MouseUp(button, shift, p);
    PanCursor = 211;
    PostUpdateActions();
}

void TatDiagramEx::OpenLinkedDiagram(TDiagramControl* c) {
    if (DiagramType() != dmdConceptual || !(FClickShift & dksCtrl) || !c || !c->Obj) return;
    Site().SendToForm(WM_APP_DIAGRAMOPEN, reinterpret_cast<std::uintptr_t>(c->Obj), 0);
}

// The join is added to the source object first, so that the editor has a real relation to work on,
// and taken out again if the edit is not accepted. Modes 1 to 4 become the link type only between
// two tables: mode 3 from a table to a view gives lt_Any. A column of -1, a click off the columns,
// leaves that side's columns as AddJoin made them.
void TatDiagramEx::LinkObjects(TqvDBObjBlock* Source, TqvDBObjBlock* Target, int srcCol, int DstCol, int Mode) {
    if (!Source || !Target || !Source->DBObj() || !Target->DBObj()) return;
    TlmDBObject* so = Source->DBObj();
    TlmDBObject* to = Target->DBObj();
    TlmLink* link = so->AddJoin(to);
    link->linkType =
        so->OType == otTable && to->OType == otTable && Mode >= 1 && Mode <= 4 ? TlmLinkType(Mode) : lt_Any;
    if (srcCol >= 0 && srcCol < so->columns.Count()) link->srcColumns = {so->columns[srcCol]->Name()};
    if (DstCol >= 0 && DstCol < to->columns.Count()) link->refColumns = {to->columns[DstCol]->Name()};
    auto* model = dynamic_cast<TDatabaseModelEx*>(Model());
    // The block is looked up again by this name after the edit, so Source need not outlive it.
    const std::wstring sourceName = Source->Name();
    if (model && model->EditObject(so, link)) {
        if (auto* src = AsObjBlock(dynamic_cast<TDiagramControl*>(FindComponent(sourceName)))) ClearLinkPoints(src);
        RecreateLinks();
        Site().Invalidate();
        Modified();
        PushUndoStack(L"relation");
    } else {
        // Also reached when the model is not a TDatabaseModelEx, so no unedited join stays behind.
        so->links.Remove(link);
    }
}

// Goes from the end, as deselecting shortens the list, and tests the index again in case more than
// one entry went. One control always remains: of three selected lines the first stays selected.
void TatDiagramEx::DeselectLinks() {
    for (int i = SelectedCount() - 1; i >= 0 && SelectedCount() > 1; --i)
        if (i < SelectedCount() && AsLinkLine(Selecteds(i))) Select(Selecteds(i), false);
}

// A layer selected alone takes the blocks on it into the selection, so the base moves them
// together. EndMovingSelecteds reduces the selection to the layer again. Lines are dropped because
// UpdateLinks routes them after the blocks at each step.
void TatDiagramEx::StartMovingSelecteds() {
    if (SelectedCount() == 1)
        if (auto* layer = dynamic_cast<TqvLayerBlock*>(Selecteds(0))) {
            std::vector<TDiagramBlock*> inside;
            GetLayerBlocks(layer, inside);
            SelectionMode = slmGroup;
            BeginSelectionChange();
            for (TDiagramBlock* b : inside) Select(b, true);
            EndSelectionChange();
        }
    DeselectLinks();
    TatDiagram::StartMovingSelecteds();
}

void TatDiagramEx::MoveSelectedsStep() {
    TatDiagram::MoveSelectedsStep();
    UpdateLinks();
}

void TatDiagramEx::EndMovingSelecteds(bool cancel) {
    // With nothing selected there is no move to complete, so it ends as a cancelled one.
    TatDiagram::EndMovingSelecteds(cancel || SelectedCount() == 0);
    // The layer was selected before its blocks and so stands at index 0; deselecting from the end
    // leaves it as the last one.
    if (SelectedCount() > 1 && dynamic_cast<TqvLayerBlock*>(Selecteds(0))) {
        SelectionMode = slmMultiple;
        BeginSelectionChange();
        while (SelectedCount() > 1) Select(Selecteds(SelectedCount() - 1), false);
        EndSelectionChange();
    }
    UpdateLinks();
}

void TatDiagramEx::StartSizing() {
    // A layer is sized as an outline; EndSizing makes the same test to set the style back to
    // dsShape.
    if (SelectedCount() == 1 && dynamic_cast<TqvLayerBlock*>(Selecteds(0))) DragStyle = dsOutline;
    TatDiagram::StartSizing();
}

void TatDiagramEx::EndSizing(bool cancel) {
    TatDiagram::EndSizing(cancel);
    if (SelectedCount() == 1 && dynamic_cast<TqvLayerBlock*>(Selecteds(0))) DragStyle = dsShape;
    UpdateLinks();
    // Only a completed resize sets the flag; a cancelled one leaves the blocks as they were.
    if (!cancel)
        for (int i = 0; i < SelectedCount(); ++i)
            if (auto* b = AsObjBlock(Selecteds(i))) b->SetNoAutoUpdate(true);
}

// Paints the highlight of one control c, judged by its relation to the hovered control and to the
// first block picked in link mode. Outlines come first; column marks follow only if c is a block
// with a database object and is related to what is hovered.
void TatDiagramEx::PaintHighlight(TDiagramControl* c, TDgrCanvas& canvas) {
    if (!c) return;
    TDgrPen outline;
    outline.width = 3;
    outline.alpha = 96;
    auto drawOutline = [&](TColor color) {
        outline.color = color;
        TDgrPath path;
        if (auto* l = dynamic_cast<TDiagramLine*>(c))
            path.AddPolyline(l->PathPoints());
        else if (auto* b = dynamic_cast<TDiagramBlock*>(c))
            b->GetBlockPath(path, b->CursorRect());
        canvas.StrokePath(path, outline);
    };
    auto* cb = AsObjBlock(c);
    if (c == FFirstLinkObj) drawOutline(kFirstBlock);
    TDiagramControl* H = FMouseCtrl;
    if (!H) return;
    auto* hb = AsObjBlock(H);
    auto* hl = AsLinkLine(H);
    auto* cl = AsLinkLine(c);
    const TlmLink* R = nullptr;
    bool applied = true;
    if (c == H) {
        drawOutline(kHovered);
    } else if (c == FFirstLinkObj) {
        drawOutline(kOutgoing);
    } else if (hl && (c == hl->SrcObj() || c == hl->DstObj())) {
        // R carries the relation down to the column marks, where both end blocks show the columns
        // it joins.
        R = hl->Link(); // the hovered line outlines itself
    } else if (cl && hb && (cl->SrcObj() == hb || cl->DstObj() == hb)) {
        // The target end is tested first, so a self-reference of the hovered block is drawn as
        // incoming.
        drawOutline(cl->DstObj() == hb ? kIncoming : kOutgoing);
    } else if (cb && hb) {
        applied = false;
        // The first line that joins the two blocks decides both the outline and the marked
        // columns; further relations between them are not looked at.
        for (TDiagramLine* line : LinesOf(hb)) {
            auto* ll = AsLinkLine(line);
            if (!ll) continue;
            if (ll->SrcObj() == hb && ll->DstObj() == cb)
                drawOutline(kOutgoing);
            else if (ll->DstObj() == hb && ll->SrcObj() == cb)
                drawOutline(kIncoming);
            else
                continue;
            R = ll->Link();
            applied = true;
            break;
        }
    } else {
        applied = false;
    }
    if (!cb || !applied || !cb->DBObj()) return;

    // Column marks: each column starts unmarked, a relation marks its referenced columns on its
    // referenced object and its source columns on its own.
    const TlmDBObject* o = cb->DBObj();
    std::vector<TColor> marks(std::size_t(o->columns.Count()), clNone);
    // The referenced side is matched by name, as the link holds names for it; the source side by
    // the object's own list holding the link. Both apply to a self-reference, and there a column
    // on both sides ends with the source colour, written last.
    auto markRelation = [&](const TlmLink* link, TColor refColor, TColor srcColor) {
        if (!link) return;
        if (SameObject(o, link->refDB, link->refSchema, link->refTable))
            for (const std::wstring& col : link->refColumns)
                if (int i = o->columns.FindItemIdx(col); i >= 0) marks[std::size_t(i)] = refColor;
        if (o->links.IndexOf(link) >= 0)
            for (const std::wstring& col : link->srcColumns)
                if (int i = o->columns.FindItemIdx(col); i >= 0) marks[std::size_t(i)] = srcColor;
    };
    if (c == H) {
        for (TDiagramLine* line : LinesOf(cb))
            if (auto* ll = AsLinkLine(line)) markRelation(ll->Link(), kIncoming, kOutgoing);
        // Overrides a relation's mark: before the first click the column under the pointer would
        // be the source, after it the referenced one.
        if (FLinkMode > 0 && FLinkColumn >= 0 && FLinkColumn < int(marks.size()))
            marks[std::size_t(FLinkColumn)] = FFirstLinkObj ? kIncoming : kOutgoing;
    } else if (R) {
        if (hl)
            markRelation(R, kHovered, kHovered); // a hovered line marks every column it joins
        else
            markRelation(R, kIncoming, kOutgoing);
    }
    if (c == FFirstLinkObj && FFirstLinkCol >= 0 && FFirstLinkCol < int(marks.size()))
        marks[std::size_t(FFirstLinkCol)] = kOutgoing;
    const int first = cb->ScrollBar().Pos();
    const int vis = cb->VisibleCols();
    const double sbw = cb->ScrollBar().IsVisible() ? cb->ScrollBar().Width() : 0;
    const TDRect r = cb->CursorRect();
    for (int col = first; col < std::min(first + vis, int(marks.size())); ++col) {
        if (marks[std::size_t(col)] == clNone) continue;
        TDgrBrush fill{marks[std::size_t(col)]};
        fill.alpha = 64;
        // Rows are 17 high and start 21 below the top. Scrolled to column 3 with the top at 100,
        // column 5 is painted from 155 to 172.
        const double y = r.top + (col - first) * 17.0 + 21;
        canvas.FillRect({r.left + 1, y, r.left + 1 + (r.Width() - sbw - 2), y + 17}, fill);
    }
}

} // namespace qv
