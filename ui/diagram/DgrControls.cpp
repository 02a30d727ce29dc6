// The streamed parts of the diagram's controls: pens, gradients, arrows, text cells, link
// points, and the block with its outline and painting.
#include "ui/diagram/DgrScene.h"

#include <map>

namespace qv {

namespace {

// Whether two objects of one class hold the same published values (sub-objects and
// collections compared item by item, references by identity).
bool SamePersistent(const TPersistent& a, const TPersistent& b) {
    // The exact class must match, not merely a related one; from here on both objects share one
    // property list, and the static_cast below is sound.
    if (&a.ClassInfo() != &b.ClassInfo()) return false;
    // Items are compared position by position, so the same items in another order count as a
    // difference. A collection returns from this branch and never reaches the property loop.
    if (const auto* x = dynamic_cast<const TCollection*>(&a)) {
        const auto& y = static_cast<const TCollection&>(b);
        if (x->Count() != y.Count()) return false;
        for (int i = 0; i < x->Count(); ++i)
            if (!SamePersistent(*x->Items(i), *y.Items(i))) return false;
        return true;
    }
    // Each value is read through the getter for its kind, and the first difference ends the
    // comparison. A kind without a case of its own falls to the default and does not count as a
    // difference.
    for (const TPropInfo* p : a.ClassInfo().AllProps()) {
        switch (p->kind) {
            case tkInteger:
            case tkEnumeration:
            case tkSet:
                if (p->getOrd(&a) != p->getOrd(&b)) return false;
                break;
            case tkString:
                if (p->getStr(&a) != p->getStr(&b)) return false;
                break;
            case tkFloat:
                // The comparison is exact, without a tolerance: 10.0 and 10.0000001 count as
                // different.
                if (p->getFlt(&a) != p->getFlt(&b)) return false;
                break;
            case tkBinary:
                if (p->getBin(&a) != p->getBin(&b)) return false;
                break;
            case tkClass: {
                const TPersistent *x = p->getObj(&a), *y = p->getObj(&b);
                // A component is a reference to an object with a life of its own, so only the
                // identity of the two pointers counts. Other sub-objects are compared by content.
                // A null equals only another null.
                if (dynamic_cast<const TComponent*>(x) || dynamic_cast<const TComponent*>(y) || !x || !y) {
                    if (x != y) return false;
                } else if (!SamePersistent(*x, *y)) {
                    return false;
                }
                break;
            }
            case tkCollection:
            case tkStrings: {
                const TPersistent *x = p->getObj(&a), *y = p->getObj(&b);
                // Two nulls match and a single null is a difference, so the recursion dereferences
                // real objects only.
                if (!x || !y) {
                    if (x != y) return false;
                } else if (!SamePersistent(*x, *y)) {
                    return false;
                }
                break;
            }
            default:
                break;
        }
    }
    return true;
}

// A new control of c's class, as its constructor makes it: what c's sub-objects are written
// against (form text leaves out what a new control has anyway).
const TDiagramControl& Prototype(const TDiagramControl& c) {
    // One prototype per class, built on first demand without an owner and kept for the rest of the
    // run, so later checks cost a map lookup. The key is the actual class: a derived control gets
    // its own prototype, with whatever its constructor changed.
    static std::map<const TClassInfo*, std::unique_ptr<TComponent>> protos;
    auto it = protos.find(&c.ClassInfo());
    if (it == protos.end())
        it = protos.emplace(&c.ClassInfo(), std::unique_ptr<TComponent>(c.ClassInfo().createComponent(nullptr))).first;
    return static_cast<const TDiagramControl&>(*it->second);
}

// Makes a Stored predicate out of a sub-object's getter. The getter is applied to the control and
// to its prototype, and the predicate is true, meaning write it, once their published values
// differ: changing only a pen's width is enough to have the whole Pen written.
template <class C, class S>
std::function<bool(const C&)> DiffersFromNew(S* (C::*sub)() const) {
    // Captures just the member pointer, by value, so the predicate can outlive this call.
    return [sub](const C& c) {
        const auto& proto = static_cast<const C&>(Prototype(c));
        return !SamePersistent(*(c.*sub)(), *(proto.*sub)());
    };
}

} // namespace

// ---- sub-objects ---------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TDgrPenProp);
// The strings are the names the values carry in form text. A C++ field can be renamed freely, but
// changing a string cuts the link to text already written.
void TDgrPenProp::DefineProps(TClassBuilder<TDgrPenProp>& b) {
    b.Prop(L"Color", &TDgrPenProp::FColor);
    b.Prop(L"Width", &TDgrPenProp::FWidth);
    b.Prop(L"Style", &TDgrPenProp::FStyle);
}

// The reference cast throws std::bad_cast for a source of another class. It runs before the first
// field is written, so a failed Assign leaves this object as it was.
void TDgrPenProp::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const TDgrPenProp&>(source);
    FColor = s.FColor;
    FWidth = s.FWidth;
    FStyle = s.FStyle;
}

// Only three values are filled in; anything else in TDgrPen keeps its initial value.
// TDiagramLine::Paint adds the dash pattern to its own copy.
TDgrPen TDgrPenProp::Pen() const {
    TDgrPen p;
    p.color = FColor;
    p.width = FWidth;
    p.style = FStyle;
    return p;
}

QV_IMPLEMENT_CLASS(TDgrGradient);
void TDgrGradient::DefineProps(TClassBuilder<TDgrGradient>& b) {
    b.Prop(L"Visible", &TDgrGradient::FVisible);
    b.Prop(L"StartColor", &TDgrGradient::FStartColor);
    b.Prop(L"EndColor", &TDgrGradient::FEndColor);
    b.Prop(L"Direction", &TDgrGradient::FDirection);
}

// Copies field by field, so a new field needs a line here as well as one in DefineProps.
void TDgrGradient::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const TDgrGradient&>(source);
    FVisible = s.FVisible;
    FStartColor = s.FStartColor;
    FEndColor = s.FEndColor;
    FDirection = s.FDirection;
}

QV_IMPLEMENT_CLASS(TDgrArrow);
void TDgrArrow::DefineProps(TClassBuilder<TDgrArrow>& b) {
    b.Prop(L"Shape", &TDgrArrow::FShape);
    b.Prop(L"Width", &TDgrArrow::FWidth);
    b.Prop(L"Height", &TDgrArrow::FHeight);
}

void TDgrArrow::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const TDgrArrow&>(source);
    FShape = s.FShape;
    FWidth = s.FWidth;
    FHeight = s.FHeight;
}

QV_IMPLEMENT_CLASS(TTextCell);
void TTextCell::DefineProps(TClassBuilder<TTextCell>& b) {
    b.Prop(L"Text", &TTextCell::FText);
    b.Prop(L"Visible", &TTextCell::FVisible);
    b.Prop(L"Alignment", &TTextCell::FAlignment);
    b.Prop(L"VertAlign", &TTextCell::FVertAlign);
    b.Prop(L"WordWrap", &TTextCell::FWordWrap);
    b.Prop(L"Clip", &TTextCell::FClip);
    b.Prop(L"FrameVisible", &TTextCell::FFrameVisible);
    b.Prop(L"FrameColor", &TTextCell::FFrameColor);
    b.Prop(L"Transparent", &TTextCell::FTransparent);
    b.Prop(L"BrushColor", &TTextCell::FBrushColor);
    b.Prop(L"PenColor", &TTextCell::FPenColor);
    b.Prop(L"PenWidth", &TTextCell::FPenWidth);
    b.Prop(L"ParentFont", &TTextCell::FParentFont);
    // Published through its getter because the font is an owned sub-object, not a plain value like
    // the fields above.
    b.Prop(L"Font", &TTextCell::Font);
}

// The font exists from construction on, so Assign and PaintCells dereference it without a check.
TTextCell::TTextCell(TCollection* collection) : TCollectionItem(collection), FFont(std::make_unique<TDgrFont>()) {}
TTextCell::~TTextCell() = default;

void TTextCell::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const TTextCell&>(source);
    FText = s.FText;
    FVisible = s.FVisible;
    FAlignment = s.FAlignment;
    FVertAlign = s.FVertAlign;
    FWordWrap = s.FWordWrap;
    FClip = s.FClip;
    FFrameVisible = s.FFrameVisible;
    FFrameColor = s.FFrameColor;
    FTransparent = s.FTransparent;
    FBrushColor = s.FBrushColor;
    FPenColor = s.FPenColor;
    FPenWidth = s.FPenWidth;
    FParentFont = s.FParentFont;
    // Copies the font's contents, not the pointer; each cell keeps sole ownership of its own font.
    FFont->Assign(*s.FFont);
}

// Goes from the cell to its collection and on to that collection's owner. The result is null for a
// cell without a collection and for a collection whose owner is no diagram control.
TDiagramControl* TTextCell::Control() const {
    return Collection() ? dynamic_cast<TDiagramControl*>(Collection()->GetOwner()) : nullptr;
}

QV_IMPLEMENT_CLASS(TTextCells);
void TTextCells::DefineProps(TClassBuilder<TTextCells>&) {}

QV_IMPLEMENT_CLASS(TLinkPoint);
// The defaults given here have to agree with what a new link point holds, because a value left out
// of the text is the one the constructor sets.
void TLinkPoint::DefineProps(TClassBuilder<TLinkPoint>& b) {
    b.Prop(L"OrX", &TLinkPoint::FOrX);
    b.Prop(L"OrY", &TLinkPoint::FOrY);
    b.Prop(L"Orientation", &TLinkPoint::FOrientation).Default(aoNone);
    b.Prop(L"LinkConstraint", &TLinkPoint::FLinkConstraint).Default(lcNone);
    b.Prop(L"Visible", &TLinkPoint::FVisible).Default(true);
}

void TLinkPoint::Assign(const TPersistent& source) {
    const auto& s = dynamic_cast<const TLinkPoint&>(source);
    FOrX = s.FOrX;
    FOrY = s.FOrY;
    FOrientation = s.FOrientation;
    FLinkConstraint = s.FLinkConstraint;
    FVisible = s.FVisible;
}

// The static_cast relies on link points being made inside a TLinkPoints only. The result can still
// be null, when that collection's owner is not a block.
TDiagramBlock* TLinkPoint::Block() const {
    return Collection() ? static_cast<const TLinkPoints*>(Collection())->Block() : nullptr;
}

// Maps the point linearly from the block's link point frame onto its current rectangle. With a
// frame of 0 to 100 both ways and a block at (200, 100) of 120 x 60, the point (50, 0) lands at
// 200 + 50 * 120 / 100 = 260 and 100, the middle of the top edge. Using CursorRect makes the
// points follow the outline while a block is being sized.
TDPoint TLinkPoint::DiagramPos() const {
    const TDiagramBlock* b = Block();
    // Without a block there is nothing to scale to, so the raw numbers are returned.
    if (!b) return {FOrX, FOrY};
    const TDRect r = b->CursorRect(), f = b->LinkPointFrame();
    return {r.left + (FOrX - f.left) * r.Width() / f.Width(), r.top + (FOrY - f.top) * r.Height() / f.Height()};
}

QV_IMPLEMENT_CLASS(TLinkPoints);
// A block passes itself while its own constructor is still running. The cast succeeds because its
// bases are complete by then; the same call made from a base class constructor would leave FBlock
// null.
TLinkPoints::TLinkPoints(TPersistent* owner)
    : TCollection(TLinkPoint::StaticClass(), owner), FBlock(dynamic_cast<TDiagramBlock*>(owner)) {}

void TLinkPoints::DefineProps(TClassBuilder<TLinkPoints>&) {}

// Appends at the end, and the position is what a line's AnchorIndex refers to. Changing the order
// in which a constructor adds its points therefore moves the ends of lines already anchored.
TLinkPoint* TLinkPoints::AddPoint(double x, double y, TAnchorOrientation o) {
    TLinkPoint* p = AddItem<TLinkPoint>();
    p->FOrX = x;
    p->FOrY = y;
    p->FOrientation = o;
    return p;
}

// ---- the control base ----------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TDiagramControl);
void TDiagramControl::DefineProps(TClassBuilder<TDiagramControl>& b) {
    b.Prop(L"Hint", &TDiagramControl::FHint);
    b.Prop(L"ShowHint", &TDiagramControl::FShowHint).Default(true);
    b.Prop(L"Visible", &TDiagramControl::FVisible).Default(true);
    b.Prop(L"DControlID", &TDiagramControl::FDControlID);
    // Compared with the prototype instead of a fixed default, since a derived class may set other
    // restrictions in its constructor.
    b.Prop(L"Restrictions", &TDiagramControl::Restrictions, &TDiagramControl::SetRestrictions)
        .Stored([](const TDiagramControl& c) { return c.Restrictions() != Prototype(c).Restrictions(); });
    b.Prop(L"Font", &TDiagramControl::Font).Stored(DiffersFromNew(&TDiagramControl::Font));
    b.Prop(L"TextCells", &TDiagramControl::TextCells).Stored(DiffersFromNew(&TDiagramControl::TextCells));
}

// The cell collection gets this control as its owner, which is what TTextCell::Control later looks
// up.
TDiagramControl::TDiagramControl(TComponent* owner)
    : TComponent(owner), FTextCells(std::make_unique<TTextCells>(this)), FFont(std::make_unique<TDgrFont>()) {}

// The diagram is told first, so that it is not left holding a pointer to a destroyed control.
TDiagramControl::~TDiagramControl() {
    if (FDiagram) FDiagram->ForgetControl(this);
}

TComponent* TDiagramControl::GetParentComponent() const { return FDiagram; }

// A parent that is not a diagram counts as none, which takes the control out of its present one.
// Setting the same diagram again does nothing, so the control is not removed and added anew. The
// old diagram is left before the new one is joined.
void TDiagramControl::SetParentComponent(TComponent* parent) {
    auto* d = dynamic_cast<TatDiagram*>(parent);
    if (d == FDiagram) return;
    if (FDiagram) FDiagram->ForgetControl(this);
    if (d) d->AddControl(this);
}

// Creates cell 0 on the first request, so the result can be used at once. TFlowBlock's constructor
// calls it just for that effect.
TTextCell* TDiagramControl::DefaultCell() {
    if (FTextCells->Count() == 0) FTextCells->AddCell();
    return FTextCells->Cell(0);
}

void TDiagramControl::Redraw() const {
    if (FDiagram) FDiagram->InvalidateControl(this);
}

// Cells are painted in index order, so a later one lies over an earlier one. Within a cell the
// order is background, frame, text. Where a cell sits is left to TextCellRect: a line puts it at
// its middle.
void TDiagramControl::PaintCells(TDgrDrawer& d) {
    for (int i = 0; i < FTextCells->Count(); ++i) {
        const TTextCell* cell = FTextCells->Cell(i);
        if (!cell->FVisible) continue;
        const TDRect r = TextCellRect(i);
        if (!cell->FTransparent) d.canvas.FillRect(r, TDgrBrush{cell->FBrushColor});
        if (cell->FFrameVisible) {
            TDgrPen pen;
            pen.color = cell->FFrameColor;
            pen.width = cell->FPenWidth;
            d.canvas.Rectangle(r, pen);
        }
        // Tested only after the background and frame, so a cell without text still shows both.
        if (cell->FText.empty()) continue;
        // ParentFont selects the control's font over the cell's own. It is taken by reference, and
        // both fonts outlive this loop.
        const TDgrFontSpec& font = cell->FParentFont ? FFont->Spec() : cell->Font()->Spec();
        TDgrTextFormat fmt;
        fmt.align = cell->FAlignment;
        fmt.valign = cell->FVertAlign;
        fmt.wrap = cell->FWordWrap;
        fmt.trimming = cell->FClip ? dtrEllipsisChar : dtrNone;
        // Save and Restore hang on the same flag and have to stay paired, or one cell's clip would
        // carry over to the next. The clip is the full cell, while the text is set 2 units inside
        // it.
        if (cell->FClip) {
            d.canvas.Save();
            d.canvas.IntersectClip(r);
        }
        d.canvas.DrawTextRect(cell->FText, r.Inflated(-2), font, font.FColor, fmt);
        if (cell->FClip) d.canvas.Restore();
    }
}

// ---- blocks --------------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TDiagramBlock);
void TDiagramBlock::DefineProps(TClassBuilder<TDiagramBlock>& b) {
    b.Prop(L"Left", &TDiagramBlock::Left, &TDiagramBlock::SetLeft);
    b.Prop(L"Top", &TDiagramBlock::Top, &TDiagramBlock::SetTop);
    b.Prop(L"Width", &TDiagramBlock::Width, &TDiagramBlock::SetWidth);
    b.Prop(L"Height", &TDiagramBlock::Height, &TDiagramBlock::SetHeight);
    b.Prop(L"Angle", &TDiagramBlock::FAngle);
    b.Prop(L"Color", &TDiagramBlock::FColor);
    b.Prop(L"SelColor", &TDiagramBlock::FSelColor);
    b.Prop(L"Shape", &TDiagramBlock::FShape);
    b.Prop(L"Pen", &TDiagramBlock::Pen).Stored(DiffersFromNew(&TDiagramBlock::Pen));
    b.Prop(L"Gradient", &TDiagramBlock::Gradient).Stored(DiffersFromNew(&TDiagramBlock::Gradient));
    // Emptied link points are written ("<>") where a new block has some; a new block reads its own.
    b.Prop(L"LinkPoints", &TDiagramBlock::LinkPoints)
        .Stored([](const TDiagramBlock& c) {
            // Looks at the counts alone, so a block that has points writes them even if they equal
            // a new block's. For a flow block, which starts with four, emptying the list makes the
            // first test false and the second true, so the empty list is written. Only when both
            // counts are 0 is the property left out.
            return c.LinkPoints()->Count() != 0 ||
                   static_cast<const TDiagramBlock&>(Prototype(c)).LinkPoints()->Count() != 0;
        })
        .WriteEmpty();
}

TDiagramBlock::TDiagramBlock(TComponent* owner)
    : TDiagramControl(owner),
      FLinkPoints(std::make_unique<TLinkPoints>(this)),
      FPen(std::make_unique<TDgrPenProp>()),
      FGradient(std::make_unique<TDgrGradient>()) {}

// Sizes are raised to the minimum before the comparison, so asking again for a size that is too
// small ends at the early return.
void TDiagramBlock::SetBounds(double left, double top, double width, double height) {
    width = std::max(width, FMinWidth);
    height = std::max(height, FMinHeight);
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    // Marks the old area while the old bounds still hold; the second call, after the change, marks
    // the new one. Without this one the block would leave its old picture behind.
    if (FDiagram) FDiagram->InvalidateControl(this);
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    if (FDiagram) {
        // Must come after the new bounds are stored, because anchored line ends work out their
        // position from them.
        FDiagram->LinesFollow(this);
        FDiagram->InvalidateControl(this);
    }
}

// During outline sizing the outline stands in for the real bounds. The link points read this
// rectangle, while SetBounds is what changes the bounds themselves.
TDRect TDiagramBlock::CursorRect() const { return FOutlineSizing ? FOutlineRect : BoundsRect(); }

void TDiagramBlock::GetBlockPath(TDgrPath& path, const TDRect& r) const {
    switch (FShape) {
        case bsRectangle:
            path.AddRect(r);
            break;
        case bsRoundRect: {
            // The corner is limited to half of each side: a 120 x 60 block gets 10, one 12 wide
            // gets 6.
            const double e = std::min({10.0, r.Width() / 2, r.Height() / 2});
            path.AddRoundRect(r, e, e);
            break;
        }
        case bsEllipse:
            path.AddEllipse(r);
            break;
        // Leaves the path empty, on which PaintShape returns early; the text cells are painted all
        // the same.
        case bsNoShape:
            break;
    }
}

// Tests the bounds grown by the tolerance, not the outline that GetBlockPath gives.
bool TDiagramBlock::PointInControl(TDPoint p, double tolerance) const {
    return BoundsRect().Inflated(tolerance).Contains(p);
}

// Derived blocks change their look by overriding GetBlockPath; the choice of fill and pen stays
// here for all of them.
void TDiagramBlock::PaintShape(TDgrDrawer& d) {
    TDgrPath path;
    GetBlockPath(path, d.dest);
    if (path.Empty()) return;
    TDgrBrush brush;
    brush.color = FSelected ? FSelColor : FColor;
    // A visible gradient replaces the solid colour chosen above, whether or not the block is
    // selected.
    if (FGradient->FVisible) {
        brush.gradient = true;
        brush.color = FGradient->FStartColor;
        brush.color2 = FGradient->FEndColor;
        brush.direction = FGradient->FDirection;
    }
    d.canvas.FillPath(path, brush);
    // Stroked after the fill, which would otherwise cover the inner half of the pen's width.
    if (FPen->FStyle != psClear) d.canvas.StrokePath(path, FPen->Pen());
}

void TDiagramBlock::Paint(TDgrDrawer& d) {
    // The canvas is turned about the centre of the target rectangle, so shape and text rotate
    // together and the drawing code below needs no knowledge of the angle. Restore runs under the
    // same flag as Save.
    const bool rotated = FAngle != 0;
    if (rotated) {
        d.canvas.Save();
        d.canvas.Rotate(FAngle, d.dest.Center());
    }
    PaintShape(d);
    PaintCells(d);
    if (rotated) d.canvas.Restore();
}

} // namespace qv
