// The block of one model object on a database diagram: a title with the kind's icon and an
// expand glyph, then a row per column and a row per index (columns first), with a scroll bar
// of its own when not all rows fit. Rows are 17 units high below a 21-unit title. Sizing and
// rows here (DBObjBlock.cpp), painting in DBObjBlockPaint.cpp, the scroll bar in VScrollHandler.
// TqvBaseBlock is the base of the program's plain blocks: link points in a 0-100 frame.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "modeler/dbModelObjs.h"
#include "ui/diagram/DgrScene.h"

namespace qv {

class TatDiagramEx;
class TqvDBObjectStyle;
class TqvDgrDrawHelper;

// The modeler's control kinds (TDiagramControl::KindBits).
enum : std::uint32_t {
    kKindObjBlock = kKindFirstFree,
    kKindLinkLine = kKindFirstFree << 1,
    kKindLayer = kKindFirstFree << 2
};

class TqvBaseBlock : public TDiagramBlock {
    QV_CLASS(TqvBaseBlock, TDiagramBlock)
public:
    explicit TqvBaseBlock(TComponent* owner);
};

// A block's own vertical scroll bar, painted inside its body; not a window.
class TVScrollHandler {
public:
    // The parts a point can be over.
    enum : int { partNone = -1, partTrack = 0, partThumb = 1, partUp = 2, partDown = 3 };
    int Pos() const { return FPos; }
    // Clamped to 0..MaxPos; moving it re-routes lines that attach to column rows.
    void SetPos(int value);
    int MaxPos() const { return FMaxPos; }
    void SetMaxPos(int value);
    int NodeOver() const { return FNodeOver; }
    // The track tile's width; the bar is the strip Bounds.right - Width .. Bounds.right.
    int Width() const;
    bool IsVisible() const;
    int HitPart(double X, double Y) const;
    void SetNodeOver(int part);
    void InvalidateBar() const;
    // True when the press hit the bar (the control then sends the moves and the release here).
    bool MouseDown(TMouseButton Button, unsigned Shift, double X, double Y);
    void MouseMove(unsigned Shift, double X, double Y);
    void MouseUp(TMouseButton Button, unsigned Shift, double X, double Y);
    // One auto-repeat step of a held arrow.
    void ScrollTimerTick();
    void Paint(TDgrCanvas& canvas);

    TatDiagram* Owner = nullptr; // the diagram that shows the block
    TRect Bounds;                // the block's body, in diagram units
    bool Dragging = false;
    bool TimerOn = false;

private:
    int ThumbTop() const;
    int FPos = 0;
    int FNodeOver = partNone;
    int FMaxPos = 0;
};

class TqvDBObjBlock : public TqvBaseBlock {
    QV_CLASS(TqvDBObjBlock, TqvBaseBlock)
public:
    // Rows shorter than this on the device paint as bars (see Paint).
    static constexpr double kMiniatureRowPx = 6;
    explicit TqvDBObjBlock(TComponent* owner);
    ~TqvDBObjBlock() override;

    TlmDBObject* DBObj() const { return FObj; }
    void SetDBObj(TlmDBObject* obj);
    // Database, schema and name, each in double quotes, joined by points; the saved name
    // while the block has no object.
    std::wstring ObjName() const;
    // Resolves the name in the model of the diagram the block lies on (when it has one); kept
    // as the saved name otherwise.
    void SetObjName(const std::wstring& value);
    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool value);
    bool NoAutoUpdate() const { return FNoAutoUpdate; }
    void SetNoAutoUpdate(bool v) { FNoAutoUpdate = v; }
    bool CanExpand() const;
    TVScrollHandler& ScrollBar() const { return *FScrollBar; }
    const int* ColWidths() const { return FColWidths; }
    double SavedHeight() const { return FSavedHeight; }

    TatDiagramEx* DiagramEx() const;
    // The theme's style for the object's kind; nullptr without an object, theme or diagram.
    TqvDBObjectStyle* BlockStyle() const;
    TqvDgrDrawHelper& DrawHelper() const;
    void ApplyStyle();
    void AdjustRect();
    void MoveTo(int X, int Y) { SetBounds(X, Y, FWidth, FHeight); }
    // The rows that fit in the block's current height.
    int VisibleCols() const;
    // The column under p (diagram units), -1 for none.
    int ColumnAt(TDPoint p) const;
    std::wstring BlockTitle() const;
    double BodyInset() const;
    // Item k (columns, then indexes): part 0 the whole row, 1 name, 2 type, 3 nullability.
    std::wstring RowText(int k, int part) const;
    // Shown rows: columns (unless the style hides them) then indexes (likewise).
    int RowCount() const;
    int FirstShownItem() const;
    bool ShowsColumns() const;
    bool ShowsIndexes() const;

    void GetBlockPath(TDgrPath& path, const TDRect& r) const override;
    void Paint(TDgrDrawer& d) override;
    void PlacedOnDiagram() override;
    void Loaded() override;

    std::wstring FSaveObjName;

private:
    bool FExpanded = true;
    double FSavedHeight = 100;
    TlmDBObject* FObj = nullptr;
    std::unique_ptr<TVScrollHandler> FScrollBar;
    int FColWidths[3] = {0, 0, 0};
    bool FNoAutoUpdate = false;
    bool IsPhysical() const;
};

// The control as an object block; nullptr for any other.
inline TqvDBObjBlock* AsObjBlock(TDiagramControl* c) {
    return c && (c->KindBits & kKindObjBlock) ? static_cast<TqvDBObjBlock*>(c) : nullptr;
}

// "(" + the items joined by ", " + ")", empty for none.
std::wstring ColumnListText(const std::vector<std::wstring>& list);

} // namespace qv
