/*
 * Turns a model object's columns and indexes into row texts, measures them into a block size, and
 * runs the block's own scroll bar. Items are numbered columns first, then indexes, and that
 * numbering holds even when the style hides the columns. A null BlockStyle is a normal state and
 * selects built-in defaults. AdjustRect leaves the cell widths in FColWidths for painting and the
 * expanded height in FSavedHeight for SetExpanded. The scroll bar works only once it has an Owner,
 * which it gets when the block is placed or loaded.
 */
#include "modeler/DBObjBlock.h"

#include <cmath>

#include "modeler/DgrDrawHelper.h"
#include "modeler/DiagramEx.h"
#include "modeler/DiagramThemes.h"

namespace qv {

namespace {

// Windows' rounding multiply-divide: a * b / c rounded half away from zero; -1 for c = 0.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    // The product is taken in 64 bits so it cannot overflow, and rounding is done on magnitudes
    // with the sign put back last: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 * 1 / 2 gives -3.
    const long long p = (long long)a * b;
    const bool neg = (p < 0) != (c < 0);
    const long long ap = p < 0 ? -p : p, ac = c < 0 ? -(long long)c : c;
    const long long q = (ap + ac / 2) / ac;
    return int(neg ? -q : q);
}

// A picture that is not available counts as 0 wide, so the sums using it need no null check.
int PicW(int entry, int state = 0) {
    const TPixmap* p = RsrcPicture(DgrScrollBitmaps[entry], state);
    return p ? p->width : 0;
}
int PicH(int entry, int state = 0) {
    const TPixmap* p = RsrcPicture(DgrScrollBitmaps[entry], state);
    return p ? p->height : 0;
}
// Indexes into DgrScrollBitmaps, in the same order as the part numbers of TVScrollHandler.
enum { sbTrack, sbThumb, sbUp, sbDown };

} // namespace

std::wstring ColumnListText(const std::vector<std::wstring>& list) {
    if (list.empty()) return {};
    std::wstring s = L"(";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) s += L", ";
        s += list[i];
    }
    return s + L")";
}

// ---- the base block ------------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TqvBaseBlock);
void TqvBaseBlock::DefineProps(TClassBuilder<TqvBaseBlock>&) {}

TqvBaseBlock::TqvBaseBlock(TComponent* owner) : TDiagramBlock(owner) {
    FWidth = 100;
    FHeight = 50;
    FShape = bsRectangle;
}

// ---- the scroll bar ------------------------------------------------------------------------

int TVScrollHandler::Width() const { return PicW(sbTrack); }

// MouseDown, MouseMove and Paint test this first, which also guarantees them an Owner and an
// FMaxPos above 0.
bool TVScrollHandler::IsVisible() const {
    return FMaxPos > 0 && Owner && Bounds.bottom - Bounds.top > 15 && Bounds.left < Bounds.right;
}

void TVScrollHandler::SetMaxPos(int value) {
    if (value == FMaxPos) return;
    FMaxPos = value;
    // A shorter range pulls the position back with it, so FPos does not stay past the new end.
    FPos = std::min(FPos, value);
    InvalidateBar();
}

void TVScrollHandler::SetPos(int value) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Callers may pass values out of range, as ScrollTimerTick does at either end.
    value = std::clamp(value, 0, std::max(0, FMaxPos));
    if (value == FPos) return;
    FPos = value;
    if (auto* d = dynamic_cast<TatDiagramEx*>(Owner); d && d->EffectiveConnStyle() == cpsColumns) d->UpdateLinks();
    InvalidateBar();
}

// The thumb's top travels the bar's height less the thumb's own. With a bar of 200, a thumb of 20
// and FMaxPos 10, position 5 puts it 180 * 5 / 10 = 90 below the top. FMaxPos must not be 0, or
// MulDiv returns -1.
int TVScrollHandler::ThumbTop() const {
    return Bounds.top + MulDiv(Bounds.bottom - Bounds.top - PicH(sbThumb), FPos, FMaxPos);
}

int TVScrollHandler::HitPart(double X, double Y) const {
    if (X < Bounds.right - Width() || X > Bounds.right || Y < Bounds.top || Y > Bounds.bottom) return partNone;
    const int top = ThumbTop(), thumbH = PicH(sbThumb);
    // The thumb's travel covers the arrows too, so it is tested first, matching Paint, which draws
    // it last.
    if (top <= Y && Y < top + thumbH) return partThumb;
    if (Y - Bounds.top <= PicH(sbUp)) return partUp;
    if (Bounds.bottom - Y <= PicH(sbDown)) return partDown;
    return partTrack;
}

void TVScrollHandler::SetNodeOver(int part) {
    if (part == FNodeOver) return;
    FNodeOver = part;
    InvalidateBar();
}

void TVScrollHandler::InvalidateBar() const {
    if (Owner && Owner->Site().HasWindow())
        Owner->Site().InvalidateRect(
            {double(Bounds.left), double(Bounds.top), double(Bounds.right), double(Bounds.bottom)});
}

bool TVScrollHandler::MouseDown(TMouseButton, unsigned, double X, double Y) {
    if (!IsVisible()) return false;
    const int part = HitPart(X, Y);
    // Must precede the first tick below, because ScrollTimerTick takes its direction from
    // FNodeOver.
    SetNodeOver(part);
    Dragging = part == partThumb;
    if (part == partUp || part == partDown) {
        ScrollTimerTick();
        TimerOn = true;
        Owner->Site().StartTimer(kScrollBarTimer, 200);
    } else if (part == partTrack) {
        // A press on the track jumps in proportion to the place between the arrows. For a bar of
        // 200 with arrows of 10 and FMaxPos 10, a press 100 below the top gives 90 * 10 / 180 = 5.
        const int h = PicH(sbUp), span = Bounds.bottom - Bounds.top - 2 * h;
        if (span > 0) SetPos(RoundEven((Y - Bounds.top - h) * FMaxPos / span));
    }
    return part != partNone;
}

// MouseMove keeps FNodeOver current while an arrow is held, so ticks do nothing while the pointer
// is off the arrows and work again when it returns.
void TVScrollHandler::ScrollTimerTick() {
    if (FNodeOver == partUp)
        SetPos(FPos - 1);
    else if (FNodeOver == partDown)
        SetPos(FPos + 1);
}

void TVScrollHandler::MouseMove(unsigned, double X, double Y) {
    if (!IsVisible()) return;
    if (!Dragging) {
        SetNodeOver(HitPart(X, Y));
        return;
    }
    // Dragging centres the thumb on the pointer, the inverse of ThumbTop. With a bar of 200, a
    // thumb of 20 and FMaxPos 10, a pointer at 100 gives 90 * 10 / 180 = 5, which puts the thumb
    // at 90 to 110. Within half a thumb of an end the position is that end.
    const int thumbH = PicH(sbThumb);
    if (Y < Bounds.top + thumbH / 2)
        SetPos(0);
    else if (Y > Bounds.bottom - thumbH / 2)
        SetPos(FMaxPos);
    else
        SetPos(RoundEven((Y - Bounds.top - thumbH / 2) * FMaxPos / (Bounds.bottom - Bounds.top - thumbH)));
}

void TVScrollHandler::MouseUp(TMouseButton, unsigned, double, double) {
    // The timer's id is one constant for all bars on a diagram, so TimerOn must tell whether this
    // bar started it.
    if (TimerOn && Owner) Owner->Site().StopTimer(kScrollBarTimer);
    TimerOn = false;
    Dragging = false;
}

void TVScrollHandler::Paint(TDgrCanvas& canvas) {
    if (!IsVisible()) return;
    const int x = Bounds.right - Width();
    auto draw = [&](int entry, int state, int y) {
        if (const TPixmap* p = RsrcPicture(DgrScrollBitmaps[entry], state))
            canvas.DrawPixmap(*p, {double(x), double(y), double(x + p->width), double(y + p->height)});
    };
    const int tileH = PicH(sbTrack), upH = PicH(sbUp), downH = PicH(sbDown), thumbH = PicH(sbThumb);
    // A zero tile height would keep the loop from ever advancing. The last tile may run past its
    // limit; the down arrow is drawn afterwards.
    if (tileH > 0)
        for (int y = Bounds.top + upH; y < Bounds.bottom - upH; y += tileH) draw(sbTrack, 0, y);
    draw(sbUp, FNodeOver == partUp ? 1 : 0, Bounds.top);
    draw(sbDown, FNodeOver == partDown ? 1 : 0, Bounds.bottom - downH);
    if (thumbH < Bounds.bottom - Bounds.top) draw(sbThumb, FNodeOver == partThumb ? 1 : 0, ThumbTop());
}

// ---- the object block ----------------------------------------------------------------------

QV_IMPLEMENT_CLASS(TqvDBObjBlock);
void TqvDBObjBlock::DefineProps(TClassBuilder<TqvDBObjBlock>& b) {
    b.Prop(L"ObjName", &TqvDBObjBlock::ObjName, &TqvDBObjBlock::SetObjName);
    b.Prop(L"Expanded", &TqvDBObjBlock::Expanded, &TqvDBObjBlock::SetExpanded);
    b.Prop(L"NoAutoUpdate", &TqvDBObjBlock::NoAutoUpdate, &TqvDBObjBlock::SetNoAutoUpdate).Default(false);
}

TqvDBObjBlock::TqvDBObjBlock(TComponent* owner) : TqvBaseBlock(owner), FScrollBar(std::make_unique<TVScrollHandler>()) {
    // AsObjBlock casts on this bit alone, without a dynamic_cast, so only object blocks may carry
    // it.
    KindBits |= kKindObjBlock;
    FWidth = 100;
    FHeight = 100;
    FMinHeight = 38;
    FColor = FSelColor = clCream;
    FRestrictions.Include(crNoRotation).Include(crNoRotCenterMove);
    DefaultCell()->FVisible = false;
    FFont->FStyle.Include(fsBold);
}

TqvDBObjBlock::~TqvDBObjBlock() {
    // A timer left running would go on ticking for a bar that no longer exists.
    if (FScrollBar->TimerOn && FScrollBar->Owner) FScrollBar->Owner->Site().StopTimer(kScrollBarTimer);
}

TatDiagramEx* TqvDBObjBlock::DiagramEx() const { return dynamic_cast<TatDiagramEx*>(FDiagram); }

bool TqvDBObjBlock::IsPhysical() const {
    const TatDiagramEx* d = DiagramEx();
    return d && d->DiagramObj() && d->DiagramType() == dmdPhysical;
}

void TqvDBObjBlock::SetDBObj(TlmDBObject* obj) {
    // The typed pointer and the inherited one must change together. The block does not own the
    // object and does not delete it.
    FObj = obj;
    Obj = obj;
}

std::wstring TqvDBObjBlock::ObjName() const {
    if (!FObj) return FSaveObjName;
    return L"\"" + FObj->Database() + L"\".\"" + FObj->Schema() + L"\".\"" + FObj->Name() + L"\"";
}

void TqvDBObjBlock::SetObjName(const std::wstring& value) {
    // Saved before the lookup, so ObjName can still return the name while FObj is null. Without a
    // model the current object is left as it is.
    FSaveObjName = value;
    const TatDiagramEx* d = DiagramEx();
    if (d && d->Model()) SetDBObj(d->Model()->logicalModel->FindObj(value));
}

// Until the Owner is set here or in Loaded, the bar is invisible and does not invalidate anything.
void TqvDBObjBlock::PlacedOnDiagram() { FScrollBar->Owner = FDiagram; }

void TqvDBObjBlock::Loaded() {
    TqvBaseBlock::Loaded();
    FScrollBar->Owner = FDiagram;
}

TqvDBObjectStyle* TqvDBObjBlock::BlockStyle() const {
    const TatDiagramEx* d = DiagramEx();
    if (!FObj || !d || !d->ThemeObj()) return nullptr;
    return d->ThemeObj()->GetStyle(FObj->OType);
}

// AdjustRect measures with the same helper that Paint draws with, so measured widths fit the drawn
// text.
TqvDgrDrawHelper& TqvDBObjBlock::DrawHelper() const {
    TqvDBObjectStyle* s = BlockStyle();
    return s ? *s->DrawHelper() : GlobalDrawHelper();
}

bool TqvDBObjBlock::ShowsColumns() const {
    const TqvDBObjectStyle* s = BlockStyle();
    return !s || s->ShowCols;
}

bool TqvDBObjBlock::ShowsIndexes() const {
    const TqvDBObjectStyle* s = BlockStyle();
    return !s || s->ShowIndexes;
}

int TqvDBObjBlock::RowCount() const {
    if (!FObj) return 0;
    return (ShowsColumns() ? FObj->columns.Count() : 0) + (ShowsIndexes() ? FObj->keys.Count() : 0);
}

// Hidden columns keep their item numbers. With 5 hidden columns and 2 indexes, RowCount is 2 and
// the rows shown are items 5 and 6.
int TqvDBObjBlock::FirstShownItem() const { return !FObj || ShowsColumns() ? 0 : FObj->columns.Count(); }

bool TqvDBObjBlock::CanExpand() const {
    const TqvDBObjectStyle* s = BlockStyle();
    return FObj && RowCount() > 0 && (!s || s->CanExpand);
}

void TqvDBObjBlock::SetExpanded(bool value) {
    // More than a shortcut: collapsing twice would otherwise overwrite FSavedHeight with the
    // collapsed height of 22.
    if (value == FExpanded) return;
    if (value) {
        FExpanded = true;
        FMinHeight = 38;
        SetBounds(FLeft, FTop, FWidth, FSavedHeight);
    } else {
        FSavedHeight = FHeight;
        FExpanded = false;
        // The minimum is lowered before the resize, since 22 is below the 38 that applies to an
        // expanded block.
        FMinHeight = 22;
        SetBounds(FLeft, FTop, FWidth, 22);
    }
    if (TatDiagramEx* d = DiagramEx(); d && !d->Loading()) {
        d->UpdateLinks();
        d->Site().Invalidate();
    }
}

// Copies the theme's look into the block's own pen, colours and gradient, so colours set on the
// block are replaced. It also resets the expanded state but does not measure; fitting the size is
// left to AdjustRect.
void TqvDBObjBlock::ApplyStyle() {
    const TqvDBObjectStyle* s = BlockStyle();
    const bool physicalTable = FObj && FObj->OType == otTable && IsPhysical();
    if (s) {
        FPen->FColor = s->PenColor;
        FPen->FWidth = s->PenWidth;
        FPen->FStyle = s->PenStyle;
        FColor = FSelColor = s->ShapeColor;
        FGradient->FVisible = s->ShapeGradient > 0;
        if (FGradient->FVisible) {
            FGradient->FStartColor = s->ShapeColor;
            FGradient->FEndColor = s->ShapeColor2;
            // ShapeGradient 0 means no gradient, and a value n above 0 selects direction n - 1,
            // clamped so that a too large number still gives a valid enum value.
            FGradient->FDirection = TGradientDirection(std::clamp(s->ShapeGradient - 1, 0, int(gdVertOutIn)));
        }
        FFont->FColor = s->TitleFont.FColor;
        // 1 expands every kind of object and 2 only tables on physical diagrams; other values
        // collapse the block.
        SetExpanded(s->InitExpanded == 1 || (s->InitExpanded == 2 && physicalTable));
    } else {
        FPen->FColor = clBlack;
        FPen->FWidth = 1;
        FPen->FStyle = psSolid;
        FColor = FSelColor = clCream;
        FFont->FColor = clBlack;
        FGradient->FVisible = false;
        SetExpanded(physicalTable);
    }
    Redraw();
}

std::wstring TqvDBObjBlock::BlockTitle() const {
    if (!FObj) return {};
    const TatDiagramEx* d = DiagramEx();
    if (d && d->SchemaInTitle()) return FObj->Schema() + L"." + FObj->Name();
    return FObj->Name();
}

// Shape 1 has corners that grow with the block, so its inset does too: a height of 200 gives 25.
double TqvDBObjBlock::BodyInset() const {
    const TqvDBObjectStyle* s = BlockStyle();
    if (!s) return 8;
    if (s->Shape == 1) return RoundEven(FHeight / 8);
    if (s->Shape == 2) return 1;
    return 8;
}

// With types and nullability shown, part 0 of a column reads like "id: integer NOT NULL", and
// parts 1 to 3 give its pieces. Without a style, types and index columns appear only on physical
// diagrams and nullability not at all. Indexes have no pieces: the part is ignored. An item number
// out of range gives an empty text.
std::wstring TqvDBObjBlock::RowText(int k, int part) const {
    if (!FObj) return {};
    const TqvDBObjectStyle* s = BlockStyle();
    const bool physical = IsPhysical();
    const bool showTypes = (!s && physical) || (s && s->ShowColTypes);
    const bool showNull = s && s->ShowColNull;
    const bool showIdxCols = (!s && physical) || (s && s->ShowIdxCols);
    const int C = FObj->columns.Count(), X = FObj->keys.Count();
    if (k >= 0 && k < C) {
        const TlmColumn* c = FObj->columns[k];
        std::wstring t = part <= 1 ? c->Name() : std::wstring();
        if (showTypes) {
            if (part == 0) t += L": " + c->dataType;
            if (part == 2) t = c->dataType;
        }
        if (showNull) {
            const wchar_t* word = c->isnull ? L"NULL" : L"NOT NULL";
            if (part == 0) t += std::wstring(L" ") + word;
            if (part == 3) t = word;
        }
        return t;
    }
    if (k >= C && k < C + X) {
        const TlmIndex* x = FObj->keys[k - C];
        std::wstring t = x->Name();
        if (!x->columns.empty() && showIdxCols) t += ColumnListText(x->columns);
        return t;
    }
    return {};
}

void TqvDBObjBlock::AdjustRect() {
    if (!FObj) return;
    const TqvDBObjectStyle* s = BlockStyle();
    TqvDgrDrawHelper& h = DrawHelper();
    int titleNeed = (!s || s->TitleIcon ? 18 : 0) + h.MeasureString(0, BlockTitle()) + (CanExpand() ? 11 : 0) + 9;
    const int R = RowCount();
    const int maxRows = s ? s->MaxAttribues : 20;
    const int rowIcon = !s || s->ColIcons ? 18 : 0;
    const int sb = maxRows < R ? FScrollBar->Width() : 0;
    FColWidths[0] = FColWidths[1] = FColWidths[2] = 0;
    const int C = FObj->columns.Count(), first = FirstShownItem();
    // Only the first maxRows items are measured, so longer texts further down do not widen the
    // block.
    for (int v = 0; v < std::min(R, maxRows); ++v) {
        const int k = first + v;
        if (k < C) {
            for (int i = 0; i < 3; ++i) FColWidths[i] = std::max(FColWidths[i], h.MeasureString(1, RowText(k, i + 1)));
        } else {
            // An index text runs across all the cells, so it competes with the title for the width
            // instead of widening a cell.
            titleNeed = std::max(titleNeed, rowIcon + h.MeasureString(1, RowText(k, 0)) + sb + 6);
        }
    }
    // Each cell in use adds 4 units. Widths of 60, 40 and 0 with icons and no scroll bar need 18 +
    // 2 + 64 + 44 = 128.
    int cellsNeed = rowIcon + sb + 2;
    for (int w : FColWidths)
        if (w > 0) cellsNeed += w + 4;
    // Leaves only after the cell widths are refreshed: the block keeps its size, but aligned
    // painting still needs current widths.
    if (FNoAutoUpdate) return;
    const bool hint = R > maxRows && (!s || s->ShowHiddenInfo);
    // With an inset of 8, 5 rows need 8 + 85 + 21 = 114, and 30 rows limited to 20 need 8 + 340 +
    // 9 + 21 = 378. A collapsed block keeps its height and takes this one on expanding.
    FSavedHeight = int(BodyInset() + std::min(R, maxRows) * 17 + (hint ? 9 : 0) + 21);
    SetBounds(FLeft, FTop, std::max(titleNeed, cellsNeed), FExpanded ? FSavedHeight : FHeight);
}

int TqvDBObjBlock::VisibleCols() const {
    const int R = RowCount();
    const TDRect r = CursorRect();
    const int h = RoundEven(r.bottom - r.top - BodyInset() - 21);
    const int e = h / 17;
    if (e >= R) return R;
    const TqvDBObjectStyle* s = BlockStyle();
    const bool hintShown = !s || s->ShowHiddenInfo;
    // The line counting hidden rows needs 10 units, of which the inset supplies part. With an
    // inset of 8 and h = 341, 20 rows leave 1 unit where 2 are needed, so 19 are reported.
    if (hintShown && h % 17 < std::max(10 - BodyInset(), 0.0)) return std::max(e - 1, 0);
    return std::max(e, 0);
}

int TqvDBObjBlock::ColumnAt(TDPoint p) const {
    if (!FExpanded) return -1;
    int row = RoundEven((p.y - FTop - 25) / 17);
    if (FScrollBar->IsVisible()) row += FScrollBar->Pos();
    // Rows past the last column belong to indexes and count as no column.
    return FObj && row >= 0 && row < FObj->columns.Count() ? row : -1;
}

void TqvDBObjBlock::GetBlockPath(TDgrPath& path, const TDRect& r) const {
    const TatDiagramEx* d = DiagramEx();
    const TqvDBObjectStyle* s = BlockStyle();
    const double W = r.Width(), H = r.Height();
    if ((d && d->NavigatorPaint) || (s && s->Shape == 2))
        path.AddRect(r);
    else if (s && s->Shape == 1)
        path.AddRoundRect(r, W / 4, H / 4);
    else {
        // The corner size is capped at half of each side, so a block only 12 high gets 6 instead
        // of 10.
        const double e = std::min({10.0, W / 2, H / 2});
        path.AddRoundRect(r, e, e);
    }
}

} // namespace qv
